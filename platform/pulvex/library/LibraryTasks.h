#pragma once

#include "BankSet.h"
#include "LibraryTransfer.h"
#include "ProgressDlg.h"
#include "Task.h"

#include <QPointer>

class LibraryView;

// Shows a transfer's progress in a dialog ("Patch 3 of 10" and the bar);
// false once the user pressed Cancel.
bool showTransferProgress(ProgressDlg* dialog, int done, int total);
// Tells the user what a transfer that was cancelled or failed did: how many
// patches went, and why it stopped. One that went through is not reported.
void reportTransfer(QWidget* owner, const QString& title, const TransferResult& result);

// Transmit and receive of whole banks of a library view as tasks: a
// progress dialog whose Cancel stops the transfer between two patches.
// A transfer that was cancelled or failed tells the user what it did;
// one that went through says so in the window's status bar.
class Task_LibraryTransfer : public Task
{
    Q_OBJECT

public:
    TransferResult result() const { return m_result; }
    // Runs the task under its progress dialog; true when it went through.
    bool execute(QWidget* parent);

protected:
    Task_LibraryTransfer(const QString& name, const QString& title, LibraryView* view, const BankSet& banks);
    bool run() override;
    void finished() override;
    virtual TransferResult transfer() = 0;

    QPointer<LibraryView> m_view;
    BankSet m_banks;
    QString m_title;
    TransferResult m_result;
};

// Sends the non-empty slots of the banks to the instrument, then the
// instrument's store command.
class Task_TransmitAll : public Task_LibraryTransfer
{
    Q_OBJECT

public:
    Task_TransmitAll(LibraryView* view, const BankSet& banks);

protected:
    TransferResult transfer() override;
};

// Fills the library from the instrument's banks; a patch is filed only
// when it came whole.
class Task_ReceiveAll : public Task_LibraryTransfer
{
    Q_OBJECT

public:
    Task_ReceiveAll(LibraryView* view, const BankSet& banks);

protected:
    TransferResult transfer() override;
};
