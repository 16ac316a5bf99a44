// The drum kit editor window against the emulated MO over in-process MIDI
// cables, in virtual time: the bytes each command puts on the wire, what the
// instrument holds afterwards, and the debounced key selection.
#include "BankMenu.h"
#include "MotifMessages.h"
#include "BulkDump.h"
#include "DeviceTable.h"
#include "EditorFileCases.h"
#include "EditorWindowTest.h"
#include "EmulatorRig.h"
#include "Messages.h"
#include "MidiCheckBox.h"
#include "MidiButton.h"
#include "MidiEdit.h"
#include "MidiMessage.h"
#include "MidiPatchEdit.h"
#include "MidiStringEdit.h"
#include "Motif.h"
#include "MotifSysex.h"
#include "Panel.h"
#include "PanelDlg.h"
#include "PanelLayout.h"
#include "ProgressDlg.h"
#include "Tambrel.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include "PianoKeyboard.h"

#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds a complete bulk message, checksum included, from raw data bytes. The data goes in as hex
// text because that is what prepareBulkDump takes. Together with dataOf it lets a test move one
// block's data to another address.
QByteArray block(unsigned int address, const QByteArray& data)
{
    MotifSysex m;
    m.prepareBulkDump(address, hexText(data));
    return m.bytes();
}

// The data bytes of a bulk block (after the address, before the checksum).
QByteArray dataOf(const QByteArray& bulk)
{
    // Ten bytes come before the data: five of header, two of count and three of address. Two
    // follow it, the checksum and F7. An edit buffer header such as F0 43 00 7F 00 00 00 0E 28 05
    // 45 F7 is 12 bytes long and so yields no data.
    return bulk.mid(10, bulk.size() - 12);
}

// Gives the first block with the address, or an empty array if the list has none.
QByteArray blockAt(const QList<QByteArray>& blocks, unsigned int address)
{
    for (const QByteArray& b : blocks)
        if (addressOf(b) == address)
            return b;
    return QByteArray();
}

bool isParameterRequest(const QByteArray& m)
{
    // The length is tested first, which keeps at(2) within the message. A request is F0 43 30 7F
    // 00, three address bytes and F7, nine in all.
    return m.size() == 9 && quint8(m.at(2)) == 0x30;
}

} // namespace

class TambrelTest : public EditorTest<Tambrel>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(motif.isConnected()) << motif.connectionError().toStdString();
        window = std::make_unique<Tambrel>(&motif);
        // wire() hands over the messages sent so far and empties the list, so each test starts
        // without the traffic of the constructor.
        wire();
    }
    // Gives a key distinct data in the emulated edit buffer, each block
    // filled with its own byte pattern.
    void markKey(int index, int seed)
    {
        // The index counts from the kit's lowest note, 24: index 12 is note 36. The blocks are
        // changed in a local list and reach the instrument only through setSlot at the end.
        QList<QByteArray> blocks = mo.slot(0x2F00);
        for (QByteArray& b : blocks) {
            const unsigned int a = addressOf(b);
            if (!Tambrel::keyBlocks(index).contains(a))
                continue;
            QByteArray data = dataOf(b);
            // A rising ramp that starts at the seed in each block of the key. The mask keeps the
            // values within seven bits, as MIDI data bytes must be: seed 40 gives 40, 41, 42 and
            // so on, wrapping from 127 to 0.
            for (int i = 0; i < data.size(); ++i)
                data[i] = char((seed + i) & 0x7F);
            // The block is built anew instead of patched in place, because its checksum depends on
            // the data.
            b = block(a, data);
        }
        mo.setSlot(0x2F00, blocks);
    }
    // Selects a key without going through the debounce timer and drops the messages this causes,
    // so that the next wire() shows only what the test itself does.
    void selectNow(int note)
    {
        window->selectKey(note);
        wire();
    }

};

// --- Construction -------------------------------------------------------------

TEST_F(TambrelTest, BuildsItsPanelsCommandsAndMenus)
{
    Tambrel& w = *window;
    EXPECT_EQ(w.panels(), (QList<AbstractPanel*>{w.selectionPanel(), w.commonPanel(), w.keySelectionPanel(), w.keyPanel(), w.key2Panel()}));
    EXPECT_EQ(w.selectionPanel()->sectionName(), QStringLiteral("Drum:Selection"));
    EXPECT_EQ(w.commonPanel()->sectionName(), QStringLiteral("Drum:Common"));
    ASSERT_NE(w.patchEdit(), nullptr);
    ASSERT_NE(w.keyEdit(), nullptr);
    // Building the window selects no key; that happens in onLoadWindow.
    EXPECT_EQ(w.currentKey(), -1);
    EXPECT_FALSE(w.keyTimer().isActive());

    // Placement after the common panel and the selection panel.
    const QRect sel = w.selectionPanel()->geometry();
    const QRect common = w.commonPanel()->geometry();
    const QRect key2 = w.key2Panel()->geometry();
    EXPECT_EQ(w.commonPanel()->pos(), QPoint(sel.x() + sel.width() + 12, sel.y()));
    EXPECT_EQ(w.keySelectionPanel()->pos(), QPoint(sel.x(), sel.y() + sel.height() + 70));
    // The wave selector stands below the key selector (at the layout's
    // offset when the key selector leaves room for it).
    const QRect keySel = w.keySelectionPanel()->geometry();
    // The larger of two positions wins: the layout's own offset below the common panel, or six
    // pixels under the key selector when that reaches further down. The next check makes sure the
    // two do not overlap.
    EXPECT_EQ(w.keyPanel()->pos(), QPoint(sel.x() + 9, qMax(sel.y() + common.height() + 35, keySel.bottom() + 6)));
    EXPECT_GT(w.keyPanel()->geometry().top(), keySel.bottom());
    EXPECT_EQ(w.key2Panel()->pos(), QPoint(sel.x(), sel.y() + common.height() + 12));
    // As wide as the panels above it: no strip of the window beside it.
    EXPECT_EQ(key2.right(), common.right());
    // The buttons are centred under the selection panel as a strip 234 pixels wide. Button 5 then
    // lies two steps of 79 to the right and one row of 27 down from button 0.
    EXPECT_EQ(w.toolButton(0)->pos(), QPoint(sel.x() + (sel.width() - 234) / 2, sel.y() + sel.height() + 9));
    EXPECT_EQ(w.toolButton(5)->pos(), w.toolButton(0)->pos() + QPoint(2 * 79, 27));
    EXPECT_EQ(w.size(), QSize(sel.width() + common.width() + 40, common.height() + key2.height() + 68));
    // key2 lies beneath the wave selector.
    const QObjectList& kids = w.children();
    // Qt paints sibling widgets in the order of the parent's child list, so the one that comes
    // earlier lies underneath.
    EXPECT_LT(kids.indexOf(w.key2Panel()), kids.indexOf(w.keyPanel()));

    // The id of a paste command is that of its copy command plus 1000. These stay disabled until a
    // copy has filled their clipboard.
    for (int id : {1015, 1016, 1017, 1018, 1020})
        EXPECT_FALSE(enabled(id)) << id;
    // Commands 12 and 13, pasting and swapping a key, are not in this list because they depend on
    // the key clipboard; their state is checked where the window is opened and where a key is
    // copied.
    for (int id : {0, 1, 3, 5, 6, 8, 9, 11, 15, 16, 17, 18, 20, 22, 23, 24, 25, 26, 28, 30, 32, 33})
        EXPECT_TRUE(enabled(id)) << id;
    // The numbering has gaps, and command() answers null for an id in one of them.
    for (int id : {2, 4, 7, 10, 14, 19, 1019, 21, 27, 29, 31})
        EXPECT_EQ(w.command(id), nullptr) << id;
    EXPECT_EQ(w.command(12)->shortcut(), QKeySequence(QKeySequence::Paste));
    EXPECT_EQ(w.command(13)->shortcut(), QKeySequence(QStringLiteral("Ctrl+B")));
    EXPECT_EQ(w.command(25)->shortcut(), QKeySequence(QStringLiteral("Ctrl+M")));
    EXPECT_TRUE(w.command(9)->shortcut().isEmpty());

    // The menus, separators as "|".
    auto itemsOf = [](QMenu* menu) {
        QStringList out;
        for (QAction* a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("|") : a->text());
        return out;
    };
    const QList<QAction*> menus = w.menuBar()->actions();
    ASSERT_EQ(menus.size(), 5);
    QStringList titles;
    for (QAction* m : menus)
        titles << m->text();
    EXPECT_EQ(titles, (QStringList{"&Drum Kit", "&Edit", "&View", "&Setup", "&Help"}));
    EXPECT_EQ(itemsOf(menus[0]->menu()), (QStringList{"&Open from File...", "&Save to File...", "|", "&Receive from Synth", "|", "Store",
                                              "Store &to...", "|", "E&xit"}));
    const QStringList edit = itemsOf(menus[1]->menu());
    EXPECT_EQ(edit, (QStringList{"&Initialize Drum Kit", "|", "Copy Key", "Paste Key", "Swap Key", "|", "&Copy", "&Paste", "|",
                         "Copy Sysex &Message to Clipboard"}));
    // Entry 6 of the Edit menu is the "&Copy" submenu; separators count as entries too.
    EXPECT_EQ(itemsOf(menus[1]->menu()->actions().at(6)->menu()),
        (QStringList{"&Reverb", "&Chorus", "Insert Effect &1", "Insert Effect &2", "|", "Control &Sets"}));
    // Only the first five entries are compared, so what follows the last separator is left open
    // here.
    EXPECT_EQ(itemsOf(menus[3]->menu()).mid(0, 5), (QStringList{"&MIDI Setup...", "Auto&connect", "|", "&Appearance...", "|"}));
    EXPECT_EQ(itemsOf(menus[4]->menu()), (QStringList{"&About", "&Manual"}));
}

TEST_F(TambrelTest, OpensOnKey36AndReadsTheReceiveChannel)
{
    // The key panels are built for the opening key once, not again when
    // the window opens on it.
    const QList<MidiCtrl*> built = window->key2Panel()->controls();
    // Two empty lists would compare equal below and prove nothing, hence the stop here.
    ASSERT_FALSE(built.isEmpty());
    window->onLoadWindow();
    // The lists hold pointers, so this compares the control objects themselves, not just their
    // number or titles.
    EXPECT_EQ(window->key2Panel()->controls(), built);
    EXPECT_EQ(window->currentKey(), 36);
    EXPECT_EQ(window->keyEdit()->value(), 36);
    EXPECT_EQ(window->key2Panel()->title(), QStringLiteral("Drum Key C1"));
    // The panels count keys from note 24, so note 36 has index 12.
    EXPECT_EQ(window->keyPanel()->index(), 12);
    EXPECT_EQ(window->key2Panel()->index(), 12);
    EXPECT_TRUE(enabled(11));
    // Paste and swap need a copied key, and the clipboard is still empty.
    EXPECT_FALSE(enabled(12));
    EXPECT_FALSE(enabled(13));
    // The window does not read the key panels itself; the device asks for
    // the receive channel.
    EXPECT_EQ(wire(), QList<QByteArray>{hexBytes("F0 43 30 7F 00 00 00 0A F7")});
}

// --- Receive ------------------------------------------------------------------

TEST_F(TambrelTest, ReceiveShowsTheKitAndTheKeyShown)
{
    selectNow(36);
    // mo.receive hands the message straight to the emulated instrument. The window does not learn
    // of it, so the values below can only have arrived through the Receive command. In the second
    // message the middle address byte 0C is key index 12.
    mo.receive(hexBytes("F0 43 10 7F 00 46 00 00 55 F7"));             // volume
    mo.receive(hexBytes("F0 43 10 7F 00 48 0C 00 30 F7"));             // key 36 coarse
    rig.forget();
    trigger(Tambrel::Receive);
    EXPECT_EQ(wire(), QList<QByteArray>{request(0x2F00)});
    EXPECT_EQ(window->selectionPanel()->getStringEdit(QStringLiteral("Name"))->text().trimmed(), QStringLiteral("Init Drum"));
    EXPECT_EQ(window->commonPanel()->getEdit(QStringLiteral("Volume"))->value(), 0x55);
    EXPECT_EQ(window->key2Panel()->getEdit(QStringLiteral("Coarse"))->value(), 0x30);
    // The kit's name joins category and name with a colon; the file name proposed on saving uses a
    // space instead.
    EXPECT_EQ(window->drumKitName(), window->selectionPanel()->getEdit(QStringLiteral("Cat"))->text() + QStringLiteral(":Init Drum"));
}

TEST_F(TambrelTest, RefusedReceiveSwitchesToVoiceModeAndFallsBack)
{
    // Each row sets whether the window asks before it switches modes, what the user answers, and
    // whether the fault outlasts the first request. Without the question the switch happens
    // anyway, so "answer" matters only where "confirm" is set.
    struct Case {
        bool confirm;
        bool answer;
        bool twice;     // the second request is refused too
        int requests;
        const char* name;
    } cases[] = {
        {false, true, false, 2, "no question, one retry"},
        {true, false, false, 1, "asked, No"},
        {true, true, false, 2, "asked, Yes"},
        {false, true, true, 2, "refused twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->setConfirmModeSwitch(c.confirm);
        int asked = 0;
        ModalHook::Scope hook([&](const ModalQuestion& q) {
            if (q.kind == ModalKind::YesNo && q.text == QLatin1String("Do you want to switch to Voice mode?"))
                ++asked;
            // The answer 1 means Yes and 0 means No.
            return ModalAnswer(c.answer ? 1 : 0);
        });
        // Every case starts from mode 3, because the one before may have left the instrument in
        // mode 0. The message of this setup is drained before the receive.
        mo.receive(hexBytes("F0 43 10 7F 00 0A 00 01 03 F7")); // song mode
        wire();
        // With the last argument false the fault swallows one request and is gone; with true it
        // stays until clearFault.
        mo.injectFault(MoEmulator::Fault::NoReply, 0, c.twice);
        window->MidiReceive();
        mo.clearFault();
        const QList<QByteArray> sent = wire();
        EXPECT_EQ(asked, c.confirm ? 1 : 0);
        // The expected list grows with the case. A plain retry gives request, switch to mode 0,
        // request. A second refusal adds one more mode switch, which comes before the fallback
        // selection. Answering No leaves the first request alone.
        QList<QByteArray> expected{request(0x2F00)};
        if (c.requests == 2)
            expected << hexBytes("F0 43 10 7F 00 0A 00 01 00 F7") << request(0x2F00);
        if (c.twice)
            expected << hexBytes("F0 43 10 7F 00 0A 00 01 00 F7");
        // The fallback selection sends the first user kit's program change.
        EXPECT_EQ(sent.mid(0, expected.size()), expected);
        if (c.twice) {
            EXPECT_EQ(window->patchEdit()->patch(), Patch(static_cast<unsigned short>(0x3F28), 0));
        }
        // Mode 0 if the switch was sent, otherwise still the song mode set above.
        EXPECT_EQ(mo.mode(), c.requests == 2 ? 0 : 3);
    }
}

TEST_F(TambrelTest, PatchChangeFromTheInstrumentReReadsWhateverThePatch)
{
    // Both calls pass the same patch and differ only in the source. A change reported by the
    // instrument reads the kit even when it names the patch already given, while a replayed one
    // puts nothing on the cable.
    window->OnPatchChange(Patch(static_cast<unsigned short>(0x3F08), 3), MidiSourceInstrument);
    EXPECT_EQ(wire(), QList<QByteArray>{request(0x2F00)});
    window->OnPatchChange(Patch(static_cast<unsigned short>(0x3F08), 3), MidiSourceReplay);
    EXPECT_TRUE(wire().isEmpty());
}

// --- Parameters -----------------------------------------------------------------

TEST_F(TambrelTest, ControlsSendTheirParameterChange)
{
    trigger(Tambrel::Receive);
    selectNow(36);
    // Values above 127 travel as two seven-bit bytes, high part first: 200 is 1 * 128 + 72, sent
    // as 01 48, and 0x3C1 is 7 * 128 + 65, sent as 07 41. In the addresses of the key panels the
    // middle byte is the key index, 0C for note 36.
    struct Case {
        Panel* panel;
        const char* title;
        int value;
        const char* bytes;
    } cases[] = {
        {window->commonPanel(), "Volume", 100, "F0 43 10 7F 00 46 00 00 64 F7"},
        {window->commonPanel(), "Tempo", 200, "F0 43 10 7F 00 46 70 28 01 48 F7"},
        {window->key2Panel(), "Coarse", 0x50, "F0 43 10 7F 00 48 0C 00 50 F7"},
        {window->key2Panel(), "Cutoff", 200, "F0 43 10 7F 00 49 0C 01 01 48 F7"},
        {window->keyPanel(), "&Wave", 0x3C1, "F0 43 10 7F 00 47 0C 06 07 41 F7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        MidiEdit* e = c.panel->getEdit(QString::fromLatin1(c.title));
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(e->changeValue(c.value));
        EXPECT_EQ(wire(), QList<QByteArray>{hexBytes(c.bytes)});
    }
    // Reading the value back shows that the instrument took the message, not merely that it was
    // sent.
    EXPECT_EQ(mo.parameter(0x480C00), 0x50);
    // A control no source vouches for is shown disabled and sends nothing.
    MidiEdit* level = window->key2Panel()->getEdit(QStringLiteral("Level"));
    ASSERT_NE(level, nullptr);
    EXPECT_FALSE(level->isEnabled());
    EXPECT_FALSE(level->changeValue(3));
    EXPECT_TRUE(wire().isEmpty());
}

TEST_F(TambrelTest, TheGeneralDialogShowsTheReceivedKitVolumeAndStepsFromIt)
{
    MidiButton* general = window->commonPanel()->getButton(QStringLiteral("&General..."));
    ASSERT_NE(general, nullptr);
    // The two volumes cover a step that has room above it and one at the top of the range. From
    // 100 one click sends 65 hex, which is 101; from 127 it sends nothing and every view stays at
    // 127.
    struct Case {
        int volume;
        QList<QByteArray> sent; // by one click on the up arrow
        int after;
    } cases[] = {
        {100, {hexBytes("F0 43 10 7F 00 46 00 00 65 F7")}, 101},
        {127, {}, 127}, // at the top: nothing to step to
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        // The volume is written as two hex digits padded with zero, so 100 becomes 64 in the
        // message.
        mo.receive(hexBytes(QStringLiteral("F0 43 10 7F 00 46 00 00 %1 F7").arg(c.volume, 2, 16, QLatin1Char('0')).toLatin1().constData()));
        trigger(Tambrel::Receive);
        wire();
        // Opened after the receive: it shows the received kit at once,
        // asking the instrument nothing.
        ASSERT_TRUE(general->open());
        PanelDlg* dlg = window->commonPanel()->lastDialog();
        ASSERT_NE(dlg, nullptr);
        EXPECT_TRUE(wire().isEmpty());
        MidiEdit* volume = dlg->panel()->getEdit(QStringLiteral("Volume"));
        ASSERT_NE(volume, nullptr);
        EXPECT_EQ(volume->value(), c.volume);
        EXPECT_EQ(volume->spinBox()->text(), QString::number(c.volume));
        volume->spinBox()->stepUp();
        EXPECT_EQ(wire(), c.sent);
        EXPECT_EQ(mo.parameter(0x460000), c.after);
        // The dialog and the common panel show the same parameter, so a step in the dialog has to
        // move the panel's control as well.
        EXPECT_EQ(window->commonPanel()->getEdit(QStringLiteral("Volume"))->value(), c.after);
        dlg->close();
        EmulatorRig::settle();
    }
    // Opened again later, it shows what the window sent since the receive.
    ASSERT_TRUE(general->open());
    EXPECT_EQ(window->commonPanel()->lastDialog()->panel()->getEdit(QStringLiteral("Volume"))->value(), 127);
    window->commonPanel()->lastDialog()->close();
}

TEST_F(TambrelTest, BeforeAnyReceiveTheGeneralDialogAsksAndAnUnansweredVolumeStaysBlankAndSilent)
{
    // The fault is set to last, so that a repeated question would also go unanswered and show up
    // in the list of messages.
    mo.injectFault(MoEmulator::Fault::NoReply, 0, true);
    MidiButton* general = window->commonPanel()->getButton(QStringLiteral("&General..."));
    ASSERT_NE(general, nullptr);
    ASSERT_TRUE(general->open());
    PanelDlg* dlg = window->commonPanel()->lastDialog();
    ASSERT_NE(dlg, nullptr);
    // One question, unanswered: the instrument is not asked the rest.
    EXPECT_EQ(wire(), QList<QByteArray>{parameterRequest(0x460000)});
    MidiEdit* volume = dlg->panel()->getEdit(QStringLiteral("Volume"));
    ASSERT_NE(volume, nullptr);
    // A value of -1 stands for "not read yet" and is shown as an empty field.
    EXPECT_EQ(volume->value(), -1);
    EXPECT_EQ(volume->spinBox()->text(), QString());
    // Counting up from -1 would give 0, and sending that would silence a kit whose volume is
    // really 127.
    volume->spinBox()->stepUp();
    EXPECT_TRUE(wire().isEmpty()) << "nothing is sent for a value never read";
    EXPECT_EQ(mo.parameter(0x460000), 127);
    dlg->close();
    mo.clearFault();
}

// --- Key selection ---------------------------------------------------------------

TEST_F(TambrelTest, NotesFromTheInstrumentAreDebounced)
{
    selectNow(36);
    auto note = [&](int n) { window->OnMidiMessage(MidiMessage::noteOn(9, n, 100), MidiSourceInstrument); };
    // Each note restarts the 350 ms wait. The notes fall at 0, 100 and 300 ms, so the key is due
    // at 650. Nothing may happen at 649, although the first note is then long past its own 350,
    // and the last of the two notes at 300 ms decides.
    note(38);
    time.clock.advance(100);
    note(40);
    time.clock.advance(200);
    note(41);
    note(40);
    time.clock.advance(349);
    EXPECT_EQ(window->currentKey(), 36);
    EXPECT_TRUE(wire().isEmpty());
    time.clock.advance(1);
    EXPECT_EQ(window->currentKey(), 40);
    EXPECT_FALSE(window->keyTimer().isActive());
    EXPECT_EQ(window->key2Panel()->title(), QStringLiteral("Drum Key E1"));
    const QList<QByteArray> reads = wire();
    // One read of key 40: its wave memory, the wave, then key2's bound
    // parameters, each asked once.
    ASSERT_FALSE(reads.isEmpty());
    // Key 40 has index 40 - 24 = 16, which is the 10 in the middle of each address. Offset 01 is
    // the wave memory and 06 the wave.
    EXPECT_EQ(reads.first(), hexBytes("F0 43 30 7F 00 47 10 01 F7"));
    EXPECT_EQ(reads.at(1), hexBytes("F0 43 30 7F 00 47 10 06 F7"));
    QList<QByteArray> unique;
    for (const QByteArray& r : reads) {
        EXPECT_TRUE(isParameterRequest(r));
        // Byte 6 is the middle address byte, so this shows that no request concerns another key.
        EXPECT_EQ(quint8(r.at(6)), 0x10) << hexText(r).toStdString();
        EXPECT_FALSE(unique.contains(r));
        unique << r;
    }
    // The two wave requests and 13 more for the second key panel.
    EXPECT_EQ(reads.size(), 2 + 13);

    // The key already shown: nothing.
    note(40);
    time.clock.advance(400);
    EXPECT_TRUE(wire().isEmpty());
    EXPECT_EQ(window->currentKey(), 40);
}

TEST_F(TambrelTest, NotesOutsideTheKitEmptyTheKeyPanels)
{
    selectNow(36);
    // The kit runs from note 24 to note 96, so one of these lies below it and one above.
    for (int n : {10, 100}) {
        SCOPED_TRACE(n);
        window->OnMidiMessage(MidiMessage::noteOn(0, n, 64), MidiSourceInstrument);
        time.clock.advance(350);
        // The current key follows the note even outside the kit. It is the panel's index that
        // turns to -1, which unbinds the controls and leaves nothing to read.
        EXPECT_EQ(window->currentKey(), n);
        EXPECT_EQ(window->key2Panel()->title(), QStringLiteral("Drum Key ") + ItemList::noteName(n));
        EXPECT_EQ(window->keyPanel()->index(), -1);
        MidiEdit* wave = window->keyPanel()->getEdit(QStringLiteral("&Wave"));
        ASSERT_NE(wave, nullptr);
        EXPECT_FALSE(wave->isBound());
        EXPECT_EQ(wave->value(), -1);
        EXPECT_TRUE(wire().isEmpty());
        // The key commands do nothing without a key.
        trigger(Tambrel::CopyKey);
        EXPECT_TRUE(wire().isEmpty());
    }
    // A note inside the kit binds the panels again and reads the key, so the empty state does not
    // stick.
    window->OnMidiMessage(MidiMessage::noteOn(0, 36, 64), MidiSourceInstrument);
    time.clock.advance(350);
    EXPECT_EQ(window->currentKey(), 36);
    EXPECT_EQ(window->keyPanel()->index(), 12);
    EXPECT_FALSE(wire().isEmpty());
}

TEST_F(TambrelTest, OnScreenChoiceWaits500AndANoteReplacesIt)
{
    selectNow(36);
    MidiEdit* selector = window->keyEdit();
    ASSERT_TRUE(selector->changeValue(50));
    EXPECT_EQ(window->keyTimer().interval(), 500);
    time.clock.advance(499);
    EXPECT_EQ(window->currentKey(), 36);
    time.clock.advance(1);
    EXPECT_EQ(window->currentKey(), 50);
    wire();

    // The choice of 52 would be due at 500 ms. The note at 200 ms takes its place with its own 350
    // and is due at 550. That key 50 is still current at 549 shows that the earlier wait was
    // dropped and did not fire on its own.
    ASSERT_TRUE(selector->changeValue(52));
    time.clock.advance(200);
    window->OnMidiMessage(MidiMessage::noteOn(3, 60, 1), MidiSourceInstrument);
    EXPECT_EQ(window->pendingKey(), 60);
    time.clock.advance(349);
    EXPECT_EQ(window->currentKey(), 50);
    time.clock.advance(1);
    EXPECT_EQ(window->currentKey(), 60);
    EXPECT_EQ(selector->value(), 60);
    // Note-offs and other messages select nothing.
    window->OnMidiMessage(MidiMessage(0x80, 62, 0), MidiSourceInstrument);
    // In MIDI a note-on with velocity 0 counts as a note-off.
    window->OnMidiMessage(MidiMessage::noteOn(0, 62, 0), MidiSourceInstrument);
    EXPECT_FALSE(window->keyTimer().isActive());
}

TEST_F(TambrelTest, TheKeyboardPictureChoosesKeysAndFollowsTheNotesPlayed)
{
    selectNow(36);
    window->show();
    // The window is shown and its events are handled first, so that the keyboard has its final
    // size when the test asks where its keys are.
    QCoreApplication::processEvents();
    PianoKeyboard* keys = window->keyEdit()->keyboard();
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->firstNote(), 24);
    EXPECT_EQ(keys->lastNote(), 96);
    EXPECT_EQ(keys->low(), 36);
    wire();
    // A drag along the keys from D1 to A1 reads the last key only, 500 ms
    // after the drag reached it.
    QTest::mousePress(keys, Qt::LeftButton, Qt::NoModifier, keys->keyRect(38).center());
    for (int note : {40, 41, 43, 45}) {
        // The event is built by hand with no button changing but the left one held down, which is
        // what makes the move a drag.
        QMouseEvent move(QEvent::MouseMove, keys->keyRect(note).center(), keys->mapToGlobal(keys->keyRect(note).center()), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(keys, &move);
        time.clock.advance(100);
    }
    QTest::mouseRelease(keys, Qt::LeftButton, Qt::NoModifier, keys->keyRect(45).center());
    // The picture follows the mouse at once, while the selected key stays at 36 until the wait is
    // over.
    EXPECT_EQ(keys->low(), 45);
    EXPECT_EQ(window->currentKey(), 36);
    EXPECT_TRUE(wire().isEmpty());
    // The drag reached key 45 at 300 ms and the loop's last step used up 100 of the 500, so 400
    // remain. A mouse release that restarted the wait would push the key to 900 ms and fail the
    // check below.
    time.clock.advance(400);
    EXPECT_EQ(window->currentKey(), 45);
    EXPECT_EQ(window->key2Panel()->title(), QStringLiteral("Drum Key A1"));
    const QList<QByteArray> reads = wire();
    ASSERT_FALSE(reads.isEmpty());
    EXPECT_EQ(reads.first(), hexBytes("F0 43 30 7F 00 47 15 01 F7")); // key index 21
    // A note played on the instrument moves the picture's key with it.
    window->OnMidiMessage(MidiMessage::noteOn(9, 50, 100), MidiSourceInstrument);
    time.clock.advance(350);
    EXPECT_EQ(window->currentKey(), 50);
    EXPECT_EQ(keys->low(), 50);
    EXPECT_EQ(keys->high(), 50);
}

TEST_F(TambrelTest, AKeyChosenDuringTheKeyPanelsReadWaitsForIt)
{
    selectNow(36);
    // The instrument answers slowly; a note arrives while key 40 is read
    // and falls due before that read is over.
    mo.setLatency(100);
    window->OnMidiMessage(MidiMessage::noteOn(0, 40, 64), MidiSourceInstrument);
    time.clock.scheduleIn(350 + 150, [&] { window->OnMidiMessage(MidiMessage::noteOn(0, 45, 64), MidiSourceInstrument); });
    time.clock.advance(350);
    // Long enough for both reads, which need some 3000 ms of answers plus the cable time.
    time.clock.advance(5000);
    EXPECT_EQ(window->currentKey(), 45);
    EXPECT_EQ(window->keyPanel()->index(), 45 - 24);
    EXPECT_EQ(window->key2Panel()->getEdit(QStringLiteral("Coarse"))->value(), 0x40);
    // Key 40 was read to the end before key 45 was read.
    QList<int> keys;
    for (const QByteArray& r : wire())
        keys << quint8(r.at(6));
    ASSERT_EQ(keys.size(), 2 * 15);
    // The first half must concern index 0x10 only and the second 0x15 only. A read that started
    // inside the other would mix the two.
    EXPECT_EQ(keys.mid(0, 15), QList<int>(15, 0x10));
    EXPECT_EQ(keys.mid(15), QList<int>(15, 0x15));
}

TEST_F(TambrelTest, WaveMemorySwitchesTheWaveList)
{
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("user.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The list has to exist in the device before the window can switch to it, so a small one is
    // loaded from a file.
    ini.write("[UserWaveList]\r\nHex=1\r\nSize=2\r\nTotal=2\r\n0=0000,User 1\r\n1=0001,User 2\r\n");
    ini.close();
    ASSERT_TRUE(motif.loadIni(ini.fileName()));

    selectNow(36);
    MidiEdit* wave = window->keyPanel()->getEdit(QStringLiteral("&Wave"));
    ASSERT_NE(wave, nullptr);
    ASSERT_NE(wave->items().table(), nullptr);
    EXPECT_EQ(wave->items().table(), motif.getTable(QStringLiteral("DrumWaveList")));
    // The rows build on one another. Wave memory 2 brings up the user list, which must then
    // survive a 1 and also a 0 meant for key index 13, until a 0 for the key shown brings the drum
    // list back.
    struct Case {
        const char* message;
        const char* table;
    } cases[] = {
        {"F0 43 10 7F 00 47 0C 01 02 F7", "UserWaveList"},
        {"F0 43 10 7F 00 47 0C 01 01 F7", "UserWaveList"}, // 1 leaves it
        {"F0 43 10 7F 00 47 0D 01 00 F7", "UserWaveList"}, // another key
        {"F0 43 10 7F 00 47 0C 01 00 F7", "DrumWaveList"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        MotifSysex m = MotifSysex::fromBytes(hexBytes(c.message));
        window->OnSysex(&m, MidiSourceInstrument);
        EXPECT_EQ(wave->items().table(), motif.getTable(QString::fromLatin1(c.table)));
    }
    // A received kit sets the list of the key shown from its first block.
    QList<QByteArray> blocks = mo.slot(0x2F00);
    const QByteArray first = blockAt(blocks, 0x470C00);
    QByteArray data = dataOf(first);
    // Byte 1 of this block is the parameter at 0x470C01, the same one the messages above
    // addressed. The rows ended on the drum list, so the switch to the user list must come from
    // the received kit.
    data[1] = 2;
    blocks.replace(blocks.indexOf(first), block(0x470C00, data));
    mo.setSlot(0x2F00, blocks);
    window->MidiReceive();
    EXPECT_EQ(wave->items().table(), motif.getTable(QStringLiteral("UserWaveList")));
}

// --- Clipboards ------------------------------------------------------------------

TEST_F(TambrelTest, CopyPasteAndSwapKeysMoveTheWholeKit)
{
    markKey(12, 1);   // note 36
    markKey(16, 40);  // note 40
    // The kit as it stood after both keys were marked; all expected kits below are derived from
    // it.
    const QList<QByteArray> before = mo.slot(0x2F00);
    selectNow(36);
    EXPECT_FALSE(enabled(12));
    trigger(Tambrel::CopyKey);
    // There is no request for a single key here: the copy reads the whole edit buffer and keeps
    // the five blocks of the key shown.
    EXPECT_EQ(wire(), QList<QByteArray>{request(0x2F00)});
    EXPECT_TRUE(enabled(12));
    EXPECT_TRUE(enabled(13));
    for (int kind = 0; kind < 5; ++kind)
        EXPECT_EQ(window->keyClipboard().block(kind).bytes(), blockAt(before, unsigned(DRUM_KEY_PART(12, kind))));

    // Paste into key 41: the whole kit goes back with key 41's blocks
    // replaced, then it is read again.
    selectNow(41);
    EXPECT_TRUE(enabled(12));
    trigger(Tambrel::PasteKey);
    QList<QByteArray> sent = wire();
    // One request for the current kit, then 375 messages of the kit itself (header, 373 blocks and
    // footer), then one request for the re-read. The footer is therefore at position 375.
    ASSERT_EQ(sent.size(), 1 + 375 + 1);
    EXPECT_EQ(sent.first(), request(0x2F00));
    EXPECT_EQ(sent.at(1), header(0x2F00));
    EXPECT_EQ(sent.at(375), footer(0x2F00));
    EXPECT_EQ(sent.last(), request(0x2F00));
    // The expected kit keeps the order of its blocks. Each of the five blocks of index 17, note
    // 41, is replaced in its place by one with the same address, the data of index 12 and a
    // checksum to match.
    QList<QByteArray> expected = before;
    for (int kind = 0; kind < 5; ++kind) {
        const unsigned int a = unsigned(DRUM_KEY_PART(17, kind));
        const QByteArray copied = block(a, dataOf(blockAt(before, unsigned(DRUM_KEY_PART(12, kind)))));
        expected.replace(expected.indexOf(blockAt(before, a)), copied);
    }
    EXPECT_EQ(sent.mid(2, 373), expected);
    EXPECT_EQ(mo.slot(0x2F00), expected);
    // The clipboard now carries the key it was pasted to.
    EXPECT_EQ(window->keyClipboard().position(), 17);

    // Swap with key 40: 40 takes the clipboard, 41 (the clipboard's
    // position) takes 40's former data; the blocks interleave.
    selectNow(40);
    trigger(Tambrel::SwapKey);
    sent = wire();
    ASSERT_EQ(sent.size(), 377);
    QList<QByteArray> swapped = expected;
    for (int kind = 0; kind < 5; ++kind) {
        const unsigned int at40 = unsigned(DRUM_KEY_PART(16, kind));
        const unsigned int at41 = unsigned(DRUM_KEY_PART(17, kind));
        // After the paste the clipboard holds what key 41 now contains, so key 40 takes its data
        // from there. Key 40's own data is read from "before", because the paste did not touch it.
        swapped.replace(swapped.indexOf(blockAt(expected, at40)), block(at40, dataOf(blockAt(expected, at41))));
        swapped.replace(swapped.indexOf(blockAt(expected, at41)), block(at41, dataOf(blockAt(before, at40))));
    }
    EXPECT_EQ(mo.slot(0x2F00), swapped);
    // The swap leaves the clipboard's position where the paste had put it.
    EXPECT_EQ(window->keyClipboard().position(), 17);
}

TEST_F(TambrelTest, SwapWithTheClipboardsOwnKeyKeepsItsData)
{
    markKey(12, 7);
    const QList<QByteArray> before = mo.slot(0x2F00);
    selectNow(36);
    trigger(Tambrel::CopyKey);
    wire();
    // The key shown and the clipboard's position are both index 12 here, so both halves of the
    // swap aim at the same five blocks. The kit is sent in full all the same and must come back
    // unchanged.
    trigger(Tambrel::SwapKey);
    EXPECT_EQ(wire().size(), 377);
    EXPECT_EQ(mo.slot(0x2F00), before);
}

TEST_F(TambrelTest, KeyOperationsWhenTheInstrumentIsSilent)
{
    window->setConfirmModeSwitch(false); // the fallback's own timing, without the question
    selectNow(36);
    // This copy succeeds, so that the clipboard has contents which the failing operations later
    // could damage.
    trigger(Tambrel::CopyKey);
    wire();
    // A paste whose request times out sends nothing but re-reads all the
    // same; a swap neither sends nor re-reads; a copy keeps the clipboard.
    const QByteArray kept = window->keyClipboard().block(0).bytes();
    mo.injectFault(MoEmulator::Fault::NoReply, 0, true);
    selectNow(40);
    qint64 start = time.clock.nowUs();
    trigger(Tambrel::PasteKey);
    const qint64 took = time.clock.nowUs() - start;
    QList<QByteArray> sent = wire();
    // The time-outs and the mode switches' 350 ms, and the cable time of
    // every message that is not a request (a request's own time runs
    // within its time-out).
    qint64 onWire = 0;
    for (const QByteArray& m : sent)
        if (m != request(0x2F00))
            onWire += cableUs(m);
    // The paste waits 3000 ms for the kit. The re-read then waits 3500, switches modes with 350,
    // waits 3500 for its second try and switches once more with 350: 10700 ms in all, here in
    // microseconds.
    EXPECT_EQ(took, (3000 + 3500 + 350 + 3500 + 350) * 1000 + onWire);
    // The first request belongs to the paste and the second to the re-read. Nothing of a kit goes
    // out between them.
    EXPECT_EQ(sent.first(), request(0x2F00));
    EXPECT_EQ(sent.at(1), request(0x2F00));
    // From here on "start" holds milliseconds, where the measurement above used microseconds.
    start = time.clock.now();
    trigger(Tambrel::SwapKey);
    EXPECT_EQ(time.clock.now() - start, 3000);
    EXPECT_EQ(wire(), QList<QByteArray>{request(0x2F00)});
    trigger(Tambrel::CopyKey);
    EXPECT_EQ(wire(), QList<QByteArray>{request(0x2F00)});
    EXPECT_EQ(window->keyClipboard().block(0).bytes(), kept);
    mo.clearFault();
}

TEST_F(TambrelTest, InsertEffectsShareOneClipboard)
{
    // Gives the first insertion effect a type and a parameter value to tell it from the second, so
    // that a paste of the wrong block would be noticed.
    mo.receive(hexBytes("F0 43 10 7F 00 46 03 00 09 40 F7"));
    mo.receive(hexBytes("F0 43 10 7F 00 46 03 0C 00 33 F7"));
    const QByteArray insA = blockAt(mo.slot(0x2F00), 0x460300);
    wire();
    trigger(Tambrel::CopyInsertA);
    EXPECT_EQ(wire(), QList<QByteArray>{request(0x2F00)});
    // Copying the first effect enables pasting into either of them, while the reverb's paste
    // command stays disabled.
    EXPECT_TRUE(enabled(1017));
    EXPECT_TRUE(enabled(1018));
    EXPECT_FALSE(enabled(1015));
    // Command 1018 pastes into the second insertion effect, although the data was copied from the
    // first.
    trigger(1018);
    const QList<QByteArray> sent = wire();
    ASSERT_EQ(sent.size(), 377);
    // The block keeps the address of its target and takes over the data alone. The source block is
    // checked next and must be as it was.
    EXPECT_EQ(blockAt(mo.slot(0x2F00), 0x460400), block(0x460400, dataOf(insA)));
    EXPECT_EQ(blockAt(mo.slot(0x2F00), 0x460300), insA);
    // The type fills two addresses, one byte in each.
    EXPECT_EQ(mo.parameter(0x460400), 0x09);
    EXPECT_EQ(mo.parameter(0x460401), 0x40);
}

TEST_F(TambrelTest, EffectClipboardTimeOuts)
{
    struct Case {
        int copy;
        int copyWait;
    } cases[] = {{Tambrel::CopyReverb, 3500}, {Tambrel::CopyChorus, 3500}, {Tambrel::CopyControlSets, 3000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copy);
        // This fault swallows one request only. The first copy therefore times out and leaves its
        // paste command disabled, and the second one, sent without further preparation, succeeds.
        mo.injectFault(MoEmulator::Fault::NoReply);
        qint64 start = time.clock.now();
        trigger(c.copy);
        EXPECT_EQ(time.clock.now() - start, c.copyWait);
        EXPECT_FALSE(enabled(c.copy + 1000));
        trigger(c.copy);
        EXPECT_TRUE(enabled(c.copy + 1000));
        wire();
        mo.injectFault(MoEmulator::Fault::NoReply);
        start = time.clock.now();
        // All three pastes wait 3500 ms, also the one for the control sets, whose copy waits 3000.
        trigger(c.copy + 1000);
        EXPECT_EQ(time.clock.now() - start, 3500);
        // A failed paste sends nothing and does not re-read.
        EXPECT_EQ(wire(), QList<QByteArray>{request(0x2F00)});
    }
}

// --- Initialise, store, files ------------------------------------------------------

TEST_F(TambrelTest, InitializeSendsTheInitialKitThenReReads)
{
    // Moves the volume away from its initial value, so that 0x7F at the end can only come from the
    // initial kit.
    mo.receive(hexBytes("F0 43 10 7F 00 46 00 00 11 F7"));
    wire();
    trigger(Tambrel::Initialize);
    const QList<QByteArray> sent = wire();
    ASSERT_EQ(sent.size(), 375 + 1);
    EXPECT_EQ(sent.first(), header(0x2F00));
    EXPECT_EQ(sent.at(374), footer(0x2F00));
    EXPECT_EQ(sent.last(), request(0x2F00));
    QList<QByteArray> init;
    for (int i = 0; i < motif.drumInit().count(); ++i)
        init << motif.drumInit().at(i)->bytes();
    // The blocks must match the device's initial kit in content and in order; header and footer
    // surround them and are checked above.
    EXPECT_EQ(sent.mid(1, 373), init);
    EXPECT_EQ(window->commonPanel()->getEdit(QStringLiteral("Volume"))->value(), 0x7F);
}

TEST_F(TambrelTest, ASendOfMoreThanASecondShowsItsProgress)
{
    // A drum kit takes about 2.6 s over a 5-pin cable: its progress shows,
    // without Cancel (a kit is never cut inside). A voice takes half a
    // second and shows nothing; at USB speed neither does the kit.
    struct Case {
        const char* what;
        TransmitPacing pacing;
        std::function<void()> send;
        qint64 wireUs;
        bool shown;
    } cases[] = {
        {"drum kit", TransmitPacing::cable(), [&] { trigger(Tambrel::Initialize); }, cableUs(framed(0x2F00, mo.slot(0x2F00))), true},
        {"voice", TransmitPacing::cable(), [&] { motif.initVoice(0x0F00); }, cableUs(framed(0x0F00, mo.slot(0x0F00))), false},
        {"drum kit over USB", TransmitPacing::usb(), [&] { trigger(Tambrel::Initialize); }, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        motif.setPacing(c.pacing);
        // Sender and emulator have to agree on the speed, so the emulator's wire rate is set along
        // with the pacing, to 0 when the device sends at USB speed.
        mo.setWireRate(c.pacing.mode() == TransmitPacing::Cable ? MoEmulator::CableRate : 0);
        const qint64 start = time.clock.nowUs();
        struct Seen {
            bool shown = false;
            QString title, label;
            int position = -1, steps = -1;
            bool cancel = true;
        };
        // A quarter and three quarters into the send, and at 400 ms.
        QMap<qint64, Seen> seenAt;
        // The samples are planned before the send starts and run while it is under way, because
        // the virtual clock moves on during the send. For the USB case the first two times are
        // both 0.
        for (qint64 at : {c.wireUs / 4, c.wireUs * 3 / 4, qint64(400 * 1000)})
            time.clock.scheduleUs(start + at, [&, at] {
                Seen s;
                // The dialog is looked for among the application's top-level windows, as the send
                // gives no handle to it.
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* dlg = qobject_cast<ProgressDlg*>(w); dlg && dlg->isVisible()) {
                        s.shown = true;
                        s.title = dlg->windowTitle();
                        s.label = dlg->labelText();
                        s.position = dlg->position();
                        s.steps = dlg->maximum();
                        // Cancel would be the dialog's push button, so finding none means that it
                        // cannot be cancelled.
                        s.cancel = dlg->findChild<QPushButton*>() != nullptr;
                    }
                seenAt[at] = s;
            });
        c.send();
        wire();
        // A short send is over before 400 ms, so the clock has to run on for the last sample to be
        // taken.
        EmulatorRig::settle(500);
        const QList<Seen> seen = {seenAt.value(c.wireUs / 4), seenAt.value(c.wireUs * 3 / 4), seenAt.value(400 * 1000)};
        // The map is keyed by time. With a wire time of 0 the quarter and the three-quarter sample
        // share one key, which leaves two entries instead of three.
        ASSERT_EQ(seenAt.size(), c.wireUs ? 3 : 2);
        if (c.shown) {
            for (int i = 0; i < 2; ++i) {
                EXPECT_TRUE(seen.at(i).shown) << i;
                EXPECT_EQ(seen.at(i).title, QStringLiteral("Transmit"));
                EXPECT_EQ(seen.at(i).label, QStringLiteral("Sending to the instrument (%1 s)...").arg(double(c.wireUs) / 1e6, 0, 'f', 1));
                EXPECT_EQ(seen.at(i).steps, 375);
                EXPECT_FALSE(seen.at(i).cancel);
            }
            // It follows the messages as they go.
            EXPECT_GT(seen.at(0).position, 80);
            EXPECT_LT(seen.at(0).position, 110);
            EXPECT_GT(seen.at(1).position, 270);
            EXPECT_LT(seen.at(1).position, 300);
        } else {
            for (const Seen& s : seen)
                EXPECT_FALSE(s.shown);
        }
        EXPECT_EQ(ProgressDlg::openCount(), 0);
    }
}

TEST_F(TambrelTest, StoreIntoAUserSlot)
{
    mo.receive(hexBytes("F0 43 10 7F 00 46 70 00 42 F7")); // name "Bnit Drum "
    wire();
    QStringList questions;
    int answer = 1;
    ModalHook::Scope hook([&](const ModalQuestion& q) {
        questions << q.text;
        return ModalAnswer(answer);
    });
    Patch chosen;
    // The chooser stands in for the slot menu and returns "chosen" by reference to the local
    // variable, so the test can change the answer between commands. As long as it is a default
    // Patch, it acts as a cancelled menu.
    BankMenu::setChooser([&](const BankSet&, Patch) { return chosen; });

    // Cancelled slot menu, then No: nothing is sent.
    trigger(Tambrel::StoreTo);
    EXPECT_TRUE(wire().isEmpty());
    EXPECT_TRUE(questions.isEmpty());
    chosen = Patch(static_cast<unsigned short>(0x3F28), 5);
    answer = 0;
    trigger(Tambrel::StoreTo);
    EXPECT_TRUE(wire().isEmpty());
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.first(), QStringLiteral("Overwrite ") + motif.printPatch(chosen, 3) + QStringLiteral("?"));

    answer = 1;
    // Taken before the command, to compare with both the blocks sent and the slot stored.
    const QList<QByteArray> kit = mo.slot(0x2F00);
    trigger(Tambrel::StoreTo);
    const QList<QByteArray> sent = wire();
    // The chooser refers to a local variable of this test, so it is removed before the assertion
    // below can leave the function.
    BankMenu::setChooser(nullptr);
    ASSERT_EQ(sent.size(), 1 + 375 + 1);
    EXPECT_EQ(sent.first(), request(0x2F00));
    // The header addresses the slot: 28 is the low byte of bank 0x3F28 and 05 the program. The
    // checksum brings the sum to a multiple of 128: 0E + 28 + 05 is 3B, and 80 - 3B gives 45. The
    // footer's 0F makes it 44.
    EXPECT_EQ(sent.at(1), hexBytes("F0 43 00 7F 00 00 00 0E 28 05 45 F7"));
    EXPECT_EQ(sent.mid(2, 373), kit);
    EXPECT_EQ(sent.at(375), hexBytes("F0 43 00 7F 00 00 00 0F 28 05 44 F7"));
    EXPECT_EQ(sent.last(), hexBytes("F0 43 00 7F 00 00 00 11 00 00 6F F7"));
    EXPECT_EQ(mo.storedSlot(0x2805), kit);
    EXPECT_EQ(window->patchEdit()->patch(), chosen);
    // Store goes to the patch shown, asking only to overwrite it.
    questions.clear();
    trigger(Tambrel::Store);
    EXPECT_EQ(questions.size(), 1);
    // The second store is the one from the Store command, which did not need the slot menu.
    EXPECT_EQ(mo.storeCount(), 2);
}

TEST_F(TambrelTest, SaveAndOpenAFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kit.drm"));
    QString proposed, filter;
    // Both file dialogs answer with the same path, so the file saved is the one opened later.
    ModalHook::Scope hook([&](const ModalQuestion& q) {
        if (q.kind == ModalKind::FileSave) {
            proposed = q.start;
            filter = q.filter;
            return ModalAnswer(path);
        }
        if (q.kind == ModalKind::FileOpen)
            return ModalAnswer(path);
        return ModalAnswer(0);
    });
    mo.receive(hexBytes("F0 43 10 7F 00 46 00 00 21 F7"));
    const QList<QByteArray> kit = mo.slot(0x2F00);
    // The proposed name is the one the selection panel shows.
    window->MidiReceive();
    wire();
    trigger(Tambrel::SaveToFile);
    EXPECT_EQ(wire(), QList<QByteArray>{request(0x2F00)});
    // Category and name stay two words ("Dr Init Drum", not "DrInit Drum").
    const QString category = window->selectionPanel()->getEdit(QStringLiteral("Cat"))->text();
    EXPECT_EQ(proposed, category + QStringLiteral(" Init Drum"));
    EXPECT_FALSE(proposed.contains(QLatin1Char(':')));
    EXPECT_TRUE(filter.contains(QStringLiteral("*.drm")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is the raw byte stream of the kit, the same messages that go over the cable, with
    // nothing added.
    EXPECT_EQ(file.readAll(), header(0x2F00) + kit.join() + footer(0x2F00));
    file.close();

    // Opening sends the file as it stands and re-reads the kit.
    mo.receive(hexBytes("F0 43 10 7F 00 46 00 00 05 F7"));
    wire();
    trigger(Tambrel::OpenFromFile);
    QList<QByteArray> sent = wire();
    ASSERT_EQ(sent.size(), 376);
    // The messages are joined before comparing, since the file has no boundaries between them but
    // one running row of bytes.
    EXPECT_EQ(sent.mid(0, 375).join(), header(0x2F00) + kit.join() + footer(0x2F00));
    EXPECT_EQ(sent.last(), request(0x2F00));
    EXPECT_EQ(mo.parameter(0x460000), 0x21);
}

TEST_F(TambrelTest, AKitWithoutACategoryProposesItsNameAlone)
{
    QString proposed;
    ModalHook::Scope hook([&](const ModalQuestion& q) {
        if (q.kind == ModalKind::FileSave)
            proposed = q.start;
        // An empty path means that the dialog was cancelled. The proposed name has been noted by
        // then, and no file is written.
        return ModalAnswer(QString());
    });
    // Main and sub category 0: the kit has none ("--").
    mo.receive(hexBytes("F0 43 10 7F 00 46 70 0C 00 F7"));
    mo.receive(hexBytes("F0 43 10 7F 00 46 70 0D 00 F7"));
    window->MidiReceive();
    wire();
    // Makes sure the kit really shows no category; otherwise the check of the proposed name would
    // say nothing about this case.
    ASSERT_EQ(window->selectionPanel()->getEdit(QStringLiteral("Cat"))->text(), QStringLiteral("--"));
    trigger(Tambrel::SaveToFile);
    wire();
    EXPECT_EQ(proposed, QStringLiteral("Init Drum"));
}

TEST_F(TambrelTest, OpenRefusesFilesOfOtherEditBuffers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("voice.drm"));
    BulkDump voice;
    // Reads a voice and saves it under the extension of a kit, so that the refusal has to rest on
    // the contents of the file.
    ASSERT_TRUE(motif.syncEditBufferRequest(0, voice, 3000));
    ASSERT_TRUE(voice.toFile(path));
    wire();
    QStringList errors;
    ModalHook::Scope hook([&](const ModalQuestion& q) {
        if (q.kind == ModalKind::Error)
            errors << q.text;
        return ModalAnswer(0);
    });
    window->openFile(path);
    EXPECT_TRUE(wire().isEmpty());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(QStringLiteral("no drum kit"))) << errors.first().toStdString();
}

TEST_F(TambrelTest, AKitFileThatHoldsMoreThanTheKitIsRefusedAndSendsNothing)
{
    const unsigned int userKit = unsigned(motif.bankCode(0x3F28));
    // A slot outside the edit buffer, remembered to show afterwards that none of the files has
    // changed it.
    const QList<QByteArray> slot = mo.slot(userKit);
    expectEveryFileRefused(hostileEditorFiles(0x2F00, mo.slot(0x2F00), userKit, QStringLiteral("drum kit")), QStringLiteral("crafted.drm"),
        QStringLiteral("Cannot open \"crafted.drm\": "), [this](const QString& path) { window->openFile(path); }, [this] { return wire(); });
    EXPECT_EQ(mo.slot(userKit), slot);
}

// --- Insertion-effect names ---------------------------------------------------------

TEST_F(TambrelTest, ControlSetsPanelNamesTheInsertionParameters)
{
    mo.receive(hexBytes("F0 43 10 7F 00 46 03 00 09 40 F7")); // InsA: Distortion + Delay
    mo.receive(hexBytes("F0 43 10 7F 00 46 04 00 00 00 F7")); // InsB: Thru
    // The effect type is two bytes long. With this size one request returns both of them, which
    // the lookup of the names needs.
    mo.setParameterSize(0x460300, 2);
    mo.setParameterSize(0x460400, 2);
    DeviceTable* dest = motif.getTable(QStringLiteral("CTRL_DEST"));
    ASSERT_NE(dest, nullptr);
    // The second effect's type 00 00 leads to no names, so its rows must keep whatever text they
    // had; the text is therefore noted here instead of being written out.
    const QString insB1 = dest->text(20);
    wire();
    Panel panel(window.get(), &motif);
    // Loading the section is what sends the two requests and renames the rows; the test makes no
    // other call for it.
    ASSERT_TRUE(panel.loadSection(QStringLiteral("Drum:Controllers"), -1));
    EXPECT_EQ(wire(), (QList<QByteArray>{hexBytes("F0 43 30 7F 00 46 03 00 F7"), hexBytes("F0 43 30 7F 00 46 04 00 F7")}));
    EXPECT_EQ(dest->text(4), QStringLiteral("InsA-Delay:Time L"));
    // Row 9 is index 6 of the first effect, as its rows start at 4. Row 19 would be index 16,
    // which this effect does not name, so the numbered text stays.
    EXPECT_EQ(dest->text(9), QStringLiteral("InsA-Drive"));
    EXPECT_EQ(dest->text(19), QStringLiteral("InsA-P16"));
    EXPECT_EQ(dest->text(20), insB1);
    MidiEdit* destination = panel.getEdit(QStringLiteral("Destination"));
    ASSERT_NE(destination, nullptr);
    // The control must offer the new names, which means that the rows were renamed by the time its
    // list was filled.
    EXPECT_TRUE(destination->itemTexts().contains(QStringLiteral("InsA-Drive")));
    // Only the control-sets panel asks.
    Panel other(window.get(), &motif);
    ASSERT_TRUE(other.loadSection(QStringLiteral("Drum:Effects"), -1));
    EXPECT_TRUE(wire().isEmpty());
}

// --- Layout ---------------------------------------------------------------------

TEST_F(TambrelTest, LayoutSectionsAndAddresses)
{
    // The number of controls in each section is fixed here, so adding or removing one in the
    // layout requires a change in this table.
    struct Case {
        const char* section;
        int controls;
    } cases[] = {
        {"Drum:Selection", 3}, {"Drum:Common", 17}, {"Drum:KeySelection", 1}, {"Drum:Key", 1}, {"Drum:Key2", 28},
        {"Drum:Key:AEG", 5}, {"Drum:System", 12}, {"Drum:General", 19}, {"Drum:Effects", 16}, {"Drum:Controllers", 18},
        {"Drum:Arpeggiator", 20},
    };
    const QStringList controlTags = {"edit", "combo", "check", "patch", "string", "range", "eg", "button", "label"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        const QDomElement s = PanelLayout::findSection(motif.xml(), QString::fromLatin1(c.section));
        ASSERT_FALSE(s.isNull());
        int controls = 0;
        for (QDomElement e = s.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            // Other elements of a section, which are not controls, are neither counted nor
            // checked.
            if (!controlTags.contains(e.tagName()))
                continue;
            ++controls;
            for (const QString& attr : {QStringLiteral("address"), QStringLiteral("low"), QStringLiteral("high")}) {
                // A row of six dashes marks a control without an address.
                if (!e.hasAttribute(attr) || e.attribute(attr) == QLatin1String("------"))
                    continue;
                const QString text = e.attribute(attr);
                ASSERT_EQ(text.size(), 6) << text.toStdString();
                // Key addresses name a block of the key shown.
                if (text.contains(QLatin1String("xx"))) {
                    // The "xx" stands for the key index; 5 is put in as a sample. The address must
                    // then fall within 0x20 bytes of the start of one of that key's blocks.
                    const unsigned int a = PanelLayout::address(text, 5);
                    bool inKey = false;
                    for (unsigned int b : Tambrel::keyBlocks(5))
                        inKey = inKey || (a >= b && a < b + 0x20);
                    EXPECT_TRUE(inKey) << text.toStdString();
                } else {
                    // Addresses without "xx" do not depend on a key, so they must resolve even
                    // with the index -1.
                    EXPECT_NE(PanelLayout::address(text, -1), MidiParam::NoAddress) << text.toStdString();
                }
            }
        }
        EXPECT_EQ(controls, c.controls);
    }
    // Every bound control of the main panels reads a parameter the
    // emulated instrument holds.
    selectNow(36);
    // The emulator answers with a negative number for an address it does not hold, so any value
    // from 0 up means that the parameter exists.
    for (Panel* p : {window->selectionPanel(), window->commonPanel(), window->keyPanel(), window->key2Panel()})
        for (MidiCtrl* c : p->controls())
            for (int i = 0; i < c->bindingCount(); ++i)
                EXPECT_GE(mo.parameter(c->binding(i).param.address()), 0)
                    << p->sectionName().toStdString() << " " << c->title().toStdString();
    // The key selector is a local control over notes 24 to 96.
    MidiEdit* selector = window->keyEdit();
    EXPECT_TRUE(selector->isLocal());
    EXPECT_EQ(selector->minimum(), 24);
    EXPECT_EQ(selector->maximum(), 96);
    EXPECT_EQ(selector->defaultValue(), 36);
}
