// The ES bank file reader against synthetic bank files: a builder writes a
// valid file from a description, and damaged variants of it (cut short,
// wrong magic, counts and offsets pointing outside the file) must be
// refused with an error text, never read outside the file.
#include "Archive.h"
#include "ES_Document.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>

namespace {

struct ChunkDesc {
    enum Kind { Data, Entries, Plain };
    Kind kind = Plain;
    QByteArray catalogId;
    QByteArray fileId;     // the id written at the chunk; empty: the catalog's
    int count = 0;         // items of a data chunk, entries of an entry chunk
    int itemSize = 0;
    int remainder = 0;     // spare bytes at the end of a data chunk
    int itemStart = 44;
    qint64 sizeField = -1; // the size written; -1: the real one
};

ChunkDesc data(const char* id, int items, int itemSize, int remainder = 0)
{
    ChunkDesc d;
    d.kind = ChunkDesc::Data;
    d.catalogId = id;
    d.count = items;
    d.itemSize = itemSize;
    d.remainder = remainder;
    return d;
}

ChunkDesc entries(const char* id, int n)
{
    ChunkDesc d;
    d.kind = ChunkDesc::Entries;
    d.catalogId = id;
    d.count = n;
    return d;
}

ChunkDesc plain(const char* id, int payload)
{
    ChunkDesc d;
    d.catalogId = id;
    d.count = payload;
    return d;
}

// Byte j of item i of the k-th chunk of a description.
char itemByte(int k, int i, int j)
{
    return char((k * 31 + i * 7 + j) & 0x7F);
}

QByteArray expectedItem(int k, int i, int size)
{
    QByteArray out(size, '\0');
    for (int j = 0; j < size; ++j)
        out[j] = itemByte(k, i, j);
    return out;
}

void put32(QByteArray& bytes, qint64 at, quint32 v)
{
    for (int b = 0; b < 4; ++b)
        bytes[at + b] = char((v >> (24 - 8 * b)) & 0xFF);
}

QByteArray text(const QByteArray& s, int n)
{
    QByteArray out = s.left(n);
    out.append(QByteArray(n - out.size(), '\0'));
    return out;
}

struct BankFile {
    QByteArray bytes;
    QList<qint64> chunkAt; // file position of each described chunk
    static qint64 slotAt(int slot) { return 128 + 8 * slot; }
};

// A bank file: the header, the catalog with one slot per described chunk
// (in order), then the chunks back to back in the same order.
BankFile makeBankFile(const QList<ChunkDesc>& chunks, const QByteArray& header1 = " 8E57 MO TEST", const QByteArray& header2 = "Ver 1.00")
{
    BankFile f;
    f.bytes = text(header1, 16) + text(header2, 16) + QByteArray(96, 'x') + QByteArray(384, '\0');
    for (int k = 0; k < chunks.size(); ++k) {
        const ChunkDesc& c = chunks.at(k);
        const qint64 at = f.bytes.size();
        f.chunkAt.append(at);
        QByteArray body;
        if (c.kind == ChunkDesc::Data) {
            body = QByteArray(32, '\0');
            QByteArray start(4, '\0');
            put32(start, 0, quint32(c.itemStart));
            body += start;
            body.append(QByteArray(qMax(0, c.itemStart - 44), '\0'));
            for (int i = 0; i < c.count; ++i)
                body += expectedItem(k, i, c.itemSize);
            body.append(QByteArray(c.remainder, 'r'));
        } else if (c.kind == ChunkDesc::Entries) {
            body = QByteArray(24, 'h') + QByteArray(32 * c.count, 'e');
        } else {
            body = QByteArray(c.count, 'p');
        }
        QByteArray head = text(c.fileId.isEmpty() ? c.catalogId : c.fileId, 4) + QByteArray(4, '\0');
        put32(head, 4, c.sizeField >= 0 ? quint32(c.sizeField) : quint32(8 + body.size()));
        f.bytes += head + body;
        const qint64 slot = BankFile::slotAt(k);
        f.bytes.replace(slot, 4, text(c.catalogId, 4));
        put32(f.bytes, slot + 4, quint32(at));
    }
    return f;
}

bool load(ES_Document& doc, const QByteArray& bytes)
{
    Archive ar(bytes);
    return doc.loadDocument(ar);
}

void expectEmpty(const ES_Document& doc)
{
    EXPECT_TRUE(doc.chunks().isEmpty());
    EXPECT_TRUE(doc.model().isEmpty());
    EXPECT_EQ(doc.getChunk(QStringLiteral("DNVC")), nullptr);
}

// A file with every kind of chunk; its last chunk's items end the file, so
// a cut anywhere loses bytes the reader needs.
QList<ChunkDesc> fullDescription()
{
    return {
        entries("ENVC", 3),
        data("DNVC", 3, 12, 2),
        plain("DWFM", 40),
        entries("EWFM", 1),
        data("DPFM", 2, 10),   // no entry chunk
        data("DMST", 2, 10),
        entries("EMST", 0),    // no entries
        data("DDVC", 2, 20),
        entries("EDVC", 2),    // after its data chunk
        data("DVCX", 4, 6),    // no remainder, last in the file
        entries("EVCX", 4),
    };
}

} // namespace

TEST(ES_Document, ReadsCatalogChunksAndItems)
{
    const QList<ChunkDesc> desc = fullDescription();
    // The last chunk in the file holds items up to its end.
    QList<ChunkDesc> ordered = desc;
    ordered.move(ordered.size() - 2, ordered.size() - 1);
    const BankFile f = makeBankFile(ordered);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bank.w7a"));
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(f.bytes);
    }
    ES_Document doc;
    EXPECT_TRUE(doc.model().isEmpty());
    ASSERT_TRUE(doc.loadFile(path)) << doc.errorText().toStdString();
    EXPECT_EQ(doc.model(), QStringLiteral("Motif ES"));
    EXPECT_EQ(doc.headerText1(), QStringLiteral(" 8E57 MO TEST"));
    EXPECT_EQ(doc.headerText2(), QStringLiteral("Ver 1.00"));

    ASSERT_EQ(doc.chunks().size(), ordered.size());
    for (int k = 0; k < ordered.size(); ++k) {
        const ES_Chunk* c = doc.chunks().at(k);
        EXPECT_EQ(c->id, QString::fromLatin1(ordered.at(k).catalogId));
        EXPECT_EQ(c->offset, quint32(f.chunkAt.at(k)));
        const qint64 end = k + 1 < ordered.size() ? f.chunkAt.at(k + 1) : f.bytes.size();
        EXPECT_EQ(qint64(c->size), end - f.chunkAt.at(k)) << c->id.toStdString();
    }

    struct Expect {
        const char* id;
        int items;
        int itemSize;
    };
    const Expect expects[] = {
        {"DNVC", 3, 12}, {"DWFM", 0, 0}, {"DPFM", 0, 0}, {"DMST", 0, 0}, {"DDVC", 2, 20}, {"DVCX", 4, 6},
        {"ENVC", 0, 0}, {"EDVC", 0, 0},
    };
    for (const Expect& e : expects) {
        const QString id = QString::fromLatin1(e.id);
        const ES_Chunk* c = doc.getChunk(id);
        ASSERT_NE(c, nullptr) << e.id;
        const int k = int(doc.chunks().indexOf(const_cast<ES_Chunk*>(c)));
        ASSERT_EQ(c->items.size(), e.items) << e.id;
        for (int i = 0; i < e.items; ++i)
            EXPECT_EQ(c->items.at(i)->bytes(), expectedItem(k, i, e.itemSize)) << e.id << " item " << i;
    }
    EXPECT_EQ(doc.countEntries(QStringLiteral("DNVC")), 3);
    EXPECT_EQ(doc.countEntries(QStringLiteral("DDVC")), 2);
    EXPECT_EQ(doc.countEntries(QStringLiteral("DPFM")), 0);
    EXPECT_EQ(doc.countEntries(QStringLiteral("DMST")), 0);
    EXPECT_EQ(doc.countEntries(QString()), 0);
    EXPECT_EQ(doc.getChunk(QStringLiteral("dnvc")), nullptr);
    EXPECT_EQ(doc.getChunk(QStringLiteral("DNV")), nullptr);

    doc.clearDocument();
    EXPECT_TRUE(doc.chunks().isEmpty());
    EXPECT_EQ(doc.getChunk(QStringLiteral("DNVC")), nullptr);

    // The reader leaves files alone.
    Archive store;
    EXPECT_TRUE(doc.storeDocument(store));
    EXPECT_TRUE(store.bytes().isEmpty());
}

TEST(ES_Document, ModelFromTheFirstHeaderText)
{
    struct Case {
        const char* header;
        const char* model;
    };
    const Case cases[] = {
        {"A0745 MOTIF ES", "Motif ES"},
        {" 8E57", "Motif ES"},
        {" 8E24 S90ES", "S90 ES"},
        {"a0745 MOTIF ES", nullptr},
        {" 8e57", nullptr},
        {"8E24", nullptr},
        {"", nullptr},
        {"YAMAHA-YSFC", nullptr},
    };
    for (const Case& c : cases) {
        ES_Document doc;
        const bool ok = load(doc, makeBankFile({}, c.header).bytes);
        if (c.model) {
            EXPECT_TRUE(ok) << c.header;
            EXPECT_EQ(doc.model(), QString::fromLatin1(c.model)) << c.header;
            EXPECT_TRUE(doc.chunks().isEmpty()); // an empty catalog
            EXPECT_TRUE(doc.errorText().isEmpty());
        } else {
            EXPECT_FALSE(ok) << c.header;
            EXPECT_EQ(doc.errorText(), QStringLiteral("Unknown format")) << c.header;
            expectEmpty(doc);
        }
    }
}

TEST(ES_Document, ItemCountFollowsTheEntryChunkSize)
{
    struct Case {
        qint64 entrySize;
        int expected; // countEntries
    };
    const Case cases[] = {{0, -1}, {1, 0}, {32, 0}, {63, 0}, {64, 1}, {95, 1}, {96, 2}};
    for (const Case& c : cases) {
        ChunkDesc e = entries("ENVC", 0);
        e.sizeField = c.entrySize;
        // Bytes after the entry chunk, so that the file holds what its size says.
        const BankFile f = makeBankFile({data("DNVC", 2, 8, 1), e, plain("SPAR", 100)});
        ES_Document doc;
        ASSERT_TRUE(load(doc, f.bytes)) << c.entrySize << doc.errorText().toStdString();
        EXPECT_EQ(doc.countEntries(QStringLiteral("DNVC")), c.expected) << c.entrySize;
        const ES_Chunk* d = doc.getChunk(QStringLiteral("DNVC"));
        ASSERT_NE(d, nullptr);
        const int n = qMax(0, c.expected);
        ASSERT_EQ(d->items.size(), n) << c.entrySize;
        // The items share the area after the item start; what does not
        // divide evenly belongs to no item.
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(d->items.at(i)->size(), 17 / n);
    }

    // A full bank of 128 entries.
    const BankFile f = makeBankFile({entries("ENVC", 128), data("DNVC", 128, 3)});
    ES_Document doc;
    ASSERT_TRUE(load(doc, f.bytes));
    ASSERT_EQ(doc.getChunk(QStringLiteral("DNVC"))->items.size(), 128);
    EXPECT_EQ(doc.getChunk(QStringLiteral("DNVC"))->items.at(127)->bytes(), expectedItem(1, 127, 3));
}

TEST(ES_Document, ItemStartIsRelativeToTheChunk)
{
    ChunkDesc d = data("DDVC", 3, 5, 2);
    d.itemStart = 64;
    const BankFile f = makeBankFile({d, entries("EDVC", 3)});
    ES_Document doc;
    ASSERT_TRUE(load(doc, f.bytes));
    const ES_Chunk* c = doc.getChunk(QStringLiteral("DDVC"));
    ASSERT_EQ(c->items.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(c->items.at(i)->bytes(), expectedItem(0, i, 5));
}

TEST(ES_Document, CatalogIdsAndTheIdsAtTheChunks)
{
    // Two slots with the same id: the first one is found.
    {
        const BankFile f = makeBankFile({entries("ENVC", 2), data("DNVC", 2, 4), data("DNVC", 2, 9)});
        ES_Document doc;
        ASSERT_TRUE(load(doc, f.bytes));
        ASSERT_EQ(doc.chunks().size(), 3);
        EXPECT_EQ(doc.getChunk(QStringLiteral("DNVC")), doc.chunks().at(1));
        EXPECT_EQ(doc.getChunk(QStringLiteral("DNVC"))->items.at(0)->size(), 4);
        EXPECT_EQ(doc.chunks().at(2)->items.at(0)->size(), 9);
    }
    // The id at the chunk decides whether it is split, and which entry
    // chunk counts; the chunk keeps the catalog's id.
    {
        ChunkDesc renamed = data("XNVC", 2, 6);
        renamed.fileId = "DNVC";
        ChunkDesc notData = data("DPFM", 2, 6);
        notData.fileId = "QPFM";
        ChunkDesc waves = data("DXYZ", 2, 6);
        waves.fileId = "DWFM";
        const BankFile f = makeBankFile({renamed, entries("ENVC", 2), notData, entries("EPFM", 2), waves, entries("EXYZ", 2), entries("EWFM", 2)});
        ES_Document doc;
        ASSERT_TRUE(load(doc, f.bytes));
        EXPECT_EQ(doc.getChunk(QStringLiteral("DNVC")), nullptr);
        ASSERT_NE(doc.getChunk(QStringLiteral("XNVC")), nullptr);
        EXPECT_EQ(doc.getChunk(QStringLiteral("XNVC"))->items.size(), 2);
        EXPECT_TRUE(doc.getChunk(QStringLiteral("DPFM"))->items.isEmpty());
        EXPECT_TRUE(doc.getChunk(QStringLiteral("DXYZ"))->items.isEmpty());
    }
}

TEST(ES_Document, EveryCutRefusesTheFile)
{
    QList<ChunkDesc> desc = fullDescription();
    desc.move(desc.size() - 2, desc.size() - 1);
    const QByteArray whole = makeBankFile(desc).bytes;
    ES_Document doc;
    ASSERT_TRUE(load(doc, whole));
    for (int cut = 0; cut < whole.size(); ++cut) {
        ASSERT_FALSE(load(doc, whole.left(cut))) << "cut at " << cut;
        ASSERT_FALSE(doc.errorText().isEmpty()) << "cut at " << cut;
        expectEmpty(doc);
    }

    // The same through the file path, which the librarian uses.
    QTemporaryDir dir;
    for (int cut : {0, 20, 200, 511, 700, int(whole.size()) - 1}) {
        const QString path = dir.filePath(QStringLiteral("cut%1.w7a").arg(cut));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(whole.left(cut));
        out.close();
        EXPECT_FALSE(doc.loadFile(path)) << cut;
        EXPECT_FALSE(doc.errorText().isEmpty()) << cut;
        expectEmpty(doc);
    }
}

TEST(ES_Document, DamagedFieldsAreRefused)
{
    // ENVC (slot 0, chunk 0) and DNVC (slot 1, chunk 1) with three items of
    // eight bytes, and a DWFM chunk after them.
    const QList<ChunkDesc> desc = {entries("ENVC", 3), data("DNVC", 3, 8), plain("DWFM", 16)};
    const BankFile f = makeBankFile(desc);
    const qint64 envc = f.chunkAt.at(0), dnvc = f.chunkAt.at(1), dnvcSize = 44 + 24;
    const qint64 length = f.bytes.size();

    struct Case {
        const char* name;
        std::function<void(QByteArray&)> damage;
        bool loads;
        const char* error; // part of the error text
    };
    const Case cases[] = {
        {"intact", [](QByteArray&) {}, true, ""},
        {"wrong magic", [](QByteArray& b) { b.replace(0, 5, "YSFC!"); }, false, "Unknown format"},
        {"chunk offset at the end", [&](QByteArray& b) { put32(b, BankFile::slotAt(1) + 4, quint32(length)); }, false, "outside"},
        {"chunk offset huge", [&](QByteArray& b) { put32(b, BankFile::slotAt(2) + 4, 0xFFFFFFFFu); }, false, "outside"},
        {"huge entry count", [&](QByteArray& b) { put32(b, envc + 4, 0xFFFFFFFFu); }, false, "DNVC"},
        {"more entries than bytes", [&](QByteArray& b) { put32(b, envc + 4, quint32(32 + 32 * 25)); }, false, "DNVC"},
        {"entry chunk past the end", [&](QByteArray& b) { put32(b, envc + 4, quint32(length - envc + 32)); }, false, "more than the file holds"},
        {"every slot names the patches", [&](QByteArray& b) {
             for (int slot = 2; slot < 48; ++slot) {
                 b.replace(BankFile::slotAt(slot), 4, "DNVC");
                 put32(b, BankFile::slotAt(slot) + 4, quint32(dnvc));
             }
         }, false, "shares its items"},
        {"two slots name the patches", [&](QByteArray& b) {
             b.replace(BankFile::slotAt(2), 4, "DXVC");
             put32(b, BankFile::slotAt(2) + 4, quint32(dnvc));
         }, false, "shares its items"},
        {"item start beyond size", [&](QByteArray& b) { put32(b, dnvc + 40, quint32(dnvcSize + 1)); }, false, "beyond"},
        {"item start huge", [&](QByteArray& b) { put32(b, dnvc + 40, 0xFFFFFFF0u); }, false, "beyond"},
        {"item start at size", [&](QByteArray& b) { put32(b, dnvc + 40, quint32(dnvcSize)); }, false, "DNVC"},
        {"chunk size huge", [&](QByteArray& b) { put32(b, dnvc + 4, 0xFFFFFFFFu); }, false, "past the end"},
        {"chunk size below item start", [&](QByteArray& b) { put32(b, dnvc + 4, 10); }, false, "beyond"},
        {"zero entries", [&](QByteArray& b) { put32(b, envc + 4, 32); }, true, ""},
        {"entry size zero", [&](QByteArray& b) { put32(b, envc + 4, 0); }, true, ""},
        {"waveform chunk size huge", [&](QByteArray& b) { put32(b, f.chunkAt.at(2) + 4, 0xFFFFFFFFu); }, true, ""},
        {"empty catalog", [](QByteArray& b) { b.replace(128, 384, QByteArray(384, '\0')); }, true, ""},
    };
    for (const Case& c : cases) {
        QByteArray bytes = f.bytes;
        c.damage(bytes);
        ES_Document doc;
        const bool ok = load(doc, bytes);
        EXPECT_EQ(ok, c.loads) << c.name << ": " << doc.errorText().toStdString();
        if (!c.loads) {
            EXPECT_TRUE(doc.errorText().contains(QString::fromLatin1(c.error))) << c.name << ": " << doc.errorText().toStdString();
            expectEmpty(doc);
        } else {
            EXPECT_TRUE(doc.errorText().isEmpty()) << c.name;
        }
    }

    // What the loading variants hold.
    QByteArray zero = f.bytes;
    put32(zero, envc + 4, 32);
    ES_Document doc;
    ASSERT_TRUE(load(doc, zero));
    EXPECT_EQ(doc.countEntries(QStringLiteral("DNVC")), 0);
    EXPECT_TRUE(doc.getChunk(QStringLiteral("DNVC"))->items.isEmpty());
    ASSERT_TRUE(load(doc, f.bytes));
    EXPECT_EQ(doc.getChunk(QStringLiteral("DNVC"))->items.size(), 3);
}

TEST(ES_Document, PatchCountsAreBoundedByWhatABankFileHolds)
{
    // Four full banks load; one patch more is refused, however well the
    // counts agree with the file.
    for (int n : {ES_Document::MaxItems, ES_Document::MaxItems + 1}) {
        const BankFile f = makeBankFile({entries("ENVC", n), data("DNVC", n, 2)});
        ES_Document doc;
        const bool ok = load(doc, f.bytes);
        EXPECT_EQ(ok, n <= ES_Document::MaxItems) << n << ": " << doc.errorText().toStdString();
        if (ok) {
            EXPECT_EQ(doc.getChunk(QStringLiteral("DNVC"))->items.size(), n);
        } else {
            EXPECT_TRUE(doc.errorText().contains(QStringLiteral("at most %1").arg(ES_Document::MaxItems))) << doc.errorText().toStdString();
            expectEmpty(doc);
        }
    }

    // A small file whose entry chunk claims an entry for every byte of a
    // data chunk, in every catalog slot: once a few hundred thousand
    // one-byte patches. Refused, and nothing of it is kept.
    {
        BankFile f = makeBankFile({entries("ENVC", 4), data("DNVC", 4, 50000)});
        put32(f.bytes, f.chunkAt.at(0) + 4, quint32(32 + 32 * 200000));
        ES_Document doc;
        EXPECT_FALSE(load(doc, f.bytes));
        EXPECT_TRUE(doc.errorText().contains(QStringLiteral("more than the file holds"))) << doc.errorText().toStdString();
        expectEmpty(doc);
    }

    // More patch data than a bank file holds, spread over several chunks
    // that each hold an allowed number of patches.
    {
        const int itemSize = int(ES_Document::MaxItemBytes / ES_Document::MaxItems / 2) + 1;
        const BankFile f = makeBankFile({entries("ENVC", ES_Document::MaxItems), data("DNVC", ES_Document::MaxItems, itemSize),
            entries("EPFM", ES_Document::MaxItems), data("DPFM", ES_Document::MaxItems, itemSize)});
        ES_Document doc;
        EXPECT_FALSE(load(doc, f.bytes));
        EXPECT_TRUE(doc.errorText().contains(QStringLiteral("more patch data"))) << doc.errorText().toStdString();
        expectEmpty(doc);
    }
}
