#pragma once

#include "MidiPort.h"
#include "MidiStreamAssembler.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>

// An input port whose bytes may arrive on any thread (a MIDI system's
// callback thread). feed() only queues them and wakes the Qt thread; there
// the bytes are put together into whole messages and handed to the
// listener. Nothing of the listener ever runs on the MIDI thread.
class QueuedMidiInPort : public MidiInPort
{
public:
    explicit QueuedMidiInPort(const QString& name = QString(), int maxSysexSize = MidiStreamAssembler::DefaultMaxSysexSize);
    ~QueuedMidiInPort() override;

    // Thread-safe. Bytes beyond maxQueuedBytes() waiting at once are
    // dropped (a sender flooding a stalled program), and counted.
    void feed(const QByteArray& bytes);
    // Delivers what is queued now (runs on the Qt thread by itself; tests
    // may call it).
    void drain();

    qint64 droppedBytes() const;
    int droppedSysex() const { return m_assembler.droppedSysex(); }
    static constexpr qint64 MaxQueuedBytes = 8 * 1024 * 1024;

protected:
    // Forgets a half-received message (the port was closed).
    void resetInput();

private:
    struct Ready {
        enum Kind { Short, Sysex, Dropped } kind;
        QByteArray bytes;
    };
    QObject* m_wake;
    MidiStreamAssembler m_assembler;
    // Whole messages not yet handed on, in arrival order (Qt thread only).
    QList<Ready> m_ready;
    mutable QMutex m_mutex;
    QList<QByteArray> m_queue;
    qint64 m_queuedBytes = 0;
    qint64 m_dropped = 0;
    bool m_wakePosted = false;
};
