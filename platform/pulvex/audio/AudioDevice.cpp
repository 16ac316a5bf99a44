/*
 * Provides the device's output port and a silent port that records the latest play() request.
 */
#include "AudioDevice.h"

AudioOutPort::~AudioOutPort() = default;

void NullAudioOutPort::play(const AudioWave& wave, int start, int loopStart, int loopEnd)
{
    m_wave = wave;
    m_start = start;
    m_loopStart = loopStart;
    m_loopEnd = loopEnd;
    m_playing = true;
}

void NullAudioOutPort::stop()
{
    m_playing = false;
}

AudioDevice::AudioDevice() : m_out(std::make_unique<NullAudioOutPort>()) {}

// A null port is replaced by the silent one, so out() is not null.
AudioDevice::AudioDevice(std::unique_ptr<AudioOutPort> port) : m_out(port ? std::move(port) : std::make_unique<NullAudioOutPort>()) {}

AudioDevice::~AudioDevice() = default;
