// The commands' icons in the six real windows: real icons of the bundled
// set (here no desktop theme is in use), none of the old letter pictures.
#include "Icons.h"
#include "Profile.h"
#include "ProgramParams.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QColorSpace>
#include <QDirIterator>
#include <QFile>
#include <QPainter>
#include <QStyle>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolBar>
#include <memory>

namespace {

QImage at24(const QIcon& icon)
{
    return icon.pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
}

// A command's icon as it was made before its sizes were read on first
// show: every size of the bundled set read at once, and the program's own
// picture drawn into the corner of each.
QIcon readAtEverySize(const QString& picture)
{
    const QString name = Icons::themeName(picture);
    QIcon icon;
    for (int size : {16, 22, 24, 32}) {
        QDirIterator files(QStringLiteral(":/icons/Tango/%1x%1").arg(size), {name + QStringLiteral(".png")}, QDir::Files,
                           QDirIterator::Subdirectories);
        if (files.hasNext())
            icon.addFile(files.next(), QSize(size, size));
    }
    const bool badge = picture.startsWith(QStringLiteral("quorvel:")) || picture == QStringLiteral(":/Cortaly/images/gm.png");
    if (!badge)
        return icon;
    QIcon withBadge;
    for (int size : {16, 22, 24, 32}) {
        const int side = (size * 3 + 3) / 4;
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(0, 0, icon.pixmap(side, side));
        painter.drawPixmap(QRect(size - side, size - side, side, side), QPixmap(picture));
        painter.end();
        withBadge.addPixmap(pixmap);
    }
    return withBadge;
}

// The pixels shown. The set's files name a colour profile, which the
// pixels prepared from them do not carry: nothing of Qt's painting reads it.
QImage at(const QIcon& icon, int size, QIcon::Mode mode = QIcon::Normal)
{
    QImage image = icon.pixmap(size, size, mode).toImage().convertToFormat(QImage::Format_ARGB32);
    image.setColorSpace(QColorSpace());
    return image;
}

class CommandIcons : public ::testing::TestWithParam<ProgramWindow>
{
protected:
    void SetUp() override
    {
        // A theme that does not exist: every icon comes from the bundled set.
        QIcon::setThemeName(QStringLiteral("velmora-test-no-theme"));
        Profile::setProfileFolder(profile.path());
        window.reset(GetParam().make(&motif));
    }
    void TearDown() override
    {
        window.reset();
        QIcon::setThemeName(QString());
    }

    QTemporaryDir profile;
    VirtualTime time;
    Motif motif;
    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST(Icons, EveryKnownPictureHasItsIconInTheBundledSetAtEverySize)
{
    QIcon::setThemeName(QStringLiteral("velmora-test-no-theme"));
    const QStringList pictures = Icons::knownPictures();
    ASSERT_GE(pictures.size(), 30);
    for (const QString& picture : pictures) {
        const QString name = Icons::themeName(picture);
        ASSERT_FALSE(name.isEmpty()) << qPrintable(picture);
        const QIcon bundled = Icons::bundled(name);
        EXPECT_EQ(bundled.availableSizes(), (QList<QSize>{{16, 16}, {22, 22}, {24, 24}, {32, 32}})) << qPrintable(name);
        EXPECT_FALSE(Icons::forPicture(picture).isNull()) << qPrintable(picture);
    }
    EXPECT_TRUE(Icons::forPicture(QString()).isNull());
    EXPECT_TRUE(Icons::themeName(QStringLiteral("core:unknown.png")).isEmpty());
    // The set's licence travels with it.
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/icons/Tango/COPYING")));
    QIcon::setThemeName(QString());
}

// The folder and file icons of the style, each size read when first shown:
// the style's own pictures at every size, mode and state; with a desktop
// theme, the style's icon itself.
TEST(Icons, TheStylesFolderAndFileIconsShowTheStylesPictures)
{
    QStyle* style = QApplication::style();
    const auto pixels = [](const QIcon& icon, int size, QIcon::Mode mode, QIcon::State state) {
        QImage image = icon.pixmap(QSize(size, size), mode, state).toImage().convertToFormat(QImage::Format_ARGB32);
        image.setColorSpace(QColorSpace());
        return image;
    };
    for (const QString& theme : {QString(), QStringLiteral("velmora-test-no-theme")}) {
        QIcon::setThemeName(theme);
        for (QStyle::StandardPixmap which : {QStyle::SP_DirIcon, QStyle::SP_FileIcon}) {
            const QIcon shown = Icons::standard(style, which);
            const QIcon before = style->standardIcon(which);
            ASSERT_FALSE(shown.isNull());
            for (QIcon::State state : {QIcon::Off, QIcon::On}) {
                EXPECT_EQ(shown.availableSizes(QIcon::Normal, state), before.availableSizes(QIcon::Normal, state)) << which;
                for (int size : {16, 20, 24, 32, 48, 64, 128, 256})
                    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
                        EXPECT_EQ(shown.actualSize(QSize(size, size), mode, state), before.actualSize(QSize(size, size), mode, state));
                        EXPECT_EQ(pixels(shown, size, mode, state), pixels(before, size, mode, state))
                            << which << " at " << size << " " << mode << " " << state << " theme " << qPrintable(theme);
                    }
            }
        }
    }
    QIcon::setThemeName(QString());
    // Other pictures are the style's.
    EXPECT_EQ(pixels(Icons::standard(style, QStyle::SP_DriveHDIcon), 16, QIcon::Normal, QIcon::Off),
              pixels(style->standardIcon(QStyle::SP_DriveHDIcon), 16, QIcon::Normal, QIcon::Off));
}

TEST_P(CommandIcons, EveryCommandPictureIsARealIcon)
{
    QList<QImage> real;
    for (const QString& picture : Icons::knownPictures())
        real << at24(Icons::forPicture(picture));
    int withIcon = 0;
    for (int id : window->commandIds()) {
        QAction* action = window->command(id);
        if (action->icon().isNull())
            continue;
        ++withIcon;
        EXPECT_TRUE(real.contains(at24(action->icon()))) << "command " << id << " " << qPrintable(action->text());
    }
    EXPECT_GE(withIcon, 8);
    // Every tool-bar button shows a picture.
    for (QToolBar* bar : window->findChildren<QToolBar*>()) {
        for (QAction* a : bar->actions()) {
            if (!a->isSeparator()) {
                EXPECT_FALSE(a->icon().isNull()) << qPrintable(bar->windowTitle()) << " " << qPrintable(a->text());
            }
        }
    }
}

// The windows read each icon's sizes when first shown: what their tool
// bars and menus show is what the icons read at every size showed.
TEST_P(CommandIcons, ShowThePixelsOfTheIconsReadAtEverySize)
{
    QList<QIcon> before;
    for (const QString& picture : Icons::knownPictures())
        before << readAtEverySize(picture);
    window->show();
    QCoreApplication::processEvents();
    // The tool bars' sizes first, as the window paints them, then the
    // menus' and others.
    QList<int> sizes;
    for (QToolBar* bar : window->findChildren<QToolBar*>())
        sizes << bar->iconSize().width();
    sizes << 16 << 18 << 22 << 24 << 32 << 48;
    int compared = 0;
    for (int size : sizes) {
        for (int id : window->commandIds()) {
            QAction* a = window->command(id);
            if (a->icon().isNull())
                continue;
            const QImage shown = at(a->icon(), size);
            const auto same = std::find_if(before.cbegin(), before.cend(), [&](const QIcon& b) { return at(b, size) == shown; });
            ASSERT_NE(same, before.cend()) << qPrintable(a->text()) << " at " << size;
            for (QIcon::Mode mode : {QIcon::Disabled, QIcon::Active, QIcon::Selected})
                EXPECT_EQ(at(a->icon(), size, mode), at(*same, size, mode)) << qPrintable(a->text()) << " at " << size << " " << mode;
            ++compared;
        }
    }
    EXPECT_GE(compared, 8 * 6);
}

INSTANTIATE_TEST_SUITE_P(SixPrograms, CommandIcons, ::testing::ValuesIn(programWindows), programName);

TEST(CommandIcons, ImportNativeFileHasItsPicture)
{
    QTemporaryDir profile;
    Profile::setProfileFolder(profile.path());
    VirtualTime time;
    Motif motif;
    std::unique_ptr<MainWindow> window(programWindows[0].make(&motif));
    QAction* import = window->command(Quorvel::CmdImportNative);
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(import->text(), QStringLiteral("Import Native File..."));
    EXPECT_FALSE(import->icon().isNull());
    EXPECT_FALSE(import->icon().pixmap(24, 24).isNull());
}
