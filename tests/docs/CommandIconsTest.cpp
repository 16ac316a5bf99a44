// The commands' icons in the six real windows: real icons of the bundled
// set (here no desktop theme is in use), none of the old letter pictures.
#include "Icons.h"
#include "Profile.h"
#include "ProgramParams.h"
#include "TestSupport.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolBar>
#include <memory>

namespace {

QImage at24(const QIcon& icon)
{
    return icon.pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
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
