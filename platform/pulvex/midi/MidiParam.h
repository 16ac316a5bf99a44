#pragma once

#include <QByteArray>
#include <QString>

// One parameter of an instrument: its address and byte size. A parameter
// without an address (hasAddress() false) is never sent.
class MidiParam
{
public:
    static constexpr unsigned int NoAddress = 0xFFFFFFFFu;

    MidiParam() = default;
    MidiParam(unsigned int address, int size = 1, bool isSigned = false, bool nibbles = false)
        : m_address(address), m_size(size), m_signed(isSigned), m_nibbles(nibbles)
    {
    }

    unsigned int address() const { return m_address; }
    int size() const { return m_size; }
    bool isSigned() const { return m_signed; }
    // Values spread over nibbles (4 bits a byte) instead of 7-bit groups.
    bool nibbles() const { return m_nibbles; }
    // A real address: 21 bits at most, as three 7-bit address bytes.
    bool hasAddress() const { return m_address != NoAddress && (m_address & 0xFF808080u) == 0; }

    // The value as the parameter's data bytes, high first, in hex text:
    // one byte for size 1; 7-bit groups (or nibbles) for larger sizes.
    QString printMidiBytes(int value) const;
    QByteArray midiBytes(int value) const;
    // The value the data bytes stand for (the reverse of printMidiBytes).
    int valueOfBytes(const unsigned char* bytes, int count) const;

    bool operator==(const MidiParam& o) const { return m_address == o.m_address && m_size == o.m_size; }

private:
    unsigned int m_address = NoAddress;
    int m_size = 1;
    bool m_signed = false;
    bool m_nibbles = false;
};
