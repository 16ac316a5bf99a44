// The five editor windows as a user sees them after a receive: no text of
// theirs or of the dialogs their panel buttons open is shown cut, no box
// stands empty, no page leaves a strip, and the dialogs of one element or
// key say which one they show.
#include "EditorWindowTest.h"
#include "ClippedText.h"
#include "DeviceTable.h"
#include "MidiButton.h"
#include "MidiSetupDlg.h"
#include "MidiPatchEdit.h"
#include "MidiStringEdit.h"
#include "Panel.h"
#include "PanelDlg.h"
#include "TabPanel.h"
#include "TransmitPacing.h"
#include "VoiceCopierDlg.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QSpinBox>
#include <QLayout>

namespace {

class EditorWindows : public EditorsTest
{
protected:
    // The window after a receive.
    void open(const EditorKind& kind)
    {
        EditorsTest::open(kind);
        window->MidiReceive();
        EmulatorRig::settle();
    }
    // Every dialog a button of the window's panels opens, and every dialog
    // a button of those opens (an effect's parameters), with the buttons'
    // texts that lead to it.
    template <class F>
    void eachButtonDialog(F&& f, QWidget* from = nullptr, const QString& path = QString())
    {
        if (!from) {
            from = window.get();
            // The buttons of every tab, each tab shown as a user shows it.
            showEveryTab();
        }
        for (Panel* panel : Panel::panelsOf(window.get())) {
            if (panel->window() != from)
                continue;
            for (MidiCtrl* c : panel->controls()) {
                auto* button = qobject_cast<MidiButton*>(c);
                if (!button || !button->isEnabled())
                    continue;
                PanelDlg* dlg = panel->openButton(button);
                if (!dlg)
                    continue;
                QCoreApplication::processEvents();
                const QString where = path + button->displayTitle();
                f(where, dlg);
                eachButtonDialog(f, dlg, where + QStringLiteral(" > "));
                delete dlg;
            }
        }
    }
};

// The group boxes without a control in them: a heading over nothing.
QStringList emptyBoxes(QWidget* root)
{
    QStringList out;
    for (QGroupBox* box : root->findChildren<QGroupBox*>())
        if (box->isVisibleTo(root) && box->findChildren<MidiCtrl*>().isEmpty())
            out << box->title();
    return out;
}

// The tab panels whose pages leave an empty strip after the last one.
QStringList pageStrips(QWidget* root)
{
    QStringList out;
    for (TabPanel* tabs : root->findChildren<TabPanel*>()) {
        if (!tabs->isVisibleTo(root) || tabs->panelCount() == 0 || tabs->pageArea())
            continue;
        const QRect last = tabs->panel(tabs->panelCount() - 1)->geometry();
        const int inner = tabs->contentsRect().right() - tabs->layout()->contentsMargins().right();
        if (inner - last.right() > 2)
            out << QStringLiteral("%1: %2 pixels after the last page").arg(tabs->title()).arg(inner - last.right());
    }
    return out;
}

} // namespace

// One walk through the five windows and every dialog their buttons open
// (they take seconds to build): no text cut, no empty box, no strip after
// the last page, and a name of the widest letters whole.
TEST_F(EditorWindows, ShowEveryTextWholeAndNoEmptyBoxOrStrip)
{
    QStringList opened;
    int named = 0;
    for (const EditorKind& e : allEditors()) {
        SCOPED_TRACE(e.name);
        open(e);
        EXPECT_EQ(clippedTexts(window.get()), QStringList{});
        EXPECT_EQ(emptyBoxes(window.get()), QStringList{});
        EXPECT_EQ(pageStrips(window.get()), QStringList{});
        eachButtonDialog([&](const QString& button, PanelDlg* dlg) {
            opened << QString::fromLatin1(e.name) + QStringLiteral(": ") + button;
            EXPECT_EQ(clippedTexts(dlg), QStringList{}) << qPrintable(button) << ": " << qPrintable(dlg->windowTitle());
            EXPECT_EQ(emptyBoxes(dlg), QStringList{}) << qPrintable(button) << ": " << qPrintable(dlg->windowTitle());
        });
        for (Panel* panel : Panel::panelsOf(window.get())) {
            MidiStringEdit* name = panel->window() == window.get() ? panel->getStringEdit(QStringLiteral("Name")) : nullptr;
            if (!name)
                continue;
            // As many of the widest letter as the instrument keeps.
            name->setText(QString(name->chars(), QLatin1Char(u'W')));
            ++named;
            EXPECT_EQ(clippedTexts(panel), QStringList{});
        }
    }
    // The effect dialogs opened from the effects dialog were looked at too.
    EXPECT_TRUE(opened.contains(QStringLiteral("Tambrel: Effects... > Edit..."))) << qPrintable(opened.join(u'\n'));
    // Every editor but the mix names its patch.
    EXPECT_EQ(named, 4);
}

TEST_F(EditorWindows, DialogsOfOneElementOrKeyNameIt)
{
    open(allEditors().at(0));
    QStringList titles;
    eachButtonDialog([&](const QString&, PanelDlg* dlg) { titles << dlg->windowTitle(); });
    // The element pages' tool windows, element 1 to 4.
    for (const char* t : {"Pitch Envelope - Element 1", "Amp Envelope - Element 4", "Sensitivity - Element 2", "Level Scaling - Element 3"})
        EXPECT_TRUE(titles.contains(QString::fromLatin1(t))) << t << "\n" << qPrintable(titles.join(u'\n'));
    // Dialogs of the whole voice name no element.
    EXPECT_TRUE(titles.contains(QStringLiteral("Control Sets")));

    open(allEditors().at(1));
    titles.clear();
    eachButtonDialog([&](const QString&, PanelDlg* dlg) { titles << dlg->windowTitle(); });
    // The drum key's envelope names the key by its note: the window opens on C1.
    EXPECT_TRUE(titles.contains(QStringLiteral("AEG - Key C1"))) << qPrintable(titles.join(u'\n'));
}

TEST_F(EditorWindows, TheVoiceCopierShowsTheLongestVoiceNameWhole)
{
    open(allEditors().at(2));
    VoiceCopierDlg dlg(1, &motif, window.get());
    MidiPatchEdit* voice = dlg.voiceSelector();
    const auto nameOf = [this](Patch p) {
        DeviceTable* t = motif.getTable(motif.bankName(p.bank()));
        return t ? t->text(p.program()) : QString();
    };
    // The preset voice whose name takes the most room.
    Patch widest;
    int most = -1;
    for (const BankSet::Entry& bank : voice->bankSet().banks()) {
        for (int program = 0; program < bank.programs; ++program) {
            const Patch p(bank.bank, program);
            const int w = voice->fontMetrics().horizontalAdvance(nameOf(p));
            if (w > most) {
                most = w;
                widest = p;
            }
        }
    }
    ASSERT_TRUE(widest.isValid());
    voice->setPatch(widest);
    dlg.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(clippedTexts(&dlg), QStringList{}) << qPrintable(nameOf(widest));
}

namespace {
// The colour most of a widget's picture has: its field.
QRgb fieldColour(QWidget* w)
{
    const QImage image = w->grab().toImage();
    QHash<QRgb, int> count;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++count[image.pixel(x, y)];
    QRgb most = 0;
    int best = -1;
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        if (it.value() > best) {
            best = it.value();
            most = it.key();
        }
    return most;
}
} // namespace

// In every editor, as in the librarian, MIDI Setup's delay field is enabled
// only with the delay choice, and a disabled field looks disabled.
TEST_F(EditorWindows, MidiSetupsDelayFieldIsDisabledUnlessChosenAndLooksIt)
{
    for (const EditorKind& kind : allEditors()) {
        SCOPED_TRACE(kind.name);
        EditorsTest::open(kind);
        MidiSetupDlg dlg(&motif, window.get());
        dlg.show();
        QCoreApplication::processEvents();
        QComboBox* link = nullptr;
        for (QComboBox* box : dlg.findChildren<QComboBox*>())
            if (box->count() == int(TransmitPacing::modeNames().size()) && box->itemText(0) == TransmitPacing::modeNames().first())
                link = box;
        QSpinBox* delay = dlg.findChild<QSpinBox*>();
        ASSERT_NE(link, nullptr);
        ASSERT_NE(delay, nullptr);
        link->setCurrentIndex(TransmitPacing::Delay);
        ASSERT_TRUE(delay->isEnabled());
        const QRgb enabled = fieldColour(delay);
        for (int mode = 0; mode < TransmitPacing::Delay; ++mode) {
            link->setCurrentIndex(mode);
            EXPECT_FALSE(delay->isEnabled()) << link->currentText().toStdString();
            EXPECT_NE(fieldColour(delay), enabled) << link->currentText().toStdString() << ": looks enabled";
        }
    }
}
