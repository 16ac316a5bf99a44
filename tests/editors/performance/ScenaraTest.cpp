// The performance editor window against the emulated MO over in-process
// cables, in virtual time: what every command puts on the wire, what the
// instrument holds afterwards, and what the window shows.
#include "BankMenu.h"
#include "MotifMessages.h"
#include "BulkDump.h"
#include "EditorFileCases.h"
#include "EditorWindowTest.h"
#include "EmulatorRig.h"
#include "Messages.h"
#include "MidiCheckBox.h"
#include "MidiEdit.h"
#include "MidiPatchEdit.h"
#include "MidiStringEdit.h"
#include "Motif.h"
#include "MotifSysex.h"
#include "Scenara.h"
#include "TestSupport.h"
#include "Helpers.h"
#include "VarArgs.h"
#include "VoiceCopierDlg.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTimer>
#include "MidiRangeEdit.h"
#include "PianoKeyboard.h"

#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

int qInitResources_Scenara();

namespace {

// The mode is a one-byte parameter at 0x0A0001; the tests use 0 for voice mode and 1 for
// performance mode.
QByteArray modeChange(int mode)
{
    return parameterChange(0x0A0001, 1, mode);
}

// A block moved to another address (checksum made again).
QByteArray moved(const QByteArray& block, unsigned int address)
{
    MotifSysex m = MotifSysex::fromBytes(block);
    m.setAddress(address);
    return m.bytes();
}

// The block of an address among blocks as the instrument holds them.
QByteArray blockAt(const QList<QByteArray>& blocks, unsigned int address)
{
    // The first match is returned, and an empty array when no block has the address.
    for (const QByteArray& b : blocks)
        if (addressOf(b) == address)
            return b;
    return {};
}

// The data bytes of a bulk block.
QByteArray dataOf(const QByteArray& block)
{
    // Drops the ten bytes before the data and the two after it, so a block of 112 bytes gives 100.
    // The address goes with them, which lets blocks of different parts be compared by content.
    return block.mid(10, block.size() - 12);
}

// What a popup menu offered: its entries' texts and whether they were enabled.
struct MenuSeen {
    // Stays false when no popup opened, which is how a panel without a menu is told apart.
    bool shown = false;
    QStringList texts;
    QList<bool> enabled;
    // These are the window's own actions, not copies, so they can be compared with command() and
    // triggered after the menu has closed.
    QList<QAction*> actions;
};

} // namespace

// A test acts on the window, then compares wire(), the messages sent since the last call, with an
// exact list. Since each call to wire() empties that list, a bare call drops traffic the test does
// not care about. What the instrument holds is read from the emulator mo, not from the window, so
// both sides are checked independently.
class ScenaraTest : public EditorTest<Scenara>
{
protected:
    void SetUp() override
    {
        qInitResources_Scenara();
        // Stops here without a connection, since a failed ASSERT in SetUp keeps the test body from
        // running.
        ASSERT_TRUE(motif.isConnected()) << motif.connectionError().toStdString();
        // The instrument plays performances, as a user's does who edits one.
        mo.setMode(1);
        window = std::make_unique<Scenara>(&motif);
        // Drops whatever was sent while the window was built, so that each test starts with
        // nothing on the wire.
        wire();
    }
    // Virtual time in milliseconds; tests that also count the time bytes take on the cable use
    // nowUs() instead.
    qint64 now() const { return time.clock.now(); }

    // Pages count from 0 while their titles count from 1: page(2) is Part 3.
    Panel* page(int p) { return window->tabPanel()->panel(p); }
    // The blocks alone, as the emulator holds them at this moment, without header and footer.
    QList<QByteArray> performance() const { return mo.slot(Scenara::EditBuffer); }
    QByteArray part(int p) const { return blockAt(performance(), Scenara::partBlock(p)); }
    // The edit buffer as the instrument sends it.
    QList<QByteArray> reply() const
    {
        // Header, blocks and footer come to eleven messages, so the performance itself is nine
        // blocks.
        QList<QByteArray> r{header(Scenara::EditBuffer)};
        r << performance() << footer(Scenara::EditBuffer);
        return r;
    }
    // Sets a parameter in the instrument as its front panel would.
    void instrumentSets(unsigned int address, int value)
    {
        // Traffic not yet checked is lost here, so look at wire() before calling this. The value
        // is written as a single byte.
        wire();
        setOnInstrument(address, 1, value);
    }
};

// --- Construction --------------------------------------------------------------

TEST_F(ScenaraTest, LaysOutItsPanelsAndButtonsAndCannotBeResized)
{
    const QRect s = window->selectionPanel()->geometry();
    const QRect c = window->commonPanel()->geometry();
    const QRect t = window->tabPanel()->geometry();
    // Equal minimum and maximum sizes are what fixes the window's size.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    // The panels' width and margins, or the part pages' when they need more:
    // the window never cuts a page off.
    const int width = qMax(s.width() + c.width() + 40, t.x() + t.width() + 14);
    // The tab panel stands below the common panel, and below the tool
    // buttons when the selection panel and its buttons reach lower.
    const int buttonsBottom = window->toolButton(5)->geometry().bottom() + 1;
    const int tabTop = qMax(s.top() + c.height(), buttonsBottom) + 13;
    // How far the buttons push the tab panel down, 0 when the common panel reaches lower. With
    // s.top() = 20, a common height of 200 and buttons ending at 230, tabTop is 243 and lower is
    // 243 - 233 = 10. QRect::bottom() is the last row inside, hence the 1 added above.
    const int lower = tabTop - (s.top() + c.height() + 13);
    EXPECT_EQ(window->maximumSize(), QSize(width, c.height() + t.height() + 68 + lower));
    EXPECT_EQ(s.topLeft(), QPoint(14, window->clientRect().top() + 17));
    EXPECT_EQ(c.topLeft(), s.topLeft() + QPoint(s.width() + 12, 0));
    EXPECT_EQ(t.topLeft(), QPoint(s.left(), tabTop));
    EXPECT_GT(t.top(), buttonsBottom);
    EXPECT_GE(t.width(), s.width() + c.width() + 12);
    EXPECT_LE(t.x() + t.width(), window->width());

    // Two rows of three, 79 apart, centred under the selection panel.
    const QStringList texts{"Init", "Open", "Save", "Receive", "Store", "Store to"};
    // Three columns take 2 * 79 + 76 = 234 pixels, which is the width being centred.
    const QPoint first(s.left() + (s.width() - 234) / 2, s.top() + s.height() + 17);
    for (int i = 0; i < 6; ++i) {
        ToolButton* b = window->toolButton(i);
        EXPECT_EQ(b->text(), texts.at(i));
        // Button 4, "Store", has column 1 and row 1, so it stands 79 right of and 27 below the
        // first. Buttons are 24 high, which leaves 3 pixels between the rows.
        EXPECT_EQ(b->geometry(), QRect(first + QPoint(79 * (i % 3), 27 * (i / 3)), QSize(76, 24))) << i;
    }

    // This order gives the panels the indexes that nextPanel() and currentPanel() return.
    ASSERT_EQ(window->panels().size(), 3);
    EXPECT_EQ(window->panels().at(0), window->selectionPanel());
    EXPECT_EQ(window->panels().at(1), window->commonPanel());
    EXPECT_EQ(window->panels().at(2), window->tabPanel());
    ASSERT_EQ(window->tabPanel()->panelCount(), 4);
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(page(p)->title(), QString::number(p + 1));
        // The internal name carries the index from 0, so the page titled "1" is "Perf:Part|0".
        EXPECT_EQ(page(p)->internalName(), QStringLiteral("Perf:Part|%1").arg(p));
    }
    EXPECT_EQ(window->tabPanel()->title(), QStringLiteral("Performance Parts"));
}

TEST_F(ScenaraTest, CommandsAndMenus)
{
    // Copies are there from the start; pastes and swaps wait for a copy.
    for (int p = 0; p < 4; ++p) {
        // A part's copy id is 12 plus its index; 1000 more is its paste and 1500 more its swap.
        // Part 3 therefore has 14, 1014 and 1514.
        EXPECT_TRUE(enabled(12 + p));
        EXPECT_FALSE(enabled(1012 + p));
        EXPECT_FALSE(enabled(1512 + p));
        EXPECT_EQ(window->command(12 + p)->text(), QStringLiteral("Part &%1").arg(p + 1));
    }
    // The three effect blocks follow the same scheme, copies at 112 to 114 and pastes 1000 higher,
    // but have no swap.
    for (int id : {1112, 1113, 1114})
        EXPECT_FALSE(enabled(id));
    for (int id : {112, 113, 114})
        EXPECT_TRUE(enabled(id));
    ASSERT_NE(window->command(11), nullptr);
    EXPECT_TRUE(enabled(11));
    EXPECT_EQ(window->command(9)->shortcut(), QKeySequence(QStringLiteral("Ctrl+I")));
    EXPECT_EQ(window->command(121)->shortcut(), QKeySequence(QStringLiteral("Ctrl+M")));
    EXPECT_EQ(window->command(3)->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(window->command(5)->shortcut(), QKeySequence(Qt::Key_F6));
    for (int id : {2, 4, 7, 10, 16, 111, 115, 123})
        EXPECT_EQ(window->command(id), nullptr) << id;

    // Menu texts as the user reads them, "-" for a separator.
    auto entries = [](QMenu* m) {
        QStringList out;
        for (QAction* a : m->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    };
    QMap<QString, QMenu*> menus;
    for (QAction* a : window->menuBar()->actions())
        menus.insert(a->text(), a->menu());
    // QMap sorts its keys, so this list is alphabetical and says nothing about the order in the
    // menu bar. Asserting it first also keeps the lookups below from inserting null menus.
    ASSERT_EQ(menus.keys(), (QStringList{"&Edit", "&Help", "&Performance", "&Setup", "&View"}));
    EXPECT_EQ(entries(menus["&Performance"]),
        (QStringList{"&Open from File...", "&Save to File...", "-", "&Receive from Synth", "-", "Store", "Store &to...", "-", "E&xit"}));
    EXPECT_EQ(entries(menus["&Edit"]),
        (QStringList{"&Initialize Performance", "-", "&Voice Copier...", "-", "&Copy", "&Paste", "&Swap", "-", "Copy Sysex &Message to Clipboard"}));
    QMap<QString, QMenu*> edit;
    for (QAction* a : menus["&Edit"]->actions())
        if (a->menu())
            edit.insert(a->text(), a->menu());
    const QStringList parts{"Part &1", "Part &2", "Part &3", "Part &4"};
    EXPECT_EQ(entries(edit["&Copy"]), (parts + QStringList{"-", "&Reverb", "&Chorus", "&Master"}));
    EXPECT_EQ(entries(edit["&Paste"]), (parts + QStringList{"-", "&Reverb", "&Chorus", "&Master"}));
    EXPECT_EQ(entries(edit["&Swap"]), parts);
    EXPECT_EQ(entries(menus["&View"]), (QStringList{"&System Settings...", "&Keyboard"}));
    EXPECT_EQ(entries(menus["&Setup"]), (QStringList{"&MIDI Setup...", "Auto&connect", "-", "&Appearance...", "-", "&Read User Banks"}));
    EXPECT_EQ(entries(menus["&Help"]), (QStringList{"&About", "&Manual"}));
    // Found by position: this submenu has to stay the last entry of Setup.
    QMenu* read = menus["&Setup"]->actions().last()->menu();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(entries(read), (QStringList{"&Voices", "&Performances"}));
}

TEST_F(ScenaraTest, IdsOutsideTheTableDoNothing)
{
    // 16, 1016 and 1516 are each one past part 4's copy, paste and swap, so these catch a range
    // test that reaches one too far.
    for (int id : {2, 4, 10, 16, 115, 123, 999, 1016, 1516}) {
        window->onCommand(id);
        EXPECT_TRUE(wire().isEmpty()) << id;
    }
}

// --- Receive ---------------------------------------------------------------------

TEST_F(ScenaraTest, ReceiveShowsTheEditBuffer)
{
    // Gives part 2 a volume of its own. With all parts at 100, a page that showed the wrong part
    // would go unnoticed.
    instrumentSets(0x310100 + 0x0D, 90);
    window->onCommand(Scenara::Receive);
    // One request fetches all parts at once. The instrument's reply does not appear, as wire()
    // lists only what the editor sends.
    EXPECT_EQ(wire(), QList<QByteArray>{request(0x4F00)});
    EXPECT_EQ(window->selectionPanel()->getStringEdit(QStringLiteral("Name"))->text().trimmed(), QStringLiteral("Init Perf"));
    EXPECT_EQ(page(0)->getEdit(QStringLiteral("Volume"))->value(), 100);
    EXPECT_EQ(page(1)->getEdit(QStringLiteral("Volume"))->value(), 90);
    // Every tab that shows the part's volume shows the same.
    EXPECT_EQ(page(1)->getEdit(QStringLiteral("Volume"), 2)->value(), 90);
    // The bank is one number with the MSB in its high byte: 0x3F00 is MSB 0x3F, LSB 0. The cast
    // makes it the unsigned short that selects the bank-and-program constructor.
    EXPECT_EQ(page(2)->getPatchEdit(QStringLiteral("Voice"))->patch(), Patch(static_cast<unsigned short>(0x3F00), 0));
    EXPECT_EQ(window->commonPanel()->getEdit(QStringLiteral("Volume"))->value(), 0x7F);
    EXPECT_TRUE(page(3)->getCheckBox(QStringLiteral("Ins"))->isChecked());
}

TEST_F(ScenaraTest, ReceiveRefusedSwitchesToPerformanceModeOnce)
{
    // In each row, confirm is the window's setting, answer what the user would click, and refusals
    // how many requests stay unanswered. waited is in milliseconds: a time-out of 2000, then 350
    // after the mode change, then 2000 more if the second request fails too.
    struct Case {
        const char* what;
        bool confirm;
        bool answer;
        int refusals;
        QList<QByteArray> traffic;
        qint64 waited;
        bool shown;
    } cases[] = {
        {"switch without asking", false, true, 1, {request(0x4F00), modeChange(1), request(0x4F00)}, 2000 + 350, true},
        {"refused twice", false, true, 2, {request(0x4F00), modeChange(1), request(0x4F00)}, 2000 + 350 + 2000, false},
        {"asked, yes", true, true, 1, {request(0x4F00), modeChange(1), request(0x4F00)}, 2000 + 350, true},
        {"asked, no", true, false, 1, {request(0x4F00)}, 2000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the name left by the case before, which would otherwise make a failed receive
        // look successful.
        window->selectionPanel()->resetValues();
        window->setConfirmModeSwitch(c.confirm);
        QStringList asked;
        ModalHook::Scope hook([&](const ModalQuestion& q) {
            asked << q.text;
            return ModalAnswer(c.answer ? 1 : 0);
        });
        // In voice mode the instrument does not answer for the performance
        // edit buffer; the second refusal is an instrument that does not
        // answer even in performance mode.
        mo.setMode(0);
        // Voice mode alone accounts for the first refusal; the fault keeps the request after the
        // mode switch unanswered as well.
        if (c.refusals > 1)
            mo.injectFault(MoEmulator::Fault::NoReply);
        const qint64 start = time.clock.nowUs();
        // Taken before the receive so that the reply's length on the cable can be counted.
        const QList<QByteArray> reply = framed(0x4F00, performance());
        window->MidiReceive();
        EXPECT_EQ(wire(), c.traffic);
        // The time-outs and the mode switch's 350 ms, the mode change on the
        // cable, and a reply with its request.
        const qint64 onWire = (c.traffic.size() > 1 ? cableUs(modeChange(1)) : 0) + (c.shown ? cableUs(request(0x4F00)) + cableUs(reply) : 0);
        // Measured in microseconds, since cable times are not whole milliseconds. For the first
        // case that is 2,350,000 plus the mode change, the second request and its reply. An
        // unanswered request adds nothing beyond its time-out.
        EXPECT_EQ(time.clock.nowUs() - start, c.waited * 1000 + onWire);
        EXPECT_EQ(asked, c.confirm ? QStringList{"Do you want to switch to Performance mode?"} : QStringList());
        EXPECT_EQ(window->selectionPanel()->getStringEdit(QStringLiteral("Name"))->text().startsWith(QLatin1String("Init Perf")), c.shown);
        // Keeps a fault from reaching into the next case.
        mo.clearFault();
    }
}

TEST_F(ScenaraTest, ReceiveWithTheInstrumentAwaySendsNothing)
{
    rig.ports.close();
    ASSERT_FALSE(motif.isConnected());
    // Any dialog at all counts as a failure here, not just a wrong one.
    ModalHook::Scope hook([](const ModalQuestion& q) -> ModalAnswer {
        ADD_FAILURE() << "asked " << q.text.toStdString();
        return 0;
    });
    const qint64 start = now();
    window->onCommand(Scenara::Receive);
    window->onCommand(Scenara::Initialize);
    window->onCommand(Scenara::OpenFromFile);
    window->onCommand(Scenara::SaveToFile);
    EXPECT_TRUE(wire().isEmpty());
    // Virtual time has not moved, so none of the four commands sat through a time-out.
    EXPECT_EQ(now(), start);
}

// --- Controls ----------------------------------------------------------------------

TEST_F(ScenaraTest, ControlsSendTheirExactParameterChange)
{
    // The controls need the instrument's values first: a check box that shares its parameter with
    // others sends their bits along with its own.
    window->MidiReceive();
    wire();
    struct Case {
        const char* what;
        std::function<void()> act;
        QByteArray expected;
    } cases[] = {
        {"part 2 volume", [&] { page(1)->getEdit(QStringLiteral("Volume"))->changeValue(90); }, parameterChange(0x31010D, 1, 90)},
        {"part 4 reverb send", [&] { page(3)->getEdit(QStringLiteral("Reverb"))->changeValue(12); }, parameterChange(0x310312, 1, 12)},
        // The part's insertion switch is its bit of the common block's
        // four-byte switch; the others keep theirs.
        {"part 3 insertion off", [&] { page(2)->getCheckBox(QStringLiteral("Ins"))->changeValue(0); }, parameterChange(0x300060, 4, 0x0B)},
        {"part 1 arpeggio off", [&] { page(0)->getCheckBox(QStringLiteral("Arp"))->changeValue(0); }, parameterChange(0x31001F, 1, 0x7D)},
        {"performance volume", [&] { window->commonPanel()->getEdit(QStringLiteral("Volume"))->changeValue(80); }, parameterChange(0x300052, 1, 80)},
    };
    // For part 3's insertion switch, all four parts on is 0x0F, and clearing bit 2 leaves 0x0B.
    // Part 1's arpeggio box clears bit 1 of its byte, so 0x7F becomes 0x7D.
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(wire(), QList<QByteArray>{c.expected}) << c.what;
    }
    EXPECT_EQ(mo.parameter(0x31010D), 90);
    // The four-byte value starts at 0x300060 with its highest byte, so the part bits are in the
    // last one, 0x300063.
    EXPECT_EQ(mo.parameter(0x300063), 0x0B);
    // The part's voice: bank MSB, LSB and program.
    page(2)->getPatchEdit(QStringLiteral("Voice"))->changePatch(Patch(static_cast<unsigned short>(0x3F08), 5), true);
    // One change of voice takes three messages: 0x3F08 is split into 0x3F and 0x08, and the
    // program follows.
    EXPECT_EQ(wire(), (QList<QByteArray>{parameterChange(0x310200, 1, 0x3F), parameterChange(0x310201, 1, 0x08), parameterChange(0x310202, 1, 5)}));
}

// --- Parts ---------------------------------------------------------------------------

TEST_F(ScenaraTest, CopyPasteAndSwapParts)
{
    instrumentSets(0x31010D, 90); // part 2's volume
    const QByteArray part1 = part(0), part2 = part(1), part4 = part(3);
    // If the two parts held the same data, the comparisons below would pass even when nothing was
    // copied.
    ASSERT_NE(dataOf(part1), dataOf(part2));

    // Copy Part 2.
    window->onCommand(13);
    EXPECT_EQ(wire(), QList<QByteArray>{request(0x4F00)});
    EXPECT_EQ(window->partClipboard().block(0).bytes(), part2);
    for (int p = 0; p < 4; ++p) {
        EXPECT_TRUE(enabled(1012 + p));
        EXPECT_TRUE(enabled(1512 + p));
    }
    // Copying a part enables pastes and swaps for all parts, but no paste of an effect block,
    // which has a clipboard of its own.
    EXPECT_FALSE(enabled(1112));

    // Paste Part 4: the whole edit buffer back, part 4 replaced, re-read.
    QList<QByteArray> expected{request(0x4F00)};
    QList<QByteArray> back = reply();
    // The block goes back with part 2's data under part 4's address, in the same place in the
    // dump. The old block can be found by its bytes because they include its address.
    back.replace(back.indexOf(part4), moved(part2, 0x310300));
    expected << back << request(0x4F00);
    window->onCommand(1015);
    EXPECT_EQ(wire(), expected);
    EXPECT_EQ(dataOf(part(3)), dataOf(part2));
    EXPECT_EQ(dataOf(part(0)), dataOf(part1));
    // The clipboard moves along with a paste, from part 2 to part 4, and its block takes on the
    // new address. The swap below relies on this to know where part 1's former data belongs.
    EXPECT_EQ(window->partClipboard().position(), 3);
    EXPECT_EQ(addressOf(window->partClipboard().block(0).bytes()), 0x310300u);
    EXPECT_EQ(page(3)->getEdit(QStringLiteral("Volume"))->value(), 90);

    // Swap Part 1: part 1 takes the clipboard, part 4 part 1's former block.
    window->onCommand(1512);
    const QList<QByteArray> swapped = wire();
    // The request, the eleven messages of the full dump and the request that reads it back.
    ASSERT_EQ(swapped.size(), 1 + 11 + 1);
    EXPECT_EQ(swapped.first(), request(0x4F00));
    EXPECT_EQ(swapped.last(), request(0x4F00));
    EXPECT_EQ(dataOf(part(0)), dataOf(part2));
    // Followed by volume: part 1 had 100, and part 4 had 90 from the paste. After the swap part 1
    // has 90 and part 4 has 100.
    EXPECT_EQ(dataOf(part(3)), dataOf(part1));
    EXPECT_EQ(dataOf(window->swapBuffer().block(0).bytes()), dataOf(part1));
    // The clipboard itself stays where it was.
    EXPECT_EQ(window->partClipboard().position(), 3);
    EXPECT_EQ(page(0)->getEdit(QStringLiteral("Volume"))->value(), 90);
    EXPECT_EQ(page(3)->getEdit(QStringLiteral("Volume"))->value(), 100);
}

TEST_F(ScenaraTest, SwapWithTheClipboardsOwnPartKeepsItsData)
{
    window->onCommand(14); // Copy Part 3
    wire();
    instrumentSets(0x31020D, 33);
    // Taken after the change to 33, so the dump expected below carries the new volume and not the
    // one that was copied.
    const QList<QByteArray> before = reply();
    window->onCommand(1514); // Swap Part 3
    // The part's own former data is the later of the two and wins; the edit
    // buffer still goes out whole and is read again.
    EXPECT_EQ(wire(), QList<QByteArray>{request(0x4F00)} + before + QList<QByteArray>{request(0x4F00)});
    // Had the clipboard's block won, the volume would have gone back to what it was when the part
    // was copied.
    EXPECT_EQ(mo.parameter(0x31020D), 33);
}

TEST_F(ScenaraTest, ClipboardRequestsThatTimeOutChangeNothing)
{
    // A copy that times out leaves the commands as they were.
    mo.injectFault(MoEmulator::Fault::NoReply);
    window->onCommand(12);
    EXPECT_EQ(wire(), QList<QByteArray>{request(0x4F00)});
    EXPECT_TRUE(window->partClipboard().isEmpty());
    EXPECT_FALSE(enabled(1012));

    window->onCommand(12);
    wire();
    // A paste or swap that times out sends nothing and does not re-read.
    for (int id : {1013, 1513}) {
        // Set again for each command, so that paste and swap both run into the 2000 ms time-out.
        mo.injectFault(MoEmulator::Fault::NoReply);
        const qint64 start = now();
        window->onCommand(id);
        EXPECT_EQ(wire(), QList<QByteArray>{request(0x4F00)}) << id;
        EXPECT_EQ(now() - start, 2000) << id;
    }
    // Still at part 1, where the copy put it, so the failed paste and swap have not moved the
    // clipboard.
    EXPECT_EQ(window->partClipboard().position(), 0);
}

TEST_F(ScenaraTest, EffectBlocksCopyAndPasteToTheirOwnBlock)
{
    struct Case {
        int copy;
        unsigned int block;
        // An address inside the block, used to see from the instrument whether the block was
        // replaced.
        unsigned int parameter;
    } cases[] = {{112, 0x300100, 0x300122}, {113, 0x300200, 0x300222}, {114, 0x301100, 0x301122}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copy);
        const QByteArray original = blockAt(performance(), c.block);
        const int value = mo.parameter(c.parameter);
        window->onCommand(c.copy);
        EXPECT_EQ(wire(), QList<QByteArray>{request(0x4F00)});
        EXPECT_TRUE(enabled(c.copy + 1000));

        // Flipping the lowest bit gives a value that surely differs and still fits the same byte:
        // 0 becomes 1 and 1 becomes 0.
        instrumentSets(c.parameter, value ^ 1);
        const QList<QByteArray> changed = reply();
        QList<QByteArray> back = changed;
        // Only the copied block returns to its earlier bytes; the rest of the dump is the buffer
        // as it stands now.
        back.replace(back.indexOf(blockAt(performance(), c.block)), original);
        window->onCommand(c.copy + 1000);
        EXPECT_EQ(wire(), QList<QByteArray>{request(0x4F00)} + back + QList<QByteArray>{request(0x4F00)});
        EXPECT_EQ(mo.parameter(c.parameter), value);
    }
    // A paste whose request times out is not followed by a re-read.
    mo.injectFault(MoEmulator::Fault::NoReply);
    window->onCommand(1113);
    EXPECT_EQ(wire(), QList<QByteArray>{request(0x4F00)});
}

TEST_F(ScenaraTest, PageMenuOffersThePartsCommandsUnderShortNames)
{
    auto openMenuOn = [&](AbstractPanel* panel) {
        MenuSeen seen;
        // Armed before the menu is asked for, because a popup that runs its own event loop would
        // not return until something closes it. The timer fires inside that loop, notes the
        // entries and closes the menu.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            seen.shown = true;
            for (QAction* a : menu->actions()) {
                seen.texts << a->text();
                seen.enabled << a->isEnabled();
                seen.actions << a;
            }
            menu->close();
        });
        window->onMessage(PanelContextMenuMessage, AbstractPanel::toVariant(panel), QVariant());
        // When no menu opened, the timer is still waiting. It holds a reference to seen, so it has
        // to run before this function returns.
        QCoreApplication::processEvents();
        return seen;
    };
    MenuSeen seen = openMenuOn(page(2));
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.texts, (QStringList{"Copy", "Paste", "Swap"}));
    EXPECT_EQ(seen.actions, (QList<QAction*>{window->command(14), window->command(1014), window->command(1514)}));
    EXPECT_EQ(seen.enabled, (QList<bool>{true, false, false}));
    // The short names are only for the popup. The same actions sit in the Edit submenus, so their
    // texts must be back once it closes.
    for (int id : {14, 1014, 1514})
        EXPECT_EQ(window->command(id)->text(), QStringLiteral("Part &3"));

    // Neither of these panels has copy commands, so no menu may appear.
    for (AbstractPanel* panel : {static_cast<AbstractPanel*>(window->selectionPanel()), static_cast<AbstractPanel*>(window->commonPanel())})
        EXPECT_FALSE(openMenuOn(panel).shown);

    // The entry runs the part's command.
    seen.actions.first()->trigger();
    EXPECT_EQ(wire(), QList<QByteArray>{request(0x4F00)});
    EXPECT_EQ(window->partClipboard().position(), 2);
}

TEST_F(ScenaraTest, APartsKeyRangeIsChosenOnAKeyboard)
{
    // The keyboard can only be visible, as asserted below, in a window that is shown.
    window->show();
    window->MidiReceive();
    wire();
    // The General tab shows the range too; the Ranges tab on a piano.
    auto* range = qobject_cast<MidiRangeEdit*>(page(1)->findControl(QStringLiteral("Key Range"), 1));
    // The cast gives null both for a missing control and for one of another kind, so this covers
    // either.
    ASSERT_NE(range, nullptr);
    // The tab with the keyboard: Ranges.
    page(1)->selectTab(int(page(1)->tabTitles().indexOf(QStringLiteral("Ranges"))));
    QCoreApplication::processEvents();
    PianoKeyboard* keys = range->keyboard();
    ASSERT_NE(keys, nullptr);
    ASSERT_TRUE(keys->isVisible());
    EXPECT_EQ(keys->low(), range->low());
    EXPECT_EQ(keys->high(), range->high());
    QTest::mousePress(keys, Qt::LeftButton, Qt::NoModifier, keys->keyRect(48).center());
    // Built by hand so that it says the left button is held: no button changed with this event,
    // but the left one is down. That is what makes it a drag.
    QMouseEvent move(QEvent::MouseMove, keys->keyRect(60).center(), keys->mapToGlobal(keys->keyRect(60).center()), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(keys, &move);
    QTest::mouseRelease(keys, Qt::LeftButton, Qt::NoModifier, keys->keyRect(60).center());
    // The key pressed becomes the low end and the key released the high end, each sent as a
    // parameter of its own.
    EXPECT_EQ(wire(), (QList<QByteArray>{parameterChange(0x310107, 1, 48), parameterChange(0x310108, 1, 60)}));
    EXPECT_EQ(mo.parameter(0x310107), 48);
    EXPECT_EQ(mo.parameter(0x310108), 60);
    // Note 48 is shown as C2 and note 60 as C3.
    EXPECT_EQ(range->text(), QStringLiteral("C2 - C3"));
}

TEST_F(ScenaraTest, SteppingPanelsShowsTheFirstPage)
{
    window->tabPanel()->selectPage(2);
    // Returns the index of the panel stepped to. Index 2 is the tab panel, and entering it goes
    // back to the first page although the third was selected.
    EXPECT_EQ(window->nextPanel(true), 1);
    EXPECT_EQ(window->nextPanel(true), 2);
    EXPECT_EQ(window->tabPanel()->selectedPage(), 0);
    window->tabPanel()->selectPage(3);
    // Steps wrap around at both ends: forward from 2 to 0, and backward from 0 to 2, again onto
    // the first page.
    EXPECT_EQ(window->nextPanel(true), 0);
    EXPECT_EQ(window->nextPanel(false), 2);
    EXPECT_EQ(window->tabPanel()->selectedPage(), 0);
    window->nextPanel(true);
    EXPECT_EQ(window->currentPanel(), 0);
}

// --- Patch changes and banks -------------------------------------------------------------

TEST_F(ScenaraTest, PatchChangesOfOtherKindsLeaveThePerformanceAlone)
{
    const Patch perf(static_cast<unsigned short>(0x3F41), 7), voice(static_cast<unsigned short>(0x3F08), 1);
    struct Case {
        Patch patch;
        MidiSource source;
        // Whether the window asks for the edit buffer again after this change.
        bool reread;
        // An invalid patch here means the selected patch is not checked for this row.
        Patch shown;
    } cases[] = {
        {perf, MidiSourceInstrument, true, Patch()},
        {Patch(), MidiSourceInstrument, true, Patch()},
        {voice, MidiSourceInstrument, false, Patch()},
        {Patch(static_cast<unsigned short>(0x7F7F), 0), MidiSourceInstrument, false, Patch()},
        {perf, MidiSourceReplay, false, perf},
        {voice, MidiSourceReplay, false, perf},
    };
    int i = 0;
    // The rows run in order on one window: the last one expects the performance that the row
    // before it selected, unchanged by a voice.
    for (const Case& c : cases) {
        SCOPED_TRACE(i++);
        // From the instrument, a performance or an invalid patch leads to a new request, while a
        // voice or bank 0x7F7F does not. From a replay nothing is requested, and only a
        // performance changes the selection.
        window->OnPatchChange(c.patch, c.source);
        EXPECT_EQ(wire(), c.reread ? QList<QByteArray>{request(0x4F00)} : QList<QByteArray>());
        if (c.shown.isValid()) {
            EXPECT_EQ(window->selectedPatch(), c.shown);
        }
    }
}

TEST_F(ScenaraTest, BanksReceivedSetPerformanceModeAfterThreeSeconds)
{
    const qint64 start = time.clock.nowUs();
    window->onBanksReceived();
    EXPECT_EQ(wire(), QList<QByteArray>{modeChange(1)});
    // Three seconds before the mode change and 350 ms after it, plus the time its bytes take on
    // the cable, all in microseconds.
    EXPECT_EQ(time.clock.nowUs() - start, (3000 + 350) * 1000 + cableUs(modeChange(1)));
    EXPECT_EQ(mo.mode(), 1);
}

// --- Initialise, store, files ------------------------------------------------------------

TEST_F(ScenaraTest, InitializeSendsTheInitialPerformanceAndReReads)
{
    // Any value other than the initial 0x7F will do; it makes the reset visible on the instrument
    // and in the window.
    instrumentSets(0x300052, 3);
    window->onCommand(Scenara::Initialize);
    QList<QByteArray> expected{header(0x4F00)};
    // The initial blocks go out in their stored order between header and footer, followed by the
    // request that fills the window again.
    for (int i = 0; i < motif.performanceInit().count(); ++i)
        expected << motif.performanceInit().at(i)->bytes();
    expected << footer(0x4F00) << request(0x4F00);
    EXPECT_EQ(wire(), expected);
    EXPECT_EQ(mo.parameter(0x300052), 0x7F);
    EXPECT_EQ(window->commonPanel()->getEdit(QStringLiteral("Volume"))->value(), 0x7F);
}

TEST_F(ScenaraTest, StoreIntoAUserSlot)
{
    const Patch slot(static_cast<unsigned short>(0x3F40), 5);
    // Takes the place of the slot menu. The hook outlives the test unless it is removed, and this
    // one refers to local variables.
    BankMenu::setChooser([&](const BankSet& set, Patch) {
        EXPECT_EQ(set.section(), QStringLiteral("PERFORMANCES"));
        return slot;
    });
    QStringList asked;
    int answer = 1;
    // Reads answer by reference, so setting it to 0 further down turns the same hook into a No.
    ModalHook::Scope hook([&](const ModalQuestion& q) {
        asked << q.text;
        return ModalAnswer(answer);
    });

    window->MidiReceive();
    wire();
    const QString question = VarArgs::format(QStringLiteral("Overwrite %s?"), motif.printPatch(slot, 3));
    window->onCommand(Scenara::StoreTo);
    // Header and footer are readdressed to the slot, while the blocks between them keep their
    // edit-buffer addresses. Bank 0x3F40 with program 5 is slot 0x4005, so the header goes to
    // 0x0E4005 and the footer to 0x0F4005.
    QList<QByteArray> expected{request(0x4F00), moved(header(0x4F00), 0x0E4005)};
    expected << performance() << moved(footer(0x4F00), 0x0F4005) << hexBytes("F0 43 00 7F 00 00 00 11 00 00 6F F7");
    EXPECT_EQ(wire(), expected);
    EXPECT_EQ(asked, QStringList{question});
    EXPECT_EQ(motif.userPatchName(slot), window->performanceName());
    EXPECT_TRUE(window->performanceName().endsWith(QLatin1String(":Init Perf")));
    EXPECT_EQ(mo.storeCount(), 1);
    EXPECT_EQ(mo.storedSlot(0x4005), performance());
    // Shown, not sent: no program change followed.
    EXPECT_EQ(window->selectedPatch(), slot);

    // Store (F6) takes the selected slot; No sends nothing.
    asked.clear();
    answer = 0;
    window->onCommand(Scenara::Store);
    EXPECT_EQ(asked.size(), 1);
    // The question comes before any request, so a No leaves the wire empty.
    EXPECT_TRUE(wire().isEmpty());

    // A cancelled slot menu asks nothing more.
    asked.clear();
    BankMenu::setChooser([](const BankSet&, Patch) { return Patch(); });
    window->onCommand(Scenara::StoreTo);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(wire().isEmpty());
    // Must be the last step: a chooser left in place would also answer for the tests that follow
    // in this process.
    BankMenu::setChooser(nullptr);
}

TEST_F(ScenaraTest, SaveAndOpenAPerformanceFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("perf.prf"));
    window->MidiReceive();
    wire();
    QList<ModalQuestion> asked;
    QString answer = path;
    ModalHook::Scope hook([&](const ModalQuestion& q) {
        asked << q;
        return ModalAnswer(answer);
    });

    window->onCommand(Scenara::SaveToFile);
    const QList<QByteArray> saved = reply();
    EXPECT_EQ(wire(), QList<QByteArray>{request(0x4F00)});
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.at(0).kind, ModalKind::FileSave);
    EXPECT_EQ(asked.at(0).title, QStringLiteral("Save Performance"));
    EXPECT_TRUE(asked.at(0).start.endsWith(MakeValidFilename(window->performanceName().trimmed()))) << asked.at(0).start.toStdString();
    EXPECT_TRUE(window->performanceName().endsWith(QLatin1String(":Init Perf")));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is the dump and nothing more: all eleven messages end to end, with no separator or
    // header of its own.
    EXPECT_EQ(f.readAll(), saved.join());
    f.close();

    // Opening sends the file as it stands, then reads the edit buffer.
    instrumentSets(0x300052, 5);
    asked.clear();
    window->onCommand(Scenara::OpenFromFile);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.at(0).kind, ModalKind::FileOpen);
    EXPECT_EQ(asked.at(0).title, QStringLiteral("Load Performance"));
    EXPECT_EQ(wire(), saved + QList<QByteArray>{request(0x4F00)});
    // The volume was set to 5 after saving, so 0x7F can only have come from the file.
    EXPECT_EQ(mo.parameter(0x300052), 0x7F);

    // A cancelled prompt requests and writes nothing.
    answer.clear();
    // The saved file has to go first, or the check at the end could not tell a new file from the
    // old one.
    QFile::remove(path);
    window->onCommand(Scenara::SaveToFile);
    window->onCommand(Scenara::OpenFromFile);
    EXPECT_TRUE(wire().isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(ScenaraTest, APerformanceFileThatHoldsMoreThanThePerformanceIsRefusedAndSendsNothing)
{
    // The code of a user slot, derived from its bank, and used below as the slot that none of the
    // files may change.
    const unsigned int perf1 = unsigned(motif.bankCode(0x3F40));
    const QList<QByteArray> slot = mo.slot(perf1);
    // The two callbacks open a file in the window and fetch what was sent, so each file is checked
    // both for its message and for silence on the wire.
    expectEveryFileRefused(hostileEditorFiles(0x4F00, mo.slot(0x4F00), perf1, QStringLiteral("performance")), QStringLiteral("crafted.prf"),
        QStringLiteral("Cannot open \"crafted.prf\": "), [this](const QString& path) { window->openFile(path); }, [this] { return wire(); });
    EXPECT_EQ(mo.slot(perf1), slot);
}

// --- Voice copier --------------------------------------------------------------------------

TEST_F(ScenaraTest, VoiceCopyKeepsAndRestoresThePerformance)
{
    const Patch source(static_cast<unsigned short>(0x3F08), 2);
    // Marks the performance, so that its return after the trip through voice mode can be
    // recognised.
    instrumentSets(0x300052, 11);
    const QList<QByteArray> saved = reply();
    QList<QByteArray> voice;
    int copies = 0;
    const bool ok = window->transferVoice(source, 3, [&](BulkDump& dump) {
        ++copies;
        for (int i = 0; i < dump.count(); ++i)
            voice << dump.at(i)->bytes();
        // Changes part 4 from within the callback. This runs after the performance is put back;
        // any earlier and the restored dump would overwrite it.
        motif.paramChange(MidiParam(0x31030D, 1), 64);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(copies, 1);
    const QList<QByteArray> traffic = wire();
    ASSERT_GE(traffic.size(), 5);
    EXPECT_EQ(traffic.at(0), request(0x4F00));
    EXPECT_EQ(traffic.at(1), modeChange(0));
    // The source voice is selected, then fetched by its bulk code.
    const int fetch = int(traffic.indexOf(request(0x0802)));
    // Positions 0 and 1 are the request and the mode change, so at least one message selecting the
    // voice lies before the fetch. A fetch that was never sent gives -1 and fails here too.
    ASSERT_GT(fetch, 2);
    EXPECT_EQ(mo.selectedBank(), 0x3F08);
    EXPECT_EQ(mo.selectedProgram(), 2);
    // The order matters: performance mode first, then the saved performance, then the callback's
    // change, and last the request that shows the result.
    QList<QByteArray> rest{modeChange(1)};
    rest << saved << parameterChange(0x31030D, 1, 64) << request(0x4F00);
    EXPECT_EQ(traffic.mid(fetch + 1), rest);
    ASSERT_FALSE(voice.isEmpty());
    EXPECT_EQ(voice.first(), header(0x0802));
    EXPECT_EQ(mo.mode(), 1);
    EXPECT_EQ(mo.parameter(0x300052), 11);
    // The callback changed only the instrument, so the page can show 64 only through the request
    // at the end.
    EXPECT_EQ(page(3)->getEdit(QStringLiteral("Volume"))->value(), 64);
}

TEST_F(ScenaraTest, VoiceCopierCommandCopiesTheChosenVoiceIntoThePart)
{
    // The dialog is answered as a user would: a user voice, part 2, accept.
    ModalHook::Scope hook([&](const ModalQuestion& q) -> ModalAnswer {
        // Any other question is answered with 0, so only the copier dialog is accepted.
        auto* dlg = dynamic_cast<VoiceCopierDlg*>(q.dialog);
        if (!dlg)
            return 0;
        dlg->voiceSelector()->setPatch(Patch(static_cast<unsigned short>(0x3F08), 2));
        dlg->partList()->setCurrentIndex(1);
        // Insertion effects on: the copy keeps to the blocks the MO has.
        dlg->insertionBox()->setChecked(true);
        return 1;
    });
    window->onCommand(11);
    const QList<QByteArray> traffic = wire();
    ASSERT_FALSE(traffic.isEmpty());
    EXPECT_EQ(traffic.first(), request(0x4F00));
    EXPECT_TRUE(traffic.contains(request(0x0802)));
    // The copy writes the voice's settings into part 2 by parameter changes.
    const bool partChanged = std::any_of(traffic.begin(), traffic.end(), [](const QByteArray& m) {
        // Masking off the last byte leaves the block: 0x31010D becomes 0x310100, so a change to
        // any setting of part 2 counts.
        const MotifSysex x = MotifSysex::fromBytes(m);
        return x.isParameterChange() && (x.address() & 0xFFFF00) == 0x310100;
    });
    EXPECT_TRUE(partChanged);
    EXPECT_EQ(traffic.last(), request(0x4F00)); // and the window re-reads
    EXPECT_EQ(mo.mode(), 1);
}

TEST_F(ScenaraTest, VoiceCopyFailures)
{
    QStringList errors;
    ModalHook::Scope hook([&](const ModalQuestion& q) {
        errors << q.text;
        return ModalAnswer(1);
    });
    bool copied = false;
    auto copy = [&](BulkDump&) { copied = true; };

    // The performance request times out: nothing changes on the instrument.
    mo.injectFault(MoEmulator::Fault::NoReply);
    // The performance could not be saved, so the copy ends before the instrument is switched to
    // voice mode.
    EXPECT_FALSE(window->transferVoice(Patch(static_cast<unsigned short>(0x3F08), 0), 0, copy));
    EXPECT_EQ(wire(), QList<QByteArray>{request(0x4F00)});
    EXPECT_EQ(errors, QStringList{"Time out!"});

    // The voice does not come (this instrument keeps its presets to
    // itself): the performance is put back all the same, not re-read.
    errors.clear();
    instrumentSets(0x300052, 11);
    const QList<QByteArray> saved = reply();
    const qint64 start = now();
    // Program 4 of bank 0x3F00 is fetched as 0x0004. By then the instrument is in voice mode, so
    // this failure has something to undo.
    EXPECT_FALSE(window->transferVoice(Patch(static_cast<unsigned short>(0x3F00), 4), 1, copy));
    const QList<QByteArray> traffic = wire();
    // Also keeps the start position passed to mid() below from being negative.
    ASSERT_GE(traffic.size(), 3 + saved.size());
    EXPECT_EQ(traffic.first(), request(0x4F00));
    // Compares the tail only: the unanswered fetch, the switch back and the saved dump. As the
    // dump comes last, no request follows it.
    EXPECT_EQ(traffic.mid(traffic.size() - saved.size() - 2), (QList<QByteArray>{request(0x0004), modeChange(1)} + saved));
    EXPECT_EQ(errors, QStringList{"Time out!"});
    // Two mode switches of 350 ms and a wait of 3000 ms for the voice. It is a lower bound because
    // time on the cable comes on top.
    EXPECT_GE(now() - start, 2 * 350 + 3000);
    EXPECT_EQ(mo.mode(), 1);
    EXPECT_EQ(mo.parameter(0x300052), 11);

    // No part of the performance, or no voice of the instrument: nothing is sent.
    errors.clear();
    // Parts run from 0 to 3. An index on either side of that range, and then an invalid patch,
    // each give one message before anything is sent.
    EXPECT_FALSE(window->transferVoice(Patch(static_cast<unsigned short>(0x3F08), 0), 4, copy));
    EXPECT_FALSE(window->transferVoice(Patch(static_cast<unsigned short>(0x3F08), 0), -1, copy));
    EXPECT_FALSE(window->transferVoice(Patch(), 0, copy));
    EXPECT_EQ(errors.size(), 3);
    EXPECT_TRUE(wire().isEmpty());
    // Covers all the attempts in this test: the callback is not run unless a voice has arrived.
    EXPECT_FALSE(copied);
}
