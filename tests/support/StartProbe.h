#pragma once

// What the start probes share: a program's real start-up run against the
// emulated MO on in-process MIDI ports, reporting on standard output.
#include "LoopbackBackend.h"
#include "MoEmulator.h"

#include <QString>
#include <cstdio>
#include <memory>

namespace StartProbe {

// One line of the probe's report, at once.
inline void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// The offscreen platform unless the caller chose one.
inline void useOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The emulated MO on the ports the program's profile names.
struct Instrument {
    Instrument()
    {
        in = midi.createVirtualInput(QStringLiteral("MO Emulator In"));
        out = midi.createVirtualOutput(QStringLiteral("MO Emulator Out"));
        mo.attach(in.get(), out.get());
    }
    LoopbackBackend midi;
    MoEmulator mo;
    std::unique_ptr<MidiInPort> in;
    std::unique_ptr<MidiOutPort> out;
};

} // namespace StartProbe
