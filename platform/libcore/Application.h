#pragma once

#include <QApplication>
#include <QColor>
#include <QString>

class QSplashScreen;
class QWidget;

// Registers the framework's compiled-in pictures ("core:" names).
int qInitResources_core();

// The application object of every program: the version record, the
// command line, the per-user profile, the splash picture and the about box.
// Everything but the constructor is static, so it also works under a plain
// QApplication (tests).
class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int& argc, char** argv);
    ~Application() override;

    // The program's version record. The product name also names the
    // program's profile and its single-instance channel.
    static void readVersion(const QString& product, const QString& maker = QString(),
                            const QString& version = QString(), const QString& notice = QString(),
                            const QString& web = QString(), const QString& email = QString());
    static void setProductName(const QString& name);
    static void setVersion(const QString& version);
    static QString productName();
    static QString version();
    static QString maker();
    // The title the windows show: the product name.
    static QString title();

    // Argument i after the program path, or an empty text.
    static QString arg(int i);
    static int argCount();

    // The per-user profile; the empty section is the program's own.
    static int readProfileInt(const QString& section, const QString& key, int def);
    static void writeProfileInt(const QString& section, const QString& key, int value);
    static QColor readProfileColor(const QString& section, const QString& key, const QColor& def);
    static void writeProfileColor(const QString& section, const QString& key, const QColor& value);
    static QString readProfileString(const QString& section, const QString& key, const QString& def = QString());
    static void writeProfileString(const QString& section, const QString& key, const QString& value);

    // Shows a splash picture until the first main window is shown (or
    // finishSplash() is called). A picture that cannot be read shows nothing.
    static void showSplash(const QString& picture);
    static void finishSplash(QWidget* window = nullptr);
    static QSplashScreen* splash();

    // The about box: the picture, the product name, version and maker.
    static void about(const QString& picture, QWidget* parent = nullptr);
    static QString aboutText();
};

// True when another instance of this program (by product name) runs for
// the current user. When none does, this instance starts listening, so that
// later starts find it; MainWindow::PassToInstance() hands over the text.
bool IsApplicationRunning();
