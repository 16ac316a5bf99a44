#pragma once

#include "MidiCtrl.h"

class QLineEdit;
class QLabel;

// A text parameter of a fixed number of characters, one byte each from the
// address on (a patch name). Characters outside ASCII 32 to 126 are shown
// and sent as blanks.
class MidiStringEdit : public MidiCtrl
{
    Q_OBJECT

public:
    MidiStringEdit(Panel* panel, int chars, QWidget* parent = nullptr);

    int chars() const { return m_chars; }
    QLineEdit* lineEdit() const { return m_edit; }
    QLabel* label() const { return m_label; }
    QString text() const override;
    // Sets the text as shown, without sending.
    void setText(const QString& text);
    // Sets the text as the user would: sends each character that changed.
    bool changeText(const QString& text);

protected:
    void refresh() override;
    void bindingUpdated(int i) override;

private:
    QString currentText() const;

    QLabel* m_label;
    QLineEdit* m_edit;
    int m_chars;
};
