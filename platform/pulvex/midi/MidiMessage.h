#pragma once

#include <QByteArray>
#include <QString>

// Where an incoming message comes from, for the clients that care.
// 0: a window's replay of a dump it requested itself; 1: a message the
// device sent itself, heard again on its input (a MIDI thru, or one port
// both ways): no news from the instrument; 2: the instrument.
using MidiSource = int;
enum : int { MidiSourceReplay = 0, MidiSourceEcho = 1, MidiSourceInstrument = 2 };

// One short MIDI message (channel and system common messages, up to three
// bytes).
class MidiMessage
{
public:
    MidiMessage() = default;
    MidiMessage(int status, int data1 = -1, int data2 = -1) : m_status(status), m_data1(data1), m_data2(data2) {}
    static MidiMessage fromBytes(const QByteArray& bytes);

    static MidiMessage programChange(int channel, int program) { return MidiMessage(0xC0 | (channel & 0xF), program & 0x7F); }
    static MidiMessage controlChange(int channel, int controller, int value)
    {
        return MidiMessage(0xB0 | (channel & 0xF), controller & 0x7F, value & 0x7F);
    }
    static MidiMessage songSelect(int number) { return MidiMessage(0xF3, number & 0x7F); }
    static MidiMessage noteOn(int channel, int note, int velocity) { return MidiMessage(0x90 | (channel & 0xF), note & 0x7F, velocity & 0x7F); }

    int status() const { return m_status; }
    int type() const { return m_status < 0xF0 ? (m_status & 0xF0) : m_status; }
    int channel() const { return m_status & 0x0F; }
    int data1() const { return m_data1; }
    int data2() const { return m_data2; }
    bool isValid() const { return m_status >= 0x80 && m_status != 0xF0 && m_status != 0xF7; }

    bool isSongSelect() const { return m_status == 0xF3; }
    bool isProgramChange() const { return type() == 0xC0; }
    bool isControlChange() const { return type() == 0xB0; }
    bool isNoteOn() const { return type() == 0x90 && m_data2 > 0; }

    // The bytes on the wire.
    QByteArray toBytes() const;
    // Number of data bytes that follow a status byte, or -1 for SysEx and
    // undefined status bytes.
    static int dataLength(int status);

    bool operator==(const MidiMessage& o) const { return m_status == o.m_status && m_data1 == o.m_data1 && m_data2 == o.m_data2; }

private:
    int m_status = 0;
    int m_data1 = -1;
    int m_data2 = -1;
};
