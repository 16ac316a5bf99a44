// The librarian driven as a user would: new libraries of both kinds,
// receive from the emulated MO, the patch commands, save and open,
// transmit with its exact traffic, the name export.
#include "LibrarianFixture.h"
#include "MotifMessages.h"
#include "TypePatchGroup.h"
#include "LibraryKinds.h"
#include "ProgressDlg.h"

#include <QApplication>
#include <QFile>
#include <QStyle>
#include <QTimer>

namespace {

// Each of these values names a bank twice over: bank() finds the group by it, and Patch() pairs it
// with a slot counted from 0. Row 40 of bank(USER2) and Patch(USER2, 40) are therefore the same
// place, once in the library and once in the emulated instrument.
const unsigned short USER1 = 0x3F08, USER2 = 0x3F09, PERF1 = 0x3F40;

// Lists the direct children only, in tree order. A comparison with a literal list thus checks
// number, order and spelling of the nodes in one go.
QStringList childNames(const Library* node)
{
    QStringList out;
    for (const Library* c : node->children())
        out << c->name();
    return out;
}

// The range is half open: names(g, 9, 13) gives rows 9 to 12. Every row in it must exist, as the
// dump is used without a null check. Blanks at the ends of a name are cut so that the tests can
// compare the bare text.
QStringList names(const PatchGroup* g, int from, int to)
{
    QStringList out;
    for (int i = from; i < to; ++i)
        out << g->patchDumpAt(i)->name().trimmed();
    return out;
}

} // namespace

TEST_F(LibrarianTest, NewLibrariesOfBothKindsHaveTheirTrees)
{
    start(); // the first start makes an empty "Vantorel Library"
    ASSERT_NE(doc(), nullptr);
    EXPECT_EQ(doc()->documentType(), 0);
    EXPECT_EQ(library()->name(), QStringLiteral("Vantorel Library"));
    EXPECT_EQ(childNames(library()), (QStringList{"Voices", "Performances", "Masters"}));
    EXPECT_EQ(childNames(library()->childAt(0)), (QStringList{"USER1", "USER2", "DR:USR"}));
    EXPECT_EQ(bank(USER1)->count(), 128);
    EXPECT_EQ(library()->getBankPatchGroup(0x3F28)->count(), 32);
    EXPECT_EQ(childNames(library()->childAt(1)), (QStringList{"PERF1", "PERF2"}));
    EXPECT_EQ(childNames(library()->childAt(2)), (QStringList{"MASTER"}));
    EXPECT_EQ(library()->nonEmptyPatchesCount(), 0);

    // The new library becomes the current one, so from here on doc(), library() and list() refer
    // to it, while the first library stays open as the other of the two views.
    run(Quorvel::CmdNewVoiceLibrary);
    ASSERT_NE(doc(), nullptr);
    EXPECT_EQ(doc()->documentType(), 1);
    EXPECT_EQ(window->views().size(), 2);
    EXPECT_EQ(childNames(library()), (QStringList{"Normal Voices", "Drum Kits"}));
    // A type group starts with no rows and grows as patches are added, unlike a bank, which has
    // its 128 slots from the start even when all of them are empty.
    EXPECT_EQ(library()->getTypePatchGroup(0)->count(), 0);
    EXPECT_EQ(library()->getTypePatchGroup(1)->name(), QStringLiteral("Drum Kits"));
    // The patch list's icons: the framework's two, then the librarian's seven.
    EXPECT_EQ(list()->iconCount(), 9);

    // 0 and 1 are the two document types seen above. The numbers just outside that range on either
    // side must give null and not a view of some default type.
    EXPECT_EQ(window->createView(2), nullptr);
    EXPECT_EQ(window->createView(-1), nullptr);
}

TEST_F(LibrarianTest, AVoiceLibraryStoredWithTheOldGroupNameOpensRenamed)
{
    // The file is written by a library that belongs to no window, before the program starts. Both
    // groups carry the name "Voices" on disk, so the "Normal Voices" seen after opening can only
    // come from the open itself.
    ZiDLib_Library lib(&motif);
    lib.childAt(0)->setName(QStringLiteral("Voices"));
    lib.childAt(1)->setName(QStringLiteral("Voices")); // the drum kits have no such rename
    const QString path = profile.filePath(QStringLiteral("old.vlib"));
    ASSERT_TRUE(lib.storeFile(path));
    start();
    ModalScript script;
    // The answer has to be queued before the command runs, because the file prompt is asked and
    // answered inside run().
    script.then(ModalAnswer(path));
    run(Quorvel::CmdOpen);
    ASSERT_EQ(doc()->documentType(), 1);
    EXPECT_EQ(childNames(library()), (QStringList{"Normal Voices", "Voices"}));
}

TEST_F(LibrarianTest, ReceiveAllVoicesThenSortCopyPasteDeleteAndRemoveDuplicates)
{
    // The names run against the slots: slot 0 gets "U1 127", slot 3 gets "U1 124". The bank thus
    // arrives in descending order and the sort below has something to do. Padding to three digits
    // makes the order of the text the same as the order of the numbers.
    for (int p = 0; p < 128; ++p)
        instrumentVoice(Patch(USER1, p), QStringLiteral("U1 %1").arg(127 - p, 3, 10, QLatin1Char('0')));
    // These names run with the slots and differ from all names in USER1, so the only duplicates
    // later on are the ones the test pastes itself.
    for (int p = 0; p < 128; ++p)
        instrumentVoice(Patch(USER2, p), QStringLiteral("U2 %1").arg(p, 3, 10, QLatin1Char('0')));
    start();
    chooseBanks({0, 1}); // USER1 and USER2
    ModalScript script;
    run(Quorvel::CmdReceiveAll);
    EXPECT_EQ(script.count(ModalKind::Error), 0);
    for (unsigned short b : {USER1, USER2})
        for (int p = 0; p < 128; ++p)
            ASSERT_EQ(blocksOf(bank(b)->patchDumpAt(p)), rig.emulator.slot(code(Patch(b, p)))) << b << ":" << p;
    EXPECT_TRUE(window->statusText().contains(QStringLiteral("256")));
    EXPECT_TRUE(enabled(Quorvel::CmdUndo));

    // Sort the first four of USER1 by name.
    select(bank(USER1), {0, 1, 2, 3});
    EXPECT_EQ(window->statusText(), QStringLiteral("4 patches selected"));
    ASSERT_TRUE(enabled(Quorvel::CmdSortByName));
    run(Quorvel::CmdSortByName);
    // Rows 0 to 3 held 127, 126, 125, 124 and now hold them ascending. Row 4 is read as well: its
    // "U1 123" would come first in a sort of the whole bank, so its staying put shows that only
    // the selected rows are exchanged among themselves.
    EXPECT_EQ(names(bank(USER1), 0, 5), (QStringList{"U1 124", "U1 125", "U1 126", "U1 127", "U1 123"}));

    // Copy two of them into USER2 at row 10.
    select(bank(USER1), {0, 1});
    run(Quorvel::CmdCopy);
    EXPECT_EQ(window->patchClipboard().count(), 2);
    select(bank(USER2), {10});
    run(Quorvel::CmdPaste);
    // One row was selected but two patches were copied, so the paste runs on from row 10 into row
    // 11 and overwrites both. Rows 9 and 12 are read to show that the neighbours are untouched.
    EXPECT_EQ(names(bank(USER2), 9, 13), (QStringList{"U2 009", "U1 124", "U1 125", "U2 012"}));
    // The clipboard holds copies: changing the source leaves them alone.
    bank(USER1)->patchDumpAt(1)->setName(QStringLiteral("Changed"));
    // The last entry of the clipboard was copied from USER1 row 1, the very patch renamed one step
    // before.
    EXPECT_EQ(window->patchClipboard().dumps().back().dump->name().trimmed(), QStringLiteral("U1 125"));

    // Delete the pasted copy at 11: the slot is empty.
    select(bank(USER2), {11});
    run(Quorvel::CmdDelete);
    EXPECT_TRUE(bank(USER2)->patchDumpAt(11)->isEmpty());

    // USER2:010 equals USER1:000; removing duplicates empties the later one.
    run(Quorvel::CmdRemoveDuplicates);
    EXPECT_TRUE(bank(USER2)->patchDumpAt(10)->isEmpty());
    EXPECT_FALSE(bank(USER1)->patchDumpAt(0)->isEmpty());
    // Of the 256 voices received, the delete emptied USER2 row 11 and the duplicate removal USER2
    // row 10. The paste replaced filled slots and so changed nothing in the count: 256 - 1 - 1 =
    // 254.
    EXPECT_EQ(library()->nonEmptyPatchesCount(), 254);

    // Undo brings the duplicate back.
    run(Quorvel::CmdUndo);
    EXPECT_FALSE(bank(USER2)->patchDumpAt(10)->isEmpty());
}

TEST_F(LibrarianTest, ThePatchListShowsEveryNameWhole)
{
    // Names of the full ten characters, of narrow and of the widest letters.
    const QStringList wide = {QStringLiteral("Sweep Lead"), QStringLiteral("MMMMMMMMMM"), QStringLiteral("WW Organ W"), QStringLiteral("Pad")};
    for (int p = 0; p < wide.size(); ++p)
        instrumentVoice(Patch(USER1, p), wide.at(p));
    start();
    chooseBanks({0});
    ModalScript script;
    run(Quorvel::CmdReceiveAll);
    select(bank(USER1));
    // Work that was queued by the selection gets done here, before the column is measured.
    QCoreApplication::processEvents();
    for (int p = 0; p < wide.size(); ++p) {
        const QModelIndex name = list()->model()->index(p, PatchListModel::NameColumn);
        ASSERT_EQ(name.data().toString().trimmed(), wide.at(p));
        // Its picture, its text and the cell's margins.
        EXPECT_GE(list()->columnWidth(PatchListModel::NameColumn), list()->sizeHintForIndex(name).width()) << wide.at(p).toStdString();
    }
}

// The pictures of the tree and of the list are read when first shown; they
// show what the pictures read when the view was made showed.
TEST_F(LibrarianTest, TheTreeAndTheListShowTheirPicturesAsWhenReadAtOnce)
{
    // Both pictures are brought to the same pixel format, so that images stored differently but
    // looking alike compare as equal.
    const auto pixels = [](const QIcon& icon, int size, QIcon::Mode mode, QIcon::State state) {
        return icon.pixmap(size, size, mode, state).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    // Compares 5 sizes, 3 modes and 2 states, 30 renderings in all, since an icon may match in its
    // normal look and still differ when disabled or selected. A null icon counts as different at
    // once; otherwise two missing pictures would pass as the same.
    const auto same = [&](const QIcon& shown, const QIcon& before) {
        for (int size : {16, 20, 24, 32, 48})
            for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Selected})
                for (QIcon::State state : {QIcon::Off, QIcon::On})
                    if (shown.isNull() || pixels(shown, size, mode, state) != pixels(before, size, mode, state))
                        return false;
        return true;
    };
    instrumentVoice(Patch(USER1, 0), QStringLiteral("Full Grand"));
    instrumentVoice(Patch(USER1, 1), QStringLiteral("Warm Pad"));
    start();
    chooseBanks({0});
    ModalScript script;
    run(Quorvel::CmdReceiveAll);
    // A dump that was created but not given init() counts as empty, which is asserted below. It
    // replaces the received "Warm Pad", so that a full and an empty slot stand side by side.
    bank(USER1)->setPatchDump(1, motif.createPatchDump(Motif::NormalVoice)); // an empty slot
    select(bank(USER1));
    QCoreApplication::processEvents();

    const QModelIndex full = list()->model()->index(0, PatchListModel::NameColumn);
    const QModelIndex empty = list()->model()->index(1, PatchListModel::NameColumn);
    ASSERT_TRUE(bank(USER1)->patchDumpAt(1)->isEmpty());
    EXPECT_TRUE(same(full.data(Qt::DecorationRole).value<QIcon>(), QIcon(QStringLiteral("quorvel:tree/voice.png"))));
    EXPECT_TRUE(same(empty.data(Qt::DecorationRole).value<QIcon>(), QIcon(QStringLiteral("quorvel:tree/empty.png"))));
    // The program's pictures, from 2 on, and the two built in.
    const char* const pictures[] = {"quorvel:tree/empty.png",       "quorvel:tree/voice.png", "quorvel:tree/drumkit.png",
                                    "quorvel:tree/plgvoice.png",    "quorvel:tree/performance.png", "quorvel:tree/mix.png",
                                    "quorvel:tree/master.png"};
    // This has to hold before the loop, which relies on the librarian's pictures following the two
    // built-in ones without a gap: pictures[i] is icon 2 + i, up to icon 8.
    ASSERT_EQ(list()->iconCount(), 2 + int(std::size(pictures)));
    for (int i = 0; i < int(std::size(pictures)); ++i)
        EXPECT_TRUE(same(list()->icon(2 + i), QIcon(QString::fromLatin1(pictures[i])))) << pictures[i];
    // Standard icons depend on the style, so the expected ones are taken from the style of the
    // list itself.
    QStyle* style = list()->style();
    EXPECT_TRUE(same(list()->icon(0), style->standardIcon(QStyle::SP_DirIcon)));
    EXPECT_TRUE(same(list()->icon(1), style->standardIcon(QStyle::SP_DriveHDIcon)));

    LibraryTreeModel* tree = view()->tree()->treeModel();
    const QModelIndex root = tree->index(0, 0);
    EXPECT_TRUE(same(root.data(Qt::DecorationRole).value<QIcon>(), style->standardIcon(QStyle::SP_DirIcon)));
    EXPECT_TRUE(same(tree->indexOf(bank(USER1)).data(Qt::DecorationRole).value<QIcon>(), style->standardIcon(QStyle::SP_FileIcon)));
}

TEST_F(LibrarianTest, PasteKeepsEachPatchToTheGroupsOfItsType)
{
    start();
    bank(USER1)->setPatchDump(0, voice(QStringLiteral("Voice A")));
    select(bank(USER1), {0});
    run(Quorvel::CmdCopy);
    // A voice does not go into a performance bank.
    select(bank(PERF1), {0});
    run(Quorvel::CmdPaste);
    EXPECT_TRUE(bank(PERF1)->patchDumpAt(0)->isEmpty());
    EXPECT_TRUE(window->statusText().contains(QStringLiteral("0 of 1")));
    // Nor into the drum kits of a voice library, but into its normal voices.
    run(Quorvel::CmdNewVoiceLibrary);
    // The clipboard outlives the change to another library, and a refused paste does not use it
    // up: the voice copied once at the start is offered to three groups in turn, and only the last
    // takes it.
    select(library()->getTypePatchGroup(1));
    run(Quorvel::CmdPaste);
    EXPECT_EQ(library()->getTypePatchGroup(1)->count(), 0);
    select(library()->getTypePatchGroup(0));
    run(Quorvel::CmdPaste);
    ASSERT_EQ(library()->getTypePatchGroup(0)->count(), 1);
    EXPECT_EQ(library()->getTypePatchGroup(0)->patchDumpAt(0)->name().trimmed(), QStringLiteral("Voice A"));
}

TEST_F(LibrarianTest, ClosingTheSourceViewLeavesTheClipboardWithoutIt)
{
    start();
    bank(USER1)->setPatchDump(0, voice(QStringLiteral("Kept")));
    select(bank(USER1), {0});
    run(Quorvel::CmdCopy);
    ModalScript script;
    script.then(ModalAnswer(3)); // discard the changes
    run(Quorvel::CmdClose);
    EXPECT_EQ(doc(), nullptr);
    // The clipboard remembers where its patches came from, which the swap needs. Once that view is
    // closed these pointers must be null, or a later swap would reach into a library that is gone.
    // The copied patches themselves stay.
    EXPECT_EQ(window->patchClipboard().view(), nullptr);
    EXPECT_EQ(window->patchClipboard().patchGroup(), nullptr);
    run(Quorvel::CmdNewVantorel);
    EXPECT_FALSE(window->allowSwap()) << "the new view is not the source";
    select(bank(USER2), {5});
    run(Quorvel::CmdSwap);
    // Swap has no source to exchange with and must leave the slot empty. If it fell back to a
    // paste, "Kept" would already be here. The paste that follows needs only the copies and works.
    EXPECT_TRUE(bank(USER2)->patchDumpAt(5)->isEmpty());
    run(Quorvel::CmdPaste);
    EXPECT_EQ(bank(USER2)->patchDumpAt(5)->name().trimmed(), QStringLiteral("Kept"));
}

TEST_F(LibrarianTest, ACancelledReceiveKeepsWhatCameWholeAndSaysSo)
{
    start();
    chooseBanks({0});
    // The user presses Cancel of the progress dialog while it shows the
    // fourth patch.
    QTimer watch;
    // The receive runs inside run(), which returns only when it is over, so the cancel has to come
    // from the event loop meanwhile. With interval 0 the timer fires at each pass of that loop and
    // can catch the label while it reads exactly "Patch 4 of 128".
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dlg = qobject_cast<ProgressDlg*>(w); dlg && dlg->isVisible() && dlg->labelText() == QLatin1String("Patch 4 of 128"))
                dlg->cancel();
    });
    watch.start();
    ModalScript script;
    run(Quorvel::CmdReceiveAll);
    watch.stop();
    const ModalQuestion* told = script.last(ModalKind::Information);
    ASSERT_NE(told, nullptr);
    EXPECT_TRUE(told->text.startsWith(QStringLiteral("Cancelled"))) << told->text.toStdString();
    const int got = bank(USER1)->nonEmptyPatchesCount();
    // When the label shows the fourth patch, three are complete. The fourth may still come in
    // whole after the cancel or be dropped, so both counts are right; a fifth would mean that the
    // cancel was not heeded.
    EXPECT_GE(got, 3);
    EXPECT_LE(got, 4);
    for (int p = 0; p < 128; ++p) {
        const PatchDump* d = bank(USER1)->patchDumpAt(p);
        if (!d->isEmpty()) {
            EXPECT_EQ(blocksOf(d), rig.emulator.slot(code(Patch(USER1, p)))) << "never half a patch";
        }
    }
}

TEST_F(LibrarianTest, AFailedReceiveReportsWhatItGot)
{
    start();
    chooseBanks({0});
    // The fault is set before the command starts, so not one voice comes in: hence "0 of 128" in
    // the message and a library that is still empty.
    rig.emulator.injectFault(MoEmulator::Fault::NoReply, 0, true);
    ModalScript script;
    run(Quorvel::CmdReceiveAll);
    ASSERT_NE(script.last(ModalKind::Error), nullptr);
    EXPECT_TRUE(script.last(ModalKind::Error)->text.contains(QStringLiteral("0 of 128"))) << script.last(ModalKind::Error)->text.toStdString();
    EXPECT_EQ(library()->nonEmptyPatchesCount(), 0);
}

TEST_F(LibrarianTest, SaveCloseAndOpenGiveTheSameContent)
{
    start();
    bank(USER1)->setPatchDump(3, voice(QStringLiteral("Saved One")));
    bank(USER2)->setPatchDump(127, voice(QStringLiteral("Saved Two")));
    library()->notifyChanged();
    // The whole content is kept as bytes and compared with that of the reopened library. This
    // covers the two voices, one of them in the last row of its bank, and all the empty slots too.
    const QByteArray before = library()->saveContent();
    const QString path = profile.filePath(QStringLiteral("mine.all"));
    {
        ModalScript script;
        // The name is given without an extension. The file is expected as "mine.all", so the save
        // must add the extension itself.
        script.then(ModalAnswer(profile.filePath(QStringLiteral("mine"))));
        run(Quorvel::CmdSave); // untitled: asks where
        EXPECT_EQ(script.count(ModalKind::FileSave), 1);
    }
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(doc()->filePath(), path);
    EXPECT_FALSE(doc()->isModified());
    {
        ModalScript script;
        // This block has a script of its own, so the list of asked questions starts empty and any
        // prompt in it would come from this close.
        run(Quorvel::CmdClose);
        EXPECT_EQ(script.asked.size(), 0) << "nothing to save";
    }
    EXPECT_EQ(doc(), nullptr);
    {
        ModalScript script;
        script.then(ModalAnswer(path));
        run(Quorvel::CmdOpen);
    }
    ASSERT_NE(doc(), nullptr);
    EXPECT_EQ(doc()->documentType(), 0);
    EXPECT_EQ(library()->saveContent(), before);
    EXPECT_EQ(window->recentFiles().value(0), path);
}

TEST_F(LibrarianTest, TransmitAllSendsTheBankWithItsExactTraffic)
{
    start();
    std::unique_ptr<PatchDump> a(voice(QStringLiteral("Sent A"))), b(voice(QStringLiteral("Sent B")));
    // One data byte is changed as well, so that the two voices differ in more than their names.
    // The checksum covers the data and must be computed again after the change for the message to
    // stay valid.
    b->at(3)->setDataAt(0, 5);
    b->at(3)->updateChecksum();
    // The bank is given copies, while a and b stay with the test, which compares the traffic with
    // them further down.
    bank(USER2)->setPatchDump(2, copyOf(a.get()));
    bank(USER2)->setPatchDump(40, copyOf(b.get()));
    bank(USER1)->setPatchDump(0, voice(QStringLiteral("Not chosen")));
    chooseBanks({1}); // USER2 only
    // Traffic from the start must be through before the record is cleared. Otherwise a late
    // message would stand ahead of the expected ones.
    EmulatorRig::settle();
    rig.emulator.clearTraffic();
    ModalScript script;
    run(Quorvel::CmdTransmitAll);
    EmulatorRig::settle();
    QList<QByteArray> expected;
    // Each patch goes out as its header, its blocks and its footer, in slot order. The other 126
    // slots of USER2 are empty and add nothing, and neither does the voice in USER1, a bank that
    // was not chosen.
    for (auto [p, d] : {std::pair{Patch(USER2, 2), a.get()}, std::pair{Patch(USER2, 40), b.get()}}) {
        expected << header(code(p)) << blocksOf(d) << footer(code(p));
    }
    ASSERT_GT(rig.emulator.received.size(), expected.size());
    EXPECT_EQ(rig.emulator.received.mid(0, expected.size()), expected);
    // Then the store command, once.
    EXPECT_EQ(rig.emulator.received.size(), expected.size() + 1);
    EXPECT_EQ(rig.emulator.storeCount(), 1);
    EXPECT_EQ(rig.emulator.storedSlot(code(Patch(USER2, 40))), blocksOf(b.get()));
    EXPECT_TRUE(rig.emulator.errors.isEmpty()) << rig.emulator.errors.join(u'\n').toStdString();
    EXPECT_EQ(script.count(ModalKind::Error), 0);
}

TEST_F(LibrarianTest, ExportWritesTheGroupsNameListsBackToBack)
{
    start();
    run(Quorvel::CmdNewVoiceLibrary);
    auto* voices = library()->getTypePatchGroup(0);
    voices->addPatchDump(voice(QStringLiteral("Grand One")));
    voices->addPatchDump(voice(QStringLiteral("Bright Two")));
    // Comments are set by row counted from 0, the exported lines are numbered from 1: row 1 is the
    // line "002".
    voices->setComment(1, QStringLiteral("for the ballad"));
    PatchDump* kit = motif.createPatchDump(Motif::DrumKit);
    // Without init() the kit would still count as an empty slot.
    kit->init();
    kit->setName(QStringLiteral("Kit Three"));
    library()->getTypePatchGroup(1)->addPatchDump(kit);
    const QString out = profile.filePath(QStringLiteral("names.txt"));
    {
        ModalScript script;
        script.then(ModalAnswer(out));
        run(Quorvel::CmdExportNames);
        ASSERT_NE(script.last(ModalKind::FileSave), nullptr);
        EXPECT_EQ(script.last(ModalKind::FileSave)->title, QStringLiteral("Export"));
    }
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Each group is its name on a line, then one line per patch with a three-digit number, a tab
    // and the name behind its category, then a blank line. The comment follows after another tab
    // only where there is one, so "Grand One" ends without a trailing tab.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("Normal Voices\n001\t--:Grand One\n002\t--:Bright Two\tfor the ballad\n\n"
                                                             "Drum Kits\n001\tDr:Kit Three\n\n"));
    f.close();

    // A cancelled prompt writes nothing.
    QFile::remove(out);
    ModalScript script;
    run(Quorvel::CmdExportNames);
    EXPECT_FALSE(QFile::exists(out));
}

TEST_F(LibrarianTest, OpeningDamagedLibrariesReportsAndOpensNothing)
{
    MoAll_Library good(&motif);
    good.getBankPatchGroup(USER1)->setPatchDump(0, voice(QStringLiteral("Whole")));
    const QString goodPath = profile.filePath(QStringLiteral("good.all"));
    ASSERT_TRUE(good.storeFile(goodPath));
    QFile g(goodPath);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    const QByteArray bytes = g.readAll();
    g.close();

    QList<QByteArray> damaged;
    // The cuts leave nothing, a few bytes, half the file, and the file short of its last byte. The
    // last one is the hardest to notice, as all but the very end is in order.
    for (qsizetype cut : {qsizetype(0), qsizetype(3), qsizetype(10), bytes.size() / 2, bytes.size() - 1})
        damaged << bytes.left(cut);
    QByteArray flipped = bytes;
    // Turns over a single bit and keeps the length, so this damage cannot be found by size alone.
    flipped[flipped.size() / 3] = char(flipped.at(flipped.size() / 3) ^ 0x40);
    damaged << flipped << QByteArray("NOT A LIBRARY AT ALL") << QByteArray(4096, '\xFF');
    // Whole, but a voice in it would also have the instrument store: what
    // a library holds goes to the instrument on Transmit and Edit.
    MoAll_Library crafted(&motif);
    PatchDump* storing = voice(QStringLiteral("Storing"));
    storing->append(new MotifSysex(MotifSysex::fromBytes(hexBytes("F0 43 00 7F 00 00 00 11 00 00 6F F7"))));
    crafted.getBankPatchGroup(USER1)->setPatchDump(0, storing);
    const QString craftedPath = profile.filePath(QStringLiteral("crafted.all"));
    ASSERT_TRUE(crafted.storeFile(craftedPath));
    QFile c(craftedPath);
    ASSERT_TRUE(c.open(QIODevice::ReadOnly));
    damaged << c.readAll();
    c.close();

    start();
    // The start has already opened a library, so the test compares with this count and not with
    // zero.
    const int before = int(window->views().size());
    for (int i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE(i);
        const QString path = profile.filePath(QStringLiteral("bad%1.all").arg(i));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged[i]);
        f.close();
        ModalScript script;
        script.then(ModalAnswer(path));
        run(Quorvel::CmdOpen);
        // The script is new for each file, so exactly one error per file is meant: neither silence
        // nor a second box.
        ASSERT_EQ(script.count(ModalKind::Error), 1);
        // The message names the file, in a box of the command's.
        EXPECT_TRUE(script.last(ModalKind::Error)->text.startsWith(QStringLiteral("Cannot open \"bad%1.all\": ").arg(i)))
            << script.last(ModalKind::Error)->text.toStdString();
        EXPECT_EQ(script.last(ModalKind::Error)->title, QStringLiteral("Open"));
        EXPECT_EQ(int(window->views().size()), before);
    }
}

TEST_F(LibrarianTest, LongTransmitsArePacedShowTheirProgressAndCancelBetweenPatches)
{
    // Transmit All of USER1 and Transmit of the selected rows: three voices
    // each, over a 5-pin cable. Cancel is pressed in the middle of the
    // second voice.
    struct Case {
        const char* what;
        int command;
        QString title;
    } cases[] = {{"Transmit All", Quorvel::CmdTransmitAll, QStringLiteral("Transmit All")},
                 {"Transmit", Quorvel::CmdTransmit, QStringLiteral("Transmit")}};
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QList<QList<QByteArray>> patches;
        for (int p = 0; p < 3; ++p) {
            // Both commands shorten to "Trans", giving names such as "Trans 2", which fit into the
            // ten characters of a voice name.
            PatchDump* d = voice(QStringLiteral("%1 %2").arg(QString::fromLatin1(c.what).left(5)).arg(p));
            bank(USER1)->setPatchDump(p, d);
            patches << framed(code(Patch(USER1, p)), blocksOf(d));
        }
        // Transmit All goes by the chosen banks, Transmit by the selected rows. Setting both lets
        // either command find the same three voices, as the rest of USER1 is empty.
        chooseBanks({0}); // USER1
        select(bank(USER1), {0, 1, 2});
        EmulatorRig::settle();
        rig.emulator.clearTraffic();
        // The emulator keeps its slots and its store count from one case to the next, so the
        // checks compare with the values taken here and not with fixed ones.
        const QList<QByteArray> before = rig.emulator.slot(code(Patch(USER1, 2)));
        const int stores = rig.emulator.storeCount();

        const qint64 start = time.clock.nowUs();
        const qint64 patchUs = cableUs(patches.at(0));
        QString label;
        int value = -1;
        bool shown = false;
        // The press is set on the test's clock before the command starts, since run() returns only
        // when the transmit is over. If a voice took 100 ms on the cable, it would come at 150 ms,
        // halfway through the second voice.
        time.clock.scheduleUs(start + patchUs + patchUs / 2, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dlg = qobject_cast<ProgressDlg*>(w); dlg && dlg->isVisible()) {
                    shown = dlg->windowTitle() == c.title;
                    label = dlg->labelText();
                    value = dlg->position();
                    dlg->cancel();
                }
        });
        ModalScript script;
        run(c.command);
        EmulatorRig::settle();

        // The dialog showed the second voice going out.
        EXPECT_TRUE(shown);
        EXPECT_EQ(label, QStringLiteral("Patch 2 of 3"));
        // The label counts the patch under way from 1, the position counts the patches finished:
        // during the second voice they read 2 and 1.
        EXPECT_EQ(value, 1);
        // The second voice went out whole, the third not at all; what went
        // out is stored.
        const QList<QByteArray> sent = concat({patches.at(0), patches.at(1)});
        ASSERT_EQ(rig.emulator.received.size(), sent.size() + 1);
        EXPECT_EQ(rig.emulator.received.mid(0, sent.size()), sent);
        EXPECT_EQ(rig.emulator.received.last(), hexBytes("F0 43 00 7F 00 00 00 11 00 00 6F F7"));
        EXPECT_EQ(rig.emulator.storeCount(), stores + 1);
        // The framed list begins with the header and ends with the footer. The slot holds only the
        // blocks between them, so mid(1, size - 2) takes one message off each end.
        EXPECT_EQ(rig.emulator.slot(code(Patch(USER1, 1))), patches.at(1).mid(1, patches.at(1).size() - 2));
        EXPECT_EQ(rig.emulator.slot(code(Patch(USER1, 2))), before);
        // Paced: each message left when the one before had crossed the
        // cable, none earlier, none later.
        qint64 at = start;
        // Message 0 is due at the start and message i after the cable times of all messages before
        // it. The comparison is exact, so both a gap and a message sent too early fail, also
        // across the border between two voices.
        for (int i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(rig.emulator.receivedAtUs.at(i), at) << i;
            at += cableUs(sent.at(i));
        }
        // The user is told how many went.
        ASSERT_EQ(script.count(ModalKind::Information), 1);
        EXPECT_EQ(script.last(ModalKind::Information)->text, QStringLiteral("Cancelled: 2 of 3 patches sent"));
        EXPECT_EQ(script.last(ModalKind::Information)->title, c.title);
        EXPECT_EQ(ProgressDlg::openCount(), 0);
        EmulatorRig::settle(1000);
    }
}

namespace {
// The title as the window system shows it: "[*]" stands for the mark.
QString shownTitle(const QWidget* w)
{
    // windowTitle() returns the text with the placeholder still in it, whether the window is
    // modified or not, so the mark has to be put in by hand.
    QString t = w->windowTitle();
    return t.replace(QStringLiteral("[*]"), w->isWindowModified() ? QStringLiteral("*") : QString());
}
} // namespace

TEST_F(LibrarianTest, TheTitleMarksTheCurrentLibraryAsModifiedThroughOpenAndClose)
{
    start();
    // A saved library, closed, and a second one saved and then edited.
    const QString first = profile.filePath(QStringLiteral("lib1.all"));
    const QString second = profile.filePath(QStringLiteral("test1.all"));
    // The order matters: test1.all is made, saved and closed first, then lib1.all is made and
    // stays open as the current library for the steps below.
    for (const QString& path : {second, first}) {
        ModalScript script;
        script.then(ModalAnswer(path));
        run(Quorvel::CmdNewVantorel);
        run(Quorvel::CmdSave);
        if (path == second)
            run(Quorvel::CmdClose);
    }
    LibraryDocView* lib1 = doc();
    // Acts on whichever library is current, so it is used only while lib1.all is. The patch is set
    // directly and not by a command, hence the notice and the modified flag are given here.
    const auto edit = [this] {
        bank(USER1)->setPatchDump(3, voice(QStringLiteral("Edited")));
        library()->notifyChanged();
        doc()->setModified(true);
    };
    edit();
    EXPECT_EQ(shownTitle(window.get()), QStringLiteral("Quorvel - [lib1.all*]"));

    struct Step {
        const char* what;
        std::function<void()> act;
        QString shown;
    };
    // The steps are one sequence, each starting from what the one before left open. lib1.all is
    // not closed in any of them, so the pointer lib1 stays valid throughout.
    const Step steps[] = {
        {"File > Open the other",
         [&] {
             ModalScript script;
             script.then(ModalAnswer(second));
             run(Quorvel::CmdOpen);
         },
         QStringLiteral("Quorvel - [test1.all]")},
        {"File > Close it", [&] { run(Quorvel::CmdClose); }, QStringLiteral("Quorvel - [lib1.all*]")},
        {"hand it over on the command line", [&] { window->openFile(second); }, QStringLiteral("Quorvel - [test1.all]")},
        {"back to the first", [&] { window->setCurrentView(lib1); }, QStringLiteral("Quorvel - [lib1.all*]")},
        {"save the first", [&] { run(Quorvel::CmdSave); }, QStringLiteral("Quorvel - [lib1.all]")},
        {"edit it again", edit, QStringLiteral("Quorvel - [lib1.all*]")},
        {"to the other", [&] { window->openFile(second); }, QStringLiteral("Quorvel - [test1.all]")},
        {"close the other", [&] { run(Quorvel::CmdClose); }, QStringLiteral("Quorvel - [lib1.all*]")},
    };
    for (const Step& s : steps) {
        s.act();
        QCoreApplication::processEvents();
        EXPECT_EQ(shownTitle(window.get()), s.shown) << s.what;
        // The document's own flag is checked against the same expected text, so a title that is
        // right by chance while the flag is wrong also fails.
        EXPECT_EQ(doc()->isModified(), s.shown.contains(u'*')) << s.what;
    }
}

TEST_F(LibrarianTest, ATransmitThePortStopsTakingFailsAndSaysWhere)
{
    // The MIDI system takes the first voice whole and ten messages of the
    // second, then nothing more: the second did not go out, and neither
    // counts it as sent nor goes on.
    start();
    QList<QList<QByteArray>> patches;
    for (int p = 0; p < 3; ++p) {
        PatchDump* d = voice(QStringLiteral("Refused %1").arg(p));
        bank(USER1)->setPatchDump(p, d);
        patches << framed(code(Patch(USER1, p)), blocksOf(d));
    }
    chooseBanks({0}); // USER1
    EmulatorRig::settle();
    rig.emulator.clearTraffic();
    // The limit is counted in messages: all those of the first voice with its header and footer,
    // plus ten. It is set after the record was cleared, so that the received list can be compared
    // from its beginning.
    rig.backend.refuseSendsAfter(int(patches.at(0).size()) + 10);
    ModalScript script;
    run(Quorvel::CmdTransmitAll);
    EmulatorRig::settle();
    rig.backend.refuseSendsAfter(-1);

    ASSERT_EQ(script.count(ModalKind::Error), 1);
    // The voice that failed is in slot 1 counted from 0, which the message shows as 002. Although
    // part of it went out, it does not count as sent, hence 1 of 3.
    EXPECT_EQ(script.last(ModalKind::Error)->text,
        QStringLiteral("USER1:002 could not be sent: The MIDI system takes no more data. 1 of 3 patches sent"));
    EXPECT_EQ(script.last(ModalKind::Error)->title, QStringLiteral("Transmit All"));
    // The list must match as a whole, so nothing may follow the ten messages of the second voice:
    // no part of the third and no store command either.
    EXPECT_EQ(rig.emulator.received, concat({patches.at(0), patches.at(1).mid(0, 10)}));
    EXPECT_EQ(rig.emulator.slot(code(Patch(USER1, 0))), patches.at(0).mid(1, patches.at(0).size() - 2));
}
