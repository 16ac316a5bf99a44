#include "LibraryTasks.h"

#include "LibraryView.h"
#include "MainWindow.h"
#include "Messages.h"
#include "PatchGroup.h"
#include "ProgressDlg.h"
#include "VoicesListView.h"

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
    list->progressFactory = [this](const QString&) -> TransferProgress {
        return [this](int done, int total) {
            if (ProgressDlg* dlg = progress()) {
                dlg->setSteps(total);
                dlg->message(QStringLiteral("Patch %1 of %2").arg(qMin(done + 1, total)).arg(total));
                dlg->setValue(qMin(done, total));
            }
            return !isCanceled();
        };
    };
    m_result = transfer();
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
    if (m_result.cancelled)
        information(owner, m_result.message, m_title);
    else
        error(owner, m_result.message, m_title);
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
