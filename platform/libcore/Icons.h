#pragma once

#include <QIcon>
#include <QStyle>
#include <QString>
#include <QStringList>

// The icons of the commands. A command names its picture as the programs
// always have ("core:open.png", "quorvel:Sonavel-small.png"); the icon
// shown is the desktop's icon for what the command does, by its
// freedesktop name (QIcon::fromTheme), and where the desktop's theme has
// none, the same icon of the Tango set bundled with the framework. The
// pictures of a program's own things (its editors, its document kinds)
// are drawn small in the corner of such an icon. A picture without a known
// meaning is shown as it is.
namespace Icons {
// The icon of a command's picture; null for an empty name.
QIcon forPicture(const QString& picture);
// The freedesktop name a picture stands for, or an empty text.
QString themeName(const QString& picture);
// Every picture name with a known meaning.
QStringList knownPictures();
// The bundled icon of a freedesktop name; null when the set lacks it.
QIcon bundled(const QString& name);
// The icon of a picture file, as QIcon(file) makes it, but read when it is
// first shown.
QIcon fromFile(const QString& file);
// The style's icon, as QStyle::standardIcon() gives it; the folder and the
// file icon of Qt's own styles read each size when first shown (the style
// reads every size, up to 128 pixels, for every icon it gives).
QIcon standard(QStyle* style, QStyle::StandardPixmap which);
} // namespace Icons
