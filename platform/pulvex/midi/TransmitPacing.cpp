/*
 * Turns the chosen link mode into a wait per message and keeps that choice in the profile;
 * fromProfile() bounds the delay it reads, and wireTimeUs() bounds it again because the
 * constructor stores any value.
 */
#include "TransmitPacing.h"
#include "MidiPortManager.h"
#include "Profile.h"

qint64 TransmitPacing::wireTimeUs(qint64 bytes) const
{
    if (bytes <= 0)
        return 0;
    switch (m_mode) {
    // At 320 microseconds a byte, a 10-byte message takes 3200.
    case Cable: return bytes * CableUsPerByte;
    case UsbFullSpeed: return 0;
    case Delay: return qint64(qBound(0, m_delayMs, MaxDelayMs)) * 1000;
    }
    return 0;
}

QStringList TransmitPacing::modeNames()
{
    return {QStringLiteral("MIDI cable (31,250 baud)"), QStringLiteral("USB, full speed"), QStringLiteral("Delay between messages")};
}

QString TransmitPacing::text() const
{
    if (m_mode == Delay)
        return QStringLiteral("%1 ms between messages").arg(m_delayMs);
    // The mode is the index into modeNames(), so that list has to keep the enum's order.
    return modeNames().value(int(m_mode));
}

TransmitPacing TransmitPacing::fromProfile()
{
    const int mode = readProfileInt(MidiPortManager::ProfileSection, QStringLiteral("Link"), Cable);
    const int ms = qBound(0, readProfileInt(MidiPortManager::ProfileSection, QStringLiteral("LinkDelay"), DefaultDelayMs), MaxDelayMs);
    // A value no version wrote falls back to the cable, which every link carries.
    if (mode < Cable || mode > Delay)
        return TransmitPacing(Cable, ms);
    return TransmitPacing(Mode(mode), ms);
}

void TransmitPacing::toProfile() const
{
    writeProfileInt(MidiPortManager::ProfileSection, QStringLiteral("Link"), int(m_mode));
    writeProfileInt(MidiPortManager::ProfileSection, QStringLiteral("LinkDelay"), m_delayMs);
}
