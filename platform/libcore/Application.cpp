/*
 * Keeps the program's identity, its splash picture and its single-instance server in process-wide
 * state, and forwards profile access to free functions. The product name ties these together: it
 * becomes the QApplication name, names the profile and is what IsApplicationRunning() looks for,
 * so readVersion() has to run before that test. The splash pointer is shared by showSplash(),
 * finishSplash() and the destructor.
 */
#include "Application.h"
#include "InstanceServer.h"
#include "Messages.h"
#include "PreparedPicture.h"
#include "Profile.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QSplashScreen>

namespace {

// Holds what readVersion() stores for aboutText(); the product name and version are not here
// because QApplication keeps them.
struct VersionRecord {
    QString maker;
    QString notice;
    QString web;
    QString email;
};

// A function-local static is built on first use, so the static functions do not depend on the
// order of global initialisation.
VersionRecord& record()
{
    static VersionRecord r;
    return r;
}

// QPointer turns null when the splash is deleted elsewhere, so the deletes below never meet a dead
// object.
QPointer<QSplashScreen>& splashScreen()
{
    static QPointer<QSplashScreen> s;
    return s;
}

// setSearchPaths() replaces the list for the prefix, so calling this repeatedly adds no
// duplicates.
void mapCorePictures()
{
    QDir::setSearchPaths(QStringLiteral("core"), {QStringLiteral(":/core/images")});
}

} // namespace

// Every application object of the process, a plain QApplication too,
// finds the framework's pictures by their "core:" names.
Q_COREAPP_STARTUP_FUNCTION(mapCorePictures)

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    qInitResources_core();
    mapCorePictures();
    // This version stands until readVersion() or setVersion() gives another.
    setApplicationVersion(QStringLiteral("2.8.0"));
}

Application::~Application()
{
    // The splash is a widget and must go while the QApplication still exists; the base destructor
    // runs after this body.
    delete splashScreen();
    Profile::sync();
}

void Application::readVersion(const QString& product, const QString& maker, const QString& version,
                              const QString& notice, const QString& web, const QString& email)
{
    setProductName(product);
    if (!version.isEmpty())
        setVersion(version);
    // The record is replaced as a whole, so omitted arguments clear earlier values. An empty
    // version or maker, in contrast, leaves the one held by QApplication.
    record() = {maker, notice, web, email};
    if (!maker.isEmpty())
        setOrganizationName(maker);
    mapCorePictures();
}

void Application::setProductName(const QString& name)
{
    // No display name: the platform would add it to every window title,
    // and the windows' titles name the program already where they should.
    setApplicationName(name);
    Profile::setProgramName(name);
}

void Application::setVersion(const QString& version)
{
    setApplicationVersion(version);
}

QString Application::productName()
{
    return applicationName();
}

QString Application::version()
{
    return applicationVersion();
}

QString Application::maker()
{
    return record().maker;
}

QString Application::title()
{
    return applicationName();
}

QString Application::arg(int i)
{
    const QStringList args = arguments();
    // Entry 0 is the program path, so arg(0) reads entry 1, and value() gives an empty text past
    // the end. Without the test, arg(-1) would return the program path.
    return i >= 0 ? args.value(i + 1) : QString();
}

int Application::argCount()
{
    return qMax(0, int(arguments().size()) - 1);
}

int Application::readProfileInt(const QString& section, const QString& key, int def)
{
    // The leading :: selects the global function; without it this member would call itself without
    // end. The other profile wrappers do the same.
    return ::readProfileInt(section, key, def);
}

void Application::writeProfileInt(const QString& section, const QString& key, int value)
{
    ::writeProfileInt(section, key, value);
}

QColor Application::readProfileColor(const QString& section, const QString& key, const QColor& def)
{
    return ::readProfileColor(section, key, def);
}

void Application::writeProfileColor(const QString& section, const QString& key, const QColor& value)
{
    ::writeProfileColor(section, key, value);
}

QString Application::readProfileString(const QString& section, const QString& key, const QString& def)
{
    return ::readProfileString(section, key, def);
}

void Application::writeProfileString(const QString& section, const QString& key, const QString& value)
{
    ::writeProfileString(section, key, value);
}

void Application::showSplash(const QString& picture)
{
    // The picture is loaded before the old splash is deleted, so an unreadable one leaves a splash
    // already on screen alone.
    const QPixmap pixmap = PreparedPicture::load(picture);
    if (pixmap.isNull())
        return;
    delete splashScreen();
    splashScreen() = new QSplashScreen(pixmap);
    splashScreen()->show();
    // The event loop is not running yet at start-up, so the splash needs this call to get painted.
    processEvents();
}

void Application::finishSplash(QWidget* window)
{
    QSplashScreen* s = splashScreen();
    if (!s)
        return;
    if (window)
        s->finish(window);
    else
        s->close();
    s->deleteLater();
    // deleteLater() leaves the object alive for now; clearing the pointer makes a second call
    // return early.
    splashScreen() = nullptr;
}

QSplashScreen* Application::splash()
{
    return splashScreen();
}

QString Application::aboutText()
{
    const VersionRecord& r = record();
    // The about box shows rich text, so each field is escaped to keep its special characters from
    // being taken as markup.
    QString text = QStringLiteral("<b>%1</b> %2").arg(productName().toHtmlEscaped(), version().toHtmlEscaped());
    if (!r.maker.isEmpty())
        text += QStringLiteral("<br>%1").arg(r.maker.toHtmlEscaped());
    if (!r.notice.isEmpty())
        text += QStringLiteral("<br>%1").arg(r.notice.toHtmlEscaped());
    if (!r.web.isEmpty())
        text += QStringLiteral("<br>%1").arg(r.web.toHtmlEscaped());
    if (!r.email.isEmpty())
        text += QStringLiteral("<br>%1").arg(r.email.toHtmlEscaped());
    return text;
}

void Application::about(const QString& picture, QWidget* parent)
{
    ModalQuestion q;
    q.kind = ModalKind::About;
    q.parent = parent;
    q.text = aboutText();
    q.title = QStringLiteral("About %1").arg(productName());
    ModalAnswer a;
    // When the hook answers, no box opens; the question carries the same title and text the box
    // would show.
    if (ModalHook::answer(q, a))
        return;
    QMessageBox box(parent);
    box.setWindowTitle(q.title);
    box.setTextFormat(Qt::RichText);
    box.setText(q.text);
    const QPixmap pixmap(picture);
    if (!pixmap.isNull())
        box.setIconPixmap(pixmap);
    box.exec();
}

bool IsApplicationRunning()
{
    const QString program = QCoreApplication::applicationName();
    // A process that already listens would find its own server below and take itself for another
    // instance.
    if (InstanceServer* server = InstanceServer::current(); server && server->isListening())
        return false;
    if (InstanceServer::isRunning(program))
        return true;
    auto* server = new InstanceServer(program, QCoreApplication::instance());
    if (!server->listen()) {
        // Another start won the race for the name between the two calls.
        const bool other = InstanceServer::isRunning(program);
        delete server;
        return other;
    }
    InstanceServer::setCurrent(server);
    return false;
}
