// Store writes the edit buffer into a slot of the user memory only: when
// the selector shows a preset, or nothing, Store asks for the slot as
// Store to does. A patch handed over by the librarian shows the slot it
// came from. Every editor that stores, driven through its window against
// the emulated MO.
#include "EditorWindowTest.h"
#include "HandOffFile.h"
#include "MidiPatchEdit.h"
#include "MotifMessages.h"
#include "MotifSysex.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

struct Editor : EditorKind {
    Patch preset; // a slot the selector can show that is no user slot; invalid: none
    Patch user;   // a user slot
};

class EditorStore : public EditorWindowTest<Editor>
{
protected:
    void SetUp() override
    {
        EditorWindowTest::SetUp();
        BankMenu::setChooser([this](const BankSet& set, Patch current) {
            offered << set;
            defaults << current;
            return chosen;
        });
    }
    unsigned int codeOf(Patch p) { return unsigned(motif.getBulkControl(p)); }
    // What a store into a slot sends: the edit buffer's request, the
    // buffer framed for the slot, the store command.
    QList<QByteArray> storeInto(Patch slot)
    {
        return QList<QByteArray>{request(editBuffer())} + framed(codeOf(slot), mo.slot(editBuffer())) +
               QList<QByteArray>{hexBytes("F0 43 00 7F 00 00 00 11 00 00 6F F7")};
    }

    QStringList questions;
    ModalHook::Scope hook{[this](const ModalQuestion& q) {
        questions << q.text;
        return ModalAnswer(1);
    }};
    Patch chosen;
    QList<BankSet> offered;
    QList<Patch> defaults;
};

} // namespace

TEST_P(EditorStore, StoreWritesOnlyIntoAUserSlot)
{
    const Editor& e = GetParam();
    struct Case {
        const char* what;
        Patch shown;   // what the selector shows
        Patch choice;  // the slot picked when asked; invalid: the menu is closed
        bool asked;    // whether Store asks for the slot
        Patch stored;  // where the edit buffer goes; invalid: nowhere
    } cases[] = {
        {"nothing shown, menu closed", Patch(), Patch(), true, Patch()},
        {"nothing shown", Patch(), e.user, true, e.user},
        {"a preset shown, menu closed", e.preset, Patch(), true, Patch()},
        {"a preset shown", e.preset, e.user, true, e.user},
        {"a user slot shown", e.user, Patch(), false, e.user},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (QByteArray(c.what).contains("preset") && !e.preset.isValid())
            continue; // the editor's selector offers no preset
        window->selectPatch(c.shown);
        ASSERT_EQ(window->selectedPatch(), c.shown);
        questions.clear();
        offered.clear();
        chosen = c.choice;
        const int stores = mo.storeCount();
        const QString question = QStringLiteral("Overwrite ") + motif.printPatch(c.stored, 3) + QStringLiteral("?");
        window->onCommand(EditorWindow::Store);
        ASSERT_EQ(offered.size(), c.asked ? 1 : 0);
        if (c.asked) {
            // The menu of the user slots.
            EXPECT_TRUE(offered.first().contains(e.user));
            EXPECT_FALSE(offered.first().contains(e.preset));
        }
        if (!c.stored.isValid()) {
            EXPECT_TRUE(wire().isEmpty());
            EXPECT_TRUE(questions.isEmpty());
            continue;
        }
        EXPECT_EQ(questions, QStringList{question});
        EXPECT_EQ(wire(), storeInto(c.stored));
        EXPECT_EQ(mo.storeCount(), stores + 1);
        EXPECT_EQ(mo.storedSlot(codeOf(c.stored)), mo.slot(editBuffer()));
        EXPECT_EQ(window->selectedPatch(), c.stored) << "the selector shows the slot stored into";
        if (e.preset.isValid()) {
            EXPECT_EQ(motif.userPatchName(e.preset), QString()) << "the preset keeps its name";
        }
    }
}

TEST_P(EditorStore, APatchHandedOverShowsItsSlotAndStoresThere)
{
    const Editor& e = GetParam();
    QTemporaryDir dir;
    for (Patch slot : {e.user, e.preset}) {
        if (!slot.isValid())
            continue;
        SCOPED_TRACE(motif.printPatch(slot, 3).toStdString());
        // As the librarian's "Edit" writes it.
        const QString path = dir.filePath(HandOffFile::prefix(slot) + QStringLiteral("Xa1b2c3"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(concat({framed(editBuffer(), mo.slot(editBuffer()))}).join());
        f.close();
        window->openFile(path);
        const QList<QByteArray> sent = wire();
        ASSERT_FALSE(sent.isEmpty());
        EXPECT_EQ(sent.first(), header(editBuffer())) << "the patch goes to the edit buffer";
        EXPECT_EQ(window->selectedPatch(), slot);
        // Store: into that slot when it is a user slot, else it asks.
        questions.clear();
        offered.clear();
        chosen = e.user;
        window->onCommand(EditorWindow::Store);
        EXPECT_EQ(offered.isEmpty(), slot == e.user);
        EXPECT_EQ(wire(), storeInto(e.user));
    }
    // A file of another name shows no slot.
    window->selectPatch(Patch());
    const QString plain = dir.filePath(QStringLiteral("kit"));
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(concat({framed(editBuffer(), mo.slot(editBuffer()))}).join());
    f.close();
    window->openFile(plain);
    wire();
    EXPECT_FALSE(window->selectedPatch().isValid());
}

INSTANTIATE_TEST_SUITE_P(Editors, EditorStore,
    ::testing::Values(Editor{{"Sonavel"}, Patch(0x3F00, 0), Patch(0x3F08, 4)}, Editor{{"Tambrel"}, Patch(0x7F00, 0), Patch(0x3F28, 2)},
        Editor{{"Scenara"}, Patch(), Patch(0x3F41, 7)}, Editor{{"Regalt"}, Patch(), Patch(0x7F7F, 9)}),
    EditorName());
