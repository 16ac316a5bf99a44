#pragma once

#include "AudioWave.h"

#include <memory>

// An audio output. play() takes its own copy of the wave, so the caller
// may change or delete the wave while it sounds.
class AudioOutPort
{
public:
    virtual ~AudioOutPort();

    virtual bool isPlaying() const = 0;
    // Plays wave from frame start and repeats loopStart to loopEnd; -1 for
    // both loop positions plays to the end once.
    virtual void play(const AudioWave& wave, int start, int loopStart, int loopEnd) = 0;
    virtual void stop() = 0;
};

// The output of a machine without sound: it keeps the wave it was handed
// and counts as playing from play() until stop(), but makes no sound.
class NullAudioOutPort : public AudioOutPort
{
public:
    bool isPlaying() const override { return m_playing; }
    void play(const AudioWave& wave, int start, int loopStart, int loopEnd) override;
    void stop() override;

    const AudioWave& wave() const { return m_wave; }
    int start() const { return m_start; }
    int loopStart() const { return m_loopStart; }
    int loopEnd() const { return m_loopEnd; }

private:
    AudioWave m_wave;
    bool m_playing = false;
    int m_start = 0;
    int m_loopStart = -1;
    int m_loopEnd = -1;
};

// The audio device the program plays through. Without a port of its own
// it plays into a NullAudioOutPort.
class AudioDevice
{
public:
    AudioDevice();
    explicit AudioDevice(std::unique_ptr<AudioOutPort> port);
    ~AudioDevice();

    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    AudioOutPort* out() const { return m_out.get(); }

private:
    std::unique_ptr<AudioOutPort> m_out;
};
