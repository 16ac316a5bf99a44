/*
 * Checks how a task runs its steps and how it ends: by finishing, by Cancel, by a failed step or
 * by an abort. A small task records each step's index and can be told at which step to cancel,
 * fail or abort, so a test sets those fields, calls start() and compares the record. The progress
 * dialog and the busy cursor, which show such work to the user, are checked on their own at the
 * end.
 */
#include "AppTestSupport.h"
#include "ProgressDlg.h"
#include "Task.h"
#include "TestSupport.h"
#include "WaitCursor.h"

#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Records its steps; at step pressCancelAt it presses the progress
// dialog's Cancel button, as the user would while the step runs.
class CountingTask : public Task
{
public:
    CountingTask() : Task(QStringLiteral("Counting")) {}
    QList<int> ran;
    int finishedCalls = 0;
    int pressCancelAt = -1;
    int failAt = -1;
    int abortAt = -1;

protected:
    bool runStep(int index) override
    {
        ran << index;
        message(QStringLiteral("Step %1...").arg(index));
        if (index == pressCancelAt) {
            // The dialog exists only while the task runs, so both it and its button are checked
            // before the click.
            QPushButton* cancel = progress() ? progress()->findChild<QPushButton*>() : nullptr;
            if (cancel)
                cancel->click();
        }
        if (index == abortAt)
            abort(QStringLiteral("Time out!"));
        // After an abort this still returns true unless failAt names the same step, so it is the
        // abort itself that has to stop the task.
        return index != failAt;
    }
    void finished() override { ++finishedCalls; }
};

} // namespace

TEST(Task, RunsEveryStepWithProgress)
{
    CountingTask task;
    EXPECT_TRUE(task.start(QStringLiteral("Transmit All"), 4));
    EXPECT_EQ(task.ran, (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(task.position(), 4);
    EXPECT_EQ(task.finishedCalls, 1);
    EXPECT_TRUE(task.completed());
    EXPECT_EQ(task.progress(), nullptr) << "the dialog closes with the task";
}

TEST(Task, CancelTakesEffectBetweenSteps)
{
    CountingTask task;
    task.pressCancelAt = 1;
    EXPECT_FALSE(task.start(QStringLiteral("Receive All"), 5));
    EXPECT_EQ(task.ran, (QList<int>{0, 1})) << "the step in progress ends, no later step starts";
    EXPECT_TRUE(task.isCanceled());
    EXPECT_EQ(task.finishedCalls, 1) << "finished() follows a cancelled run too";
}

TEST(Task, AFailedOrAbortedStepStopsTheTask)
{
    CountingTask failing;
    failing.failAt = 2;
    EXPECT_FALSE(failing.start(QStringLiteral("Load"), 5));
    // The failing step is in the list because a step records its index before it returns false; 3
    // and 4 never start.
    EXPECT_EQ(failing.ran, (QList<int>{0, 1, 2}));

    // Must exist before the abort, since the checks below read the error box from it.
    ModalScript script;
    CountingTask aborting;
    aborting.abortAt = 0;
    EXPECT_FALSE(aborting.start(QStringLiteral("Voice Copier"), 3));
    EXPECT_EQ(aborting.ran, QList<int>{0});
    EXPECT_TRUE(aborting.isAborted());
    ASSERT_NE(script.last(ModalKind::Error), nullptr);
    EXPECT_EQ(script.last(ModalKind::Error)->text, QStringLiteral("Time out!"));
    EXPECT_EQ(script.last(ModalKind::Error)->title, QStringLiteral("Voice Copier"));
}

TEST(Task, AutoDeleteRemovesTheTaskAfterItEnds)
{
    QPointer<CountingTask> task = new CountingTask;
    task->autoDelete();
    EXPECT_TRUE(task->start(QStringLiteral("Load User Voices"), 2));
    ASSERT_FALSE(task.isNull()) << "not while start() is still on the stack";
    // No event loop runs in the test, so the pending deletion is delivered by hand. The QPointer
    // then turns null by itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(task.isNull());
}

TEST(ProgressDlg, StepsMessagesAndAbort)
{
    ProgressDlg dlg(QStringLiteral("Load File"), 3, nullptr);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Load File"));
    dlg.message(QStringLiteral("Loading x.mix..."));
    EXPECT_EQ(dlg.labelText(), QStringLiteral("Loading x.mix..."));
    dlg.step();
    // The position would be 1 + 5 = 6 and is held at 3.
    dlg.step(5);
    EXPECT_EQ(dlg.position(), 3) << "never past the last step";
    ModalScript script;
    dlg.abort(QStringLiteral("Time out!"));
    EXPECT_TRUE(dlg.aborted());
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(script.count(ModalKind::Error), 1);
}

TEST(WaitCursor, ShowsTheBusyCursorForItsScope)
{
    // Guards the test itself: a cursor left behind earlier would make the later checks
    // meaningless.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        WaitCursor outer;
        {
            WaitCursor inner;
            EXPECT_EQ(WaitCursor::depth(), 2);
        }
        // The inner scope has ended, yet the cursor stays until the outer one ends too.
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(WaitCursor::depth(), 0);
}
