#pragma once

#include <QtGlobal>
#include <functional>
#include <map>

// The one source of time for every wait and time-out of the framework and
// the programs. The system clock waits for real; tests install a
// VirtualClock, so that a 3000 ms time-out costs no real time.
//
// Time runs in microseconds (nowUs()); the millisecond forms are the same
// scale divided by 1000. Waits keep the event loop turning. User input is
// held back during waits (a command must not start inside another), except
// while a UserInputDuringWaits lives: a modal dialog (a progress dialog with
// Cancel) then shields the windows behind it, and its own buttons must work.
class Clock
{
public:
    virtual ~Clock();

    // Microseconds on a monotonic scale.
    virtual qint64 nowUs() const = 0;
    // Milliseconds on the same scale.
    qint64 now() const { return nowUs() / 1000; }
    // Blocks the calling thread for ms milliseconds.
    virtual void sleep(int ms) = 0;
    // Keeps the event loop turning until done() is true or the time reaches
    // deadlineUs (on the nowUs() scale). Gives done().
    virtual bool waitUntilUs(qint64 deadlineUs, const std::function<bool()>& done) = 0;

    bool waitUntil(qint64 deadline, const std::function<bool()>& done) { return waitUntilUs(deadline * 1000, done); }
    bool waitFor(int ms, const std::function<bool()>& done) { return waitUntilUs(nowUs() + qint64(ms) * 1000, done); }

    // The clock in use; the system clock unless one was installed.
    static Clock& instance();
    // Installs a clock (not owned); null puts the system clock back.
    static void setInstance(Clock* clock);
};

class SystemClock : public Clock
{
public:
    SystemClock();
    qint64 nowUs() const override;
    void sleep(int ms) override;
    // Sleeps in the event loop: woken by anything posted to the thread
    // (incoming MIDI arrives as posted events) or at the deadline, which it
    // meets to a fraction of a millisecond.
    bool waitUntilUs(qint64 deadlineUs, const std::function<bool()>& done) override;

private:
    qint64 m_originUs;
};

// Time that moves only when somebody waits. Work scheduled with schedule()
// (an emulated instrument's delayed reply, for instance) runs when the
// virtual time reaches it.
class VirtualClock : public Clock
{
public:
    qint64 nowUs() const override { return m_nowUs; }
    void sleep(int ms) override;
    bool waitUntilUs(qint64 deadlineUs, const std::function<bool()>& done) override;

    // Runs job when the time reaches at (at once, in order, if it is past).
    void schedule(qint64 at, std::function<void()> job) { scheduleUs(at * 1000, std::move(job)); }
    void scheduleIn(int ms, std::function<void()> job) { scheduleUs(m_nowUs + qint64(ms) * 1000, std::move(job)); }
    void scheduleUs(qint64 atUs, std::function<void()> job);
    // Moves the time on by ms, running what falls due.
    void advance(int ms);
    int pendingJobs() const { return int(m_jobs.size()); }
    // Total virtual time that passed in sleep(), waitUntil() and advance(), in ms.
    qint64 elapsed() const { return now(); }

private:
    void runDue(qint64 untilUs);
    qint64 m_nowUs = 0;
    std::multimap<qint64, std::function<void()>> m_jobs;
};

// Installs a clock for the life of a scope.
class ScopedClock
{
public:
    explicit ScopedClock(Clock* clock) { Clock::setInstance(clock); }
    ~ScopedClock() { Clock::setInstance(nullptr); }
};

// While one lives, the clock's waits deliver user input too (see Clock).
class UserInputDuringWaits
{
public:
    UserInputDuringWaits();
    ~UserInputDuringWaits();
    UserInputDuringWaits(const UserInputDuringWaits&) = delete;
    UserInputDuringWaits& operator=(const UserInputDuringWaits&) = delete;
    static bool active();
};

// Blocks the calling thread for ms milliseconds on the current clock.
void Sleep(int ms);
