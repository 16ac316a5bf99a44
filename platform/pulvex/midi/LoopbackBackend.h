#pragma once

#include "MidiBackend.h"
#include "QueuedMidiInPort.h"

#include <memory>

// MIDI inside the process: named cables. What an output port sends on a
// cable arrives at every input port open on the same cable, queued to the
// Qt thread like the bytes of a real MIDI system. Tests and the emulated
// instrument use it; the chunk size splits messages into pieces, as some
// drivers deliver them.
class LoopbackBackend : public MidiBackend
{
public:
    LoopbackBackend();
    ~LoopbackBackend() override;

    void addCable(const QString& name);
    QStringList cables() const;
    // Bytes per piece on delivery (0: whole messages).
    void setChunkSize(int bytes);
    // The output ports take that many more messages, then refuse every
    // one, as a MIDI system that stopped taking data (-1: never refuse).
    void refuseSendsAfter(int messages);

    QString apiName() const override { return QStringLiteral("Loopback"); }
    bool isAvailable() const override { return true; }
    QString errorString() const override { return QString(); }
    QStringList inputNames() override { return cables(); }
    QStringList outputNames() override { return cables(); }
    std::unique_ptr<MidiInPort> openInput(const QString& name) override;
    std::unique_ptr<MidiOutPort> openOutput(const QString& name) override;
    std::unique_ptr<MidiInPort> createVirtualInput(const QString& name) override;
    std::unique_ptr<MidiOutPort> createVirtualOutput(const QString& name) override;

    struct Hub;

private:
    std::shared_ptr<Hub> m_hub;
};
