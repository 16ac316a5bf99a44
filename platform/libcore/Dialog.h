#pragma once

#include <QDialog>
#include <QVariant>

class QBoxLayout;
class QDialogButtonBox;
class QHBoxLayout;
class QVBoxLayout;

// A framework dialog: a column of horizontal layouts (each usually holding
// a DialogForm) above a button row. exec() goes through the modal hook, so
// tests can set the dialog's widgets and accept or reject it.
class Dialog : public QDialog
{
    Q_OBJECT

public:
    explicit Dialog(QWidget* parent = nullptr);
    ~Dialog() override;

    // A new horizontal layout at the bottom of the column.
    QHBoxLayout* addHLayout(int spacing = 4);
    QVBoxLayout* mainLayout() const { return m_main; }
    // The button row. buttons: 0 a Close button, 1 OK and Cancel, 2 Yes
    // and No; withApply adds an Apply button that calls apply().
    QDialogButtonBox* addHButtons(int buttons = 1, bool withApply = false);
    QDialogButtonBox* buttonBox() const { return m_buttons; }

    virtual void apply() {}
    virtual void onCommand(int) {}
    virtual void onMessage(int, const QVariant&, const QVariant&) {}

    int exec() override;

private:
    QVBoxLayout* m_main;
    QDialogButtonBox* m_buttons = nullptr;
};
