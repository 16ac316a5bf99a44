// An editor whose input hears its own output: the same port both ways
// (ALSA's "Midi Through"), or an interface that echoes what it is sent. A
// receive that finds no instrument ends after its one retry, whatever its
// fall-back selects; where the instrument is there too, what the window sent
// and hears again is no change from the instrument. Every editor, through
// its window's commands, in virtual time.
#include "EditorWindowTest.h"
#include "LoopbackBackend.h"
#include "MidiEdit.h"
#include "MidiPatchEdit.h"
#include "MidiPortManager.h"
#include "MidiStringEdit.h"
#include "MotifMessages.h"

#include <QComboBox>
#include <algorithm>

namespace {

struct Editor : EditorKind {
    const char* fallback; // what the selector shows after a receive that found nothing; null: left alone
};

// Whole messages heard on a cable, or passed on to another one.
struct Listener : MidiInputListener {
    QList<QByteArray> heard;
    MidiOutPort* thru = nullptr;
    void OnShortMessage(const MidiMessage& m) override { take(m.toBytes()); }
    void OnLongMessage(const QByteArray& m) override { take(m); }
    void take(const QByteArray& m)
    {
        heard << m;
        if (thru)
            thru->sendBytes(m);
    }
    int count(const QByteArray& m) const { return int(heard.count(m)); }
};

class EditorMidiLoop : public ::testing::TestWithParam<Editor>
{
protected:
    void SetUp() override
    {
        backend.addCable(Through);
        ASSERT_TRUE(ports.open(Through, Through));
        tap = backend.openInput(Through);
        tap->setListener(&cable);
        window.reset(GetParam().create(&motif));
        window->setConfirmModeSwitch(false);
        window->show();
        EmulatorRig::settle();
    }
    void TearDown() override { window.reset(); }

    static inline const QString Through = QStringLiteral("Midi Through");
    VirtualTime time;
    Motif motif;
    LoopbackBackend backend;
    MidiPortManager ports{&motif, &backend};
    std::unique_ptr<MidiInPort> tap;
    Listener cable;
    std::unique_ptr<EditorWindow> window;
    ModalHook::Scope answers{[](const ModalQuestion&) { return ModalAnswer(); }};
};

// The editor on the emulated MO, through an interface that sends back
// everything the editor sends it as well as what the instrument answers.
class EditorThru : public EditorWindowTest<Editor>
{
protected:
    void SetUp() override
    {
        tap = rig.backend.openInput(EmulatorRig::ToInstrument);
        back = rig.backend.openOutput(EmulatorRig::FromInstrument);
        thru.thru = back.get();
        tap->setListener(&thru);
        EditorWindowTest::SetUp();
    }
    QString shownName()
    {
        MidiStringEdit* name = window->selectionPanel()->getStringEdit(QStringLiteral("Name"));
        return name ? name->text().trimmed() : QString();
    }
    QString slotName()
    {
        for (const QByteArray& b : mo.slot(editBuffer())) {
            const MotifSysex m = MotifSysex::fromBytes(b);
            if (m.hasName())
                return m.readDataText(0, 10).trimmed();
        }
        return QString();
    }
    std::unique_ptr<MidiInPort> tap;
    std::unique_ptr<MidiOutPort> back;
    Listener thru;
};

} // namespace

TEST_P(EditorMidiLoop, AReceiveThatHearsOnlyItselfEndsAfterItsRetry)
{
    const Editor& e = GetParam();
    window->onCommand(window->traits().fileCommands.receive);
    EmulatorRig::settle(4 * window->traits().timeout);
    // The request, the mode switch and the request once more; the
    // fall-back's program change came back and asked for nothing.
    const QByteArray asked = request(window->traits().editBuffer);
    EXPECT_EQ(cable.count(asked), 2);
    EXPECT_TRUE(motif.hearsOwnOutput());
    if (e.fallback) {
        ASSERT_NE(window->patchEdit(), nullptr);
        EXPECT_EQ(window->patchEdit()->text().section(u' ', 0, 0), QString::fromLatin1(e.fallback));
    }
    // The window still works: the next receive asks again, twice.
    window->onCommand(window->traits().fileCommands.receive);
    EmulatorRig::settle(4 * window->traits().timeout);
    EXPECT_EQ(cable.count(asked), 4);
}

TEST_P(EditorThru, WhatTheWindowSentAndHearsAgainIsNoChangeFromTheInstrument)
{
    if (!window->patchEdit())
        GTEST_SKIP() << "no patch selector";
    const QByteArray asked = request(editBuffer());
    window->onCommand(window->traits().fileCommands.receive);
    wire();
    EXPECT_EQ(thru.count(asked), 1);
    EXPECT_EQ(shownName(), slotName());

    // A patch picked in the selector goes out as its program change, and
    // the window reads the patch the instrument loaded, once: its echo is
    // no patch change of the instrument's and reads nothing more.
    MidiPatchEdit* selector = window->patchEdit();
    selector->bankBox()->setCurrentIndex(0);
    emit selector->bankBox()->activated(0);
    selector->programBox()->stepUp();
    const QList<QByteArray> sent = wire();
    // A program change, or the master editor's master number.
    const auto picks = std::count_if(sent.begin(), sent.end(), [](const QByteArray& m) {
        return (m.size() == 2 && (quint8(m.at(0)) & 0xF0) == 0xC0) || (m.size() > 2 && (quint8(m.at(2)) & 0xF0) == 0x10 && addressOf(m) == 0x0A0000);
    });
    EXPECT_GE(picks, 1);
    EXPECT_EQ(thru.count(asked), 1 + picks) << "each pick reads once; the echo of the selection reads nothing";
    EXPECT_TRUE(motif.hearsOwnOutput());

    // Initialize sends the initial patch (bulk header and footer as the
    // instrument's reply has them) and reads it back whole.
    window->onCommand(window->traits().fileCommands.initialize);
    wire();
    EXPECT_EQ(thru.count(asked), 2 + picks);
    EXPECT_EQ(shownName(), slotName());
}

namespace {

struct PatchChange : EditorKind {
    QList<QByteArray> change; // what the instrument sends when its patch changes
};

class EditorReceiveWhileChanged : public EditorWindowTest<PatchChange>
{
};

} // namespace

TEST_P(EditorReceiveWhileChanged, APatchChangeFromTheInstrumentDuringAReceiveIsReadAfterIt)
{
    // The instrument takes its time to answer; meanwhile the user picks
    // another patch on it.
    mo.setLatency(300);
    time.clock.scheduleIn(100, [this] {
        for (const QByteArray& m : GetParam().change)
            rig.emulatorOut->sendBytes(m);
    });
    window->onCommand(window->traits().fileCommands.receive);
    EmulatorRig::settle(2 * window->traits().timeout);
    // Nothing inside the first receive: no mode switch, no patch selected;
    // the second receive reads the new patch once the first is done.
    const QByteArray asked = request(editBuffer());
    EXPECT_EQ(wire(), (QList<QByteArray>{asked, asked}));
}

INSTANTIATE_TEST_SUITE_P(Editors, EditorReceiveWhileChanged,
    ::testing::Values(PatchChange{{"Sonavel"}, {hexBytes("B0 00 3F"), hexBytes("B0 20 08"), hexBytes("C0 05")}},
        PatchChange{{"Tambrel"}, {hexBytes("B0 00 3F"), hexBytes("B0 20 08"), hexBytes("C0 05")}},
        PatchChange{{"Scenara"}, {hexBytes("B0 00 3F"), hexBytes("B0 20 40"), hexBytes("C0 05")}},
        PatchChange{{"Regalt"}, {hexBytes("F0 43 10 7F 00 0A 00 00 05 F7")}}),
    EditorName());

INSTANTIATE_TEST_SUITE_P(Editors, EditorMidiLoop,
    ::testing::Values(Editor{{"Sonavel"}, "USER1:001"}, Editor{{"Tambrel"}, "DR:USR:001"}, Editor{{"Scenara"}, nullptr},
        Editor{{"Regalt"}, nullptr}, Editor{{"Cortaly"}, nullptr}),
    EditorName());

INSTANTIATE_TEST_SUITE_P(Editors, EditorThru,
    ::testing::Values(Editor{{"Sonavel"}, nullptr}, Editor{{"Tambrel"}, nullptr}, Editor{{"Scenara"}, nullptr}, Editor{{"Regalt"}, nullptr}),
    EditorName());
