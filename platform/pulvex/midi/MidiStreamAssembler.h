#pragma once

#include <QByteArray>
#include <functional>

// Turns the bytes of a MIDI input, in whatever pieces they come, into whole
// messages: SysEx from F0 to F7, and short messages (with running status).
//
// The wire can carry anything: a SysEx cut by a new status byte is dropped,
// one longer than maxSysexSize() is dropped, stray data bytes are skipped.
// Real-time bytes (F8-FF) may stand anywhere, even inside a SysEx; they are
// delivered at once and do not disturb the message around them.
class MidiStreamAssembler
{
public:
    using Handler = std::function<void(const QByteArray&)>;

    explicit MidiStreamAssembler(int maxSysexSize = DefaultMaxSysexSize) : m_maxSysex(maxSysexSize) {}

    void setSysexHandler(Handler handler) { m_onSysex = std::move(handler); }
    void setShortHandler(Handler handler) { m_onShort = std::move(handler); }
    // Told of every SysEx thrown away.
    void setDropHandler(std::function<void()> handler) { m_onDrop = std::move(handler); }

    void feed(const QByteArray& bytes) { feed(reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size())); }
    void feed(const unsigned char* bytes, int count);
    // Forgets a message in progress (a port closed or reopened).
    void reset();

    int maxSysexSize() const { return m_maxSysex; }
    // Messages thrown away so far: SysEx cut short or too long, stray bytes.
    int droppedSysex() const { return m_droppedSysex; }
    int strayBytes() const { return m_strayBytes; }

    static constexpr int DefaultMaxSysexSize = 65536;

private:
    void byte(unsigned char b);
    void dropSysex();

    Handler m_onSysex;
    Handler m_onShort;
    std::function<void()> m_onDrop;
    int m_maxSysex;
    QByteArray m_sysex;
    bool m_inSysex = false;
    bool m_sysexTooLong = false;
    unsigned char m_status = 0; // running status, 0 when none
    unsigned char m_data[2] = {0, 0};
    int m_have = 0;
    int m_need = 0;
    int m_droppedSysex = 0;
    int m_strayBytes = 0;
};
