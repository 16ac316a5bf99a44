#pragma once

#include "AudioFormat.h"
#include "Buffer.h"

// Sampled audio: a format and the raw bytes of the left and the right
// channel, each channel in a buffer of its own. A mono wave has an empty
// right buffer. The bytes are signed little-endian PCM of the format's
// width, as Sample delivers them; the wave itself never converts them.
class AudioWave : public AudioFormat
{
public:
    AudioWave() = default;
    explicit AudioWave(const AudioFormat& format) : AudioFormat(format) {}

    // The default format and empty buffers.
    void reset();

    // Frames of the held data, counted in the left buffer.
    int sampleLength() const;
    // Bytes of the held data, both channels.
    int totalSize() const { return left.size() + right.size(); }
    bool isEmpty() const { return left.isEmpty(); }

    // Playable audio: a positive rate, 8 to 32 bits, one channel with an
    // empty right buffer or two with buffers of one size, and a left
    // buffer of whole samples holding at least one.
    bool isValid() const;

    Buffer left;
    Buffer right;
};
