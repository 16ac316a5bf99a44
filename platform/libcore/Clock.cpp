/*
 * Supplies one replaceable source of time, with waits that keep Qt's event loop turning.
 * Clock::instance() gives the installed clock or else a shared system clock. Both kinds of wait
 * alternate between handling events and testing done(); in between, the system clock really
 * sleeps, while the virtual clock jumps to its next scheduled job and runs it. A shared depth
 * counter decides whether those event passes deliver user input.
 */
#include "Clock.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <memory>

namespace {
Clock* g_installed = nullptr;
// A count rather than a flag, so that the end of an inner scope does not switch user input off for
// the outer one.
int g_userInputDepth = 0;

// Safe on any thread (MIDI input stamps its arrivals with it).
qint64 monotonicUs()
{
    static const QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.nsecsElapsed() / 1000;
}

QEventLoop::ProcessEventsFlags waitFlags()
{
    return UserInputDuringWaits::active() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
}

void processPending()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(waitFlags());
}
} // namespace

Clock::~Clock() = default;

Clock& Clock::instance()
{
    static SystemClock system;
    return g_installed ? *g_installed : system;
}

void Clock::setInstance(Clock* clock)
{
    g_installed = clock;
}

UserInputDuringWaits::UserInputDuringWaits()
{
    ++g_userInputDepth;
}

UserInputDuringWaits::~UserInputDuringWaits()
{
    --g_userInputDepth;
}

bool UserInputDuringWaits::active()
{
    return g_userInputDepth > 0;
}

SystemClock::SystemClock() : m_originUs(monotonicUs()) {}

qint64 SystemClock::nowUs() const
{
    return monotonicUs() - m_originUs;
}

void SystemClock::sleep(int ms)
{
    if (ms > 0)
        QThread::msleep(ulong(ms));
}

bool SystemClock::waitUntilUs(qint64 deadlineUs, const std::function<bool()>& done)
{
    // The last stretch below a timer's precision is slept off directly.
    constexpr qint64 TimerSlackUs = 1500;
    QAbstractEventDispatcher* dispatcher = QCoreApplication::instance() ? QAbstractEventDispatcher::instance() : nullptr;
    std::unique_ptr<QTimer> wake;
    for (;;) {
        // Events come before the test because one of them may be what makes done() true. A
        // deadline already past still gets this one pass.
        processPending();
        if (done())
            return true;
        const qint64 left = deadlineUs - nowUs();
        if (left <= 0)
            return done();
        if (!dispatcher || left <= TimerSlackUs) {
            // At most 1 ms at a time, so that events and done() are looked at again soon.
            QThread::usleep(ulong(qMin<qint64>(left, 1000)));
            continue;
        }
        // Sleep in the dispatcher until an event comes or the timer fires
        // (a little before the deadline, to be met by the branch above).
        if (!wake) {
            wake = std::make_unique<QTimer>();
            wake->setSingleShot(true);
            wake->setTimerType(Qt::PreciseTimer);
        }
        // With 10000 us left the timer gets 8500 / 1000 + 1 = 9 ms, and the short branch sleeps
        // off the rest. The cap of 60000 ms keeps the value within an int; a longer wait goes
        // round the loop again.
        wake->start(int(qMin<qint64>((left - TimerSlackUs) / 1000 + 1, 60000)));
        dispatcher->processEvents(waitFlags() | QEventLoop::WaitForMoreEvents);
    }
}

void VirtualClock::runDue(qint64 untilUs)
{
    while (!m_jobs.empty() && m_jobs.begin()->first <= untilUs) {
        auto it = m_jobs.begin();
        // A job scheduled for a past time runs now, without turning the time back.
        if (it->first > m_nowUs)
            m_nowUs = it->first;
        // The job leaves the map before it runs, because it may schedule others. A new one due by
        // untilUs runs in this same loop.
        auto job = std::move(it->second);
        m_jobs.erase(it);
        job();
        processPending();
    }
    // A job may itself have waited past untilUs; the time then stays where it is.
    if (untilUs > m_nowUs)
        m_nowUs = untilUs;
}

void VirtualClock::sleep(int ms)
{
    processPending();
    runDue(m_nowUs + qMax(0, ms) * qint64(1000));
}

void VirtualClock::advance(int ms)
{
    runDue(m_nowUs + qMax(0, ms) * qint64(1000));
}

bool VirtualClock::waitUntilUs(qint64 deadlineUs, const std::function<bool()>& done)
{
    for (;;) {
        processPending();
        if (done())
            return true;
        // With jobs at 2000 and 7000 and a deadline of 5000, the first job runs at 2000 and done()
        // is tested; if still false, the time jumps to 5000 and the second job stays queued.
        if (m_jobs.empty() || m_jobs.begin()->first > deadlineUs) {
            if (deadlineUs > m_nowUs)
                m_nowUs = deadlineUs;
            processPending();
            return done();
        }
        // Run the next job that falls due before the deadline.
        auto it = m_jobs.begin();
        if (it->first > m_nowUs)
            m_nowUs = it->first;
        auto job = std::move(it->second);
        m_jobs.erase(it);
        job();
    }
}

void VirtualClock::scheduleUs(qint64 atUs, std::function<void()> job)
{
    // A multimap keeps jobs of equal time in the order they were added.
    m_jobs.emplace(atUs, std::move(job));
}

void Sleep(int ms)
{
    Clock::instance().sleep(ms);
}
