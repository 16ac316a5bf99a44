// Every editor's panels and dialogs show the values of the instrument's
// edit buffer, opened at any time; a value the window does not know is
// shown as none and nothing is sent for it. Driven through the real
// windows against the emulated MO, in virtual time.
#include "Cortaly.h"
#include "EditorWindowTest.h"
#include "MidiButton.h"
#include "MidiCheckBox.h"
#include "MidiEdit.h"
#include "Motif.h"
#include "MotifMessages.h"
#include "MotifSysex.h"
#include "PanelDlg.h"
#include "PanelLayout.h"
#include "Regalt.h"
#include "Scenara.h"
#include "Sonavel.h"
#include "Tambrel.h"

#include <QSet>

namespace {

struct Editor : EditorKind {
    int receiveCommand;
    int systemCommand;
    int dialogs; // distinct dialogs the buttons and effect types open after a receive
};

// Controls of a panel and, for a tab panel, of its pages.
QList<Panel*> panelsIn(AbstractPanel* p)
{
    if (auto* panel = qobject_cast<Panel*>(p))
        return {panel};
    QList<Panel*> out;
    if (auto* tabs = qobject_cast<TabPanel*>(p))
        for (int i = 0; i < tabs->panelCount(); ++i)
            out << tabs->panel(i);
    return out;
}

class EditorDialogs : public EditorWindowTest<Editor>
{
protected:
    // The effect types of the edit buffer, each an effect with a dialog
    // (an insertion effect starts as "Thru", which has none).
    QMap<unsigned int, int> effectTypes() const
    {
        QMap<unsigned int, int> out;
        for (AbstractPanel* a : window->panels())
            for (Panel* p : panelsIn(a))
                for (MidiCtrl* c : p->controls()) {
                    auto* e = qobject_cast<MidiEdit*>(c);
                    if (!e || !e->isEffectOpener() || !e->isBound() || out.contains(e->param().address()))
                        continue;
                    int type = held(e->param());
                    for (int i = 0; PanelLayout::findEffectSection(const_cast<Motif&>(motif).xml(), PanelLayout::effectKey(type)).isNull() && i < e->items().count(); ++i)
                        type = e->items().at(i).value;
                    out.insert(e->param().address(), type);
                }
        return out;
    }
    // Gives every byte of the emulated edit buffer a value of its own,
    // none of them its range's start.
    void markEditBuffer()
    {
        const QMap<unsigned int, int> types = effectTypes();
        QList<QByteArray> blocks = mo.slot(editBuffer());
        int seed = 3;
        for (QByteArray& b : blocks) {
            MotifSysex m = MotifSysex::fromBytes(b);
            for (int i = 0; i < m.dataSize(); ++i)
                m.setDataAt(i, 1 + (seed++ % 120));
            for (auto t = types.begin(); t != types.end(); ++t) {
                const int pos = m.getParameterPos(MidiParam(t.key(), 2));
                if (pos >= 0) {
                    m.setDataAt(pos, t.value() >> 7);
                    m.setDataAt(pos + 1, t.value() & 0x7F);
                }
            }
            b = m.bytes();
        }
        mo.setSlot(editBuffer(), blocks);
    }
    // Every bound control of a panel shows the instrument's value.
    void expectInstrumentValues(Panel* panel)
    {
        SCOPED_TRACE(panel->internalName().toStdString());
        ++checkedPanels;
        for (MidiCtrl* c : panel->controls()) {
            if (!c->isBound())
                continue;
            // A number the field cannot show (the marks go beyond many
            // ranges) is no value it knows: none is shown, not the range's end.
            auto* field = qobject_cast<MidiEdit*>(c);
            const bool fits = !field || !field->spinBox() || (c->value() >= field->minimum() && c->value() <= field->maximum());
            EXPECT_EQ(c->isKnown(), fits) << c->title().toStdString() << " " << c->value();
            if (!fits) {
                EXPECT_EQ(field->spinBox()->text(), QString()) << c->title().toStdString() << " " << c->value();
            }
            for (int i = 0; i < c->bindingCount(); ++i)
                EXPECT_EQ(c->binding(i).value, held(c->binding(i).param))
                    << c->title().toStdString() << " at " << QString::number(c->binding(i).param.address(), 16).toStdString();
            ++checkedControls;
        }
    }
    // Opens every dialog that a panel's buttons and effect types open, and
    // those that their buttons open, and looks at each.
    void openEveryDialog(Panel* panel, QSet<QString>& seen)
    {
        for (MidiCtrl* c : panel->controls()) {
            if (!c->isEnabled())
                continue;
            PanelDlg* dlg = nullptr;
            if (auto* b = qobject_cast<MidiButton*>(c)) {
                if (b->open())
                    dlg = panel->lastDialog();
            } else if (auto* e = qobject_cast<MidiEdit*>(c); e && e->isEffectOpener()) {
                if (e->openSection())
                    dlg = panel->lastDialog();
            }
            if (!dlg)
                continue;
            // An effect dialog for each effect that opens one.
            QString name = dlg->panel()->internalName();
            if (dlg->panel()->isEffectPanel())
                name += QStringLiteral("@%1").arg(dlg->panel()->effectTypeAddress(), 6, 16, QLatin1Char('0'));
            if (!seen.contains(name)) {
                seen << name;
                expectInstrumentValues(dlg->panel());
                openEveryDialog(dlg->panel(), seen);
            }
            dlg->close();
            EmulatorRig::settle();
        }
    }

    int checkedPanels = 0;
    int checkedControls = 0;
};

} // namespace

TEST_P(EditorDialogs, AfterAReceiveEveryPanelAndDialogShowsTheReceivedValues)
{
    markEditBuffer();
    window->onCommand(GetParam().receiveCommand);
    ASSERT_EQ(wire().value(0), request(editBuffer()));
    // The tabs not shown yet are built as the user looks at them.
    showEveryTab();
    for (AbstractPanel* a : window->panels())
        for (Panel* p : panelsIn(a))
            if (p->isVisible() || a == window->tabPanel())
                expectInstrumentValues(p);

    QSet<QString> seen;
    for (AbstractPanel* a : window->panels())
        for (Panel* p : panelsIn(a))
            openEveryDialog(p, seen);
    EXPECT_EQ(seen.size(), GetParam().dialogs) << qPrintable(QStringList(seen.values()).join(u' '));
    // The edit buffer's dialogs fill from the received dump: they change
    // nothing and ask the instrument nothing but the insertion effects'
    // types, by which the control sets name their destinations.
    const QList<unsigned int> insertionTypes{0x400300, 0x400400, 0x460300, 0x460400};
    for (const QByteArray& m : wire()) {
        const MotifSysex message = MotifSysex::fromBytes(m);
        EXPECT_TRUE(message.kind() == Sysex::ParameterRequest && insertionTypes.contains(message.address())) << hexText(m).toStdString();
    }

    // System settings are no part of the edit buffer: the dialog asks for
    // its values and shows them.
    Panel* system = nullptr;
    PanelDlg::setModalHook([&](PanelDlg* dlg) {
        system = dlg->panel();
        expectInstrumentValues(dlg->panel());
        return 0;
    });
    window->onCommand(GetParam().systemCommand);
    ASSERT_NE(system, nullptr);
    for (const QByteArray& m : wire())
        EXPECT_EQ(MotifSysex::fromBytes(m).kind(), Sysex::ParameterRequest) << hexText(m).toStdString();
}

TEST_P(EditorDialogs, AControlWhoseValueIsUnknownShowsNoneAndSendsNothing)
{
    // Nothing received, and the instrument answers no request.
    mo.injectFault(MoEmulator::Fault::NoReply, 0, true);
    bool looked = false;
    PanelDlg::setModalHook([&](PanelDlg* dlg) {
        for (MidiCtrl* c : dlg->panel()->controls()) {
            auto* e = qobject_cast<MidiEdit*>(c);
            if (!e || !e->isBound() || !e->spinBox())
                continue;
            SCOPED_TRACE(e->title().toStdString());
            EXPECT_FALSE(e->isKnown());
            EXPECT_EQ(e->spinBox()->text(), QString()) << "no value shown, not the range's start";
            e->spinBox()->stepUp();
            EXPECT_FALSE(e->changeValue(5));
            looked = true;
        }
        return 0;
    });
    window->onCommand(GetParam().systemCommand);
    EXPECT_TRUE(looked);
    for (const QByteArray& m : wire())
        EXPECT_NE(MotifSysex::fromBytes(m).kind(), Sysex::ParameterChange) << hexText(m).toStdString();
}

TEST_P(EditorDialogs, SystemSettingsShowTheInstrumentsVolumeAndStepFromIt)
{
    MotifSysex volume;
    volume.prepareParameterChange(MidiParam(0x000000, 1), 100);
    mo.receive(volume.bytes()); // set on the instrument's own panel
    wire();
    int shown = -1;
    PanelDlg::setModalHook([&](PanelDlg* dlg) {
        MidiEdit* e = dlg->panel()->getEdit(QStringLiteral("Volume"));
        if (!e)
            return 0;
        shown = e->value();
        EXPECT_EQ(e->spinBox()->text(), QStringLiteral("100"));
        wire();
        e->spinBox()->stepUp(); // one click on the up arrow
        return 0;
    });
    window->onCommand(GetParam().systemCommand);
    EXPECT_EQ(shown, 100);
    MotifSysex up;
    up.prepareParameterChange(MidiParam(0x000000, 1), 101);
    EXPECT_EQ(wire(), QList<QByteArray>{up.bytes()});
    EXPECT_EQ(mo.parameter(0x000000), 101);
}

INSTANTIATE_TEST_SUITE_P(Editors, EditorDialogs,
    ::testing::Values(Editor{{"Sonavel"}, EditorWindow::Receive, Sonavel::SystemSettings, 41},
        Editor{{"Tambrel"}, EditorWindow::Receive, Tambrel::SystemSettings, 9},
        Editor{{"Scenara"}, EditorWindow::Receive, Scenara::SystemSettings, 8},
        Editor{{"Regalt"}, EditorWindow::Receive, Regalt::SystemSettings, 0},
        Editor{{"Cortaly"}, Cortaly::Refresh, Cortaly::SystemSettings, 8}),
    EditorName());

namespace {

// The voice and drum kit editors' system settings hold the instrument's
// master effect, whose Edit... button opens the dialog of its type.
class MasterEffectDialog : public EditorWindowTest<Editor>
{
};

} // namespace

TEST_P(MasterEffectDialog, ShowsTheInstrumentsMasterEffectUnderTheTypesName)
{
    // Control Delay's equalizer, parameters 6 to 9 (two bytes each), as
    // the instrument's own panel set them.
    const QList<int> values{0x11, 0x22, 0x33, 0x44};
    for (int i = 0; i < values.size(); ++i) {
        setOnInstrument(0x00210C + unsigned(2 * i), 1, 0);
        setOnInstrument(0x00210D + unsigned(2 * i), 1, values.at(i));
    }
    QString typeText, title;
    QList<int> shown;
    QStringList texts;
    PanelDlg::setModalHook([&](PanelDlg* dlg) {
        MidiEdit* type = dlg->panel()->getEdit(QStringLiteral("Master Effect"));
        if (!type)
            return 0;
        typeText = type->text();
        MidiButton* edit = nullptr;
        for (MidiCtrl* c : dlg->panel()->controls())
            if (auto* b = qobject_cast<MidiButton*>(c); b && b->text() == QStringLiteral("Edit..."))
                edit = b;
        if (!edit || !edit->open())
            return 0;
        PanelDlg* effect = dlg->panel()->lastDialog();
        if (!effect)
            return 0;
        title = effect->windowTitle();
        for (const char* name : {"Low Freq", "Low Gain", "High Freq", "High Gain"})
            if (MidiEdit* e = effect->panel()->getEdit(QString::fromLatin1(name))) {
                shown << e->value();
                texts << (e->spinBox() ? e->spinBox()->text() : e->text());
            }
        effect->close();
        return 0;
    });
    window->onCommand(GetParam().systemCommand);
    EXPECT_EQ(typeText, QStringLiteral("Control Delay"));
    EXPECT_EQ(title, typeText) << "the dialog is titled as the type it edits";
    EXPECT_EQ(shown, values) << texts.join(u' ').toStdString();
    for (const QByteArray& m : wire())
        EXPECT_NE(MotifSysex::fromBytes(m).kind(), Sysex::ParameterChange) << hexText(m).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Editors, MasterEffectDialog,
    ::testing::Values(Editor{{"Sonavel"}, EditorWindow::Receive, Sonavel::SystemSettings, 0},
        Editor{{"Tambrel"}, EditorWindow::Receive, Tambrel::SystemSettings, 0}),
    EditorName());
