/*
 * Holds one colour per role for a numbered scheme and turns the colours into a Qt style sheet.
 * They come from computed defaults, the profile, setColor() or the setup dialog, and leave through
 * styleSheet(), which apply() puts on a widget. fromRegistry() also selects the scheme, so it has
 * to come before toRegistry() when a scheme other than 0 is meant. A widget keeps the sheet it was
 * given: after a change of colours apply() has to run again.
 */
#include "ColorManager.h"
#include "Profile.h"

#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QWidget>

ColorManager::ColorManager()
{
    resetToDefaults();
}

// The names double as profile keys and as the labels of the setup dialog: a changed name no longer
// finds the colour stored under the old one.
QString ColorManager::roleName(Role role)
{
    switch (role) {
    case Window: return QStringLiteral("Window");
    case Panel: return QStringLiteral("Panel");
    case Text: return QStringLiteral("Text");
    case Control: return QStringLiteral("Control");
    case ControlText: return QStringLiteral("ControlText");
    case Heading: return QStringLiteral("Heading");
    case Selection: return QStringLiteral("Selection");
    case RoleCount: break;
    }
    return QString();
}

QColor ColorManager::defaultColor(int scheme, Role role)
{
    // One hue per scheme; every role a shade of it, text dark on light.
    static const int hues[] = {210, 30, 120, 200, 270, 0, 170, 45};
    // The second % 8 keeps the index in 0 to 7 for negative schemes too: -1 gives 7 and hue 45, 9
    // gives 1 and hue 30.
    const int hue = hues[((scheme % 8) + 8) % 8];
    switch (role) {
    case Window: return QColor::fromHsv(hue, 25, 225);
    case Panel: return QColor::fromHsv(hue, 18, 240);
    case Text: return QColor(20, 20, 20);
    case Control: return QColor(255, 255, 255);
    case ControlText: return QColor(0, 0, 0);
    case Heading: return QColor::fromHsv(hue, 160, 110);
    case Selection: return QColor::fromHsv(hue, 120, 200);
    case RoleCount: break;
    }
    return QColor();
}

void ColorManager::resetToDefaults()
{
    for (int r = 0; r < RoleCount; ++r)
        m_colors[r] = defaultColor(m_scheme, Role(r));
}

void ColorManager::fromRegistry(int scheme)
{
    // Set first, so that a later toRegistry() or resetToDefaults() works on the same scheme.
    m_scheme = scheme;
    const QString section = QStringLiteral("Colors%1").arg(scheme);
    for (int r = 0; r < RoleCount; ++r)
        m_colors[r] = readProfileColor(section, roleName(Role(r)), defaultColor(scheme, Role(r)));
}

void ColorManager::toRegistry() const
{
    const QString section = QStringLiteral("Colors%1").arg(m_scheme);
    for (int r = 0; r < RoleCount; ++r)
        writeProfileColor(section, roleName(Role(r)), m_colors[r]);
}

QString ColorManager::styleSheet() const
{
    // A selected page: framed in the heading colour, its head filled with
    // the selection colour.
    return QStringLiteral("AbstractPanel, Panel, TabPanel { background: %1; color: %2; }"
                          " QGroupBox, QLabel#heading { color: %3; font-weight: bold; }"
                          " QComboBox, QSpinBox, QLineEdit { background: %4; color: %5; }"
                          " Panel[selected=\"true\"] { border: 2px solid %3; }"
                          " QLabel#pageHead[selected=\"true\"] { background: %6; color: %7; border: 1px solid %3; }")
        .arg(m_colors[Panel].name(), m_colors[Text].name(), m_colors[Heading].name(), m_colors[Control].name(), m_colors[ControlText].name(),
            m_colors[Selection].name(), m_colors[Text].name())
        + disabledControls();
}

QString ColorManager::disabledControls() const
{
    // A control the user cannot change must look so: its field fades into
    // the panel and its text into the field.
    const auto blend = [](const QColor& a, const QColor& b) {
        return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
    };
    const QColor field = blend(m_colors[Control], m_colors[Panel]);
    // Blended with the field already faded, not with the panel: in default colours a blue of 255
    // and the panel's 240 give 247 for the field, and black text with that gives 123.
    const QColor text = blend(m_colors[ControlText], field);
    return QStringLiteral(" QComboBox:disabled, QSpinBox:disabled, QLineEdit:disabled { background: %1; color: %2; }")
        .arg(field.name(), text.name());
}

void ColorManager::apply(QWidget* widget) const
{
    if (widget)
        widget->setStyleSheet(styleSheet());
}

bool ColorManager::setup(QWidget* parent)
{
    QDialog dlg(parent);
    dlg.setWindowTitle(QObject::tr("Appearance"));
    auto* form = new QFormLayout(&dlg);
    // Edits go to a copy, so Cancel leaves the colours as they were.
    QColor edited[RoleCount];
    for (int r = 0; r < RoleCount; ++r) {
        edited[r] = m_colors[r];
        auto* b = new QPushButton(edited[r].name(), &dlg);
        // r and b are captured by value since they change with the loop; edited and dlg by
        // reference, which holds because exec() returns before they leave scope.
        QObject::connect(b, &QPushButton::clicked, &dlg, [&, r, b] {
            const QColor c = QColorDialog::getColor(edited[r], &dlg);
            // Invalid when the colour dialog is cancelled; the role then keeps its last choice.
            if (c.isValid()) {
                edited[r] = c;
                b->setText(c.name());
            }
        });
        form->addRow(roleName(Role(r)), b);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    form->addRow(buttons);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    for (int r = 0; r < RoleCount; ++r)
        m_colors[r] = edited[r];
    toRegistry();
    return true;
}
