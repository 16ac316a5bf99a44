/*
 * Runs LibraryView, its tree and its patch list as a user would, with clicks, typed text and drag
 * events, then checks the library beneath as well as what the list shows. A test fills a library,
 * hands it to a view, selects a group in the tree and works on the list that now shows this group.
 * Paste goes through a PatchClipboard and a drop through mime data made from rows, and both may
 * cross from one view to another.
 */
#include "LibraryFixture.h"
#include "LibraryView.h"
#include "PatchClipboard.h"
#include "TreeCtrl.h"
#include "VoicesListView.h"

#include <QDropEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QHeaderView>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

class LibraryViewTest : public ::testing::Test, public LibraryFixture
{
protected:
    LibraryView* makeView(std::unique_ptr<Library> lib)
    {
        // The unique_ptr gives up the library here, so callers reach it through view->library()
        // afterwards. The view is shown at a fixed size because clicks and drops need laid-out
        // rows and header sections.
        auto* v = new LibraryView(lib.release(), &options);
        v->resize(800, 500);
        v->show();
        views.emplace_back(v);
        return v;
    }
    static QString nameAt(VoicesListView* list, int row)
    {
        return list->model()->index(row, PatchListModel::NameColumn).data().toString();
    }
    // Drops mime data on a row of a list as the window system would.
    static void dropOn(VoicesListView* list, QMimeData* data, int row)
    {
        // visualRect is in viewport coordinates, so the row is scrolled into view before its
        // centre is taken as the drop point.
        list->scrollTo(list->model()->index(row, 0));
        const QRect r = list->visualRect(list->model()->index(row, 0));
        const Qt::DropActions actions = Qt::MoveAction | Qt::CopyAction;
        // Enter, move and drop are delivered in the order of a real drag, and sendEvent returns
        // after the event is handled. The events hold just a pointer to data, which stays with the
        // caller.
        QDragEnterEvent enter(r.center(), actions, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &enter);
        QDragMoveEvent move(r.center(), actions, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &move);
        QDropEvent drop(QPointF(r.center()), Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &drop);
    }

    // Declared before views and so destroyed after them: each view holds a pointer to this record.
    DependencyOptions options;
    std::vector<std::unique_ptr<LibraryView>> views;
};

TEST_F(LibraryViewTest, SelectingAGroupShowsItsPatches)
{
    auto lib = vantorel();
    lib->getBankPatchGroup(0x3F08)->setPatchDump(1, voice("Grand"));
    LibraryView* view = makeView(std::move(lib));
    EXPECT_EQ(view->selectedLibrary(), view->library());
    EXPECT_EQ(view->patchList()->group(), nullptr);
    EXPECT_FALSE(view->tree()->canGoUp());

    PatchGroup* u1 = view->library()->getBankPatchGroup(0x3F08);
    view->tree()->selectLibrary(u1);
    EXPECT_EQ(view->selectedGroup(), u1);
    VoicesListView* list = view->patchList();
    ASSERT_EQ(list->model()->rowCount(), 128);
    EXPECT_EQ(nameAt(list, 1), "Grand");
    EXPECT_EQ(nameAt(list, 0), "--");
    // Numbers are shown from one: row 1, program 1, reads 002.
    EXPECT_EQ(list->model()->index(1, PatchListModel::NumberColumn).data().toString(), "USER1:002");

    // Icons: two built in, then the program's; a dump shows its own number.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(list->addIcon(QIcon()), 2 + i);

    QSignalSpy spy(list, &VoicesListView::selectionCountChanged);
    // setCurSel makes row 1 current, and selectRows widens the selection to two rows without
    // moving it.
    list->setCurSel(1);
    list->selectRows({1, 2});
    EXPECT_EQ(list->currentDump(), u1->patchDumpAt(1));
    EXPECT_EQ(list->currentPatch(), Patch(0x3F08, 1));
    EXPECT_TRUE(list->validPatchSelected());
    EXPECT_TRUE(list->validPatchesSelected());
    ASSERT_FALSE(spy.isEmpty());
    EXPECT_EQ(spy.last().at(0).toInt(), 2);
    list->invertSelection();
    EXPECT_EQ(list->selectedItems().size(), 126);

    EXPECT_TRUE(view->tree()->canGoUp());
    view->tree()->navigateUp();
    EXPECT_EQ(view->selectedLibrary()->name(), "Voices");
    // Finds the bank from the patch address and returns to it from the parent node, then selects
    // its row.
    EXPECT_TRUE(view->selectPatch(Patch(0x3F08, 1)));
    EXPECT_EQ(view->patchList()->curSel(), 1);
}

TEST_F(LibraryViewTest, HeaderClickSortsAndUndoRestores)
{
    auto vl = voiceLibrary();
    for (const char* n : {"Cello", "Aah", "Bass"})
        vl->getTypePatchGroup(0)->addPatchDump(voice(QString::fromLatin1(n)));
    LibraryView* view = makeView(std::move(vl));
    view->tree()->selectLibrary(view->library()->getTypePatchGroup(0));
    VoicesListView* list = view->patchList();
    ASSERT_EQ(list->model()->rowCount(), 3);
    // Section positions are relative to the header's viewport, which is the widget that receives
    // the click.
    const QRect section(list->header()->sectionViewportPosition(0), 0, list->header()->sectionSize(0), list->header()->height());
    QTest::mouseClick(list->header()->viewport(), Qt::LeftButton, {}, section.center());
    EXPECT_EQ(nameAt(list, 0), "Aah");
    EXPECT_EQ(nameAt(list, 1), "Bass");
    EXPECT_EQ(nameAt(list, 2), "Cello");
    ASSERT_TRUE(view->canUndo());
    // The sort is one undo step, and taking it back puts Cello, added first, on top again.
    view->undo();
    EXPECT_EQ(nameAt(list, 0), "Cello");
}

TEST_F(LibraryViewTest, RenameInPlaceAndProgramChange)
{
    auto lib = vantorel();
    lib->getBankPatchGroup(0x3F08)->setPatchDump(5, voice("Old"));
    LibraryView* view = makeView(std::move(lib));
    PatchGroup* u1 = view->library()->getBankPatchGroup(0x3F08);
    view->tree()->selectLibrary(u1);
    VoicesListView* list = view->patchList();
    list->setCurSel(5);
    list->editSelectedItem(0);
    // The editor is a child of the viewport while it is open. Selecting its text first makes the
    // typed name replace Old instead of adding to it.
    auto* line = list->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    line->selectAll();
    QTest::keyClicks(line, "New Name");
    QTest::keyClick(line, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits queued
    EXPECT_EQ(u1->patchDumpAt(5)->name().trimmed(), "New Name");
    EXPECT_TRUE(view->library()->isModified());

    out.sent.clear();
    list->sendProgramChange();
    ASSERT_EQ(out.sent.size(), 3);
    // Bank select comes first, as controllers 0 and 20 hex with the two bytes of bank 0x3F08, then
    // the program change for program 5, all on the first MIDI channel.
    EXPECT_EQ(hexText(out.sent.at(0)), "B0 00 3F");
    EXPECT_EQ(hexText(out.sent.at(1)), "B0 20 08");
    EXPECT_EQ(hexText(out.sent.at(2)), "C0 05");
}

TEST_F(LibraryViewTest, DependencyColouringFollowsTheOptions)
{
    auto lib = vantorel();
    lib->getBankPatchGroup(0x3F08)->setPatchDump(2, voice("Child"));
    lib->getBankPatchGroup(0x3F40)->setPatchDump(0, performance("Parent", Patch(0x3F08, 2)));
    LibraryView* view = makeView(std::move(lib));
    VoicesListView* list = view->patchList();
    view->tree()->selectLibrary(view->library()->getBankPatchGroup(0x3F08));
    auto colour = [&](int row) { return list->model()->index(row, 0).data(Qt::ForegroundRole).value<QColor>(); };
    // Row 2 is red since the performance uses it; row 3 is empty and gets no colour. The
    // performance itself, shown further down, gets a second colour, blue.
    EXPECT_EQ(colour(2), QColor(255, 0, 0));
    EXPECT_FALSE(colour(3).isValid());
    options.color1 = QColor(0, 128, 0); // the caller's record, seen at once
    EXPECT_EQ(colour(2), QColor(0, 128, 0));
    view->tree()->selectLibrary(view->library()->getBankPatchGroup(0x3F40));
    EXPECT_EQ(colour(0), QColor(0, 0, 255));
    options.colorize = false;
    EXPECT_FALSE(colour(0).isValid());
}

TEST_F(LibraryViewTest, PasteChecksTheTypeAndCanBringTheChildren)
{
    auto src = vantorel();
    src->getBankPatchGroup(0x3F08)->setPatchDump(2, voice("Child"));
    src->getBankPatchGroup(0x3F40)->setPatchDump(0, performance("Parent", Patch(0x3F08, 2)));
    LibraryView* a = makeView(std::move(src));
    LibraryView* b = makeView(vantorel());
    PatchGroup* perfA = a->library()->getBankPatchGroup(0x3F40);
    PatchClipboard clipboard;
    clipboard.init(a, perfA);
    clipboard.add(perfA->patchDumpAt(0), 0);

    // Into a voice bank: refused.
    b->tree()->selectLibrary(b->library()->getBankPatchGroup(0x3F09));
    b->patchList()->setCurSel(0);
    EXPECT_EQ(b->patchList()->pastePatches(clipboard, false), 0);
    EXPECT_EQ(b->library()->nonEmptyPatchesCount(), 0);

    // Into a performance bank, with its voice when the user agrees.
    int asked = 0;
    // n is the count of voices the performance needs; returning true lets them come along.
    b->patchList()->confirmChildPaste = [&](int n) {
        asked = n;
        return true;
    };
    b->tree()->selectLibrary(b->library()->getBankPatchGroup(0x3F41));
    b->patchList()->setCurSel(4);
    // The result counts the performance alone, though its voice is pasted too, at the address it
    // had in the source, where the performance refers to it.
    EXPECT_EQ(b->patchList()->pastePatches(clipboard, false), 1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(b->library()->getPatchDump(Patch(0x3F41, 4))->name().trimmed(), "Parent");
    EXPECT_EQ(b->library()->getPatchDump(Patch(0x3F08, 2))->name().trimmed(), "Child");

    // Swap needs the source library.
    EXPECT_EQ(b->patchList()->pastePatches(clipboard, true), 0);
    a->tree()->selectLibrary(a->library()->getBankPatchGroup(0x3F41));
    a->patchList()->setCurSel(7);
    // The swap trades slot 0 of bank 0x3F40 with the empty slot 7 of bank 0x3F41, so the source
    // slot ends up empty.
    EXPECT_EQ(a->patchList()->pastePatches(clipboard, true), 1);
    EXPECT_TRUE(perfA->patchDumpAt(0)->isEmpty());
    EXPECT_EQ(a->library()->getPatchDump(Patch(0x3F41, 7))->name().trimmed(), "Parent");

    // Closing the source view leaves a clipboard that still pastes.
    clipboard.viewClosed(a);
    // viewClosed has to run first, while a still exists. The first element is a, since it was made
    // first, and a dangles from here on.
    views.erase(views.begin());
    EXPECT_EQ(clipboard.patchGroup(), nullptr);
    b->patchList()->confirmChildPaste = [](int) { return false; };
    b->patchList()->setCurSel(9);
    EXPECT_EQ(b->patchList()->pastePatches(clipboard, false), 1);
}

TEST_F(LibraryViewTest, DragAndDropMovesWithinAndCopiesBetweenLibraries)
{
    auto libA = vantorel();
    libA->getBankPatchGroup(0x3F08)->setPatchDump(0, voice("Moved"));
    libA->getBankPatchGroup(0x3F08)->setPatchDump(1, voice("Second"));
    libA->getBankPatchGroup(0x3F40)->setPatchDump(0, performance("Uses", Patch(0x3F08, 0)));
    LibraryView* a = makeView(std::move(libA));
    LibraryView* b = makeView(voiceLibrary());
    PatchGroup* u1 = a->library()->getBankPatchGroup(0x3F08);
    a->tree()->selectLibrary(u1);
    VoicesListView* listA = a->patchList();

    // Within a bank: the slots swap and the performance follows its voice.
    {
        std::unique_ptr<QMimeData> probe(listA->mimeDataForRows({0}));
        ASSERT_NE(probe, nullptr);
    }
    std::unique_ptr<QMimeData> moved(listA->mimeDataForRows({0}));
    // Row 0 trades places with the empty row 10, and the part that pointed at program 0 must now
    // point at program 10.
    dropOn(listA, moved.get(), 10);
    EXPECT_EQ(u1->patchDumpAt(10)->name().trimmed(), "Moved");
    EXPECT_TRUE(u1->patchDumpAt(0)->isEmpty());
    EXPECT_EQ(partVoice(a->library()->getPatchDump(Patch(0x3F40, 0))), Patch(0x3F08, 10));

    // To another library: a copy, into the group of its type only.
    b->tree()->selectLibrary(b->library()->getTypePatchGroup(0));
    VoicesListView* listB = b->patchList();
    std::unique_ptr<QMimeData> data(listA->mimeDataForRows({1, 10}));
    dropOn(listB, data.get(), 0);
    ASSERT_EQ(listB->model()->rowCount(), 2);
    EXPECT_EQ(nameAt(listB, 0), "Second");
    EXPECT_EQ(nameAt(listB, 1), "Moved");
    EXPECT_EQ(u1->patchDumpAt(10)->name().trimmed(), "Moved"); // the source keeps it
    b->tree()->selectLibrary(b->library()->getTypePatchGroup(1));
    dropOn(listB, data.get(), 0);
    EXPECT_EQ(b->library()->getTypePatchGroup(1)->count(), 0);

    // Within a type group: a move.
    b->tree()->selectLibrary(b->library()->getTypePatchGroup(0));
    std::unique_ptr<QMimeData> first(listB->mimeDataForRows({0}));
    // Target -1 stands for the end of the list, a position dropOn cannot aim at, so the drop is
    // called directly.
    EXPECT_EQ(listB->dropPatches(first.get(), -1), 1);
    EXPECT_EQ(nameAt(listB, 0), "Moved");
    EXPECT_EQ(nameAt(listB, 1), "Second");
}

TEST_F(LibraryViewTest, APatchFromOutsideThatHoldsMoreThanItsBlocksIsNotDropped)
{
    for (const CraftedPatch& c : craftedVoices()) {
        SCOPED_TRACE(c.what);
        // Dragged from a library no file or receive could have filled so.
        auto source = voiceLibrary();
        PatchDump* crafted = voice("Crafted");
        c.craft(crafted);
        // An ordinary voice travels with the crafted one: a result of 0 shows that one such patch
        // turns down the whole drop.
        source->getTypePatchGroup(0)->addPatchDump(voice("Sound"));
        source->getTypePatchGroup(0)->addPatchDump(crafted);
        LibraryView* from = makeView(std::move(source));
        from->tree()->selectLibrary(from->library()->getTypePatchGroup(0));
        std::unique_ptr<QMimeData> data(from->patchList()->mimeDataForRows({0, 1}));

        // Tries both kinds of target: a type group, which grows with its patches, and a bank with
        // fixed slots.
        for (bool bank : {false, true}) {
            LibraryView* to = makeView(bank ? vantorel() : voiceLibrary());
            PatchGroup* group = bank ? to->library()->getBankPatchGroup(0x3F08) : to->library()->getTypePatchGroup(0);
            to->tree()->selectLibrary(group);
            // Comparing saved content catches a change anywhere in the target, which the returned
            // count would not.
            const QByteArray before = to->library()->saveContent();
            EXPECT_EQ(to->patchList()->dropPatches(data.get(), 0), 0);
            EXPECT_TRUE(to->library()->saveContent() == before);
        }
    }
}
