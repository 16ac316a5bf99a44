#pragma once

#include "MidiCtrl.h"

class QPushButton;

// A button that opens a layout section as a dialog or tool window, or the
// effect template of the effect-type combo before it.
class MidiButton : public MidiCtrl
{
    Q_OBJECT

public:
    MidiButton(Panel* panel, QWidget* parent = nullptr);

    QPushButton* button() const { return m_button; }
    void setText(const QString& text);
    QString text() const override;
    void setTarget(const QString& section, const QString& subsection, const QString& flag, bool toolWindow)
    {
        m_section = section;
        m_subsection = subsection;
        m_flag = flag;
        m_toolWindow = toolWindow;
    }
    QString section() const { return m_section; }
    QString subsection() const { return m_subsection; }
    QString flag() const { return m_flag; }
    bool isToolWindow() const { return m_toolWindow; }
    // Opens the target as a click would; false when nothing opened.
    bool open();

private:
    QPushButton* m_button;
    QString m_section;
    QString m_subsection;
    QString m_flag;
    bool m_toolWindow = false;
};
