// SysEx analysis: any bytes as one message of the instrument, through every
// reading operation the programs use on a received message.
#include "FuzzSupport.h"

#include "BulkDump.h"
#include "Motif.h"
#include "MotifSysex.h"

namespace {

MotifSysex built(void (MotifSysex::*build)(unsigned int), unsigned int code)
{
    MotifSysex m;
    (m.*build)(code);
    return m;
}

} // namespace

QList<QByteArray> fuzzSeeds()
{
    QList<QByteArray> seeds;
    seeds << built(&MotifSysex::prepareBulkHeader, 0x0F00).bytes() << built(&MotifSysex::prepareBulkFooter, 0x0F00).bytes()
          << built(&MotifSysex::prepareBulkRequest, 0x0805).bytes();
    MotifSysex change;
    change.prepareParameterChange(MidiParam(0x361100, 2), 200);
    seeds << change.bytes();
    MotifSysex request;
    request.prepareParameterRequest(MidiParam(0x400043));
    seeds << request.bytes();
    // Every block of the initial patches: names, categories, voice references.
    Motif* m = fuzz::device();
    for (const BulkDump* dump : {static_cast<const BulkDump*>(&m->voiceInit()), static_cast<const BulkDump*>(&m->drumInit()),
                                 static_cast<const BulkDump*>(&m->performanceInit()), static_cast<const BulkDump*>(&m->mixInit()),
                                 static_cast<const BulkDump*>(&m->masterInit())}) {
        for (int i = 0; i < dump->count() && i < 12; ++i)
            seeds << dump->at(i)->bytes();
    }
    return seeds;
}

VELMORA_FUZZ_HARNESS()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Motif* device = fuzz::device();
    MotifSysex m = MotifSysex::fromBytes(fuzz::bytesOf(data, size));
    m.isValid();
    m.isHeader();
    m.isFooter();
    m.hasData();
    m.printAnalysis();
    m.dataToString();
    m.readDataText(0, 10);
    if (m.hasName())
        m.readName(device);
    device->displaySysex(&m);

    unsigned int base = 0;
    unsigned int offset = 0;
    m.getBulkBaseAndOffset(m.address(), base, offset);
    for (int size = 1; size <= 4; ++size) {
        const MidiParam param(m.address() + unsigned(size - 1), size);
        m.getParameterPos(param);
        m.getParameterData(param);
    }
    MidiParam effect(m.address(), 2);
    m.getParameterData(effect);

    // What the editors do with a received block: copy it and move it.
    MotifSysex copy;
    copy.copy(m, 0, -1);
    copy.setAddress(m.address() ^ 0x000100);
    copy.setDataAt(0, 0x7F);
    copy.updateChecksum();
    copy.isValid();
    return 0;
}
