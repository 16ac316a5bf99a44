#pragma once

#include <QString>

#include <atomic>
#include <memory>

// Back-pressure for RtMidi's JACK output. RtMidi copies what the program
// sent into the port's buffer once a JACK cycle and silently drops what does
// not fit (a JACK MIDI buffer holds 32 KB a cycle): a burst faster than the
// cycles carry it (a bank at full speed while the machine is busy and the
// cycles come late) loses messages. A JACK client of its own counts the
// cycles; a port hands RtMidi at most a budget of bytes a cycle and waits
// for the next cycle beyond it, so no cycle ever gets more than its buffer
// holds. Without a JACK server nothing waits.
class JackCycles
{
public:
    explicit JackCycles(const QString& clientName);
    ~JackCycles();
    JackCycles(const JackCycles&) = delete;
    JackCycles& operator=(const JackCycles&) = delete;

    bool isActive() const { return m_client != nullptr; }
    // Cycles the server has run since the client started.
    quint64 cycles() const { return m_cycles.load(std::memory_order_acquire); }

    // Waits until a message of that many bytes may go into RtMidi: while
    // this cycle's budget is spent, until the next cycle begins. False when
    // no cycle came within timeoutMs (a stalled server).
    bool admit(int bytes, int timeoutMs = 2000);

    // A cycle's budget: messages written between two of RtMidi's copies
    // span at most three budgets, which fit the 32 KB of the port buffer.
    static constexpr int BudgetBytes = 8 * 1024;
    // What the buffer keeps beside each event's bytes.
    static constexpr int EventOverhead = 16;

    // One counter for the process's ports (created with the first).
    static std::shared_ptr<JackCycles> shared(const QString& clientName);

private:
    static int process(unsigned int frames, void* self);

    void* m_client = nullptr;
    std::atomic<quint64> m_cycles{0};
    quint64 m_window = 0;
    int m_windowBytes = 0;
};
