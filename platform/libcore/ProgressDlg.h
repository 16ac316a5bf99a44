#pragma once

#include "Clock.h"

#include <QPointer>
#include <QProgressDialog>

// The progress of work that runs synchronously on the Qt thread: a title,
// a number of steps, a message per step and a Cancel button. Every message
// and step lets pending events run, so the dialog paints and Cancel can be
// pressed; the dialog is application-modal meanwhile, and the clock's waits
// (a transfer's requests and pacing) let its Cancel work too. It closes when
// it is destroyed.
class ProgressDlg : public QProgressDialog
{
    Q_OBJECT

public:
    // steps 0 shows a busy bar without steps. Work that cannot stop midway
    // shows no Cancel button.
    ProgressDlg(const QString& title, int steps, QWidget* parent = nullptr, bool cancellable = true);
    ~ProgressDlg() override;

    void message(const QString& text);
    // Moves on by count steps.
    void step(int count = 1);
    // Moves to a step.
    void setPosition(int position);
    // Progress dialogs alive now.
    static int openCount();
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
    UserInputDuringWaits m_input;
    // Where the keyboard was before the dialog took it; it goes back there.
    QPointer<QWidget> m_previousWindow;
    QPointer<QWidget> m_previousFocus;
};
