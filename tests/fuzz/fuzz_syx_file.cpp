// .syx files: the bytes as a file read into a dump, as the programs open
// one, then what they do with a dump they accepted.
#include "FuzzSupport.h"

#include "BulkDump.h"
#include "Motif.h"
#include "MotifSysex.h"

QList<QByteArray> fuzzSeeds()
{
    Motif* m = fuzz::device();
    QList<QByteArray> seeds;
    for (const BulkDump* dump : {static_cast<const BulkDump*>(&m->voiceInit()), static_cast<const BulkDump*>(&m->mixInit()),
                                 static_cast<const BulkDump*>(&m->masterInit())})
        seeds << dump->toBytes();
    MotifSysex header;
    header.prepareBulkHeader(0x0F00);
    MotifSysex footer;
    footer.prepareBulkFooter(0x0F00);
    seeds << header.bytes() + m->voiceInit().at(0)->bytes() + footer.bytes();
    return seeds;
}

VELMORA_FUZZ_HARNESS()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Motif* device = fuzz::device();
    const QString path = fuzz::writeScratch(QStringLiteral("input.syx"), fuzz::bytesOf(data, size));
    BulkDump dump;
    if (!dump.fromFile(path, device))
        return 0;
    // A dump read back from its own bytes is the same dump.
    BulkDump again;
    if (again.fromBytes(dump.toBytes(), device) != dump.count())
        __builtin_trap();
    device->strip(&again);
    for (int i = 0; i < dump.count(); ++i) {
        dump.at(i)->printAnalysis();
        if (dump.at(i)->hasName())
            dump.at(i)->readName(device);
    }
    dump.getSysex(0x407000);
    return 0;
}
