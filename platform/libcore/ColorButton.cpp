/*
 * A push button painted in the colour it holds: a click opens the chooser, and a valid choice goes
 * through setColor(), which repaints the button and emits colorChanged().
 */
#include "ColorButton.h"
#include "Messages.h"

ColorButton::ColorButton(const QString& text, const QColor& color, QWidget* parent) : QPushButton(text, parent), m_color(color)
{
    connect(this, &QPushButton::clicked, this, &ColorButton::chooseColor);
    updateLook();
}

void ColorButton::setColor(const QColor& color)
{
    // Setting the same colour again emits nothing, so two linked buttons cannot signal each other
    // endlessly.
    if (!color.isValid() || color == m_color)
        return;
    m_color = color;
    updateLook();
    Q_EMIT colorChanged(color);
}

void ColorButton::chooseColor()
{
    const QColor chosen = PickColor(this, m_color, text());
    if (chosen.isValid())
        setColor(chosen);
}

// Pure red has a grey value of 87 and gets white text; yellow has 215 and gets black.
void ColorButton::updateLook()
{
    // Text in black or white, whichever reads on the colour.
    const QColor ink = qGray(m_color.rgb()) > 128 ? Qt::black : Qt::white;
    setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid #606060; padding: 1px 6px; }")
                      .arg(m_color.name(), ink.name()));
}
