#include "QueuedMidiInPort.h"
#include "Clock.h"

#include <QCoreApplication>
#include <QMutexLocker>

QueuedMidiInPort::QueuedMidiInPort(const QString& name, int maxSysexSize)
    : MidiInPort(name), m_wake(new QObject), m_assembler(maxSysexSize)
{
    m_assembler.setSysexHandler([this](const QByteArray& sysex) { m_ready.append({Ready::Sysex, sysex, m_chunkTimeUs}); });
    m_assembler.setShortHandler([this](const QByteArray& bytes) { m_ready.append({Ready::Short, bytes, m_chunkTimeUs}); });
    m_assembler.setDropHandler([this] { m_ready.append({Ready::Dropped, QByteArray(), m_chunkTimeUs}); });
}

QueuedMidiInPort::~QueuedMidiInPort()
{
    // Deleting the object also discards a wake-up still posted to it.
    delete m_wake;
}

void QueuedMidiInPort::feed(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    const qint64 arrived = Clock::instance().nowUs();
    bool post = false;
    {
        QMutexLocker lock(&m_mutex);
        ++m_fed;
        if (m_queuedBytes + bytes.size() > MaxQueuedBytes) {
            m_dropped += bytes.size();
            return;
        }
        m_queue.append({bytes, arrived});
        m_queuedBytes += bytes.size();
        post = !m_wakePosted;
        m_wakePosted = true;
    }
    if (post)
        QMetaObject::invokeMethod(m_wake, [this] { drain(); }, Qt::QueuedConnection);
}

void QueuedMidiInPort::drain()
{
    for (;;) {
        QList<Chunk> chunks;
        {
            QMutexLocker lock(&m_mutex);
            chunks.swap(m_queue);
            m_queuedBytes = 0;
            // Bytes that come while a listener waits post a new wake-up.
            m_wakePosted = false;
            if (chunks.isEmpty() && m_ready.isEmpty())
                return;
        }
        for (const Chunk& chunk : std::as_const(chunks)) {
            m_chunkTimeUs = chunk.timeUs;
            m_assembler.feed(chunk.bytes);
        }
        // One message at a time: a listener may wait for a reply (and so
        // drain again) from inside a message, and the order must hold.
        if (m_ready.isEmpty())
            continue;
        const Ready next = m_ready.takeFirst();
        if (!m_listener)
            continue;
        if (next.kind != Ready::Dropped)
            ++m_delivered;
        // A listener may drain again from inside; each message keeps its own time.
        const qint64 outer = m_messageTimeUs;
        m_messageTimeUs = next.timeUs;
        switch (next.kind) {
        case Ready::Sysex: m_listener->OnLongMessage(next.bytes); break;
        case Ready::Short: m_listener->OnShortMessage(MidiMessage::fromBytes(next.bytes)); break;
        case Ready::Dropped: m_listener->OnInputDropped(); break;
        }
        m_messageTimeUs = outer;
    }
}

qint64 QueuedMidiInPort::fedChunks() const
{
    QMutexLocker lock(&m_mutex);
    return m_fed;
}

qint64 QueuedMidiInPort::droppedBytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_dropped;
}

void QueuedMidiInPort::resetInput()
{
    {
        QMutexLocker lock(&m_mutex);
        m_queue.clear();
        m_queuedBytes = 0;
    }
    m_assembler.reset();
    m_ready.clear();
}
