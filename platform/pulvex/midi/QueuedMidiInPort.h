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
    // dropped (a sender flooding a stalled program), and counted. The bytes
    // are stamped with the Clock's time of their arrival.
    void feed(const QByteArray& bytes);
    // Delivers what is queued now (runs on the Qt thread by itself; tests
    // may call it).
    void drain();

    qint64 droppedBytes() const;
    int droppedSysex() const { return m_assembler.droppedSysex(); }
    // What passed through, for tracing a transfer end to end: pieces fed
    // (one a MIDI event), and whole messages handed to the listener.
    qint64 fedChunks() const;
    qint64 deliveredMessages() const { return m_delivered; }
    qint64 messageTimeUs() const override { return m_messageTimeUs; }
    static constexpr qint64 MaxQueuedBytes = 8 * 1024 * 1024;

protected:
    // Forgets a half-received message (the port was closed).
    void resetInput();

private:
    struct Ready {
        enum Kind { Short, Sysex, Dropped } kind;
        QByteArray bytes;
        qint64 timeUs;
    };
    struct Chunk {
        QByteArray bytes;
        qint64 timeUs;
    };
    QObject* m_wake;
    MidiStreamAssembler m_assembler;
    // Whole messages not yet handed on, in arrival order (Qt thread only).
    QList<Ready> m_ready;
    mutable QMutex m_mutex;
    QList<Chunk> m_queue;
    qint64 m_queuedBytes = 0;
    qint64 m_dropped = 0;
    qint64 m_fed = 0;
    qint64 m_delivered = 0;
    // Arrival of the piece being assembled, and of the message being delivered.
    qint64 m_chunkTimeUs = -1;
    qint64 m_messageTimeUs = -1;
    bool m_wakePosted = false;
};
