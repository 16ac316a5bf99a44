/*
 * Helpers that print strings and bytes readably in test output, convert hex text, and stand in for
 * MIDI ports: one records what is sent, the other hands injected bytes to its listener as SysEx or
 * short messages.
 */
#include "TestSupport.h"
#include "Buffer.h"
#include "MidiMessage.h"

#include <ostream>

void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << '[' << Buffer::toHex(bytes).toStdString() << ']';
}

QByteArray hexBytes(const char* hex)
{
    QByteArray out;
    Buffer::parseHex(QString::fromLatin1(hex), out);
    return out;
}

QString hexText(const QByteArray& bytes)
{
    return Buffer::toHex(bytes);
}

bool RecordingOutPort::sendBytes(const QByteArray& bytes)
{
    if (!m_open)
        return false;
    // Recorded before the responder runs, so a responder already finds the message in sent.
    sent.append(bytes);
    if (responder)
        responder(bytes);
    return true;
}

void InjectInPort::inject(const QByteArray& bytes)
{
    if (!m_listener || bytes.isEmpty())
        return;
    if (static_cast<unsigned char>(bytes.at(0)) == 0xF0)
        m_listener->OnLongMessage(bytes);
    else
        m_listener->OnShortMessage(MidiMessage::fromBytes(bytes));
}
