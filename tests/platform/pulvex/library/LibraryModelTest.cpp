/*
 * Checks the library in memory: tree shape, filing, sorting, duplicates, references between
 * patches, printing, clipboard and undo. The tests build a tree from the fixture, file patches by
 * bank and slot, and look at what an operation leaves behind. Two kinds of group behave
 * differently throughout: a bank group has fixed slots that can be empty, while a type group is a
 * list that grows and shrinks.
 */
#include "LibraryFixture.h"
#include "PatchClipboard.h"
#include "DependencyInfo.h"

#include <gtest/gtest.h>

class LibraryModelTest : public ::testing::Test, public LibraryFixture
{
};

TEST_F(LibraryModelTest, BothKindsHaveTheirTrees)
{
    auto lib = vantorel();
    ASSERT_EQ(lib->childCount(), 3);
    EXPECT_EQ(lib->childAt(0)->name(), "Voices");
    EXPECT_EQ(lib->childAt(1)->name(), "Performances");
    EXPECT_EQ(lib->childAt(2)->name(), "Masters");
    const Library* voices = lib->childAt(0);
    ASSERT_EQ(voices->childCount(), 3);
    // Bank 63,40 of the table is 0x3F28 because 40 is decimal (0x28). DR:USR has 32 slots, the
    // Total of its own section; USER1 and USER2 have no such section and are expected to have 128.
    const struct {
        int child;
        const char* name;
        unsigned short bank;
        int slotCount;
        int type;
    } banks[] = {{0, "USER1", 0x3F08, 128, 0}, {1, "USER2", 0x3F09, 128, 0}, {2, "DR:USR", 0x3F28, 32, 1}};
    for (const auto& b : banks) {
        auto* g = static_cast<PatchGroup*>(voices->childAt(b.child));
        EXPECT_EQ(g->type(), Library::BankGroupNode);
        EXPECT_EQ(g->name(), b.name);
        EXPECT_EQ(g->bank(), b.bank);
        EXPECT_EQ(g->count(), b.slotCount);
        EXPECT_EQ(g->patchType(), b.type);
        for (int row = 0; row < g->count(); ++row) {
            // An empty slot is not null: it holds a dump that has the bank's type and reports
            // itself empty.
            ASSERT_NE(g->patchDumpAt(row), nullptr);
            EXPECT_TRUE(g->patchDumpAt(row)->isEmpty());
            EXPECT_EQ(g->patchDumpAt(row)->type(), b.type);
        }
    }
    EXPECT_EQ(lib->getBankPatchGroup(0x3F40)->name(), "PERF1");
    EXPECT_EQ(lib->getBankPatchGroup(0x7F7F)->count(), 128);
    EXPECT_EQ(lib->getBankPatchGroup(0x1234), nullptr);
    EXPECT_EQ(lib->bankSet().count(), 6);
    // Counts slots, filled or not: 256 for voices, 32 for kits, 256 for performances and 128 for
    // masters make 672. A type group has no slots in advance, hence the 0 below.
    EXPECT_EQ(lib->totalPatchesCount(), 128 * 2 + 32 + 128 * 2 + 128);

    auto vl = voiceLibrary();
    ASSERT_EQ(vl->childCount(), 2);
    EXPECT_EQ(vl->getTypePatchGroup(0)->name(), "Normal Voices");
    EXPECT_EQ(vl->getTypePatchGroup(1)->name(), "Drum Kits");
    EXPECT_EQ(vl->getTypePatchGroup(0)->type(), Library::TypeGroupNode);
    EXPECT_EQ(vl->totalPatchesCount(), 0);
    EXPECT_EQ(PatchGroupList(vl.get()).size(), 2);
}

TEST_F(LibraryModelTest, FilingChecksThePatchType)
{
    auto lib = vantorel();
    PatchGroup* user1 = lib->getBankPatchGroup(0x3F08);
    EXPECT_TRUE(user1->addPatchDump(voice("Piano"), 3));
    EXPECT_FALSE(user1->addPatchDump(patch(Motif::DrumKit, "Kit"), 4));
    EXPECT_FALSE(user1->setPatchDump(5, patch(Motif::Performance, "Perf")));
    EXPECT_TRUE(user1->patchDumpAt(4)->isEmpty());
    EXPECT_EQ(user1->patchDumpAt(3)->name(), "Piano     ");
    // -1 takes the first empty slot.
    EXPECT_TRUE(user1->addPatchDump(voice("Organ"), -1));
    EXPECT_EQ(user1->patchDumpAt(0)->name().trimmed(), "Organ");
    EXPECT_EQ(lib->getPatchDump(Patch(0x3F08, 3)), user1->patchDumpAt(3));
    EXPECT_EQ(lib->countNonEmptyPatches(BankSet(&motif, "VOICES_USER")), 2);

    auto vl = voiceLibrary();
    TypePatchGroup* kits = vl->getTypePatchGroup(1);
    EXPECT_FALSE(kits->addPatchDump(voice("Piano")));
    EXPECT_TRUE(kits->addPatchDump(patch(Motif::DrumKit, "Kit")));
    EXPECT_EQ(kits->count(), 1);
}

TEST_F(LibraryModelTest, DeleteSortAndDuplicates)
{
    auto vl = voiceLibrary();
    TypePatchGroup* g = vl->getTypePatchGroup(0);
    for (const char* n : {"delta", "Alpha", "charlie", "Bravo", "Alpha"})
        g->addPatchDump(voice(QString::fromLatin1(n)));
    // Row 1 is the first Alpha and row 2 is charlie. After the sort "z" is at row 0, so of two
    // equal names the one that came first stays first.
    g->setComment(1, QStringLiteral("z"));
    g->setComment(2, QStringLiteral("a"));
    g->sortRows({0, 1, 2, 3, 4}, PatchGroup::SortByName);
    QStringList names;
    for (int i = 0; i < g->count(); ++i)
        names << g->patchDumpAt(i)->name().trimmed();
    EXPECT_EQ(names, QStringList({"Alpha", "Alpha", "Bravo", "charlie", "delta"}));
    // The comment travels with its patch.
    EXPECT_EQ(g->commentAt(0), "z");
    EXPECT_EQ(g->commentAt(3), "a");

    EXPECT_EQ(g->removeDuplicateRows({0, 1, 2, 3, 4}), 1);
    EXPECT_EQ(g->count(), 4);
    // Row numbers are those from before the call, so Alpha and charlie go. Removing row 0 first
    // and then counting to row 2 anew would take delta instead.
    g->deletePatches({0, 2});
    EXPECT_EQ(g->count(), 2);
    EXPECT_EQ(g->patchDumpAt(0)->name().trimmed(), "Bravo");
    EXPECT_EQ(g->patchDumpAt(1)->name().trimmed(), "delta");

    // In a bank a deleted slot stays, empty; duplicates across banks go.
    auto lib = vantorel();
    PatchGroup* u1 = lib->getBankPatchGroup(0x3F08);
    PatchGroup* u2 = lib->getBankPatchGroup(0x3F09);
    u1->setPatchDump(0, voice("Same"));
    u2->setPatchDump(7, voice("Same"));
    u2->setPatchDump(8, voice("Other"));
    // The result is 1 although both banks are full of empty slots, so these do not count as
    // duplicates of each other. The earlier bank keeps its copy.
    EXPECT_EQ(lib->removeDuplicates(), 1);
    EXPECT_FALSE(u1->patchDumpAt(0)->isEmpty());
    EXPECT_TRUE(u2->patchDumpAt(7)->isEmpty());
    EXPECT_EQ(u2->count(), 128);
    u1->deletePatches({0});
    EXPECT_TRUE(u1->patchDumpAt(0)->isEmpty());
    EXPECT_EQ(u1->count(), 128);
}

TEST_F(LibraryModelTest, SortingABankRenumbersThePatchesThatUseIt)
{
    auto lib = vantorel();
    PatchGroup* u1 = lib->getBankPatchGroup(0x3F08);
    u1->setPatchDump(0, voice("Zither"));
    u1->setPatchDump(1, voice("Bass"));
    u1->setPatchDump(2, voice("Aah"));
    PatchGroup* perf = lib->getBankPatchGroup(0x3F40);
    perf->setPatchDump(0, performance("P0", Patch(0x3F08, 0)));
    perf->setPatchDump(1, performance("P2", Patch(0x3F08, 2)));
    perf->setPatchDump(2, performance("Preset", Patch(0x3F00, 2)));
    // Aah and Zither swap slots 2 and 0. References have to be moved in one pass: changing 0 to 2
    // and then 2 to 0 would bring P0 back to slot 0.
    const auto moves = u1->sortRows({0, 1, 2}, PatchGroup::SortByName);
    EXPECT_EQ(u1->patchDumpAt(0)->name().trimmed(), "Aah");
    EXPECT_EQ(u1->patchDumpAt(2)->name().trimmed(), "Zither");
    EXPECT_EQ(moves.size(), 2); // Bass stays in slot 1
    EXPECT_EQ(partVoice(perf->patchDumpAt(0)), Patch(0x3F08, 2));
    EXPECT_EQ(partVoice(perf->patchDumpAt(1)), Patch(0x3F08, 0));
    EXPECT_EQ(partVoice(perf->patchDumpAt(2)), Patch(0x3F00, 2)); // a preset, not ours

    DependencyInfo info;
    // Roles come from the references as they stand now, so the rebuild follows the sort: Aah in
    // slot 0 is a child because P2 points there, and no performance uses Bass.
    info.rebuild(lib.get());
    EXPECT_EQ(info.role(Patch(0x3F08, 0), u1->patchDumpAt(0)), DependencyInfo::Child);
    EXPECT_EQ(info.role(Patch(0x3F08, 1), u1->patchDumpAt(1)), DependencyInfo::None);
    EXPECT_EQ(info.role(Patch(0x3F40, 0), perf->patchDumpAt(0)), DependencyInfo::Parent);
    DependencyOptions options;
    EXPECT_EQ(DependencyInfo::color(DependencyInfo::Parent, &options), QColor(0, 0, 255));
    options.colorize = false;
    EXPECT_FALSE(DependencyInfo::color(DependencyInfo::Parent, &options).isValid());
}

TEST_F(LibraryModelTest, PrintNamesGivesTheExactText)
{
    auto lib = vantorel();
    PatchGroup* u1 = lib->getBankPatchGroup(0x3F08);
    u1->setPatchDump(0, voice("Grand"));
    u1->setPatchDump(4, voice("Pad"));
    u1->setComment(4, QStringLiteral("warm"));
    // The category is asked of the patch rather than written out, so the expected text follows
    // whatever init() gave the voice. An empty category brings no colon.
    const QString category = u1->patchDumpAt(0)->printCategory(false);
    const QString prefix = category.isEmpty() ? QString() : category + u':';
    // Slots are printed from 1 with three digits, so slot 4 becomes 005. Empty slots are left out,
    // and a comment follows its name after a tab.
    EXPECT_EQ(u1->printNames(), "USER1\n001\t" + prefix + "Grand\n005\t" + prefix + "Pad\twarm\n\n");
    EXPECT_EQ(lib->getBankPatchGroup(0x3F09)->printNames(), "");
    QString all;
    for (PatchGroup* g : PatchGroupList(lib.get()))
        all += g->printNames();
    EXPECT_EQ(all, u1->printNames());
}

TEST_F(LibraryModelTest, ClipboardHoldsCopiesAndForgetsAClosedSource)
{
    PatchClipboard clipboard;
    auto lib = vantorel();
    PatchGroup* u1 = lib->getBankPatchGroup(0x3F08);
    u1->setPatchDump(2, voice("Child"));
    PatchGroup* perf = lib->getBankPatchGroup(0x3F40);
    perf->setPatchDump(0, performance("Parent", Patch(0x3F08, 2)));
    QObject view;
    clipboard.init(&view, perf);
    // Adding the performance also brings in the voice its part 0 plays, kept under its own patch
    // in children().
    clipboard.add(perf->patchDumpAt(0), 0);
    ASSERT_EQ(clipboard.count(), 1);
    EXPECT_NE(clipboard.dumps().front().dump.get(), perf->patchDumpAt(0));
    EXPECT_EQ(clipboard.dumps().front().patch, Patch(0x3F40, 0));
    ASSERT_EQ(clipboard.children().size(), 1);
    EXPECT_EQ(clipboard.children().firstKey(), Patch(0x3F08, 2));

    // Closing the view drops the pointers to view and group but not the copies, so the library can
    // go next.
    clipboard.viewClosed(&view);
    EXPECT_EQ(clipboard.view(), nullptr);
    EXPECT_EQ(clipboard.patchGroup(), nullptr);
    lib.reset();
    // The copies outlive the library.
    EXPECT_EQ(clipboard.dumps().front().dump->name().trimmed(), "Parent");

    auto other = vantorel();
    QObject v2;
    clipboard.init(&v2, other->getBankPatchGroup(0x3F09));
    EXPECT_TRUE(clipboard.isEmpty());
    other.reset(); // the group goes: the guarded pointer turns null
    EXPECT_EQ(clipboard.patchGroup(), nullptr);
}

TEST_F(LibraryModelTest, UndoRestoresTheContentAndKeepsTheTree)
{
    auto lib = vantorel();
    PatchGroup* u1 = lib->getBankPatchGroup(0x3F08);
    // Each beginEdit/commitEdit pair makes one undo step, so two undos lead back to the empty
    // slot.
    lib->beginEdit(QStringLiteral("Add"));
    u1->setPatchDump(0, voice("One"));
    lib->commitEdit();
    lib->beginEdit(QStringLiteral("Delete"));
    u1->deletePatches({0});
    lib->commitEdit();
    EXPECT_TRUE(u1->patchDumpAt(0)->isEmpty());
    ASSERT_TRUE(lib->canUndo());
    lib->undo();
    // The group is the same object after the undo, so u1 can go on being used; the dumps are
    // fetched from it again for each check.
    EXPECT_EQ(lib->getBankPatchGroup(0x3F08), u1);
    EXPECT_EQ(u1->patchDumpAt(0)->name().trimmed(), "One");
    lib->undo();
    EXPECT_TRUE(u1->patchDumpAt(0)->isEmpty());
    EXPECT_FALSE(lib->canUndo());
    lib->redo();
    EXPECT_EQ(u1->patchDumpAt(0)->name().trimmed(), "One");
    EXPECT_TRUE(lib->isModified());
}

TEST_F(LibraryModelTest, ClearKeepsTheSlots)
{
    auto lib = vantorel();
    lib->getBankPatchGroup(0x3F08)->setPatchDump(0, voice("One"));
    lib->clear();
    EXPECT_EQ(lib->nonEmptyPatchesCount(), 0);
    // The last slot of the bank is still there after clear(), though empty.
    EXPECT_NE(lib->getPatchDump(Patch(0x3F08, 127)), nullptr);
}
