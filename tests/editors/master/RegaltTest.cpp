// The master editor window against the emulated MO over in-process cables,
// in virtual time, driven as a user would: the exact traffic of every
// command, what the instrument holds afterwards and what the panels show.
#include "AbstractPanel.h"
#include "MotifMessages.h"
#include "BankMenu.h"
#include "BankSelectDlg.h"
#include "BulkDump.h"
#include "EditorFileCases.h"
#include "EditorWindowTest.h"
#include "EmulatorRig.h"
#include "Messages.h"
#include "MidiCheckBox.h"
#include "MidiEdit.h"
#include "MidiPatchEdit.h"
#include "MidiRangeEdit.h"
#include "MidiStringEdit.h"
#include "Motif.h"
#include "MotifSysex.h"
#include "PanelDlg.h"
#include "PanelLayout.h"
#include "PreparedPicture.h"
#include "Process.h"
#include "Regalt.h"
#include "TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QTabBar>
#include <QFile>
#include <QMenu>
#include <QMap>
#include <QMenuBar>
#include <QPixmap>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A change of a one-byte parameter.
QByteArray change(unsigned int address, int value)
{
    return parameterChange(address, 1, value);
}

// Turns an address and spaced hex into one bulk dump message. The caller gives only the data
// bytes; prepareBulkDump adds the rest, so a block in a test reads like the instrument's memory
// from offset 0 on.
QByteArray block(unsigned int address, const QString& hex)
{
    MotifSysex m;
    m.prepareBulkDump(address, hex);
    return m.bytes();
}

// A block moved to another address, as the instrument would hold it there.
QByteArray moved(const QByteArray& bytes, unsigned int address)
{
    MotifSysex m = MotifSysex::fromBytes(bytes);
    m.setAddress(address);
    return m.bytes();
}

// The parameter change that puts the instrument into master mode: three address bytes 0A 00 01,
// then the value 4, the same number that mo.setMode() and mo.mode() use for master mode.
const QByteArray ModeMaster = hexBytes("F0 43 10 7F 00 0A 00 01 04 F7");
// A bulk dump without data: byte count 00 00, address 11 00 00, then the checksum. The sum 0x11 +
// 0x6F = 0x80 has its low seven bits zero, as the checksum requires.
const QByteArray StoreCommand = hexBytes("F0 43 00 7F 00 00 00 11 00 00 6F F7");
// The number that stands for the master edit buffer in requests, headers, footers and emulator
// slots. Stored masters use 0x7000 plus the program counted from 0, so the master with program 3
// is 0x7003 and the one with program 100 is 0x7064.
constexpr unsigned int EditBuffer = 0x7F00;

// A master unlike the initial one: name "Grand  Ma " (trailing blank), mode
// voice with the voice USER1:005, zones on, knob function 3, and four zones
// that differ in channel, octave and volume.
QList<QByteArray> sampleMaster(int zonesSwitch = 1)
{
    // The common block comes first and the zones follow in order, so index z + 1 of the list is
    // the block of zone z. The clipboard tests rely on this when they replace single entries.
    QList<QByteArray> blocks;
    // The ten characters of the name fill offsets 00 to 09. The mode is at 0D, bank MSB, bank LSB
    // and program at 0E to 10, the zones switch at 11 and the knob function at 12.
    blocks << block(0x330000, QStringLiteral("47 72 61 6E 64 20 20 4D 61 20 00 00 00 00 3F 08 04 %1 03")
                                  .arg(zonesSwitch, 2, 16, QLatin1Char('0')));
    // Offset 0 packs two switches and the channel: 0x30 | z sets bits 4 and 5 above the channel
    // nibble. The octave at offset 1 is centred on 0x40, so 0x3E + z reads as -2, -1, 0 and 1. The
    // volume is at 7, the voice's bank and program at 09 to 0B. Because these differ from zone to
    // zone, a block that lands in the wrong place is noticed.
    for (int z = 0; z < 4; ++z)
        blocks << block(Regalt::zoneAddress(z), QStringLiteral("%1 %2 40 10 70 04 7F %3 40 00 00 %4 67 7F 07 0A")
                                                    .arg(0x30 | z, 2, 16, QLatin1Char('0'))
                                                    .arg(0x3E + z, 2, 16, QLatin1Char('0'))
                                                    .arg(0x10 + z, 2, 16, QLatin1Char('0'))
                                                    .arg(z, 2, 16, QLatin1Char('0')));
    return blocks;
}

// Records what the window asked, answering with a chosen code or path.
struct Questions {
    // Questions in the order they came. The list grows until a test clears it, so a test with
    // several steps empties it before it counts again.
    QList<ModalQuestion> asked;
    // 1 accepts a question and 0 declines it. File prompts take a path instead, so tests that open
    // one replace this function and choose by the question's kind.
    std::function<ModalAnswer(const ModalQuestion&)> answer = [](const ModalQuestion&) { return ModalAnswer(1); };
    // The hook's lambda holds this, so it must stay the last member: it is built after the list
    // and the answer function and goes before them. For the same reason the struct must not be
    // copied or moved while it is in use.
    ModalHook::Scope scope{[this](const ModalQuestion& q) {
        asked.append(q);
        return answer(q);
    }};
    QStringList texts() const
    {
        QStringList out;
        for (const ModalQuestion& q : asked)
            out << q.text;
        return out;
    }
};

// The visible pop-up menu, if any.
QMenu* shownMenu()
{
    // A pop-up menu is a window of its own, so it is looked for among the top-level widgets.
    // Called from a timer that fires while the menu's event loop runs, as no other code of the
    // test gets a turn until the menu closes.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible())
            return m;
    return nullptr;
}

} // namespace

// Fixture with the instrument in master mode and a fresh window for each test. Tests act through
// command ids, controls or messages, then compare wire(), which hands out the traffic since its
// last call and empties the record; a call whose result is dropped just clears it.
class RegaltTest : public EditorTest<Regalt>
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the test framework skip the test body, so no test goes on
        // without a connection.
        ASSERT_TRUE(motif.isConnected()) << motif.connectionError().toStdString();
        // The instrument plays masters, as a user's does who edits one.
        mo.setMode(4);
        window = std::make_unique<Regalt>(&motif);
        // Drops what building the window put on the cable, so that a test's first check sees its
        // own traffic alone.
        wire();
    }
    // The complete transfer of the edit buffer: header, blocks, footer. The same sequence is
    // expected on the cable after a paste, a swap, an initialise and an open, and as the content
    // of a saved file.
    QList<QByteArray> editBufferTransfer(const QList<QByteArray>& blocks) const
    {
        return QList<QByteArray>{header(EditBuffer)} + blocks + QList<QByteArray>{footer(EditBuffer)};
    }
    // Loads a master into the instrument's edit buffer and the window.
    void receive(const QList<QByteArray>& blocks)
    {
        mo.setSlot(EditBuffer, blocks);
        window->onCommand(Regalt::Receive);
        // One request and nothing else is the rule for a receive in master mode. The check also
        // empties the record for the caller. A failure here leaves only this helper, not the test
        // that called it.
        ASSERT_EQ(wire(), QList<QByteArray>{request(EditBuffer)});
    }
    void run(int id) { window->onCommand(id); }
    Panel* common() { return window->commonPanel(); }
    // Zones are counted from 0 here and in the addresses, from 1 in titles and menus: zone(2) is
    // the page titled "3", with its block at 0x320200.
    Panel* zone(int z) { return window->zonesPanel()->panel(z); }
};

// --- Construction ---------------------------------------------------------------

TEST_F(RegaltTest, BuildsItsPanelsAtTheirPlacesWithAFixedSize)
{
    const QRect s = window->selectionPanel()->geometry();
    const QRect c = common()->geometry();
    const QRect t = window->zonesPanel()->geometry();
    const QRect client = window->clientRect();
    const QPoint p(client.left() + 14, client.top() + 17);
    EXPECT_EQ(s.topLeft(), p);
    EXPECT_EQ(c.topLeft(), QPoint(p.x() + s.width() + 12, p.y()));
    // Below the common panel, and below the tool buttons when they reach
    // lower; the window widens for zone pages wider than the panels above.
    const int buttonsBottom = window->toolButton(5)->geometry().bottom() + 1;
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 above. With the common
    // panel ending at 300 and the buttons at 320, the tabs start at 332; with the buttons ending
    // at 290 they start at 312.
    const int tabTop = qMax(p.y() + c.height(), buttonsBottom) + 12;
    // How far the buttons push the tabs down below their usual place, 0 if they don't. In the
    // example with 300 and 320 it is 332 - 312 = 20, and the window has to grow by the same
    // amount.
    const int lower = tabTop - (p.y() + c.height() + 12);
    EXPECT_EQ(t.topLeft(), QPoint(p.x(), tabTop));
    EXPECT_GT(t.top(), buttonsBottom);
    // right() is the last column inside the rectangle, so + 15 leaves a margin of 14 beside the
    // tabs, the same distance the panels keep on the left.
    const int width = qMax(s.width() + c.width() + 40, t.right() + 15);
    EXPECT_EQ(window->minimumSize(), QSize(width, c.height() + t.height() + 68 + lower));
    EXPECT_EQ(window->maximumSize(), window->minimumSize());
    EXPECT_EQ(window->selectionPanel()->controlWidth(), 170);
    EXPECT_EQ(common()->controlWidth(), 170);
    EXPECT_EQ(window->panels(), (QList<AbstractPanel*>{window->selectionPanel(), common(), window->zonesPanel()}));

    // Two rows of three buttons, 79 apart, centred under the selection panel.
    static const char* const texts[6] = {"Init", "Open", "Save", "Receive", "Store", "Store to"};
    // 234 is the width of a row: two steps of 79 and a last button of 76. Rows are 27 apart and
    // buttons 24 high, so the gap is 3 both ways; button 4, "Store", is at x0 + 79, y0 + 27.
    const int x0 = p.x() + (s.width() - 234) / 2;
    const int y0 = p.y() + s.height() + 17;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        ToolButton* b = window->toolButton(i);
        EXPECT_EQ(b->text(), QString::fromLatin1(texts[i]));
        EXPECT_EQ(b->geometry(), QRect(x0 + 79 * (i % 3), y0 + 27 * (i / 3), 76, 24));
        EXPECT_EQ(b->parentWidget(), window.get());
    }
}

TEST_F(RegaltTest, LayoutSectionsAndControlsAsTheCodeNamesThem)
{
    // Every zone's tabs, as a user looks through them.
    window->show();
    showEveryTab();
    // An internal name is the section's name, a bar and the instance. Sections that exist once
    // carry -1; the zone pages carry 0 to 3.
    EXPECT_EQ(window->selectionPanel()->internalName(), QStringLiteral("Master:Selection|-1"));
    EXPECT_EQ(window->selectionPanel()->title(), QStringLiteral("Master Selection"));
    ASSERT_NE(window->patchEdit(), nullptr);
    EXPECT_EQ(window->patchEdit()->bankSetName(), QStringLiteral("MASTERS"));
    EXPECT_NE(window->selectionPanel()->getStringEdit(QStringLiteral("Name")), nullptr);
    EXPECT_EQ(common()->title(), QStringLiteral("Master Common"));
    EXPECT_EQ(common()->controls().size(), 6);
    ASSERT_NE(common()->getPatchEdit(QStringLiteral("Voice")), nullptr);
    ASSERT_NE(common()->getPatchEdit(QStringLiteral("Performance")), nullptr);
    // The section has a selector for voices and one for performances only; a lookup by a title
    // that isn't there gives null.
    EXPECT_EQ(common()->getPatchEdit(QStringLiteral("Multi")), nullptr);
    EXPECT_EQ(common()->getEdit(QStringLiteral("Knob Function"))->comboBox()->count(), 7);
    EXPECT_EQ(common()->getEdit(QStringLiteral("Knob Function"))->comboBox()->itemText(6), QStringLiteral("Zone"));

    TabPanel* zones = window->zonesPanel();
    EXPECT_EQ(zones->title(), QStringLiteral("Master Parts"));
    ASSERT_EQ(zones->panelCount(), 4);
    EXPECT_EQ(zones->tabBar()->count(), 5);
    for (int z = 0; z < 4; ++z) {
        SCOPED_TRACE(z);
        EXPECT_EQ(zone(z)->internalName(), QStringLiteral("Master:Zone|%1").arg(z));
        EXPECT_EQ(zone(z)->title(), QString::number(z + 1));
        EXPECT_EQ(zone(z)->controls().size(), 33);
        // Every control of a page addresses its zone's block.
        for (MidiCtrl* ctrl : zone(z)->controls())
            for (int i = 0; i < ctrl->bindingCount(); ++i)
                EXPECT_EQ(ctrl->binding(i).param.address() & 0xFFFF00u, Regalt::zoneAddress(z)) << ctrl->title().toStdString();
    }
    // The blank at the start belongs to the title, and the lookup is made with it.
    EXPECT_NE(zone(0)->getCheckBox(QStringLiteral(" TG")), nullptr);
    // The first address of a program selector is that of the bank MSB: block 0x320200 of the third
    // zone plus offset 9. LSB and program follow at 0A and 0B.
    EXPECT_EQ(zone(2)->getPatchEdit(QStringLiteral("Voice"))->param().address(), 0x320209u);
}

TEST_F(RegaltTest, CommandsAndMenusAfterStartUp)
{
    struct Menu {
        const char* title;
        QStringList entries;
    };
    // An empty entry stands for a separator.
    const QList<Menu> menus = {
        {"&Master", {"&Open from File...", "&Save to File...", "", "&Receive from Synth", "", "Store", "Store &to...", "", "E&xit"}},
        {"&Edit", {"&Initialize Master", "", "&Copy", "&Paste", "&Swap", "", "Copy Sysex &Message to Clipboard"}},
        {"&View", {"&System Settings...", "&Keyboard"}},
        {"&Setup", {"&MIDI Setup...", "Auto&connect", "", "&Appearance...", "", "&Read User Banks..."}},
        {"&Help", {"&About", "&Manual"}},
    };
    const QList<QAction*> bar = window->menuBar()->actions();
    // Fatal on purpose: the loop below indexes both lists with the same i.
    ASSERT_EQ(bar.size(), menus.size());
    for (int i = 0; i < menus.size(); ++i) {
        EXPECT_EQ(bar.at(i)->text(), QString::fromLatin1(menus.at(i).title));
        QStringList entries;
        // A separator becomes a null string, which Qt compares as equal to the empty entry in the
        // table.
        for (QAction* a : bar.at(i)->menu()->actions())
            entries << (a->isSeparator() ? QString() : a->text());
        EXPECT_EQ(entries, menus.at(i).entries) << menus.at(i).title;
    }
    EXPECT_EQ(window->command(Regalt::Initialize)->shortcut(), QKeySequence(QStringLiteral("Ctrl+I")));
    EXPECT_EQ(window->command(Regalt::MidiSetup)->shortcut(), QKeySequence(QStringLiteral("Ctrl+M")));
    EXPECT_EQ(window->command(Regalt::Receive)->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(window->command(Regalt::Manual)->shortcut(), QKeySequence(QKeySequence::HelpContents));

    // The zone submenus: copy enabled, paste and swap disabled until a copy.
    QMenu* edit = bar.at(1)->menu();
    // The id of a zone command is the copy id plus the zone plus one of these offsets. Copy starts
    // at 10, paste at 1010 and swap at 1510, so a swap of the third zone is 10 + 2 + 1500 = 1512.
    static const int offsets[3] = {0, Regalt::PasteOffset, Regalt::SwapOffset};
    for (int sub = 0; sub < 3; ++sub) {
        // Entries 0 and 1 of the menu are the initialise command and a separator, so the three
        // submenus start at index 2, in the order of the offsets.
        QMenu* menu = edit->actions().at(2 + sub)->menu();
        ASSERT_NE(menu, nullptr);
        const QList<QAction*> actions = menu->actions();
        ASSERT_GE(actions.size(), 4);
        for (int z = 0; z < 4; ++z) {
            EXPECT_EQ(actions.at(z), window->command(Regalt::CopyZone + z + offsets[sub]));
            EXPECT_EQ(actions.at(z)->text(), QStringLiteral("Zone &%1").arg(z + 1));
            EXPECT_EQ(actions.at(z)->isEnabled(), sub == 0) << sub << z;
        }
        // Further entries are accepted if they are separators; a fifth zone command would fail
        // here.
        for (int i = 4; i < actions.size(); ++i)
            EXPECT_TRUE(actions.at(i)->isSeparator());
    }
}

TEST_F(RegaltTest, IdsOutsideTheCommandTableDoNothing)
{
    Questions questions;
    // Several of these lie just past a valid range: 14, 1014 and 1514 would be a fifth zone for
    // copy, paste and swap. 3011 is a valid zone with an offset that belongs to no command.
    for (int id : {2, 4, 7, 14, 62, 66, 68, 72, 1014, 1514, 11 + 1000 * 3})
        run(id);
    EXPECT_TRUE(wire().isEmpty());
    EXPECT_TRUE(questions.asked.isEmpty());
    EXPECT_TRUE(window->zoneClipboard().isEmpty());
}

// --- Receive and the mode switch --------------------------------------------------

TEST_F(RegaltTest, ReceiveShowsTheMasterAndItsZones)
{
    receive(sampleMaster());
    EXPECT_EQ(window->masterName(), QStringLiteral("Grand  Ma"));
    EXPECT_EQ(common()->getEdit(QStringLiteral("Mode"))->value(), 0);
    EXPECT_EQ(common()->getEdit(QStringLiteral("Knob Function"))->value(), 3);
    EXPECT_TRUE(common()->getCheckBox(QStringLiteral("Enable Zones"))->isChecked());
    // A Patch joins bank MSB and LSB into one number and counts the program from 0: bytes 3F 08 04
    // give bank 0x3F08 and program 4, shown as USER1:005.
    EXPECT_EQ(common()->getPatchEdit(QStringLiteral("Voice"))->patch(), Patch(static_cast<unsigned short>(0x3F08), 4));
    // The mode decides which of the three program controls can be used. Mode 0 leaves the voice
    // selector enabled and disables the other two, although all three show the same program byte.
    EXPECT_TRUE(common()->getPatchEdit(QStringLiteral("Voice"))->isEnabled());
    EXPECT_FALSE(common()->getPatchEdit(QStringLiteral("Performance"))->isEnabled());
    EXPECT_FALSE(common()->getEdit(QStringLiteral("Pattern/Song"))->isEnabled());
    EXPECT_TRUE(window->zonesPanel()->isEnabled());
    for (int z = 0; z < 4; ++z) {
        SCOPED_TRACE(z);
        // The channel is the low nibble of a byte that also holds the MIDI and TG switches, so
        // 0x32 must read as channel 2 with MIDI on, not as 50.
        EXPECT_EQ(zone(z)->getEdit(QStringLiteral("Channel"))->value(), z);
        EXPECT_TRUE(zone(z)->getCheckBox(QStringLiteral("MIDI"))->isChecked());
        EXPECT_EQ(zone(z)->getEdit(QStringLiteral("Octave"))->text(), QString::number(z - 2));
        EXPECT_EQ(zone(z)->getEdit(QStringLiteral("Volume"))->value(), 0x10 + z);
        EXPECT_EQ(zone(z)->getPatchEdit(QStringLiteral("Voice"))->patch(), Patch(0, 0, z));
    }
}

TEST_F(RegaltTest, TheProgramSelectorsShowTheMastersReferenceWhateverItsBank)
{
    // The master's program is known whatever bank its three bytes name; a
    // bank outside the selector's set (a master switched to performance
    // mode still pointing at bank 0/0) shows as it is and is no choice.
    struct Case {
        // A bank the selector doesn't know is written as its two bytes in decimal: 0x3F and 0x40
        // give "63/64", and program 5 gives ":006". Both selectors read the same three bytes, so
        // each case shows one reference through two bank sets.
        int mode, msb, lsb, program;
        const char* voice;
        const char* performance;
    } cases[] = {
        {1, 0x3F, 0x40, 5, "63/64:006", "PERF1:006"},
        {1, 0x00, 0x00, 5, "GM:006 Ap:GM 006", "0/0:006"},
        {0, 0x3F, 0x08, 5, "USER1:006", "63/8:006"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.performance);
        for (auto [address, value] : {std::pair{0x33000Du, c.mode}, {0x33000Eu, c.msb}, {0x33000Fu, c.lsb}, {0x330010u, c.program}})
            setOnInstrument(address, 1, value);
        run(Regalt::Receive);
        wire();
        MidiPatchEdit* voice = common()->getPatchEdit(QStringLiteral("Voice"));
        MidiPatchEdit* performance = common()->getPatchEdit(QStringLiteral("Performance"));
        for (MidiPatchEdit* e : {voice, performance}) {
            // An index of -1 would mean a bank box without a selection, the state an unknown bank
            // must not lead to.
            EXPECT_GE(e->bankBox()->currentIndex(), 0) << e->title().toStdString();
            EXPECT_FALSE(e->programBox()->isBlank()) << e->title().toStdString();
            // The box counts programs from 1, the instrument from 0.
            EXPECT_EQ(e->programBox()->value(), c.program + 1) << e->title().toStdString();
        }
        EXPECT_EQ(voice->text(), QString::fromLatin1(c.voice));
        EXPECT_EQ(performance->text(), QString::fromLatin1(c.performance));
    }
    // Stepping the number of a bank outside the set sends nothing.
    MidiPatchEdit* performance = common()->getPatchEdit(QStringLiteral("Performance"));
    ASSERT_EQ(performance->bankBox()->currentText(), QStringLiteral("63/8"));
    // The last case left the master in voice mode, which disables this selector, so it is enabled
    // by hand to allow the step. A step that was accepted would move the number from 6 to 7 and
    // send a program change for a bank that is no choice.
    performance->setEnabled(true);
    performance->programBox()->stepUp();
    EXPECT_EQ(wire(), QList<QByteArray>{});
    EXPECT_EQ(performance->programBox()->value(), 6);
}

TEST_F(RegaltTest, ReceiveRefusedSwitchesToMasterModeAndAsksOnlyWhenConfirmationIsOn)
{
    struct Case {
        const char* what;
        bool confirm;
        int answer;
        bool persistent;
        QList<QByteArray> traffic;
        int questions;
        bool shown;
    } cases[] = {
        {"switch without asking", false, 1, false, {request(EditBuffer), ModeMaster, request(EditBuffer)}, 0, true},
        {"asked, yes", true, 1, false, {request(EditBuffer), ModeMaster, request(EditBuffer)}, 1, true},
        {"asked, no", true, 0, false, {request(EditBuffer)}, 1, false},
        {"refused twice", false, 1, true, {request(EditBuffer), ModeMaster, request(EditBuffer)}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Filled before the mode changes, so that the second request, made in master mode, finds a
        // master whose name tells whether the window took it.
        mo.setSlot(EditBuffer, sampleMaster());
        window->setConfirmModeSwitch(c.confirm);
        // A selection none of the cases would make by itself, so that any change to it shows.
        window->selectPatch(Patch(static_cast<unsigned short>(0x7F7F), 9));
        Questions questions;
        questions.answer = [&](const ModalQuestion&) { return ModalAnswer(c.answer); };
        // In voice mode the instrument does not answer for the master edit
        // buffer; the second refusal is an instrument that does not answer
        // even in master mode.
        mo.setMode(0);
        // With the fault set, the request made after the switch to master mode gets no reply
        // either. The window must then give up rather than switch and ask a third time.
        if (c.persistent)
            mo.injectFault(MoEmulator::Fault::NoReply);
        // Virtual time moves only through waiting and cable traffic, so the duration can be
        // compared for equality, to the microsecond.
        const qint64 start = time.clock.nowUs();
        const QList<QByteArray> reply = framed(EditBuffer, mo.slot(EditBuffer));
        run(Regalt::Receive);
        EXPECT_EQ(wire(), c.traffic);
        // Keeps a fault from reaching the next case or the receive that cleans up below.
        mo.clearFault();
        ASSERT_EQ(questions.asked.size(), c.questions);
        if (c.questions) {
            EXPECT_EQ(questions.asked.first().text, QStringLiteral("Do you want to switch to Master mode?"));
        }
        EXPECT_EQ(window->masterName() == QStringLiteral("Grand  Ma"), c.shown);
        // A second refusal leaves the selector where it was.
        EXPECT_EQ(window->selectedPatch(), Patch(static_cast<unsigned short>(0x7F7F), 9));
        // The time-outs and the mode switch's 350 ms, the mode change on the
        // cable, and a reply with its request.
        const qint64 waited = c.traffic.size() == 1 ? 2000 * 1000
            : c.shown                                ? 2350 * 1000 + cableUs(ModeMaster) + cableUs(request(EditBuffer)) + cableUs(reply)
                                                     : 4350 * 1000 + cableUs(ModeMaster);
        // 2000 ms is the time-out of one request. Declining costs just that. A switch that works
        // costs 2000 + 350 ms plus the messages named above; two refusals cost 2000 + 350 + 2000 =
        // 4350 ms plus the mode change. A request that gets no answer adds no cable time to its
        // time-out.
        EXPECT_EQ(time.clock.nowUs() - start, waited);
        // Clear what the case showed for the next one.
        mo.setSlot(EditBuffer, [&] {
            QList<QByteArray> b;
            for (int i = 0; i < motif.masterInit().count(); ++i)
                b << motif.masterInit().at(i)->bytes();
            return b;
        }());
        // The mode has to come first: outside master mode the receive below would go unanswered,
        // and the window would keep "Grand  Ma", which the next case would take for its own
        // result.
        mo.setMode(4);
        run(Regalt::Receive);
        wire();
    }
}

TEST_F(RegaltTest, ReceiveWhileDisconnectedSendsNothingAndAsksNothing)
{
    Questions questions;
    window->setConfirmModeSwitch(true);
    rig.ports.close();
    ASSERT_FALSE(motif.isConnected());
    // The connection is checked before anything else: the file commands don't even open their
    // prompts, and the mode question isn't asked although it is turned on.
    for (int id : {int(Regalt::Receive), int(Regalt::Initialize), int(Regalt::OpenFromFile), int(Regalt::SaveToFile)})
        run(id);
    EXPECT_TRUE(wire().isEmpty());
    EXPECT_TRUE(questions.asked.isEmpty());
}

TEST_F(RegaltTest, PatchChangesFollowOnlyMasters)
{
    // 0x7F7F is the bank of the masters, the only one the selector follows. 0x3F08 and 0x3F40 are
    // a voice and a performance bank, with the same program number as the other master, so that
    // only the bank can tell them apart.
    const Patch shown(static_cast<unsigned short>(0x7F7F), 3);
    const Patch other(static_cast<unsigned short>(0x7F7F), 7);
    const Patch voice(static_cast<unsigned short>(0x3F08), 7);
    const Patch performance(static_cast<unsigned short>(0x3F40), 7);
    // Two things are decided separately: whether the selector moves and whether the edit buffer is
    // read. Only a change that comes from the instrument causes a read, since only then has its
    // edit buffer got new content.
    struct Case {
        const char* what;
        Patch patch;
        int source;
        bool reads;
        Patch selected;
    } cases[] = {
        // The instrument's own change is shown: the master it names, or
        // none when it named no bank.
        {"instrument, master", other, MidiSourceInstrument, true, other},
        {"instrument, invalid", Patch(), MidiSourceInstrument, true, Patch()},
        {"instrument, voice", voice, MidiSourceInstrument, false, shown},
        {"instrument, performance", performance, MidiSourceInstrument, false, shown},
        {"other source, master", other, MidiSourceReplay, false, other},
        {"other source, voice", voice, MidiSourceReplay, false, shown},
        {"other source, invalid", Patch(), MidiSourceReplay, false, shown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from the same selection, so "shown" in the table means that the change
        // was ignored.
        window->selectPatch(shown);
        window->OnPatchChange(c.patch, c.source);
        EXPECT_EQ(wire(), c.reads ? QList<QByteArray>{request(EditBuffer)} : QList<QByteArray>{});
        EXPECT_EQ(window->selectedPatch(), c.selected);
    }

    // The master already shown is not selected again: the selector keeps
    // what it shows.
    window->selectPatch(shown);
    QSpinBox* program = window->patchEdit()->programBox();
    {
        // With its signals blocked the box changes what it displays without selecting a master: it
        // shows 24 while the selection is still program 3, displayed as 4. If the same master were
        // selected again, the box would go back to 4 and betray it.
        const QSignalBlocker quiet(program);
        program->setValue(program->value() + 20);
    }
    const int marked = program->value();
    window->OnPatchChange(shown, MidiSourceReplay);
    EXPECT_EQ(program->value(), marked);
    window->OnPatchChange(other, MidiSourceReplay);
    EXPECT_NE(program->value(), marked);
}

TEST_F(RegaltTest, AMasterSelectedOnTheInstrumentIsReadAgain)
{
    mo.setSlot(EditBuffer, sampleMaster());
    // Sent from the instrument's end of the cable, as when a user picks a master on its panel. The
    // window answers with a single request and shows the new edit buffer.
    rig.emulatorOut->sendBytes(change(0x0A0000, 5));
    EXPECT_EQ(wire(), QList<QByteArray>{request(EditBuffer)});
    EXPECT_EQ(window->masterName(), QStringLiteral("Grand  Ma"));
}

// --- Zone enabling ------------------------------------------------------------

TEST_F(RegaltTest, TheZonesSwitchEnablesTheZonePages)
{
    receive(sampleMaster(0));
    EXPECT_FALSE(window->zonesPanel()->isEnabled());
    receive(sampleMaster(1));
    EXPECT_TRUE(window->zonesPanel()->isEnabled());

    // A request for the switch carries its address but no value. It is used below to check that
    // the address alone doesn't change the pages.
    MotifSysex requestMessage;
    requestMessage.prepareParameterRequest(MidiParam(Regalt::ZonesSwitch));
    struct Case {
        // The state is set before each message. Where before and after are equal, the message must
        // have no effect, and the state is the one a wrong reading would change: 0x330012 with 1
        // starts from disabled pages, with 0 from enabled ones. Only the value 1 enables, so 5
        // turns the pages off.
        const char* what;
        QByteArray message;
        bool before, after;
    } cases[] = {
        {"switch off", change(Regalt::ZonesSwitch, 0), true, false},
        {"switch on", change(Regalt::ZonesSwitch, 1), false, true},
        {"another value", change(Regalt::ZonesSwitch, 5), true, false},
        {"another address", change(0x330012, 1), false, false},
        {"another address", change(0x330012, 0), true, true},
        {"zone block", sampleMaster(0).at(1), true, true},
        {"zone block", sampleMaster(1).at(4), false, false},
        {"common block, off", sampleMaster(0).at(0), true, false},
        {"a request", requestMessage.bytes(), false, false},
        {"a request", requestMessage.bytes(), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window->zonesPanel()->setEnabled(c.before);
        MotifSysex m = MotifSysex::fromBytes(c.message);
        // Handed straight to the window, so the table tests this handler without the cable and
        // without the controls.
        window->OnSysex(&m, MidiSourceInstrument);
        EXPECT_EQ(window->zonesPanel()->isEnabled(), c.after);
    }
    // From the instrument, over the cable.
    rig.emulatorOut->sendBytes(change(Regalt::ZonesSwitch, 1));
    // Delivers what is still on its way; without it the checks could run before the message has
    // reached the window.
    EmulatorRig::settle();
    EXPECT_TRUE(window->zonesPanel()->isEnabled());
    EXPECT_TRUE(common()->getCheckBox(QStringLiteral("Enable Zones"))->isChecked());
    // Following the instrument must not send anything back, or each change made there would echo.
    EXPECT_TRUE(wire().isEmpty());
}

// --- Controls -----------------------------------------------------------------

TEST_F(RegaltTest, ControlsSendTheirExactParameterChanges)
{
    receive(sampleMaster());
    // The cases build on each other. Offset 0 of the second zone goes from 0x31 to 0x39 with
    // channel 9, then to 0x19 when " TG" clears bit 5. The two "Tx Bank Select" boxes share a
    // title and are told apart by their number: 1 sets bit 0 of 0x04, giving 0x05, and 0 sets bit
    // 3 of 0x67, giving 0x6F.
    struct Case {
        const char* what;
        std::function<void()> act;
        QByteArray expected;
        unsigned int address;
        int held;
    } cases[] = {
        {"zones switch", [&] { common()->getCheckBox(QStringLiteral("Enable Zones"))->changeValue(0); }, change(0x330011, 0), 0x330011, 0},
        {"mode", [&] { common()->getEdit(QStringLiteral("Mode"))->changeValue(3); }, change(0x33000D, 3), 0x33000D, 3},
        {"song", [&] { common()->getEdit(QStringLiteral("Pattern/Song"))->changeValue(12); }, change(0x330010, 12), 0x330010, 12},
        {"octave of zone 3", [&] { zone(2)->getEdit(QStringLiteral("Octave"))->changeValue(0x42); }, change(0x320201, 0x42), 0x320201, 0x42},
        {"channel keeps the switches", [&] { zone(1)->getEdit(QStringLiteral("Channel"))->changeValue(9); }, change(0x320100, 0x39), 0x320100, 0x39},
        {" TG keeps the channel", [&] { zone(1)->getCheckBox(QStringLiteral(" TG"))->changeValue(0); }, change(0x320100, 0x19), 0x320100, 0x19},
        {"tone generator bank switch", [&] { zone(3)->getCheckBox(QStringLiteral("Tx Bank Select"), 1)->changeValue(1); }, change(0x320305, 0x05), 0x320305, 0x05},
        {"midi bank switch", [&] { zone(3)->getCheckBox(QStringLiteral("Tx Bank Select"), 0)->changeValue(1); }, change(0x32030C, 0x6F), 0x32030C, 0x6F},
        {"key range", [&] { static_cast<MidiRangeEdit*>(zone(0)->findControl(QStringLiteral("Key Range")))->changeHigh(96); }, change(0x320004, 96), 0x320004, 96},
        {"knob", [&] { zone(0)->getEdit(QStringLiteral("Knob"))->changeValue(74); }, change(0x32000F, 74), 0x32000F, 74},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        EXPECT_EQ(wire(), QList<QByteArray>{c.expected});
        // The change must also have arrived: a message with the right bytes is worth little if the
        // instrument holds something else afterwards.
        EXPECT_EQ(mo.parameter(c.address), c.held);
    }
    // The zone's voice selector writes bank MSB, LSB and program.
    zone(0)->getPatchEdit(QStringLiteral("Voice"))->changePatch(Patch(static_cast<unsigned short>(0x3F09), 5), true);
    // Bank MSB and LSB go ahead of the program, in the order of their addresses.
    EXPECT_EQ(wire(), (QList<QByteArray>{change(0x320009, 0x3F), change(0x32000A, 0x09), change(0x32000B, 5)}));
    // The Program control shares offset 0B with the selector and has to follow it; the traffic
    // above shows that it does so without a message of its own.
    EXPECT_EQ(zone(0)->getEdit(QStringLiteral("Program"))->value(), 5);
    // The name: the characters that changed ("Grand  Ma " to "Split     ").
    window->selectionPanel()->getStringEdit(QStringLiteral("Name"))->changeText(QStringLiteral("Split"));
    // The new text is filled with blanks to ten characters. Offsets 5, 6 and 9 are blank in both
    // names and are left out; 7 and 8 held "Ma" and must be overwritten with blanks, or the name
    // would read "Split  Ma".
    EXPECT_EQ(wire(), (QList<QByteArray>{change(0x330000, 'S'), change(0x330001, 'p'), change(0x330002, 'l'), change(0x330003, 'i'),
                                         change(0x330004, 't'), change(0x330007, ' '), change(0x330008, ' ')}));
    // The name is given without its trailing blanks.
    EXPECT_EQ(window->masterName(), QStringLiteral("Split"));
}

TEST_F(RegaltTest, ControlsWithoutAVouchedAddressAreDisabled)
{
    // Every zone's tabs, as a user looks through them.
    window->show();
    showEveryTab();
    // Runs in place of the dialog's event loop, which would wait for a user. Of the nine controls
    // seven are disabled; the two that remain match the two parameter requests expected at the
    // end.
    PanelDlg::setModalHook([](PanelDlg* dlg) {
        EXPECT_EQ(dlg->panel()->internalName(), QStringLiteral("Master:System|-1"));
        EXPECT_EQ(dlg->panel()->title(), QStringLiteral("System Settings"));
        EXPECT_EQ(dlg->panel()->controls().size(), 9);
        int disabled = 0;
        for (MidiCtrl* ctrl : dlg->panel()->controls())
            disabled += ctrl->isEnabled() ? 0 : 1;
        EXPECT_EQ(disabled, 7);
        return 0;
    });
    run(Regalt::SystemSettings);
    // The opposite rule holds for the window itself: none of its panels contains a control whose
    // address isn't vouched for.
    for (AbstractPanel* p : window->panels())
        for (MidiCtrl* ctrl : p->allControls())
            EXPECT_FALSE(ctrl->isUnvouched()) << ctrl->title().toStdString();
    // The system settings are no part of the edit buffer: the dialog asks
    // for the two it may show, and for nothing else.
    EXPECT_EQ(wire(), (QList<QByteArray>{parameterRequest(0x000000), parameterRequest(0x000009)}));
}

// --- Zone clipboard -------------------------------------------------------------

TEST_F(RegaltTest, CopyPasteAndSwapZonesMoveTheExactBlocks)
{
    const QList<QByteArray> master = sampleMaster();
    receive(master);

    // Copy zone 2: one request, the clipboard keeps zone 2's block.
    run(Regalt::CopyZone + 1);
    EXPECT_EQ(wire(), QList<QByteArray>{request(EditBuffer)});
    // Index 2 is the second zone, as index 0 is the common block. The clipboard keeps the block
    // with its own address, 0x320100, until it is pasted.
    EXPECT_EQ(window->zoneClipboard().block(0).bytes(), master.at(2));
    // One copy enables paste and swap for every zone, the one it was taken from included.
    for (int z = 0; z < 4; ++z) {
        EXPECT_TRUE(enabled(1010 + z));
        EXPECT_TRUE(enabled(1510 + z));
    }

    // Paste into zone 4: the whole edit buffer goes back with zone 4
    // replaced, then the window reads it again.
    run(1013);
    QList<QByteArray> after = master;
    // Data of the second zone under the address of the fourth. Everything else in the transfer
    // must go back exactly as it was read.
    after[4] = moved(master.at(2), 0x320300);
    EXPECT_EQ(wire(), QList<QByteArray>{request(EditBuffer)} + editBufferTransfer(after) + QList<QByteArray>{request(EditBuffer)});
    EXPECT_EQ(mo.slot(EditBuffer), after);
    // The paste gives the clipboard's block the address of its target. The swap below depends on
    // it, because that address tells where the replaced block goes.
    EXPECT_EQ(window->zoneClipboard().block(0).address(), 0x320300u);
    // 0x10 + 1 is the volume of the second zone, so the page shows the pasted data after the
    // second read.
    EXPECT_EQ(zone(3)->getEdit(QStringLiteral("Volume"))->value(), 0x11);

    // Swap zone 1: it takes the clipboard's data, zone 4 (where the
    // clipboard was pasted last) takes zone 1's former block.
    run(1510);
    QList<QByteArray> swapped = after;
    // Both blocks are exchanged within one transfer. The clipboard's data goes to the zone chosen,
    // and that zone's former block goes to the address the clipboard holds, 0x320300.
    swapped[1] = moved(master.at(2), 0x320000);
    swapped[4] = moved(master.at(1), 0x320300);
    EXPECT_EQ(wire(), QList<QByteArray>{request(EditBuffer)} + editBufferTransfer(swapped) + QList<QByteArray>{request(EditBuffer)});
    EXPECT_EQ(mo.slot(EditBuffer), swapped);
    // The swap buffer keeps the replaced block as it was read, still with address 0x320000, while
    // the clipboard stays at the fourth zone.
    EXPECT_EQ(window->swapBuffer().block(0).bytes(), master.at(1));
    EXPECT_EQ(window->zoneClipboard().block(0).address(), 0x320300u);
    // Channels prove the exchange: 1 came from the second zone, 0 from the first.
    EXPECT_EQ(zone(0)->getEdit(QStringLiteral("Channel"))->value(), 1);
    EXPECT_EQ(zone(3)->getEdit(QStringLiteral("Channel"))->value(), 0);

    // Swap with the clipboard's own zone: its former data wins, and the
    // edit buffer is still sent and read again.
    run(1513);
    // Here both blocks have the same address. The zone's former block is the one that counts, so
    // the transfer equals what the instrument already holds.
    EXPECT_EQ(wire(), QList<QByteArray>{request(EditBuffer)} + editBufferTransfer(swapped) + QList<QByteArray>{request(EditBuffer)});
    EXPECT_EQ(mo.slot(EditBuffer), swapped);
}

TEST_F(RegaltTest, RefusedClipboardRequestsChangeNothing)
{
    receive(sampleMaster());
    // A refused copy keeps the clipboard empty and paste and swap disabled.
    mo.injectFault(MoEmulator::Fault::NoReply);
    run(Regalt::CopyZone);
    EXPECT_EQ(wire(), QList<QByteArray>{request(EditBuffer)});
    EXPECT_TRUE(window->zoneClipboard().isEmpty());
    // Paste and swap depend on a filled clipboard, not on a copy having been tried.
    EXPECT_FALSE(enabled(1010));
    EXPECT_FALSE(enabled(1510));

    // The fault was used up by one reply, so this copy succeeds. It fills the clipboard, without
    // which the paste and swap below would have nothing to refuse.
    run(Regalt::CopyZone + 2);
    wire();
    const QList<QByteArray> held = mo.slot(EditBuffer);
    // A refused paste sends nothing and does not read again.
    mo.injectFault(MoEmulator::Fault::NoReply);
    const qint64 start = time.clock.now();
    run(1011);
    EXPECT_EQ(wire(), QList<QByteArray>{request(EditBuffer)});
    // Exactly one time-out: a second request, such as the read that follows a paste, would add to
    // it.
    EXPECT_EQ(time.clock.now() - start, 2000);
    // A refused swap neither.
    mo.injectFault(MoEmulator::Fault::NoReply);
    run(1511);
    EXPECT_EQ(wire(), QList<QByteArray>{request(EditBuffer)});
    EXPECT_EQ(mo.slot(EditBuffer), held);
    // A reply that lacks the zone's block fails the copy with a message
    // and keeps what the clipboard held.
    QList<QByteArray> partial = sampleMaster();
    // Index 4 is the block of the fourth zone; the transfer is complete otherwise and does arrive.
    partial.removeAt(4);
    mo.setSlot(EditBuffer, partial);
    Questions questions;
    run(Regalt::CopyZone + 3);
    EXPECT_EQ(wire(), QList<QByteArray>{request(EditBuffer)});
    ASSERT_EQ(questions.asked.size(), 1);
    EXPECT_EQ(questions.asked.first().kind, ModalKind::Warning);
    // Still the third zone. Neither the refused paste into the second, which would have changed
    // the address to 0x320100, nor the failed copy of the fourth has touched the clipboard.
    EXPECT_EQ(window->zoneClipboard().block(0).address(), 0x320200u);
    // Nor does a paste or swap into a zone the reply lacks send anything.
    questions.asked.clear();
    run(1013);
    run(1513);
    EXPECT_EQ(wire(), (QList<QByteArray>{request(EditBuffer), request(EditBuffer)}));
    // One message for the paste and one for the swap.
    EXPECT_EQ(questions.asked.size(), 2);
    EXPECT_EQ(mo.slot(EditBuffer), partial);
}

TEST_F(RegaltTest, ThePageContextMenuOffersTheZonesCommands)
{
    receive(sampleMaster());
    // Fills the clipboard, so that paste and swap are enabled in the states collected below.
    run(Regalt::CopyZone + 2);
    wire();
    for (int z = 0; z < 4; ++z) {
        SCOPED_TRACE(z);
        QStringList texts;
        QList<QAction*> actions;
        QList<bool> states;
        // onMessage stays in the menu's event loop until the menu closes, so the timer has to be
        // set beforehand; it then fires inside that loop.
        QTimer::singleShot(0, [&] {
            if (QMenu* menu = shownMenu()) {
                for (QAction* a : menu->actions()) {
                    texts << a->text();
                    actions << a;
                    states << a->isEnabled();
                }
                // Without this the menu would stay open and the test would never return from
                // onMessage.
                menu->close();
            }
        });
        window->onMessage(PanelContextMenuMessage, AbstractPanel::toVariant(zone(z)), QVariant());
        EXPECT_EQ(texts, (QStringList{"Copy", "Paste", "Swap"}));
        // The context menu shows the very actions of the menu bar, not copies, so their enabled
        // state is shared.
        EXPECT_EQ(actions, (QList<QAction*>{window->command(10 + z), window->command(1010 + z), window->command(1510 + z)}));
        EXPECT_EQ(states, (QList<bool>{true, true, true}));
        // Because the actions are shared, the short texts may last only as long as the pop-up.
        // Afterwards the Edit menu must find its "Zone &1" to "Zone &4" again.
        for (int id : {10 + z, 1010 + z, 1510 + z})
            EXPECT_EQ(window->command(id)->text(), QStringLiteral("Zone &%1").arg(z + 1));
    }
    // Choosing an entry runs its command.
    QTimer::singleShot(0, [&] {
        if (QMenu* menu = shownMenu()) {
            // The action belongs to the window, so it can still be triggered once the menu has
            // closed.
            QAction* copy = menu->actions().first();
            menu->close();
            copy->trigger();
        }
    });
    window->onMessage(PanelContextMenuMessage, AbstractPanel::toVariant(zone(0)), QVariant());
    EXPECT_EQ(wire(), QList<QByteArray>{request(EditBuffer)});
    EXPECT_EQ(window->zoneClipboard().block(0).address(), 0x320000u);

    // Panels that are no zone page show no menu.
    for (AbstractPanel* panel : {static_cast<AbstractPanel*>(common()), static_cast<AbstractPanel*>(window->selectionPanel()),
                                 static_cast<AbstractPanel*>(window->zonesPanel())}) {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            if (QMenu* menu = shownMenu()) {
                shown = true;
                menu->close();
            }
        });
        window->onMessage(PanelContextMenuMessage, AbstractPanel::toVariant(panel), QVariant());
        // No menu means no event loop in onMessage, and the timer is still waiting. It has to fire
        // here, as its lambda refers to a variable that ends with this pass of the loop.
        QCoreApplication::processEvents();
        EXPECT_FALSE(shown) << panel->internalName().toStdString();
    }
}

// --- Initialise, store, files ------------------------------------------------------

TEST_F(RegaltTest, InitializeSendsTheInitialMasterAndReadsIt)
{
    receive(sampleMaster());
    run(Regalt::Initialize);
    QList<QByteArray> initial;
    for (int i = 0; i < motif.masterInit().count(); ++i)
        initial << motif.masterInit().at(i)->bytes();
    // No request comes first, since nothing of the old master is kept; the read afterwards brings
    // the window in line with the instrument.
    EXPECT_EQ(wire(), editBufferTransfer(initial) + QList<QByteArray>{request(EditBuffer)});
    EXPECT_EQ(mo.slot(EditBuffer), initial);
    EXPECT_EQ(window->masterName(), QStringLiteral("InitMaster"));
    // The initial master has its zones switched off, so the pages that the sample master enabled
    // are disabled again.
    EXPECT_FALSE(window->zonesPanel()->isEnabled());
}

TEST_F(RegaltTest, StoreWritesTheEditBufferIntoAMasterSlot)
{
    const QList<QByteArray> master = sampleMaster();
    receive(master);
    const Patch slot(static_cast<unsigned short>(0x7F7F), 3);

    // Store to, cancelled in the slot menu: nothing asked, nothing sent.
    Questions questions;
    QList<QString> offered;
    // Stands in for the slot menu. A default Patch means that nothing was chosen, and the command
    // ends before it asks or sends anything.
    BankMenu::setChooser([&](const BankSet& set, Patch) {
        offered << set.section();
        return Patch();
    });
    run(Regalt::StoreTo);
    EXPECT_EQ(offered, QList<QString>{QStringLiteral("MASTERS")});
    EXPECT_TRUE(questions.asked.isEmpty());
    EXPECT_TRUE(wire().isEmpty());

    // The slot chosen, then No to the question.
    BankMenu::setChooser([&](const BankSet&, Patch) { return slot; });
    // The question comes before the edit buffer is requested, so a No leaves the cable silent.
    questions.answer = [](const ModalQuestion&) { return ModalAnswer(0); };
    run(Regalt::StoreTo);
    EXPECT_EQ(questions.texts(), QStringList{QStringLiteral("Overwrite %1?").arg(motif.printPatch(slot, 3))});
    EXPECT_TRUE(wire().isEmpty());

    // Yes: the dump readdressed to the slot, then the store command.
    questions.asked.clear();
    questions.answer = [](const ModalQuestion&) { return ModalAnswer(1); };
    const int stores = mo.storeCount();
    const qint64 start = time.clock.now();
    run(Regalt::StoreTo);
    // Only header and footer name the slot, 0x7000 + 3; the blocks between them keep the addresses
    // they have in the edit buffer. The store command must come last, as it writes what has just
    // been received.
    EXPECT_EQ(wire(), (QList<QByteArray>{request(EditBuffer), header(0x7003)} + master + QList<QByteArray>{footer(0x7003), StoreCommand}));
    EXPECT_EQ(mo.storeCount(), stores + 1);
    EXPECT_EQ(mo.storedSlot(0x7003), master);
    EXPECT_GE(time.clock.now() - start, 2500);
    EXPECT_EQ(window->selectedPatch(), slot);
    // The list of names is updated from the dump that was stored; the traffic above contains no
    // further request for it.
    EXPECT_EQ(motif.userPatchName(slot), QStringLiteral("Grand  Ma"));

    // Store takes the selected slot without the menu.
    BankMenu::setChooser([&](const BankSet&, Patch) {
        // Any call to the chooser fails the test, which is how "without the menu" is checked. The
        // question is still asked, and answered with Yes.
        ADD_FAILURE() << "menu shown";
        return Patch();
    });
    window->selectPatch(Patch(static_cast<unsigned short>(0x7F7F), 100));
    run(Regalt::Store);
    // Program 100 is 0x64, so the slot is 0x7064.
    EXPECT_EQ(wire(), (QList<QByteArray>{request(EditBuffer), header(0x7064)} + master + QList<QByteArray>{footer(0x7064), StoreCommand}));
}

TEST_F(RegaltTest, SaveAndOpenAMasterFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("split.mst"));
    const QList<QByteArray> master = sampleMaster();
    receive(master);

    Questions questions;
    // One function serves both kinds of question: the save prompt gets a path, anything else is
    // accepted.
    questions.answer = [&](const ModalQuestion& q) { return q.kind == ModalKind::FileSave ? ModalAnswer(path) : ModalAnswer(1); };
    run(Regalt::SaveToFile);
    ASSERT_EQ(questions.asked.size(), 1);
    EXPECT_EQ(questions.asked.first().title, QStringLiteral("Save Master"));
    EXPECT_TRUE(questions.asked.first().filter.contains(QStringLiteral("*.mst")));
    // The prompt suggests the master's name as the file name.
    EXPECT_TRUE(questions.asked.first().start.endsWith(QStringLiteral("Grand  Ma")));
    EXPECT_EQ(wire(), QList<QByteArray>{request(EditBuffer)});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is the transfer byte for byte, with nothing before, between or after the messages.
    // This is what lets it be sent again unchanged.
    EXPECT_EQ(file.readAll(), editBufferTransfer(master).join());
    file.close();

    // A cancelled prompt requests nothing.
    questions.answer = [](const ModalQuestion&) { return ModalAnswer(QString()); };
    run(Regalt::SaveToFile);
    EXPECT_TRUE(wire().isEmpty());

    // Opening sends the file's messages as they stand, then reads again.
    run(Regalt::Initialize);
    // Window and instrument now hold the initial master, so "Grand  Ma" can appear below only if
    // it comes from the file.
    wire();
    questions.asked.clear();
    questions.answer = [&](const ModalQuestion& q) { return q.kind == ModalKind::FileOpen ? ModalAnswer(path) : ModalAnswer(1); };
    run(Regalt::OpenFromFile);
    ASSERT_EQ(questions.asked.size(), 1);
    EXPECT_EQ(questions.asked.first().title, QStringLiteral("Load Master"));
    EXPECT_EQ(wire(), editBufferTransfer(master) + QList<QByteArray>{request(EditBuffer)});
    EXPECT_EQ(mo.slot(EditBuffer), master);
    EXPECT_EQ(window->masterName(), QStringLiteral("Grand  Ma"));
}

TEST_F(RegaltTest, OpenRefusesFilesThatHoldNoMaster)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Each file breaks one condition: the header is for another kind of data, it names a stored
    // slot instead of the edit buffer, the footer is absent, a message is cut off at 40 bytes, or
    // there is no message at all.
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"a voice transfer", header(0x0F00) + block(0x407000, QStringLiteral("41 42 43 44 45 46 47 48 49 4A")) + footer(0x0F00)},
        {"a master slot", header(0x7003) + sampleMaster().join() + footer(0x7003)},
        {"no footer", header(EditBuffer) + sampleMaster().join()},
        {"truncated", (header(EditBuffer) + sampleMaster().join() + footer(EditBuffer)).left(40)},
        {"not SysEx", QByteArray("Master")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QString::fromLatin1(c.what) + QStringLiteral(".mst"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        Questions questions;
        questions.answer = [&](const ModalQuestion& q) { return q.kind == ModalKind::FileOpen ? ModalAnswer(path) : ModalAnswer(1); };
        run(Regalt::OpenFromFile);
        EXPECT_TRUE(wire().isEmpty());
        // The prompt itself is the first question, the error the second.
        ASSERT_EQ(questions.asked.size(), 2);
        EXPECT_EQ(questions.asked.at(1).kind, ModalKind::Error);
    }
    // A cancelled prompt hands an empty path on, which opens nothing.
    Questions questions;
    questions.answer = [](const ModalQuestion&) { return ModalAnswer(QString()); };
    run(Regalt::OpenFromFile);
    // Only the prompt: cancelling isn't reported as an error.
    EXPECT_EQ(questions.asked.size(), 1);
    EXPECT_TRUE(wire().isEmpty());
}

TEST_F(RegaltTest, AMasterFileThatHoldsMoreThanTheMasterIsRefusedAndSendsNothing)
{
    // The bank's code is used as the number of a stored master. Its blocks are kept so that the
    // end of the test can show that none of the files wrote there.
    const unsigned int slot = unsigned(motif.bankCode(0x7F7F));
    const QList<QByteArray> before = mo.slot(slot);
    // The files go through openFile directly, without the prompt, and each must give a message
    // that starts with the file's name.
    expectEveryFileRefused(hostileEditorFiles(EditBuffer, mo.slot(EditBuffer), slot, QStringLiteral("master")), QStringLiteral("crafted.mst"),
        QStringLiteral("Cannot open \"crafted.mst\": "), [this](const QString& path) { window->openFile(path); }, [this] { return wire(); });
    EXPECT_EQ(mo.slot(slot), before);
}

// --- Banks ---------------------------------------------------------------------

TEST_F(RegaltTest, ReadUserBanksRedrawsTheSelectorsAndSetsMasterModeAgain)
{
    QString title;
    QList<unsigned short> offered;
    // Takes the place of the dialog: it sets the boxes as a user would and returns 0 for cancel or
    // 1 for OK.
    BankSelectDlg::setAnswerer([&](BankSelectDlg* dlg) {
        title = dlg->windowTitle();
        for (int i = 0; i < dlg->bankList()->count(); ++i)
            dlg->setBankChecked(i, false);
        return 0;
    });
    run(Regalt::ReadUserBanks);
    EXPECT_EQ(title, QStringLiteral("Receive User Banks"));
    EXPECT_TRUE(wire().isEmpty());

    // The master bank chosen: every master's name is read, then master mode.
    BankSelectDlg::setAnswerer([&](BankSelectDlg* dlg) {
        // The masters are the last bank in the list, so only that box is ticked.
        for (int i = 0; i < dlg->bankList()->count(); ++i)
            dlg->setBankChecked(i, i == dlg->bankList()->count() - 1);
        return 1;
    });
    // One slot differs from the others, so the names read below show that each reply was matched
    // to its own program.
    mo.setSlot(0x7005, sampleMaster());
    Questions questions;
    const qint64 start = time.clock.now();
    run(Regalt::ReadUserBanks);
    const QList<QByteArray> traffic = wire();
    // 128 requests, 0x7000 to 0x707F, and the mode change. Fatal because the checks below index
    // the list.
    ASSERT_EQ(traffic.size(), 129);
    EXPECT_EQ(traffic.first(), request(0x7000));
    EXPECT_EQ(traffic.at(127), request(0x707F));
    EXPECT_EQ(traffic.last(), ModeMaster);
    // At least the wait that comes before the mode change; the time for the replies is added to
    // it.
    EXPECT_GE(time.clock.now() - start, 3350);
    // The names are compared without the blanks that pad them.
    EXPECT_EQ(motif.userPatchName(Patch(static_cast<unsigned short>(0x7F7F), 5)).trimmed(), QStringLiteral("Grand  Ma"));
    EXPECT_EQ(motif.userPatchName(Patch(static_cast<unsigned short>(0x7F7F), 6)).trimmed(), QStringLiteral("InitMaster"));
    EXPECT_TRUE(questions.asked.isEmpty());

    // Read again, the first master's reply lost a block on the way: its
    // name is not taken from a part of it, and the user is told which came
    // incomplete and how many came whole.
    const Patch first(static_cast<unsigned short>(0x7F7F), 0);
    // A name no reply contains, so it can survive only if the incomplete reply is ignored.
    motif.updateUserPatchName(first, QStringLiteral("Before"));
    mo.injectFault(MoEmulator::Fault::LoseBlock, 1);
    run(Regalt::ReadUserBanks);
    // The loss doesn't end the reading: the other 127 masters are still requested, and master mode
    // is still set.
    EXPECT_EQ(wire().size(), 129);
    EXPECT_EQ(motif.userPatchName(first), QStringLiteral("Before"));
    EXPECT_EQ(motif.userPatchName(Patch(static_cast<unsigned short>(0x7F7F), 5)).trimmed(), QStringLiteral("Grand  Ma"));
    ASSERT_EQ(questions.asked.size(), 1);
    EXPECT_EQ(questions.asked.first().kind, ModalKind::Warning);
    EXPECT_EQ(questions.asked.first().text, motif.printPatch(first, 1) + QStringLiteral(" came incomplete. 127 of 128 patches received"));
    EXPECT_EQ(questions.asked.first().title, QStringLiteral("Receive"));
}

TEST_F(RegaltTest, BanksReceivedWaitsThenSetsMasterMode)
{
    const qint64 start = time.clock.nowUs();
    window->onBanksReceived();
    EXPECT_EQ(wire(), QList<QByteArray>{ModeMaster});
    // The pause comes before the message, and its length is exact in virtual time. The message's
    // own time on the cable is added, as it has to be sent before the call returns.
    EXPECT_EQ(time.clock.nowUs() - start, 3350 * 1000 + cableUs(ModeMaster));
    EXPECT_EQ(mo.mode(), 4);
}

// --- Help and resources ------------------------------------------------------------

TEST_F(RegaltTest, HelpCommandsAndTheProgramsPictures)
{
    QStringList opened;
    // Records the launch instead of starting a program, and reports success.
    LaunchHook::Scope launch([&](const QString& program, const QStringList& arguments) {
        opened << program << arguments;
        return true;
    });
    run(Regalt::Manual);
    // The program is empty and the document is its single argument, so the choice of a viewer is
    // left to the platform.
    EXPECT_EQ(opened, (QStringList{QString(), QCoreApplication::applicationDirPath() + QStringLiteral("/Regalt.pdf")}));

    Questions questions;
    run(Regalt::About);
    ASSERT_EQ(questions.asked.size(), 1);
    EXPECT_EQ(questions.asked.first().kind, ModalKind::About);

    // Lets "Regalt:name" resolve to the images in the program's resources. The pictures below load
    // only if they were built in under exactly these names.
    QDir::setSearchPaths(QStringLiteral("Regalt"), {QStringLiteral(":/Regalt/images")});
    EXPECT_FALSE(QPixmap(QStringLiteral("Regalt:Regalt.png")).isNull());
    EXPECT_FALSE(PreparedPicture::load(QStringLiteral("Regalt:splash_mo.pixels")).isNull());
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/Regalt/data/MasterEditor_MO.xml")));
    EXPECT_TRUE(wire().isEmpty());
}

// --- The layout ------------------------------------------------------------------

namespace {

// Addresses the master editor may write: the master's common block, the
// zone blocks as far as their bytes are known, two system settings.
bool vouched(unsigned int a)
{
    // The offset within a block; the bytes above it name the block.
    const unsigned int low = a & 0xFF;
    // The name at 00 to 09 and the settings at 0D to 12. The three bytes between them are in the
    // dump, but no control may write them.
    if ((a & 0xFFFF00) == 0x330000)
        return low <= 0x09 || (low >= 0x0D && low <= 0x12);
    // The middle byte is the zone, 0 to 3, and offset 06 is left out: 0x32030F passes, 0x320306
    // and 0x320400 do not.
    if ((a & 0xFFF0FF) == 0x320000 || (a & 0xFF0000) == 0x320000)
        return ((a >> 8) & 0xFF) < 4 && low <= 0x0F && low != 0x06;
    return a == 0x000000 || a == 0x000009;
}

} // namespace

TEST_F(RegaltTest, TheLayoutFileKeepsItsFormat)
{
    QFile file(QStringLiteral(":/Regalt/data/MasterEditor_MO.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("<section title=\"MasterEditor\">\r\n"));
    // Equal counts mean that each line feed has a carriage return before it.
    EXPECT_EQ(text.count("\n"), text.count("\r\n"));
    EXPECT_FALSE(text.contains("<?xml"));
    EXPECT_FALSE(text.contains("<!--"));

    // The section is looked up in the document the editor really uses, so it must be loaded and
    // not just present among the resources.
    const QDomElement root = PanelLayout::findElement(motif.xml(), QStringLiteral("section"), QStringLiteral("title"), QStringLiteral("MasterEditor"));
    ASSERT_FALSE(root.isNull());
    QStringList sections;
    for (QDomElement s = root.firstChildElement(); !s.isNull(); s = s.nextSiblingElement())
        sections << s.attribute(QStringLiteral("name")) + QLatin1Char('=') + s.attribute(QStringLiteral("title"));
    // Order counts as well as content. The zone section's title is a placeholder, as the pages
    // take their numbers for titles.
    EXPECT_EQ(sections, (QStringList{"Master:System=System Settings", "Master:Selection=Master Selection", "Master:Common=Master Common",
                                     "Master:Zone=xx"}));
}

TEST_F(RegaltTest, EveryControlWritesAVouchedAddressAndShowsTheInitialMaster)
{
    // Every zone's tabs, as a user looks through them.
    window->show();
    showEveryTab();
    run(Regalt::Receive);
    wire();
    // The window shows this section only in a dialog, so a panel is built from it here to check
    // its controls along with the others.
    auto system = std::make_unique<Panel>(window.get(), &motif);
    ASSERT_TRUE(system->loadSection(QStringLiteral("Master:System"), -1));
    QList<Panel*> panels{window->selectionPanel(), common(), system.get()};
    for (int z = 0; z < 4; ++z)
        panels << zone(z);
    QMap<QString, int> disabled;
    for (Panel* p : panels) {
        int count = 0;
        for (MidiCtrl* c : p->controls()) {
            const QString what = p->internalName() + QLatin1Char(' ') + c->title();
            if (c->isUnvouched()) {
                ++count;
                EXPECT_FALSE(c->isEnabled()) << qPrintable(what);
                // A disabled control of this kind has no address to check and no value to show; it
                // is only counted.
                continue;
            }
            // Only the master selector has no binding: it chooses a master and is no part of one.
            if (c->bindingCount() == 0) {
                EXPECT_EQ(c->title(), QStringLiteral("&Number"));
                continue;
            }
            for (int i = 0; i < c->bindingCount(); ++i)
                EXPECT_TRUE(vouched(c->binding(i).param.address())) << qPrintable(what) << " " << std::hex << c->binding(i).param.address();
            // The receive above covers the master alone, so the system controls have no values to
            // check.
            if (p == system.get())
                continue;
            // The initial master's bytes are values the controls can show.
            for (int i = 0; i < c->bindingCount(); ++i)
                EXPECT_NE(c->binding(i).value, -1) << qPrintable(what);
            // A list must have an entry for the value, with -1 for none; a number must lie within
            // its limits. Otherwise the control would show something other than the instrument
            // holds.
            if (auto* edit = qobject_cast<MidiEdit*>(c)) {
                if (edit->isCombo()) {
                    EXPECT_NE(edit->choice(), -1) << qPrintable(what);
                } else {
                    EXPECT_GE(edit->value(), edit->minimum()) << qPrintable(what);
                    EXPECT_LE(edit->value(), edit->maximum()) << qPrintable(what);
                }
            }
        }
        disabled.insert(p->sectionName(), count);
    }
    // The seven are the same that the dialog shows as disabled; in the window's own sections there
    // are none.
    EXPECT_EQ(disabled, (QMap<QString, int>{{"Master:System", 7}, {"Master:Selection", 0}, {"Master:Common", 0}, {"Master:Zone", 0}}));
    EXPECT_EQ(zone(0)->getEdit(QStringLiteral("Octave"))->text(), QStringLiteral("0"));
    EXPECT_EQ(common()->getEdit(QStringLiteral("Knob Function"))->text(), QStringLiteral("Assign"));
}
