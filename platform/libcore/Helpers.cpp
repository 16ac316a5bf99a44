/*
 * Converts numbers, cleans file names, reshapes paths and applies a few settings to windows. The
 * functions are largely independent of each other and keep no state, apart from the dock menu,
 * which Mac_SetDockMenu() and DockMenu() share through one guarded pointer.
 */
#include "Helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLayout>
#include <QMenu>
#include <QPointer>
#include <QWidget>

int StringToInt(const QString& text, bool hex, int def)
{
    QString t = text.trimmed();
    int base = 10;
    if (hex) {
        base = 16;
        if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            t = t.mid(2);
    }
    bool ok = false;
    // The whole text must be a number that fits an int: hexadecimal "0x1F" gives 31, while "12a"
    // or an overflowing value gives def.
    const int v = t.toInt(&ok, base);
    return ok ? v : def;
}

bool AllDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        // Only ASCII digits pass; QChar::isDigit() would also accept those of other scripts.
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

QString MakeValidFilename(QString& name)
{
    static const QString bad = QStringLiteral("/\\:*?\"<>|");
    // A refused character often separates two words ("Dr:Init Drum"): it
    // becomes one space, so the words do not run together.
    QString out;
    out.reserve(name.size());
    bool gap = false;
    for (QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || bad.contains(c)) {
            gap = true;
            continue;
        }
        // The space is added when the next accepted character arrives, so a run of refused ones
        // gives a single space ("Dr:/Init" becomes "Dr Init") and those at either end give none.
        if (gap && !out.isEmpty() && !out.back().isSpace() && !c.isSpace())
            out += u' ';
        gap = false;
        out += c;
    }
    out = out.trimmed();
    // "." and ".." name folders, not files.
    while (out.startsWith(u'.'))
        out.remove(0, 1);
    // Removing the dots can bare a space (". a" is " a" by now), hence the second trim. The result
    // may be empty, as for "..".
    name = out.trimmed();
    return name;
}

QString MakeValidFilename(const QString& name)
{
    QString copy = name;
    return MakeValidFilename(copy);
}

QString ChangeExtension(const QString& path, const QString& ext)
{
    if (path.isEmpty())
        return path;
    // A missing character gives -1, which the comparison below allows for: "a.b" has slash -1 and
    // dot 1, and 1 > 0 finds an extension. In "/x.y/file" the dot lies before the slash and is
    // left alone.
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot that starts the file name ("/x/.hidden") is no extension.
    QString base = dot > slash + 1 ? path.left(dot) : path;
    if (ext.isEmpty())
        return base;
    return base + u'.' + (ext.startsWith(u'.') ? ext.mid(1) : ext);
}

QString GetCompactPath(const QString& path, int maxLength)
{
    QString out = QDir::toNativeSeparators(path);
    const QString home = QDir::toNativeSeparators(QDir::homePath());
    // The separator is part of the test so that with the home "/home/me" the path "/home/me2" is
    // not taken for a folder inside it.
    if (!home.isEmpty() && home != QLatin1String("/") && (out == home || out.startsWith(home + QDir::separator())))
        out = u'~' + out.mid(home.size());
    if (maxLength > 3 && out.size() > maxLength) {
        // The end of a path tells more, so it gets about two thirds: for maxLength 20, keep is 17,
        // the tail 12 and the head 5, and 5 + 3 + 12 = 20.
        const qsizetype keep = maxLength - 3;
        const qsizetype tail = keep - keep / 3;
        out = out.left(keep - tail) + QStringLiteral("...") + out.right(tail);
    }
    return out;
}

QVariant PointerToVar(const void* pointer)
{
    return QVariant::fromValue(reinterpret_cast<quintptr>(pointer));
}

void SetFixedWindow(QWidget* window)
{
    if (!window)
        return;
    // A layout goes on adjusting the fixed size when its contents change; without one the size is
    // taken once, from the present hint.
    if (QLayout* layout = window->layout())
        layout->setSizeConstraint(QLayout::SetFixedSize);
    else
        window->setFixedSize(window->sizeHint());
    // Changing a window flag hides a window that is already shown, so call this before show().
    window->setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
}

void Win_SetIcon(QWidget* window, int id)
{
    if (!window)
        return;
    QString picture = QStringLiteral(":/icons/%1.png").arg(id);
    if (!QFile::exists(picture))
        picture = QStringLiteral(":/core/images/app.png");
    window->setWindowIcon(QIcon(picture));
}

namespace {
QPointer<QMenu>& dockMenu()
{
    // The pointer does not own the menu and turns null when the menu is deleted.
    static QPointer<QMenu> menu;
    return menu;
}
} // namespace

void Mac_SetDockMenu(QMenu* menu)
{
    dockMenu() = menu;
#ifdef Q_OS_MACOS
    if (menu)
        menu->setAsDockMenu();
#endif
}

QMenu* DockMenu()
{
    return dockMenu();
}
