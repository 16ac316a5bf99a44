#pragma once

#include "MidiCtrl.h"

class QCheckBox;

// An on/off switch: a parameter, one bit of one ("bit"), or a local switch
// (mute, solo, a function key).
class MidiCheckBox : public MidiCtrl
{
    Q_OBJECT

public:
    explicit MidiCheckBox(Panel* panel, QWidget* parent = nullptr);

    QCheckBox* checkBox() const { return m_box; }
    bool isChecked() const;
    void setChecked(bool on) { setValue(on ? 1 : 0); }
    // Toggles as the user would.
    void toggle() { changeValue(isChecked() ? 0 : 1); }
    void setText(const QString& text);
    QString text() const override;

    // Local roles of a switch bound to no parameter.
    void setRole(bool mute, bool solo, int part, const QString& key)
    {
        m_mute = mute;
        m_solo = solo;
        m_part = part;
        m_key = key;
    }
    bool isMute() const { return m_mute; }
    bool isSolo() const { return m_solo; }
    int part() const { return m_part; }
    QString key() const { return m_key; }
    bool isUse() const { return m_use; }
    void setUse(bool use) { m_use = use; }

protected:
    void refresh() override;

private:
    QCheckBox* m_box;
    bool m_mute = false;
    bool m_solo = false;
    bool m_use = false;
    int m_part = -1;
    QString m_key;
};
