#pragma once

#include "ItemList.h"
#include "MidiCtrl.h"

class PianoKeyboard;
class QLabel;
class ValueSpinBox;

// Two parameters shown as one low-high range (key range, velocity range).
class MidiRangeEdit : public MidiCtrl
{
    Q_OBJECT

public:
    QLabel* label() const { return m_label; }
    MidiRangeEdit(Panel* panel, QWidget* parent = nullptr);

    void setRange(int min, int max);
    void setNotes(bool note) { m_note = note; }
    // The range chosen on a keyboard picture of every note, below the two
    // fields ("piano").
    void setPiano(bool on);
    PianoKeyboard* keyboard() const { return m_keyboard; }
    void setItemList(const ItemList& items) { m_items = items; }
    int low() const { return m_bindings.size() > 0 ? m_bindings.at(0).value : -1; }
    int high() const { return m_bindings.size() > 1 ? m_bindings.at(1).value : -1; }
    // Sets low or high as the user would (sends); false when not allowed.
    bool changeLow(int value) { return changeBound(0, value); }
    bool changeHigh(int value) { return changeBound(1, value); }
    ValueSpinBox* lowBox() const { return m_low; }
    ValueSpinBox* highBox() const { return m_high; }
    QString text() const override;
    QString format(int value) const;

protected:
    void refresh() override;
    void bindingUpdated(int i) override;

private:
    bool changeBound(int i, int value);
    void chooseRange(int low, int high);

    QLabel* m_label;
    ValueSpinBox* m_low;
    ValueSpinBox* m_high;
    PianoKeyboard* m_keyboard = nullptr;
    ItemList m_items;
    bool m_note = false;
};
