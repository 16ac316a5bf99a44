// The mix editor driven as a user drives it (commands, keys, panel
// controls, menus, file prompts) against the emulated MO, in virtual time:
// what reaches the instrument byte for byte, what the instrument then holds
// and what the window shows.
#include "BulkDump.h"
#include "MotifMessages.h"
#include "Cortaly.h"
#include "EditorFileCases.h"
#include "EditorWindowTest.h"
#include "EmulatorRig.h"
#include "Application.h"
#include "ColorManager.h"
#include "Helpers.h"
#include "KeyboardDlg.h"
#include "Messages.h"
#include "MidiCheckBox.h"
#include "MidiEdit.h"
#include "MidiPatchEdit.h"
#include "Motif.h"
#include "MotifSysex.h"
#include "PatchGroup.h"
#include "TestSupport.h"
#include "VantorelLibrary.h"
#include "VoiceCopierDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollBar>
#include <QScrollArea>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A block moved to another address, with data byte 3 (a part's receive
// channel) set when channel is not -1.
QByteArray moved(const QByteArray& block, unsigned int address, int channel = -1)
{
    // The checksum covers address and data alike, so it is computed last, after both have changed.
    // moved(three, part(8), 6), for example, gives part 3's settings at 0x370800 with the channel
    // byte of channel 7; without a channel argument data byte 3 goes along unchanged.
    MotifSysex m;
    m.setBytes(block);
    m.setAddress(address);
    if (channel >= 0)
        m.setDataAt(3, channel);
    m.updateChecksum();
    return m.bytes();
}

// Address of a part's block, counted from 0: part(8) is 0x370800, the block of part 9. Adding a
// data offset gives a parameter's address, so part(8) + 0x0D is 0x37080D, part 9's volume.
constexpr unsigned int part(int p)
{
    return 0x370000 + 0x100 * unsigned(p);
}

// What a receive sends: the mix, then the system panel's two parameters.
const QList<QByteArray>& receiveTraffic()
{
    // Built at the first call and shared afterwards. The order matters, because the tests compare
    // it with the recorded traffic as a list.
    static const QList<QByteArray> t = {request(0x5F00), parameterRequest(0x000000), parameterRequest(0x000009)};
    return t;
}

// A failed ASSERT_TRUE returns from this helper and not from the calling test, which goes on with
// the failure recorded. The file is closed when f leaves scope, so a reader that opens it after
// the call finds the bytes written.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as an empty array, just like an empty file. Where the
// difference matters, a test has to ask QFile::exists as well.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Fixture for a shown mix editor joined to the emulated instrument. The tests expect wire() to
// return just the traffic since its previous call. A bare wire() therefore clears what the
// preparation sent, so that the next comparison sees the step under test alone.
class CortalyTest : public EditorTest<Cortaly>
{
protected:
    // The mode is set before the window exists, so the editor meets an instrument that answers for
    // its mix from the start. The closing wire() drops whatever opening the window sent.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(motif.isConnected()) << motif.connectionError().toStdString();
        // The instrument plays a song, as a user's does who edits its mix.
        mo.setMode(3);
        window = std::make_unique<Cortaly>(&motif);
        window->show();
        wire();
    }
    // Sends a Ctrl+key press straight to the window, so the result does not depend on which widget
    // has the focus. sendEvent returns after the press was handled; no release follows.
    void key(int k)
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::ControlModifier);
        QCoreApplication::sendEvent(window.get(), &press);
    }
    // Pages count from 0 like part(), so page(2) belongs to part(2), which the window calls part
    // 3.
    Panel* page(int p) const { return window->partsPanel()->panel(p); }
    MidiEdit* partEdit(int p, const char* title) const { return page(p)->getEdit(QString::fromLatin1(title)); }
    // The mix edit buffer as the emulator holds it at this moment. The list is returned by value,
    // so a copy kept in a variable does not follow later changes and can serve as the state before
    // a command.
    QList<QByteArray> mix() const { return mo.slot(0x5F00); }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // A fresh directory for each test, removed with the fixture. A companion library left by one
    // test therefore cannot be picked up by a mix of the same name in another.
    QTemporaryDir dir;
};

// --- Receive, song and pattern mode ------------------------------------------------

TEST_F(CortalyTest, RefreshReadsTheMixAndTheSystemPanel)
{
    // setOnInstrument changes the emulator's memory without any traffic to the editor. The values
    // differ from one another, so a control that read the wrong address would show it.
    setOnInstrument(part(2) + 0x0D, 1, 77);   // part 3's volume
    setOnInstrument(part(2) + 0x03, 1, 5);    // its receive channel
    setOnInstrument(0x360016, 1, 1);          // the arpeggiator switch
    setOnInstrument(0x000000, 1, 90);         // the system volume
    trigger(Cortaly::Refresh);
    EXPECT_EQ(wire(), receiveTraffic());
    EXPECT_EQ(partEdit(2, "Volume")->value(), 77);
    // The channel is stored from 0 and shown from 1: the 5 written above appears as "6".
    EXPECT_EQ(partEdit(2, "Channel")->text(), QStringLiteral("6"));
    EXPECT_EQ(window->commonPanel()->getCheckBox(QStringLiteral("ARP Switch"))->value(), 1);
    EXPECT_EQ(window->systemPanel()->getEdit(QStringLiteral("Volume"))->value(), 90);
    EXPECT_EQ(window->partPatch(0), Patch(0x3F00, 0));
    // A complete reply in a fitting mode raises neither the mode question nor the warning about a
    // missing part.
    EXPECT_TRUE(asked.isEmpty()) << questionTexts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(CortalyTest, ARepliesLostBlockIsToldAndNothingChanges)
{
    setOnInstrument(part(2) + 0x0D, 1, 77);
    const int volume = partEdit(2, "Volume")->value();
    // If the panel already showed 77, the check below that it did not change would prove nothing.
    ASSERT_NE(volume, 77);
    const QString lacks = QStringLiteral("warning: The instrument's reply lacks a part of the mix: nothing was changed.");

    // Refresh: the reply is framed whole but part 3's block was lost on the
    // way. The user is told; no panel shows a part of the mix, and no mode
    // is asked for.
    mo.injectFault(MoEmulator::Fault::LoseBlock, indexOfBlock(mix(), part(2)));
    trigger(Cortaly::Refresh);
    // The opening request is what counts here; the call also takes the rest of the traffic off the
    // record before the paste is examined.
    EXPECT_EQ(wire().first(), request(0x5F00));
    EXPECT_EQ(questionTexts(), QStringList{lacks});
    EXPECT_EQ(partEdit(2, "Volume")->value(), volume);

    // A paste whose edit buffer comes lacking a block sends nothing.
    trigger(Cortaly::CopyPart + 0);
    // The copy is answered in full and fills the clipboard. Without it the paste below would have
    // nothing to insert and would not get as far as reading the mix.
    wire();
    asked.clear();
    const QList<QByteArray> before = mix();
    // (The part's channel is asked first; its reply has no blocks to lose.)
    mo.injectFault(MoEmulator::Fault::LoseBlock, 4, true);
    // A part command's id is CopyPart, plus the offset for paste or swap, plus the part counted
    // from 0. This one pastes into part 6.
    trigger(Cortaly::CopyPart + Cortaly::PasteOffset + 5);
    mo.clearFault();
    // Two requests and no bulk data: a paste rewrites the whole mix from the reply it has just
    // read, so a reply with a gap must stop it before the first block goes out.
    EXPECT_EQ(wire(), (QList<QByteArray>{parameterRequest(part(5) + 3), request(0x5F00)}));
    EXPECT_EQ(questionTexts(), QStringList{lacks});
    EXPECT_EQ(mix(), before);
}

// The mode is asked for when a receive gets no answer, and the window remembers the choice. Each
// case goes through four refusals: cancelled, chosen, confirmed, and switched without a question.
TEST_F(CortalyTest, ARefusedReceiveAsksForSongOrPatternModeOnce)
{
    struct Case {
        const char* what;
        int choice;           // index of the option, -1 cancels
        int mode;             // the mode the instrument ends in
        const char* modeName;
    } cases[] = {
        {"song", 0, 3, "Song"},
        {"pattern", 1, 2, "Pattern"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The chosen mode lives in the window, so each case needs a new one. Otherwise the second
        // case would start with the first one's choice and not be asked at all.
        window = std::make_unique<Cortaly>(&motif);
        wire();
        asked.clear();
        // Mode 0 puts the instrument into voice mode. This has to be repeated before each later
        // refusal, because a successful switch leaves it in song or pattern mode.
        setOnInstrument(0x0A0001, 1, 0);
        // The volume 55 serves as a marker: it can reach the window's control only through a
        // receive that was answered.
        setOnInstrument(part(0) + 0x0D, 1, 55);

        // In voice mode the instrument does not answer for the mix.
        // Cancelled: nothing more is sent, and the next refusal asks again.
        answer({-1});
        trigger(Cortaly::Refresh);
        // A refused mix ends the receive, so the two system parameters are not requested either.
        EXPECT_EQ(wire(), QList<QByteArray>{request(0x5F00)});
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked.at(0).kind, ModalKind::Choice);
        EXPECT_EQ(asked.at(0).title, QStringLiteral("Mix Mode Needed"));
        EXPECT_EQ(asked.at(0).text, QStringLiteral("Select which mode you want to work with."));
        EXPECT_EQ(asked.at(0).options, (QStringList{"Song", "Pattern"}));
        // -1 stands for no mode chosen yet; cancelling must leave it so. The volume control reads
        // -1 as well, since this new window has not received a mix.
        EXPECT_EQ(window->mixMode(), -1);
        EXPECT_EQ(partEdit(0, "Volume")->value(), -1);

        answer({c.choice});
        trigger(Cortaly::Refresh);
        // The refused request, the switch to the chosen mode, then the complete receive from its
        // beginning. The mix request therefore appears twice.
        EXPECT_EQ(wire(), concat({{request(0x5F00), parameterChange(0x0A0001, 1, c.mode)}, receiveTraffic()}));
        // Checks the helper against bytes written out by hand: address 0A 00 01, then the value
        // 03. The comparisons that build their expectation with parameterChange rest on this.
        EXPECT_EQ(parameterChange(0x0A0001, 1, 3), hexBytes("F0 43 10 7F 00 0A 00 01 03 F7"));
        EXPECT_EQ(mo.mode(), c.mode);
        EXPECT_EQ(window->mixMode(), c.mode);
        EXPECT_EQ(partEdit(0, "Volume")->value(), 55);

        // Later refusals switch to the chosen mode, asking only whether to.
        asked.clear();
        setOnInstrument(0x0A0001, 1, 0);
        // Answers yes. From the second refusal on the question is whether to switch, no longer to
        // which mode.
        answer({1});
        trigger(Cortaly::Refresh);
        EXPECT_EQ(questionTexts(), QStringList{QStringLiteral("yes/no: Do you want to switch to %1 mode?").arg(QLatin1String(c.modeName))});
        EXPECT_EQ(wire(), concat({{request(0x5F00), parameterChange(0x0A0001, 1, c.mode)}, receiveTraffic()}));
        // With the confirmation turned off the same refusal leads to the same traffic, but without
        // a question.
        window->setConfirmModeSwitch(false);
        asked.clear();
        setOnInstrument(0x0A0001, 1, 0);
        trigger(Cortaly::Refresh);
        EXPECT_TRUE(asked.isEmpty());
        EXPECT_EQ(wire(), concat({{request(0x5F00), parameterChange(0x0A0001, 1, c.mode)}, receiveTraffic()}));
    }
}

// --- Controls ---------------------------------------------------------------------------

TEST_F(CortalyTest, MovingAControlSendsItsParameterChange)
{
    trigger(Cortaly::Refresh);
    wire();
    // The expected bytes are written out and not built by a helper, so a wrong address or value
    // encoding cannot cancel itself out. In the first case 37 02 0D is part 3's volume and 63 is
    // 99.
    struct Case {
        const char* what;
        // Kept as a function so that the control is looked up and moved inside the loop, after the
        // previous case's traffic has been taken.
        std::function<void()> move;
        const char* bytes;
        unsigned int address;
        int stored;
    } cases[] = {
        {"part 3's volume", [&] { partEdit(2, "Volume")->spinBox()->setValue(99); }, "F0 43 10 7F 00 37 02 0D 63 F7", 0x37020D, 99},
        {"part 16's pan", [&] { partEdit(15, "Pan")->spinBox()->setValue(54); }, "F0 43 10 7F 00 37 0F 0E 36 F7", 0x370F0E, 54},
        {"part 1's receive channel", [&] {
             QComboBox* box = partEdit(0, "Channel")->comboBox();
             // QComboBox emits activated for a choice made by the user, not for setCurrentIndex,
             // so the signal is emitted by hand. Entry 16 follows the sixteen channels, entries 0
             // to 15, and means off, which is stored as 127.
             box->setCurrentIndex(16);
             emit box->activated(16);
         }, "F0 43 10 7F 00 37 00 03 7F F7", 0x370003, 127},
        {"the arpeggiator switch", [&] { window->commonPanel()->getCheckBox(QStringLiteral("ARP Switch"))->checkBox()->click(); }, "F0 43 10 7F 00 36 00 16 01 F7",
            0x360016, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.move();
        // Exactly one message for each move: an echo or a second notification from the control
        // would make the list longer.
        EXPECT_EQ(wire(), QList<QByteArray>{hexBytes(c.bytes)});
        EXPECT_EQ(mo.parameter(c.address), c.stored);
    }
    // Pan is shown relative to its centre of 64: the stored 54 reads 54 - 64 = -10.
    EXPECT_EQ(partEdit(15, "Pan")->text(), QStringLiteral("-10"));
    EXPECT_EQ(partEdit(0, "Channel")->text(), QStringLiteral("off"));
    // A control the published data does not vouch for is shown disabled.
    MidiCtrl* detune = page(0)->findControl(QStringLiteral("Detune"));
    ASSERT_NE(detune, nullptr);
    EXPECT_TRUE(detune->isUnvouched());
    EXPECT_FALSE(detune->isEnabled());
}

// --- Parts ------------------------------------------------------------------------------

TEST_F(CortalyTest, CopyPasteAndSwapPartsKeepEachPartsChannel)
{
    setOnInstrument(part(2) + 0x0D, 1, 11);  // part 3: volume, channel 5
    setOnInstrument(part(2) + 0x03, 1, 4);
    setOnInstrument(part(8) + 0x03, 1, 6);   // part 9: channel 7
    setOnInstrument(part(11) + 0x0D, 1, 33); // part 12: volume, channel 9
    setOnInstrument(part(11) + 0x03, 1, 8);
    // Paste ids run from 1066 for part 1 to 1081 for part 16, swap ids from 1566 to 1581. The ends
    // of both ranges are checked here, while nothing has been copied yet.
    for (int id : {1066, 1081, 1566, 1581})
        EXPECT_FALSE(enabled(id)) << id;

    // Copying reads the current mix from the instrument, so the clipboard gets what the instrument
    // holds now and not what the window last showed.
    trigger(Cortaly::CopyPart + 2);
    EXPECT_EQ(wire(), QList<QByteArray>{request(0x5F00)});
    for (int p = 0; p < 16; ++p) {
        EXPECT_TRUE(enabled(1066 + p)) << p;
        EXPECT_TRUE(enabled(1566 + p)) << p;
    }
    // Taken after the copy and before the paste: both the block the clipboard should hold and the
    // base for the expected mix come from it.
    const QList<QByteArray> before = mix();
    const QByteArray three = before.at(indexOfBlock(before, part(2)));

    // Paste into part 9: part 3's settings with part 9's own channel.
    QList<QByteArray> pasted = before;
    // Replaces the one block that may differ. Comparing the complete mix then also shows that the
    // other fifteen parts, the common block and the effects came through untouched.
    pasted[indexOfBlock(before, part(8))] = moved(three, part(8), 6);
    trigger(Cortaly::CopyPart + Cortaly::PasteOffset + 8);
    // The target's channel is asked for first, because the pasted block would overwrite it. Then
    // the current mix is read, sent back whole with the one block replaced, and received again to
    // update the panels.
    EXPECT_EQ(wire(), concat({{parameterRequest(part(8) + 3), request(0x5F00)}, framed(0x5F00, pasted), receiveTraffic()}));
    EXPECT_EQ(mix(), pasted);
    EXPECT_EQ(partEdit(8, "Volume")->value(), 11);
    EXPECT_EQ(partEdit(8, "Channel")->value(), 6);
    // After a paste the clipboard names the part pasted into. The swap that follows therefore
    // exchanges part 9, not part 3, with part 12.
    EXPECT_EQ(window->partClipboard().position(), 8);

    // Swap with part 12: the clipboard (part 3 as copied) goes to 12 and
    // 12's block to 9, each part keeping its channel.
    const QList<QByteArray> mid = mix();
    QList<QByteArray> swapped = mid;
    swapped[indexOfBlock(mid, part(11))] = moved(three, part(11), 8);
    // Part 12's block comes from mid, which the assignment before has not touched. Taking it from
    // swapped would put part 3's settings into both parts.
    swapped[indexOfBlock(mid, part(8))] = moved(mid.at(indexOfBlock(mid, part(11))), part(8), 6);
    trigger(Cortaly::CopyPart + Cortaly::SwapOffset + 11);
    // Unlike a paste, the swap reads the mix first and then both parts' channels, the target's
    // before that of the clipboard's part. Both blocks change places but neither may take its
    // channel along.
    EXPECT_EQ(wire(),
        concat({{request(0x5F00), parameterRequest(part(11) + 3), parameterRequest(part(8) + 3)}, framed(0x5F00, swapped), receiveTraffic()}));
    EXPECT_EQ(mix(), swapped);
    EXPECT_EQ(partEdit(11, "Volume")->value(), 11);
    EXPECT_EQ(partEdit(8, "Volume")->value(), 33);
    EXPECT_EQ(partEdit(8, "Channel")->value(), 6);
    EXPECT_EQ(partEdit(11, "Channel")->value(), 8);

    // A channel request without an answer: the copied channel goes along.
    const QList<QByteArray> last = mix();
    QList<QByteArray> silent = last;
    silent[indexOfBlock(last, part(0))] = moved(three, part(0));
    // The fault swallows the first reply, the one about the channel. The mix request after it is
    // answered, so the paste can still go ahead.
    mo.injectFault(MoEmulator::Fault::NoReply);
    trigger(Cortaly::CopyPart + Cortaly::PasteOffset + 0);
    EXPECT_EQ(wire(), concat({{parameterRequest(part(0) + 3), request(0x5F00)}, framed(0x5F00, silent), receiveTraffic()}));
    // 4 is the channel part 3 had when it was copied, brought along because moved() was called
    // without a channel.
    EXPECT_EQ(partEdit(0, "Channel")->value(), 4);
}

TEST_F(CortalyTest, PartKeysActOnTheSelectedPartAndNeedACopyFirst)
{
    // Right after start: Ctrl+V and Ctrl+B do nothing.
    key(Qt::Key_V);
    key(Qt::Key_B);
    EXPECT_TRUE(wire().isEmpty());
    EXPECT_TRUE(asked.isEmpty());

    trigger(Cortaly::Refresh);
    wire();
    // The receive channel 9 differs from the part's own number 4, so the two channels checked
    // below cannot be mistaken for each other.
    setOnInstrument(part(4) + 0x03, 1, 9);
    setOnInstrument(part(4) + 0x0D, 1, 44);
    trigger(Cortaly::Refresh);
    wire();
    window->partsPanel()->selectPage(4);
    EXPECT_EQ(window->currentPart(), 4);
    // The keyboard channel follows the part's number and the auxiliary channel follows the part's
    // receive channel. Both count from 0.
    EXPECT_EQ(window->keyboardChannel(), 4);
    EXPECT_EQ(window->auxChannel(), 9);
    key(Qt::Key_C);
    EXPECT_EQ(wire(), QList<QByteArray>{request(0x5F00)});
    EXPECT_EQ(window->partClipboard().position(), 4);
    // Deselecting keeps the part and drops the auxiliary channel.
    window->partsPanel()->selectPage(-1);
    EXPECT_EQ(window->currentPart(), 4);
    EXPECT_EQ(window->auxChannel(), -1);

    // The selection decides where the paste goes, while the clipboard still holds part 5.
    window->partsPanel()->selectPage(6);
    key(Qt::Key_V);
    // The opening of the paste is enough to show that the key reached part 7. The complete traffic
    // is the subject of the copy and swap test.
    EXPECT_EQ(wire().mid(0, 2), (QList<QByteArray>{parameterRequest(part(6) + 3), request(0x5F00)}));
    EXPECT_EQ(partEdit(6, "Volume")->value(), 44);
}

// A selected part has its own channel for the on-screen keyboard and must leave the device's
// receive channel alone. Both sides are checked: what the keyboard sends, and what the voice
// copier does not.
TEST_F(CortalyTest, SelectingAPartMovesOnlyTheKeyboardAndThePartKeys)
{
    trigger(Cortaly::Refresh);
    wire();
    const int channel = motif.rcvChannel();
    window->partsPanel()->selectPage(4);
    ASSERT_EQ(window->currentPart(), 4);
    // The device's own receive channel stays: what else plays a patch
    // (the voice copier's selector, a patch change) is not sent to part 5.
    EXPECT_EQ(motif.rcvChannel(), channel);
    wire();

    // The on-screen keyboard plays the selected part.
    trigger(Cortaly::Keyboard);
    auto* keyboard = window->findChild<KeyboardDlg*>();
    ASSERT_NE(keyboard, nullptr);
    // Emitting the key's signals stands in for the mouse. 94 is a note-on on channel 5, 3C is note
    // 60 and 64 the velocity 100; the release is a note-on with velocity 0.
    emit keyboard->key(60)->pressed();
    emit keyboard->key(60)->released();
    EXPECT_EQ(wire(), (QList<QByteArray>{hexBytes("94 3C 64"), hexBytes("94 3C 00")}));
    // The keyboard stays open while the part changes, so the channel has to be taken at each note:
    // the status byte becomes 96.
    window->partsPanel()->selectPage(6);
    emit keyboard->key(62)->pressed();
    EXPECT_EQ(wire(), QList<QByteArray>{hexBytes("96 3E 64")});
    emit keyboard->key(62)->released();
    keyboard->close();
    wire();

    // Browsing a voice in the voice copier and cancelling sends nothing on
    // the selected part's channel.
    window->partsPanel()->selectPage(4);
    // Runs while the dialog is open. Changing bank and program makes its selector play a voice,
    // and the 0 returned afterwards cancels, so that nothing is copied.
    onDialog = [](const ModalQuestion& q) -> ModalAnswer {
        auto* dlg = qobject_cast<VoiceCopierDlg*>(q.dialog);
        if (!dlg)
            return 0;
        dlg->voiceSelector()->bankBox()->setCurrentIndex(5);
        dlg->voiceSelector()->programBox()->setValue(9);
        return 0;
    };
    trigger(Cortaly::VoiceCopier);
    // System messages, whose status has the high nibble F, carry no channel and are left out. Of
    // the rest, low nibble 4 is part 5's channel: a program change C4 would fail here, C0 would
    // pass.
    for (const QByteArray& m : wire())
        EXPECT_FALSE((uchar(m.at(0)) & 0xF0) != 0xF0 && (uchar(m.at(0)) & 0x0F) == 4) << Buffer::toHex(m).toStdString();
    EXPECT_EQ(motif.rcvChannel(), channel);
}

// The context menu is opened with a real event on part 16's page, and its first entry is then
// triggered. This ties the short menu texts to the commands of that page.
TEST_F(CortalyTest, ThePageMenuOffersItsPartsCommandsWithShortTexts)
{
    QStringList texts;
    QList<bool> states;
    // Queued before the menu opens, so that it runs once the event loop turns with the popup on
    // screen. It has to close the menu itself, since nobody else would. Without a popup it returns
    // and leaves the lists empty.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* a : menu->actions()) {
            texts << a->text();
            // The states are noted before the first entry is triggered, because that copy would
            // enable Paste and Swap.
            states << a->isEnabled();
        }
        menu->actions().at(0)->trigger();
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), page(15)->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(page(15), &event);
    QCoreApplication::processEvents();
    EXPECT_EQ(texts, (QStringList{"Copy", "Paste", "Swap"}));
    EXPECT_EQ(states, (QList<bool>{true, false, false}));
    EXPECT_EQ(wire(), QList<QByteArray>{request(0x5F00)});
    EXPECT_EQ(window->partClipboard().position(), 15);
    // The ids of copy, paste and swap for part 16. They have no shortcuts of their own: the keys
    // belong to the selected part, not to a fixed one.
    for (int id : {81, 1081, 1581}) {
        EXPECT_EQ(window->command(id)->text(), QStringLiteral("Part 16"));
        EXPECT_TRUE(window->command(id)->shortcut().isEmpty());
    }
    // The common panel is no page: no menu.
    texts.clear();
    QContextMenuEvent other(QContextMenuEvent::Mouse, QPoint(2, 2), window->commonPanel()->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(window->commonPanel(), &other);
    QCoreApplication::processEvents();
    EXPECT_TRUE(texts.isEmpty());
    EXPECT_TRUE(wire().isEmpty());
}

// Muting is nothing but a volume change sent to the instrument, which has no switch of its own for
// it here. The editor has to remember the real volume in order to send it back.
TEST_F(CortalyTest, MuteAndSoloSilenceThePartsAndGiveTheirVolumesBack)
{
    setOnInstrument(part(1) + 0x0D, 1, 80);
    trigger(Cortaly::Refresh);
    wire();
    page(1)->getCheckBox(QStringLiteral("M"))->checkBox()->click();
    EXPECT_EQ(wire(), QList<QByteArray>{parameterChange(part(1) + 0x0D, 1, 0)});
    EXPECT_EQ(partEdit(1, "Volume")->value(), 80); // the part's setting stays on screen
    page(1)->getCheckBox(QStringLiteral("M"))->checkBox()->click();
    EXPECT_EQ(wire(), QList<QByteArray>{parameterChange(part(1) + 0x0D, 1, 80)});

    // A solo silences every other part; cancelling gives them back.
    page(0)->getCheckBox(QStringLiteral("S"))->checkBox()->click();
    // Fifteen messages in rising order, for parts 2 to 16. Part 1 is the soloed one and gets none.
    QList<QByteArray> silenced;
    for (int p = 1; p < 16; ++p)
        silenced << parameterChange(part(p) + 0x0D, 1, 0);
    EXPECT_EQ(wire(), silenced);
    window->cancelSoloMute();
    // The volumes come back from what the editor remembered, not from a fixed value: part 2
    // returns to 80, the others to the 100 they had.
    QList<QByteArray> back;
    for (int p = 1; p < 16; ++p)
        back << parameterChange(part(p) + 0x0D, 1, p == 1 ? 80 : 100);
    EXPECT_EQ(wire(), back);
    EXPECT_FALSE(page(0)->getCheckBox(QStringLiteral("S"))->isChecked());
    EXPECT_EQ(mo.parameter(part(5) + 0x0D), 100);
}

// The switch belongs to the page and the volume to the part's settings. When settings move, the
// page must stay silent on the instrument while the moved volume is shown, kept and later
// restored; the 0 of the mute must not travel along as a setting.
TEST_F(CortalyTest, MuteAndSoloFollowThePartAndNeverPassOnAVolumeOfZero)
{
    // Parts 2 and 5 (pages 1 and 4) at 80 and 50, the others at 100. What
    // the instrument sounds with while the switches are on, what the pages
    // show, what the instrument holds once every switch is off again, and
    // what a file saved on the way holds.
    using Volumes = QList<std::pair<int, int>>;
    auto click = [&](int p, const char* title) { page(p)->getCheckBox(QString::fromLatin1(title))->checkBox()->click(); };
    // The list is taken by value, so the caller's blocks stay as they are. Parts that are not
    // named keep their volume.
    auto withVolumes = [](QList<QByteArray> blocks, const Volumes& volumes) {
        for (const auto& [p, v] : volumes) {
            MotifSysex m;
            m.setBytes(blocks.at(indexOfBlock(blocks, part(p))));
            m.setDataAt(0x0D, v);
            blocks[indexOfBlock(blocks, part(p))] = m.bytes();
        }
        return blocks;
    };
    // Returns -1 for a file that cannot be read or lacks the part. No expected volume is negative,
    // so either case fails the comparison. The block belongs to the dump, so its volume is read
    // before the dump goes out of scope.
    auto fileVolume = [&](const QString& file, int p) {
        BulkDump dump;
        if (!dump.fromFile(file, &motif))
            return -1;
        const Sysex* block = dump.getSysex(part(p));
        return block ? block->dataAt(0x0D) : -1;
    };
    const QString opened = path("Other.mix");
    const QString saved = path("Saved.mix");
    // The first case traced: part 2 at 80 is muted and swapped with part 5 at 50. Page 1 stays
    // muted, so it sounds at 0 but shows 50, while part 5 sounds and shows 80. With the switches
    // off, part 2 comes back at 50.
    struct Case {
        const char* what;
        std::function<void()> act;
        Volumes sounding;  // on the instrument with the switches still on
        Volumes shown;     // the pages' Volume
        Volumes after;     // on the instrument with every switch off
        Volumes file;      // in the saved file
    } cases[] = {
        {"swap a muted part", [&] { click(1, "M"); trigger(Cortaly::CopyPart + 1); trigger(Cortaly::CopyPart + Cortaly::SwapOffset + 4); },
            {{1, 0}, {4, 80}}, {{1, 50}, {4, 80}}, {{1, 50}, {4, 80}}, {}},
        {"swap into a muted part", [&] { click(4, "M"); trigger(Cortaly::CopyPart + 1); trigger(Cortaly::CopyPart + Cortaly::SwapOffset + 4); },
            {{1, 50}, {4, 0}}, {{1, 50}, {4, 80}}, {{1, 50}, {4, 80}}, {}},
        {"paste a muted part", [&] { click(1, "M"); trigger(Cortaly::CopyPart + 1); trigger(Cortaly::CopyPart + Cortaly::PasteOffset + 6); },
            {{1, 0}, {6, 80}}, {{1, 80}, {6, 80}}, {{1, 80}, {6, 80}}, {}},
        {"paste into a muted part", [&] { click(6, "M"); trigger(Cortaly::CopyPart + 1); trigger(Cortaly::CopyPart + Cortaly::PasteOffset + 6); },
            {{1, 80}, {6, 0}}, {{6, 80}}, {{1, 80}, {6, 80}}, {}},
        {"paste a part a solo silences", [&] { click(0, "S"); trigger(Cortaly::CopyPart + 1); trigger(Cortaly::CopyPart + Cortaly::PasteOffset + 6); },
            {{0, 100}, {1, 0}, {6, 0}}, {{1, 80}, {6, 80}}, {{1, 80}, {6, 80}}, {}},
        {"move a muted part's volume", [&] { click(1, "M"); partEdit(1, "Volume")->spinBox()->setValue(60); },
            {{1, 0}}, {{1, 60}}, {{1, 60}}, {}},
        {"refresh a muted part", [&] { click(1, "M"); trigger(Cortaly::Refresh); },
            {{1, 0}}, {{1, 80}}, {{1, 80}}, {}},
        {"a volume set on the instrument's panel for a muted part", [&] {
             // A volume turned on the instrument itself changes its memory and is then reported to
             // the editor, so both steps are done by hand. The editor keeps the reported 70 as the
             // part's setting and silences the part again.
             click(1, "M");
             setOnInstrument(part(1) + 0x0D, 1, 70);
             rig.emulatorOut->sendBytes(parameterChange(part(1) + 0x0D, 1, 70));
         },
            {{1, 0}}, {{1, 70}}, {{1, 70}}, {}},
        {"new mix while muted", [&] { click(1, "M"); trigger(Cortaly::New); },
            {{1, 0}, {4, 100}}, {{1, 100}, {4, 100}}, {{1, 100}, {4, 100}}, {}},
        {"open a mix while muted", [&] {
             // The file is written before the mute, with its own volumes 30 and 40. After opening,
             // the switch still applies: part 2 sounds at 0 although the loaded 30 is shown.
             writeFile(opened, concat({framed(0x5F00, withVolumes(mix(), {{1, 30}, {4, 40}}))}).join());
             click(1, "M");
             answer({ModalAnswer(opened)});
             trigger(Cortaly::Open);
         },
            {{1, 0}, {4, 40}}, {{1, 30}, {4, 40}}, {{1, 30}, {4, 40}}, {}},
        {"save after a swap while muted", [&] {
             // Here the instrument sounds at the real volumes although no switch was clicked off:
             // saving gives the volumes back first. The file then gets 50 and 80, not the 0 of the
             // mute.
             click(1, "M");
             trigger(Cortaly::CopyPart + 1);
             trigger(Cortaly::CopyPart + Cortaly::SwapOffset + 4);
             answer({ModalAnswer(saved)});
             trigger(Cortaly::SaveAs);
         },
            {{1, 50}, {4, 80}}, {{1, 50}, {4, 80}}, {{1, 50}, {4, 80}}, {{1, 50}, {4, 80}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The switches left on by the previous case go first, because releasing them sends the old
        // volumes and would overwrite the ones set next.
        window->cancelSoloMute();
        // Keeps New and Open from asking to save a mix that an earlier case modified, which would
        // use up the prepared answers.
        window->setWindowModified(false);
        for (int p = 0; p < 16; ++p)
            setOnInstrument(part(p) + 0x0D, 1, p == 1 ? 80 : p == 4 ? 50 : 100);
        // The editor has to know the starting volumes before a switch is clicked, since these are
        // what it will give back.
        trigger(Cortaly::Refresh);
        wire();
        c.act();
        wire();
        for (const auto& [p, v] : c.sounding)
            EXPECT_EQ(mo.parameter(part(p) + 0x0D), v) << "sounding, part " << p + 1;
        for (const auto& [p, v] : c.shown) {
            EXPECT_EQ(partEdit(p, "Volume")->value(), v) << "shown, part " << p + 1;
            // The window's own image of the mix must hold the setting as well. The panel could
            // show the right number while the image kept the 0 of the mute.
            const Sysex* kept = window->editBufferImage().getSysex(part(p));
            EXPECT_EQ(kept ? kept->dataAt(0x0D) : -1, v) << "kept by the window, part " << p + 1;
        }
        window->cancelSoloMute();
        wire();
        for (const auto& [p, v] : c.after)
            EXPECT_EQ(mo.parameter(part(p) + 0x0D), v) << "after, part " << p + 1;
        for (const auto& [p, v] : c.file)
            EXPECT_EQ(fileVolume(saved, p), v) << "file, part " << p + 1;
        // No page may stay marked as silenced once the switches are released, or the next case
        // would start from a wrong state.
        for (int p = 0; p < 16; ++p)
            EXPECT_FALSE(window->isSilenced(p)) << p + 1;
    }
}

// --- Effects ----------------------------------------------------------------------------

TEST_F(CortalyTest, EffectBlocksCopyAndPasteAtTheirOwnAddress)
{
    struct Case {
        const char* what;
        int copy;
        unsigned int address;
    } cases[] = {
        {"reverb", Cortaly::CopyReverb, 0x360100},
        {"chorus", Cortaly::CopyChorus, 0x360200},
        {"master effect", Cortaly::CopyMasterEffect, 0x361100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Checked anew for each block, so this also shows that copying the reverb does not enable
        // pasting into the chorus, nor the chorus into the master effect.
        EXPECT_FALSE(enabled(c.copy + Cortaly::PasteOffset));
        // One data byte stands for the block: 21 is copied, 99 overwrites it, and the paste has to
        // bring 21 back.
        setOnInstrument(c.address + 0x02, 1, 21);
        trigger(c.copy);
        EXPECT_EQ(wire(), QList<QByteArray>{request(0x5F00)});
        EXPECT_TRUE(enabled(c.copy + Cortaly::PasteOffset));
        const QList<QByteArray> copied = mix();
        setOnInstrument(c.address + 0x02, 1, 99);
        const QList<QByteArray> changed = mix();
        // The two states must differ, otherwise a paste that did nothing would pass the comparison
        // with copied.
        ASSERT_NE(changed, copied);
        trigger(c.copy + Cortaly::PasteOffset);
        // As with a part, the mix is read, changed and sent whole. No channel is requested, since
        // an effect block has none to keep.
        EXPECT_EQ(wire(), concat({{request(0x5F00)}, framed(0x5F00, copied), receiveTraffic()}));
        EXPECT_EQ(mix(), copied);
        EXPECT_EQ(mo.parameter(c.address + 0x02), 21);
    }
}

// --- Voice copier ---------------------------------------------------------------------

TEST_F(CortalyTest, TheVoiceCopierCopiesAUserVoiceIntoAPart)
{
    trigger(Cortaly::Refresh);
    wire();
    page(3)->getCheckBox(QStringLiteral("M"))->checkBox()->click(); // cleared by the copier
    wire();
    // The handler stays in place for the second call of the copier further down, which therefore
    // makes the same choices without being told again.
    onDialog = [](const ModalQuestion& q) -> ModalAnswer {
        auto* dlg = qobject_cast<VoiceCopierDlg*>(q.dialog);
        if (!dlg)
            return 0;
        EXPECT_EQ(dlg->copyTarget(), 3);
        EXPECT_TRUE(dlg->nameBox()->isHidden());
        dlg->voiceSelector()->bankBox()->setCurrentIndex(5); // USER1
        dlg->voiceSelector()->programBox()->setValue(4);     // program 4 (index 3)
        dlg->partList()->setCurrentIndex(6);                 // part 7
        // With insertion effects on, the copy keeps to the blocks the MO's
        // multi has (the emulator refuses any other address).
        if (!dlg->insertionBox()->isChecked())
            dlg->insertionBox()->click();
        // Accepts the dialog, so the copy starts when the handler returns.
        return 1;
    };
    trigger(Cortaly::VoiceCopier);
    // The dialog's voice selector plays the voice it shows: bank select and
    // program change, none of the editor's traffic.
    QList<QByteArray> sent;
    // The selector's bank and program changes are channel messages. Keeping those that start with
    // F0 leaves the system exclusive traffic of the copy.
    for (const QByteArray& m : wire())
        if (uchar(m.at(0)) == 0xF0)
            sent << m;
    ASSERT_GE(sent.size(), 2);
    EXPECT_EQ(sent.at(0), parameterChange(part(3) + 0x0D, 1, 100)); // the mute cancelled
    // Program index 3 in USER1 is requested as 0x0803. The voice is fetched after the mute was
    // cancelled, so the part's volume is restored before anything is copied.
    EXPECT_EQ(sent.at(1), request(0x0803));
    // Voice, arpeggio and effects: 84 + 24 + 39 parameter changes.
    const QList<QByteArray> changes = sent.mid(2, 147);
    // In the third byte of these messages the bits under 0x70 give the kind, and 0x10 is a
    // parameter change; the low nibble is the device number. The voice thus goes over in single
    // parameters and not as a bulk dump.
    for (const QByteArray& m : changes)
        EXPECT_EQ(uchar(m.at(2)) & 0x70, 0x10);
    // Right after the 147 changes comes the receive, and nothing after it. A change too many or
    // too few would shift this slice.
    EXPECT_EQ(sent.mid(2 + 147), receiveTraffic());
    // Bit 6 stands for part 7, counted from 0, which makes the four-byte value 0x80040.
    EXPECT_TRUE(changes.contains(parameterChange(0x360060, 4, (1 << 6) | 0x80000)));
    // Bank 0x3F and 0x08 with program 3 together form the patch 0x3F08, 3 checked below: the part
    // now refers to the user voice it was copied from.
    EXPECT_EQ(mo.parameter(part(6) + 0), 0x3F);
    EXPECT_EQ(mo.parameter(part(6) + 1), 0x08);
    EXPECT_EQ(mo.parameter(part(6) + 2), 3);
    EXPECT_EQ(window->partPatch(6), Patch(0x3F08, 3));
    EXPECT_FALSE(page(3)->getCheckBox(QStringLiteral("M"))->isChecked());

    // A voice that does not come: "Time out!", nothing copied or re-read.
    asked.clear();
    // The reply that gets lost is the voice's, as the copier asks for nothing before it.
    mo.injectFault(MoEmulator::Fault::NoReply);
    trigger(Cortaly::VoiceCopier);
    QList<QByteArray> requested;
    for (const QByteArray& m : wire())
        if (uchar(m.at(0)) == 0xF0)
            requested << m;
    EXPECT_EQ(requested, QList<QByteArray>{request(0x0803)});
    // The dialog itself counts as the first question and the error as the second.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.at(1).kind, ModalKind::Error);
    EXPECT_EQ(asked.at(1).text, QStringLiteral("Time out!"));
}

// --- Mix files and the companion library ----------------------------------------------

TEST_F(CortalyTest, SaveAMixWithItsUserVoicesAndOpenItAgain)
{
    // Parts 1-3 play USER1:005, USER2:010 and DR:USR:002; the rest presets.
    const struct {
        int part;
        int msb, lsb, program;
        // The code under which the instrument is asked for the voice: the bank's low byte followed
        // by the program, so 0x08 and 4 give 0x0804.
        unsigned int code;
    } voices[] = {{0, 0x3F, 0x08, 4, 0x0804}, {1, 0x3F, 0x09, 9, 0x0909}, {2, 0x3F, 0x28, 1, 0x2801}};
    // Keeps the blocks as they were put into the instrument, to be compared with the library file
    // and later with what is sent back.
    QMap<unsigned int, QList<QByteArray>> userVoices;
    for (const auto& v : voices) {
        setOnInstrument(part(v.part) + 0, 1, v.msb);
        setOnInstrument(part(v.part) + 1, 1, v.lsb);
        setOnInstrument(part(v.part) + 2, 1, v.program);
        QList<QByteArray> blocks = mo.slot(v.code);
        MotifSysex name;
        name.setBytes(blocks.first());
        // The first data byte of the first block becomes 'A', 'B' or 'C', so the three voices
        // differ and a mix-up between them would show.
        name.setDataAt(0, 'A' + v.part);
        name.updateChecksum();
        blocks[0] = name.bytes();
        mo.setSlot(v.code, blocks);
        userVoices.insert(v.code, blocks);
    }
    trigger(Cortaly::Refresh);
    wire();
    const QList<QByteArray> saved = mix();
    const QString file = path("Evening.mix");

    answer({ModalAnswer(file)});
    trigger(Cortaly::SaveAs);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.at(0).kind, ModalKind::FileSave);
    EXPECT_EQ(asked.at(0).folderKey, QStringLiteral("MixFolder"));
    // The mix is read once for the file and once more to find its voices. Then come the three user
    // voices in the order of their parts; the thirteen parts with presets request nothing.
    EXPECT_EQ(wire(), (QList<QByteArray>{request(0x5F00), request(0x5F00), request(0x0804), request(0x0909), request(0x2801)}));
    EXPECT_EQ(readFile(file), concat({framed(0x5F00, saved)}).join());
    EXPECT_EQ(window->filePath(), file);
    // The user voices go into a library beside the mix, with the same base name and the extension
    // .all.
    EXPECT_EQ(window->libraryPath(), path("Evening.all"));
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral(" - [Evening.mix[*]]"))) << window->windowTitle().toStdString();
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_TRUE(window->recentFiles().contains(file));
    // Loaded into a separate library object, so the check concerns the file and not what the
    // window still has in memory.
    MoAll_Library stored(&motif);
    ASSERT_TRUE(stored.loadFile(path("Evening.all"))) << stored.errorText().toStdString();
    EXPECT_EQ(stored.nonEmptyPatchesCount(), 3);
    EXPECT_EQ(stored.getPatchDump(Patch(0x3F08, 4))->toBytes(), userVoices.value(0x0804).join());
    EXPECT_EQ(stored.getPatchDump(Patch(0x3F28, 1))->toBytes(), userVoices.value(0x2801).join());

    // The instrument forgets the mix and the voices; opening the file brings
    // the mix back and, when the user agrees, the voices.
    trigger(Cortaly::Close);
    // Each voice is overwritten by another of its own kind: the drum voice by the last of the 32
    // drum voices, the two normal ones by the last voice of USER1.
    for (const auto& v : voices)
        mo.setSlot(v.code, v.code == 0x2801 ? mo.slot(0x2800 + 31) : mo.slot(0x0800 + 127));
    // A volume of 1 can only be replaced by the mix from the file, which has 100.
    setOnInstrument(part(0) + 0x0D, 1, 1);
    asked.clear();
    // The answers are used in order: first the file, then 1 for OK to the question about the
    // voices.
    answer({ModalAnswer(file), 1});
    trigger(Cortaly::Open);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.at(0).kind, ModalKind::FileOpen);
    EXPECT_EQ(asked.at(1).kind, ModalKind::OkCancel);
    EXPECT_EQ(asked.at(1).title, QStringLiteral("Load User Voices"));
    EXPECT_EQ(asked.at(1).text, QStringLiteral("'Evening.mix' contains User Voices.\n\nDo you want to load them now?"));
    // A bulk block without data, sent once after the last voice. It makes the instrument store
    // what it has received, which is why the loop below compares storedSlot.
    MotifSysex store;
    store.prepareBulkDump(0x110000, QString());
    // The mix comes first and is read back before the voices follow, so declining the question
    // would still leave a complete mix.
    EXPECT_EQ(wire(), concat({framed(0x5F00, saved), receiveTraffic(), framed(0x0804, userVoices.value(0x0804)),
                              framed(0x0909, userVoices.value(0x0909)), framed(0x2801, userVoices.value(0x2801)), {store.bytes()}}));
    EXPECT_EQ(mix(), saved);
    for (const auto& v : voices)
        EXPECT_EQ(mo.storedSlot(v.code), userVoices.value(v.code)) << v.code;
    EXPECT_EQ(partEdit(0, "Volume")->value(), 100);
    EXPECT_EQ(window->filePath(), file);
    EXPECT_FALSE(window->isWindowModified());

    // Without its companion library a mix opens without the question.
    QFile::remove(path("Evening.all"));
    asked.clear();
    answer({ModalAnswer(file)});
    trigger(Cortaly::Open);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(wire(), concat({framed(0x5F00, saved), receiveTraffic()}));
    EXPECT_EQ(window->userVoiceLibrary().nonEmptyPatchesCount(), 0);
}

// The files are damaged in different ways: in their framing, in their kind, and in what a
// well-framed mix contains. Everything is checked before the first byte is sent, so the instrument
// keeps its mix.
TEST_F(CortalyTest, DamagedFilesAreRefusedWithAMessageAndNothingIsSent)
{
    trigger(Cortaly::Refresh);
    wire();
    // The sound file from which the broken ones are cut. It is used again further down, where the
    // mix is good and its library is not.
    const QByteArray good = concat({framed(0x5F00, mix())}).join();
    QList<QByteArray> intruder = mix();
    intruder.insert(3, mo.slot(0x0800).first()); // a user voice's block
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* why;
    } cases[] = {
        {"cut short", good.left(good.size() - 40), ""},
        {"a stray byte", good.left(30) + QByteArray(1, char(0x90)) + good.mid(30), ""},
        {"text", QByteArray("not a mix at all\n"), ""},
        {"empty", QByteArray(), ""},
        {"a voice", concat({framed(0x0F00, mo.slot(0x0F00))}).join(), "The file holds no mix."},
        {"more than a mix", concat({framed(0x5F00, intruder)}).join(), "The file holds more than a mix."},
        {"an incomplete mix", concat({framed(0x5F00, mix().mid(0, 10))}).join(), "The mix in the file is incomplete."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path(c.what) + QStringLiteral(".mix");
        writeFile(file, c.bytes);
        asked.clear();
        answer({ModalAnswer(file)});
        trigger(Cortaly::Open);
        EXPECT_TRUE(wire().isEmpty());
        // The file prompt is the first question and the error the second.
        ASSERT_EQ(asked.size(), 2);
        EXPECT_EQ(asked.at(1).kind, ModalKind::Error);
        EXPECT_TRUE(asked.at(1).text.startsWith(QStringLiteral("Cannot open file\n\n"))) << asked.at(1).text.toStdString();
        EXPECT_TRUE(asked.at(1).text.endsWith(QString::fromLatin1(c.why))) << asked.at(1).text.toStdString();
        // A refused file must not become the window's file, or the next save would overwrite it.
        EXPECT_TRUE(window->filePath().isEmpty());
    }

    // A missing file: "File not found", and it leaves the recent files.
    const QString gone = path("gone.mix");
    // The name is put among the recent files first, so that its removal can be seen.
    window->storeMRU(gone);
    asked.clear();
    // Called directly, openFile shows no prompt. The error is then the first question, unlike in
    // the loop above.
    window->openFile(gone);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.at(0).text, QStringLiteral("File not found\n\n") + GetCompactPath(gone, -1));
    EXPECT_FALSE(window->recentFiles().contains(gone));

    // A sound mix whose library is damaged: the mix goes, no voice does.
    const QString file = path("Sound.mix");
    writeFile(file, good);
    writeFile(path("Sound.all"), QByteArray("VLIB but not really"));
    asked.clear();
    window->openFile(file);
    EXPECT_EQ(wire(), concat({framed(0x5F00, mix()), receiveTraffic()}));
    // The one message is the error about the library. With no library loaded there are no voices
    // to offer, so the question about loading them does not appear.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.at(0).kind, ModalKind::Error);
    EXPECT_TRUE(asked.at(0).text.startsWith(QStringLiteral("Cannot open file\n\n") + GetCompactPath(path("Sound.all"), -1)));
    EXPECT_EQ(window->userVoiceLibrary().nonEmptyPatchesCount(), 0);

    // A companion library whole as a file, whose user voice would also
    // have the instrument store: the mix goes, no voice does.
    MoAll_Library crafted(&motif);
    // Starts from a complete initial voice, so the block appended next is the one thing wrong with
    // it.
    PatchDump* storing = motif.createPatchDump(Motif::NormalVoice);
    storing->init();
    // The block has a length of 0 and the address 11 00 00, the same as the store message of a
    // save that is opened again. Its checksum fits: 11 + 6F is 80, whose lower seven bits are 0.
    // It can therefore be refused for its address but not for its form.
    storing->append(new MotifSysex(MotifSysex::fromBytes(hexBytes("F0 43 00 7F 00 00 00 11 00 00 6F F7"))));
    crafted.getBankPatchGroup(0x3F08)->setPatchDump(4, storing);
    ASSERT_TRUE(crafted.storeFile(path("Sound.all")));
    asked.clear();
    window->openFile(file);
    EXPECT_EQ(wire(), concat({framed(0x5F00, mix()), receiveTraffic()}));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.at(0).kind, ModalKind::Error);
    // The text shows that the content of the voice was the reason, not the format of the library
    // file.
    EXPECT_TRUE(asked.at(0).text.contains(QStringLiteral("no blocks of its kind"))) << asked.at(0).text.toStdString();
    EXPECT_EQ(window->userVoiceLibrary().nonEmptyPatchesCount(), 0);
}

// Runs the cases shared by the editors' tests with the mix as the expected content and a USER1
// voice as the foreign one.
TEST_F(CortalyTest, AMixFileThatHoldsMoreThanTheMixIsRefusedAndSendsNothing)
{
    trigger(Cortaly::Refresh);
    wire();
    const unsigned int user1 = unsigned(motif.bankCode(0x3F08));
    const QList<QByteArray> slot = mo.slot(user1);
    // The helper knows nothing of this window. It gets one function that opens a file and another
    // that returns the traffic, so that it can check each file by itself.
    expectEveryFileRefused(hostileEditorFiles(0x5F00, mix(), user1, QStringLiteral("mix")), QStringLiteral("crafted.mix"),
        QStringLiteral("Cannot open file\n\n"), [this](const QString& file) { window->openFile(file); }, [this] { return wire(); });
    // The voice slot is compared as well as the traffic, to show that no file changed a voice in
    // the instrument.
    EXPECT_EQ(mo.slot(user1), slot);
    EXPECT_TRUE(window->filePath().isEmpty());
}

TEST_F(CortalyTest, ASaveWhoseRepliesCameIncompleteTellsTheUser)
{
    // Part 1 plays USER1:005, part 2 USER2:010.
    for (const auto& [p, lsb, program] : {std::tuple{0, 0x08, 4}, std::tuple{1, 0x09, 9}}) {
        setOnInstrument(part(p) + 0, 1, 0x3F);
        setOnInstrument(part(p) + 1, 1, lsb);
        setOnInstrument(part(p) + 2, 1, program);
    }
    trigger(Cortaly::Refresh);
    wire();
    const QString file = path("Night.mix");
    // The message names the file in compact form, so the expectation is built with the same
    // function.
    const QString library = GetCompactPath(path("Night.all"), -1);
    struct Case {
        const char* what;
        // For the voice this is 0x0909, shown to the user as USER2:010 because the display counts
        // programs from 1.
        unsigned int code; // the reply that loses a block
        QString told;
        // -1 stands for no library file at all.
        int voices;        // in the library afterwards
    } cases[] = {
        {"a voice", 0x0909,
            QStringLiteral("warning: Not every user voice of the mix was saved in\n\n%1\n\nUSER2:010 came incomplete").arg(library), 1},
        {"the mix read again for its voices", 0x5F00,
            QStringLiteral("warning: The instrument's reply lacks a part of the mix: nothing was changed."), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The library of the previous case has to go, or the check that none was written would
        // find the old one.
        QFile::remove(path("Night.all"));
        asked.clear();
        // The save's own read of the mix comes whole: the fault waits for
        // the reply it is meant for.
        mo.injectFaultFor(c.code, MoEmulator::Fault::LoseBlock, 3, c.code == 0x5F00 ? 1 : 0);
        answer({ModalAnswer(file)});
        trigger(Cortaly::SaveAs);
        wire();
        mo.clearFault();
        // The prompt for the file name comes earlier in the list, so the last entry is looked at.
        EXPECT_EQ(questionTexts().last(), c.told);
        // The mix file is written either way.
        EXPECT_TRUE(QFile::exists(file));
        MoAll_Library stored(&motif);
        // If the second read of the mix is incomplete, it is not known which voices belong to it
        // and no library is written. If one voice is incomplete, the other, USER1:005, is still
        // saved, which gives the count of 1.
        if (c.voices < 0) {
            EXPECT_FALSE(QFile::exists(path("Night.all")));
            continue;
        }
        ASSERT_TRUE(stored.loadFile(path("Night.all"))) << stored.errorText().toStdString();
        EXPECT_EQ(stored.nonEmptyPatchesCount(), c.voices);
    }
}

// The data is received before the file is opened for writing. An existing file therefore survives
// when the instrument is silent.
TEST_F(CortalyTest, ASaveTheInstrumentDoesNotAnswerWritesNothing)
{
    trigger(Cortaly::Refresh);
    wire();
    const QString file = path("Kept.mix");
    // The old contents make the difference visible: opening the file for writing too early would
    // leave it empty.
    writeFile(file, QByteArray("old contents"));
    mo.injectFault(MoEmulator::Fault::NoReply);
    answer({ModalAnswer(file)});
    trigger(Cortaly::SaveAs);
    EXPECT_EQ(questionTexts().last(), QStringLiteral("error: Could not receive data to save"));
    EXPECT_EQ(readFile(file), QByteArray("old contents"));
    EXPECT_FALSE(QFile::exists(path("Kept.all")));
    EXPECT_TRUE(window->filePath().isEmpty());
}

// The window counts as modified when two things come together: it has a file, and the change
// concerns the mix. Both conditions are tried one at a time before the questions on closing are
// tested.
TEST_F(CortalyTest, ClosingAModifiedMixAsksToSaveIt)
{
    trigger(Cortaly::Refresh);
    wire();
    answer({ModalAnswer(path("Open.mix"))});
    trigger(Cortaly::SaveAs);
    wire();
    ASSERT_FALSE(window->isWindowModified());

    // A change of the instrument's voice edit buffer is none of the mix's.
    rig.emulatorOut->sendBytes(parameterChange(0x40000B, 1, 12));
    // A change reported by the instrument must not be sent back to it.
    EXPECT_TRUE(wire().isEmpty());
    EXPECT_FALSE(window->isWindowModified());
    // Unmodified: no question.
    asked.clear();
    window->closeFile();
    EXPECT_TRUE(asked.isEmpty());
    // Without a file the mix's changes mark nothing.
    rig.emulatorOut->sendBytes(parameterChange(0x37040D, 1, 12));
    EXPECT_TRUE(wire().isEmpty());
    EXPECT_FALSE(window->isWindowModified());

    answer({ModalAnswer(path("Open.mix"))});
    trigger(Cortaly::Open);
    wire();
    // 0x37040D is part 5's volume. The same message marked nothing a moment ago, when the window
    // had no file.
    rig.emulatorOut->sendBytes(parameterChange(0x37040D, 1, 12));
    EXPECT_TRUE(wire().isEmpty());
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_EQ(partEdit(4, "Volume")->value(), 12);
    // A muted part shows whether closing restores the volumes. It stays muted until the save of
    // the second case.
    page(2)->getCheckBox(QStringLiteral("M"))->checkBox()->click();
    wire();

    // The order matters: the first two cases leave the window open for the next one, while
    // discarding closes it and so comes last.
    struct Case {
        const char* what;
        // The prompt's answers are 0 for cancel, 2 for save and 3 for discard.
        QList<ModalAnswer> answers;
        bool closes;
        // The request that a save makes, without the volume of the muted part, which is put in
        // front further down.
        QList<QByteArray> traffic;
    } cases[] = {
        {"cancel", {0}, false, {}},
        {"save, the instrument silent", {2}, false, {request(0x5F00)}},
        {"discard", {3}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        asked.clear();
        // The fault is chosen by the case's name, so renaming the case would turn it off.
        if (QString::fromLatin1(c.what).contains(QLatin1String("silent")))
            mo.injectFault(MoEmulator::Fault::NoReply);
        answer(c.answers);
        trigger(Cortaly::Exit);
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_EQ(asked.at(0).kind, ModalKind::PromptSave);
        EXPECT_EQ(asked.at(0).text, path("Open.mix"));
        // A save that fails counts as not saved, so the window has to stay open and the changes
        // are not lost.
        EXPECT_EQ(window->isVisible(), !c.closes);
        QList<QByteArray> traffic = c.traffic;
        // Saving and closing give the muted part its volume back.
        if (c.closes || !traffic.isEmpty())
            traffic.prepend(parameterChange(part(2) + 0x0D, 1, 100));
        EXPECT_EQ(wire(), traffic);
        // Cancelling must change nothing at all, and that includes the mute.
        if (!c.closes && traffic.isEmpty()) {
            EXPECT_TRUE(page(2)->getCheckBox(QStringLiteral("M"))->isChecked());
        }
        if (!traffic.isEmpty() && !c.closes) {
            // The save cleared the mute; mute again for the next case.
            page(2)->getCheckBox(QStringLiteral("M"))->checkBox()->click();
            wire();
        }
    }
}

TEST_F(CortalyTest, MenusAndToolBarHoldTheCommandsInOrder)
{
    QStringList menus;
    for (QAction* a : window->menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&Mix", "&Edit", "&View", "&Setup", "&Help"}));
    // Separators have no text to compare, so they appear as "-" and their places are checked along
    // with the commands.
    auto items = [](QMenu* menu) {
        QStringList out;
        for (QAction* a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    };
    const QStringList mix = items(window->menuBar()->actions().at(0)->menu());
    EXPECT_EQ(mix, (QStringList{"&New...", "&Open...", "&Save", "Save &As...", "&Close", "-", "Recent Files", "-", "E&xit"}));
    QMenu* edit = window->menuBar()->actions().at(1)->menu();
    EXPECT_EQ(items(edit), (QStringList{"Re&fresh", "-", "&Reset Mix", "&GM Reset Mix", "-", "&Voice Copier...", "-", "&Copy", "&Paste", "&Swap", "-",
                               "Copy Sysex &Message to Clipboard"}));
    // Index 7 counts the separators too: Refresh is 0, the two resets 2 and 3, the voice copier 5
    // and Copy 7.
    const QStringList copy = items(edit->actions().at(7)->menu());
    // Sixteen parts, a separator and three effect blocks.
    ASSERT_EQ(copy.size(), 20);
    EXPECT_EQ(copy.first(), QStringLiteral("Part 1"));
    EXPECT_EQ(copy.mid(15), (QStringList{"Part 16", "-", "&Reverb", "&Chorus", "&Master"}));
    EXPECT_EQ(items(window->menuBar()->actions().at(3)->menu()),
        (QStringList{"&MIDI Setup...", "Auto&connect", "-", "&Appearance...", "-", "Read User &Voices..."}));
    // "Read Multis" exists but no menu offers it.
    EXPECT_TRUE(window->hasCommand(Cortaly::ReadMultis));
    QStringList bar;
    for (QAction* a : window->mainToolBar()->actions())
        bar << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(bar, (QStringList{"&New...", "&Open...", "&Save", "-", "&Reset Mix", "&GM Reset Mix", "-", "Re&fresh", "-", "&MIDI Setup..."}));
    EXPECT_EQ(window->command(Cortaly::ResetMix)->shortcut(), QKeySequence(QStringLiteral("Ctrl+I")));
    EXPECT_EQ(window->command(Cortaly::Refresh)->shortcut(), QKeySequence(Qt::Key_F5));
    // The parts scroll sideways in their 751 pixels, beside the common
    // column; the parts and the common column do not overlap.
    TabPanel* parts = window->partsPanel();
    ASSERT_NE(parts->pageArea(), nullptr);
    EXPECT_EQ(parts->width(), 751);
    // 763 is the 751 of the parts plus a gap of 12. In the next check 791 is 28 more than 763,
    // which is what remains for the outer margins on the left and right together.
    EXPECT_EQ(window->commonPanel()->x(), parts->x() + 763);
    EXPECT_EQ(window->width(), window->commonPanel()->width() + 791);
    EXPECT_FALSE(parts->geometry().intersects(window->commonPanel()->geometry()));
    EXPECT_LE(parts->geometry().bottom(), window->height());
    EXPECT_FALSE(window->commonPanel()->geometry().intersects(window->systemPanel()->geometry()));
    EXPECT_EQ(page(15)->title(), QStringLiteral("16"));
    // No patch selector and no tool buttons under one, as the other editors have.
    EXPECT_EQ(window->selectionPanel(), nullptr);
    EXPECT_EQ(window->toolButton(0), nullptr);
    EXPECT_EQ(window->patchEdit(), nullptr);
}

// The pages are wider than their area and scroll, but the tab row above must not scroll with them.
// Positions are therefore converted to window coordinates before they are compared.
TEST_F(CortalyTest, TheTabRowStaysWhileThePartsScrollAndTheSelectedPartIsMarked)
{
    TabPanel* parts = window->partsPanel();
    QScrollArea* area = parts->pageArea();
    ASSERT_NE(area, nullptr);
    auto* tabs = parts->tabBar();
    const QPoint tabsAt = tabs->mapTo(window.get(), QPoint(0, 0));
    // True when the page lies completely inside the visible part of the scroll area; a page cut
    // off at the edge does not count.
    auto inView = [&](int p) {
        const QRect shown(area->viewport()->mapTo(window.get(), QPoint(0, 0)), area->viewport()->size());
        return shown.contains(QRect(page(p)->mapTo(window.get(), QPoint(0, 0)), page(p)->size()));
    };
    // Part 16 has to start out of view, otherwise choosing it would not show that the area
    // scrolls.
    EXPECT_TRUE(inView(0));
    EXPECT_FALSE(inView(15));
    auto head = [&](int p) { return page(p)->findChild<QLabel*>(QStringLiteral("pageHead")); };
    ASSERT_NE(head(0), nullptr);
    const QColor selection = window->colorManager()->color(ColorManager::Selection);
    // Takes one pixel of the head as it is painted, in the middle of its width and near the upper
    // edge, so the check concerns the drawn colour and not a property.
    auto headColour = [&](int p) { return head(p)->grab().toImage().pixelColor(head(p)->width() / 2, 2).rgb(); };
    const QRgb unselected = headColour(15);

    // Choosing part 16 brings it into view; the tab row stays where it
    // was, in the window and usable.
    for (int p : {15, 12}) {
        SCOPED_TRACE(p + 1);
        // The press goes to the head label itself, as with a click on it, so the way from the head
        // to the selection is tested too.
        QMouseEvent click(QEvent::MouseButtonPress, QPointF(4, 4), head(p)->mapToGlobal(QPointF(4, 4)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(head(p), &click);
        EXPECT_EQ(window->currentPart(), p);
        EXPECT_TRUE(inView(p));
        EXPECT_GT(area->horizontalScrollBar()->value(), 0);
        EXPECT_EQ(tabs->mapTo(window.get(), QPoint(0, 0)), tabsAt);
        EXPECT_TRUE(window->rect().contains(QRect(tabsAt, tabs->size())));
        // Switching the tab shows that the row still works after scrolling. It is set back so that
        // the second round starts from the first tab.
        tabs->setCurrentIndex(1);
        EXPECT_EQ(page(p)->currentTab(), 1);
        tabs->setCurrentIndex(0);
        // The selected part's head is filled with the scheme's selection
        // colour; the others keep theirs.
        EXPECT_EQ(headColour(p), selection.rgb());
        EXPECT_NE(headColour(p), unselected);
        // In the second round this includes part 16, whose head must have lost the selection
        // colour when part 13 was chosen.
        for (int other = 0; other < 16; ++other) {
            if (other != p) {
                EXPECT_EQ(headColour(other), unselected) << other + 1;
            }
        }
    }
}

// The [*] in the expected titles is Qt's placeholder for the mark of a modified window;
// windowTitle() returns it as it was set.
TEST_F(CortalyTest, TheTitleNamesTheProgramOnce)
{
    // The name belongs to the whole application, not to the window, so it is remembered here and
    // restored at the end for the tests that follow.
    const QString name = QCoreApplication::applicationName();
    Application::setProductName(QStringLiteral("Cortaly"));
    window->setFilePath(QStringLiteral("Untitled"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Cortaly - [Untitled[*]]"));
    window->setFilePath(path("Evening.mix"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Cortaly - [Evening.mix[*]]"));
    // The title names the program itself: no display name is set, which
    // the platform would add to it a second time ("... - Cortaly"). Without
    // one the display name follows the application's name.
    QCoreApplication::setApplicationName(QStringLiteral("Another"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Another"));
    Application::setProductName(name);
}

// Reset and New send the same initial mix and differ in what the window does: New also starts an
// untitled file without a library.
TEST_F(CortalyTest, ResetMixSendsTheInitialMixAndNewStartsAnUntitledOne)
{
    // Puts a value into the mix that the reset has to undo. It is set again before New, since the
    // reset has already removed it.
    setOnInstrument(part(0) + 0x0D, 1, 3);
    QList<QByteArray> init;
    for (int i = 0; i < motif.mixInit().count(); ++i)
        init << motif.mixInit().at(i)->bytes();
    trigger(Cortaly::ResetMix);
    EXPECT_EQ(wire(), concat({framed(0x5F00, init), receiveTraffic()}));
    EXPECT_EQ(mix(), init);

    setOnInstrument(part(0) + 0x0D, 1, 3);
    trigger(Cortaly::New);
    EXPECT_EQ(wire(), concat({framed(0x5F00, init), receiveTraffic()}));
    EXPECT_EQ(window->filePath(), QStringLiteral("Untitled"));
    EXPECT_TRUE(window->libraryPath().isEmpty());
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral(" - [Untitled[*]]")));

    // Saving the untitled mix prompts from "Untitled".
    answer({ModalAnswer(QString())});
    asked.clear();
    trigger(Cortaly::Save);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.at(0).kind, ModalKind::FileSave);
    EXPECT_TRUE(asked.at(0).start.endsWith(QStringLiteral("Untitled"))) << asked.at(0).start.toStdString();
    // No file was chosen, so the save ends before it asks the instrument for the mix.
    EXPECT_TRUE(wire().isEmpty());

    // The GM reset: the universal message, then a re-read.
    trigger(Cortaly::GmResetMix);
    EXPECT_EQ(wire(), concat({{hexBytes("F0 7E 7F 09 01 F7")}, receiveTraffic()}));
    // The re-read asks only once the reset has crossed the cable.
    const qsizetype reset = mo.received.size() - 1 - receiveTraffic().size();
    // The receive's three requests are the last messages, so the reset stands just before them, at
    // size - 4, and the first request at reset + 1. Their distance in virtual time is what the six
    // bytes of the reset need on the cable.
    EXPECT_EQ(mo.receivedAtUs.at(reset + 1) - mo.receivedAtUs.at(reset), cableUs(6));
}

// Needs neither window nor emulator, as the tree is built by the constructor alone.
TEST(CompanionLibrary, HasTheTreeOfAVantorelLibrary)
{
    Motif motif;
    MoAll_Library library(&motif);
    EXPECT_EQ(library.name(), QStringLiteral("Vantorel Library"));
    ASSERT_EQ(library.childCount(), 3);
    QStringList folders;
    for (int i = 0; i < 3; ++i)
        folders << library.childAt(i)->name();
    EXPECT_EQ(folders, (QStringList{"Voices", "Performances", "Masters"}));
    QList<unsigned short> banks;
    // The groups come in the order of the tree: three voice banks, two of performances and one of
    // masters.
    for (PatchGroup* g : library.patchGroups())
        banks << g->bank();
    EXPECT_EQ(banks, (QList<unsigned short>{0x3F08, 0x3F09, 0x3F28, 0x3F40, 0x3F41, 0x7F7F}));
    EXPECT_EQ(library.getBankPatchGroup(0x3F28)->count(), 32);
    // The folder of the voices is a library in its own right and not a plain folder, so code that
    // handles such a library can be given this part of the tree.
    EXPECT_NE(dynamic_cast<SonavelLibrary*>(library.childAt(0)), nullptr);
    EXPECT_EQ(library.getPatchDump(Patch(0x3F3C, 0)), nullptr); // the mix voices have no slot
}
