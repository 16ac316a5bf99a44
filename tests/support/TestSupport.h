#pragma once

#include "Clock.h"
#include "MidiPort.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <iosfwd>
#include <memory>

class QString;
void PrintTo(const QString& text, std::ostream* os);
void PrintTo(const QByteArray& bytes, std::ostream* os);

// Bytes from a hex text ("F0 43 ..."), for fixtures.
QByteArray hexBytes(const char* hex);
QString hexText(const QByteArray& bytes);

// Microseconds messages take on a 5-pin MIDI cable (31,250 baud, 10 bits a
// byte: 320 a byte), the device's default link.
constexpr qint64 cableUs(qint64 bytes)
{
    return bytes * 320;
}
inline qint64 cableUs(const QByteArray& message)
{
    return cableUs(message.size());
}
inline qint64 cableUs(const QList<QByteArray>& messages)
{
    qint64 us = 0;
    for (const QByteArray& m : messages)
        us += cableUs(m);
    return us;
}

// An output port that keeps what was sent and hands each message to an
// optional responder (an emulated instrument).
class RecordingOutPort : public MidiOutPort
{
public:
    explicit RecordingOutPort(const QString& name = QStringLiteral("Test Out")) : MidiOutPort(name) {}
    bool isOpen() const override { return m_open; }
    void setOpen(bool open) { m_open = open; }
    bool sendBytes(const QByteArray& bytes) override;

    QList<QByteArray> sent;
    std::function<void(const QByteArray&)> responder;

private:
    bool m_open = true;
};

// An input port whose messages the test injects.
class InjectInPort : public MidiInPort
{
public:
    explicit InjectInPort(const QString& name = QStringLiteral("Test In")) : MidiInPort(name) {}
    bool isOpen() const override { return m_open; }
    void setOpen(bool open) { m_open = open; }
    // Delivers whole messages as a port would (SysEx or short).
    void inject(const QByteArray& bytes);

private:
    bool m_open = true;
};

// A virtual clock installed for the life of a test.
class VirtualTime
{
public:
    VirtualTime() { Clock::setInstance(&clock); }
    ~VirtualTime() { Clock::setInstance(nullptr); }
    VirtualClock clock;
};
