#pragma once

#include <QObject>
#include <QPointer>

class ProgressDlg;
class QWidget;

// A piece of work in steps, run synchronously on the Qt thread under a
// progress dialog that can cancel it. The base run() calls runStep() for
// every step, moving the progress on after each, and stops when a step
// fails or the user cancelled; cancelling takes effect between steps.
// Subclasses either implement runStep() or replace run() and call step()
// and isCanceled() themselves. finished() always follows run().
class Task : public QObject
{
    Q_OBJECT

public:
    explicit Task(const QString& name, QObject* parent = nullptr);
    ~Task() override;

    QString name() const { return objectName(); }
    // The task deletes itself after finished() (later, from the event loop).
    void autoDelete(bool on = true) { m_autoDelete = on; }
    bool isAutoDelete() const { return m_autoDelete; }

    // Runs the task now; true when it ran to its end without being
    // cancelled or aborted.
    bool start(const QString& title, int steps, QWidget* parent = nullptr);
    bool isRunning() const { return m_running; }
    int steps() const { return m_steps; }
    int position() const { return m_position; }

    // Asks the task to stop before its next step.
    void cancel();
    bool isCanceled() const;
    bool isAborted() const { return m_aborted; }
    bool completed() const { return m_completed; }

    // Progress reports, for run() and runStep().
    void message(const QString& text);
    void step(int count = 1);
    // Reports a failure (shown to the user) and stops the task.
    void abort(const QString& text);
    ProgressDlg* progress() const { return m_progress; }

Q_SIGNALS:
    void done(bool completed);

protected:
    virtual bool run();
    virtual bool runStep(int index);
    virtual void finished() {}

private:
    QPointer<ProgressDlg> m_progress;
    int m_steps = 0;
    int m_position = 0;
    bool m_autoDelete = false;
    bool m_running = false;
    bool m_canceled = false;
    bool m_aborted = false;
    bool m_completed = false;
};
