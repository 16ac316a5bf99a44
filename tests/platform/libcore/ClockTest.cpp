/*
 * Checks that waiting runs due jobs, stops as soon as its condition holds and otherwise ends at
 * the deadline. While a VirtualTime object lives, Sleep and Clock::instance() work on its clock,
 * so seconds pass without real delay; the last test uses the real clock.
 */
#include "Clock.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

TEST(VirtualClock, SleepMovesTimeAndRunsDueJobs)
{
    VirtualTime time;
    QList<int> ran;
    time.clock.scheduleIn(100, [&] { ran << 100; });
    time.clock.scheduleIn(400, [&] { ran << 400; });
    Sleep(350);
    EXPECT_EQ(time.clock.now(), 350);
    EXPECT_EQ(ran, QList<int>{100});
    Sleep(50);
    EXPECT_EQ(ran, (QList<int>{100, 400}));
}

TEST(VirtualClock, WaitEndsWhenDoneOrAtTheDeadline)
{
    VirtualTime time;
    bool replied = false;
    time.clock.scheduleIn(1200, [&] { replied = true; });
    EXPECT_TRUE(Clock::instance().waitFor(3000, [&] { return replied; }));
    EXPECT_EQ(time.clock.now(), 1200);

    // Nothing scheduled: the whole time-out passes at once.
    EXPECT_FALSE(Clock::instance().waitFor(3000, [] { return false; }));
    // The first wait stopped at 1200, so a full 3000 more gives 4200.
    EXPECT_EQ(time.clock.now(), 4200);

    // A job after the deadline does not run within the wait.
    bool late = false;
    // Due at 4200 + 600 = 4800, while the wait below ends at 4700, so the job stays pending.
    time.clock.scheduleIn(600, [&] { late = true; });
    EXPECT_FALSE(Clock::instance().waitFor(500, [&] { return late; }));
    EXPECT_FALSE(late);
    EXPECT_EQ(time.clock.pendingJobs(), 1);
}

TEST(VirtualClock, WaitDeliversPostedEvents)
{
    VirtualTime time;
    bool delivered = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { delivered = true; }, Qt::QueuedConnection);
    EXPECT_TRUE(Clock::instance().waitFor(100, [&] { return delivered; }));
    EXPECT_EQ(time.clock.now(), 0);
}

TEST(SystemClock, WaitDeliversPostedEventsWithoutWaitingTheTimeOut)
{
    SystemClock clock;
    bool delivered = false;
    QTimer::singleShot(10, QCoreApplication::instance(), [&] { delivered = true; });
    const qint64 start = clock.now();
    EXPECT_TRUE(clock.waitFor(5000, [&] { return delivered; }));
    // Anything below 5000 shows that the condition ended the wait; 4000 leaves slack for a busy
    // machine.
    EXPECT_LT(clock.now() - start, 4000);
}
