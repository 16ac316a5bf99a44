#pragma once

#include "AudioWave.h"

#include <QString>

#include <climits>

// A sample of an instrument: a wave with the key and velocity range it
// plays on, its root key, level, pan, tuning and loop.
//
// Levels, pan and tuning follow the instrument's own convention: volume
// 0 to 127 (127 full), pan 0 to 127 (64 centre), coarse and fine tune
// centred on 64 (fine in cents). Loop modes: 0 none, 1 forward, 2 reverse.
class Sample : public AudioWave
{
public:
    enum LoopMode { NoLoop = 0, Loop = 1, Reverse = 2 };

    Sample();

    // The defaults of a new sample, empty audio.
    void clear();

    // Reads a WAV, AIFF or FLAC file (anything libsndfile reads). 8-bit
    // files give 8-bit samples, every other encoding (wider integers and
    // floating point) is delivered as 16-bit, the widest the instrument's
    // uncompressed formats name. Loop points, root key, fine tune and key
    // and velocity ranges come from the file's instrument data (a WAV
    // "smpl" chunk, an AIFF "INST" chunk) when it has any.
    // Gives false, with errorString(), and an empty sample on failure.
    // The decoded audio of both channels together stays within maxBytes:
    // a longer file fails, and tooLarge() tells so.
    bool fromFile(const QString& path, qint64 maxBytes = MaxBytes);
    bool tooLarge() const { return m_tooLarge; }
    // What one sample may hold: a buffer index is an int, so each channel
    // stays well below it.
    static constexpr qint64 MaxChannelBytes = INT_MAX / 2;
    static constexpr qint64 MaxBytes = 2 * MaxChannelBytes;
    // Writes the sample as an audio file, the kind chosen by the
    // extension: ".aif"/".aiff" AIFF, ".flac" FLAC, anything else WAV;
    // integer PCM of the sample's width (32 bits become 24 in FLAC). WAV
    // files also keep the root key, the fine tune and the loop. Writes to a temporary file renamed
    // into place, so a failure leaves an existing file as it was.
    bool toFile(const QString& path) const;

    QString errorString() const { return m_error; }

    int rootKey = 60;
    int highKey = 127;
    int lowKey = 0;
    int highVelocity = 127;
    int lowVelocity = 1;
    int volume = 127;
    int pan = 64;
    int loopMode = NoLoop;
    int start = 0;
    int loopStart = 0;
    int loopEnd = 0;
    int coarseTune = 64;
    int fineTune = 64;

private:
    bool fail(const QString& text);
    mutable QString m_error;
    bool m_tooLarge = false;
};
