/*
 * Lays out a titled group box as an optional picture beside a form of labelled rows. Both
 * constructors go through build(), which creates the form layout that the other methods rely on.
 * The typed add methods create and fill a widget, then hand it to addRow(), while widgetAt() and
 * labelAt() read the rows back from the layout.
 */
#include "DialogForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSpinBox>

DialogForm::DialogForm(const QString& title, int margin, int spacing, QBoxLayout* layout) : QGroupBox(title)
{
    build(margin, spacing, QString(), layout);
}

DialogForm::DialogForm(const QString& title, const QString& picture, int spacing, QBoxLayout* layout) : QGroupBox(title)
{
    build(12, spacing, picture, layout);
}

void DialogForm::build(int margin, int spacing, const QString& picture, QBoxLayout* layout)
{
    auto* row = new QHBoxLayout(this);
    // A margin of 30 gives 30 at the sides but 12 above and below; 80 is first cut to 60.
    const int m = qBound(0, margin, 60);
    row->setContentsMargins(m, qMin(m, 12), m, qMin(m, 12));
    if (!picture.isEmpty()) {
        const QPixmap pixmap(picture);
        // A picture that cannot be loaded adds no label, so the rows start at the left edge.
        if (!pixmap.isNull()) {
            auto* label = new QLabel(this);
            label->setPixmap(pixmap);
            label->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
            row->addWidget(label);
        }
    }
    m_form = new QFormLayout;
    m_form->setVerticalSpacing(qBound(0, spacing, 40));
    m_form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    row->addLayout(m_form, 1);
    // Without a layout the form has no parent yet, and the caller must place it or delete it.
    if (layout)
        layout->addWidget(this);
}

QWidget* DialogForm::addRow(const QString& label, QWidget* widget, int width)
{
    if (!widget)
        return nullptr;
    // Set as a minimum, not a fixed width, so that longer content can still widen the field.
    if (width > 0)
        widget->setMinimumWidth(width);
    if (label.isEmpty())
        m_form->addRow(QString(), widget);
    else
        m_form->addRow(label, widget);
    return widget;
}

QCheckBox* DialogForm::addCheckBox(const QString& label, const QString& text, bool checked, int width)
{
    auto* box = new QCheckBox(text);
    box->setChecked(checked);
    addRow(label, box, width);
    return box;
}

QComboBox* DialogForm::addComboBox(const QString& label, const QStringList& items, int current, int width)
{
    auto* combo = new QComboBox;
    combo->addItems(items);
    // An index outside the list selects nothing instead of falling back to the first item.
    combo->setCurrentIndex(current >= 0 && current < items.size() ? current : -1);
    addRow(label, combo, width);
    return combo;
}

QSpinBox* DialogForm::addSpinBox(const QString& label, int minimum, int maximum, int value, int width)
{
    auto* spin = new QSpinBox;
    // The range must come before the value: a new spin box runs from 0 to 99 and would cut a value
    // of 120 to 99.
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    addRow(label, spin, width);
    return spin;
}

QLineEdit* DialogForm::addLineEdit(const QString& label, const QString& text, int width)
{
    auto* edit = new QLineEdit(text);
    addRow(label, edit, width);
    return edit;
}

int DialogForm::rowCount() const
{
    return m_form->rowCount();
}

QWidget* DialogForm::widgetAt(int row) const
{
    QLayoutItem* item = m_form->itemAt(row, QFormLayout::FieldRole);
    // A widget added through formLayout() without a label spans both columns and is found only
    // under this role.
    if (!item)
        item = m_form->itemAt(row, QFormLayout::SpanningRole);
    return item ? item->widget() : nullptr;
}

QString DialogForm::labelAt(int row) const
{
    QLayoutItem* item = m_form->itemAt(row, QFormLayout::LabelRole);
    // Gives an empty text for a missing row, a row without a label, or a label widget that is not
    // a QLabel.
    auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
    return label ? label->text() : QString();
}
