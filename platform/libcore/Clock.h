#pragma once

#include <QtGlobal>
#include <functional>
#include <map>

// The one source of time for every wait and time-out of the framework and
// the programs. The system clock waits for real; tests install a
// VirtualClock, so that a 3000 ms time-out costs no real time.
class Clock
{
public:
    virtual ~Clock();

    // Milliseconds on a monotonic scale.
    virtual qint64 now() const = 0;
    // Blocks the calling thread for ms milliseconds.
    virtual void sleep(int ms) = 0;
    // Keeps the event loop turning (user input excluded) until done() is
    // true or the time reaches deadline (on the now() scale). Gives done().
    virtual bool waitUntil(qint64 deadline, const std::function<bool()>& done) = 0;

    bool waitFor(int ms, const std::function<bool()>& done) { return waitUntil(now() + ms, done); }

    // The clock in use; the system clock unless one was installed.
    static Clock& instance();
    // Installs a clock (not owned); null puts the system clock back.
    static void setInstance(Clock* clock);
};

class SystemClock : public Clock
{
public:
    SystemClock();
    qint64 now() const override;
    void sleep(int ms) override;
    bool waitUntil(qint64 deadline, const std::function<bool()>& done) override;

private:
    qint64 m_origin;
};

// Time that moves only when somebody waits. Work scheduled with schedule()
// (an emulated instrument's delayed reply, for instance) runs when the
// virtual time reaches it.
class VirtualClock : public Clock
{
public:
    qint64 now() const override { return m_now; }
    void sleep(int ms) override;
    bool waitUntil(qint64 deadline, const std::function<bool()>& done) override;

    // Runs job when the time reaches at (at once, in order, if it is past).
    void schedule(qint64 at, std::function<void()> job);
    void scheduleIn(int ms, std::function<void()> job) { schedule(m_now + ms, std::move(job)); }
    // Moves the time on by ms, running what falls due.
    void advance(int ms);
    int pendingJobs() const { return int(m_jobs.size()); }
    // Total virtual time that passed in sleep(), waitUntil() and advance().
    qint64 elapsed() const { return m_now; }

private:
    void runDue(qint64 until);
    qint64 m_now = 0;
    std::multimap<qint64, std::function<void()>> m_jobs;
};

// Installs a clock for the life of a scope.
class ScopedClock
{
public:
    explicit ScopedClock(Clock* clock) { Clock::setInstance(clock); }
    ~ScopedClock() { Clock::setInstance(nullptr); }
};

// Blocks the calling thread for ms milliseconds on the current clock.
void Sleep(int ms);
