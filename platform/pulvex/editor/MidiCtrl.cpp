/*
 * Carries values between a control on screen, its parameter bindings and the device. A user's
 * change goes from changeValue() to sendBinding(), which sends it, stores it and shares it through
 * the panel; values given to updateFromSysex() and takeParamValue() are stored and shown without
 * being sent. Binding 0 feeds m_value, whole or as a bit field, and a negative parameter value
 * means not known. Redraws go through doRefresh(), whose flag lets a subclass's widget handlers
 * tell a redraw from the user's action.
 */
#include "MidiCtrl.h"
#include "MidiDevice.h"
#include "Panel.h"
#include "Sysex.h"

MidiCtrl::MidiCtrl(Kind kind, Panel* panel, QWidget* parent) : QWidget(parent), m_kind(kind), m_panel(panel) {}

MidiCtrl::~MidiCtrl() = default;

QString MidiCtrl::kindName(Kind kind)
{
    switch (kind) {
    case EditKind: return QStringLiteral("edit");
    case ComboKind: return QStringLiteral("combo");
    case CheckKind: return QStringLiteral("check");
    case PatchKind: return QStringLiteral("patch");
    case StringKind: return QStringLiteral("string");
    case RangeKind: return QStringLiteral("range");
    case GraphKind: return QStringLiteral("eg");
    case ButtonKind: return QStringLiteral("button");
    case LabelKind: return QStringLiteral("label");
    }
    return QString();
}

QString MidiCtrl::displayTitle() const
{
    QString t = m_title;
    // A doubled ampersand is parked as \x01 while the single ones, the mnemonic marks, are
    // removed: "R&&B &Level" becomes "R&B Level".
    t.replace(QLatin1String("&&"), QLatin1String("\x01"));
    t.remove(QLatin1Char('&'));
    t.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return t;
}

MidiDevice* MidiCtrl::device() const
{
    return m_panel ? m_panel->device() : nullptr;
}

bool MidiCtrl::isBound() const
{
    if (m_unvouched || m_bindings.isEmpty())
        return false;
    // One binding without an address makes the whole control unbound.
    for (const Binding& b : m_bindings)
        if (!b.param.hasAddress())
            return false;
    return true;
}

bool MidiCtrl::isKnown() const
{
    if (isLocal())
        return true;
    if (!isBound())
        return false;
    for (const Binding& b : m_bindings)
        if (b.value < 0)
            return false;
    return canShow(m_value);
}

int MidiCtrl::fieldOf(int paramValue) const
{
    if (paramValue < 0 || m_bit < 0)
        return paramValue;
    // With m_bit 2 and m_bits 2, 44 gives 11 & 3 = 3. Negative values were returned unchanged
    // above, so not known stays not known.
    return (paramValue >> m_bit) & ((1 << m_bits) - 1);
}

void MidiCtrl::setValue(int value)
{
    const int previous = m_value;
    m_value = value;
    // A bit field's value is just a part of its parameter, so it must not replace the binding's
    // value. Nothing is sent here and valueChanged is not emitted.
    if (!m_bindings.isEmpty() && m_bit < 0)
        m_bindings[0].value = value;
    doRefresh();
    if (previous != value && m_panel)
        m_panel->updateEnabling();
}

bool MidiCtrl::changeValue(int value)
{
    if (m_unvouched)
        return false;
    return userChangedField(value);
}

void MidiCtrl::doRefresh()
{
    m_refreshing = true;
    refresh();
    m_refreshing = false;
}

bool MidiCtrl::sendBinding(int i, int paramValue)
{
    // A value the control does not know was never shown: a change of it
    // would write a made-up value into the patch.
    if (!isKnown() || i < 0 || i >= m_bindings.size())
        return false;
    MidiDevice* d = device();
    if (!d)
        return false;
    d->paramChange(m_bindings.at(i).param, paramValue);
    // Stored before sharing, so the binding already holds the new value when the panel takes over.
    m_bindings[i].value = paramValue;
    if (m_panel)
        m_panel->shareParam(m_bindings.at(i).param, paramValue, this);
    return true;
}

bool MidiCtrl::sendValue(int i, int paramValue)
{
    if (!sendBinding(i, paramValue))
        return false;
    bindingUpdated(i);
    if (m_panel)
        m_panel->updateEnabling();
    return true;
}

bool MidiCtrl::userChangedField(int field)
{
    const int previous = m_value;
    if (isLocal()) {
        m_value = field;
        doRefresh();
        emit valueChanged(this, field, previous);
        if (m_panel)
            m_panel->updateEnabling();
        return true;
    }
    if (!isBound()) {
        // The widget may already show the user's input; this puts it back to m_value.
        doRefresh();
        return false;
    }
    int paramValue = field;
    if (m_bit >= 0) {
        // A bit field shares its parameter with other switches: without the
        // parameter's current value the other bits would be overwritten.
        int whole = m_bindings.at(0).value;
        if (whole < 0 && device())
            whole = device()->syncParamRequest(m_bindings.at(0).param, 500);
        if (whole < 0) {
            doRefresh();
            return false;
        }
        m_bindings[0].value = whole;
        const int mask = ((1 << m_bits) - 1) << m_bit;
        // Setting a one-bit field at bit 2 of 10: the mask is 4 and (10 & ~4) | 4 = 14. The mask
        // also cuts off a field too large for its bits.
        paramValue = (whole & ~mask) | ((field << m_bit) & mask);
    }
    if (!sendBinding(0, paramValue)) {
        doRefresh();
        return false;
    }
    // Waits for the send to succeed: until here a redraw still shows the old value.
    m_value = field;
    doRefresh();
    emit valueChanged(this, field, previous);
    if (m_panel)
        m_panel->updateEnabling();
    return true;
}

void MidiCtrl::bindingUpdated(int i)
{
    if (i == 0) {
        const int previous = m_value;
        m_value = fieldOf(m_bindings.at(0).value);
        doRefresh();
        // Compared as fields: when just the parameter's other bits changed, no signal goes out.
        if (previous != m_value)
            emit valueChanged(this, m_value, previous);
    } else {
        doRefresh();
    }
}

bool MidiCtrl::updateFromSysex(Sysex* message)
{
    if (!message || m_unvouched)
        return false;
    bool found = false;
    for (int i = 0; i < m_bindings.size(); ++i) {
        if (!m_bindings.at(i).param.hasAddress())
            continue;
        const int v = message->getParameterData(m_bindings.at(i).param);
        // A negative result leaves the binding's last value in place.
        if (v < 0)
            continue;
        m_bindings[i].value = v;
        bindingUpdated(i);
        found = true;
    }
    return found;
}

bool MidiCtrl::takeParamValue(const MidiParam& param, int value)
{
    bool found = false;
    for (int i = 0; i < m_bindings.size(); ++i) {
        if (m_bindings.at(i).param == param && m_bindings.at(i).param.hasAddress()) {
            m_bindings[i].value = value;
            bindingUpdated(i);
            found = true;
        }
    }
    return found;
}

void MidiCtrl::applyEnableRule(bool allowed)
{
    m_ruleAllows = allowed;
    // Buttons and labels are usable without a binding; for the other kinds no rule can enable a
    // control that is neither local nor bound.
    const bool usable = !m_unvouched && (isLocal() || isBound() || m_kind == ButtonKind || m_kind == LabelKind);
    setEnabled(usable && allowed);
}
