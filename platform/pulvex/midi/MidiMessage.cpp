/*
 * Converts short MIDI messages between raw bytes and status and data fields. Both directions ask
 * dataLength() how many data bytes belong to a status, so its table decides what is read and what
 * is written.
 */
#include "MidiMessage.h"

int MidiMessage::dataLength(int status)
{
    if (status < 0x80)
        return -1;
    if (status < 0xF0) {
        const int t = status & 0xF0;
        return (t == 0xC0 || t == 0xD0) ? 1 : 2;
    }
    switch (status) {
    case 0xF1:
    case 0xF3:
        return 1;
    case 0xF2:
        return 2;
    case 0xF6:
    case 0xF8:
    case 0xFA:
    case 0xFB:
    case 0xFC:
    case 0xFE:
    case 0xFF:
        return 0;
    default:
        return -1;
    }
}

MidiMessage MidiMessage::fromBytes(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    const int status = static_cast<unsigned char>(bytes.at(0));
    const int n = dataLength(status);
    // Bytes after the message are ignored: 90 3C 40 3E reads as 90 3C 40.
    if (n < 0 || bytes.size() < 1 + n)
        return {};
    // Data bytes the status does not have stay -1, as programChange() leaves data2, so a parsed C0
    // 05 compares equal to programChange(0, 5).
    const int d1 = n >= 1 ? static_cast<unsigned char>(bytes.at(1)) & 0x7F : -1;
    const int d2 = n >= 2 ? static_cast<unsigned char>(bytes.at(2)) & 0x7F : -1;
    return MidiMessage(status, d1, d2);
}

QByteArray MidiMessage::toBytes() const
{
    QByteArray out;
    if (!isValid())
        return out;
    out.append(char(m_status));
    const int n = dataLength(m_status);
    if (n >= 1)
        out.append(char(m_data1 & 0x7F));
    if (n >= 2)
        out.append(char(m_data2 & 0x7F));
    return out;
}
