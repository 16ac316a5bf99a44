/*
 * Turns QTreeView into a flat list that callers address by row number instead of model index.
 * selectedItems() reads the selection as rows and selectRows() writes it, and invertSelection() is
 * built from the two. Icons sit in one numbered list whose first places are kept for the built-in
 * ones, which icon() fetches from the style when they are first asked for.
 */
#include "ListView.h"
#include "Icons.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStyle>
#include <algorithm>
#include <iterator>

namespace {
// The position here is the icon number, so the order must not change. The constructor reserves one
// null icon for each entry; with these two the first addIcon() returns 2.
constexpr QStyle::StandardPixmap BuiltInIcons[] = {QStyle::SP_DirIcon, QStyle::SP_DriveHDIcon};
}

ListView::ListView(QWidget* parent) : QTreeView(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    m_style = style() ? style() : QApplication::style();
    m_icons.resize(qsizetype(std::size(BuiltInIcons)));
}

ListView::~ListView() = default;

int ListView::addIcon(const QString& picture)
{
    return addIcon(Icons::fromFile(picture));
}

int ListView::addIcon(const QIcon& icon)
{
    m_icons.append(icon);
    viewport()->update();
    return int(m_icons.size()) - 1;
}

QIcon ListView::icon(int number) const
{
    if (number < 0 || number >= m_icons.size())
        return QIcon();
    // The bound comes first, because an icon added by a caller may be null as well and its number
    // would read past the end of BuiltInIcons.
    if (number < int(std::size(BuiltInIcons)) && m_icons.at(number).isNull()) {
        // The style is a guarded pointer; once it is gone, the application's style supplies the
        // picture. The result is stored, so the style is not asked again for an icon it has
        // delivered.
        QStyle* s = m_style ? m_style.data() : QApplication::style();
        m_icons[number] = s->standardIcon(BuiltInIcons[number]);
    }
    return m_icons.at(number);
}

int ListView::curSel() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void ListView::setCurSel(int row)
{
    // A row outside the model clears the current row instead of leaving the old one in place, and
    // curSel() then gives -1.
    if (!model() || row < 0 || row >= model()->rowCount()) {
        setCurrentIndex(QModelIndex());
        return;
    }
    setCurrentIndex(model()->index(row, 0));
}

QList<int> ListView::selectedItems(bool sorted) const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        if (!rows.contains(i.row()))
            rows.append(i.row());
    if (sorted)
        std::sort(rows.begin(), rows.end());
    return rows;
}

void ListView::selectRows(const QList<int>& rows)
{
    if (!model() || !selectionModel())
        return;
    QItemSelection sel;
    // Rows the model does not have are skipped. As ClearAndSelect replaces the old selection, an
    // empty list, or one with only bad rows, deselects everything.
    for (int r : rows)
        if (r >= 0 && r < model()->rowCount())
            sel.select(model()->index(r, 0), model()->index(r, model()->columnCount() - 1));
    selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
}

void ListView::invertSelection()
{
    if (!model() || !selectionModel())
        return;
    const QList<int> selected = selectedItems(true);
    QList<int> rows;
    // With rows 1 and 3 of five selected, rows 0, 2 and 4 are selected afterwards.
    for (int r = 0; r < model()->rowCount(); ++r)
        if (!selected.contains(r))
            rows.append(r);
    selectRows(rows);
}

void ListView::editSelectedItem(int column)
{
    int row = curSel();
    // Without a current row the lowest selected one is edited; it is made current below, so that
    // curSel() agrees with the open editor.
    if (row < 0) {
        const QList<int> rows = selectedItems(true);
        row = rows.isEmpty() ? -1 : rows.first();
    }
    if (row < 0 || !model())
        return;
    const QModelIndex i = model()->index(row, column);
    setCurrentIndex(i);
    edit(i);
}
