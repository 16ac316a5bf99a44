/*
 * Sends the user voices of a library to the instrument as a task with progress. run keeps the
 * result of the transfer, and finished uses it to report a cancel and bring the window up to date.
 */
#include "Task_TransmitUserPatches.h"
#include "Cortaly.h"
#include "Library.h"
#include "LibraryTransfer.h"
#include "Messages.h"

Task_TransmitUserPatches::Task_TransmitUserPatches(Library* library, const BankSet& banks, Cortaly* window)
    : Task(QStringLiteral("Task_TransmitAll")), m_library(library), m_banks(banks), m_window(window)
{
}

Task_TransmitUserPatches::~Task_TransmitUserPatches() = default;

bool Task_TransmitUserPatches::run()
{
    const TransferResult result = LibraryTransfer::transmitBanks(m_library, m_banks, [this](int done, int total) {
        // With done at 2 of 5, one step is counted and "Sending 3 of 5" appears; at 0 nothing is
        // complete yet.
        if (done > 0)
            step();
        if (done < total)
            message(QStringLiteral("Sending %1 of %2").arg(done + 1).arg(total));
        return !isCanceled();
    });
    m_sent = result.done;
    m_cancelled = result.cancelled;
    m_outcome = result.message;
    if (result.failed)
        abort(result.message);
    return result.ok();
}

void Task_TransmitUserPatches::finished()
{
    if (!m_window)
        return;
    if (m_cancelled)
        information(m_window, m_outcome, QStringLiteral("Load User Voices"));
    m_window->updatePatchEdits();
    m_window->reselectVoices();
    m_window->setWindowModified(false);
}
