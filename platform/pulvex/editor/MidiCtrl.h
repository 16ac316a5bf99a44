#pragma once

#include "MidiParam.h"

#include <QDomElement>
#include <QList>
#include <QString>
#include <QWidget>

class MidiDevice;
class Panel;
class Sysex;

// A control of a panel bound to parameters of the instrument. A control
// reads its parameters from every message the panel is given and sends a
// parameter change when the user moves it. A control whose layout names an
// address that is missing or unknown is disabled for good and never sends;
// a control whose layout names no address at all is a local one (a key
// selector, a mute switch) that sends no parameter.
class MidiCtrl : public QWidget
{
    Q_OBJECT

public:
    enum Kind { EditKind, ComboKind, CheckKind, PatchKind, StringKind, RangeKind, GraphKind, ButtonKind, LabelKind };

    struct Binding {
        MidiParam param;
        int value = -1; // the parameter's last known value, -1 unknown
    };

    MidiCtrl(Kind kind, Panel* panel, QWidget* parent = nullptr);
    ~MidiCtrl() override;

    Kind kind() const { return m_kind; }
    static QString kindName(Kind kind);
    // The title as the layout writes it ("&Number"); may be empty.
    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    // The title without its mnemonic marker, for showing.
    QString displayTitle() const;
    Panel* panel() const { return m_panel; }
    MidiDevice* device() const;
    QDomElement element() const { return m_element; }
    void setElement(const QDomElement& e) { m_element = e; }

    // Bindings: most controls have one parameter; a range has two, a patch
    // selector three, a text one per character, a graph one per point.
    int bindingCount() const { return int(m_bindings.size()); }
    const Binding& binding(int i) const { return m_bindings.at(i); }
    MidiParam param() const { return m_bindings.isEmpty() ? MidiParam() : m_bindings.first().param; }
    // A new binding's value is unknown until read: shown as none.
    void addBinding(const MidiParam& param)
    {
        m_bindings.append({param, -1});
        doRefresh();
    }
    // The layout named an address that no source vouches for.
    void setUnvouched()
    {
        m_unvouched = true;
        doRefresh();
    }
    bool isUnvouched() const { return m_unvouched; }
    // Bound to at least one parameter, every one with an address.
    bool isBound() const;
    bool isLocal() const { return m_bindings.isEmpty() && !m_unvouched; }
    // Every bound parameter's value is known (a local control always is),
    // and the control can show it. A control that does not know its value
    // shows none and sends nothing.
    bool isKnown() const;
    // Bit field of the first parameter this control shows (-1: the whole value).
    void setBitField(int bit, int bits) { m_bit = bit; m_bits = bits; }
    int bit() const { return m_bit; }
    int bits() const { return m_bits; }

    // The control's value (its bit field, when it has one), -1 unknown.
    int value() const { return m_value; }
    // Sets the value as shown, without sending anything.
    virtual void setValue(int value);
    // Sets the value as the user would: sends the parameter change.
    bool changeValue(int value);
    // The choice that enabling rules compare: the value, for combos the
    // position of the current item in its list.
    virtual int choice() const { return m_value; }
    // The text the control shows for its value.
    virtual QString text() const { return QString::number(m_value); }

    // Sends a whole value of a binding's parameter and shows it; false when
    // the control may not send.
    bool sendValue(int i, int paramValue);

    // Takes the values of every bound parameter the message holds; sends
    // nothing. True when one was found.
    bool updateFromSysex(Sysex* message);
    // Takes the value of a parameter shown elsewhere; sends nothing.
    bool takeParamValue(const MidiParam& param, int value);
    // Enabling: the layout rule allows it; unvouched controls stay off.
    void applyEnableRule(bool allowed);
    bool ruleAllows() const { return m_ruleAllows; }

    // Rules read from the layout.
    QString enableTitle() const { return m_enableTitle; }
    QList<int> enableValues() const { return m_enableValues; }
    void setEnableRule(const QString& title, const QList<int>& values)
    {
        m_enableTitle = title;
        m_enableValues = values;
    }

signals:
    // A value set by the user (sent) or taken from the instrument.
    void valueChanged(MidiCtrl* control, int value, int previous);

protected:
    // Shows the current values.
    virtual void refresh() {}
    // Whether a value of the control's own lies where the control can show
    // it; one it cannot (beyond a field's range) is no value it knows.
    virtual bool canShow(int value) const { (void)value; return true; }
    // Called after a binding took a value from a message or from a control
    // that shares its parameter.
    virtual void bindingUpdated(int i);
    // Sends a whole parameter value of a binding; false when the control
    // may not send (unbound, unvouched, value unknown, no device).
    bool sendBinding(int i, int paramValue);
    // The user changed the field of the first binding.
    bool userChangedField(int field);
    int fieldOf(int paramValue) const;
    void setBindingValue(int i, int v) { m_bindings[i].value = v; }
    bool isRefreshing() const { return m_refreshing; }
    void doRefresh();

    Kind m_kind;
    Panel* m_panel;
    QString m_title;
    QDomElement m_element;
    QList<Binding> m_bindings;
    bool m_unvouched = false;
    int m_bit = -1;
    int m_bits = 1;
    int m_value = -1;
    QString m_enableTitle;
    QList<int> m_enableValues;
    bool m_ruleAllows = true;
    bool m_refreshing = false;
};
