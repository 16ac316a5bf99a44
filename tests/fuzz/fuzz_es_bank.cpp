// The native ES bank reader: any bytes as a bank file, and the items of its
// four patch chunks turned into patches as the librarian's import does.
#include "FuzzSupport.h"

#include "Archive.h"
#include "ES_Document.h"
#include "Motif.h"
#include "PatchDump.h"

#include <memory>

namespace {

void be32(QByteArray& b, quint32 v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        b.append(char(v >> shift));
}

QByteArray text(const char* t, int width)
{
    QByteArray b(t);
    b.append(QByteArray(width - b.size(), '\0'));
    return b;
}

// A bank file of the layout the reader expects: two header texts, the
// catalog at 128, then per patch kind its entry chunk and its data chunk.
QByteArray bankFile(const char* header, int items, int itemSize)
{
    const char* kinds[] = {"NVC", "DVC", "PFM", "MST"};
    QByteArray chunks;
    QByteArray catalog;
    const int start = 128 + 384;
    for (const char* kind : kinds) {
        QByteArray entries = QByteArray("E") + kind;
        be32(entries, quint32(32 + 32 * items));
        entries.append(QByteArray(24, '\0'));
        for (int i = 0; i < items; ++i)
            entries.append(text("Entry", 32));
        catalog.append(QByteArray("E") + kind);
        be32(catalog, quint32(start + chunks.size()));
        chunks.append(entries);

        QByteArray data = QByteArray("D") + kind;
        const int itemStart = 44;
        be32(data, quint32(itemStart + items * itemSize));
        data.append(QByteArray(32, '\0'));
        be32(data, quint32(itemStart));
        for (int i = 0; i < items * itemSize; ++i)
            data.append(char(i % 128));
        catalog.append(QByteArray("D") + kind);
        be32(catalog, quint32(start + chunks.size()));
        chunks.append(data);
    }
    catalog.append(QByteArray(384 - catalog.size(), '\0'));
    return text(header, 16) + text("ES bank", 16) + QByteArray(96, '\0') + catalog + chunks;
}

} // namespace

QList<QByteArray> fuzzSeeds()
{
    return {bankFile(" 8E57", 2, 64), bankFile("A0745", 1, 300), bankFile(" 8E24", 3, 16)};
}

VELMORA_FUZZ_HARNESS()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Motif* device = fuzz::device();
    Archive ar(fuzz::bytesOf(data, size));
    ES_Document doc;
    if (!doc.loadDocument(ar))
        return 0;
    const struct {
        const char* chunk;
        int type;
    } kinds[] = {{"DNVC", Motif::NormalVoice}, {"DDVC", Motif::DrumKit}, {"DPFM", Motif::Performance}, {"DMST", Motif::Master}};
    for (const auto& kind : kinds) {
        doc.countEntries(QString::fromLatin1(kind.chunk));
        const ES_Chunk* chunk = doc.getChunk(QString::fromLatin1(kind.chunk));
        if (!chunk)
            continue;
        std::unique_ptr<PatchDump> templateDump(device->createPatchDump(kind.type));
        std::unique_ptr<PatchDump> work(device->createPatchDump(kind.type));
        templateDump->buildInit(doc.model());
        // The first items stand for all: each one goes the same way.
        for (int i = 0; i < chunk->items.size() && i < 8; ++i) {
            work->copyDump(templateDump.get(), device);
            work->fromDataBuffer(chunk->items.at(i));
            work->translateDump(device, nullptr);
            work->name(true);
        }
    }
    return 0;
}
