#pragma once

#include <QComboBox>
#include <memory>

class ChoiceList;
class ChoiceModel;

// A combo box as wide as its longest item, like one that adjusts to its
// contents, that measures each text once: the widths of the texts are kept
// per font for every box of the program, and the size hint and the minimum
// size hint share one measure.
//
// A box can offer a list shared with other boxes (setChoices): its rows are
// then those of the list, made once for all the boxes that offer it, and
// the list's widest text is measured once per font for all of them.
class ChoiceBox : public QComboBox
{
public:
    explicit ChoiceBox(QWidget* parent = nullptr);
    ~ChoiceBox() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The width fontMetrics().boundingRect(text) gives, from the kept widths.
    int textWidth(const QString& text) const;

    // Offers the rows of a list: its items, the headings (shown in
    // headingFont) and the lines between categories, which cannot be
    // chosen. The box's own items are gone. A long list is not copied into
    // the box: the box shows the shared rows (a model of its own costs
    // more than a short list's rows, so those are copied).
    void setChoices(std::shared_ptr<const ChoiceList> list, const QFont& headingFont);
    static constexpr int SharedRowsFrom = 64;
    // The list offered, or null for a box with items of its own.
    const ChoiceList* choices() const;
    // A row after the list's, with a text that stands for no item and
    // cannot be chosen; an empty text removes it.
    void setExtraRow(const QString& text);

protected:
    void changeEvent(QEvent* event) override;

private:
    // The room the items need, before the style adds its frame and arrow.
    QSize contentsSize() const;
    // A minimum contents length is Qt's to measure.
    bool measuresItself() const;
    void watch(QAbstractItemModel* items);
    void invalidate();

    std::shared_ptr<const ChoiceList> m_list;
    ChoiceModel* m_choices = nullptr; // null: the rows are the box's own items
    QString m_extra;
    mutable QSize m_contents; // invalid: measure again
    mutable QSize m_contentsIcon; // the icon size it was measured with
};
