// The voice editor driven as a user drives it (commands, tool buttons,
// panel controls, menus) against the emulated MO, in virtual time: what
// reaches the instrument byte for byte, what the instrument then holds and
// what the window shows.
#include "BankMenu.h"
#include "MotifMessages.h"
#include "BulkDump.h"
#include "DeviceTable.h"
#include "EditorFileCases.h"
#include "EditorWindowTest.h"
#include "EmulatorRig.h"
#include "Messages.h"
#include "MidiButton.h"
#include "MidiEdit.h"
#include "MidiPatchEdit.h"
#include "MidiStringEdit.h"
#include "Motif.h"
#include "MotifSysex.h"
#include "PanelDlg.h"
#include "Sonavel.h"
#include "TestSupport.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Builds the expected form of a block moved to another place: the same data under a new address.
// The block goes through MotifSysex because the checksum of a bulk dump covers its address too, so
// swapping the three address bytes alone would not give the message the editor sends.
QByteArray readdressed(const QByteArray& block, unsigned int address)
{
    MotifSysex m;
    m.setBytes(block);
    m.setAddress(address);
    return m.bytes();
}

} // namespace

// Fixture for the voice window. A test prepares the emulated instrument, drives the window, and
// compares wire() with the exact messages expected. wire() returns what was sent since its last
// call, so a call whose result is dropped serves to clear the record before the step under test.
class SonavelTest : public EditorTest<Sonavel>
{
protected:
    // The window is built on the connected instrument and shown before a test body runs. A failed
    // connection is a fatal assertion here, so gtest skips the body instead of running it with no
    // window.
    void SetUp() override
    {
        ASSERT_TRUE(motif.isConnected()) << motif.connectionError().toStdString();
        window = std::make_unique<Sonavel>(&motif);
        window->show();
        // Drops whatever the window sent while opening; otherwise the first exact comparison in a
        // test would see that traffic as well.
        wire();
    }

    // Elements count from 0 here, as in the addresses: page(2) is element 3, whose parameters lie
    // at 0x4102xx.
    Panel* page(int e) const { return window->tabPanel()->panel(e); }
    MidiEdit* commonEdit(const char* title) const { return window->commonPanel()->getEdit(QString::fromLatin1(title)); }
    // The blocks the emulator holds for the edit buffer, read directly and without traffic. The
    // list is returned by value, so a copy taken before a command stays as it was and can serve as
    // the "before" state.
    QList<QByteArray> editBuffer() const { return mo.slot(0x0F00); }
};

// --- Receive, editing, changes on the instrument -------------------------------

TEST_F(SonavelTest, ReceiveShowsTheInstrumentsEditBuffer)
{
    // Changing a value on the instrument this way does not reach the panels; they learn of it from
    // the next receive.
    setOnInstrument(0x40000B, 1, 90);        // reverb send
    // Pan is stored with its centre at 64: 0x50 is 80, and 80 - 64 gives the 16 shown below.
    setOnInstrument(0x407035, 1, 0x50);      // pan
    // A two-byte value is split into seven-bit halves: 0x0105 is 261 = 2 * 128 + 5, so 0x410203
    // holds 2 and 0x410204 holds 5.
    setOnInstrument(0x410203, 2, 0x0105);    // element 3's wave
    setOnInstrument(0x410320, 1, 17);        // element 4's level
    const QByteArray name = "Bright Pad";
    for (int i = 0; i < name.size(); ++i)
        setOnInstrument(0x407000 + unsigned(i), 1, name.at(i));

    window->toolButton(3)->click(); // "Receive"
    // One request for 0x0F00 fetches the entire voice; the panels send no requests of their own.
    EXPECT_EQ(wire(), QList<QByteArray>{request(0x0F00)});
    EXPECT_EQ(commonEdit("Reverb")->value(), 90);
    EXPECT_EQ(commonEdit("Pan")->value(), 0x50);
    EXPECT_EQ(commonEdit("Pan")->text(), QStringLiteral("16"));
    EXPECT_EQ(page(2)->getEdit(QStringLiteral("Wave"))->value(), 0x0105);
    EXPECT_EQ(page(3)->getEdit(QStringLiteral("Level"))->value(), 17);
    EXPECT_EQ(window->selectionPanel()->getStringEdit(QStringLiteral("Name"))->text(), QStringLiteral("Bright Pad"));
    EXPECT_TRUE(window->voiceName().endsWith(QStringLiteral(":Bright Pad"))) << window->voiceName().toStdString();
    EXPECT_TRUE(asked.isEmpty()) << questionTexts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(SonavelTest, MovingAControlSendsItsParameterChangeToTheInstrument)
{
    trigger(EditorWindow::Receive);
    // Gives the controls real values first. A spin box signals only a change of value, so the
    // edits below need a known state to start from.
    wire();
    // One control, the value set in it, and the message that must result. For the reverb send, 90
    // is 0x5A, placed after the address 40 00 0B: F0 43 10 7F 00 40 00 0B 5A F7.
    struct Case {
        const char* what;
        MidiEdit* control;
        int shown;
        unsigned int address;
        const char* bytes;
        int stored;
    } cases[] = {
        {"reverb send", commonEdit("Reverb"), 90, 0x40000B, "F0 43 10 7F 00 40 00 0B 5A F7", 90},
        {"pan", commonEdit("Pan"), 54, 0x407035, "F0 43 10 7F 00 40 70 35 36 F7", 54},
        {"element 2's level", page(1)->getEdit(QStringLiteral("Level")), 100, 0x410120, "F0 43 10 7F 00 41 01 20 64 F7", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.control, nullptr);
        ASSERT_NE(c.control->spinBox(), nullptr);
        // Setting the spin box takes the same signal path as a user's step, so the control itself
        // has to build and send the message.
        c.control->spinBox()->setValue(c.shown);
        EXPECT_EQ(wire(), QList<QByteArray>{hexBytes(c.bytes)});
        // Reading the emulator back shows that the message was accepted as well as sent.
        EXPECT_EQ(mo.parameter(c.address), c.stored);
    }
    // The text is relative to the centre while the wire carries the raw number: 54 - 64 = -10.
    EXPECT_EQ(commonEdit("Pan")->text(), QStringLiteral("-10"));
}

TEST_F(SonavelTest, AChangeOnTheInstrumentUpdatesTheControl)
{
    trigger(EditorWindow::Receive);
    wire();
    // These messages leave the emulator's output as if someone had turned a knob on the
    // instrument.
    rig.emulatorOut->sendBytes(parameterChange(0x40000B, 1, 33));
    rig.emulatorOut->sendBytes(parameterChange(0x410220, 1, 99));
    EXPECT_TRUE(wire().isEmpty()); // the editor echoes nothing back
    EXPECT_EQ(commonEdit("Reverb")->value(), 33);
    EXPECT_EQ(page(2)->getEdit(QStringLiteral("Level"))->value(), 99);
    // The change was addressed to element 3 (0x4102xx), so element 2's control must not pick it
    // up.
    EXPECT_NE(page(1)->getEdit(QStringLiteral("Level"))->value(), 99);
}

TEST_F(SonavelTest, WaveListsFollowTheElementsWaveMemory)
{
    MidiEdit* wave = page(2)->getEdit(QStringLiteral("Wave"));
    // Taken before the wave memory is switched, so that the comparison after the receive shows
    // whether the list was replaced.
    const QStringList preset = wave->itemTexts();
    ASSERT_FALSE(preset.isEmpty());
    // The MO has no user waves: its table lacks "UserWaveList", so the preset list stays.
    setOnInstrument(0x410201, 1, 1);
    trigger(EditorWindow::Receive);
    EXPECT_EQ(wave->itemTexts(), preset);
    // The wave number is put together from its two seven-bit halves, high half first, as the
    // instrument holds them.
    EXPECT_EQ(page(2)->getEdit(QStringLiteral("Wave"))->value(), (mo.parameter(0x410203) << 7) | mo.parameter(0x410204));
}

// Each element's wave list, as the data table gives it: every preset wave
// from the first, numbered, a heading before each category that cannot be
// chosen; it shows the wave the instrument holds, picking a row or
// stepping with the keyboard sends that wave, a wave the list lacks shows
// its number and cannot be picked.
TEST_F(SonavelTest, TheElementsWaveListsOfferEveryWaveAndSendTheOnePicked)
{
    const DeviceTable* table = motif.getTable(QStringLiteral("WaveList"));
    ASSERT_NE(table, nullptr);
    // What a row of the list shows and what picking it would send. The defaulted comparison lets
    // whole lists be compared at once.
    struct Row {
        QString text;
        int value; // -1: a heading or a line
        bool operator==(const Row&) const = default;
    };
    // The expected rows are worked out from the data table independently of the control, including
    // the lines and headings between categories.
    QList<Row> expected;
    QString category;
    // Entry 0 of the table is left out; the list starts with the entry at index 1.
    for (int i = 1; i < table->count(); ++i) {
        // The category is the entry's group, with each '|' written as " / ". Without a group it is
        // the first word of the text. When the text has no space, indexOf gives -1, which qMax
        // turns into 0, so the category is empty.
        const QString text = table->text(i);
        const QString c = !table->group(i).isEmpty() ? table->group(i).split(QLatin1Char('|')).join(QStringLiteral(" / "))
                                                     : text.left(qMax(0, int(text.indexOf(QLatin1Char(' ')))));
        // A heading appears only where the category changes to one that has a name; entries
        // without a category follow on with no heading.
        if (!c.isEmpty() && c != category) {
            // A separating line goes before a heading except at the top of the list, so a change
            // of category adds two rows that cannot be chosen.
            if (!expected.isEmpty())
                expected.append({QString(), -1});
            expected.append({c, -1});
        }
        category = c;
        // The number is decimal, padded with zeros to four digits: wave 261 reads "0261 " and then
        // its name.
        expected.append({QStringLiteral("%1 %2").arg(table->value(i), 4, 10, QLatin1Char('0')).arg(text), table->value(i)});
    }
    // Guards against an empty or shortened table, with which the comparisons below would pass
    // while checking little.
    ASSERT_GT(expected.size(), 1800);
    // Reads the rows as the combo box really presents them. A disabled row, or one that maps to no
    // item of the control, becomes -1, the same mark the expected list uses.
    auto rows = [](MidiEdit* wave) {
        QList<Row> out;
        const QAbstractItemModel* m = wave->comboBox()->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            const bool choosable = m->flags(m->index(r, 0)) & Qt::ItemIsEnabled;
            const int item = wave->itemOfRow(r);
            out.append({m->index(r, 0).data().toString(), choosable && item >= 0 ? wave->items().at(item).value : -1});
        }
        return out;
    };
    // Nothing is known before a receive: nothing is shown.
    for (int e = 0; e < 4; ++e) {
        MidiEdit* wave = page(e)->getEdit(QStringLiteral("Wave"));
        // Index -1 is Qt's "no selection"; a wave picked by default would claim something the
        // instrument never said.
        EXPECT_EQ(wave->comboBox()->currentIndex(), -1) << e;
        EXPECT_EQ(wave->text(), QString()) << e;
    }
    // Element 2 gets a wave from the list, used again further down when picking rows.
    setOnInstrument(0x410103, 2, 0x0105);
    // Element 4 gets a number outside the list: 4000 = 31 * 128 + 32, stored as 0x1F and 0x20.
    setOnInstrument(0x410303, 2, 4000);
    trigger(EditorWindow::Receive);
    wire();
    for (int e = 0; e < 4; ++e) {
        SCOPED_TRACE(e);
        MidiEdit* wave = page(e)->getEdit(QStringLiteral("Wave"));
        QList<Row> shown = rows(wave);
        if (e == 3) {
            // A wave beyond the list: its number, in a row of its own.
            ASSERT_EQ(shown.size(), expected.size() + 1);
            // takeLast also removes the extra row, so the rest can be compared with the same
            // expected list as the other elements.
            EXPECT_EQ(shown.takeLast(), (Row{QStringLiteral("4000"), -1}));
            // Rows count from 0, so the row added after the regular ones has the index
            // expected.size().
            EXPECT_EQ(wave->comboBox()->currentIndex(), expected.size());
            // Emitted by hand because Qt sends activated only for a user's choice, not for a
            // change made in code.
            emit wave->comboBox()->activated(wave->comboBox()->currentIndex());
            EXPECT_EQ(wire(), QList<QByteArray>{});
        }
        EXPECT_TRUE(shown == expected);
        const int value = (mo.parameter(0x410003 + unsigned(e) * 0x100) << 7) | mo.parameter(0x410004 + unsigned(e) * 0x100);
        // Element 4 is left out: its wave is not in the list, so the search would find nothing.
        if (e != 3) {
            const auto at = std::find_if(expected.begin(), expected.end(), [&](const Row& r) { return r.value == value; });
            ASSERT_NE(at, expected.end());
            EXPECT_EQ(wave->text(), at->text);
        }
        // The open list shows every row.
        wave->comboBox()->showPopup();
        // Counts the rows in the popup's own view, which has one more for element 4 than for the
        // others.
        EXPECT_EQ(wave->comboBox()->view()->model()->rowCount(), expected.size() + (e == 3 ? 1 : 0));
        wave->comboBox()->hidePopup();
    }
    MidiEdit* wave = page(1)->getEdit(QStringLiteral("Wave"));
    // 0x0105 is 261, hence the "0261" in front of the table's text.
    EXPECT_EQ(wave->text(), QStringLiteral("0261 ") + table->text(table->indexOf(0x0105)));
    // Picked: the last wave of a category; then one down is the first of
    // the next category, over its heading.
    int last = -1;
    // Looks for the first wave followed by a row that cannot be chosen. The rows then run: wave at
    // last, line at last + 1, heading at last + 2, first wave of the next category at last + 3. A
    // heading is added together with its wave, so last + 3 exists.
    for (int r = 0; r + 2 < expected.size() && last < 0; ++r)
        if (expected.at(r).value >= 0 && expected.at(r + 1).value < 0)
            last = r;
    ASSERT_GE(last, 0);
    const int next = expected.at(last + 3).value;
    ASSERT_GE(next, 0);
    // setCurrentIndex moves the selection without activated, so the signal is emitted as well to
    // make it a pick. One message must result, not one for each step.
    wave->comboBox()->setCurrentIndex(last);
    emit wave->comboBox()->activated(last);
    EXPECT_EQ(wire(), QList<QByteArray>{parameterChange(0x410103, 2, expected.at(last).value)});
    // The key has to jump over both the line and the heading and must not send anything for them.
    QTest::keyClick(wave->comboBox(), Qt::Key_Down);
    EXPECT_EQ(wire(), QList<QByteArray>{parameterChange(0x410103, 2, next)});
    EXPECT_EQ(wave->value(), next);
    // Checks the same wave in the instrument's memory, joined from its two halves.
    EXPECT_EQ((mo.parameter(0x410103) << 7) | mo.parameter(0x410104), next);
}

// --- The mode switch ------------------------------------------------------------

TEST_F(SonavelTest, AReceiveTheInstrumentRefusesAsksToSwitchToVoiceMode)
{
    EXPECT_TRUE(window->confirmModeSwitch()); // asking is the default
    // Puts the emulator in performance mode, where it leaves a request for the voice edit buffer
    // unanswered.
    setOnInstrument(0x0A0001, 1, 1);
    setOnInstrument(0x40000B, 1, 77);
    // The parameter change that writes 0 to 0x0A0001, which is voice mode.
    const QByteArray voiceMode = hexBytes("F0 43 10 7F 00 0A 00 01 00 F7");

    // In performance mode the instrument does not answer for the voice
    // edit buffer. No: the receive ends, nothing more is sent, the panels
    // keep their values.
    answer({0});
    trigger(EditorWindow::Receive);
    EXPECT_EQ(wire(), QList<QByteArray>{request(0x0F00)});
    EXPECT_EQ(questionTexts(), QStringList{QStringLiteral("yes/no: Do you want to switch to Voice mode?")});
    // -1 is a control's value as long as nothing has been received, so the failed receive left the
    // panel as it was.
    EXPECT_EQ(commonEdit("Reverb")->value(), -1);
    EXPECT_EQ(mo.mode(), 1);

    // Yes: voice mode, then the edit buffer once more.
    asked.clear();
    answer({1});
    trigger(EditorWindow::Receive);
    // The failed request, the switch, then the same request again; the order matters, as the
    // instrument answers only once it is in voice mode.
    EXPECT_EQ(wire(), (QList<QByteArray>{request(0x0F00), voiceMode, request(0x0F00)}));
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(mo.mode(), 0);
    EXPECT_EQ(commonEdit("Reverb")->value(), 77);

    // Without confirmation the switch needs no answer; when the retry fails
    // too the first user voice is selected.
    asked.clear();
    window->setConfirmModeSwitch(false);
    // The instrument is in voice mode by now, so its silence has to be forced. The fault must last
    // beyond the first request, since the retry has to fail too, and it stays until clearFault.
    mo.injectFault(MoEmulator::Fault::NoReply, 0, true);
    trigger(EditorWindow::Receive);
    const QList<QByteArray> sent = wire();
    ASSERT_GE(sent.size(), 4);
    // Only the first four messages are compared: request, switch, retry, and the second switch
    // that begins the fallback. What selecting the user voice sends after that is left open.
    EXPECT_EQ(sent.mid(0, 4), (QList<QByteArray>{request(0x0F00), voiceMode, request(0x0F00), voiceMode}));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(window->selectedPatch(), Patch(0x3F08, 0));
    mo.clearFault();
}

// --- Copy, paste and swap --------------------------------------------------------

TEST_F(SonavelTest, CopyPasteAndSwapElementsWithTheExactTraffic)
{
    // Elements 1 and 2 get different waves and levels, so that a paste or swap in the wrong
    // direction would show.
    setOnInstrument(0x410103, 2, 0x0123);  // element 2's wave
    setOnInstrument(0x410120, 1, 11);      // element 2's level
    setOnInstrument(0x410003, 2, 0x0042);  // element 1's wave
    setOnInstrument(0x410020, 1, 22);
    // Command numbers are a copy command plus an offset. Element 1's copy is 11, so 1011 to 1014
    // paste and 1511 to 1514 swap. All stay disabled until an element has been copied.
    for (int id : {1011, 1012, 1013, 1014, 1511, 1512, 1513, 1514})
        EXPECT_FALSE(enabled(id)) << id;

    trigger(Sonavel::CopyElement + 1); // "Element &2"
    // Copying reads the edit buffer from the instrument and changes nothing there.
    EXPECT_EQ(wire(), QList<QByteArray>{request(0x0F00)});
    for (int id : {1011, 1012, 1013, 1014, 1511, 1512, 1513, 1514})
        EXPECT_TRUE(enabled(id)) << id;

    // Paste into element 4: element 4's seven blocks carry element 2's data.
    const QList<QByteArray> before = editBuffer();
    // Starts from the whole buffer, because a paste writes the complete voice back and the blocks
    // outside the target must come out unchanged.
    QList<QByteArray> expected = before;
    // An element is spread over seven blocks. Each is found by its address, so the test does not
    // depend on where a block stands in the list.
    for (int k = 0; k < 7; ++k) {
        const int to = indexOfBlock(expected, unsigned(VOICE_ELM_PART(3, k)));
        const int from = indexOfBlock(before, unsigned(VOICE_ELM_PART(1, k)));
        ASSERT_GE(to, 0);
        ASSERT_GE(from, 0);
        expected[to] = readdressed(before.at(from), unsigned(VOICE_ELM_PART(3, k)));
    }
    trigger(Sonavel::CopyElement + Sonavel::PasteOffset + 3);
    // The shape of every change made here by paste or swap: read the current buffer, send it back
    // framed with the new blocks, then read it again so that the panels show what the instrument
    // now holds.
    EXPECT_EQ(wire(), concat({{request(0x0F00)}, framed(0x0F00, expected), {request(0x0F00)}}));
    EXPECT_EQ(editBuffer(), expected);
    EXPECT_EQ(page(3)->getEdit(QStringLiteral("Wave"))->value(), 0x0123);
    EXPECT_EQ(page(3)->getEdit(QStringLiteral("Level"))->value(), 11);
    // Positions count from 0, so 3 is element 4: a paste makes the clipboard name its target. The
    // swap below depends on this.
    EXPECT_EQ(window->elementClipboard().position(), 3);

    // Swap with element 1: the clipboard names element 4 now, so 4 and 1 trade.
    const QList<QByteArray> mid = editBuffer();
    QList<QByteArray> swapped = mid;
    for (int k = 0; k < 7; ++k) {
        const int one = indexOfBlock(mid, unsigned(VOICE_ELM_PART(0, k)));
        const int four = indexOfBlock(mid, unsigned(VOICE_ELM_PART(3, k)));
        // Both sides are read from the untouched copy. Reading the second one from the list being
        // changed would give back the block just written, and one element would be lost.
        swapped[one] = readdressed(mid.at(four), unsigned(VOICE_ELM_PART(0, k)));
        swapped[four] = readdressed(mid.at(one), unsigned(VOICE_ELM_PART(3, k)));
    }
    trigger(Sonavel::CopyElement + Sonavel::SwapOffset + 0);
    EXPECT_EQ(wire(), concat({{request(0x0F00)}, framed(0x0F00, swapped), {request(0x0F00)}}));
    EXPECT_EQ(editBuffer(), swapped);
    // Element 1 now has the wave that began in element 2 and reached it by way of element 4.
    EXPECT_EQ(page(0)->getEdit(QStringLiteral("Wave"))->value(), 0x0123);
    EXPECT_EQ(page(3)->getEdit(QStringLiteral("Wave"))->value(), 0x0042);
    EXPECT_EQ(page(3)->getEdit(QStringLiteral("Level"))->value(), 22);

    // Swap with the clipboard's own element sends the edit buffer unchanged.
    const QList<QByteArray> last = editBuffer();
    trigger(Sonavel::CopyElement + Sonavel::SwapOffset + 3);
    // Even with nothing to exchange the full sequence runs, and the buffer goes out and comes back
    // the same.
    EXPECT_EQ(wire(), concat({{request(0x0F00)}, framed(0x0F00, last), {request(0x0F00)}}));
    EXPECT_EQ(editBuffer(), last);
}

TEST_F(SonavelTest, CopyAndPasteEffectBlocks)
{
    // An effect type is a two-byte value, so 2 * 128 is stored as 02 00: the upper half is 2 and
    // the lower half 0.
    setOnInstrument(0x400400, 2, 2 * 128);  // insertion effect B: type 02 00
    setOnInstrument(0x400402, 2, 0x155);    // and its first parameter
    setOnInstrument(0x400100, 2, 1 * 128);
    for (int id : {1061, 1062, 1063, 1064, 1066})
        EXPECT_FALSE(enabled(id)) << id;

    trigger(Sonavel::CopyInsertB);
    EXPECT_EQ(wire(), QList<QByteArray>{request(0x0F00)});
    // The two insertion effects share one kind of clipboard, so a copied one can go to either
    // place, while the reverb's paste stays disabled.
    EXPECT_TRUE(enabled(1063));
    EXPECT_TRUE(enabled(1064));
    EXPECT_FALSE(enabled(1061));

    // Paste as insertion effect 1: the block goes out at 0x400300.
    const QList<QByteArray> before = editBuffer();
    QList<QByteArray> expected = before;
    const int a = indexOfBlock(before, 0x400300);
    const int b = indexOfBlock(before, 0x400400);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // Only the block for insertion effect 1 differs: it has effect 2's data under its own address.
    expected[a] = readdressed(before.at(b), 0x400300);
    trigger(Sonavel::CopyInsertA + Sonavel::PasteOffset);
    EXPECT_EQ(wire(), concat({{request(0x0F00)}, framed(0x0F00, expected), {request(0x0F00)}}));
    EXPECT_EQ(editBuffer(), expected);
    EXPECT_EQ(mo.parameter(0x400300), 2);
    EXPECT_EQ(mo.parameter(0x400301), 0);
    // The control shows both halves as one number: 2 * 128 + 0 = 256.
    EXPECT_EQ(commonEdit("InsA")->value(), 2 * 128);
    EXPECT_TRUE(enabled(1064)); // the same clipboard still pastes as insertion effect 2

    // The reverb pastes at its own address.
    trigger(Sonavel::CopyReverb);
    wire();
    EXPECT_TRUE(enabled(1061));
    // The instrument's reverb type is changed after the copy, so the paste has something visible
    // to undo.
    setOnInstrument(0x400100, 2, 3 * 128);
    trigger(Sonavel::CopyReverb + Sonavel::PasteOffset);
    const QList<QByteArray> sent = wire();
    // The voice's blocks plus four messages: the first request, the header, the footer and the
    // closing request.
    ASSERT_EQ(sent.size(), int(editBuffer().size()) + 4);
    // The upper half is 1 again, the type at the time of the copy, not the 3 written since.
    EXPECT_EQ(mo.parameter(0x400100), 1);
    // Compared with the buffer as it was before both pastes, insertion effect 1 is the one block
    // that differs.
    EXPECT_EQ(editBuffer(), before.mid(0, a) + QList<QByteArray>{expected.at(a)} + before.mid(a + 1));
}

TEST_F(SonavelTest, AReplyThatLacksABlockFailsTheOperationAndTellsTheUser)
{
    // Both clipboards are filled while the buffer is still complete, because the paste and swap
    // commands below are disabled without them.
    trigger(Sonavel::CopyElement + 0);
    trigger(Sonavel::CopyInsertA);
    wire();
    const QList<QByteArray> full = editBuffer();
    // Any block of element 3 would do; the part with index 3 is taken out for the copy, paste,
    // swap and store cases.
    const int missing = indexOfBlock(full, unsigned(VOICE_ELM_PART(2, 3)));
    ASSERT_GE(missing, 0);
    QList<QByteArray> lacking = full;
    lacking.removeAt(missing);
    // The same voice without the block of insertion effect 1, which is the paste's target.
    const QList<QByteArray> noInsA = [&] {
        QList<QByteArray> l = full;
        l.removeAt(indexOfBlock(full, 0x400300));
        return l;
    }();
    // The store case goes to program index 9 of bank 0x3F08, the slot that the emulator keeps at
    // 0x0809.
    BankMenu::setChooser([](const BankSet&, Patch) { return Patch(0x3F08, 9); });

    struct Case {
        const char* what;
        QList<QByteArray> reply;
        int command;
        QList<ModalAnswer> answers;
    } cases[] = {
        {"copy of the element", lacking, Sonavel::CopyElement + 2, {}},
        {"paste into the element", lacking, Sonavel::CopyElement + Sonavel::PasteOffset + 2, {}},
        {"swap with the element", lacking, Sonavel::CopyElement + Sonavel::SwapOffset + 2, {}},
        {"swap whose source lacks", lacking, Sonavel::CopyElement + Sonavel::SwapOffset + 1, {}},
        {"paste of the insertion effect", noInsA, Sonavel::CopyInsertA + Sonavel::PasteOffset, {}},
        {"store", lacking, EditorWindow::StoreTo, {1}},
    };
    // Each case installs its own incomplete buffer, runs one command, and checks that the editor
    // read once, warned, and wrote nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        asked.clear();
        mo.setSlot(0x0F00, c.reply);
        if (QString::fromLatin1(c.what) == QLatin1String("swap whose source lacks")) {
            // The clipboard names element 1; make element 1's block the missing one.
            QList<QByteArray> l = full;
            l.removeAt(indexOfBlock(full, unsigned(VOICE_ELM_PART(0, 5))));
            mo.setSlot(0x0F00, l);
        }
        const QList<QByteArray> held = editBuffer();
        // Counted before the command, so that a store command would show even if it left the
        // slot's contents the same.
        const int stores = mo.storeCount();
        answer(c.answers);
        trigger(c.command);
        // One request and nothing after it: the missing block must be noticed before the first
        // message of a write goes out.
        EXPECT_EQ(wire(), QList<QByteArray>{request(0x0F00)});
        ASSERT_FALSE(asked.isEmpty());
        // The last dialog is checked, not the only one, because the store case first asks whether
        // to overwrite.
        EXPECT_EQ(asked.last().kind, ModalKind::Warning);
        EXPECT_TRUE(asked.last().text.contains(QStringLiteral("lacks"))) << asked.last().text.toStdString();
        EXPECT_EQ(editBuffer(), held);
        EXPECT_EQ(mo.storeCount(), stores);
    }
    // The slot named by the chooser still equals its stored copy, so the refused store left
    // nothing half written there.
    EXPECT_EQ(mo.slot(0x0809), mo.storedSlot(0x0809));
    // The failed copy kept what the clipboard held: element 1's blocks.
    EXPECT_EQ(window->elementClipboard().block(3).bytes(), full.at(indexOfBlock(full, unsigned(VOICE_ELM_PART(0, 3)))));
}

TEST_F(SonavelTest, AReceiveWhoseReplyLostABlockTellsTheUserAndChangesNoPanel)
{
    setOnInstrument(0x40000B, 1, 90);   // reverb send
    setOnInstrument(0x407035, 1, 0x50); // pan
    const int reverb = commonEdit("Reverb")->value();
    const int pan = commonEdit("Pan")->value();
    // The panels must differ from the instrument at this point; otherwise "unchanged" below could
    // not be told from "received".
    ASSERT_NE(reverb, 90);
    ASSERT_NE(pan, 0x50);
    // The reply comes framed, its footer in time, but the reverb's block was
    // lost on the way.
    mo.injectFault(MoEmulator::Fault::LoseBlock, indexOfBlock(editBuffer(), 0x400000));
    trigger(EditorWindow::Receive);
    // One request: the instrument answered, a mode switch would mend nothing.
    EXPECT_EQ(wire(), QList<QByteArray>{request(0x0F00)});
    EXPECT_EQ(questionTexts(), QStringList{QStringLiteral("warning: The instrument's reply lacks a part of the voice: nothing was changed.")});
    // No panel shows a part of the patch: not even the blocks that came.
    EXPECT_EQ(commonEdit("Reverb")->value(), reverb);
    EXPECT_EQ(commonEdit("Pan")->value(), pan);

    // The fault applied to one reply only, so the next receive gets the complete voice and both
    // controls take its values.
    asked.clear();
    trigger(EditorWindow::Receive);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(commonEdit("Reverb")->value(), 90);
    EXPECT_EQ(commonEdit("Pan")->value(), 0x50);
}

// --- Initialise, store, files ----------------------------------------------------

TEST_F(SonavelTest, InitialiseSendsTheInitialVoiceAndReReads)
{
    // Gives the name a first letter that the initial voice does not have, so the old content has
    // to be overwritten.
    setOnInstrument(0x407000, 1, 'X');
    window->toolButton(0)->click(); // "Init"
    // The expected blocks come from the instrument's own initial voice; the checks below pin down
    // its start, so that an empty or wrong template is not accepted.
    QList<QByteArray> init;
    for (int i = 0; i < motif.voiceInit().count(); ++i)
        init << motif.voiceInit().at(i)->bytes();
    ASSERT_FALSE(init.isEmpty());
    EXPECT_EQ(init.first().left(4), hexBytes("F0 43 00 7F"));
    EXPECT_EQ(addressOf(init.first()), 0x407000u);
    // The data of a bulk dump begins at byte 10, after five bytes of start and identification, two
    // of count and three of address. The name is the first ten bytes of data.
    EXPECT_EQ(init.first().mid(10, 10), QByteArray("Init Voice"));
    // Unlike a paste, this starts without a request: the whole voice is replaced, so nothing of
    // the old one has to be read.
    EXPECT_EQ(wire(), concat({framed(0x0F00, init), {request(0x0F00)}}));
    EXPECT_EQ(editBuffer(), init);
    EXPECT_EQ(window->selectionPanel()->getStringEdit(QStringLiteral("Name"))->text(), QStringLiteral("Init Voice"));
}

TEST_F(SonavelTest, StoreToAUserSlotChosenInTheBankMenu)
{
    setOnInstrument(0x407000, 1, 'Q');
    trigger(EditorWindow::Receive);
    wire();
    int menus = 0;
    BankMenu::setChooser([&](const BankSet& set, Patch) {
        ++menus;
        // Two banks are offered as a target. A failed check here is reported even though it runs
        // inside the callback.
        EXPECT_EQ(set.banks().size(), 2);
        // Programs count from 0, so 5 is program 6; the slot's address on the instrument becomes
        // 0x0905.
        return Patch(0x3F09, 5); // USER2, program 6
    });
    answer({1});
    const QList<QByteArray> voice = editBuffer();
    window->toolButton(5)->click(); // "Store to"
    EXPECT_EQ(menus, 1);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().kind, ModalKind::YesNo);
    EXPECT_TRUE(asked.first().text.startsWith(QStringLiteral("Overwrite "))) << asked.first().text.toStdString();
    const QList<QByteArray> sent = wire();
    MotifSysex storeCommand;
    storeCommand.prepareBulkDump(0x110000, QString());
    // A bulk dump without data. The checksum brings the sum of count, address and data to a
    // multiple of 128: 0x11 + 0x6F = 0x80.
    EXPECT_EQ(storeCommand.bytes(), hexBytes("F0 43 00 7F 00 00 00 11 00 00 6F F7"));
    // The buffer is read first, sent framed with the slot's address instead of the edit buffer's,
    // and then the store command makes it permanent. Sent earlier, that command would not cover
    // the new data.
    const QList<QByteArray> expected = concat({{request(0x0F00)}, framed(0x0905, voice), {storeCommand.bytes()}});
    // Selecting the stored voice may add traffic, so only the beginning of the sequence is fixed.
    ASSERT_GE(sent.size(), expected.size());
    EXPECT_EQ(sent.mid(0, expected.size()), expected);
    EXPECT_EQ(mo.slot(0x0905), voice);
    // The slot and its stored copy are separate in the emulator; this one shows that the store
    // command took effect.
    EXPECT_EQ(mo.storedSlot(0x0905), voice);
    EXPECT_EQ(window->selectedPatch(), Patch(0x3F09, 5));

    // The menu closed without a choice: nothing asked, nothing stored.
    asked.clear();
    BankMenu::setChooser([](const BankSet&, Patch) { return Patch(); });
    const int stores = mo.storeCount();
    trigger(EditorWindow::StoreTo);
    EXPECT_TRUE(wire().isEmpty());
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(mo.storeCount(), stores);

    // Store keeps to the selected slot, after "No" nothing happens.
    answer({0});
    trigger(EditorWindow::Store);
    EXPECT_TRUE(wire().isEmpty());
    // Refusing the overwrite must leave the store counter where it was, and the empty wire shows
    // that not even the buffer was read.
    EXPECT_EQ(mo.storeCount(), stores);
}

TEST_F(SonavelTest, SaveAVoiceFileAndOpenItAgain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Bright.voi"));
    // Padded with spaces to the ten characters of the name field, so that no letters of the old
    // name remain behind it.
    const QByteArray name = "Bright    ";
    for (int i = 0; i < name.size(); ++i)
        setOnInstrument(0x407000 + unsigned(i), 1, name.at(i));
    trigger(EditorWindow::Receive);
    wire();
    const QList<QByteArray> saved = editBuffer();

    answer({ModalAnswer(path)});
    window->toolButton(2)->click(); // "Save"
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().kind, ModalKind::FileSave);
    EXPECT_EQ(asked.first().title, QStringLiteral("Save Voice"));
    // The proposed file name is the voice's name without its padding.
    EXPECT_TRUE(asked.first().start.endsWith(QStringLiteral("Bright"))) << asked.first().start.toStdString();
    // Saving reads the instrument afresh, so the file holds what the instrument has now rather
    // than what the panels last showed.
    EXPECT_EQ(wire(), QList<QByteArray>{request(0x0F00)});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    // Raw SysEx: the messages back to back, nothing around them.
    EXPECT_EQ(bytes, concat({framed(0x0F00, saved)}).join());

    // Change the voice on the instrument, then open the file.
    setOnInstrument(0x407000, 1, 'Z');
    // A second change, in an element's block, so that opening the file has to restore more than
    // the name.
    setOnInstrument(0x410020, 1, 1);
    asked.clear();
    answer({ModalAnswer(path)});
    window->toolButton(1)->click(); // "Open"
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().kind, ModalKind::FileOpen);
    EXPECT_EQ(asked.first().title, QStringLiteral("Load Voice"));
    // The file's blocks go out in their frame without a request before them; the one at the end
    // refreshes the panels.
    EXPECT_EQ(wire(), concat({framed(0x0F00, saved), {request(0x0F00)}}));
    EXPECT_EQ(editBuffer(), saved);
    EXPECT_EQ(window->selectionPanel()->getStringEdit(QStringLiteral("Name"))->text().trimmed(), QStringLiteral("Bright"));

    // Saving again: the prompt cancelled requests nothing.
    asked.clear();
    // An empty path is how the cancelled file dialog answers. The prompt comes before the read, so
    // no request is sent.
    answer({ModalAnswer(QString())});
    trigger(EditorWindow::SaveToFile);
    EXPECT_TRUE(wire().isEmpty());
}

TEST_F(SonavelTest, ADamagedVoiceFileIsRefusedWithAMessageAndSendsNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray good = concat({framed(0x0F00, editBuffer())}).join();
    // Ways in which a file can fail to be one voice. The stray byte has its top bit set, which
    // SysEx data may not have; the file without header and footer holds intact blocks but no
    // frame; the drum kit is well formed but belongs to another kind of dump.
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"cut short", good.left(good.size() - 40)},
        {"a stray byte", good.left(30) + QByteArray(1, char(0x90)) + good.mid(30)},
        {"no header and footer", good.mid(header(0x0F00).size(), good.size() - header(0x0F00).size() - footer(0x0F00).size())},
        {"text", QByteArray("not a voice at all\n")},
        {"empty", QByteArray()},
        {"a drum kit", concat({framed(0x2F00, mo.slot(0x2F00))}).join()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QString::fromLatin1(c.what) + QStringLiteral(".voi"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        asked.clear();
        answer({ModalAnswer(path)});
        trigger(EditorWindow::OpenFromFile);
        // The file has to be checked as a whole before sending; a check made block by block would
        // already have written the part before the damage.
        EXPECT_TRUE(wire().isEmpty());
        // Two dialogs: the file choice and then the error.
        ASSERT_EQ(asked.size(), 2);
        EXPECT_EQ(asked.at(1).kind, ModalKind::Error);
        // The message names the file without its folder.
        EXPECT_TRUE(asked.at(1).text.startsWith(QStringLiteral("Cannot open \"") + QFileInfo(path).fileName())) << asked.at(1).text.toStdString();
    }
}

TEST_F(SonavelTest, AVoiceFileThatHoldsMoreThanTheVoiceIsRefusedAndSendsNothing)
{
    // The address of the first user bank. The files built from it mix a valid voice with data
    // meant for that place, and its contents are compared at the end.
    const unsigned int user1 = unsigned(motif.bankCode(0x3F08));
    const QList<QByteArray> slot = mo.slot(user1);
    expectEveryFileRefused(hostileEditorFiles(0x0F00, editBuffer(), user1, QStringLiteral("voice")), QStringLiteral("crafted.voi"),
        QStringLiteral("Cannot open \"crafted.voi\": "), [this](const QString& path) { window->openFile(path); }, [this] { return wire(); });
    EXPECT_EQ(mo.slot(user1), slot);
}

// --- Control sets, context menu, menus -------------------------------------------

TEST_F(SonavelTest, ControlSetDestinationsAreRenamedAfterTheInsertionEffects)
{
    // Types are written with the number in the upper half: 1 * 128 is stored as 01 00.
    setOnInstrument(0x400300, 2, 1 * 128); // "Hall 1"
    setOnInstrument(0x400400, 2, 2 * 128); // "Delay LCR"
    MidiButton* button = window->commonPanel()->getButton(QStringLiteral("&Control Sets..."));
    ASSERT_NE(button, nullptr);
    button->button()->click();
    PanelDlg* dialog = window->commonPanel()->lastDialog();
    ASSERT_NE(dialog, nullptr);
    MotifSysex typeA, typeB;
    typeA.prepareParameterRequest(MidiParam(0x400300, 2));
    typeB.prepareParameterRequest(MidiParam(0x400400, 2));
    const QList<QByteArray> sent = wire();
    ASSERT_GE(sent.size(), 2);
    // Opening the dialog first asks for the types of both insertion effects, as the destination
    // names depend on them. Later requests are not fixed here.
    EXPECT_EQ(sent.mid(0, 2), (QList<QByteArray>{typeA.bytes(), typeB.bytes()}));
    MidiEdit* destination = dialog->panel()->getEdit(QStringLiteral("Destination"));
    ASSERT_NE(destination, nullptr);
    const QStringList rows = destination->itemTexts();
    ASSERT_GE(rows.size(), 36);
    // The names of the first effect's parameters start at row 4 and those of the second at row 20.
    // Row 12 is the ninth parameter (4 + 8); it keeps a plain number, while row 1 is no effect
    // parameter and stays as it was.
    EXPECT_EQ(rows.at(4), QStringLiteral("InsA-Reverb Time"));
    EXPECT_EQ(rows.at(5), QStringLiteral("InsA-Diffusion"));
    EXPECT_EQ(rows.at(12), QStringLiteral("InsA-P9"));
    EXPECT_EQ(rows.at(20), QStringLiteral("InsB-Delay:Time L"));
    EXPECT_EQ(rows.at(21), QStringLiteral("InsB-Delay:Time R"));
    EXPECT_EQ(rows.at(1), QStringLiteral("Volume"));
    // An open dialog shows what a receive reads.
    setOnInstrument(0x400503, 1, 70);
    // The receive has to reach the open dialog's panel as well as the main window's.
    trigger(EditorWindow::Receive);
    wire();
    ASSERT_NE(dialog->panel()->getEdit(QStringLiteral("Depth")), nullptr);
    EXPECT_EQ(dialog->panel()->getEdit(QStringLiteral("Depth"))->value(), 70);
    dialog->close();

    // "Thru" has no template: the rows keep the last names.
    setOnInstrument(0x400300, 2, 0);
    window->commonPanel()->getButton(QStringLiteral("&Control Sets..."))->button()->click();
    wire();
    // Read from the device table, where the renamed texts live; they therefore outlast the dialog
    // that caused the change.
    EXPECT_EQ(motif.getTable(QStringLiteral("CTRL_DEST"))->text(4), QStringLiteral("InsA-Reverb Time"));
    if (PanelDlg* again = window->commonPanel()->lastDialog())
        again->close();
}

TEST_F(SonavelTest, ThePageContextMenuOffersCopyPasteAndSwapOfItsElement)
{
    struct Seen {
        QStringList texts;
        QList<bool> enabled;
    };
    // One entry is added for each menu that opened, so its size also tells when none did.
    QList<Seen> seen;
    // Runs inside the menu's own loop: looks at it, then picks an item.
    auto openMenu = [&](QWidget* target, int pick) {
        // Queued before the event is sent, because the menu runs its own loop and the sending call
        // does not return until it closes. The pick is captured by value, the record by reference.
        QTimer::singleShot(0, [&seen, pick] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // With no menu open nothing is recorded; the check on the other two panels relies on
            // that.
            if (!menu)
                return;
            // Texts and states are recorded before an item is triggered, since the command itself
            // changes what is enabled.
            Seen s;
            for (QAction* a : menu->actions()) {
                s.texts << a->text();
                s.enabled << a->isEnabled();
            }
            seen << s;
            if (pick >= 0)
                menu->actions().at(pick)->trigger();
            // Ends the menu's loop; without it the test would hang in sendEvent.
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), target->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(target, &event);
        // When no menu opened, the timer is still waiting. It runs here, so it cannot fire during
        // the next menu and act on the wrong one.
        QCoreApplication::processEvents();
    };

    openMenu(page(2), 0); // Copy
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.at(0).texts, (QStringList{"Copy", "Paste", "Swap"}));
    // Nothing has been copied yet, so only Copy can be chosen.
    EXPECT_EQ(seen.at(0).enabled, (QList<bool>{true, false, false}));
    EXPECT_EQ(wire(), QList<QByteArray>{request(0x0F00)});
    EXPECT_EQ(window->elementClipboard().position(), 2);
    // Copy, paste and swap of element 3 have the numbers 13, 1013 and 1513; the menu bar must keep
    // its own texts although the context menu shows shorter ones.
    for (int id : {13, 1013, 1513})
        EXPECT_EQ(window->command(id)->text(), QStringLiteral("Element &3"));

    openMenu(page(0), 1); // Paste
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen.at(1).enabled, (QList<bool>{true, true, true}));
    const QList<QByteArray> sent = wire();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.last(), request(0x0F00));
    // The paste moved the clipboard's position to its target, element 1.
    EXPECT_EQ(window->elementClipboard().position(), 0);
    EXPECT_EQ(window->command(1011)->text(), QStringLiteral("Element &1"));

    // The selection and common panels are no pages: no menu.
    openMenu(window->commonPanel(), -1);
    openMenu(window->selectionPanel(), -1);
    EXPECT_EQ(seen.size(), 2);
    EXPECT_TRUE(wire().isEmpty());
}

TEST_F(SonavelTest, MenusHoldTheCommandsInOrder)
{
    QStringList menus;
    for (QAction* a : window->menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&Voice", "&Edit", "V&iew", "&Setup", "&Help"}));
    QMenu* voice = window->menuBar()->actions().at(0)->menu();
    QStringList items;
    // Separators are written as "-", so the comparison fixes the grouping as well as the order.
    for (QAction* a : voice->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items, (QStringList{"&Open from File...", "&Save to File...", "-", "&Receive from Synth", "-", "Store", "Store &to...", "-", "E&xit"}));
    QMenu* edit = window->menuBar()->actions().at(1)->menu();
    QStringList editItems;
    for (QAction* a : edit->actions())
        editItems << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(editItems, (QStringList{"&Initialize Voice", "-", "&Copy", "&Paste", "&Swap", "-", "Copy Sysex &Message to Clipboard"}));
    QStringList copyItems;
    for (QAction* a : edit->actions().at(2)->menu()->actions())
        copyItems << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(copyItems, (QStringList{"Element &1", "Element &2", "Element &3", "Element &4", "-", "&Reverb", "&Chorus", "Insert Effect 1",
                                      "Insert Effect 2", "-", "Control &Sets"}));
    EXPECT_EQ(window->command(EditorWindow::Receive)->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(window->command(EditorWindow::Store)->shortcut(), QKeySequence(Qt::Key_F6));
}

TEST_F(SonavelTest, TheWindowLaysOutItsPanelsAndButtonsWithoutOverlap)
{
    const QRect selection = window->selectionPanel()->geometry();
    const QRect common = window->commonPanel()->geometry();
    EXPECT_GE(selection.width(), EditorWindow::ToolRowWidth);
    for (int i = 0; i < 6; ++i) {
        const QRect b = window->toolButton(i)->geometry();
        EXPECT_GE(b.left(), selection.left()) << i;
        EXPECT_FALSE(b.intersects(common)) << i;
        EXPECT_FALSE(b.intersects(selection)) << i;
    }
    // The row of buttons is 234 pixels wide and centred under the selection panel. QRect::bottom()
    // is the last row inside the rectangle, so 1 is added to reach its edge before the gap of 21.
    EXPECT_EQ(window->toolButton(0)->geometry().topLeft(), QPoint(selection.left() + (selection.width() - 234) / 2, selection.bottom() + 1 + 21));
    // Element pages switch their groups with one tab bar.
    auto* tabs = window->tabPanel()->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    EXPECT_TRUE(tabs->isVisible());
    ASSERT_GE(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("General"));
    EXPECT_GE(tabs->height(), 12);
    EXPECT_LE(tabs->geometry().bottom(), page(0)->geometry().top());
    tabs->setCurrentIndex(1);
    // The one tab bar switches the pages together: element 4's page follows although it was not
    // addressed.
    EXPECT_EQ(page(3)->currentTab(), 1);
    // A mnemonic title shows its letter underlined, not an ampersand.
    auto* label = window->selectionPanel()->findControl(QStringLiteral("&Number"))->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    // The buddy is what makes the underlined letter move the focus to its field.
    EXPECT_NE(label->buddy(), nullptr);
}

TEST_F(SonavelTest, AValueOutsideAFieldsRangeIsShownAsNoneAndSendsNothing)
{
    // The common LFO's speed goes to 63; the instrument holds 100 there.
    setOnInstrument(0x400602, 1, 100);
    setOnInstrument(0x400604, 1, 20); // a value in range beside it
    trigger(EditorWindow::Receive);
    wire();
    MidiButton* button = nullptr;
    // The button is found by the section it opens, not by its title. The loop runs to the end, so
    // the last match would count.
    for (MidiCtrl* c : window->commonPanel()->controls())
        if (auto* b = qobject_cast<MidiButton*>(c); b && b->section() == QStringLiteral("Voice:LFO"))
            button = b;
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->open());
    PanelDlg* dlg = window->commonPanel()->lastDialog();
    ASSERT_NE(dlg, nullptr);
    MidiEdit* speed = dlg->panel()->getEdit(QStringLiteral("LFO Speed"));
    ASSERT_NE(speed, nullptr);
    ASSERT_NE(speed->spinBox(), nullptr);
    EXPECT_EQ(speed->spinBox()->text(), QString()) << "not its maximum";
    // Stepping from "none" has no starting value; a step that counted from the limit would
    // overwrite the instrument's 100.
    speed->spinBox()->stepUp();
    speed->spinBox()->stepDown();
    EXPECT_FALSE(speed->changeValue(10));
    // Opening the dialog may send requests, so only parameter changes are ruled out.
    for (const QByteArray& m : wire())
        EXPECT_NE(MotifSysex::fromBytes(m).kind(), Sysex::ParameterChange) << hexText(m).toStdString();
    EXPECT_EQ(mo.parameter(0x400602), 100);

    // Once the instrument holds a value the field can show, it is shown and
    // steps from it.
    rig.emulatorOut->sendBytes(parameterChange(0x400602, 1, 40));
    // Lets the change arrive and clears the record, so that the step below is compared alone.
    wire();
    EXPECT_EQ(speed->spinBox()->text(), QStringLiteral("40"));
    speed->spinBox()->stepUp();
    // The step counts from the value just received: 40 becomes 41, sent as one change.
    EXPECT_EQ(wire(), QList<QByteArray>{parameterChange(0x400602, 1, 41)});
    dlg->close();
}
