#pragma once

#include "MidiMessage.h"

#include <QByteArray>
#include <QString>

class Buffer;

// Receives what an input port delivers, on the thread of the Qt event loop:
// whole SysEx messages (F0 to F7) and short messages.
class MidiInputListener
{
public:
    virtual ~MidiInputListener() = default;
    virtual void OnShortMessage(const MidiMessage& message) = 0;
    virtual void OnLongMessage(const QByteArray& sysex) = 0;
    // A SysEx was lost on the way (cut by a status byte, or too long).
    virtual void OnInputDropped() {}
};

// A named MIDI port.
class MidiPort
{
public:
    explicit MidiPort(const QString& name = QString()) : m_name(name) {}
    virtual ~MidiPort() = default;

    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    virtual bool isOpen() const { return false; }
    // Why the port is not open, for the status bar.
    virtual QString errorString() const { return m_error; }

protected:
    QString m_name;
    QString m_error;
};

// A port the device sends on. Sends are whole messages.
class MidiOutPort : public MidiPort
{
public:
    using MidiPort::MidiPort;
    virtual bool sendBytes(const QByteArray& bytes) = 0;
    bool sendSysex(const Buffer& message);
    bool sendShort(const MidiMessage& message) { return sendBytes(message.toBytes()); }
};

// A port the device listens on.
class MidiInPort : public MidiPort
{
public:
    using MidiPort::MidiPort;
    void setListener(MidiInputListener* listener) { m_listener = listener; }
    MidiInputListener* listener() const { return m_listener; }
    // While a message is handed to the listener: when its last byte reached
    // the port, in microseconds on the Clock's scale; -1 when not known.
    virtual qint64 messageTimeUs() const { return -1; }

protected:
    MidiInputListener* m_listener = nullptr;
};
