#pragma once

#include <QString>

// The shape of sampled audio: rate, sample width and channel count.
//
// Waves hold their channels in separate buffers (see AudioWave), so a
// frame here is one sample of one channel buffer: frameSize() is the byte
// size of one sample, and a buffer's length in frames is its byte size
// divided by frameSize(). Samples of 9 to 16 bits take two bytes, 17 to
// 24 three and 25 to 32 four.
class AudioFormat
{
public:
    AudioFormat() = default;
    AudioFormat(double rate, int bits, int channels);

    double sampleRate() const { return m_sampleRate; }
    void setSampleRate(double rate) { m_sampleRate = rate; }
    int bits() const { return m_bits; }
    void setBitsPerSample(int bits) { m_bits = bits; }
    int channels() const { return m_channels; }
    void setChannels(int channels) { m_channels = channels; }

    // Bytes of one sample: 0 for a width of 0 or less.
    int bytes() const;
    // Bytes of one frame of one channel buffer.
    int frameSize() const { return bytes(); }
    bool isStereo() const { return m_channels > 1; }
    // "mono", "stereo", or the channel count with " channels".
    QString printMonoStereo() const;

    void setFormat(const AudioFormat& format) { *this = format; }
    const AudioFormat& format() const { return *this; }
    bool sameFormat(const AudioFormat& other) const;

    // 44100 Hz, 16 bits, mono.
    void resetFormat();

protected:
    double m_sampleRate = 44100.0;
    int m_bits = 16;
    int m_channels = 1;
};
