// A list control (a combo) shows the value the window knows the instrument
// holds: its item; the number itself when the list has no item for it (the
// instrument holds a value the layout's list lacks); and nothing at all,
// not a heading of the list, when the value is not known. Through the real
// windows against the emulated MO, in virtual time.
#include "EditorWindowTest.h"
#include "MidiButton.h"
#include "MidiEdit.h"
#include "Panel.h"
#include "PanelDlg.h"
#include "Sonavel.h"
#include "Tambrel.h"

#include <QComboBox>

namespace {

// What a combo shows, and whether the row shown can be chosen.
struct Shown {
    QString text;
    bool choosable = false;
    bool operator==(const Shown&) const = default;
};

Shown shown(MidiEdit* e)
{
    QComboBox* box = e->comboBox();
    const int row = box->currentIndex();
    if (row < 0)
        return {};
    return {box->currentText(), e->itemOfRow(row) >= 0};
}

void PrintTo(const Shown& s, std::ostream* os)
{
    *os << '"' << s.text.toStdString() << '"' << (s.choosable ? " (an item)" : " (no item)");
}

} // namespace

TEST_F(EditorsTest, AListShowsTheKnownValueEvenOutsideItsItemsAndNothingForAnUnknownOne)
{
    // The drum key's wave, a list in categories: before anything is read
    // it shows nothing, not the first category's heading.
    open(allEditors().at(1));
    auto* tambrel = static_cast<Tambrel*>(window.get());
    tambrel->onLoadWindow();
    EmulatorRig::settle(1000);
    MidiEdit* wave = tambrel->keyPanel()->getEdit(QStringLiteral("&Wave"));
    ASSERT_NE(wave, nullptr);
    ASSERT_FALSE(wave->isKnown());
    EXPECT_EQ(shown(wave), Shown{});
    EXPECT_EQ(wave->text(), QString());

    struct Case {
        int value;
        Shown expected;
    } waves[] = {{960, {"0960 Dr Wave 0960", true}}, {16383, {"16383", false}}};
    for (const Case& c : waves) {
        SCOPED_TRACE(c.value);
        setOnInstrument(0x470C06, 2, c.value);
        trigger(EditorWindow::Receive);
        wire();
        wave = tambrel->keyPanel()->getEdit(QStringLiteral("&Wave"));
        EXPECT_EQ(wave->value(), c.value);
        EXPECT_EQ(shown(wave), c.expected);
        // The row of a value outside the list is no choice: picking it
        // sends nothing.
        if (!c.expected.choosable) {
            emit wave->comboBox()->activated(wave->comboBox()->currentIndex());
            EXPECT_EQ(wire(), QList<QByteArray>{});
        }
    }

    // The voice's common LFO: a phase the list has no item for, then one
    // it has, shown in the dialog opened after the receive.
    open(allEditors().at(0));
    for (auto [value, expected] : {std::pair{9, Shown{"9", false}}, {3, Shown{"180", true}}}) {
        SCOPED_TRACE(value);
        setOnInstrument(0x400600, 1, value);
        trigger(EditorWindow::Receive);
        wire();
        MidiButton* lfo = window->commonPanel()->getButton(QStringLiteral("Common &LFO..."));
        ASSERT_NE(lfo, nullptr);
        ASSERT_TRUE(lfo->open());
        PanelDlg* dialog = window->commonPanel()->lastDialog();
        ASSERT_NE(dialog, nullptr);
        MidiEdit* phase = dialog->panel()->getEdit(QStringLiteral("LFO Phase"));
        ASSERT_NE(phase, nullptr);
        EXPECT_EQ(shown(phase), expected);
        dialog->close();
        EmulatorRig::settle();
    }
}
