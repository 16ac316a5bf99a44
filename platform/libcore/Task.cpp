/*
 * Runs numbered steps under a progress dialog that lives only as long as start() is working.
 * Cancelling and aborting set flags that run() checks between steps; start() turns them into the
 * result, calls finished() and then emits done().
 */
#include "Task.h"
#include "ProgressDlg.h"

Task::Task(const QString& name, QObject* parent) : QObject(parent)
{
    setObjectName(name);
}

Task::~Task()
{
    delete m_progress;
}

bool Task::start(const QString& title, int steps, QWidget* parent)
{
    // Progress reports run pending events, so a handler may call start() again meanwhile; that
    // call is refused.
    if (m_running)
        return false;
    m_running = true;
    m_steps = qMax(0, steps);
    m_position = 0;
    m_canceled = m_aborted = m_completed = false;
    m_progress = new ProgressDlg(title, m_steps, parent);
    const bool ran = run();
    // Read before the dialog is deleted, since a press of Cancel is recorded only there.
    m_canceled = isCanceled();
    m_completed = ran && !m_canceled && !m_aborted;
    delete m_progress;
    m_running = false;
    finished();
    const bool result = m_completed;
    Q_EMIT done(result);
    if (m_autoDelete)
        deleteLater();
    return result;
}

void Task::cancel()
{
    m_canceled = true;
}

bool Task::isCanceled() const
{
    return m_canceled || (m_progress && m_progress->canceled());
}

void Task::message(const QString& text)
{
    if (m_progress)
        m_progress->message(text);
}

void Task::step(int count)
{
    m_position = qMin(m_steps, m_position + count);
    if (m_progress)
        m_progress->step(count);
}

void Task::abort(const QString& text)
{
    m_aborted = true;
    if (m_progress)
        m_progress->abort(text);
}

bool Task::run()
{
    // With 3 steps, a cancel during step 1 lets that step finish and stops before step 2; the
    // return after the loop catches one made during the last step.
    for (int i = 0; i < m_steps; ++i) {
        if (isCanceled() || m_aborted)
            return false;
        if (!runStep(i))
            return false;
        step();
    }
    return !isCanceled() && !m_aborted;
}

bool Task::runStep(int)
{
    return true;
}
