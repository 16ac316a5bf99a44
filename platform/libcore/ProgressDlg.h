#pragma once

#include <QProgressDialog>

// The progress of work that runs synchronously on the Qt thread: a title,
// a number of steps, a message per step and a Cancel button. Every message
// and step lets pending events run, so the dialog paints and Cancel can be
// pressed; the dialog is application-modal meanwhile. It closes when it is
// destroyed.
class ProgressDlg : public QProgressDialog
{
    Q_OBJECT

public:
    // steps 0 shows a busy bar without steps.
    ProgressDlg(const QString& title, int steps, QWidget* parent = nullptr);
    ~ProgressDlg() override;

    void message(const QString& text);
    // Moves on by count steps.
    void step(int count = 1);
    int position() const { return value(); }
    void setSteps(int steps);
    // Shows text as an error and ends the dialog; aborted() turns true.
    void abort(const QString& text);
    bool aborted() const { return m_aborted; }
    // True once Cancel was pressed (or cancel() called).
    bool canceled() const { return wasCanceled(); }

private:
    void pump();
    bool m_aborted = false;
};
