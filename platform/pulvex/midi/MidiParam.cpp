/*
 * Splits a parameter value into 7-bit or 4-bit groups, high group first, and joins such groups
 * again.
 */
#include "MidiParam.h"
#include "Buffer.h"

QString MidiParam::printMidiBytes(int value) const
{
    return Buffer::toHex(midiBytes(value));
}

QByteArray MidiParam::midiBytes(int value) const
{
    const int n = qMax(1, m_size);
    const int bits = m_nibbles ? 4 : 7;
    const int mask = (1 << bits) - 1;
    QByteArray bytes(n, '\0');
    // Unsigned, so a negative value gives its low two's complement bits: -1 in two 7-bit bytes is
    // 7F 7F.
    unsigned int v = unsigned(value);
    for (int i = n - 1; i >= 0; --i) {
        bytes[i] = char(v & unsigned(mask));
        v >>= bits;
    }
    return bytes;
}

int MidiParam::valueOfBytes(const unsigned char* bytes, int count) const
{
    const int bits = m_nibbles ? 4 : 7;
    const int mask = (1 << bits) - 1;
    int v = 0;
    for (int i = 0; i < count; ++i)
        v = (v << bits) | (bytes[i] & mask);
    if (m_signed && count > 0) {
        // The top bit of all groups is the sign: 7F 7F reads 0x3FFF, less 0x4000 gives -1.
        const int top = 1 << (bits * count - 1);
        if (v & top)
            v -= top << 1;
    }
    return v;
}
