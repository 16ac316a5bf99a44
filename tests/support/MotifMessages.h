#pragma once

#include "MotifSysex.h"

#include <QByteArray>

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
