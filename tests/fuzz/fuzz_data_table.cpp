// The instrument data table: any text as a table file loaded by a device,
// then what the panels and the librarian read from it.
#include "FuzzSupport.h"

#include "BankSet.h"
#include "ItemList.h"
#include "MidiDevice.h"

#include <QFile>

QList<QByteArray> fuzzSeeds()
{
    QList<QByteArray> seeds;
    seeds << QByteArray(";MO\r\n[VOICES]\r\nTotal=2\r\nSize=2\r\n0=63,08,USER1\r\n1=63,09,USER2\r\n[USER1]\r\nTotal=128\r\n"
                        "[USER2]\r\nTotal=2\r\n0=Ap:One\r\n1=Ap:Two\r\n");
    seeds << QByteArray("[REVERB_TYPES]\r\nHex=1\r\nTotal=2\r\nSize=2\r\n0=00,00,Off\r\n1=01,43,Canyon\r\n"
                        "[FILTERS]\r\nTotal=2\r\nSize=1\r\n0=0,LPF24D\r\n1=21,thru\r\n"
                        "[CATEGORIES_FULL]\r\nTotal=2\r\nSize=2\r\n0=00,00,--\r\n1=01,01,Ap|Ap:A.PIANO\r\n");
    // The table the instrument object loads, a few sections a seed, so
    // each stays small.
    QFile table(QStringLiteral(":/motif/data/data_MO.ini"));
    if (!table.open(QIODevice::ReadOnly))
        return seeds;
    // Long sections (the arpeggio types, the wave lists) keep their first rows.
    const QList<QByteArray> lines = table.readAll().split('\n');
    QByteArray part;
    int rows = 0;
    for (const QByteArray& line : lines) {
        if (line.startsWith('[')) {
            rows = 0;
            if (part.size() > 2048) {
                seeds << part;
                part.clear();
            }
        }
        if (++rows <= 40)
            part += line + '\n';
    }
    seeds << part;
    return seeds;
}

VELMORA_FUZZ_HARNESS()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text = fuzz::bytesOf(data, size);
    MidiDevice device(QStringLiteral("Fuzz"), 0);
    if (!device.loadIni(fuzz::writeScratch(QStringLiteral("table.ini"), text)))
        return 0;
    for (const QString& name : device.tableNames()) {
        const DeviceTable* t = device.getTable(name);
        for (int i = 0; i < t->count() && i < 256; ++i) {
            t->fullText(i);
            t->indexOf(t->value(i));
            t->indexOf(t->text(i));
        }
        BankSet banks(&device, name);
        const int total = banks.totalPatchesCount();
        // A walk over the first patches is enough; a table may name 8 million.
        int walked = 0;
        for (Patch p = banks.firstPatch(); p.isValid() && walked < 512; p = banks.nextPatch(p), ++walked) {
            device.printPatch(p);
            if (banks.indexOfPatch(p) >= total)
                __builtin_trap();
        }
        ItemList items = ItemList::fromTable(device.getTable(name));
        for (int i = 0; i < items.count(); ++i)
            items.textOf(items.at(i).value);
        device.programCount(name);
    }
    return 0;
}
