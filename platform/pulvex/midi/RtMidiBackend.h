#pragma once

#include "MidiBackend.h"

#include <future>
#include <memory>

class RtMidiIn;
class RtMidiOut;

// The platform's MIDI system through RtMidi. Automatic picks the system the
// program is built for: on Linux ALSA, and JACK when ALSA cannot start (no
// sequencer device); CoreMIDI on macOS; WinMM on Windows. RtMidi itself does
// not fall back, so each is tried in turn.
class RtMidiBackend : public MidiBackend
{
public:
    enum Api { Automatic, Alsa, Jack, CoreMidi, WinMM };

    explicit RtMidiBackend(Api api = Automatic, const QString& clientName = QStringLiteral("Velmora"));
    ~RtMidiBackend() override;

    Api api() const { return m_api; }
    QString apiName() const override;
    bool isAvailable() const override { return m_available; }
    QString errorString() const override { return m_error; }

    QStringList inputNames() override;
    QStringList outputNames() override;
    std::unique_ptr<MidiInPort> openInput(const QString& name) override;
    std::unique_ptr<MidiOutPort> openOutput(const QString& name) override;
    std::unique_ptr<MidiInPort> createVirtualInput(const QString& name) override;
    std::unique_ptr<MidiOutPort> createVirtualOutput(const QString& name) override;

    // RtMidi's JACK output silently drops messages of this size or more;
    // the port refuses them instead.
    static constexpr int JackMaxMessageSize = 16380;

    // "alsa", "jack", "coremidi", "winmm" or "auto".
    static Api apiFromName(const QString& name);

    // The automatic backend, made on a thread of its own: starting it is
    // mostly waiting (a JACK server that is not there is tried with pauses,
    // one that is there answers in turns), which a program's start spends
    // making other things. Get the backend before the window needs it.
    static std::future<std::unique_ptr<RtMidiBackend>> startAutomatic(const QString& clientName);

private:
    bool tryApi(Api api);

    Api m_api = Automatic;
    QString m_clientName;
    bool m_available = false;
    QString m_error;
    std::unique_ptr<RtMidiIn> m_probeIn;
    std::unique_ptr<RtMidiOut> m_probeOut;
};
