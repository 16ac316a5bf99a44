/*
 * Edits a pair of parameters, binding 0 as the low bound and binding 1 as the high, through two
 * spin boxes and, if asked for, a keyboard picture. Input from either goes through changeBound(),
 * which sends one binding and then refreshes, whether or not the send succeeded. refresh() fills
 * the widgets from the bindings, and the spin box handlers ignore changes made while
 * isRefreshing().
 */
#include "MidiRangeEdit.h"
#include "MidiEdit.h"
#include "PianoKeyboard.h"

#include <QHBoxLayout>
#include <QLabel>

MidiRangeEdit::MidiRangeEdit(Panel* panel, QWidget* parent) : MidiCtrl(RangeKind, panel, parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_label = new QLabel(this);
    layout->addWidget(m_label);
    m_low = new ValueSpinBox(this);
    m_high = new ValueSpinBox(this);
    for (ValueSpinBox* box : {m_low, m_high}) {
        box->formatter = [this](int v) { return format(v); };
        // Without keyboard tracking a typed 100 is reported once, when the entry is finished,
        // rather than as 1, 10 and 100.
        box->setKeyboardTracking(false);
        box->setRange(0, 127);
        box->setBlank(true);
        layout->addWidget(box);
    }
    connect(m_low, &QSpinBox::valueChanged, this, [this](int v) {
        if (!isRefreshing())
            changeBound(0, v);
    });
    connect(m_high, &QSpinBox::valueChanged, this, [this](int v) {
        if (!isRefreshing())
            changeBound(1, v);
    });
}

void MidiRangeEdit::setRange(int min, int max)
{
    // Narrowing the range can clamp a box's number and emit valueChanged; the flag keeps that from
    // being sent as a user's edit.
    m_refreshing = true;
    m_low->setRange(min, max);
    m_high->setRange(min, max);
    m_refreshing = false;
    if (m_keyboard)
        m_keyboard->setNoteRange(min, max);
}

void MidiRangeEdit::setPiano(bool on)
{
    if (!on || m_keyboard)
        return;
    // The fields keep their row; the picture spans the row below them.
    auto* row = static_cast<QHBoxLayout*>(layout());
    auto* fields = new QHBoxLayout;
    fields->setSpacing(row->spacing());
    while (QLayoutItem* item = row->takeAt(0))
        fields->addItem(item);
    // A widget takes no second layout while it has one, so the emptied row must go before the
    // column is made.
    delete row;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addLayout(fields);
    m_keyboard = new PianoKeyboard(this);
    m_keyboard->setSelectionMode(PianoKeyboard::KeyRange);
    // All 128 notes fit the width of the fields.
    m_keyboard->setKeyWidth(3);
    m_keyboard->setNoteRange(m_low->minimum(), m_low->maximum());
    m_keyboard->setMinimumHeight(28);
    column->addWidget(m_keyboard);
    connect(m_keyboard, &PianoKeyboard::rangeChosen, this, &MidiRangeEdit::chooseRange);
    doRefresh();
}

void MidiRangeEdit::chooseRange(int low, int high)
{
    // Each end that moved is sent; a range the instrument refuses shows
    // what it holds again.
    bool sent = true;
    if (low != this->low())
        sent = changeBound(0, low);
    // With 36 to 60 held, choosing 36 to 72 sends only the 72; a refused low end skips the high
    // one.
    if (sent && high != this->high())
        sent = changeBound(1, high);
    if (!sent)
        doRefresh();
}

QString MidiRangeEdit::format(int value) const
{
    // An item's text wins over the note name or number; a value not in the list falls through to
    // those.
    if (m_items.isValid() && m_items.indexOf(value) >= 0)
        return m_items.textOf(value);
    return m_note ? ItemList::noteName(value) : QString::number(value);
}

QString MidiRangeEdit::text() const
{
    if (low() < 0 || high() < 0)
        return QString();
    return format(low()) + QStringLiteral(" - ") + format(high());
}

bool MidiRangeEdit::changeBound(int i, int value)
{
    if (!isBound() || i >= m_bindings.size()) {
        doRefresh();
        return false;
    }
    const int previous = m_bindings.at(i).value;
    if (!sendBinding(i, value)) {
        doRefresh();
        return false;
    }
    doRefresh();
    emit valueChanged(this, value, previous);
    return true;
}

void MidiRangeEdit::bindingUpdated(int)
{
    doRefresh();
}

void MidiRangeEdit::refresh()
{
    if (low() >= 0)
        m_low->setValue(low());
    if (high() >= 0)
        m_high->setValue(high());
    m_low->setBlank(low() < 0);
    m_high->setBlank(high() < 0);
    // The picture needs both ends: a low of 36 with an unknown high selects -1 to -1.
    if (m_keyboard)
        m_keyboard->setSelection(low() >= 0 && high() >= 0 ? low() : -1, low() >= 0 && high() >= 0 ? high() : -1);
}
