/*
 * Describes sampled audio by rate, width and channel count, and derives sample size and display
 * text from them.
 */
#include "AudioFormat.h"

AudioFormat::AudioFormat(double rate, int bits, int channels) : m_sampleRate(rate), m_bits(bits), m_channels(channels) {}

int AudioFormat::bytes() const
{
    // Rounds up to whole bytes: 12 bits give (12 + 7) / 8 = 2.
    return m_bits <= 0 ? 0 : (m_bits + 7) / 8;
}

QString AudioFormat::printMonoStereo() const
{
    switch (m_channels) {
    case 1:
        return QStringLiteral("mono");
    case 2:
        return QStringLiteral("stereo");
    default:
        return QStringLiteral("%1 channels").arg(m_channels);
    }
}

bool AudioFormat::sameFormat(const AudioFormat& other) const
{
    return m_sampleRate == other.m_sampleRate && m_bits == other.m_bits && m_channels == other.m_channels;
}

void AudioFormat::resetFormat()
{
    *this = AudioFormat();
}
