// Which commands the librarian offers in each state of the current library.
#include "LibrarianFixture.h"
#include "TypePatchGroup.h"

#include "Helpers.h"

#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace {

// Per state: E enabled and shown, e enabled and hidden, D disabled and
// shown, d disabled and hidden; "-" only hidden matters. Qt takes a hidden
// action for a disabled one, so only the enabling of shown ones is seen.
struct Row {
    int id; // -1 the "&Patch" submenu, -2 the "Sort" submenu
    const char* states; // no view, Vantorel with patches selected, Voice group without row, Voice root
};

const Row Table[] = {
    {0, "EEEE"}, {1, "EEEE"}, {2, "EEEE"}, {3, "EEEE"}, {17, "EEEE"},
    {4, "DEEE"}, {5, "eEEE"}, {6, "eEEE"}, {7, "eEEE"}, {12, "eEEE"}, {13, "eEEE"},
    {18, "DDDD"}, {19, "DDDD"}, {21, "DEDD"},
    {22, "DEEE"}, {24, "DEEE"}, {26, "DEEE"}, {27, "DEEE"}, {29, "DEEE"}, {56, "DEED"},
    {-1, "-EEE"},
    {30, "DEdd"}, {32, "DEdd"}, {31, "DEED"},
    {34, "DEdd"}, {37, "DEdd"}, {35, "DEdd"}, {38, "DEdd"},
    {40, "DEDD"}, {41, "DDDD"}, {42, "DDdd"},
    {44, "eeEe"}, {45, "DEdd"}, {46, "DEdd"}, {47, "DEdd"}, {49, "DEdd"},
    {50, "DEdd"}, {51, "DEdd"}, {52, "DEdd"}, {53, "DEdd"}, {-2, "DEdd"}, {55, "DEdd"},
    {58, "EEEE"}, {59, "EEEE"}, {60, "EEEE"}, {61, "EEEE"}, {62, "EEEE"}, {63, "EEEE"},
    {65, "EEEE"}, {66, "EEEE"}, {68, "EEEE"}, {69, "EEEE"}, {70, "EEEE"},
};

} // namespace

TEST_F(LibrarianTest, EveryCommandIsOfferedByTheStateOfTheCurrentLibrary)
{
    Application::writeProfileInt(QString(), QStringLiteral("OnStart"), 0);
    start();
    Library* voiceLibrary = nullptr;
    const std::function<void()> states[] = {
        [] {},
        [&] {
            run(Quorvel::CmdNewVantorel);
            bank(0x3F08)->setPatchDump(0, voice(QStringLiteral("One")));
            bank(0x3F08)->setPatchDump(1, voice(QStringLiteral("Two")));
            select(bank(0x3F08), {0, 1});
        },
        [&] {
            run(Quorvel::CmdNewVoiceLibrary);
            voiceLibrary = library();
            select(library()->getTypePatchGroup(0));
        },
        [&] { select(voiceLibrary); },
    };
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        states[s]();
        window->updateUi();
        for (const Row& row : Table) {
            SCOPED_TRACE(row.id);
            QAction* action = row.id == -1 ? window->patchSubMenu()->menuAction()
                : row.id == -2             ? window->sortMenuAction()
                                           : window->command(row.id);
            ASSERT_NE(action, nullptr);
            const char c = row.states[s];
            EXPECT_EQ(action->isVisible(), c == 'E' || c == 'D');
            // A hidden action reads as disabled whatever its own state.
            if (c == 'E' || c == 'D') {
                EXPECT_EQ(action->isEnabled(), c == 'E' || c == 'e');
            }
        }
    }
}

TEST_F(LibrarianTest, PasteAndSwapFollowTheClipboardAndTheEditorsTickTheToolBar)
{
    start();
    bank(0x3F08)->setPatchDump(0, voice(QStringLiteral("One")));
    select(bank(0x3F08), {0});
    run(Quorvel::CmdCopy);
    ModalScript script;
    script.then(ModalAnswer(3));
    run(Quorvel::CmdClose);
    ASSERT_EQ(doc(), nullptr);
    window->updateUi();
    EXPECT_TRUE(enabled(Quorvel::CmdPaste));
    EXPECT_TRUE(enabled(Quorvel::CmdSwap));
    // Without a library the tool bar command changes nothing.
    EXPECT_TRUE(window->command(Quorvel::CmdEditorsToolbar)->isChecked());
    run(Quorvel::CmdEditorsToolbar);
    EXPECT_TRUE(window->editorsBar()->isVisible());
    EXPECT_TRUE(window->settings().editorsBar);

    // Copy of a folder keeps the clipboard; of a group without rows empties it.
    run(Quorvel::CmdNewVantorel);
    select(library()->childAt(0));
    run(Quorvel::CmdCopy);
    EXPECT_EQ(window->patchClipboard().count(), 1);
    select(bank(0x3F09));
    list()->clearSelection();
    run(Quorvel::CmdCopy);
    EXPECT_TRUE(window->patchClipboard().isEmpty());
    EXPECT_EQ(window->patchClipboard().view(), doc());
}

TEST_F(LibrarianTest, TheSelectionCountShowsInTheStatusBar)
{
    start();
    for (int n : {0, 1, 2, 5}) {
        window->onMessage(LibraryDocView::SelectionCountMessage, n, QVariant());
        EXPECT_EQ(window->statusText(), n >= 2 ? QStringLiteral("%1 patches selected").arg(n) : QString());
    }
}

TEST_F(LibrarianTest, TheMenusHoldTheCommandsInTheirPlaces)
{
    start();
    QStringList titles;
    for (QAction* a : window->menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&View", "E&ditors", "&Setup", "&Help"}));
    QMenu* edit = window->menuBar()->actions().at(1)->menu();
    QList<QAction*> entries = edit->actions();
    const qsizetype patch = entries.indexOf(window->patchSubMenu()->menuAction());
    const qsizetype search = entries.indexOf(window->command(Quorvel::CmdSearch));
    EXPECT_GE(patch, 0);
    EXPECT_GT(search, patch) << "Search comes after the Patch submenu";
    EXPECT_TRUE(window->patchSubMenu()->actions().contains(window->command(Quorvel::CmdEdit)));
    EXPECT_TRUE(window->newSubMenu()->actions().contains(window->command(Quorvel::CmdNewVoiceLibrary)));
    EXPECT_EQ(DockMenu()->actions().size(), 5);
    EXPECT_TRUE(window->command(Quorvel::CmdEditorsToolbar)->isCheckable());
}
