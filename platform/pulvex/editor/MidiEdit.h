#pragma once

#include "ItemList.h"
#include "MidiCtrl.h"

#include <QSpinBox>
#include <functional>

class QComboBox;
class QLabel;

// A spin box whose values are shown through a formatter (offsets, units,
// note names, item texts). A blank one shows no value and does not step.
class ValueSpinBox : public QSpinBox
{
public:
    explicit ValueSpinBox(QWidget* parent = nullptr) : QSpinBox(parent) {}
    std::function<QString(int)> formatter;
    void setBlank(bool blank);
    bool isBlank() const { return m_blank; }
    void stepBy(int steps) override;

protected:
    QString textFromValue(int value) const override;
    StepEnabled stepEnabled() const override;
    int valueFromText(const QString& text) const override;
    QValidator::State validate(QString& input, int& pos) const override;

private:
    bool m_blank = false;
};

// A numeric parameter shown as a spin box ("edit") or a choice from a list
// ("combo").
class MidiEdit : public MidiCtrl
{
    Q_OBJECT

public:
    MidiEdit(Kind kind, Panel* panel, QWidget* parent = nullptr);

    bool isCombo() const { return m_kind == ComboKind; }
    QComboBox* comboBox() const { return m_combo; }
    ValueSpinBox* spinBox() const { return m_spin; }
    QLabel* label() const { return m_label; }

    // Display: value range, offset added for showing, divisor, multiplier,
    // unit, note names.
    void setRange(int min, int max);
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    void setDisplay(int offset, int divide, int multi, const QString& metric, bool note);
    int offset() const { return m_offset; }
    int divide() const { return m_divide; }
    QString metric() const { return m_metric; }
    void setDefault(int value) { m_default = value; }
    int defaultValue() const { return m_default; }
    // "numbers": the item texts start with the value in that many digits.
    void setNumbers(int digits) { m_numbers = digits; }
    int numbers() const { return m_numbers; }

    // The choices. setItems takes a data-table section from position first
    // to last (-1: the last row); a section the device lacks keeps the
    // current items and gives false.
    void setItemList(const ItemList& items, int first = 0, int last = -1);
    bool setItems(const QString& section, int first, int last);
    const ItemList& items() const { return m_items; }
    // Takes the texts of the table again (after rows were renamed).
    void refreshItems();
    // Texts of the choices offered, in order.
    QStringList itemTexts() const;

    // An effect-type combo opens the template section of its type.
    void setOpener(const QString& section, const QString& subsection, const QString& flag);
    QString openerSection() const { return m_openSection; }
    bool isEffectOpener() const;
    bool isInsertionOpener() const { return m_flag == QLatin1String("insfx"); }
    // Opens the effect dialog of the current type; false when the type has
    // no section ("Off", "Thru") or is unknown.
    bool openSection();

    int choice() const override;
    QString text() const override;
    // The text a value is shown with.
    QString formatValue(int value) const;

protected:
    void refresh() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void fillCombo();
    void onComboActivated(int row);
    void onSpinChanged(int value);

    QLabel* m_label = nullptr;
    QComboBox* m_combo = nullptr;
    ValueSpinBox* m_spin = nullptr;
    ItemList m_items;
    int m_first = 0;
    int m_last = -1;
    int m_min = 0;
    int m_max = 127;
    int m_offset = 0;
    int m_divide = 0;
    int m_multi = 0;
    int m_default = -1;
    int m_numbers = 0;
    bool m_note = false;
    QString m_metric;
    QString m_openSection;
    QString m_subsection;
    QString m_flag;
};
