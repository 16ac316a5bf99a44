#pragma once

#include <QGroupBox>
#include <QStringList>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QSpinBox;

// A titled group of labelled rows, placed on a dialog's layout; the
// dialog owns it through the layout's widget.
class DialogForm : public QGroupBox
{
    Q_OBJECT

public:
    // margin: the space around the rows; spacing: between rows.
    DialogForm(const QString& title, int margin, int spacing, QBoxLayout* layout);
    // With a picture at the left of the rows.
    DialogForm(const QString& title, const QString& picture, int spacing, QBoxLayout* layout);

    // A row: the label (empty for none) and the widget, which the form
    // takes over. width above 0 is the widget's width; a widget whose
    // content needs more (a long patch name) gets the room it needs.
    QWidget* addRow(const QString& label, QWidget* widget, int width = -1);
    QCheckBox* addCheckBox(const QString& label, const QString& text, bool checked, int width = -1);
    QComboBox* addComboBox(const QString& label, const QStringList& items, int current, int width = -1);
    QSpinBox* addSpinBox(const QString& label, int minimum, int maximum, int value, int width = -1);
    QLineEdit* addLineEdit(const QString& label, const QString& text, int width = -1);

    QFormLayout* formLayout() const { return m_form; }
    int rowCount() const;
    // The widget of row i, or null.
    QWidget* widgetAt(int row) const;
    // The label text of row i.
    QString labelAt(int row) const;

private:
    void build(int margin, int spacing, const QString& picture, QBoxLayout* layout);
    QFormLayout* m_form = nullptr;
};
