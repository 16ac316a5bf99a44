#pragma once

#include <QColor>
#include <QString>

class QWidget;

// The colour scheme of an editor's panels and controls. Each program has a
// scheme number with its own default colours; the user's changes are kept
// in the profile under that number.
class ColorManager
{
public:
    enum Role { Window, Panel, Text, Control, ControlText, Heading, Selection, RoleCount };

    ColorManager();

    static QString roleName(Role role);
    static QColor defaultColor(int scheme, Role role);

    int scheme() const { return m_scheme; }
    QColor color(Role role) const { return m_colors[role]; }
    void setColor(Role role, const QColor& color) { m_colors[role] = color; }
    // The scheme's colours as the profile keeps them (defaults without).
    void fromRegistry(int scheme);
    void toRegistry() const;
    void resetToDefaults();

    // A style sheet for the panels and controls of a window.
    QString styleSheet() const;
    void apply(QWidget* widget) const;
    // Lets the user change the colours; true when accepted (then stored).
    bool setup(QWidget* parent);

private:
    // The rule that shows disabled fields as disabled.
    QString disabledControls() const;
    int m_scheme = 0;
    QColor m_colors[RoleCount];
};
