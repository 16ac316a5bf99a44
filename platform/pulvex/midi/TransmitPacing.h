#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// How fast messages may follow each other to the instrument: the link the
// user has between the computer and the instrument. After each message the
// device waits until the link has carried it (MidiDevice::waitTransmit).
//
// - Cable: a 5-pin MIDI cable, 31,250 baud with 10 bits a byte (start, 8
//   data bits, stop): 320 microseconds a byte. Every link is at least this
//   fast, so it is the safe default.
// - UsbFullSpeed: the instrument's own USB port; the wait is nothing.
// - Delay: a fixed number of milliseconds after every message, whatever
//   its size, for links of other speeds.
class TransmitPacing
{
public:
    enum Mode { Cable = 0, UsbFullSpeed = 1, Delay = 2 };

    constexpr TransmitPacing() = default;
    constexpr explicit TransmitPacing(Mode mode, int delayMs = DefaultDelayMs) : m_mode(mode), m_delayMs(delayMs) {}
    static constexpr TransmitPacing cable() { return TransmitPacing(Cable); }
    static constexpr TransmitPacing usb() { return TransmitPacing(UsbFullSpeed); }
    static constexpr TransmitPacing delay(int ms) { return TransmitPacing(Delay, ms); }

    Mode mode() const { return m_mode; }
    // The delay of the Delay mode (kept while another mode is chosen).
    int delayMs() const { return m_delayMs; }

    // Microseconds the link is busy with a message of that many bytes.
    qint64 wireTimeUs(qint64 bytes) const;

    // The choices as the MIDI setup offers them, in Mode order.
    static QStringList modeNames();
    QString text() const;

    // Profile section "MIDI", keys "Link" (the mode) and "LinkDelay" (ms).
    static TransmitPacing fromProfile();
    void toProfile() const;

    bool operator==(const TransmitPacing& o) const { return m_mode == o.m_mode && m_delayMs == o.m_delayMs; }

    static constexpr int CableBaud = 31250;
    static constexpr int BitsPerByte = 10;
    static constexpr qint64 CableUsPerByte = 1000000LL * BitsPerByte / CableBaud; // 320
    static constexpr int DefaultDelayMs = 10;
    static constexpr int MaxDelayMs = 1000;

private:
    Mode m_mode = Cable;
    int m_delayMs = DefaultDelayMs;
};
