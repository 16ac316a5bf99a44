/*
 * Maps the picture names of commands to freedesktop icon names and makes icons that read or draw
 * their pictures when needed. forPicture() looks a picture up in meanings(), takes the desktop
 * theme's icon or else the bundled one, and may lay the picture over it as a badge. bundled()
 * finds the folder of a name through contexts(), so the two tables have to agree. fromFile() and
 * standard() apply the same delayed reading, through SizedIconEngine, to single files and to the
 * folder and file icons of Qt's common style. The functions given to the engine run later, so they
 * capture what they need by value.
 */
#include "Icons.h"
#include "PreparedPicture.h"
#include "SizedIconEngine.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <iterator>

namespace {

struct Meaning {
    const char* themeName;
    bool badge; // the picture itself goes into the icon's corner
};

// What each picture of the programs stands for.
const QHash<QString, Meaning>& meanings()
{
    // A theme name used here also needs an entry in contexts(); without it bundled() returns a
    // null icon, and where the desktop theme lacks the name too, forPicture() falls back to the
    // plain picture.
    static const QHash<QString, Meaning> table = {
        {QStringLiteral("core:gnu/cc-new2.png"), {"document-new", false}},
        {QStringLiteral("core:new.png"), {"document-new", false}},
        {QStringLiteral("core:gnu/cc-open2.png"), {"document-open", false}},
        {QStringLiteral("core:open.png"), {"document-open", false}},
        {QStringLiteral("core:save2.png"), {"document-save", false}},
        {QStringLiteral("core:save.png"), {"document-save", false}},
        {QStringLiteral("core:sl2/undo.png"), {"edit-undo", false}},
        {QStringLiteral("core:sl2/redo.png"), {"edit-redo", false}},
        {QStringLiteral("core:copy2.png"), {"edit-copy", false}},
        {QStringLiteral("core:paste2.png"), {"edit-paste", false}},
        {QStringLiteral("core:gnu/nv-find.png"), {"edit-find", false}},
        {QStringLiteral("core:properties.png"), {"document-properties", false}},
        {QStringLiteral("core:gnu/gn-undo.png"), {"go-up", false}},
        // To and from the instrument: the selected patches sideways, as
        // their keys go (Ctrl+Right, Ctrl+Left), whole banks up and down.
        {QStringLiteral("core:to.png"), {"go-next", false}},
        {QStringLiteral("core:from.png"), {"go-previous", false}},
        {QStringLiteral("core:misc/up.png"), {"go-top", false}},
        {QStringLiteral("core:misc/down.png"), {"go-bottom", false}},
        {QStringLiteral("core:receive.png"), {"go-bottom", false}},
        // Into the instrument's own memory.
        {QStringLiteral("core:store.png"), {"media-flash", false}},
        {QStringLiteral("core:midi.png"), {"audio-card", false}},
        {QStringLiteral("core:midi2.png"), {"audio-card", false}},
        {QStringLiteral("core:nuvola/options.png"), {"preferences-system", false}},
        {QStringLiteral("core:tango/colors.png"), {"preferences-desktop-theme", false}},
        {QStringLiteral("core:nuvola/pdf.png"), {"help-browser", false}},
        // Bank files of the ES instruments come on their memory cards.
        {QStringLiteral(":/motif/images/motif.png"), {"drive-removable-media", false}},
        {QStringLiteral("quorvel:VantorelLibrary.png"), {"x-office-address-book", true}},
        {QStringLiteral("quorvel:VoiceLibrary.png"), {"x-office-address-book", true}},
        {QStringLiteral("quorvel:Sonavel-small.png"), {"audio-x-generic", true}},
        {QStringLiteral("quorvel:Tambrel-small.png"), {"audio-x-generic", true}},
        {QStringLiteral("quorvel:Scenara.png"), {"audio-x-generic", true}},
        {QStringLiteral("quorvel:Cortaly.png"), {"audio-x-generic", true}},
        {QStringLiteral("quorvel:Regalt.png"), {"audio-x-generic", true}},
        {QStringLiteral(":/Cortaly/images/reset.png"), {"edit-clear", false}},
        {QStringLiteral(":/Cortaly/images/gm.png"), {"edit-clear", true}},
    };
    return table;
}

// Where the bundled set keeps each name (its freedesktop context folder).
const QHash<QString, QString>& contexts()
{
    // Built once, on the first call. The strings are the folder names within the bundled set, so
    // they must match its resource paths exactly.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        for (const char* n : {"document-new", "document-open", "document-save", "edit-undo", "edit-redo", "edit-copy",
                 "edit-paste", "edit-find", "edit-clear", "document-properties", "go-up", "go-next", "go-previous",
                 "go-top", "go-bottom"})
            t.insert(QString::fromLatin1(n), QStringLiteral("actions"));
        for (const char* n : {"media-flash", "audio-card", "drive-removable-media"})
            t.insert(QString::fromLatin1(n), QStringLiteral("devices"));
        for (const char* n : {"x-office-address-book", "audio-x-generic"})
            t.insert(QString::fromLatin1(n), QStringLiteral("mimetypes"));
        for (const char* n : {"help-browser", "preferences-desktop-theme"})
            t.insert(QString::fromLatin1(n), QStringLiteral("apps"));
        t.insert(QStringLiteral("preferences-system"), QStringLiteral("categories"));
        return t;
    }();
    return table;
}

// The sizes looked for in the bundled set, and also the sizes at which a badged icon is drawn.
constexpr int Sizes[] = {16, 22, 24, 32};

// A picture of the bundled set; "png" the file, "pixels" what it decodes to.
QString bundledFile(int size, const QString& context, const QString& name, const char* kind = "png")
{
    // The first arg() fills both places of %1, and the second fills the rest in order: 16,
    // "actions" and "edit-undo" give ":/icons/Tango/16x16/actions/edit-undo.png".
    return QStringLiteral(":/icons/Tango/%1x%1/%2/%3.%4").arg(size).arg(context, name, QLatin1String(kind));
}

QList<QSize> allSizes()
{
    QList<QSize> out;
    for (int size : Sizes)
        out.append(QSize(size, size));
    return out;
}

// The icon drawn smaller in the upper left, the badge over its lower
// right, at each size (each drawn when first shown).
QIcon withBadge(const QIcon& base, const QPixmap& badge)
{
    return QIcon(new SizedIconEngine(allSizes(), [base, badge](QIcon& icon, const QSize& at, QIcon::State) {
        const int size = at.width();
        // Three quarters of the size, rounded up: 16 gives 12, 22 gives 17, 24 gives 18 and 32
        // gives 24. At 16 the base covers 0 to 11 and the badge 4 to 15 on both axes, so the two
        // overlap in the middle.
        const int side = (size * 3 + 3) / 4;
        QPixmap pixmap(size, size);
        // A new pixmap holds undefined pixels, so it has to be cleared before anything is drawn
        // over it.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(0, 0, base.pixmap(side, side));
        // Drawing into a rectangle scales the badge to the side, whatever size its picture has. It
        // comes after the base so that it lies on top.
        painter.drawPixmap(QRect(size - side, size - side, side, side), badge);
        // Drawing has to be finished before the icon takes the pixmap.
        painter.end();
        icon.addPixmap(pixmap);
    }));
}

} // namespace

namespace Icons {

QString themeName(const QString& picture)
{
    const auto it = meanings().constFind(picture);
    return it == meanings().constEnd() ? QString() : QString::fromLatin1(it->themeName);
}

QStringList knownPictures()
{
    QStringList out = meanings().keys();
    // The keys of a hash come in no fixed order; sorting gives the same list on each run.
    out.sort();
    return out;
}

QIcon bundled(const QString& name)
{
    const QString context = contexts().value(name);
    if (context.isEmpty())
        return QIcon();
    // Each size is read from its file when first shown.
    QList<QSize> found;
    // Only sizes with a PNG file are offered, since that file is the fallback when the decoded
    // pixels cannot be used. No picture is decoded here.
    for (const QSize& size : allSizes())
        if (QFile::exists(bundledFile(size.width(), context, name)))
            found.append(size);
    if (found.isEmpty())
        return QIcon();
    return QIcon(new SizedIconEngine(found, [context, name](QIcon& icon, const QSize& size, QIcon::State) {
        const QPixmap pixels = PreparedPicture::load(bundledFile(size.width(), context, name, "pixels"));
        // A null pixmap has the size 0x0, so missing pixels lead to the PNG file just as pixels of
        // a wrong size do.
        if (pixels.size() == size)
            icon.addPixmap(pixels);
        else
            icon.addFile(bundledFile(size.width(), context, name), size);
    }));
}

QIcon fromFile(const QString& file)
{
    // Only the size is read now, from the file's header. A file of several
    // pictures, or none, is left to QIcon.
    QImageReader reader(file);
    const QSize size = reader.size();
    // The size is invalid when the file is missing, unreadable or of a format that does not tell
    // its size in advance.
    if (!size.isValid() || reader.imageCount() > 1)
        return QIcon(file);
    return QIcon(new SizedIconEngine({size}, [file](QIcon& icon, const QSize&, QIcon::State) { icon.addFile(file); }));
}

QIcon standard(QStyle* style, QStyle::StandardPixmap which)
{
    // The pictures Qt's common style reads for these, in Qt's own
    // resources, where no desktop icon theme is in use; with a theme, or
    // another style, the style's own icon.
    struct Pictures {
        QStyle::StandardPixmap which;
        const char* off;
        const char* on;
    };
    // A null "on" name means that the icon has no separate open state; the folder has one and the
    // file has not.
    static constexpr Pictures common[] = {{QStyle::SP_DirIcon, "dirclosed", "diropen"}, {QStyle::SP_FileIcon, "file", nullptr}};
    const auto it = std::find_if(std::begin(common), std::end(common), [which](const Pictures& p) { return p.which == which; });
    // The class name is compared exactly, so a derived or proxy style with a name of its own keeps
    // its own icons. A null style gives an empty name and matches neither.
    const QByteArray styleName = style ? QByteArray(style->metaObject()->className()) : QByteArray();
    const bool commonStyle = styleName == "QFusionStyle" || styleName == "QCommonStyle";
    const bool themed = QGuiApplication::desktopSettingsAware() && !QIcon::themeName().isEmpty();
    const auto file = [](const char* picture, int size) {
        return QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png").arg(QLatin1String(picture)).arg(size);
    };
    QList<QSize> off, on;
    if (it != std::end(common) && commonStyle && !themed) {
        for (int size : {16, 32, 128}) {
            // One missing picture at any of the sizes hands the whole icon over to the style, so a
            // partly filled set is not used. The style cannot be null here, because commonStyle
            // was true.
            if (!QFile::exists(file(it->off, size)) || (it->on && !QFile::exists(file(it->on, size))))
                return style->standardIcon(which);
            // For the folder both lists end up with 16, 32 and 128; for the file the second one
            // stays empty.
            off.append(QSize(size, size));
            if (it->on)
                on.append(QSize(size, size));
        }
        const Pictures pictures = *it;
        return QIcon(new SizedIconEngine(off, [pictures, file](QIcon& icon, const QSize& size, QIcon::State state) {
            // The state picks the picture and is passed on with it: the folder at 16 pixels reads
            // "diropen-16.png" when on and "dirclosed-16.png" when off.
            icon.addFile(file(state == QIcon::On ? pictures.on : pictures.off, size.width()), size, QIcon::Normal, state);
        }, on));
    }
    return style ? style->standardIcon(which) : QIcon();
}

QIcon forPicture(const QString& picture)
{
    if (picture.isEmpty())
        return QIcon();
    const auto it = meanings().constFind(picture);
    // A name without a known meaning is used directly as a picture file.
    if (it == meanings().constEnd())
        return QIcon(picture);
    const QString name = QString::fromLatin1(it->themeName);
    // The desktop's own icon comes first, so that commands look like those of other programs; the
    // bundled set is asked only where the theme lacks the name.
    QIcon icon = QIcon::hasThemeIcon(name) ? QIcon::fromTheme(name) : bundled(name);
    // With neither source available the picture itself is shown, whole and without a badge step.
    if (icon.isNull())
        return QIcon(picture);
    if (it->badge) {
        const QPixmap badge(picture);
        // A badge picture that cannot be read leaves the plain icon, which still shows the general
        // meaning.
        if (!badge.isNull())
            icon = withBadge(icon, badge);
    }
    return icon;
}

} // namespace Icons
