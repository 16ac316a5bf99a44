#include "Archive.h"
#include "TestSupport.h"
#include "X0V_Fixtures.h"
#include "YsfcBytes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace x0v;

namespace {

quint32 be32At(const QByteArray& b, qint64 pos)
{
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | quint8(b.at(pos + i));
    return v;
}

// The catalog's offset of a chunk.
qint64 chunkAt(const QByteArray& file, const char* id)
{
    const int chunks = int(be32At(file, 32) / 8);
    for (int i = 0; i < chunks; ++i) {
        if (file.mid(64 + 8 * i, 4) == id)
            return be32At(file, 64 + 8 * i + 4);
    }
    return -1;
}

class X0V_DocumentTest : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return dir.filePath(name); }

    QByteArray store(X0V_Document& doc, const QString& name = QStringLiteral("out.x0v"))
    {
        EXPECT_TRUE(doc.storeFile(path(name))) << doc.errorText().toStdString();
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    // Loads the bytes as a file. Each load writes a new file and removes it
    // afterwards: rewriting one file in place makes the file system write
    // the old contents out first, which costs seconds over thousands of loads.
    bool load(X0V_Document& doc, const QByteArray& bytes)
    {
        const QString name = path(QStringLiteral("in-%1.x0v").arg(++m_loads));
        QFile f(name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        f.write(bytes);
        f.close();
        const bool loaded = doc.loadFile(name);
        QFile::remove(name);
        return loaded;
    }

    // One template voice playing waveform 1, one waveform "Bass" of 1000 bytes.
    static void buildSmall(X0V_Document& doc)
    {
        doc.initSlots(0);
        doc.newDocument(0);
        XS_Voice* voice = slot(doc, 0x3F08, 0);
        ASSERT_TRUE(voice->initVoice());
        voice->setId(voice->id());
        voice->setElementWaveform(XS, 0, 1);
        voice->updateWaveformInfo(XS);
        ASSERT_TRUE(doc.addWave(waveOf(QStringLiteral("Bass"), 1, {1000})));
    }

    QTemporaryDir dir;
    ModalRecorder modal;

private:
    int m_loads = 0;
};

TEST_F(X0V_DocumentTest, SlotsPerModel)
{
    struct Case {
        int type;
        QList<int> voiceBanks;
        QList<int> waveBankSizes;
    };
    const Case cases[] = {
        {0, {0x3F08, 0x3F09, 0x3F0A, 0x3F28}, {1024}},
        {6, {0x3F08, 0x3F09, 0x3F0A, 0x3F0B, 0x3F28}, {128, 2048, 2048}},
        {3, {0x3F28}, {}},
    };
    for (const Case& c : cases) {
        X0V_Document doc;
        doc.initSlots(c.type);
        const QString model = doc.model();
        ASSERT_EQ(doc.voices.size(), c.voiceBanks.size()) << c.type;
        for (int b = 0; b < c.voiceBanks.size(); ++b) {
            const XS_VoiceBank* bank = doc.voices.at(b);
            EXPECT_EQ(bank->id(), c.voiceBanks.at(b));
            ASSERT_EQ(bank->size(), bank->id() == 0x3F28 ? 32 : 128);
            for (int p = 0; p < bank->size(); ++p)
                ASSERT_EQ(bank->at(p)->id(), (bank->id() << 8) | p);
            EXPECT_TRUE(bank->last()->filename.isEmpty());
        }
        ASSERT_EQ(doc.waves.banks().size(), c.waveBankSizes.size()) << c.type;
        int id = 0;
        for (int b = 0; b < c.waveBankSizes.size(); ++b) {
            const XS_WaveBank* bank = doc.waves.banks().at(b);
            EXPECT_EQ(bank->id(), b + 1);
            ASSERT_EQ(bank->waves.size(), c.waveBankSizes.at(b));
            for (const XS_Waveform* w : bank->waves)
                ASSERT_EQ(w->id(), ++id);
        }
        EXPECT_EQ(doc.voices.count(), 0);
        EXPECT_EQ(doc.waves.count(), 0);
        EXPECT_TRUE(doc.chunks().isEmpty());
    }
}

TEST_F(X0V_DocumentTest, LayoutOfVoicesAndWaveforms)
{
    X0V_Document doc;
    doc.initSlots(0);
    doc.newDocument(0);
    QByteArray a(100, '\0');
    a[32] = 1, a[33] = 2, a[34] = 3, a[35] = 4;
    a.replace(4, 4, "Pad1");
    slot(doc, 0x3F08, 3)->data.setBytes(a);
    slot(doc, 0x3F28, 0)->data.setBytes(QByteArray(50, '\0'));
    doc.addWave(waveOf(QStringLiteral("One"), 7, {1000}));
    XS_Waveform* two = waveOf(QStringLiteral("Two"), 9, {1000, 1000});
    doc.addWave(two);

    doc.validateVoices();
    doc.validateWaves();
    const XS_Voice* first = slot(doc, 0x3F08, 3);
    const XS_Voice* second = slot(doc, 0x3F28, 0);
    EXPECT_EQ(first->data_offset, 12u);
    EXPECT_EQ(first->data_size, 100u);
    EXPECT_EQ(second->data_offset, 120u);
    EXPECT_EQ(second->data_size, 50u);
    EXPECT_EQ(first->content_name, QStringLiteral("18:52:Pad1"));
    EXPECT_EQ(second->content_name, QStringLiteral("0:0:"));
    for (const char* id : {"EVCE", "DVCE"}) {
        EXPECT_EQ(doc.getChunk(QLatin1String(id))->items.size(), 2);
        EXPECT_EQ(doc.getChunk(QLatin1String(id))->itemCount, 2u);
    }

    const XS_Waveform* one = doc.waves.lookupWave(7);
    const XS_Waveform* stored = doc.waves.lookupWave(9);
    EXPECT_EQ(one->ewfm.data_size, 72u);
    EXPECT_EQ(stored->ewfm.data_size, 140u);
    EXPECT_EQ(one->ewim.data_size, 1008u);
    EXPECT_EQ(stored->ewim.data_size, 2012u);
    EXPECT_EQ(one->ewfm.data_offset, 12u);
    EXPECT_EQ(stored->ewfm.data_offset, 92u);
    EXPECT_EQ(one->ewim.data_offset, 12u);
    EXPECT_EQ(stored->ewim.data_offset, 1028u);

    // Without the partner chunk the layout leaves the items alone.
    X0V_Document bare;
    bare.initSlots(0);
    bare.createChunk(QStringLiteral("EVCE"))->items.append(new XS_Item);
    slot(bare, 0x3F08, 0)->data.setBytes(QByteArray(10, '\0'));
    bare.validateVoices();
    EXPECT_EQ(slot(bare, 0x3F08, 0)->data_size, 0u);
    EXPECT_EQ(bare.getChunk(QStringLiteral("EVCE"))->items.size(), 1);
}

TEST_F(X0V_DocumentTest, StoredBytesOfASmallFile)
{
    X0V_Document doc;
    buildSmall(doc);
    const QByteArray file = store(doc);

    // Header, catalog and chunk offsets: six chunks back to back.
    EXPECT_EQ(file.left(11), QByteArray("YAMAHA-YSFC"));
    EXPECT_EQ(file.mid(16, 6), QByteArray("1.0.0\0", 6));
    EXPECT_EQ(be32At(file, 32), 48u);
    EXPECT_EQ(chunkAt(file, "EWFM"), 112);
    EXPECT_EQ(chunkAt(file, "EWIM"), 176);
    EXPECT_EQ(chunkAt(file, "DWFM"), 240);
    EXPECT_EQ(chunkAt(file, "DWIM"), 332);
    EXPECT_EQ(chunkAt(file, "EVCE"), 1360);
    EXPECT_EQ(chunkAt(file, "DVCE"), 1463);
    EXPECT_EQ(file.size(), 3123);

    // Every first item at chunk offset 12, led by its tag and size.
    const qint64 dwfm = chunkAt(file, "DWFM");
    EXPECT_EQ(file.mid(dwfm + 12, 4), QByteArray("Data"));
    EXPECT_EQ(be32At(file, dwfm + 16), 72u);
    EXPECT_EQ(file.mid(dwfm + 20, 4), QByteArray("\x01\x00\x00\x00", 4)) << "count and pitch offset little-endian";
    const qint64 dwim = chunkAt(file, "DWIM");
    EXPECT_EQ(be32At(file, dwim + 16), 1008u);
    EXPECT_EQ(be32At(file, dwim + 20), 1u);
    EXPECT_EQ(be32At(file, dwim + 24), 1000u);

    // The voice entry points at its data item and carries the layout name.
    const qint64 evce = chunkAt(file, "EVCE");
    EXPECT_EQ(file.mid(evce + 12, 4), QByteArray("Entr"));
    EXPECT_EQ(be32At(file, evce + 16 + 8), 1640u);
    EXPECT_EQ(be32At(file, evce + 16 + 16), 12u);
    EXPECT_EQ(be32At(file, evce + 16 + 20), 0x3F0800u);
    EXPECT_TRUE(file.mid(evce, 100).contains(QByteArray("0:256:Full Concert Grand  \0", 27)));
    EXPECT_TRUE(file.mid(evce, 103).contains(QByteArray("3F0800-Voice.vce\0" "0001-Waveform.wfm\0", 35)));

    // Element 0 plays USR waveform 1: wave memory 1, wave number 1 little-endian.
    const qint64 element = chunkAt(file, "DVCE") + 12 + 8 + 408;
    EXPECT_EQ(quint8(file.at(element + 5)), 1);
    EXPECT_EQ(file.mid(element + 4 + 136, 2), QByteArray("\x01\x00", 2));
}

TEST_F(X0V_DocumentTest, WholeFilesLoadBackEqual)
{
    struct Case {
        const char* what;
        int type;
        bool slotted;
    };
    const Case cases[] = {
        {"XS into slots", 0, true},
        {"XS without slots", 0, false},
        {"XF into slots", 6, true},
        {"XF without slots", 6, false},
    };
    for (const Case& c : cases) {
        X0V_Document doc;
        doc.initSlots(c.type);
        doc.newDocument(c.type);
        const QString model = doc.model();
        const bool xf = model == XF;
        const int far = xf ? 2177 + 5 : 900;
        const int second = xf ? 130 : 2;
        doc.addVoice(voiceOf(model, 0x3F08, 0, QStringLiteral("Lead"), {1, far}));
        doc.addVoice(voiceOf(model, 0x3F09, 127, QStringLiteral("Strings"), {second}));
        doc.addVoice(voiceOf(model, 0x3F28, 31, QStringLiteral("Kit"), {1, 0, second}));
        slot(doc, 0x3F08, 0)->favorite = 1;
        slot(doc, 0x3F08, 0)->filter = 7;
        doc.addWave(waveOf(QStringLiteral("Bass"), 1, {1000, 24}));
        XS_Waveform* stereo = waveOf(QStringLiteral("Wide"), second, {});
        stereo->addKeybank(keybankOf(64, 64, 'S'));
        stereo->dwfim.pitch_offset = 3;
        stereo->keybanks().first()->note_center = 48;
        doc.addWave(stereo);
        doc.addWave(waveOf(QStringLiteral("Far"), far, {10}));
        // A chunk the document does not read stays as it was.
        XS_Chunk* other = doc.createChunk(QStringLiteral("ESNG"));
        other->items.append(new XS_Item);
        other->items.last()->data = QByteArray("raw\x01\x02", 5);

        const QByteArray first = store(doc);

        X0V_Document back;
        if (c.slotted)
            back.initSlots(c.type);
        ASSERT_TRUE(load(back, first)) << c.what << back.errorText().toStdString();
        EXPECT_TRUE(modal.asked.isEmpty()) << c.what;
        EXPECT_EQ(back.model(), model);
        EXPECT_EQ(back.voices.count(), 3) << c.what;
        EXPECT_EQ(back.waves.count(), 3) << c.what;
        for (int id : {0x3F0800, 0x3F097F, 0x3F281F}) {
            const XS_Voice* a = doc.voices.lookupVoice(id);
            const XS_Voice* b = back.voices.lookupVoice(id);
            ASSERT_TRUE(b) << c.what;
            EXPECT_EQ(b->data, a->data) << c.what;
            EXPECT_EQ(b->content_name, a->content_name);
            EXPECT_EQ(b->filename, a->filename);
            EXPECT_EQ(b->rel_filenames, a->rel_filenames);
            EXPECT_EQ(b->favorite, a->favorite);
        }
        EXPECT_EQ(back.voices.lookupVoice(0x3F0800)->filter, xf ? 7 : 0) << "the filter byte is XF's alone";
        EXPECT_EQ(back.voices.lookupVoice(0x3F0800)->waveforms(model), (ints{1, far}));
        for (int id : {1, second, far}) {
            const XS_Waveform* a = doc.waves.lookupWave(id);
            const XS_Waveform* b = back.waves.lookupWave(id);
            ASSERT_TRUE(b && b->hasData()) << c.what << " " << id;
            EXPECT_EQ(b->name(), a->name());
            EXPECT_EQ(b->dwfim.pitch_offset, a->dwfim.pitch_offset);
            ASSERT_EQ(b->keybanks().size(), a->keybanks().size());
            for (int k = 0; k < a->keybanks().size(); ++k) {
                EXPECT_EQ(b->keybanks().at(k)->left, a->keybanks().at(k)->left);
                EXPECT_EQ(b->keybanks().at(k)->right, a->keybanks().at(k)->right);
                EXPECT_EQ(b->keybanks().at(k)->note_center, a->keybanks().at(k)->note_center);
            }
        }
        // The mapped chunks hold no raw items after a load.
        for (const char* id : {"EVCE", "DVCE", "EWFM", "EWIM", "DWFM", "DWIM"})
            EXPECT_TRUE(back.getChunk(QLatin1String(id))->items.isEmpty());

        EXPECT_EQ(store(back, QStringLiteral("again.x0v")), first) << c.what;
    }
}

TEST_F(X0V_DocumentTest, EmptyDocumentStoresEmptyChunks)
{
    X0V_Document doc;
    doc.initSlots(0);
    doc.newDocument(0);
    const QByteArray file = store(doc);
    EXPECT_EQ(file.size(), 184);
    for (const char* id : {"EWFM", "EWIM", "DWFM", "DWIM", "EVCE", "DVCE"}) {
        const qint64 at = chunkAt(file, id);
        EXPECT_EQ(be32At(file, at + 4), 4u) << id;
        EXPECT_EQ(be32At(file, at + 8), 0u) << id;
    }
}

// Records of one file never take over the pairing of another, and an
// entry without a place shifts no data onto the wrong record.
TEST_F(X0V_DocumentTest, ItemsPairWithTheirOwnRecords)
{
    // A voice loaded earlier at an earlier slot keeps no claim on the next file's data.
    X0V_Document a;
    a.initSlots(0);
    a.newDocument(0);
    a.addVoice(voiceOf(XS, 0x3F08, 1, QStringLiteral("First file"), {}));
    const QByteArray fileA = store(a, QStringLiteral("a.x0v"));
    X0V_Document b;
    b.initSlots(0);
    b.newDocument(0);
    b.addVoice(voiceOf(XS, 0x3F08, 5, QStringLiteral("Second file"), {}));
    const QByteArray fileB = store(b, QStringLiteral("b.x0v"));

    X0V_Document doc;
    doc.initSlots(0);
    ASSERT_TRUE(load(doc, fileA));
    ASSERT_TRUE(load(doc, fileB));
    EXPECT_FALSE(slot(doc, 0x3F08, 1)->hasData());
    ASSERT_TRUE(slot(doc, 0x3F08, 5)->hasData());
    EXPECT_EQ(slot(doc, 0x3F08, 5)->name(), QStringLiteral("Second file"));

    // Waveforms stored out of slot order (a document without slots keeps
    // them in the order they came) land with their own keybanks.
    X0V_Document loose;
    loose.newDocument(0);
    loose.addWave(waveOf(QStringLiteral("Ten"), 10, {30}, 't'));
    loose.addWave(waveOf(QStringLiteral("One"), 1, {10, 20}, 'o'));
    const QByteArray unordered = store(loose, QStringLiteral("loose.x0v"));
    X0V_Document slotted;
    slotted.initSlots(0);
    ASSERT_TRUE(load(slotted, unordered));
    const XS_Waveform* one = slotted.waves.lookupWave(1);
    const XS_Waveform* ten = slotted.waves.lookupWave(10);
    ASSERT_EQ(one->keybanks().size(), 2);
    EXPECT_EQ(one->keybanks().at(1)->left.bytes(), QByteArray(20, 'p'));
    ASSERT_EQ(ten->keybanks().size(), 1);
    EXPECT_EQ(ten->keybanks().at(0)->left.bytes(), QByteArray(30, 't'));

    // An entry whose id is 0 yields no record; the items beside it stay put.
    QByteArray zeroed = unordered;
    const qint64 entry = chunkAt(zeroed, "EWFM") + 12 + 4;
    putBE32(zeroed, int(entry + 20), 0);
    X0V_Document dropped;
    dropped.initSlots(0);
    ASSERT_TRUE(load(dropped, zeroed)) << dropped.errorText().toStdString();
    EXPECT_EQ(dropped.waves.count(), 1);
    ASSERT_EQ(dropped.waves.lookupWave(1)->keybanks().size(), 2);
    EXPECT_EQ(dropped.waves.lookupWave(1)->keybanks().at(0)->left.bytes(), QByteArray(10, 'o'));

    // A voice entry of id 0: no voice, and its data item is dropped.
    QByteArray noVoice = fileB;
    putBE32(noVoice, int(chunkAt(noVoice, "EVCE") + 12 + 4 + 20), 0);
    X0V_Document none;
    none.initSlots(0);
    ASSERT_TRUE(load(none, noVoice));
    EXPECT_EQ(none.voices.count(), 0);
    EXPECT_TRUE(none.getChunk(QStringLiteral("DVCE"))->items.isEmpty());
    const QByteArray restored = store(none, QStringLiteral("none.x0v"));
    EXPECT_EQ(be32At(restored, chunkAt(restored, "DVCE") + 8), 0u);
}

TEST_F(X0V_DocumentTest, ChunksWithoutPartnersStayRaw)
{
    YsfcBytes bytes;
    bytes.header("1.0.0", 1).raw("EVCE").u32(0);
    QByteArray entry;
    {
        Archive ar;
        XS_Voice v(XS);
        v.setId(0x3F0800);
        v.XS_Entry::toArchive(XS, ar);
        entry = ar.bytes();
    }
    bytes.raw("EVCE").u32(quint32(4 + 4 + entry.size())).u32(1).raw("Entr").raw(entry);
    QByteArray file = bytes.bytes();
    putBE32(file, 68, 72);

    X0V_Document doc;
    doc.initSlots(0);
    ASSERT_TRUE(load(doc, file)) << doc.errorText().toStdString();
    EXPECT_EQ(doc.getChunk(QStringLiteral("EVCE"))->items.size(), 1);
    EXPECT_FALSE(slot(doc, 0x3F08, 0)->hasData());
    EXPECT_EQ(store(doc), file);
}

TEST_F(X0V_DocumentTest, DamagedFilesFailWithoutHarm)
{
    X0V_Document source;
    buildSmall(source);
    source.addWave(waveOf(QStringLiteral("Two"), 2, {40}));
    source.addVoice(voiceOf(XS, 0x3F28, 0, QStringLiteral("Kit"), {2}));
    const QByteArray good = store(source);

    struct Case {
        const char* what;
        QByteArray bytes;
        const char* error;
    };
    QByteArray magic = good;
    magic[0] = 'X';
    QByteArray tag = good;
    tag.replace(int(chunkAt(good, "DWFM") + 12), 4, "DATA");
    QByteArray keybanks = good;  // a DWFM payload promising a second keybank
    keybanks[int(chunkAt(good, "DWFM") + 20)] = 2;
    QByteArray sampleSize = good;  // sample bytes past the end of the file
    putBE32(sampleSize, int(chunkAt(good, "DWIM") + 24), 0x7FFFFFF0);
    QByteArray voiceLength = good;
    putBE32(voiceLength, int(chunkAt(good, "DVCE") + 16), 0xFFFFFFF0);
    QByteArray entrySize = good;
    putBE32(entrySize, int(chunkAt(good, "EVCE") + 16), 3);
    const Case cases[] = {
        {"wrong magic", magic, "Unknown format"},
        {"bad item tag", tag, "Illegal file"},
        {"keybank count", keybanks, nullptr},
        {"sample size", sampleSize, nullptr},
        {"voice length", voiceLength, nullptr},
        {"entry size", entrySize, nullptr},
        {"cut in the voice data", good.left(good.size() - 10), nullptr},
        {"cut in the samples", good.left(int(chunkAt(good, "DWIM") + 500)), nullptr},
        {"header only", good.left(64), nullptr},
    };
    for (const Case& c : cases) {
        X0V_Document doc;
        doc.initSlots(0);
        EXPECT_FALSE(load(doc, c.bytes)) << c.what;
        EXPECT_FALSE(doc.errorText().isEmpty()) << c.what;
        if (c.error) {
            EXPECT_EQ(doc.errorText(), QLatin1String(c.error)) << c.what;
        }
        EXPECT_EQ(doc.voices.count(), 0) << c.what;
        EXPECT_EQ(doc.waves.count(), 0) << c.what;
        EXPECT_EQ(doc.waves.banks().at(0)->waves.size(), 1024) << "the slots stay";
        // The same bytes from memory: the same refusal.
        X0V_Document fromData;
        fromData.initSlots(0);
        EXPECT_FALSE(fromData.loadFromData(c.bytes)) << c.what;
        EXPECT_EQ(fromData.errorText(), doc.errorText()) << c.what;
    }
    X0V_Document whole;
    ASSERT_TRUE(whole.loadFromData(good)) << whole.errorText().toStdString();
    EXPECT_EQ(whole.waves.count(), 2);
    EXPECT_TRUE(whole.path().isEmpty());

    // Every cut and every single damaged byte loads or fails, never more.
    // Thousands of loads: read from memory as the file's bytes (a load from a
    // file reads the same bytes the same way, as the cases above show).
    for (int cut = 0; cut < good.size(); cut += 3) {
        X0V_Document doc;
        EXPECT_FALSE(doc.loadFromData(good.left(cut))) << cut;
    }
    for (int i = 32; i < good.size(); ++i) {
        QByteArray bad = good;
        bad[i] = char(bad.at(i) ^ 0xA5);
        X0V_Document doc;
        if (doc.loadFromData(bad)) {
            EXPECT_LE(doc.waves.count(), 2);
        }
    }
}

// Files of other tools pad the header texts with 0xFF: they load with their
// model, so every record keeps its names and waveforms.
TEST_F(X0V_DocumentTest, HeaderTextsPaddedWithFFLoad)
{
    X0V_Document source;
    source.initSlots(6);
    source.newDocument(6);
    source.addVoice(voiceOf(XF, 0x3F08, 3, QStringLiteral("Padded voice"), {200}));
    ASSERT_TRUE(source.addWave(waveOf(QStringLiteral("Padded wave"), 200, {64})));
    QByteArray file = store(source);
    ASSERT_EQ(file.mid(0, 16), QByteArray("YAMAHA-YSFC\0\0\0\0\0", 16));
    ASSERT_EQ(file.mid(16, 16), QByteArray("1.0.2\0\0\0\0\0\0\0\0\0\0\0", 16));
    file.replace(11, 5, QByteArray(5, char(0xFF)));
    file.replace(21, 11, QByteArray(11, char(0xFF)));

    X0V_Document doc;
    doc.initSlots(6);
    ASSERT_TRUE(load(doc, file)) << doc.errorText().toStdString();
    EXPECT_EQ(doc.model(), XF);
    EXPECT_TRUE(modal.asked.isEmpty()) << "no waveform reference was dropped";
    const XS_Voice* voice = slot(doc, 0x3F08, 3);
    ASSERT_TRUE(voice->hasData());
    EXPECT_EQ(voice->name().trimmed(), QStringLiteral("Padded voice"));
    EXPECT_EQ(voice->waveforms(XF), ints{200});
    ASSERT_TRUE(doc.waves.lookupWave(200)->hasData());
    EXPECT_EQ(doc.waves.lookupWave(200)->name(), QStringLiteral("Padded wave"));
}

// A waveform is spread over four chunks; a file that lacks one of them is
// damaged. It is refused whole, before any voice loses the waveforms it plays.
TEST_F(X0V_DocumentTest, FileLackingAWaveformChunkIsRefused)
{
    X0V_Document source;
    buildSmall(source);
    const QByteArray good = store(source);
    for (const char* id : {"EWFM", "EWIM", "DWFM", "DWIM"}) {
        // The chunk renamed, in the catalog and at its place: the file has
        // a chunk of another kind instead.
        QByteArray bad = good;
        const qint64 at = chunkAt(good, id);
        ASSERT_GT(at, 0) << id;
        const int entry = int(good.indexOf(QByteArray(id), 64));
        bad[entry] = 'X';
        bad[int(at)] = 'X';

        X0V_Document doc;
        doc.initSlots(0);
        modal.asked.clear();
        EXPECT_FALSE(load(doc, bad)) << id;
        EXPECT_EQ(doc.errorText(), QStringLiteral("The file is damaged: the waveform chunk \"%1\" is missing").arg(QLatin1String(id)));
        EXPECT_TRUE(modal.asked.isEmpty()) << id << ": no element was switched off";
        EXPECT_EQ(doc.voices.count(), 0) << id;
        EXPECT_EQ(doc.waves.count(), 0) << id;
        EXPECT_TRUE(doc.getChunk(QStringLiteral("EVCE")) == nullptr) << id;
    }

    // A file of voices alone, without any waveform chunk, is whole.
    YsfcBytes voicesOnly;
    voicesOnly.header("1.0.0", 2).raw("EVCE").u32(80).raw("DVCE").u32(92);
    voicesOnly.raw("EVCE").u32(4).u32(0).raw("DVCE").u32(4).u32(0);
    X0V_Document doc;
    EXPECT_TRUE(load(doc, voicesOnly.bytes())) << doc.errorText().toStdString();
}

// The count of a waveform's keybanks is a 16-bit field: a store of a
// waveform with more is refused, and the file on disk stays as it was.
TEST_F(X0V_DocumentTest, StoreRefusesMoreKeybanksThanAFileHolds)
{
    X0V_Document doc;
    doc.initSlots(0);
    doc.newDocument(0);
    auto* wide = new XS_Waveform(QStringLiteral("Wide"));
    wide->setId(3);
    for (int i = 0; i < 0xFFFF; ++i)
        wide->addKeybank(new XS_Keybank);
    ASSERT_TRUE(doc.addWave(wide));
    const QByteArray stored = store(doc, QStringLiteral("wide.x0v"));
    X0V_Document back;
    ASSERT_TRUE(load(back, stored)) << back.errorText().toStdString();
    EXPECT_EQ(back.waves.lookupWave(3)->keybanks().size(), 0xFFFF);

    doc.waves.lookupWave(3)->addKeybank(new XS_Keybank);
    EXPECT_FALSE(doc.storeFile(path(QStringLiteral("wide.x0v"))));
    EXPECT_TRUE(doc.errorText().contains(QStringLiteral("65536 keybanks"))) << doc.errorText().toStdString();
    QFile kept(path(QStringLiteral("wide.x0v")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), stored);
}

// The element count inside voice data comes from the file: the walks over
// the elements stop at the elements the data holds. A count of 2^31 - 1 in
// a few voices kept the load busy for minutes.
TEST_F(X0V_DocumentTest, ElementCountsPastTheDataDoNotRunAway)
{
    X0V_Document source;
    source.initSlots(0);
    source.newDocument(0);
    for (int p = 0; p < 8; ++p) {
        XS_Voice* voice = voiceOf(XS, 0x3F08, p, QStringLiteral("Runaway"), {9});
        QByteArray data = voice->data.bytes();
        putBE32(data, 404, 0x7FFFFFFF);
        voice->data.setBytes(data);
        source.addVoice(voice);
    }
    const QByteArray file = store(source);

    X0V_Document doc;
    doc.initSlots(0);
    ASSERT_TRUE(load(doc, file)) << doc.errorText().toStdString();
    // Waveform 9 is not in the file: the element that played it goes off.
    ASSERT_EQ(modal.asked.size(), 1);
    EXPECT_EQ(modal.asked.first().text, QStringLiteral("Removed invalid waveform indexes!"));
    for (int p = 0; p < 8; ++p) {
        const XS_Voice* voice = slot(doc, 0x3F08, p);
        EXPECT_EQ(voice->elementCount(XS), 0x7FFFFFFF);
        EXPECT_TRUE(voice->waveforms(XS).isEmpty());
        EXPECT_FALSE(voice->isElementUsed(0));
        EXPECT_TRUE(voice->isElementUsed(1));
    }
}

// Items of one id: the later entry wins, and the data items paired with it
// are the ones that land, whatever stands in the banks.
TEST_F(X0V_DocumentTest, RepeatedIdsPairTheLaterItems)
{
    X0V_Document a;
    a.newDocument(0);
    a.addVoice(voiceOf(XS, 0x3F08, 1, QStringLiteral("Earlier"), {}));
    a.addVoice(voiceOf(XS, 0x3F09, 1, QStringLiteral("Later"), {}));
    a.addWave(waveOf(QStringLiteral("Earlier"), 4, {10}, 'e'));
    a.addWave(waveOf(QStringLiteral("Later"), 5, {20}, 'l'));
    QByteArray file = store(a);
    // Both voice entries and both waveform entries name the same record:
    // content_number is 20 bytes into an entry, the second entry follows
    // the first's size field, its bytes and its item tag.
    for (const char* chunk : {"EVCE", "EWFM"}) {
        const qint64 first = chunkAt(file, chunk) + 12 + 4;
        const qint64 next = first + 4 + be32At(file, first) + 4;
        const quint32 id = QByteArray(chunk) == "EVCE" ? Patch(0x3F0A, 7).packed() : 6;
        putBE32(file, int(first + 20), id);
        putBE32(file, int(next + 20), id);
    }

    for (bool slotted : {false, true}) {
        X0V_Document doc;
        if (slotted)
            doc.initSlots(0);
        ASSERT_TRUE(load(doc, file)) << doc.errorText().toStdString();
        EXPECT_EQ(doc.voices.count(), 1) << slotted;
        const XS_Voice* voice = doc.voices.lookupVoice(int(Patch(0x3F0A, 7).packed()));
        ASSERT_TRUE(voice && voice->hasData()) << slotted;
        EXPECT_EQ(voice->name().trimmed(), QStringLiteral("Later")) << slotted;
        EXPECT_EQ(doc.waves.count(), 1) << slotted;
        const XS_Waveform* wave = doc.waves.lookupWave(6);
        ASSERT_TRUE(wave) << slotted;
        ASSERT_EQ(wave->keybanks().size(), 1) << slotted;
        EXPECT_EQ(wave->keybanks().at(0)->left.bytes(), QByteArray(20, 'l')) << slotted;
    }
}

TEST_F(X0V_DocumentTest, CleanUpsAndCounts)
{
    X0V_Document doc;
    doc.initSlots(0);
    doc.newDocument(0);
    for (int id : {5, 6, 7, 12})
        doc.addWave(waveOf(QStringLiteral("W%1").arg(id), id, {16}));
    doc.addVoice(voiceOf(XS, 0x3F08, 0, QStringLiteral("A"), {5}));
    doc.addVoice(voiceOf(XS, 0x3F08, 1, QStringLiteral("B"), {7, 12}));

    // Nothing dangles: no message.
    doc.validateDocument();
    EXPECT_TRUE(modal.asked.isEmpty());

    // The voice text lists its waveforms sorted as texts.
    doc.waves.lookupWave(12)->deleteData();
    XS_Voice* b = slot(doc, 0x3F08, 1);
    doc.addVoice(voiceOf(XS, 0x3F08, 2, QStringLiteral("C"), {2, 12}));
    doc.addWave(waveOf(QStringLiteral("Two"), 2, {8}));
    EXPECT_EQ(slot(doc, 0x3F08, 2)->waveformInfo(&doc), QStringLiteral("USR:12|--------|USR:2|Two"));
    EXPECT_EQ(slot(doc, 0x3F08, 3)->waveformInfo(&doc), QString());

    // A reference to a waveform without data is switched off, once, with a warning.
    doc.validateDocument();
    ASSERT_EQ(modal.asked.size(), 1);
    EXPECT_EQ(modal.asked.first().kind, ModalKind::Warning);
    EXPECT_EQ(modal.asked.first().text, QStringLiteral("Removed invalid waveform indexes!"));
    EXPECT_EQ(b->waveforms(XS), ints{7});
    EXPECT_EQ(b->rel_filenames, QStringList{QStringLiteral("0007-Waveform.wfm")});
    EXPECT_FALSE(b->removeInvalidWaveforms(&doc));

    // Waveform 6 is played by no voice.
    EXPECT_EQ(doc.removeUnusedWaveforms(), 1);
    EXPECT_FALSE(doc.waves.lookupWave(6)->hasData());
    EXPECT_TRUE(doc.waves.lookupWave(5)->hasData());
    EXPECT_EQ(doc.waves.banks().at(0)->waves.size(), 1024);

    // readPatch copies the document's voice of a patch, empty slots included.
    XS_Voice copy(XS);
    EXPECT_TRUE(copy.readPatch(&doc, Patch((unsigned short)0x3F08, 1)));
    EXPECT_EQ(copy.data, b->data);
    EXPECT_EQ(copy.id(), b->id());
    EXPECT_TRUE(copy.readPatch(&doc, Patch((unsigned short)0x3F08, 100)));
    EXPECT_FALSE(copy.hasData());
    EXPECT_FALSE(copy.readPatch(&doc, Patch((unsigned short)0x3F30, 0)));
    EXPECT_FALSE(copy.readPatch(nullptr, Patch((unsigned short)0x3F08, 1)));

    // Without voices every waveform goes.
    doc.voices.deleteData();
    EXPECT_EQ(doc.removeUnusedWaveforms(), 3);
    EXPECT_EQ(doc.waves.count(), 0);
}

TEST_F(X0V_DocumentTest, SizesWordsAndClearing)
{
    X0V_Document doc;
    doc.initSlots(6);
    doc.newDocument(6);
    EXPECT_EQ(doc.sampleSizeMB(), 0.0);
    doc.addWave(waveOf(QStringLiteral("A"), 3, {1048576}));
    doc.addWave(waveOf(QStringLiteral("B"), 200, {1048576, 1048576}));
    EXPECT_EQ(doc.sampleSizeMB(), 3.0);
    EXPECT_EQ(doc.estimatedSizeMB(), 3);
    doc.addWave(waveOf(QStringLiteral("C"), 300, {1}));
    EXPECT_EQ(doc.estimatedSizeMB(), 4);

    struct Word {
        QString got;
        const char* expected;
    };
    const Word words[] = {
        {X0V_Document::strVoices(1, true), "1 Voice"},
        {X0V_Document::strWaveforms(0, true), "0 Waveforms"},
        {X0V_Document::strKeybanks(2, false), "Keybanks"},
        {X0V_Document::strKeybanks(-1, true), "-1 Keybanks"},
        {X0V_Document::strKeybanks(1, false), "Keybank"},
        {X0V_Document::strWaveforms(1, true), "1 Waveform"},
        {X0V_Document::strVoices(7, false), "Voices"},
    };
    for (const Word& w : words)
        EXPECT_EQ(w.got, QLatin1String(w.expected));

    doc.addVoice(voiceOf(XF, 0x3F0B, 9, QStringLiteral("V"), {3}));
    doc.clearDocument();
    EXPECT_TRUE(doc.chunks().isEmpty());
    EXPECT_EQ(doc.waves.count(), 0);
    EXPECT_EQ(doc.voices.count(), 0);
    int slotCount = 0;
    for (const XS_WaveBank* bank : doc.waves.banks())
        slotCount += int(bank->waves.size());
    EXPECT_EQ(slotCount, 4224);
    EXPECT_EQ(doc.voices.size(), 5);
}

} // namespace
