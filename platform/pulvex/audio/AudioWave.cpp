/*
 * Resets, measures and checks a wave's channel buffers against its format.
 */
#include "AudioWave.h"

void AudioWave::reset()
{
    resetFormat();
    left.reset();
    right.reset();
}

int AudioWave::sampleLength() const
{
    const int frame = frameSize();
    return frame > 0 ? left.size() / frame : 0;
}

bool AudioWave::isValid() const
{
    // The width is tested before the modulo, so bytes() cannot be 0 there; a NaN rate fails too.
    if (!(m_sampleRate > 0) || m_bits < 8 || m_bits > 32 || left.isEmpty() || left.size() % bytes() != 0)
        return false;
    if (m_channels == 1)
        return right.isEmpty();
    return m_channels == 2 && right.size() == left.size();
}
