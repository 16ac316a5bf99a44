#pragma once

#include "Buffer.h"
#include "Containers.h"
#include "Document.h"

#include <QList>
#include <QPair>
#include <QString>

// One chunk of an ES bank file. A data chunk is split into its items, one
// stored patch each; other chunks keep no bytes.
struct ES_Chunk
{
    ES_Chunk() = default;
    ES_Chunk(const QString& chunkId, quint32 chunkOffset) : id(chunkId), offset(chunkOffset) {}
    ES_Chunk(const ES_Chunk&) = delete;
    ES_Chunk& operator=(const ES_Chunk&) = delete;

    // The four-character id from the catalog ("DNVC", "ENVC").
    QString id;
    // Absolute file offset, from the catalog.
    quint32 offset = 0;
    // The size field at the start of the chunk.
    quint32 size = 0;
    // The items of a data chunk in file order; owned.
    VectorEx<Buffer*> items;
};

// A native bank file of the ES generation (Motif ES, S90 ES), read-only.
// Its chunks are listed in a catalog of 48 slots after a 128-byte header;
// the data chunks ("D...", except the waveform data "DWFM") are split into
// as many items as their entry chunk ("E...") has entries.
//
// The file is untrusted: every offset, size and count is checked against
// the file before anything is read or allocated, and a file that points
// outside itself, whose counts disagree with its size, that names one part
// of itself twice or holds more patches than a bank file can is refused
// whole with an error text instead of being read.
class ES_Document : public Document
{
    Q_OBJECT

public:
    using Document::Document;
    ~ES_Document() override;

    void clearDocument() override;
    bool loadDocument(Archive& ar) override;
    // The reader never writes a file.
    bool storeDocument(Archive& ar) override;

    // "Motif ES", "S90 ES", or empty while no file is loaded.
    QString model() const { return m_model; }
    // The two 16-byte texts of the header; the first names the instrument.
    QString headerText1() const { return m_header1; }
    QString headerText2() const { return m_header2; }

    const VectorEx<ES_Chunk*>& chunks() const { return m_chunks; }
    // The first chunk in catalog order with exactly this id, or null.
    ES_Chunk* getChunk(const QString& id) const;
    // Entries of the data chunk id, from the size of its entry chunk (the
    // id with "E" for its first letter): 0 without one, -1 for a size of 0.
    int countEntries(const QString& id) const;

    // Bytes of the file header and the chunk catalog.
    static constexpr int HeaderTextSize = 16;
    static constexpr int CatalogOffset = 128;
    static constexpr int CatalogSlots = 48;
    static constexpr int CatalogSize = CatalogSlots * 8;
    // Bytes of a data chunk before its item start field, and of an entry.
    static constexpr int DataHeaderSize = 40;
    static constexpr int EntrySize = 32;
    // Most items of one data chunk: four full banks of 128 patches, more
    // than the user memory of an ES instrument holds of one kind.
    static constexpr int MaxItems = 4 * 128;
    // Most item bytes read from one file, all chunks together: many times
    // the patch data of a whole user memory. Waveforms are never read.
    static constexpr qint64 MaxItemBytes = 32 * 1024 * 1024;

private:
    bool fail(const QString& reason);
    // A data chunk's items; ranges holds the parts of the file the items
    // read so far came from.
    bool readItems(Archive& ar, ES_Chunk* chunk, const QString& fileId, qint64 fileSize, QList<QPair<qint64, qint64>>& ranges);

    QString m_header1;
    QString m_header2;
    QString m_model;
    VectorEx<ES_Chunk*> m_chunks;
};
