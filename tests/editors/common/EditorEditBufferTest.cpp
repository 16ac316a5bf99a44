// What an editor window shows is its edit buffer, and nothing else the
// instrument sends: dumps of memory slots that another program asked for
// (the librarian's receive, its transmit) go by; a patch picked in the
// window's own selector, which the instrument loads into the edit buffer,
// is read and shown. Through the real windows against the emulated MO, in
// virtual time.
#include "EditorWindowTest.h"
#include "MidiMessage.h"
#include "MidiPatchEdit.h"
#include "MidiStringEdit.h"

#include <QComboBox>

namespace {

struct Editor : EditorKind {
    unsigned short bank;   // a user bank of the selector
    unsigned int code;     // the bulk code of its program 8
};

class EditorEditBuffer : public EditorWindowTest<Editor>
{
protected:
    QString shownName()
    {
        MidiStringEdit* name = window->selectionPanel()->getStringEdit(QStringLiteral("Name"), 0);
        return name ? name->text().trimmed() : QStringLiteral("<no Name control>");
    }
    QList<QByteArray> image() const
    {
        QList<QByteArray> out;
        const BulkDump& dump = window->editBufferImage();
        for (int i = 0; i < dump.count(); ++i)
            out << dump.at(i)->bytes();
        return out;
    }
    // Gives a slot a patch of its own, named "<prefix> <code>".
    void distinct(unsigned int code, const QString& prefix)
    {
        const QList<QByteArray> blocks = mo.slot(code);
        ASSERT_FALSE(blocks.isEmpty()) << std::hex << code;
        mo.setSlot(code, MoEmulator::distinctPatch(blocks, code, 1, prefix));
    }
    static QString nameOf(unsigned int code, const QString& prefix)
    {
        return prefix + u' ' + QString::number(code, 16).rightJustified(4, u'0').toUpper();
    }
};

// Editors whose selector loads a user slot into the edit buffer with bank
// select and program change.
class EditorSelectorPick : public EditorEditBuffer
{
};

} // namespace

TEST_P(EditorEditBuffer, DumpsOfMemorySlotsChangeNeitherThePanelsNorTheKeptEditBuffer)
{
    const Editor& e = GetParam();
    distinct(e.code, QStringLiteral("MO"));
    window->onCommand(window->traits().fileCommands.receive);
    wire();
    const QString name = shownName();
    ASSERT_FALSE(name.isEmpty());
    ASSERT_NE(name, nameOf(e.code, QStringLiteral("MO")));
    const QList<QByteArray> kept = image();
    ASSERT_FALSE(kept.isEmpty());

    // Another program on the same ports asks for the slot: the instrument's
    // reply reaches every listener.
    mo.receive(request(e.code));
    EmulatorRig::settle(window->traits().timeout);
    EXPECT_EQ(shownName(), name) << "a slot's dump is not the edit buffer";
    EXPECT_EQ(image(), kept);
    EXPECT_EQ(wire(), QList<QByteArray>{request(e.code)}) << "the other program's request, and nothing of the window's";

    // The edit buffer's own dump, framed for it, is shown and kept.
    distinct(editBuffer(), QStringLiteral("EB"));
    mo.receive(request(editBuffer()));
    EmulatorRig::settle(window->traits().timeout);
    EXPECT_EQ(shownName(), nameOf(editBuffer(), QStringLiteral("EB")));
    EXPECT_NE(image(), kept);

    // And a slot's dump after it still goes by.
    const QList<QByteArray> keptNow = image();
    mo.receive(request(e.code));
    EmulatorRig::settle(window->traits().timeout);
    EXPECT_EQ(shownName(), nameOf(editBuffer(), QStringLiteral("EB")));
    EXPECT_EQ(image(), keptNow);
}

TEST_P(EditorSelectorPick, APatchPickedInTheSelectorIsReadAndShown)
{
    const Editor& e = GetParam();
    distinct(e.code, QStringLiteral("MO"));
    window->onCommand(window->traits().fileCommands.receive);
    wire();
    MidiPatchEdit* selector = window->patchEdit();
    ASSERT_NE(selector, nullptr);
    const int bank = selector->bankSet().indexOf(e.bank);
    ASSERT_GE(bank, 0);

    selector->bankBox()->setCurrentIndex(bank);
    emit selector->bankBox()->activated(bank);
    selector->programBox()->setValue(int(e.code & 0xFF) + 1);
    EmulatorRig::settle(window->traits().timeout);
    const QList<QByteArray> sent = wire();
    const qsizetype change = sent.lastIndexOf(MidiMessage::programChange(0, int(e.code & 0xFF)).toBytes());
    ASSERT_GE(change, 0) << "the pick selects the slot";
    EXPECT_GE(sent.indexOf(request(editBuffer()), change), change) << "then the edit buffer is read";
    EXPECT_EQ(selector->patch(), Patch(e.bank, int(e.code & 0xFF)));
    EXPECT_EQ(shownName(), nameOf(e.code, QStringLiteral("MO")));
    EXPECT_EQ(image(), mo.slot(editBuffer())) << "the kept edit buffer is the loaded patch";
}

INSTANTIATE_TEST_SUITE_P(Editors, EditorEditBuffer,
    ::testing::Values(Editor{{"Sonavel"}, 0x3F08, 0x0808}, Editor{{"Tambrel"}, 0x3F28, 0x2808}, Editor{{"Scenara"}, 0x3F40, 0x4008},
        Editor{{"Regalt"}, 0x7F7F, 0x7008}),
    EditorName());

INSTANTIATE_TEST_SUITE_P(Editors, EditorSelectorPick,
    ::testing::Values(Editor{{"Sonavel"}, 0x3F08, 0x0808}, Editor{{"Tambrel"}, 0x3F28, 0x2808}, Editor{{"Scenara"}, 0x3F40, 0x4008}),
    EditorName());
