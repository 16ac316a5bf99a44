#include "MidiStreamAssembler.h"
#include "MidiMessage.h"

void MidiStreamAssembler::feed(const unsigned char* bytes, int count)
{
    for (int i = 0; i < count; ++i)
        byte(bytes[i]);
}

void MidiStreamAssembler::reset()
{
    m_sysex.clear();
    m_inSysex = false;
    m_sysexTooLong = false;
    m_status = 0;
    m_have = 0;
    m_need = 0;
}

void MidiStreamAssembler::dropSysex()
{
    ++m_droppedSysex;
    m_sysex.clear();
    m_inSysex = false;
    m_sysexTooLong = false;
    if (m_onDrop)
        m_onDrop();
}

void MidiStreamAssembler::byte(unsigned char b)
{
    if (b >= 0xF8) {
        // Real-time: passes through anything.
        if (MidiMessage::dataLength(b) == 0 && m_onShort)
            m_onShort(QByteArray(1, char(b)));
        return;
    }
    if (m_inSysex) {
        if (b == 0xF7) {
            if (m_sysexTooLong) {
                dropSysex();
                return;
            }
            m_sysex.append(char(b));
            const QByteArray whole = m_sysex;
            m_sysex.clear();
            m_inSysex = false;
            if (m_onSysex)
                m_onSysex(whole);
            return;
        }
        if (b < 0x80) {
            if (m_sysex.size() + 1 >= m_maxSysex) {
                // Keep reading to its end, but keep nothing.
                m_sysexTooLong = true;
                m_sysex.clear();
            } else if (!m_sysexTooLong) {
                m_sysex.append(char(b));
            }
            return;
        }
        // A status byte inside a SysEx: the message was cut.
        dropSysex();
        // and the new status byte is read as such below.
    }
    if (b == 0xF0) {
        m_inSysex = true;
        m_sysexTooLong = false;
        m_sysex.clear();
        m_sysex.append(char(b));
        m_status = 0;
        m_have = 0;
        return;
    }
    if (b >= 0x80) {
        const int n = MidiMessage::dataLength(b);
        if (n < 0) {
            // F7 without a SysEx, undefined F4/F5.
            ++m_strayBytes;
            m_status = 0;
            m_have = 0;
            return;
        }
        m_have = 0;
        m_need = n;
        if (n == 0) {
            // Tune request: system common, clears running status.
            m_status = 0;
            if (m_onShort)
                m_onShort(QByteArray(1, char(b)));
            return;
        }
        m_status = b;
        return;
    }
    // A data byte.
    if (!m_status) {
        ++m_strayBytes;
        return;
    }
    m_data[m_have++] = b;
    if (m_have < m_need)
        return;
    QByteArray message(1, char(m_status));
    message.append(reinterpret_cast<const char*>(m_data), m_need);
    m_have = 0;
    // System common messages do not set running status.
    if (m_status >= 0xF0)
        m_status = 0;
    if (m_onShort)
        m_onShort(message);
}
