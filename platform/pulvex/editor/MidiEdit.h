#pragma once

#include "ItemList.h"
#include "MidiCtrl.h"

#include <QPixmap>
#include <QSpinBox>
#include <functional>

class ChoiceBox;
class ChoiceList;
class PianoKeyboard;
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
    // Sized for the values it can show, blank or not: a panel laid out
    // before the values came still has room for them.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    QString textFromValue(int value) const override;
    StepEnabled stepEnabled() const override;
    int valueFromText(const QString& text) const override;
    QValidator::State validate(QString& input, int& pos) const override;

private:
    bool m_blank = false;
    mutable bool m_measuring = false;
};

// A numeric parameter shown as a spin box ("edit") or a choice from a list
// ("combo").
class MidiEdit : public MidiCtrl
{
    Q_OBJECT

public:
    MidiEdit(Kind kind, Panel* panel, QWidget* parent = nullptr);

    bool isCombo() const { return m_kind == ComboKind; }
    QComboBox* comboBox() const;
    ValueSpinBox* spinBox() const { return m_spin; }
    QLabel* label() const { return m_label; }
    // Notes chosen on a keyboard picture of the edit's range, the note name
    // shown beside it ("piano").
    void setPiano(bool on);
    PianoKeyboard* keyboard() const { return m_keyboard; }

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
    // Texts of the choices offered, in order (not the category headings).
    QStringList itemTexts() const;
    // The list shows a heading before each category of items ("cat_sep":
    // the character after an item's category prefix, "Ap GrndStSw1"); a
    // data-table row's group names its category.
    void setCategorySeparator(const QString& separator);
    QString categorySeparator() const { return m_catSep; }
    QString categoryOf(int itemIndex) const;
    // A picture of the choices ("image"): a row of equal cells, one per item
    // of the list, each shown with its item. A picture that does not load
    // shows none.
    void setPicture(const QString& resource);
    bool hasPicture() const { return !m_picture.isNull(); }
    // The combo row of an item, and the item of a row (-1: a heading).
    int rowOfItem(int itemIndex) const;
    int itemOfRow(int row) const;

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
    bool canShow(int value) const override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void fillCombo();
    // Selects the row of the value: none when it is unknown.
    void showComboValue();
    void onComboActivated(int row);
    void onSpinChanged(int value);

    QLabel* m_label = nullptr;
    ChoiceBox* m_combo = nullptr;
    PianoKeyboard* m_keyboard = nullptr;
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
    QString m_catSep;
    QPixmap m_picture;
    QString m_pictureResource;
    QString m_openSection;
    QString m_subsection;
    QString m_flag;
};
