/*
 * Counts JACK cycles in a callback and holds senders back once a cycle's bytes are spent.
 * process() raises the atomic m_cycles; admit() compares it with m_window, the cycle that
 * m_windowBytes belongs to. Those two have no lock, so calls to admit() on one object must not
 * overlap.
 */
#include "JackCycles.h"

#include <QMutex>
#include <QMutexLocker>

#include <chrono>
#include <jack/jack.h>
#include <thread>

JackCycles::JackCycles(const QString& clientName)
{
    jack_status_t status;
    jack_client_t* client = jack_client_open((clientName + QStringLiteral(" cycles")).left(jack_client_name_size() - 1).toUtf8().constData(),
        JackNoStartServer, &status);
    if (!client)
        return;
    if (jack_set_process_callback(client, &JackCycles::process, this) != 0 || jack_activate(client) != 0) {
        jack_client_close(client);
        return;
    }
    // Set only once the callback runs, so isActive() means that cycles are counted; otherwise
    // admit() lets everything through.
    m_client = client;
}

JackCycles::~JackCycles()
{
    if (m_client)
        jack_client_close(static_cast<jack_client_t*>(m_client));
}

int JackCycles::process(unsigned int, void* self)
{
    static_cast<JackCycles*>(self)->m_cycles.fetch_add(1, std::memory_order_release);
    return 0;
}

bool JackCycles::admit(int bytes, int timeoutMs)
{
    if (!m_client)
        return true;
    const int cost = bytes + EventOverhead;
    if (cycles() != m_window) {
        m_window = cycles();
        m_windowBytes = 0;
    }
    // The first message of a cycle passes whatever its size, or one above the budget could never
    // go. After 8000 bytes (cost 8016), 200 more (216) would make 8232, above 8192, and wait.
    if (m_windowBytes > 0 && m_windowBytes + cost > BudgetBytes) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (cycles() == m_window) {
            if (std::chrono::steady_clock::now() >= until)
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        m_window = cycles();
        m_windowBytes = 0;
    }
    m_windowBytes += cost;
    return true;
}

std::shared_ptr<JackCycles> JackCycles::shared(const QString& clientName)
{
    static QMutex mutex;
    static std::weak_ptr<JackCycles> current;
    QMutexLocker lock(&mutex);
    std::shared_ptr<JackCycles> cycles = current.lock();
    // An inactive counter is replaced, so a server started later is found by the next call.
    if (!cycles || !cycles->isActive()) {
        cycles = std::make_shared<JackCycles>(clientName);
        current = cycles;
    }
    return cycles;
}
