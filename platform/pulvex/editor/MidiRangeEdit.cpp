#include "MidiRangeEdit.h"
#include "MidiEdit.h"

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
    m_refreshing = true;
    m_low->setRange(min, max);
    m_high->setRange(min, max);
    m_refreshing = false;
}

QString MidiRangeEdit::format(int value) const
{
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
}
