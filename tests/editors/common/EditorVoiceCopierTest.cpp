// The voice copier's source selector only picks: browsing voices in it
// sends nothing to the instrument, neither a bank select nor a program
// change; a cancelled copier has sent nothing at all, an accepted one
// copies the voice picked. The performance and mix editors, through their
// windows against the emulated MO.
#include "Cortaly.h"
#include "EditorWindowTest.h"
#include "MidiPatchEdit.h"
#include "MotifMessages.h"
#include "MotifSysex.h"
#include "Scenara.h"
#include "VoiceCopierDlg.h"

#include <QComboBox>
#include <QSpinBox>

namespace {

struct Editor : EditorKind {
    int copierCommand;
};

using EditorVoiceCopier = EditorWindowTest<Editor>;

} // namespace

TEST_P(EditorVoiceCopier, BrowsingTheSourceVoiceSendsNothing)
{
    for (const int answer : {0, 1}) { // cancel, then OK
        SCOPED_TRACE(answer ? "OK" : "Cancel");
        QList<QByteArray> whileBrowsing;
        bool shown = false;
        Patch picked;
        ModalHook::Scope hook([&](const ModalQuestion& q) -> ModalAnswer {
            auto* dlg = qobject_cast<VoiceCopierDlg*>(q.dialog);
            if (!dlg)
                return ModalAnswer(); // the mix editor's mode: song
            shown = true;
            wire();
            // The user tries banks and programs as the selector offers them.
            MidiPatchEdit* source = dlg->voiceSelector();
            for (int bank : {6, 1, 9, 5}) {
                source->bankBox()->setCurrentIndex(bank);
                emit source->bankBox()->activated(bank);
                source->programBox()->stepUp();
                source->programBox()->stepUp();
            }
            picked = source->patch();
            EXPECT_EQ(picked.bank(), 0x3F08) << source->text().toStdString();
            whileBrowsing = wire();
            return ModalAnswer(answer);
        });
        window->onCommand(GetParam().copierCommand);
        ASSERT_TRUE(shown);
        EXPECT_TRUE(whileBrowsing.isEmpty()) << hexText(whileBrowsing.value(0)).toStdString();
        const QList<QByteArray> after = wire();
        if (!answer) {
            EXPECT_TRUE(after.isEmpty()) << "a cancelled copier sent " << hexText(after.value(0)).toStdString();
            continue;
        }
        // After OK the copy fetches the voice that was picked.
        EXPECT_TRUE(after.contains(request(unsigned(motif.getBulkControl(picked)))));
    }
}

INSTANTIATE_TEST_SUITE_P(Editors, EditorVoiceCopier,
    ::testing::Values(Editor{{"Scenara"}, Scenara::VoiceCopier}, Editor{{"Cortaly"}, Cortaly::VoiceCopier}), EditorName());
