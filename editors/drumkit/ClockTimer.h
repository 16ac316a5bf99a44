#pragma once

#include <QBasicTimer>
#include <QObject>
#include <functional>
#include <memory>

// A restartable single-shot timer that runs on the process's Clock: with
// the system clock it is a Qt timer, with a virtual clock a job on that
// clock, so that a debounce costs tests no real time. Starting it again
// replaces the pending expiry.
class ClockTimer : public QObject
{
public:
    explicit ClockTimer(std::function<void()> onTimeout, QObject* parent = nullptr);
    ~ClockTimer() override;

    void start(int ms);
    void stop();
    bool isActive() const { return m_active; }
    // When it expires, on the clock's scale; -1 while inactive.
    qint64 deadline() const { return m_active ? m_deadline : -1; }
    int interval() const { return m_interval; }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void expire();

    std::function<void()> m_onTimeout;
    QBasicTimer m_timer;
    bool m_active = false;
    qint64 m_deadline = 0;
    int m_interval = 0;
    quint64 m_generation = 0;
    // Jobs left on a virtual clock check it before touching the timer.
    std::shared_ptr<ClockTimer*> m_self;
};
