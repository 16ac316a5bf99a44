#pragma once

#include "BankSet.h"
#include "ProgressDlg.h"
#include "Task.h"

class Cortaly;
class Library;

// Sends the non-empty slots of a bank set from the companion library to
// the instrument's user memory, one patch a step, then lets the window
// show the voices again. Runs on the Qt thread under its progress dialog;
// Cancel stops between two voices, and the user is told how many went.
class Task_TransmitUserPatches : public Task
{
    Q_OBJECT

public:
    Task_TransmitUserPatches(Library* library, const BankSet& banks, Cortaly* window);
    ~Task_TransmitUserPatches() override;

    int sent() const { return m_sent; }

protected:
    bool run() override;
    void finished() override;

private:
    Library* m_library;
    BankSet m_banks;
    Cortaly* m_window;
    int m_sent = 0;
    bool m_cancelled = false;
    QString m_outcome;
};
