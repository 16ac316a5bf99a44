#pragma once

#include <QComboBox>

// A combo box as wide as its longest item, like one that adjusts to its
// contents, that measures each text once: the widths of the texts are kept
// per font for every box of the program, so boxes that offer the same long
// list (thousands of waves, one box per element) measure it once, and the
// size hint and the minimum size hint share one measure.
class ChoiceBox : public QComboBox
{
public:
    explicit ChoiceBox(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The width fontMetrics().boundingRect(text) gives, from the kept widths.
    int textWidth(const QString& text) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    // The room the items need, before the style adds its frame and arrow.
    QSize contentsSize() const;
    // A minimum contents length is Qt's to measure.
    bool measuresItself() const;
    void invalidate();

    mutable QSize m_contents; // invalid: measure again
    mutable QSize m_contentsIcon; // the icon size it was measured with
};
