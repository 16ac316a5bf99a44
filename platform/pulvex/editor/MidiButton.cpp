/*
 * Wraps a push button as a control whose click and open() take the same path, handing the button
 * to its panel to open.
 */
#include "MidiButton.h"
#include "Panel.h"

#include <QHBoxLayout>
#include <QPushButton>

MidiButton::MidiButton(Panel* panel, QWidget* parent) : MidiCtrl(ButtonKind, panel, parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_button = new QPushButton(this);
    // In a QDialog push buttons are auto-default, and Enter could then click this one.
    m_button->setAutoDefault(false);
    layout->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, [this] { open(); });
}

void MidiButton::setText(const QString& text)
{
    m_button->setText(text);
}

QString MidiButton::text() const
{
    return m_button->text();
}

bool MidiButton::open()
{
    return m_panel && m_panel->openButton(this);
}
