#include "ChoiceBox.h"

#include <QEvent>
#include <QHash>
#include <QStyleOptionComboBox>
#include <QtMath>

namespace {

// Text widths by font (QFont::key()) and text.
QHash<QString, QHash<QString, int>>& keptWidths()
{
    static QHash<QString, QHash<QString, int>> widths;
    return widths;
}

} // namespace

ChoiceBox::ChoiceBox(QWidget* parent) : QComboBox(parent)
{
    // The box keeps its size policy (setting AdjustToContents would make
    // its popup list at once, a dozen widgets each box has before it is
    // ever opened): it measures itself as one that adjusts to its contents,
    // and its layout learns of every change of its items.
    QAbstractItemModel* items = model();
    connect(items, &QAbstractItemModel::rowsInserted, this, &ChoiceBox::invalidate);
    connect(items, &QAbstractItemModel::rowsRemoved, this, &ChoiceBox::invalidate);
    connect(items, &QAbstractItemModel::dataChanged, this, &ChoiceBox::invalidate);
    connect(items, &QAbstractItemModel::modelReset, this, &ChoiceBox::invalidate);
    connect(items, &QAbstractItemModel::layoutChanged, this, &ChoiceBox::invalidate);
}

namespace {

int keptWidth(QHash<QString, int>& widths, const QFontMetrics& fm, const QString& text)
{
    if (text.isEmpty())
        return 0;
    auto it = widths.constFind(text);
    if (it == widths.constEnd())
        it = widths.insert(text, fm.boundingRect(text).width());
    return *it;
}

} // namespace

int ChoiceBox::textWidth(const QString& text) const
{
    return keptWidth(keptWidths()[font().key()], fontMetrics(), text);
}

QSize ChoiceBox::contentsSize() const
{
    if (m_contents.isValid() && m_contentsIcon == iconSize())
        return m_contents;
    // The same measure a box that adjusts to its contents takes.
    const QFontMetrics fm = fontMetrics();
    QHash<QString, int>& widths = keptWidths()[font().key()];
    const QSize icon = iconSize();
    bool hasIcon = false;
    int width = -1;
    const int rows = count();
    if (rows == 0)
        width = 7 * fm.horizontalAdvance(QLatin1Char('x'));
    for (int i = 0; i < rows; ++i) {
        const int text = keptWidth(widths, fm, itemText(i));
        if (!itemIcon(i).isNull()) {
            hasIcon = true;
            width = qMax(width, text + icon.width() + 4);
        } else {
            width = qMax(width, text);
        }
    }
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
    return sizeAdjustPolicy() != QComboBox::AdjustToMinimumContentsLengthWithIcon && minimumContentsLength() == 0;
}

void ChoiceBox::invalidate()
{
    m_contents = QSize();
    updateGeometry();
}
