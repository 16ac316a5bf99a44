/*
 * Loads and stores the chunk container. A load reads the header, makes a chunk for each id in the
 * catalog and then reads the chunks one after another in that order. A store writes the catalog
 * with empty offsets, then the chunks, and goes back to fill the offsets in. Item payloads pass
 * through the virtual readChunkItem() and writeChunkItem(), while tags, counts and sizes are
 * handled here. Read errors collect in the archive and are turned into an error text by damaged().
 */
#include "XS_Document.h"

#include "Archive.h"

#include <QHash>

#include <limits>

namespace {

// Two texts of 16 bytes, the 4-byte catalog size and the fill make up the header: 16 + 16 + 4 + 28
// = 64.
const int HeaderTextSize = 16;
const int HeaderFillSize = 28;
const int CatalogEntrySize = 8;
// Every item carries at least its tag.
const int ItemTagSize = 4;

// A model may be read from several version texts but has one for new documents; a null in read is
// an unused place. A loaded file keeps its own text, so "1.0.1" is stored again as "1.0.1" unless
// setType() replaces it.
struct ModelVersion {
    const char* model;
    const char* written;
    const char* read[2];
};

const ModelVersion ModelVersions[] = {
    {"Motif XS", "1.0.0", {"1.0.0", "1.0.1"}},
    {"Motif XF", "1.0.2", {"1.0.2", nullptr}},
    {"Motif Rack XS", "2.0.0", {"2.0.0", nullptr}},
    {"S90 XS", "3.0.0", {"3.0.0", nullptr}},
};

bool hasVoiceChunks(int type)
{
    return type == 0 || type == 1 || type == 6 || type == 7;
}

// Used for writing only: an id that does not start with D gets "Entr". readChunk() accepts either
// tag in any chunk.
QString itemTag(const XS_Chunk* chunk)
{
    return chunk->isDataChunk() ? QStringLiteral("Data") : QStringLiteral("Entr");
}

} // namespace

XS_Item::XS_Item() = default;

XS_Item::~XS_Item() = default;

void XS_Item::reset()
{
    data.clear();
    size = 0;
}

XS_Chunk::XS_Chunk(const QString& chunkId) : id(chunkId) {}

// The owning item list deletes the items.
XS_Chunk::~XS_Chunk() = default;

XS_Document::XS_Document(QObject* parent) : Document(parent), m_magic(QStringLiteral("YAMAHA-YSFC")) {}

XS_Document::~XS_Document()
{
    // The subclass part is already destroyed here, so a virtual call could reach no further than
    // this version either.
    XS_Document::clearDocument();
}

QString XS_Document::VersionOfModel(const QString& model)
{
    for (const ModelVersion& m : ModelVersions) {
        if (model == QLatin1String(m.model))
            return QString::fromLatin1(m.written);
    }
    return {};
}

QString XS_Document::ModelOfVersion(const QString& version)
{
    for (const ModelVersion& m : ModelVersions) {
        for (const char* read : m.read) {
            if (read && version == QLatin1String(read))
                return QString::fromLatin1(m.model);
        }
    }
    return {};
}

QString XS_Document::ModelOfType(int type)
{
    switch (type) {
    case 0:
    case 1:
    case 2:
        return QStringLiteral("Motif XS");
    case 3:
    case 4:
    case 5:
        return QStringLiteral("S90 XS");
    case 6:
    case 7:
    case 8:
        return QStringLiteral("Motif XF");
    default:
        return {};
    }
}

void XS_Document::setType(int type)
{
    m_type = type;
    // A type outside 0 to 8 has no model and leaves the version text empty.
    m_version = VersionOfModel(ModelOfType(type));
}

QString XS_Document::model() const
{
    return ModelOfVersion(m_version);
}

XS_Chunk* XS_Document::getChunk(const QString& id) const
{
    for (XS_Chunk* chunk : m_chunks) {
        if (chunk->id == id)
            return chunk;
    }
    return nullptr;
}

XS_Chunk* XS_Document::createChunk(const QString& id)
{
    if (XS_Chunk* chunk = getChunk(id))
        return chunk;
    auto* chunk = new XS_Chunk(id);
    m_chunks.append(chunk);
    return chunk;
}

void XS_Document::clearDocument()
{
    m_chunks.clear();
}

bool XS_Document::newDocument(int type)
{
    setType(type);
    // Chunks are appended, and their order in the list is their order in the file: in an empty
    // document the voice pair comes after the waveform chunks.
    for (const char* id : {"EWFM", "EWIM", "DWFM", "DWIM"})
        createChunk(QString::fromLatin1(id));
    if (hasVoiceChunks(type)) {
        createChunk(QStringLiteral("EVCE"));
        createChunk(QStringLiteral("DVCE"));
    }
    return true;
}

bool XS_Document::damaged(const QString& detail)
{
    setErrorText(QStringLiteral("The file is damaged: %1").arg(detail));
    // The virtual call lets a subclass drop its records too. It empties the chunk list, so a
    // caller must return at once and not use its chunk again.
    clearDocument();
    return false;
}

bool XS_Document::loadDocument(Archive& ar)
{
    // Checked before anything is cleared, so a file of another format leaves the present chunks in
    // place.
    if (ar.readText(HeaderTextSize) != m_magic) {
        setErrorText(QStringLiteral("Unknown format"));
        return false;
    }
    // Items are addressed by their index from 0, so a load starts without chunks.
    if (!m_chunks.isEmpty())
        XS_Document::clearDocument();

    m_version = ar.readText(HeaderTextSize);
    m_catalogSize = ar.readUINT();
    ar.skip(HeaderFillSize);
    if (!ar.ok())
        return damaged(QStringLiteral("the header is cut short"));

    // Taken as signed, so 0xFFFFFFF8 is -8 and is refused. Six chunks give 48; a size of 20 is no
    // multiple of 8 and fails.
    const qint64 catalogSize = qint32(m_catalogSize);
    if (catalogSize < 0 || catalogSize % CatalogEntrySize != 0 || catalogSize > ar.remaining())
        return damaged(QStringLiteral("the chunk catalog size %1 does not fit the file").arg(qint32(m_catalogSize)));
    const qint64 catalogEnd = ar.pos() + catalogSize;
    // An id the catalog lists twice gives the one chunk; found by hash, as
    // a catalog may list as many ids as the file has room for.
    QHash<QString, XS_Chunk*> byId;
    while (!ar.reached(catalogEnd)) {
        const QString id = ar.readText(4);
        XS_Chunk*& chunk = byId[id];
        if (!chunk) {
            chunk = new XS_Chunk(id);
            m_chunks.append(chunk);
        }
        // For an id listed twice the later offset stays.
        chunk->offset = ar.readUINT();
    }

    // There is no seek to the catalog's offsets: each chunk has to end exactly where the next
    // begins, which readChunk() checks by size.
    for (XS_Chunk* chunk : m_chunks) {
        if (!readChunk(chunk, ar)) {
            // damaged() has cleared already, but the "Illegal file" return has not.
            clearDocument();
            return false;
        }
    }
    return ar.ok();
}

bool XS_Document::readChunk(XS_Chunk* chunk, Archive& ar)
{
    ar.readText(4);
    const quint32 size = ar.readUINT();
    // The size counts from here, so it includes the 4-byte item count but not the id or itself. A
    // chunk without items has size 4.
    const qint64 start = ar.pos();
    chunk->itemCount = ar.readUINT();
    if (!ar.ok())
        return damaged(QStringLiteral("chunk \"%1\" is cut short").arg(chunk->id));
    if (qint64(size) > ar.size() - start)
        return damaged(QStringLiteral("the size of chunk \"%1\" runs past the end of the file").arg(chunk->id));

    const qint64 count = qint32(chunk->itemCount);
    if (count > 0) {
        // Refuses an impossible count before any item is made: 100 bytes left allow at most 25
        // items.
        if (count > ar.remaining() / ItemTagSize)
            return damaged(QStringLiteral("chunk \"%1\" claims %2 items, more than the file holds").arg(chunk->id).arg(count));
        for (int index = 0;; ++index) {
            const QString tag = ar.readText(4);
            if (!ar.ok())
                break;
            if (tag != QLatin1String("Entr") && tag != QLatin1String("Data")) {
                setErrorText(QStringLiteral("Illegal file"));
                return false;
            }
            // The item must be in the list before the call, as readChunkItem() looks it up by
            // index. It also keeps the list's length equal to the number of items read.
            chunk->items.append(new XS_Item);
            readChunkItem(chunk, index, ar);
            if (!ar.ok() || ar.eof() || index + 1 >= count)
                break;
        }
        if (!ar.ok())
            return damaged(QStringLiteral("an item of chunk \"%1\": %2").arg(chunk->id, ar.errorString()));
        if (chunk->items.size() < count)
            return damaged(QStringLiteral("chunk \"%1\" ends after %2 of its %3 items").arg(chunk->id).arg(chunk->items.size()).arg(count));
    }
    // One raw item of 10 bytes gives 22: count 4, tag 4, length 4, data 10.
    if (ar.pos() - start != qint64(size))
        return damaged(QStringLiteral("chunk \"%1\" holds %2 bytes where its size says %3").arg(chunk->id).arg(ar.pos() - start).arg(size));
    return true;
}

void XS_Document::readChunkItem(XS_Chunk* chunk, int index, Archive& ar)
{
    if (index < 0 || index >= chunk->items.size()) {
        ar.setError(QStringLiteral("No item %1 in chunk \"%2\"").arg(index).arg(chunk->id));
        return;
    }
    XS_Item* item = chunk->items.at(index);
    const quint32 length = ar.readUINT();
    // Never more than the file holds; a short read marks the archive.
    item->data = ar.readBytes(length);
    item->size = quint32(item->data.size());
}

bool XS_Document::storeDocument(Archive& ar)
{
    ar.writeText(m_magic, HeaderTextSize);
    ar.writeText(m_version, HeaderTextSize);
    ar.writeInt(qint32(CatalogEntrySize * m_chunks.size()));
    ar.writeBytes(QByteArray(HeaderFillSize, char(0xFF)));

    const qint64 catalog = ar.pos();
    for (const XS_Chunk* chunk : m_chunks) {
        ar.writeText(chunk->id, 4);
        // Holds the place of the offset. Entries have a fixed size, so filling them in later moves
        // nothing; with six chunks the first one starts at 64 + 48 = 112.
        ar.writeUINT(0);
    }
    // The result of writeChunk() is not needed here: its failures are set on the archive and show
    // in ar.ok() at the end.
    for (XS_Chunk* chunk : m_chunks)
        writeChunk(chunk, ar);

    // The offsets are known only now.
    const qint64 end = ar.pos();
    ar.seek(catalog);
    for (const XS_Chunk* chunk : m_chunks) {
        ar.skip(4);
        ar.writeUINT(chunk->offset);
    }
    ar.seek(end);
    return ar.ok();
}

bool XS_Document::writeChunk(XS_Chunk* chunk, Archive& ar)
{
    const qint64 offset = ar.pos();
    if (offset > std::numeric_limits<quint32>::max()) {
        ar.setError(QStringLiteral("The file grows past the 4 GB the format can address"));
        return false;
    }
    chunk->offset = quint32(offset);
    ar.writeText(chunk->id, 4);
    // Opens the size field that putSize() fills in below. The offset check returns before this, so
    // the two calls stay paired.
    ar.willPutSize();
    const qint64 start = ar.pos();
    // A count that disagrees with the items would misalign every later
    // chunk on reading; a chunk read without items keeps its count.
    const bool keepCount = chunk->items.isEmpty() ? qint32(chunk->itemCount) <= 0 : chunk->itemCount == quint32(chunk->items.size());
    // With no items a count of 0xFFFFFFFF reads as -1 and is kept; a count of 5 over 3 items
    // becomes 3.
    if (!keepCount)
        chunk->itemCount = quint32(chunk->items.size());
    ar.writeUINT(chunk->itemCount);
    const QByteArray tag = itemTag(chunk).toLatin1();
    for (int index = 0; index < chunk->items.size(); ++index) {
        ar.writeBytes(tag);
        writeChunkItem(chunk, index, ar);
    }
    if (ar.pos() - start > std::numeric_limits<quint32>::max())
        ar.setError(QStringLiteral("Chunk \"%1\" grows past the 4 GB the format can address").arg(chunk->id));
    ar.putSize();
    return true;
}

void XS_Document::writeChunkItem(XS_Chunk* chunk, int index, Archive& ar)
{
    const XS_Item* item = chunk->items.value(index);
    if (!item) {
        ar.setError(QStringLiteral("No item %1 in chunk \"%2\"").arg(index).arg(chunk->id));
        return;
    }
    // The length read back is that of the bytes written.
    ar.writeUINT(quint32(item->data.size()));
    ar.writeBytes(item->data);
}
