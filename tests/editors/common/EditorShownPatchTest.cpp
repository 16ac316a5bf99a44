// The patch selector of every editor shows the patch the window knows the
// instrument's edit buffer holds: the one picked in it, then the one the
// instrument says it changed to, and none when the instrument changed to a
// patch of another kind in its place. Through the real windows against the emulated MO,
// in virtual time.
#include "EditorWindowTest.h"
#include "MidiPatchEdit.h"

#include <QComboBox>

namespace {

struct Editor : EditorKind {
    QList<QByteArray> change; // the instrument's change to another patch of the editor's kind
    const char* shown;        // what the selector then shows
    QList<QByteArray> other;  // its change to a patch of another kind
    bool otherKeeps = false;  // which leaves the edit buffer alone (a part's voice in a performance)
};

class EditorShownPatch : public EditorWindowTest<Editor>
{
};

} // namespace

TEST_P(EditorShownPatch, TheSelectorFollowsTheInstrumentsPatchChanges)
{
    MidiPatchEdit* selector = window->patchEdit();
    ASSERT_NE(selector, nullptr);
    selector->bankBox()->setCurrentIndex(0);
    emit selector->bankBox()->activated(0);
    selector->programBox()->stepUp();
    wire();
    const QString picked = selector->text();
    ASSERT_FALSE(picked.isEmpty());
    window->onCommand(window->traits().fileCommands.receive);
    wire();
    EXPECT_EQ(selector->text(), picked) << "a receive keeps the patch shown";

    for (const QByteArray& m : GetParam().change)
        rig.emulatorOut->sendBytes(m);
    EmulatorRig::settle(window->traits().timeout);
    EXPECT_EQ(wire().count(request(editBuffer())), 1) << "the new patch is read";
    EXPECT_EQ(selector->text().section(u' ', 0, 0), QString::fromLatin1(GetParam().shown));
    EXPECT_FALSE(selector->programBox()->isBlank());

    const QString shown = selector->text();
    for (const QByteArray& m : GetParam().other)
        rig.emulatorOut->sendBytes(m);
    EmulatorRig::settle(window->traits().timeout);
    if (GetParam().otherKeeps) {
        EXPECT_EQ(selector->text(), shown);
    } else {
        EXPECT_EQ(selector->text(), QString()) << "not the patch before";
        EXPECT_TRUE(selector->programBox()->isBlank());
    }
}

INSTANTIATE_TEST_SUITE_P(Editors, EditorShownPatch,
    ::testing::Values(Editor{{"Sonavel"}, {hexBytes("B0 00 3F"), hexBytes("B0 20 08"), hexBytes("C0 07")}, "USER1:008",
                          {hexBytes("B0 00 3F"), hexBytes("B0 20 28"), hexBytes("C0 01")}},
        Editor{{"Tambrel"}, {hexBytes("B0 00 3F"), hexBytes("B0 20 28"), hexBytes("C0 07")}, "DR:USR:008",
            {hexBytes("B0 00 3F"), hexBytes("B0 20 08"), hexBytes("C0 01")}},
        Editor{{"Scenara"}, {hexBytes("B0 00 3F"), hexBytes("B0 20 40"), hexBytes("C0 07")}, "PERF1:008",
            {hexBytes("B0 00 3F"), hexBytes("B0 20 08"), hexBytes("C0 01")}, true},
        Editor{{"Regalt"}, {hexBytes("F0 43 10 7F 00 0A 00 00 07 F7")}, "MASTER:008",
            {hexBytes("B0 00 3F"), hexBytes("B0 20 08"), hexBytes("C0 01")}, true}),
    EditorName());
