#include "Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

namespace {
Clock* g_installed = nullptr;

qint64 monotonicMs()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

void processPending()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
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

SystemClock::SystemClock() : m_origin(monotonicMs()) {}

qint64 SystemClock::now() const
{
    return monotonicMs() - m_origin;
}

void SystemClock::sleep(int ms)
{
    if (ms > 0)
        QThread::msleep(ulong(ms));
}

bool SystemClock::waitUntil(qint64 deadline, const std::function<bool()>& done)
{
    for (;;) {
        processPending();
        if (done())
            return true;
        const qint64 left = deadline - now();
        if (left <= 0)
            return done();
        // Wake as soon as anything is posted to this thread (incoming MIDI
        // arrives as posted events), at the latest after a few milliseconds.
        if (QCoreApplication::instance()) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents, int(qMin<qint64>(left, 5)));
        } else {
            QThread::msleep(ulong(qMin<qint64>(left, 1)));
        }
    }
}

void VirtualClock::runDue(qint64 until)
{
    while (!m_jobs.empty() && m_jobs.begin()->first <= until) {
        auto it = m_jobs.begin();
        if (it->first > m_now)
            m_now = it->first;
        auto job = std::move(it->second);
        m_jobs.erase(it);
        job();
        processPending();
    }
    if (until > m_now)
        m_now = until;
}

void VirtualClock::sleep(int ms)
{
    processPending();
    runDue(m_now + qMax(0, ms));
}

void VirtualClock::advance(int ms)
{
    runDue(m_now + qMax(0, ms));
}

bool VirtualClock::waitUntil(qint64 deadline, const std::function<bool()>& done)
{
    for (;;) {
        processPending();
        if (done())
            return true;
        if (m_jobs.empty() || m_jobs.begin()->first > deadline) {
            if (deadline > m_now)
                m_now = deadline;
            processPending();
            return done();
        }
        // Run the next job that falls due before the deadline.
        auto it = m_jobs.begin();
        if (it->first > m_now)
            m_now = it->first;
        auto job = std::move(it->second);
        m_jobs.erase(it);
        job();
    }
}

void VirtualClock::schedule(qint64 at, std::function<void()> job)
{
    m_jobs.emplace(at, std::move(job));
}

void Sleep(int ms)
{
    Clock::instance().sleep(ms);
}
