/*
 * Checks the main window's command handling, refresh of command states, recent files, dock state
 * and splash picture. A command is created once per id and then placed in menus and tool bars,
 * which all show the same action and report through onCommand(). TestWindow counts and records
 * these calls. Loading starts from the event loop after the first show, so tests of it call
 * processEvents(). Recent files and dock state go through the shared profile; one test writes them
 * with a first window and reads them with a second.
 */
#include "AppTestSupport.h"
#include "Application.h"
#include "MainWindow.h"
#include "Profile.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class TestWindow : public MainWindow
{
public:
    void onLoadWindow() override { ++loads; }
    void onUpdateUi() override
    {
        ++updates;
        // Ties command 5 to canFive, so a test can flip the flag and see from the action whether a
        // refresh took place.
        enableCommand(5, canFive);
    }
    void onCommand(int id) override { commands << id; }
    void openFile(const QString& path) override { opened << path; }

    int loads = 0;
    int updates = 0;
    bool canFive = true;
    QList<int> commands;
    QStringList opened;
};

// The ids and separators of a menu or tool bar as text: "1 2 | 4".
QString layoutOf(const QList<QAction*>& actions)
{
    QStringList out;
    for (QAction* a : actions)
        out << (a->isSeparator() ? QStringLiteral("|") : a->data().toString());
    return out.join(u' ');
}

void clearRecent()
{
    // Empties the stored list. The recent files test calls it before and after, so that its
    // entries neither depend on earlier runs nor stay behind.
    writeProfileValue(QStringLiteral("Recent Files"), QStringLiteral("Files"), QStringList());
}

} // namespace

struct RangeCase {
    QList<int> ids;      // ids that have a command
    QList<int> before;   // commands added to the container first
    int first;
    int last;
    const char* expected;
};

// The type is needed only to attach the parameters: each RangeCase becomes a test of its own with
// a fresh window.
class CommandRanges : public ::testing::TestWithParam<RangeCase> {};

TEST_P(CommandRanges, GapsBecomeSingleInnerSeparatorsInMenusAndToolBars)
{
    const RangeCase& c = GetParam();
    TestWindow window;
    for (int id : c.ids)
        window.createCommand(id, QStringLiteral("Command %1").arg(id));
    QMenu menu;
    QToolBar bar;
    // Items placed one by one beforehand decide whether a gap at the start of the range gets a
    // separator.
    for (int id : c.before) {
        window.addCommand(&menu, id);
        window.addCommand(&bar, id);
    }
    window.addCommands(&menu, c.first, c.last);
    window.addCommands(&bar, c.first, c.last);
    // The same text is expected of both: the rule for gaps may not differ between menus and tool
    // bars.
    EXPECT_EQ(layoutOf(menu.actions()), QString::fromLatin1(c.expected));
    EXPECT_EQ(layoutOf(bar.actions()), QString::fromLatin1(c.expected));
}

// In the first case 0 is missing but nothing precedes it, 3 gives a separator, 6 and 7 together
// give one, and 9 gives none as nothing follows. In the third, 11 is missing after the existing
// item 1, so a separator is added, while 14 and 15 at the end add none.
INSTANTIATE_TEST_SUITE_P(MainWindow, CommandRanges,
    ::testing::Values(
        RangeCase{{1, 2, 4, 5, 8}, {}, 0, 9, "1 2 | 4 5 | 8"},          // leading, doubled and trailing gaps
        RangeCase{{3, 4, 5, 6, 7}, {}, 3, 8, "3 4 5 6 7"},              // trailing gap only
        RangeCase{{1, 12, 13}, {1}, 11, 15, "1 | 12 13"},               // a leading gap after earlier items
        RangeCase{{1, 3}, {1}, 3, 3, "1 3"},                            // no gap, no separator
        RangeCase{{59, 60, 61, 62, 63}, {}, 59, 63, "59 60 61 62 63"},
        RangeCase{{}, {}, 0, 5, ""}));

TEST(MainWindow, CommandsCallOnCommandFromMenusToolBarsAndRunCommand)
{
    TestWindow window;
    window.createCommand(3, QStringLiteral("&Open..."), QKeySequence::Open, QStringLiteral("core:open.png"));
    // The shortcut may be given as a standard key, a text or a key code; this and the neighbouring
    // lines cover the three forms, and "" stands for none.
    window.createCommand(42, QStringLiteral("&Swap"), "Ctrl+B");
    window.createCommand(29, QStringLiteral("&Search..."), Qt::Key_F3);
    window.createCommand(6, QStringLiteral("&Close"), "");
    QMenu menu;
    QToolBar bar;
    window.addCommands(&menu, 0, 50);
    QToolButton* button = window.addCommand(&bar, 42);
    ASSERT_NE(button, nullptr);

    // Ids are added in ascending order and 3 is the lowest that exists, so the first action is
    // Open.
    menu.actions().first()->trigger();
    button->click();
    window.runCommand(29);
    EXPECT_EQ(window.commands, (QList<int>{3, 42, 29}));

    EXPECT_EQ(window.command(3)->shortcut(), QKeySequence(QKeySequence::Open));
    EXPECT_EQ(window.command(42)->shortcut(), QKeySequence(QStringLiteral("Ctrl+B")));
    EXPECT_EQ(window.command(29)->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_TRUE(window.command(6)->shortcut().isEmpty());
    EXPECT_FALSE(window.command(3)->icon().pixmap(16, 16).isNull()) << "core pictures must be found";
    EXPECT_TRUE(window.command(6)->icon().isNull());
    // An id that was never created gives a null pointer, so callers must check before using the
    // result.
    EXPECT_EQ(window.command(7), nullptr);
}

TEST(MainWindow, SubmenuFormAndHidingActOnTheOneActionEverywhere)
{
    TestWindow window;
    for (int id : {30, 31, 34})
        window.createCommand(id, QStringLiteral("C%1").arg(id));
    QMenu edit;
    QAction* patchAction = nullptr;
    QMenu* patch = window.addCommands(&edit, QStringLiteral("&Patch"), 30, 34, &patchAction);
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(patchAction, patch->menuAction());
    // 32 and 33 do not exist and become one separator. It takes a place of its own, so index 1 is
    // command 31 and index 3 is command 34 in the checks below.
    EXPECT_EQ(layoutOf(patch->actions()), QStringLiteral("30 31 | 34"));
    QMenu context;
    window.addCommands(&context, 30, 34);

    // Called on the window, not on a menu: both menus hold the same action, so both change at
    // once.
    window.hideCommand(31);
    window.disableCommand(34);
    EXPECT_FALSE(patch->actions()[1]->isVisible());
    EXPECT_FALSE(context.actions()[1]->isVisible());
    EXPECT_FALSE(context.actions()[3]->isEnabled());
    window.showCommand(31);
    window.enableCommand(34);
    EXPECT_TRUE(context.actions()[1]->isVisible());
    EXPECT_TRUE(patch->actions()[3]->isEnabled());
}

TEST(MainWindow, OnLoadWindowRunsOnceAfterTheFirstShow)
{
    TestWindow window;
    // Shows that running events alone does not load a window that was never shown.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.loads, 0);
    window.show();
    EXPECT_EQ(window.loads, 0) << "loading waits for the event loop";
    QCoreApplication::processEvents();
    EXPECT_EQ(window.loads, 1);
    EXPECT_TRUE(window.isLoaded());
    // A second show must not load again, or whatever a program sets up in onLoadWindow() would be
    // done twice.
    window.hide();
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.loads, 1);
}

TEST(MainWindow, AutoUpdateUiRefreshesAfterCommandsAndBeforeMenusOpen)
{
    TestWindow window;
    window.createCommand(1, QStringLiteral("One"));
    window.createCommand(5, QStringLiteral("Five"));
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("&File"));
    window.addCommands(file, 1, 5);

    // Before autoUpdateUi() nothing refreshes by itself.
    window.command(1)->trigger();
    Q_EMIT file->aboutToShow();
    EXPECT_EQ(window.updates, 0);

    window.autoUpdateUi();
    // A lower bound: switching on refreshes at once, and how often is left open. The later checks
    // compare with a count taken just before, for the same reason.
    EXPECT_GE(window.updates, 1);
    window.canFive = false;
    const int before = window.updates;
    window.command(1)->trigger();
    EXPECT_GT(window.updates, before);
    EXPECT_FALSE(window.command(5)->isEnabled());

    // Changed behind the window's back, with no command run; the menu's aboutToShow must bring the
    // action up to date before it is seen.
    window.canFive = true;
    const int beforeMenu = window.updates;
    Q_EMIT file->aboutToShow();
    EXPECT_GT(window.updates, beforeMenu);
    EXPECT_TRUE(window.command(5)->isEnabled());

    // Switching off has to stop the automatic refreshes; the exact + 1 below shows that a direct
    // call still makes a single one.
    window.autoUpdateUi(false);
    const int stopped = window.updates;
    Q_EMIT file->aboutToShow();
    EXPECT_EQ(window.updates, stopped);
    window.updateUi();
    EXPECT_EQ(window.updates, stopped + 1) << "updateUi() always refreshes";
}

TEST(MainWindow, RecentFilesAreKeptInTheProfileNewestFirst)
{
    clearRecent();
    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < 4; ++i) {
        // The names contain a comma and a blank, so a list stored as comma-separated text without
        // quoting would come back in pieces.
        files << dir.filePath(QStringLiteral("file%1, take %1.all").arg(i));
        QFile f(files.last());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    {
        TestWindow window;
        window.setMaxRecentFiles(3);
        for (const QString& f : files)
            window.storeMRU(f);
        // Storing 0 to 3 with room for three leaves 3, 2, 1. Storing 1 again moves it to the front
        // instead of adding it twice: 1, 3, 2.
        window.storeMRU(files[1]);
        EXPECT_EQ(window.recentFiles(), (QStringList{files[1], files[3], files[2]}));
    }
    // The first window is already destroyed, so what the second one reads next comes from the
    // stored profile and not from a shared list.
    Profile::sync();

    TestWindow window;
    window.setMaxRecentFiles(3);
    EXPECT_EQ(window.recentFiles(), (QStringList{files[1], files[3], files[2]})) << "read back from the profile";
    QMenu file;
    QMenu* recent = window.addMRU(&file, QStringLiteral("Recent Files"));
    ASSERT_NE(recent, nullptr);
    ASSERT_EQ(recent->actions().size(), 3);
    EXPECT_TRUE(recent->actions()[0]->text().contains(QStringLiteral("file1, take 1.all")));

    // Index 1 in the menu is files[3], in line with the order checked above.
    recent->actions()[1]->trigger();
    EXPECT_EQ(window.opened, QStringList{files[3]});

    // A file that is gone is reported and leaves the list.
    QFile::remove(files[2]);
    ModalScript script;
    // Index 2 is files[2], which was just removed. The script has to exist by now, since it
    // answers the error message that is shown instead of opening the file.
    window.onMRU(2);
    EXPECT_EQ(window.opened.size(), 1);
    EXPECT_EQ(script.count(ModalKind::Error), 1);
    EXPECT_EQ(window.recentFiles(), (QStringList{files[1], files[3]}));
    // The menu is rebuilt when it is about to open; sending the signal stands in for the user
    // opening it.
    Q_EMIT recent->aboutToShow();
    EXPECT_EQ(recent->actions().size(), 2);

    window.onMRU(7); // outside the list: nothing
    EXPECT_EQ(window.opened.size(), 1);
    clearRecent();
}

TEST(MainWindow, DockStateAndStatusText)
{
    {
        TestWindow window;
        QToolBar* bar = window.addToolBar(QStringLiteral("Editors"));
        // Qt saves and finds tool bars by object name, so both windows must set the same one
        // before saving or restoring.
        bar->setObjectName(QStringLiteral("Editors"));
        window.show();
        bar->hide();
        window.saveDockState();
    }
    TestWindow window;
    QToolBar* bar = window.addToolBar(QStringLiteral("Editors"));
    bar->setObjectName(QStringLiteral("Editors"));
    window.loadDockState();
    window.show();
    // isHidden() reports that the bar itself was hidden. isVisible() would also be false just
    // because a parent is not shown.
    EXPECT_TRUE(bar->isHidden());

    window.setStatusText(QStringLiteral("2 patches selected"));
    EXPECT_EQ(window.statusText(), QStringLiteral("2 patches selected"));
    window.setStatusMessage(QString());
    EXPECT_EQ(window.statusText(), QString());
}

TEST(MainWindow, ClientRectLiesBelowTheMenuBar)
{
    TestWindow window;
    window.menuBar()->addMenu(QStringLiteral("&File"));
    window.resize(400, 300);
    window.show();
    QCoreApplication::processEvents();
    const QRect r = window.clientRect();
    // The top is measured in window coordinates, so it must be at least the height of the menu
    // bar; events are processed first so that the layout is done.
    EXPECT_GE(r.top(), window.menuBar()->height());
    EXPECT_GT(r.height(), 0);
}

TEST(MainWindow, TheSplashLastsUntilTheWindowIsLoaded)
{
    Application::showSplash(QStringLiteral("core:app.png"));
    ASSERT_NE(Application::splash(), nullptr);
    TestWindow window;
    window.show();
    // The splash goes when the window loads, which happens in the event loop and not in show()
    // itself.
    QCoreApplication::processEvents();
    EXPECT_EQ(Application::splash(), nullptr);
    Application::showSplash(QStringLiteral("core:no-such-picture.png"));
    EXPECT_EQ(Application::splash(), nullptr) << "a picture that cannot be read shows nothing";
}
