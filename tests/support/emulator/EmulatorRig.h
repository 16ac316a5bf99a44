#pragma once

#include "Clock.h"
#include "LoopbackBackend.h"
#include "MidiDevice.h"
#include "MidiPortManager.h"
#include "MoEmulator.h"

#include <QCoreApplication>
#include <memory>

// A device and an emulated MO joined by in-process MIDI cables. The device
// sends on "MO Emulator In" and listens on "MO Emulator Out", through the
// same queued input path as real ports. With a clock the cables are 5-pin
// MIDI cables, as the device's default link: the emulator receives and
// answers at 31,250 baud and reports what arrives faster than it can take.
class EmulatorRig
{
public:
    static inline const QString ToInstrument = QStringLiteral("MO Emulator In");
    static inline const QString FromInstrument = QStringLiteral("MO Emulator Out");

    // With a clock the emulator's replies are jobs on it (pacing, delays);
    // without one they go out at once.
    EmulatorRig(MidiDevice& device, VirtualClock* clock, MoEmulator::Model model = MoEmulator::MO6)
        : emulator(model), ports(&device, &backend), m_device(device)
    {
        emulatorIn = backend.createVirtualInput(ToInstrument);
        emulatorOut = backend.createVirtualOutput(FromInstrument);
        emulator.attach(emulatorIn.get(), emulatorOut.get());
        if (clock) {
            emulator.useClock(*clock);
            emulator.setWireRate(MoEmulator::CableRate);
        }
        ports.open(FromInstrument, ToInstrument);
        // The device's port list, as the programs give it theirs: the MIDI
        // setup and Autoconnect work on these cables.
        device.setPortManager(&ports);
    }
    ~EmulatorRig()
    {
        if (m_device.portManager() == &ports)
            m_device.setPortManager(nullptr);
    }
    EmulatorRig(const EmulatorRig&) = delete;
    EmulatorRig& operator=(const EmulatorRig&) = delete;

    // Lets everything queued on the cables and due on the clock happen.
    static void settle(int ms = 0)
    {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            Clock::instance().waitFor(ms, [] { return false; });
            ms = 0;
        }
    }

    // What reached the instrument since the last call, once everything
    // queued has happened.
    QList<QByteArray> wire()
    {
        settle();
        // Traffic the emulator was told to forget starts again from nothing.
        if (m_seen > emulator.received.size())
            m_seen = 0;
        QList<QByteArray> out = emulator.received.mid(m_seen);
        m_seen = emulator.received.size();
        return out;
    }
    // Takes what reached the instrument so far as seen: the next wire()
    // starts after it.
    void forget() { m_seen = emulator.received.size(); }

    LoopbackBackend backend;
    MoEmulator emulator;
    std::unique_ptr<MidiInPort> emulatorIn;
    std::unique_ptr<MidiOutPort> emulatorOut;
    MidiPortManager ports;

private:
    MidiDevice& m_device;
    qsizetype m_seen = 0;
};
