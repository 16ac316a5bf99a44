/*
 * Calls a handler once after a delay, through a Qt timer or a job on a virtual clock; both paths
 * end in expire(). Stopping does not withdraw a virtual job: the job compares the generation it
 * was scheduled with and does nothing when that has moved on.
 */
#include "ClockTimer.h"
#include "Clock.h"

#include <QTimerEvent>

ClockTimer::ClockTimer(std::function<void()> onTimeout, QObject* parent)
    : QObject(parent), m_onTimeout(std::move(onTimeout)), m_self(std::make_shared<ClockTimer*>(this))
{
}

ClockTimer::~ClockTimer() = default;

void ClockTimer::start(int ms)
{
    stop();
    ms = qMax(0, ms);
    Clock& clock = Clock::instance();
    m_active = true;
    m_interval = ms;
    m_deadline = clock.now() + ms;
    // On a fresh timer started at 1000 for 350 and again at 1200, the job due at 1350 holds
    // generation 2 while the timer is at 4, so the handler waits for 1550.
    const quint64 generation = ++m_generation;
    if (auto* virtualClock = dynamic_cast<VirtualClock*>(&clock)) {
        std::weak_ptr<ClockTimer*> self = m_self;
        virtualClock->schedule(m_deadline, [self, generation] {
            if (auto alive = self.lock()) {
                ClockTimer* timer = *alive;
                if (timer->m_active && timer->m_generation == generation)
                    timer->expire();
            }
        });
    } else {
        m_timer.start(ms, this);
    }
}

void ClockTimer::stop()
{
    m_active = false;
    ++m_generation;
    m_timer.stop();
}

void ClockTimer::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer.timerId() && m_active) {
        expire();
        return;
    }
    QObject::timerEvent(event);
}

void ClockTimer::expire()
{
    // Single shot: idle again before the handler runs, so that it may
    // start the timer anew.
    stop();
    if (m_onTimeout)
        m_onTimeout();
}
