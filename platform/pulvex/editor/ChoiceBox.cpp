/*
 * A combo box that shows a ChoiceList, plus an optional row of its own at the end. Lists of
 * SharedRowsFrom rows or more are read through a ChoiceModel without copying them; shorter ones
 * are copied into the combo box's standard items. Both ways must present the same texts, fonts and
 * flags. The box also measures its contents itself and caches the size, which invalidate() drops
 * when rows, font or style change.
 */
#include "ChoiceBox.h"
#include "ChoiceList.h"

#include <QAbstractListModel>
#include <QEvent>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QtMath>

// The rows of a shared list as a box's model, and the box's own extra row.
// Rows answer as the items of a QStandardItemModel filled with them would.
class ChoiceModel : public QAbstractListModel
{
public:
    ChoiceModel(std::shared_ptr<const ChoiceList> list, const QFont& headingFont, QObject* parent)
        : QAbstractListModel(parent), m_list(std::move(list)), m_headingFont(headingFont)
    {
    }

    void setList(std::shared_ptr<const ChoiceList> list, const QFont& headingFont)
    {
        // The reset covers the loss of the extra row too, so no separate removal is signalled for
        // it.
        beginResetModel();
        m_list = std::move(list);
        m_headingFont = headingFont;
        m_extra.clear();
        endResetModel();
    }

    void setExtraRow(const QString& text)
    {
        if (text == m_extra)
            return;
        // The extra row follows the list: with 5 rows in the list it is row 5.
        const int at = m_list->count();
        // A new text is a removal followed by an insertion. m_extra changes between the begin and
        // end calls so that rowCount() agrees with what the views are told.
        if (!m_extra.isEmpty()) {
            beginRemoveRows({}, at, at);
            m_extra.clear();
            endRemoveRows();
        }
        if (!text.isEmpty()) {
            beginInsertRows({}, at, at);
            m_extra = text;
            endInsertRows();
        }
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // The list is flat: only the invisible root has rows.
        return parent.isValid() ? 0 : m_list->count() + (m_extra.isEmpty() ? 0 : 1);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // The extra row is caught by the count test, so it can be shown but not picked, like
        // headings and separators. That test must precede row(), as the list has no such row.
        if (!index.isValid() || index.row() >= m_list->count() || m_list->row(index.row()).kind != ChoiceList::Item)
            return Qt::NoItemFlags;
        // The default flags of a QStandardItem, to match the boxes that copy their rows.
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        // Must be answered before m_list->row() is reached, because this row is not in the list.
        if (index.row() == m_list->count())
            return role == Qt::DisplayRole || role == Qt::EditRole ? QVariant(m_extra) : QVariant();
        const ChoiceList::Row& r = m_list->row(index.row());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return r.kind == ChoiceList::Separator ? QVariant() : QVariant(r.text);
        case Qt::DecorationRole:
            return r.icon.isNull() ? QVariant() : QVariant(r.icon);
        case Qt::FontRole:
            return r.kind == ChoiceList::Heading ? QVariant(m_headingFont) : QVariant();
        case Qt::AccessibleDescriptionRole:
            // Qt's combo box recognises a separator by this description and draws a line for it.
            return r.kind == ChoiceList::Separator ? QVariant(QStringLiteral("separator")) : QVariant();
        default:
            return {};
        }
    }

private:
    std::shared_ptr<const ChoiceList> m_list;
    QFont m_headingFont;
    QString m_extra;
};

ChoiceBox::ChoiceBox(QWidget* parent) : QComboBox(parent)
{
    // The box keeps its size policy (setting AdjustToContents would make
    // its popup list at once, a dozen widgets each box has before it is
    // ever opened): it measures itself as one that adjusts to its contents,
    // and its layout learns of every change of its items.
    watch(model());
}

ChoiceBox::~ChoiceBox() = default;

// Has to be called for each model the box is given, or changes to its rows would leave an old size
// in the cache.
void ChoiceBox::watch(QAbstractItemModel* items)
{
    connect(items, &QAbstractItemModel::rowsInserted, this, &ChoiceBox::invalidate);
    connect(items, &QAbstractItemModel::rowsRemoved, this, &ChoiceBox::invalidate);
    connect(items, &QAbstractItemModel::dataChanged, this, &ChoiceBox::invalidate);
    connect(items, &QAbstractItemModel::modelReset, this, &ChoiceBox::invalidate);
    connect(items, &QAbstractItemModel::layoutChanged, this, &ChoiceBox::invalidate);
}

void ChoiceBox::setChoices(std::shared_ptr<const ChoiceList> list, const QFont& headingFont)
{
    // With an empty list in place of null, m_list is set from here on and setExtraRow() can work.
    if (!list)
        list = std::make_shared<const ChoiceList>();
    // Copied before the list is moved into the model; contentsSize() and setExtraRow() need it
    // later.
    m_list = list;
    m_extra.clear();
    // Once there is a ChoiceModel it serves every later list, even one shorter than
    // SharedRowsFrom.
    if (m_choices) {
        m_choices->setList(std::move(list), headingFont);
        return;
    }
    if (list->count() >= SharedRowsFrom) {
        m_choices = new ChoiceModel(std::move(list), headingFont, this);
        setModel(m_choices);
        watch(m_choices);
        // Replacing the model sends none of the signals watch() listens to, so the cached size is
        // dropped by hand.
        invalidate();
        return;
    }
    clear();
    QList<QStandardItem*> rows;
    rows.reserve(list->count());
    for (int i = 0; i < list->count(); ++i) {
        const ChoiceList::Row& r = list->row(i);
        auto* row = new QStandardItem;
        switch (r.kind) {
        case ChoiceList::Separator:
            row->setData(QStringLiteral("separator"), Qt::AccessibleDescriptionRole);
            row->setFlags(Qt::NoItemFlags);
            break;
        case ChoiceList::Heading:
            row->setText(r.text);
            row->setFont(headingFont);
            row->setFlags(Qt::NoItemFlags);
            break;
        case ChoiceList::Item:
            row->setText(r.text);
            if (!r.icon.isNull())
                row->setIcon(r.icon);
            break;
        }
        rows << row;
    }
    // Appending all rows in one call signals one insertion, so the size is invalidated once and
    // not once per row. The model takes ownership of the items.
    if (auto* items = qobject_cast<QStandardItemModel*>(model()))
        items->invisibleRootItem()->appendRows(rows);
}

const ChoiceList* ChoiceBox::choices() const
{
    return m_list.get();
}

void ChoiceBox::setExtraRow(const QString& text)
{
    // Before setChoices() there is no list for the row to follow.
    if (!m_list || text == m_extra)
        return;
    m_extra = text;
    if (m_choices) {
        m_choices->setExtraRow(text);
        return;
    }
    auto* items = qobject_cast<QStandardItemModel*>(model());
    if (!items)
        return;
    // Whatever lies beyond the list's own rows is the previous extra row.
    if (items->rowCount() > m_list->count())
        items->removeRows(m_list->count(), items->rowCount() - m_list->count());
    if (!text.isEmpty()) {
        auto* extra = new QStandardItem(text);
        extra->setFlags(Qt::NoItemFlags);
        items->appendRow(extra);
    }
}

int ChoiceBox::textWidth(const QString& text) const
{
    return ChoiceList::textWidth(font(), text);
}

QSize ChoiceBox::contentsSize() const
{
    // No handler here reacts to a change of icon size, so the cache remembers the size it was
    // measured with.
    if (m_contents.isValid() && m_contentsIcon == iconSize())
        return m_contents;
    // The same measure a box that adjusts to its contents takes.
    const QFontMetrics fm = fontMetrics();
    const QSize icon = iconSize();
    bool hasIcon = false;
    int width = -1;
    const int rows = count();
    // An empty box is as wide as seven letters x, so it does not shrink to nothing.
    if (rows == 0)
        width = 7 * fm.horizontalAdvance(QLatin1Char('x'));
    if (m_choices) {
        // The list's widest texts, measured once for every box of it.
        width = qMax(width, m_list->widestText(font(), false));
        if (m_list->hasIcons()) {
            hasIcon = true;
            width = qMax(width, m_list->widestText(font(), true) + icon.width() + 4);
        }
        // The extra row belongs to this box alone, so the measure shared through the list does not
        // include it.
        if (!m_extra.isEmpty())
            width = qMax(width, textWidth(m_extra));
    } else {
        for (int i = 0; i < rows; ++i) {
            const int text = textWidth(itemText(i));
            if (!itemIcon(i).isNull()) {
                hasIcon = true;
                // An icon adds its width and 4 pixels: a text of 100 with a 16-pixel icon needs
                // 120 and outweighs a plain text of 110.
                width = qMax(width, text + icon.width() + 4);
            } else {
                width = qMax(width, text);
            }
        }
    }
    // A font height of 12.3 rounds up to 13, is raised to 14 and gives 16; a 24-pixel icon then
    // makes it 26.
    int height = qMax(qCeil(QFontMetricsF(fm).height()), 14) + 2;
    if (hasIcon)
        height = qMax(height, icon.height() + 2);
    m_contents = QSize(width, height);
    m_contentsIcon = icon;
    return m_contents;
}

QSize ChoiceBox::sizeHint() const
{
    if (!measuresItself())
        return QComboBox::sizeHint();
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style adds its frame and arrow around the measured contents. This result is not cached,
    // only the contents are.
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, contentsSize(), this);
}

QSize ChoiceBox::minimumSizeHint() const
{
    if (!measuresItself())
        return QComboBox::minimumSizeHint();
    // With no minimum contents length, the minimum is the full size.
    return sizeHint();
}

void ChoiceBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        invalidate();
    QComboBox::changeEvent(event);
}

bool ChoiceBox::measuresItself() const
{
    // A box set to a minimum contents length is left to QComboBox, since its width should not
    // follow the longest text.
    return sizeAdjustPolicy() != QComboBox::AdjustToMinimumContentsLengthWithIcon && minimumContentsLength() == 0;
}

void ChoiceBox::invalidate()
{
    // An invalid size tells contentsSize() to measure again, and updateGeometry() makes the layout
    // ask for the new hint.
    m_contents = QSize();
    updateGeometry();
}
