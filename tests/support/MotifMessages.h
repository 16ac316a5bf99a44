#pragma once

#include "MotifSysex.h"

#include <QByteArray>
#include <QList>
#include <initializer_list>

// The instrument's framing messages as bytes, for expected traffic.
inline QByteArray header(unsigned int code)
{
    MotifSysex m;
    m.prepareBulkHeader(code);
    return m.bytes();
}

inline QByteArray footer(unsigned int code)
{
    MotifSysex m;
    m.prepareBulkFooter(code);
    return m.bytes();
}

inline QByteArray request(unsigned int code)
{
    MotifSysex m;
    m.prepareBulkRequest(code);
    return m.bytes();
}

// A parameter request, as the panels ask for one value.
inline QByteArray parameterRequest(unsigned int address, int size = 1)
{
    MotifSysex m;
    m.prepareParameterRequest(MidiParam(address, size));
    return m.bytes();
}

// A parameter change, as a panel control or the instrument's front panel
// sends one.
inline QByteArray parameterChange(unsigned int address, int size, int value)
{
    MotifSysex m;
    m.prepareParameterChange(MidiParam(address, size), value);
    return m.bytes();
}

// The address of a message of the instrument (0 for foreign bytes).
inline unsigned int addressOf(const QByteArray& message)
{
    return MotifSysex::fromBytes(message).address();
}

// Position of the block at an address in a list of messages, or -1.
inline int indexOfBlock(const QList<QByteArray>& blocks, unsigned int address)
{
    for (int i = 0; i < blocks.size(); ++i)
        if (addressOf(blocks.at(i)) == address)
            return i;
    return -1;
}

// Blocks framed by the bulk header and footer of a bank code.
inline QList<QByteArray> framed(unsigned int code, const QList<QByteArray>& blocks)
{
    return QList<QByteArray>{header(code)} + blocks + QList<QByteArray>{footer(code)};
}

inline QList<QByteArray> concat(std::initializer_list<QList<QByteArray>> parts)
{
    QList<QByteArray> out;
    for (const auto& p : parts)
        out += p;
    return out;
}
