// The voice copier dialog under the modal hook: what it shows on first use
// and from a stored profile, what an accept writes back, and that a cancel
// writes nothing and leaves the caller's record alone.
#include "DialogForm.h"
#include "Messages.h"
#include "Motif.h"
#include "Profile.h"
#include "TestSupport.h"
#include "VoiceCopierDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Drives the voice copier dialog through its widgets, its buttons and the modal hook, and compares
// the outcome with the integers left in the profile. Each fixture test has its own temporary
// profile folder, so a key counts as unwritten until that test writes it. A dialog reads the
// profile when it is built and writes it on accept, which is why tests store keys before they
// construct one and build a second dialog to see what the first left behind.
const QString Section = QStringLiteral("VoiceCopier");
const char* const Keys[] = {"voice", "copyvoice", "part", "copyname", "copyarp", "copyfx", "copyinsfx"};
// Default handed to the profile reader, so a missing key can be told from a stored 0 or 1. It must
// stay a number no test expects to find stored.
constexpr int Absent = -123456;

int stored(const char* key)
{
    return readProfileInt(Section, QString::fromLatin1(key), Absent);
}

QStringList partItems(QComboBox* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

} // namespace

class VoiceCopierDialog : public ::testing::Test
{
protected:
    // Runs before the test body builds any dialog, so nothing is read from another folder. The
    // folder goes away with the fixture.
    void SetUp() override { Profile::setProfileFolder(profile.path()); }
    QTemporaryDir profile;
    Motif motif;
};

TEST_F(VoiceCopierDialog, FirstUseShowsTheDefaultsAndTheLabels)
{
    VoiceCopierDlg dlg(1, &motif, nullptr);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Voice Copier"));
    EXPECT_EQ(dlg.voiceSelector()->patch(), Patch(0x3F00, 0)); // PRE1, first program
    EXPECT_EQ(dlg.partList()->currentIndex(), 0);
    EXPECT_EQ(dlg.partList()->currentText(), QStringLiteral("1"));
    for (QCheckBox* box : {dlg.nameBox(), dlg.voiceBox(), dlg.effectsBox(), dlg.insertionBox(), dlg.arpeggioBox()})
        EXPECT_TRUE(box->isChecked()) << box->text().toStdString();

    auto* form = dlg.findChild<DialogForm*>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->title(), QStringLiteral("Voice Copier Settings"));
    // Fatal, because the loop below asks the form for seven rows by index.
    ASSERT_EQ(form->rowCount(), 7);
    struct Row {
        const char* label;
        QWidget* widget;
        const char* text; // check box text
    };
    // Check box rows have an empty label on the form, as their text belongs to the box itself. A
    // null text marks the two rows that are not check boxes.
    const Row rows[] = {
        {"Source voice:", dlg.voiceSelector(), nullptr},
        {"Destination part:", dlg.partList(), nullptr},
        {"", dlg.nameBox(), "Copy voice name"},
        {"", dlg.voiceBox(), "Copy voice"},
        {"", dlg.effectsBox(), "Copy system effects"},
        {"", dlg.insertionBox(), "Copy insert FX to A/D Input"},
        {"", dlg.arpeggioBox(), "Copy arpeggios"},
    };
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(form->labelAt(i), QString::fromLatin1(rows[i].label)) << i;
        EXPECT_EQ(form->widgetAt(i), rows[i].widget) << i;
        if (rows[i].text) {
            // The cast holds because only check boxes have a text in the table above.
            EXPECT_EQ(static_cast<QCheckBox*>(rows[i].widget)->text(), QString::fromLatin1(rows[i].text));
        }
    }
    EXPECT_EQ(dlg.partList()->maxVisibleItems(), 16);
    // The picture comes from the shared library's resources.
    bool picture = false;
    for (QLabel* label : form->findChildren<QLabel*>())
        picture = picture || !label->pixmap().isNull();
    EXPECT_TRUE(picture);

    // Drum kits are sources too.
    QStringList banks;
    for (int i = 0; i < dlg.voiceSelector()->bankBox()->count(); ++i)
        banks << dlg.voiceSelector()->bankBox()->itemText(i);
    EXPECT_EQ(banks, (QStringList{"PRE1", "PRE2", "PRE3", "PRE4", "GM", "USER1", "USER2", "DR:GM", "DR:PRE", "DR:USR"}));
    ASSERT_NE(dlg.buttonBox(), nullptr);
    EXPECT_NE(dlg.buttonBox()->button(QDialogButtonBox::Ok), nullptr);
    EXPECT_NE(dlg.buttonBox()->button(QDialogButtonBox::Cancel), nullptr);
}

TEST_F(VoiceCopierDialog, PartRangeAndNameSwitchFollowTheCopyTarget)
{
    struct Case {
        int target;
        int parts;
        bool nameShown;
    };
    // Target 1 offers four parts and target 3 hides the name switch. Targets 0 and 2 offer sixteen
    // parts and keep the switch.
    const Case cases[] = {{1, 4, true}, {3, 16, false}, {0, 16, true}, {2, 16, true}};
    for (const Case& c : cases) {
        VoiceCopierDlg dlg(c.target, &motif, nullptr);
        QStringList expected;
        // The list shows parts counted from 1, while the index and the stored part count from 0.
        for (int i = 1; i <= c.parts; ++i)
            expected << QString::number(i);
        EXPECT_EQ(partItems(dlg.partList()), expected) << c.target;
        // The dialog is not on screen here, so isVisible() would be false for every widget.
        // isHidden() still tells a switch that was hidden on purpose.
        EXPECT_EQ(!dlg.nameBox()->isHidden(), c.nameShown) << c.target;
        // The hidden switch keeps its row.
        EXPECT_EQ(dlg.findChild<DialogForm*>()->widgetAt(2), dlg.nameBox());
    }
}

TEST_F(VoiceCopierDialog, AcceptTakesTheWidgetsAndWritesEveryKey)
{
    VoiceCopierInfo info;
    bool asked = false;
    ModalHook::Scope hook([&](const ModalQuestion& q) -> ModalAnswer {
        auto* dlg = qobject_cast<VoiceCopierDlg*>(q.dialog);
        // A fatal assertion needs a function returning void, so the hook records the failure and
        // cancels the dialog by returning 0.
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return 0;
        asked = true;
        EXPECT_EQ(q.title, QStringLiteral("Voice Copier"));
        // The user picks DR:USR program 6, part 3, and drops two switches.
        dlg->voiceSelector()->bankBox()->setCurrentIndex(9);
        // The program box counts from 1, so 6 becomes program 5 in the record. Bank index 9 is
        // DR:USR, which gives bank 0x3F28.
        dlg->voiceSelector()->programBox()->setValue(6);
        dlg->partList()->setCurrentIndex(2);
        dlg->effectsBox()->click();
        dlg->arpeggioBox()->click();
        return 1;
    });
    ASSERT_TRUE(GetVoiceCopierInfo(info, 1, &motif, nullptr));
    // Proves that the answer came through the hook with the right dialog.
    EXPECT_TRUE(asked);
    EXPECT_EQ(info.voice, Patch(0x3F28, 5));
    EXPECT_EQ(info.part, 2);
    EXPECT_TRUE(info.copyVoice);
    EXPECT_TRUE(info.copyName);
    EXPECT_FALSE(info.copyFx);
    EXPECT_TRUE(info.copyInsFx);
    EXPECT_FALSE(info.copyArp);

    // The bank and program are stored together as one packed integer, the switches as 0 or 1, and
    // the part as its index from 0.
    EXPECT_EQ(stored("voice"), int(Patch(0x3F28, 5).packed()));
    EXPECT_EQ(stored("copyvoice"), 1);
    EXPECT_EQ(stored("part"), 2);
    EXPECT_EQ(stored("copyname"), 1);
    EXPECT_EQ(stored("copyarp"), 0);
    EXPECT_EQ(stored("copyfx"), 0);
    EXPECT_EQ(stored("copyinsfx"), 1);

    // The next dialog starts from them.
    VoiceCopierDlg again(1, &motif, nullptr);
    EXPECT_EQ(again.voiceSelector()->patch(), Patch(0x3F28, 5));
    EXPECT_EQ(again.partList()->currentIndex(), 2);
    EXPECT_FALSE(again.effectsBox()->isChecked());
    EXPECT_FALSE(again.arpeggioBox()->isChecked());
    EXPECT_TRUE(again.insertionBox()->isChecked());
}

TEST_F(VoiceCopierDialog, CancelWritesNothingAndKeepsTheRecord)
{
    VoiceCopierInfo info;
    // These values differ from the defaults (first voice, part 0, effects on), so a cancel that
    // refilled the record would be noticed.
    info.voice = Patch(0x3F01, 17);
    info.part = 3;
    info.copyFx = false;
    ModalHook::Scope hook([](const ModalQuestion& q) -> ModalAnswer {
        // Moves a widget before the cancel, so the test covers a changed dialog and not only an
        // untouched one.
        if (auto* dlg = qobject_cast<VoiceCopierDlg*>(q.dialog))
            dlg->partList()->setCurrentIndex(1);
        return 0;
    });
    EXPECT_FALSE(GetVoiceCopierInfo(info, 1, &motif, nullptr));
    EXPECT_EQ(info.voice, Patch(0x3F01, 17));
    EXPECT_EQ(info.part, 3);
    EXPECT_FALSE(info.copyFx);
    for (const char* key : Keys)
        EXPECT_EQ(stored(key), Absent) << key;
}

TEST_F(VoiceCopierDialog, TheButtonsEndTheDialog)
{
    {
        // Its own scope destroys this dialog before the next one is built.
        VoiceCopierDlg dlg(3, &motif, nullptr);
        dlg.voiceBox()->click();
        dlg.buttonBox()->button(QDialogButtonBox::Cancel)->click();
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        EXPECT_EQ(stored("copyvoice"), Absent);
    }
    // The cancelled dialog stored nothing, so this one starts with the voice switch on again, and
    // a single click turns it off. If the cancel had written its change, the click would turn the
    // switch back on and 1 would be stored.
    VoiceCopierDlg dlg(3, &motif, nullptr);
    dlg.voiceBox()->click();
    // Index 15 is the last of the sixteen parts of target 3.
    dlg.partList()->setCurrentIndex(15);
    dlg.buttonBox()->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(stored("copyvoice"), 0);
    EXPECT_EQ(stored("part"), 15);
}

TEST_F(VoiceCopierDialog, TheMixStoresTheHiddenNameSwitchBack)
{
    // Target 3 hides the name switch, yet its stored 0 has to come through an accept unchanged.
    // Writing the default 1 instead would alter the choice for the targets that do show it.
    writeProfileInt(Section, QStringLiteral("copyname"), 0);
    writeProfileInt(Section, QStringLiteral("copyvoice"), 5);
    VoiceCopierInfo info;
    info.part = 9;
    info.copyVoice = false;
    // Accepts without touching a widget, so what ends up in the record comes from the two stored
    // keys or from the defaults.
    ModalHook::Scope hook([](const ModalQuestion&) { return ModalAnswer(1); });
    ASSERT_TRUE(GetVoiceCopierInfo(info, 3, &motif, nullptr));
    // The incoming record is never read: the profile and defaults win.
    EXPECT_EQ(info.part, 0);
    EXPECT_TRUE(info.copyVoice);
    EXPECT_FALSE(info.copyName);
    EXPECT_EQ(info.voice, Patch(0x3F00, 0));
    // An accept writes the keys that had no entry before as well.
    for (const char* key : Keys)
        EXPECT_NE(stored(key), Absent) << key;
    EXPECT_EQ(stored("copyname"), 0);
    EXPECT_EQ(stored("copyvoice"), 1); // 5 read as set, stored as 1
    EXPECT_EQ(stored("voice"), int(Patch(0x3F00, 0).packed()));
}

TEST_F(VoiceCopierDialog, StoredChoicesTheDialogCannotOfferFallBack)
{
    struct Case {
        int target;
        int storedPart;
        int shownPart;
    };
    // The other editor's part, or a damaged profile, never reaches a copy.
    const Case cases[] = {{1, 10, 0}, {1, 3, 3}, {1, -1, 0}, {3, 10, 10}, {3, 16, 0}, {0, 15, 15}};
    // Target 1 offers indexes 0 to 3, so a stored 10 shows part 0 and a stored 3 is kept. For
    // target 3 the first index out of range is 16.
    for (const Case& c : cases) {
        writeProfileInt(Section, QStringLiteral("part"), c.storedPart);
        VoiceCopierDlg dlg(c.target, &motif, nullptr);
        EXPECT_EQ(dlg.partList()->currentIndex(), c.shownPart) << c.target << " " << c.storedPart;
        // Accepting writes the fallback over the bad entry: with target 1, a stored 10 becomes 0
        // in the profile.
        dlg.accept();
        EXPECT_EQ(dlg.info().part, c.shownPart);
        EXPECT_EQ(stored("part"), c.shownPart);
    }

    // A stored voice outside the bank set: the first voice instead.
    writeProfileInt(Section, QStringLiteral("voice"), 0x123456);
    VoiceCopierDlg dlg(1, &motif, nullptr);
    EXPECT_EQ(dlg.voiceSelector()->patch(), Patch(0x3F00, 0));
    // The first kit of this bank is on offer and is kept. Program 3 of the same bank is not, and
    // falls back to the first voice of PRE1 rather than to the first kit.
    writeProfileInt(Section, QStringLiteral("voice"), int(Patch(0x7F00, 0).packed()));
    VoiceCopierDlg drum(1, &motif, nullptr);
    EXPECT_EQ(drum.voiceSelector()->patch(), Patch(0x7F00, 0));
    // DR:GM holds one kit only.
    writeProfileInt(Section, QStringLiteral("voice"), int(Patch(0x7F00, 3).packed()));
    VoiceCopierDlg beyond(1, &motif, nullptr);
    EXPECT_EQ(beyond.voiceSelector()->patch(), Patch(0x3F00, 0));
}

TEST(VoiceCopierInfoRecord, DefaultsAndProfileRoundTrip)
{
    // This test has no fixture, so it sets up its own empty profile folder.
    QTemporaryDir folder;
    Profile::setProfileFolder(folder.path());
    const VoiceCopierInfo fresh;
    EXPECT_FALSE(fresh.voice.isValid());
    EXPECT_TRUE(fresh.copyVoice && fresh.copyName && fresh.copyFx && fresh.copyArp && fresh.copyInsFx);
    EXPECT_EQ(fresh.part, 0);

    VoiceCopierInfo read;
    // The argument is the voice to use when the profile holds none, which is the case here.
    read.fromRegistry(Patch(0x3F09, 127));
    EXPECT_EQ(read.voice, Patch(0x3F09, 127));

    VoiceCopierInfo info;
    info.voice = Patch(0x3F20, 44);
    info.copyVoice = false;
    info.copyName = false;
    // The only switch left on, so mixing up its key with that of another switch would fail the
    // comparison below.
    info.copyFx = true;
    info.copyArp = false;
    info.copyInsFx = false;
    info.part = 12;
    info.toRegistry();
    VoiceCopierInfo back;
    // The fallback differs from the stored voice, so getting program 44 of bank 0x3F20 back proves
    // that it was read.
    back.fromRegistry(Patch(0x3F00, 0));
    EXPECT_EQ(back.voice, info.voice);
    EXPECT_EQ(back.copyVoice, info.copyVoice);
    EXPECT_EQ(back.copyName, info.copyName);
    EXPECT_EQ(back.copyFx, info.copyFx);
    EXPECT_EQ(back.copyArp, info.copyArp);
    EXPECT_EQ(back.copyInsFx, info.copyInsFx);
    EXPECT_EQ(back.part, info.part);
}
