#pragma once

#include "Containers.h"
#include "Document.h"

#include <QByteArray>
#include <QString>

class Archive;

// The payload of one item that no subclass reads, kept as raw bytes.
class XS_Item
{
public:
    XS_Item();
    ~XS_Item();

    // Drops the data.
    void reset();

    QByteArray data;
    quint32 size = 0;
};

// One chunk of a YSFC file: a four-character id and its items in file order.
class XS_Chunk
{
public:
    explicit XS_Chunk(const QString& id);
    ~XS_Chunk();

    XS_Chunk(const XS_Chunk&) = delete;
    XS_Chunk& operator=(const XS_Chunk&) = delete;

    bool isEntryChunk() const { return id.startsWith(QLatin1Char('E')); }
    bool isDataChunk() const { return id.startsWith(QLatin1Char('D')); }

    QString id;
    // From the start of the file; set from the catalog on reading and by
    // the writer on writing.
    quint32 offset = 0;
    // The number the file gives; written as it stands when it matches the
    // item list (a subclass with records of its own sets both).
    quint32 itemCount = 0;
    // Owned.
    VectorEx<XS_Item*> items;
};

// A YSFC file of the XS instruments: a 64-byte header ("YAMAHA-YSFC" and a
// version text naming the model), a chunk catalog, and chunks of tagged
// items. Items stay raw unless a subclass reads them through
// readChunkItem() and writeChunkItem().
class XS_Document : public Document
{
    Q_OBJECT

public:
    explicit XS_Document(QObject* parent = nullptr);
    ~XS_Document() override;

    static QString VersionOfModel(const QString& model);
    static QString ModelOfVersion(const QString& version);
    static QString ModelOfType(int type);

    int type() const { return m_type; }
    void setType(int type);
    QString magic() const { return m_magic; }
    QString version() const { return m_version; }
    quint32 catalogSize() const { return m_catalogSize; }
    // The instrument model the header's version text names, or "".
    QString model() const;

    const VectorEx<XS_Chunk*>& chunks() const { return m_chunks; }
    XS_Chunk* getChunk(const QString& id) const;
    // The chunk of that id, made and appended when there is none.
    XS_Chunk* createChunk(const QString& id);

    void clearDocument() override;
    // Adds the chunks of the type that are missing; clears nothing.
    bool newDocument(int type) override;
    bool loadDocument(Archive& ar) override;
    bool storeDocument(Archive& ar) override;

    bool readChunk(XS_Chunk* chunk, Archive& ar);
    bool writeChunk(XS_Chunk* chunk, Archive& ar);

    // One item's payload. The archive stands after the item tag; an
    // override reads exactly the payload (the next tag follows at once)
    // and passes chunks it does not handle to these.
    virtual void readChunkItem(XS_Chunk* chunk, int index, Archive& ar);
    virtual void writeChunkItem(XS_Chunk* chunk, int index, Archive& ar);

    // A load that stops: the error text "The file is damaged: detail", the
    // chunks and the records' data dropped. Gives false.
    bool damaged(const QString& detail);

private:

    int m_type = -1;
    const QString m_magic;
    QString m_version;
    quint32 m_catalogSize = 0;
    VectorEx<XS_Chunk*> m_chunks;
};
