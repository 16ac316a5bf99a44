/*
 * Checks how a document of chunks is written to and read from its file format: a 64 byte header, a
 * catalog of chunk ids with offsets, then the chunks, each with its size, item count and tagged
 * items. Most tests work in memory through the helpers that store and load a document, and compare
 * the result with bytes put together by hand. Others change single fields of a good file and
 * expect a clear error and an empty document. A subclass at the end shows how a document reads and
 * writes items in its own form.
 */
#include "Archive.h"
#include "TestSupport.h"
#include "XS_Document.h"
#include "XS_Entry.h"
#include "YsfcBytes.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Storing also changes the document: it sets the offset of the chunks to where they were written,
// which is why it cannot be const.
QByteArray stored(XS_Document& doc)
{
    Archive ar;
    EXPECT_TRUE(doc.storeDocument(ar));
    return ar.bytes();
}

// Returns the result without checking it, since many tests expect the load to fail. The error text
// stays in the document.
bool load(XS_Document& doc, const QByteArray& bytes)
{
    Archive ar(bytes);
    return doc.loadDocument(ar);
}

// The chunk must exist, as a null pointer is not caught. Size and count are kept in step with the
// data here, so a test that wants them wrong has to change them afterwards.
void addItem(XS_Chunk* chunk, const QByteArray& data)
{
    auto* item = new XS_Item;
    item->data = data;
    item->size = quint32(data.size());
    chunk->items.append(item);
    chunk->itemCount = quint32(chunk->items.size());
}

// Two chunks with raw items, one of them empty.
QByteArray sampleFile()
{
    // The damage tests below patch this file at fixed places, so new items or another type would
    // shift them. The 300 bytes make an item length that needs two bytes.
    XS_Document doc;
    doc.newDocument(6);
    addItem(doc.getChunk(QStringLiteral("EWFM")), QByteArray("abc"));
    addItem(doc.getChunk(QStringLiteral("EWFM")), QByteArray());
    addItem(doc.getChunk(QStringLiteral("DVCE")), QByteArray(300, '\x5A'));
    return stored(doc);
}

QStringList chunkIds(const XS_Document& doc)
{
    QStringList ids;
    for (const XS_Chunk* chunk : doc.chunks())
        ids << chunk->id;
    return ids;
}

} // namespace

TEST(XS_Document, ModelsTypesAndVersions)
{
    struct Case {
        int type;
        const char* model;
        const char* version;
        int chunks;
    };
    // Unknown types are accepted as well: they get the four waveform chunks but neither a model
    // nor a version.
    const Case cases[] = {
        {0, "Motif XS", "1.0.0", 6}, {1, "Motif XS", "1.0.0", 6}, {2, "Motif XS", "1.0.0", 4},
        {3, "S90 XS", "3.0.0", 4}, {4, "S90 XS", "3.0.0", 4}, {5, "S90 XS", "3.0.0", 4},
        {6, "Motif XF", "1.0.2", 6}, {7, "Motif XF", "1.0.2", 6}, {8, "Motif XF", "1.0.2", 4},
        {9, "", "", 4}, {-1, "", "", 4},
    };
    for (const Case& c : cases) {
        XS_Document doc;
        EXPECT_TRUE(doc.newDocument(c.type));
        EXPECT_EQ(doc.type(), c.type);
        EXPECT_EQ(XS_Document::ModelOfType(c.type), QLatin1String(c.model)) << c.type;
        EXPECT_EQ(doc.version(), QLatin1String(c.version)) << c.type;
        EXPECT_EQ(doc.model(), QLatin1String(c.model)) << c.type;
        QStringList expected = {"EWFM", "EWIM", "DWFM", "DWIM"};
        // The two voice chunks come after the waveform chunks, and this order is also the order in
        // the file.
        if (c.chunks == 6)
            expected << "EVCE" << "DVCE";
        EXPECT_EQ(chunkIds(doc), expected) << c.type;
    }

    // Several versions can mean one model: 1.0.1 leads to the same model as 1.0.0, while the way
    // back gives 1.0.0. So a version read from a file cannot be rebuilt from its model.
    EXPECT_EQ(XS_Document::ModelOfVersion(QStringLiteral("1.0.1")), QStringLiteral("Motif XS"));
    EXPECT_EQ(XS_Document::ModelOfVersion(QStringLiteral("2.0.0")), QStringLiteral("Motif Rack XS"));
    EXPECT_EQ(XS_Document::VersionOfModel(QStringLiteral("Motif Rack XS")), QStringLiteral("2.0.0"));
    EXPECT_EQ(XS_Document::ModelOfVersion(QStringLiteral("1.0.3")), QString());
    // The text has to match exactly; a trailing space or another case finds nothing.
    EXPECT_EQ(XS_Document::ModelOfVersion(QStringLiteral("1.0.0 ")), QString());
    EXPECT_EQ(XS_Document::VersionOfModel(QStringLiteral("motif xs")), QString());
}

TEST(XS_Document, ChunksAndItems)
{
    XS_Chunk data(QStringLiteral("DWIM"));
    XS_Chunk entry(QStringLiteral("EWFM"));
    // With parentheses instead of braces this would declare a function.
    XS_Chunk none{QString()};
    EXPECT_TRUE(data.isDataChunk());
    EXPECT_FALSE(data.isEntryChunk());
    EXPECT_TRUE(entry.isEntryChunk());
    EXPECT_FALSE(none.isDataChunk() || none.isEntryChunk());

    XS_Item item;
    item.data = "xyz";
    item.size = 3;
    item.reset();
    EXPECT_TRUE(item.data.isEmpty());
    EXPECT_EQ(item.size, 0u);

    XS_Document doc;
    XS_Chunk* a = doc.createChunk(QStringLiteral("EVCE"));
    // Creating an id that exists returns the chunk already there, so an id stays unique in a
    // document.
    EXPECT_EQ(doc.createChunk(QStringLiteral("EVCE")), a);
    EXPECT_EQ(doc.getChunk(QStringLiteral("EVCE")), a);
    EXPECT_EQ(doc.getChunk(QStringLiteral("DVCE")), nullptr);
}

TEST(XS_Document, NewDocumentKeepsChunksItHolds)
{
    XS_Document doc;
    doc.createChunk(QStringLiteral("DVCE"));
    addItem(doc.createChunk(QStringLiteral("EWFM")), "kept");
    doc.newDocument(2);
    // Chunks present before stay in their places and the missing ones are added behind them. DVCE
    // stays too, although type 2 would not create it.
    EXPECT_EQ(chunkIds(doc), (QStringList{"DVCE", "EWFM", "EWIM", "DWFM", "DWIM"}));
    ASSERT_EQ(doc.getChunk(QStringLiteral("EWFM"))->items.size(), 1);
    EXPECT_EQ(doc.getChunk(QStringLiteral("EWFM"))->items.at(0)->data, QByteArray("kept"));

    doc.clearDocument();
    EXPECT_TRUE(doc.chunks().isEmpty());
    // Clearing drops the chunks alone; type and version survive it.
    EXPECT_EQ(doc.type(), 2);
    EXPECT_EQ(doc.version(), QStringLiteral("1.0.0"));
}

TEST(XS_Document, HeaderOnlyLayout)
{
    XS_Document doc;
    const QByteArray bytes = stored(doc);
    EXPECT_EQ(bytes, YsfcBytes().header("", 0).bytes());
    ASSERT_EQ(bytes.size(), 64);

    XS_Document back;
    ASSERT_TRUE(load(back, bytes));
    EXPECT_TRUE(back.chunks().isEmpty());
    EXPECT_EQ(back.version(), QString());
    // The file holds the version but not the type, so a loaded document keeps the type it had,
    // here the -1 of a fresh one.
    EXPECT_EQ(back.type(), -1);
}

TEST(XS_Document, EmptyDocumentLayout)
{
    XS_Document doc;
    doc.newDocument(2);
    YsfcBytes expected;
    expected.header("1.0.0", 4);
    // Four catalog entries of 8 bytes follow the 64 byte header, so the first chunk starts at 96.
    // An empty chunk takes 12 bytes for id, size and count, hence the steps of 12.
    for (auto [id, offset] : {std::pair{"EWFM", 96}, {"EWIM", 108}, {"DWFM", 120}, {"DWIM", 132}})
        expected.fixed(id, 4).u32(offset);
    // A chunk's size leaves out its id and the size field itself, so an empty chunk has size 4,
    // for the count.
    for (const char* id : {"EWFM", "EWIM", "DWFM", "DWIM"})
        expected.fixed(id, 4).u32(4).u32(0);
    EXPECT_EQ(hexText(stored(doc)), hexText(expected.bytes()));
    EXPECT_EQ(doc.getChunk(QStringLiteral("DWIM"))->offset, 132u);

    XS_Document xf;
    xf.newDocument(6);
    const QByteArray six = stored(xf);
    EXPECT_EQ(six.size(), 64 + 48 + 6 * 12);
    // The version stands at byte 16 in a field of 16 bytes filled up with zeros; the catalog size
    // follows at 32, big-endian, here 6 * 8 = 48.
    EXPECT_EQ(six.mid(16, 16), QByteArray("1.0.2\0\0\0\0\0\0\0\0\0\0\0", 16));
    EXPECT_EQ(six.mid(32, 4), hexBytes("00 00 00 30"));
}

TEST(XS_Document, ItemsLayoutAndTagsFollowTheChunkId)
{
    XS_Document doc;
    addItem(doc.createChunk(QStringLiteral("DVCE")), "ab");
    addItem(doc.createChunk(QStringLiteral("XARP")), QByteArray());
    addItem(doc.getChunk(QStringLiteral("XARP")), "z");

    YsfcBytes expected;
    // Two entries put the first chunk at 64 + 16 = 80. It takes 8 bytes of head and 14 of content,
    // so the next starts at 102.
    expected.header("", 2).fixed("DVCE", 4).u32(80).fixed("XARP", 4).u32(102);
    expected.fixed("DVCE", 4).u32(4 + 4 + 4 + 2).u32(1).raw("Data").u32(2).raw("ab");
    // The tag depends on the chunk id: DVCE writes Data, while an id like XARP, which is not a
    // data chunk, writes Entr. An empty item still has its tag and a length of 0.
    expected.fixed("XARP", 4).u32(4 + 8 + 9).u32(2).raw("Entr").u32(0).raw("Entr").u32(1).raw("z");
    EXPECT_EQ(hexText(stored(doc)), hexText(expected.bytes()));
}

TEST(XS_Document, RoundTripKeepsEveryItem)
{
    const QByteArray bytes = sampleFile();
    XS_Document doc;
    ASSERT_TRUE(load(doc, bytes)) << doc.errorText().toStdString();
    EXPECT_EQ(doc.model(), QStringLiteral("Motif XF"));
    EXPECT_EQ(doc.type(), -1);
    EXPECT_EQ(doc.catalogSize(), 48u);
    EXPECT_EQ(chunkIds(doc), (QStringList{"EWFM", "EWIM", "DWFM", "DWIM", "EVCE", "DVCE"}));
    const XS_Chunk* ewfm = doc.getChunk(QStringLiteral("EWFM"));
    ASSERT_EQ(ewfm->items.size(), 2);
    EXPECT_EQ(ewfm->itemCount, 2u);
    EXPECT_EQ(ewfm->items.at(0)->data, QByteArray("abc"));
    EXPECT_EQ(ewfm->items.at(0)->size, 3u);
    EXPECT_EQ(ewfm->offset, 112u);
    EXPECT_EQ(doc.getChunk(QStringLiteral("DVCE"))->items.at(0)->data, QByteArray(300, '\x5A'));
    // Writing the loaded document gives the same bytes again, offsets and empty chunks included.
    EXPECT_EQ(stored(doc), bytes);
}

TEST(XS_Document, UnknownVersionLoadsAndIsKept)
{
    XS_Document doc;
    doc.newDocument(0);
    QByteArray bytes = stored(doc);
    // The replacement is as long as the old text, so nothing behind it moves.
    bytes.replace(16, 5, "1.0.1");
    ASSERT_TRUE(load(doc, bytes));
    EXPECT_EQ(doc.model(), QStringLiteral("Motif XS"));
    // The version is written as it was read, not as the one that belongs to the model, which would
    // be 1.0.0.
    EXPECT_EQ(stored(doc), bytes);

    bytes.replace(16, 5, "9.9.9");
    ASSERT_TRUE(load(doc, bytes));
    EXPECT_EQ(doc.model(), QString());
}

TEST(XS_Document, CountsThatHoldNoItems)
{
    // 0 and counts of 2^31 or more mean no items; the count is written back as read.
    for (quint32 count : {0u, 0x80000000u, 0xFFFFFFFFu}) {
        // One catalog entry puts the chunk at 64 + 8 = 72, and its size of 4 leaves no room for
        // items.
        const QByteArray bytes = YsfcBytes().header("1.0.0", 1).fixed("EWFM", 4).u32(72).fixed("EWFM", 4).u32(4).u32(count).bytes();
        XS_Document doc;
        ASSERT_TRUE(load(doc, bytes)) << count;
        EXPECT_TRUE(doc.getChunk(QStringLiteral("EWFM"))->items.isEmpty());
        EXPECT_EQ(doc.getChunk(QStringLiteral("EWFM"))->itemCount, count);
        EXPECT_EQ(stored(doc), bytes);
    }
}

TEST(XS_Document, EitherTagIsReadInAnyChunk)
{
    const QByteArray bytes = YsfcBytes()
                                 .header("1.0.0", 2)
                                 .fixed("DWIM", 4).u32(80)
                                 .fixed("EVCE", 4).u32(101)
                                 .fixed("DWIM", 4).u32(4 + 9).u32(1).raw("Entr").u32(1).raw("x")
                                 .fixed("EVCE", 4).u32(4 + 9).u32(1).raw("Data").u32(1).raw("y")
                                 .bytes();
    XS_Document doc;
    ASSERT_TRUE(load(doc, bytes)) << doc.errorText().toStdString();
    EXPECT_EQ(doc.getChunk(QStringLiteral("DWIM"))->items.at(0)->data, QByteArray("x"));
    // Written again, the tags follow the chunk ids.
    QByteArray expected = bytes;
    // The first tag of a chunk lies 12 bytes after its start, so at 80 + 12 = 92 and 101 + 12 =
    // 113.
    expected.replace(92, 4, "Data");
    expected.replace(113, 4, "Entr");
    EXPECT_EQ(stored(doc), expected);
}

TEST(XS_Document, CatalogListingAnIdTwiceGivesOneChunk)
{
    const QByteArray bytes = YsfcBytes()
                                 .header("1.0.0", 2)
                                 .fixed("EWFM", 4).u32(80)
                                 .fixed("EWFM", 4).u32(92)
                                 .fixed("EWFM", 4).u32(4).u32(0)
                                 .bytes();
    XS_Document doc;
    ASSERT_TRUE(load(doc, bytes));
    EXPECT_EQ(chunkIds(doc), QStringList{"EWFM"});
    // The last entry for an id sets the offset. 92 is the very end of this file, and the load
    // succeeds nevertheless.
    EXPECT_EQ(doc.getChunk(QStringLiteral("EWFM"))->offset, 92u);
}

TEST(XS_Document, WrongMagicLeavesTheDocumentAsItWas)
{
    XS_Document doc;
    doc.newDocument(0);
    addItem(doc.getChunk(QStringLiteral("EVCE")), "mine");
    QByteArray bytes = sampleFile();
    bytes[0] = 'y';
    // The magic is checked before anything is cleared, so a file of another kind does not cost the
    // user the open document. Later errors do empty it.
    EXPECT_FALSE(load(doc, bytes));
    EXPECT_EQ(doc.errorText(), QStringLiteral("Unknown format"));
    EXPECT_EQ(doc.chunks().size(), 6);
    EXPECT_EQ(doc.getChunk(QStringLiteral("EVCE"))->items.size(), 1);
    EXPECT_EQ(doc.version(), QStringLiteral("1.0.0"));

    EXPECT_FALSE(load(doc, QByteArray()));
    EXPECT_EQ(doc.errorText(), QStringLiteral("Unknown format"));
}

TEST(XS_Document, IllegalItemTagClearsTheDocument)
{
    for (const char* tag : {"entr", "DATA", "Ent\x01", "\0\0\0\0"}) {
        QByteArray bytes = sampleFile();
        // The first item tag of EWFM: after header, catalog and chunk head.
        const int at = 64 + 48 + 12;
        ASSERT_EQ(bytes.mid(at, 4), QByteArray("Entr"));
        // The length is given because one of the tags consists of zero bytes.
        bytes.replace(at, 4, QByteArray(tag, 4));
        XS_Document doc;
        EXPECT_FALSE(load(doc, bytes)) << tag;
        EXPECT_EQ(doc.errorText(), QStringLiteral("Illegal file"));
        EXPECT_TRUE(doc.chunks().isEmpty());
        // Header and catalog size were read before the bad tag turned up, and clearing the chunks
        // leaves them as read.
        EXPECT_EQ(doc.version(), QStringLiteral("1.0.2"));
        EXPECT_EQ(doc.catalogSize(), 48u);
    }
}

// Every cut of a file fails cleanly, with a clear text and no chunks left.
TEST(XS_Document, TruncatedFilesFail)
{
    const QByteArray bytes = sampleFile();
    // Goes through each length from an empty file up to one byte short of the whole, so the cuts
    // fall inside the header, the catalog, the chunk heads and the items alike.
    for (int cut = 0; cut < bytes.size(); ++cut) {
        XS_Document doc;
        EXPECT_FALSE(load(doc, bytes.left(cut))) << cut;
        EXPECT_FALSE(doc.errorText().isEmpty()) << cut;
        EXPECT_TRUE(doc.chunks().isEmpty()) << cut;
    }
}

TEST(XS_Document, DamagedSizesAndCountsFail)
{
    const QByteArray good = sampleFile();
    // EWFM at 112: id, size, count, then "Entr", length 3, "abc", "Entr", length 0.
    const int ewfm = 112;
    ASSERT_EQ(good.mid(ewfm, 4), QByteArray("EWFM"));
    // DVCE is the sixth catalog entry. Its offset is the big-endian number at 64 + 44, and the
    // file is short enough for the two low bytes to hold it.
    const int dvce = (int(quint8(good[64 + 46])) << 8) | int(quint8(good[64 + 47]));
    ASSERT_EQ(good.mid(dvce, 4), QByteArray("DVCE"));

    struct Case {
        const char* what;
        int at;
        QByteArray bytes;
        const char* text;
    };
    // Within a chunk the size is at +4, the count at +8 and the first item's length at +16. A
    // third item in EWFM would take the next chunk's id for a tag. With a length of 4 the first
    // item swallows the E of the next tag, which then reads wrong. In DVCE, 301 bytes run one past
    // the end and 299 leave one over.
    const Case cases[] = {
        {"catalog size too big", 32, hexBytes("7F FF FF F8"), "chunk catalog size"},
        {"catalog size negative", 32, hexBytes("FF FF FF F8"), "chunk catalog size"},
        {"catalog size not whole entries", 32, hexBytes("00 00 00 2C"), "chunk catalog size"},
        {"catalog one entry short", 32, hexBytes("00 00 00 28"), "holds"},
        {"chunk size huge", ewfm + 4, hexBytes("FF FF FF F0"), "runs past the end"},
        {"chunk size one byte off", ewfm + 4, hexBytes("00 00 00 1A"), "holds"},
        {"item count huge", ewfm + 8, hexBytes("7F FF FF FF"), "more than the file holds"},
        {"item count one too many", ewfm + 8, hexBytes("00 00 00 03"), "Illegal file"},
        {"item count one too few", ewfm + 8, hexBytes("00 00 00 01"), "holds"},
        {"item length huge", ewfm + 16, hexBytes("7F FF FF FF"), "Unexpected end of file"},
        {"item length one more", ewfm + 16, hexBytes("00 00 00 04"), "Illegal file"},
        {"last item length one more", dvce + 16, hexBytes("00 00 01 2D"), "Unexpected end of file"},
        {"last item length one less", dvce + 16, hexBytes("00 00 01 2B"), "holds"},
        {"last chunk count too many", dvce + 8, hexBytes("00 00 00 02"), "ends after 1 of its 2 items"},
    };
    for (const Case& c : cases) {
        QByteArray bytes = good;
        bytes.replace(c.at, c.bytes.size(), c.bytes);
        XS_Document doc;
        EXPECT_FALSE(load(doc, bytes)) << c.what;
        // A fragment of the text is enough to tell which check caught the damage; a load that
        // failed for another reason would not pass.
        EXPECT_TRUE(doc.errorText().contains(QLatin1String(c.text))) << c.what << ": " << doc.errorText().toStdString();
        EXPECT_TRUE(doc.chunks().isEmpty()) << c.what;
    }
}

TEST(XS_Document, CountWrittenFollowsTheItems)
{
    XS_Document doc;
    XS_Chunk* chunk = doc.createChunk(QStringLiteral("EWIM"));
    addItem(chunk, "a");
    addItem(chunk, "b");
    // The field is wrong on purpose. With two items in the list a 2 is written, so the list
    // decides and a stale field does no harm.
    chunk->itemCount = 7;
    XS_Document back;
    ASSERT_TRUE(load(back, stored(doc)));
    EXPECT_EQ(back.getChunk(QStringLiteral("EWIM"))->itemCount, 2u);
    EXPECT_EQ(back.getChunk(QStringLiteral("EWIM"))->items.size(), 2);
}

TEST(XS_Document, FilesGoThroughTheFramework)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("voices.X0V"));
    XS_Document doc;
    doc.newDocument(0);
    addItem(doc.getChunk(QStringLiteral("DVCE")), "voice");
    ASSERT_TRUE(doc.storeFile(path)) << doc.errorText().toStdString();

    XS_Document back;
    // A loaded file replaces what the document held, so this chunk must be gone afterwards.
    back.createChunk(QStringLiteral("OLD!"));
    ASSERT_TRUE(back.loadFile(path)) << back.errorText().toStdString();
    EXPECT_EQ(chunkIds(back), (QStringList{"EWFM", "EWIM", "DWFM", "DWIM", "EVCE", "DVCE"}));
    EXPECT_EQ(back.getChunk(QStringLiteral("DVCE"))->items.at(0)->data, QByteArray("voice"));
    // The offsets patched into the catalog after the chunks were written.
    for (const XS_Chunk* chunk : back.chunks())
        EXPECT_EQ(chunk->offset, doc.getChunk(chunk->id)->offset) << chunk->id.toStdString();
    // DVCE comes last, behind the header, six catalog entries and five empty chunks: 64 + 48 + 60
    // = 172.
    EXPECT_EQ(back.getChunk(QStringLiteral("DVCE"))->offset, 64u + 48u + 5u * 12u);

    // A damaged file fails and leaves the file on disk alone.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Opening for writing has emptied the file, so it now ends two bytes inside the last item.
    file.write(bytes.left(bytes.size() - 2));
    file.close();
    XS_Document damaged;
    EXPECT_FALSE(damaged.loadFile(path));
    // A failure in the content is told apart from one in opening the file by the start of its
    // text.
    EXPECT_TRUE(damaged.errorText().startsWith(QLatin1String("The file is damaged")));
    EXPECT_TRUE(damaged.chunks().isEmpty());

    // A store into a folder that does not exist fails and says so.
    EXPECT_FALSE(doc.storeFile(dir.filePath(QStringLiteral("none/voices.X0V"))));
    EXPECT_FALSE(doc.errorText().isEmpty());
}

namespace {

// Reads the entry chunks' items as entry records, the others raw: the
// pattern the voice-file document follows.
class EntryDocument : public XS_Document
{
public:
    // Called once for each item while a chunk is read. The entry is parsed straight from the
    // archive and has to consume exactly its own bytes, as the next item starts where it stops.
    // The model must be known by then, so it depends on the version from the header having been
    // read first.
    void readChunkItem(XS_Chunk* chunk, int index, Archive& ar) override
    {
        if (!chunk->isEntryChunk())
            return XS_Document::readChunkItem(chunk, index, ar);
        XS_Entry entry;
        entry.fromArchive(model(), ar);
        entries.append(entry);
        indexes.append(index);
    }
    void writeChunkItem(XS_Chunk* chunk, int index, Archive& ar) override
    {
        if (!chunk->isEntryChunk())
            return XS_Document::writeChunkItem(chunk, index, ar);
        // The index counts within one chunk, but the list is shared by the entry chunks. This
        // works as long as a single one of them holds items, as in the test below.
        entries.at(index).toArchive(model(), ar);
    }
    // Own data has to go together with the chunks. The override is reached from a failing load as
    // well, so entries read before the error do not stay behind.
    void clearDocument() override
    {
        entries.clear();
        XS_Document::clearDocument();
    }

    QList<XS_Entry> entries;
    QList<int> indexes;
};

} // namespace

TEST(XS_Document, SubclassReadsAndWritesItsOwnItems)
{
    EntryDocument doc;
    doc.newDocument(6);
    XS_Chunk* evce = doc.getChunk(QStringLiteral("EVCE"));
    for (int i = 0; i < 3; ++i) {
        XS_Entry entry;
        entry.content_number = quint32(0x3F0800 + i);
        entry.content_name = QStringLiteral("Voice %1").arg(i);
        entry.filter = quint8(i);
        doc.entries.append(entry);
        // The items are empty placeholders: writing goes by the chunk's item list, and the entry
        // itself comes from the subclass.
        evce->items.append(new XS_Item);
    }
    evce->itemCount = 3;
    addItem(doc.getChunk(QStringLiteral("DVCE")), "data");
    const QByteArray bytes = stored(doc);

    EntryDocument back;
    ASSERT_TRUE(load(back, bytes)) << back.errorText().toStdString();
    EXPECT_EQ(back.indexes, (QList<int>{0, 1, 2}));
    ASSERT_EQ(back.entries.size(), 3);
    EXPECT_EQ(back.entries.at(2).content_name, QStringLiteral("Voice 2"));
    EXPECT_EQ(back.entries.at(2).filter, 2);
    // The override adds no item itself, yet the chunk holds three, so the base class keeps the
    // list in step. That is what lets the loaded document be stored again.
    EXPECT_EQ(back.getChunk(QStringLiteral("EVCE"))->items.size(), 3);
    EXPECT_EQ(stored(back), bytes);

    // A failed load runs the subclass's clear as well.
    QByteArray bad = bytes;
    // DVCE is read after EVCE, so the three entries are already in the list when this tag fails,
    // and the clear has something to remove.
    bad.replace(bad.indexOf("Data"), 4, "Dat!");
    EXPECT_FALSE(load(back, bad));
    EXPECT_TRUE(back.entries.isEmpty());
    EXPECT_TRUE(back.chunks().isEmpty());

    // An entry whose size is off by one cannot pass as a good file.
    for (int delta : {-1, 1}) {
        QByteArray off = bytes;
        const int at = off.indexOf("Entr") + 4;
        // Takes the two low bytes of the big-endian length behind the first entry's tag; the entry
        // is short enough for the upper two to be 0.
        quint32 size = (quint32(quint8(off[at + 2])) << 8) | quint8(off[at + 3]);
        size = quint32(int(size) + delta);
        off[at + 2] = char(size >> 8);
        off[at + 3] = char(size);
        EntryDocument damaged;
        EXPECT_FALSE(load(damaged, off)) << delta;
        EXPECT_FALSE(damaged.errorText().isEmpty());
    }
}

TEST(XS_Document, AFailedWriteIsReported)
{
    QBuffer device;
    // Opened for reading, the buffer refuses writes. The failure has to show both in the result of
    // the store and in the state of the archive.
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    Archive ar(&device, Archive::Store);
    XS_Document doc;
    doc.newDocument(0);
    EXPECT_FALSE(doc.storeDocument(ar));
    EXPECT_FALSE(ar.ok());
}
