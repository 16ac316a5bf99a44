#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

// Pictures of a program's windows as a user meets them: the real window
// classes joined to an emulated MO in the same process. First the main
// window after a receive from the instrument, then every window that a menu
// command opens and, in the editors, every dialog that a panel button opens,
// each taken after a fresh receive so that it shows the received patch.
struct WindowShot {
    QString name;   // file name without extension: "sonavel-setup-midi-setup"
    QString title;  // what opened it: "Setup › MIDI Setup..."
    QImage image;
    // Every widget of the window, one line each: its place in the tree, class,
    // name, geometry and whether it is shown (to compare two builds' layouts).
    QString geometry;
};

class WindowShots
{
public:
    // The six programs, librarian first.
    static QStringList programs();
    // Takes every picture of one program and hands each to sink. False for
    // an unknown program. A QApplication must exist.
    static bool take(const QString& program, const std::function<void(const WindowShot&)>& sink);
    // The program's menu commands in menu order, one line each: the menu
    // path, a tab and the key (for keeping its manual up to date).
    static QStringList menus(const QString& program);
    // A file-name part made of a text ("&MIDI Setup..." gives "midi-setup").
    static QString slug(const QString& text);
    // The widget tree of a window as WindowShot::geometry lists it.
    static QString geometry(const QWidget* window);
};
