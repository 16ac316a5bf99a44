// The MIDI stream reassembler: input bytes cut into pieces the way a port
// delivers them, every whole message parsed as the instrument's.
#include "FuzzSupport.h"

#include "Motif.h"
#include "MotifSysex.h"
#include "MidiStreamAssembler.h"

#include <memory>

QList<QByteArray> fuzzSeeds()
{
    MotifSysex header;
    header.prepareBulkHeader(0x0F00);
    MotifSysex footer;
    footer.prepareBulkFooter(0x0F00);
    MotifSysex change;
    change.prepareParameterChange(MidiParam(0x0A0001), 1);
    const QByteArray noteOn("\x90\x3C\x64", 3);
    const QByteArray running("\x3E\x64\x40\x00", 4);
    const QByteArray clock("\xF8", 1);

    QList<QByteArray> seeds;
    // The first byte chooses the piece sizes.
    seeds << QByteArray(1, 0) + header.bytes() + fuzz::device()->voiceInit().at(0)->bytes() + footer.bytes();
    seeds << QByteArray(1, 3) + noteOn + running + clock + change.bytes();
    QByteArray interrupted = header.bytes();
    interrupted.insert(4, clock);
    seeds << QByteArray(1, 7) + interrupted + QByteArray("\xF0\x43\x10\x90\x40\x40", 6) + change.bytes();
    return seeds;
}

VELMORA_FUZZ_HARNESS()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int piece = 1 + data[0] % 17;
    Motif* device = fuzz::device();
    // Small enough that long messages reach the limit.
    MidiStreamAssembler assembler(1024);
    int messages = 0;
    assembler.setSysexHandler([&](const QByteArray& bytes) {
        std::unique_ptr<Sysex> m(device->createSysex());
        m->setBytes(bytes);
        m->printAnalysis();
        m->isValid();
        if (m->hasName())
            m->readName(device);
        ++messages;
    });
    assembler.setShortHandler([&](const QByteArray& bytes) { messages += bytes.size() > 0 ? 1 : 0; });
    assembler.setDropHandler([] {});
    for (size_t at = 1; at < size; at += size_t(piece)) {
        const int n = int(qMin(size - at, size_t(piece)));
        assembler.feed(data + at, n);
    }
    assembler.reset();
    return 0;
}
