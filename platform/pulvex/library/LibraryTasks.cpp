/*
 * Runs bank transfers of a library view as tasks with progress and cancelling. run() puts its own
 * progress callback into the view's patch list, calls the subclass's transfer() and keeps the
 * result, which finished() then shows in the status bar or a message. The view is held by a
 * QPointer, so its deletion shows as null.
 */
#include "LibraryTasks.h"

#include "LibraryView.h"
#include "MainWindow.h"
#include "Messages.h"
#include "PatchGroup.h"
#include "ProgressDlg.h"
#include "VoicesListView.h"

bool showTransferProgress(ProgressDlg* dialog, int done, int total)
{
    if (!dialog)
        return true;
    dialog->setSteps(total);
    // done counts finished patches, so 0 of 10 reads "Patch 1 of 10"; the cap keeps the last call
    // at 10 instead of 11.
    dialog->message(QStringLiteral("Patch %1 of %2").arg(qMin(done + 1, total)).arg(total));
    dialog->setPosition(qMin(done, total));
    return !dialog->canceled();
}

void reportTransfer(QWidget* owner, const QString& title, const TransferResult& result)
{
    if (result.cancelled)
        information(owner, result.message, title);
    else if (result.failed)
        error(owner, result.message, title);
}

Task_LibraryTransfer::Task_LibraryTransfer(const QString& name, const QString& title, LibraryView* view, const BankSet& banks)
    : Task(name), m_view(view), m_banks(banks), m_title(title)
{
}

bool Task_LibraryTransfer::execute(QWidget* parent)
{
    return Task::start(m_title, m_banks.totalPatchesCount(), parent);
}

bool Task_LibraryTransfer::run()
{
    if (!m_view)
        return false;
    VoicesListView* list = m_view->patchList();
    // The view's transfers report through the list's progress factory;
    // for the life of the task it is this task's dialog.
    auto previous = list->progressFactory;
    // The callback returns false on a cancel from either the dialog or the task, and it captures
    // this, so it must not stay in the list after run().
    list->progressFactory = [this](const QString&) -> TransferProgress {
        return [this](int done, int total) { return showTransferProgress(progress(), done, total) && !isCanceled(); };
    };
    m_result = transfer();
    // The view may have been deleted during the transfer, so it is tested again before the former
    // factory is put back.
    if (m_view)
        m_view->patchList()->progressFactory = previous;
    return m_result.ok();
}

void Task_LibraryTransfer::finished()
{
    QWidget* owner = m_view ? m_view.data() : nullptr;
    if (m_result.ok()) {
        if (MainWindow* w = owner ? MainWindow::of(owner) : nullptr)
            w->setStatusText(m_result.message);
        return;
    }
    reportTransfer(owner, m_title, m_result);
}

Task_TransmitAll::Task_TransmitAll(LibraryView* view, const BankSet& banks)
    : Task_LibraryTransfer(QStringLiteral("Task_TransmitAll"), QStringLiteral("Transmit All"), view, banks)
{
}

TransferResult Task_TransmitAll::transfer()
{
    return m_view->transmitAll(m_banks);
}

Task_ReceiveAll::Task_ReceiveAll(LibraryView* view, const BankSet& banks)
    : Task_LibraryTransfer(QStringLiteral("Task_ReceiveAll"), QStringLiteral("Receive All"), view, banks)
{
}

TransferResult Task_ReceiveAll::transfer()
{
    return m_view->receiveAll(m_banks);
}
