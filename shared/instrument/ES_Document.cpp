#include "ES_Document.h"
#include "Archive.h"

#include <QStringList>

namespace {

// A data chunk is split into items; the waveform data never is.
bool isDataChunkId(const QString& id)
{
    return id.startsWith(QLatin1Char('D')) && id != QLatin1String("DWFM");
}

} // namespace

ES_Document::~ES_Document()
{
    clearDocument();
}

void ES_Document::clearDocument()
{
    m_chunks.clear();
}

bool ES_Document::storeDocument(Archive&)
{
    return true;
}

ES_Chunk* ES_Document::getChunk(const QString& id) const
{
    for (ES_Chunk* chunk : m_chunks)
        if (chunk->id == id)
            return chunk;
    return nullptr;
}

int ES_Document::countEntries(const QString& id) const
{
    if (id.isEmpty())
        return 0;
    const ES_Chunk* entries = getChunk(QLatin1Char('E') + id.mid(1));
    if (!entries)
        return 0;
    // Signed, truncating toward zero: sizes 1 to 63 give 0, 0 gives -1.
    return int((qint64(entries->size) - EntrySize) / EntrySize);
}

bool ES_Document::fail(const QString& reason)
{
    setErrorText(QStringLiteral("The bank file is damaged: %1.").arg(reason));
    clearDocument();
    m_model.clear();
    m_header1.clear();
    m_header2.clear();
    return false;
}

bool ES_Document::loadDocument(Archive& ar)
{
    clearDocument();
    setErrorText(QString());
    m_model.clear();
    const qint64 fileSize = ar.size();

    m_header1 = ar.readText(HeaderTextSize);
    m_header2 = ar.readText(HeaderTextSize);
    if (m_header1.startsWith(QLatin1String("A0745")) || m_header1.startsWith(QLatin1String(" 8E57")))
        m_model = QStringLiteral("Motif ES");
    if (m_header1.startsWith(QLatin1String(" 8E24")))
        m_model = QStringLiteral("S90 ES");
    if (m_model.isEmpty()) {
        m_header1.clear();
        m_header2.clear();
        setErrorText(QStringLiteral("Unknown format"));
        return false;
    }

    if (fileSize < CatalogOffset + CatalogSize)
        return fail(QStringLiteral("the chunk catalog is cut short"));
    ar.seek(CatalogOffset);
    for (int slot = 0; slot < CatalogSlots; ++slot) {
        const QString id = ar.readText(4);
        const quint32 offset = ar.readUINT();
        if (!id.isEmpty())
            m_chunks.append(new ES_Chunk(id, offset));
    }

    // Every size first: an entry chunk may stand after its data chunk.
    QStringList fileIds;
    for (ES_Chunk* chunk : m_chunks) {
        if (qint64(chunk->offset) + 8 > fileSize)
            return fail(QStringLiteral("chunk \"%1\" lies outside the file").arg(chunk->id));
        ar.seek(chunk->offset);
        fileIds.append(ar.readText(4));
        chunk->size = ar.readUINT();
    }
    // The id at the chunk decides its kind; the chunk keeps the catalog's.
    QList<QPair<qint64, qint64>> ranges;
    for (qsizetype i = 0; i < m_chunks.size(); ++i)
        if (isDataChunkId(fileIds.at(i)) && !readItems(ar, m_chunks.at(i), fileIds.at(i), fileSize, ranges))
            return false;
    if (!ar.ok())
        return fail(ar.errorString());
    return true;
}

bool ES_Document::readItems(Archive& ar, ES_Chunk* chunk, const QString& fileId, qint64 fileSize, QList<QPair<qint64, qint64>>& ranges)
{
    // A data chunk without an entry chunk, or with an empty one, has no items.
    const qint64 count = countEntries(fileId);
    if (count <= 0)
        return true;

    // The count is only as good as the entry chunk that gives it: its
    // entries must be in the file.
    const ES_Chunk* entries = getChunk(QLatin1Char('E') + fileId.mid(1));
    if (qint64(entries->offset) + qint64(entries->size) > fileSize)
        return fail(QStringLiteral("the entry chunk of \"%1\" lists %2 patches, more than the file holds").arg(chunk->id).arg(count));
    if (count > MaxItems)
        return fail(QStringLiteral("chunk \"%1\" lists %2 patches, a bank file holds at most %3").arg(chunk->id).arg(count).arg(MaxItems));

    const qint64 offset = chunk->offset;
    if (offset + DataHeaderSize + 4 > fileSize)
        return fail(QStringLiteral("the header of chunk \"%1\" is cut short").arg(chunk->id));
    ar.seek(offset + DataHeaderSize);
    const qint64 itemStart = ar.readUINT();
    const qint64 size = chunk->size;
    if (itemStart > size)
        return fail(QStringLiteral("the items of chunk \"%1\" start beyond its end").arg(chunk->id));
    if (offset + size > fileSize)
        return fail(QStringLiteral("chunk \"%1\" runs past the end of the file").arg(chunk->id));
    const qint64 itemSize = (size - itemStart) / count;
    if (itemSize <= 0)
        return fail(QStringLiteral("chunk \"%1\" is too small for its %2 entries").arg(chunk->id).arg(count));

    // Each stored patch is in the file once: items that share their bytes
    // with another chunk's (several catalog slots naming one chunk) are
    // no bank file's.
    const qint64 first = offset + itemStart, end = first + count * itemSize;
    qint64 total = end - first;
    for (const auto& [from, to] : std::as_const(ranges)) {
        if (first < to && from < end)
            return fail(QStringLiteral("chunk \"%1\" shares its items with another chunk").arg(chunk->id));
        total += to - from;
    }
    if (total > MaxItemBytes)
        return fail(QStringLiteral("its items add up to more patch data than a bank file holds"));
    ranges.append({first, end});

    // The bounds above keep every item inside the file and the total
    // bounded, so the count and the bytes read are too.
    for (qint64 i = 0; i < count; ++i) {
        ar.seek(first + i * itemSize);
        const QByteArray bytes = ar.readBytes(itemSize);
        if (bytes.size() != itemSize)
            return fail(QStringLiteral("an item of chunk \"%1\" is cut short").arg(chunk->id));
        chunk->items.append(new Buffer(bytes));
    }
    return true;
}
