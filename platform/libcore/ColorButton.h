#pragma once

#include <QColor>
#include <QPushButton>

// A button that shows a colour; a click lets the user choose another.
class ColorButton : public QPushButton
{
    Q_OBJECT

public:
    explicit ColorButton(const QString& text = QString(), const QColor& color = Qt::black, QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    // Opens the colour chooser (what a click does).
    void chooseColor();

Q_SIGNALS:
    void colorChanged(const QColor& color);

private:
    void updateLook();
    QColor m_color;
};
