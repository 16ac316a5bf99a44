// Every editor against an instrument that keeps to its modes: playing in
// another mode it does not answer for the editor's edit buffer, so a
// receive switches the instrument to the editor's mode (the mix editor asks
// which one first) and asks again; and a preset chosen on the instrument
// is what the voice and drum kit editors then show. Through the real
// windows against the emulated MO, in virtual time.
#include "EditorWindowTest.h"
#include "MidiPatchEdit.h"
#include "MidiStringEdit.h"

namespace {

struct Editor : EditorKind {
    int playing;        // the mode the instrument plays in
    int switchedTo;     // the editor's mode
    QStringList asked;  // the questions of the switch, confirmation off
};

class EditorModeSwitch : public EditorWindowTest<Editor>
{
};

QByteArray modeChange(int mode)
{
    return parameterChange(0x0A0001, 1, mode);
}

// The name the window's selection panel shows; empty without one.
QString shownName(EditorWindow* window)
{
    Panel* selection = window->selectionPanel();
    MidiStringEdit* name = selection ? selection->getStringEdit(QStringLiteral("Name")) : nullptr;
    return name ? name->text().trimmed() : QString();
}

} // namespace

TEST_P(EditorModeSwitch, AReceiveInAnotherModeSwitchesToTheEditorsModeAndReadsTheEditBuffer)
{
    const unsigned int code = editBuffer();
    mo.setSlot(code, MoEmulator::distinctPatch(mo.slot(code), code, 1, QStringLiteral("Mode")));
    mo.setMode(GetParam().playing);
    answer({0}); // the mix: "Song"
    trigger(window->traits().fileCommands.receive);
    const QList<QByteArray> sent = wire();
    ASSERT_GE(sent.size(), 3);
    EXPECT_EQ(sent.mid(0, 3), (QList<QByteArray>{request(code), modeChange(GetParam().switchedTo), request(code)}));
    EXPECT_EQ(sent.count(request(code)), 2);
    EXPECT_EQ(questionTexts(), GetParam().asked);
    EXPECT_EQ(mo.mode(), GetParam().switchedTo);
    if (window->selectionPanel()) {
        EXPECT_EQ(shownName(window.get()), QStringLiteral("Mode ") + QString::number(code, 16).rightJustified(4, QLatin1Char('0')).toUpper());
    }

    // In its mode the instrument answers at once: nothing more is asked.
    asked.clear();
    EXPECT_EQ(window->receiveEditBuffer(), EditorWindow::Received);
    const QList<QByteArray> again = wire();
    ASSERT_FALSE(again.isEmpty());
    EXPECT_EQ(again.first(), request(code));
    EXPECT_EQ(again.count(request(code)), 1);
    EXPECT_FALSE(again.contains(modeChange(GetParam().switchedTo)));
    EXPECT_TRUE(asked.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Editors, EditorModeSwitch,
    ::testing::Values(Editor{{"Sonavel"}, 1, 0, {}}, Editor{{"Tambrel"}, 3, 0, {}}, Editor{{"Scenara"}, 0, 1, {}},
        Editor{{"Regalt"}, 1, 4, {}}, Editor{{"Cortaly"}, 0, 3, {QStringLiteral("choice: Select which mode you want to work with.")}}),
    EditorName());

// The user picks a preset on the instrument's front panel; the instrument
// loads it and says so with its bank select and program change.
TEST_F(EditorsTest, APresetChosenOnTheInstrumentIsWhatTheEditorShows)
{
    struct Case {
        const char* editor;
        int msb, lsb, program;
        const char* name;
        const char* selector;
    } cases[] = {
        {"Sonavel", 0x3F, 0x01, 9, "PRE2 010", "PRE2:010"},
        {"Sonavel", 0x00, 0x00, 127, "GM 128", "GM:128"},
        {"Tambrel", 0x3F, 0x20, 4, "DR:PRE 005", "DR:PRE:005"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const EditorKind& kind : allEditors())
            if (QLatin1String(kind.name) == QLatin1String(c.editor))
                open(kind);
        ASSERT_EQ(QLatin1String(window->metaObject()->className()), QLatin1String(c.editor));
        window->setConfirmModeSwitch(false);
        const QList<QByteArray> selection{QByteArray::fromHex("B000") + char(c.msb), QByteArray::fromHex("B020") + char(c.lsb),
                                          QByteArray::fromHex("C0") + char(c.program)};
        for (const QByteArray& m : selection) {
            mo.receive(m);
            rig.emulatorOut->sendBytes(m);
        }
        rig.forget();
        EmulatorRig::settle(window->traits().timeout);
        EXPECT_EQ(wire().count(request(window->traits().editBuffer)), 1) << "the new patch is read";
        EXPECT_EQ(shownName(window.get()), QString::fromLatin1(c.name));
        ASSERT_NE(window->patchEdit(), nullptr);
        EXPECT_EQ(window->patchEdit()->text().section(u' ', 0, 0), QString::fromLatin1(c.selector));
    }
}
