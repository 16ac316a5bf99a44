#pragma once

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QStyle>
#include <QTreeView>

// A multi-column list with numbered icons: the two built-in icons (0 a
// folder, 1 a bank) come first, addIcon() appends further ones.
class ListView : public QTreeView
{
    Q_OBJECT

public:
    explicit ListView(QWidget* parent = nullptr);
    ~ListView() override;

    // Appends an icon from a picture name; gives its number.
    int addIcon(const QString& picture);
    int addIcon(const QIcon& icon);
    QIcon icon(int number) const;
    int iconCount() const { return int(m_icons.size()); }

    // The current row, or -1.
    int curSel() const;
    void setCurSel(int row);
    // Selected rows; ascending when sorted is true, else in selection order.
    QList<int> selectedItems(bool sorted = true) const;
    void selectRows(const QList<int>& rows);
    void invertSelection();
    // Opens the current (or first selected) row's cell for editing.
    void editSelectedItem(int column);

private:
    // The built-in ones stay null until first asked for: the style reads
    // every size of their pictures for each icon it gives.
    mutable QList<QIcon> m_icons;
    QPointer<QStyle> m_style; // the style they come from, as at the start
};
