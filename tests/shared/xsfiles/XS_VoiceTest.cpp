/*
 * Checks a voice against the raw bytes it is stored in. The data consists of four leading blocks,
 * an element count at byte 404, elements from byte 408 on and three closing blocks, with a
 * four-byte size before each block and element. The tests either start from the built-in templates
 * or build bytes with voiceBytes, change fields through the setters and compare both the getters
 * and the bytes. Further tests cover ids and names, remapping of wave references, data that is cut
 * or garbled, and the stand-alone record written to and read from an Archive.
 */
#include "Archive.h"
#include "Motif.h"
#include "TestSupport.h"
#include "XS_Voice.h"
#include "YsfcBytes.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

const char* const XS = "Motif XS";
const char* const XF = "Motif XF";

QString m(const char* model)
{
    return QString::fromLatin1(model);
}

// Voice data in the file layout, built by hand: the four leading blocks,
// the element count, elements of elementSize bytes (each switched on,
// preset wave memory, wave number 0) and the three closing blocks.
QByteArray voiceBytes(int elementSize, int elements)
{
    YsfcBytes b;
    // The blocks take 388 bytes and their sizes 16, which puts the element count at 404 and the
    // first element at 408.
    for (int size : {124, 168, 48, 48})
        b.u32(quint32(size)).raw(QByteArray(size, '\0'));
    b.u32(quint32(elements));
    for (int i = 0; i < elements; ++i) {
        QByteArray element(elementSize, '\0');
        // Byte 0 of an element is its on switch. Byte 1, the wave memory, stays 0, which means
        // preset.
        element[0] = 1;
        b.u32(quint32(elementSize)).raw(element);
    }
    // With their sizes these blocks take 12 + 16 + 52 = 80 bytes.
    for (int size : {8, 12, 48})
        b.u32(quint32(size)).raw(QByteArray(size, '\0'));
    return b.bytes();
}

// The bytes go in as given, so a test can make cut or garbled voices that the init calls would not
// produce.
XS_Voice voiceOf(const char* model, const QByteArray& bytes)
{
    XS_Voice voice(m(model));
    voice.data.setBytes(bytes);
    return voice;
}

quint32 bigEndian(const QByteArray& bytes, int pos)
{
    // The cast to quint8 matters where char is signed: the size 168 is stored as 0xA8, which would
    // otherwise widen to a negative number and set all the upper bits.
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | quint8(bytes.at(pos + i));
    return v;
}

// Wave numbers are stored low byte first, unlike the block sizes: the bytes E8 03 read as 1000.
int littleEndian16(const QByteArray& bytes, int pos)
{
    return quint8(bytes.at(pos)) | (quint8(bytes.at(pos + 1)) << 8);
}

QByteArray resource(const char* path)
{
    QFile file(QString::fromLatin1(path));
    // A failed open is reported but does not stop the test; the size check in the caller does that
    // before any byte is indexed.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    return file.readAll();
}

} // namespace

TEST(XS_Voice, TemplatesHoldTheirLayout)
{
    struct Case {
        const char* path;
        int size;
        int elements;
        const char* name;
        int category1;
        int category2;
        QList<int> waves;
    };
    // The sizes follow from the layout: 408 + 8 * 144 + 80 = 1640 for the voice and 408 + 73 * 144
    // + 80 = 11000 for the drum kit.
    const Case cases[] = {
        {":/motif/data/x0v_voice.bin", 1640, 8, "Full Concert Grand  ", 0, 16 * 128, {3, 3, 3, 9, 9, 15, 15, 21}},
        {":/motif/data/x0v_drumkit.bin", 11000, 73, "Power Standard Kit 1", 0, 0, QList<int>(73, 0)},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = resource(c.path);
        ASSERT_EQ(bytes.size(), c.size) << c.path;
        // Block sizes and element layout read straight from the bytes.
        EXPECT_EQ(bigEndian(bytes, 0), 124u) << c.path;
        EXPECT_EQ(bigEndian(bytes, 128), 168u) << c.path;
        EXPECT_EQ(bigEndian(bytes, 300), 48u) << c.path;
        EXPECT_EQ(bigEndian(bytes, 352), 48u) << c.path;
        EXPECT_EQ(bigEndian(bytes, 404), quint32(c.elements)) << c.path;
        for (int i = 0; i < c.elements; ++i) {
            // An element takes 144 bytes here, a four-byte count and 140 bytes of content. That
            // puts the switch at pos + 4, the memory at pos + 5 and the wave number at pos + 4 +
            // 136.
            const int pos = 408 + i * 144;
            EXPECT_EQ(bigEndian(bytes, pos), 140u) << c.path << " element " << i;
            EXPECT_NE(bytes.at(pos + 4), 0) << c.path << " element " << i;
            EXPECT_EQ(bytes.at(pos + 5), 0) << c.path << " element " << i;
            EXPECT_EQ(littleEndian16(bytes, pos + 140), c.waves.at(i)) << c.path << " element " << i;
        }
        const int tail = 408 + c.elements * 144;
        EXPECT_EQ(bigEndian(bytes, tail), 8u) << c.path;
        EXPECT_EQ(bigEndian(bytes, tail + 12), 12u) << c.path;
        EXPECT_EQ(bigEndian(bytes, tail + 28), 48u) << c.path;
        EXPECT_EQ(tail + 80, c.size) << c.path;

        XS_Voice voice(m(XS));
        voice.setId(0x3F0800);
        // The init call must reproduce the resource byte for byte while the id set before it
        // survives.
        ASSERT_TRUE(c.elements == 8 ? voice.initVoice() : voice.initDrumKit());
        EXPECT_EQ(voice.data.bytes(), bytes) << c.path;
        EXPECT_EQ(voice.content_number, 0x3F0800u) << "the entry stays";
        EXPECT_EQ(voice.name(), QLatin1String(c.name)) << c.path;
        EXPECT_EQ(voice.getCategory1(), c.category1) << c.path;
        EXPECT_EQ(voice.getCategory2(), c.category2) << c.path;
        EXPECT_EQ(voice.elementCount(m(XS)), c.elements) << c.path;
        for (int i = 0; i < c.elements; ++i) {
            EXPECT_TRUE(voice.isElementUsed(i));
            EXPECT_EQ(voice.elementMem(i), 0);
            EXPECT_EQ(voice.elementWave(i), c.waves.at(i));
            // The wave numbers are not 0 in the voice template, yet preset memory has no waveform
            // id. That is also why the list of waveforms below is empty.
            EXPECT_EQ(voice.elementWaveform(m(XS), i), 0) << "preset waves";
        }
        EXPECT_TRUE(voice.waveforms(m(XS)).isEmpty());
    }
}

TEST(XS_Voice, IdsBanksAndFileNames)
{
    XS_Voice voice(m(XS));
    EXPECT_EQ(voice.id(), 0);
    EXPECT_TRUE(voice.filename.isEmpty());
    // The id is bank * 256 + position, here 0x3F0905, and setId writes it as six hex digits into
    // the file name.
    voice.setId(0x3F09 * 256 + 5);
    EXPECT_EQ(voice.filename, QStringLiteral("3F0905-Voice.vce"));
    EXPECT_EQ(voice.bank(), 0x3F09);
    EXPECT_EQ(voice.patch(), Patch(0x3F, 0x09, 5));
    EXPECT_EQ(voice.bankType(), 1);
    EXPECT_EQ(voice.bankName(), QStringLiteral("USER2"));
    voice.setId(0x3F08 * 256);
    EXPECT_EQ(voice.filename, QStringLiteral("3F0800-Voice.vce"));

    voice.setPatch(Patch(0x3F, 0x28, 31));
    // Only the id moves. Code that needs a matching file name has to go through setId.
    EXPECT_EQ(voice.id(), 0x3F28 * 256 + 31);
    EXPECT_EQ(voice.filename, QStringLiteral("3F0800-Voice.vce")) << "setPatch keeps the file name";
    EXPECT_EQ(voice.bankType(), 2);
    EXPECT_EQ(voice.bankName(), QStringLiteral("DR:USER"));

    struct BankCase {
        unsigned short bank;
        int type;
        const char* xs;
        const char* xf;
        const char* s90;
    };
    // The cases sit at the edges of the ranges: 0x3F00 to 0x3F0F is type 1, 0x3F20 to 0x3F2F is
    // type 2, and the numbers just outside give 0. A type does not imply a name, because names
    // depend on the model: 0x3F0B is USER4 for "Motif XF" and has no name for "Motif XS".
    const BankCase banks[] = {
        {0x3F00, 1, "", "", ""},
        {0x3F08, 1, "USER1", "USER1", ""},
        {0x3F0A, 1, "USER3", "USER3", ""},
        {0x3F0B, 1, "", "USER4", ""},
        {0x3F0C, 1, "", "", ""},
        {0x3F0F, 1, "", "", ""},
        {0x3F10, 0, "", "", ""},
        {0x3F1F, 0, "", "", ""},
        {0x3F20, 2, "", "", ""},
        {0x3F28, 2, "DR:USER", "DR:USER", "DR:USER"},
        {0x3F2F, 2, "", "", ""},
        {0x3F30, 0, "", "", ""},
        {0x0000, 0, "", "", ""},
    };
    for (const BankCase& c : banks) {
        EXPECT_EQ(XS_Voice::BankType(c.bank), c.type) << std::hex << c.bank;
        EXPECT_EQ(XS_Voice::BankName(m(XS), c.bank), QLatin1String(c.xs)) << std::hex << c.bank;
        EXPECT_EQ(XS_Voice::BankName(m(XF), c.bank), QLatin1String(c.xf)) << std::hex << c.bank;
        EXPECT_EQ(XS_Voice::BankName(m("S90 XS"), c.bank), QLatin1String(c.s90)) << std::hex << c.bank;
    }
    // These limits agree with the names above: four user banks, three, or none.
    EXPECT_EQ(XS_Voice::MaxVoiceBanks(m(XF)), 4);
    EXPECT_EQ(XS_Voice::MaxVoiceBanks(m(XS)), 3);
    EXPECT_EQ(XS_Voice::MaxVoiceBanks(m("Motif Rack XS")), 0);
    EXPECT_EQ(XS_Voice::MaxVoiceBanks(m("S90 XS")), 0);
}

TEST(XS_Voice, NameAndCategories)
{
    XS_Voice voice(m(XS));
    ASSERT_TRUE(voice.initVoice());
    voice.setName(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"));
    // The 25 letters are cut to the 20 that fit into bytes 4 to 23.
    EXPECT_EQ(voice.name(), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    EXPECT_EQ(voice.data.bytes().mid(4, 20), QByteArray("ABCDEFGHIJKLMNOPQRST"));
    EXPECT_EQ(voice.data.at(24), 0) << "nothing past the 20 name bytes";
    voice.setName(QStringLiteral("Pad"));
    EXPECT_EQ(voice.name(), QStringLiteral("Pad"));
    // A shorter name has to clear the rest of the field, or letters of the longer one would show
    // up behind it.
    EXPECT_EQ(voice.data.bytes().mid(4, 20), QByteArray("Pad").append(QByteArray(17, '\0')));

    // A category is two seven-bit numbers: 385 = 3 * 128 + 1 is stored as the bytes 3 and 1.
    voice.setCategory1(385);
    EXPECT_EQ(voice.data.at(32), 3);
    EXPECT_EQ(voice.data.at(33), 1);
    EXPECT_EQ(voice.getCategory1(), 385);
    voice.setCategory2(5 * 128 + 2);
    EXPECT_EQ(voice.data.at(34), 5);
    EXPECT_EQ(voice.data.at(35), 2);
    EXPECT_EQ(voice.getCategory2(), 642);
    // Seven bits each.
    voice.setCategory1(0xFFFF);
    EXPECT_EQ(voice.data.at(32), 0x7F);
    EXPECT_EQ(voice.data.at(33), 0x7F);
    EXPECT_EQ(voice.data.size(), 1640);

    // An empty slot gives neutral results and takes nothing.
    XS_Voice slot(m(XS));
    // The setters must not create data, since a slot counts as empty by having none.
    slot.setName(QStringLiteral("Lost"));
    slot.setCategory1(385);
    slot.setCategory2(385);
    EXPECT_TRUE(slot.data.isEmpty());
    EXPECT_EQ(slot.name(), QString());
    EXPECT_EQ(slot.getCategory1(), -1);
    EXPECT_EQ(slot.getCategory2(), -1);
    EXPECT_EQ(slot.elementCount(m(XS)), -1);
    EXPECT_FALSE(slot.toPatchDump(m(XS), nullptr));
    EXPECT_FALSE(slot.fromPatchDump(m(XS), nullptr));
    // A null dump is accepted, and the result then differs only by whether the voice has data.
    EXPECT_TRUE(voice.toPatchDump(m(XS), nullptr));

    // Data too short for the categories reads 0 for the missing bytes.
    XS_Voice shortVoice = voiceOf(XS, QByteArray(33, '\x02'));
    // Byte 32 is the last one there and holds 2; byte 33 is missing and counts as 0, which gives
    // 256. This differs from an empty slot, which gives -1.
    EXPECT_EQ(shortVoice.getCategory1(), 2 * 128 + 0);
    EXPECT_EQ(shortVoice.getCategory2(), 0);
    // Bytes 34 and 35 lie past the end, and a setter does not lengthen the data to reach them.
    shortVoice.setCategory2(385);
    EXPECT_EQ(shortVoice.data.size(), 33);
}

TEST(XS_Voice, CategoriesThroughTheInstrumentTable)
{
    Motif motif;
    XS_Voice voice(m(XS));
    ASSERT_TRUE(voice.initVoice());
    EXPECT_EQ(voice.printCategory(&motif), motif.printCategory(0, 0));

    // The table turns the text into a main and a sub number, here 1 and 1, so the stored category
    // is 1 * 128 + 1 = 129.
    voice.setCategory(QStringLiteral("Ap:A.PIANO"), &motif);
    EXPECT_EQ(voice.data.at(32), 1);
    EXPECT_EQ(voice.data.at(33), 1);
    EXPECT_EQ(voice.printCategory(&motif), QStringLiteral("Ap:A.PIANO"));
    EXPECT_EQ(voice.getCategory2(), 16 * 128) << "category 2 is not touched";

    // A text the table does not know leaves the category at 129, as does a call without a table.
    voice.setCategory(QStringLiteral("No such category"), &motif);
    EXPECT_EQ(voice.getCategory1(), 129);
    voice.setCategory(QStringLiteral("Ba:E.BASS"), nullptr);
    EXPECT_EQ(voice.getCategory1(), 129);
    EXPECT_EQ(voice.printCategory(nullptr), QString());

    XS_Voice slot(m(XS));
    slot.setCategory(QStringLiteral("Ap:A.PIANO"), &motif);
    EXPECT_TRUE(slot.data.isEmpty());
    EXPECT_EQ(slot.printCategory(&motif), QString());
}

TEST(XS_Voice, ElementWaveformIds)
{
    struct Case {
        const char* model;
        bool used;
        int memory;
        int number;
        int id;
    };
    // Ids number the user waves of a model in one run across its memories. "Motif XS" has memory 1
    // with 1 to 1024. "Motif XF" has 128 waves in memory 1, then 2048 each in memories 2 and 3, so
    // memory 3 number 5 is 128 + 2048 + 5 = 2181. Preset memory, numbers outside the range,
    // switched-off elements and the other two models give 0.
    const Case cases[] = {
        {XS, true, 1, 12, 12},
        {XS, true, 1, 1024, 1024},
        {XS, true, 1, 1025, 0},
        {XS, true, 1, 0, 0},
        {XS, true, 2, 5, 0},
        {XS, true, 3, 5, 0},
        {XS, true, 0, 5, 0},
        {XS, false, 1, 12, 0},
        {XF, true, 1, 1, 1},
        {XF, true, 1, 128, 128},
        {XF, true, 1, 129, 0},
        {XF, true, 2, 1, 129},
        {XF, true, 2, 2048, 2176},
        {XF, true, 2, 0, 0},
        {XF, true, 2, 2049, 0},
        {XF, true, 3, 1, 2177},
        {XF, true, 3, 5, 2181},
        {XF, true, 3, 2048, 4224},
        {XF, true, 4, 1, 0},
        {XF, false, 3, 5, 0},
        {"S90 XS", true, 1, 12, 0},
        {"Motif Rack XS", true, 1, 12, 0},
    };
    for (const Case& c : cases) {
        // The element size must fit the model, because elements whose byte count differs are not
        // read.
        XS_Voice voice = voiceOf(c.model, voiceBytes(XS_Voice::elementSize(m(c.model)), 8));
        voice.setElementUsed(2, c.used);
        voice.setElementMem(2, c.memory);
        voice.setElementWave(2, c.number);
        EXPECT_EQ(voice.elementWaveform(m(c.model), 2), c.id) << c.model << " " << c.memory << ":" << c.number;
        if (c.id > 0) {
            // Writing the id back gives the same bytes.
            const QByteArray before = voice.data.bytes();
            // Memory and number are cleared first, so the comparison holds only if
            // setElementWaveform restores both of them from the id.
            voice.setElementMem(2, 0);
            voice.setElementWave(2, 0);
            voice.setElementWaveform(m(c.model), 2, c.id);
            EXPECT_EQ(voice.data.bytes(), before) << c.model << " " << c.id;
            // The other seven elements use preset memory and add nothing to the list.
            EXPECT_EQ(voice.waveforms(m(c.model)), ints{c.id}) << c.model;
        }
    }
}

TEST(XS_Voice, ElementBytesByModel)
{
    // "Motif XF" element 2 starts at 408 + 2 × 148; its wave number fills
    // the element's bytes 140 and 141, low byte first.
    XS_Voice xf = voiceOf(XF, voiceBytes(144, 8));
    // The id 2437 lies in memory 3: 2437 - 2176 = 261, or 0x0105, hence the bytes 5 and 1.
    xf.setElementWaveform(m(XF), 2, 2181 + 256);
    const int xfElement = 408 + 2 * 148;
    EXPECT_EQ(xf.data.at(xfElement + 4), 1);
    EXPECT_EQ(xf.data.at(xfElement + 5), 3);
    EXPECT_EQ(xf.data.at(xfElement + 4 + 140), 5);
    EXPECT_EQ(xf.data.at(xfElement + 4 + 141), 1);
    EXPECT_EQ(xf.elementWave(2), 261);
    EXPECT_EQ(xf.elementWaveform(m(XF), 2), 2181 + 256);
    EXPECT_EQ(XS_Voice::elementOffset(m(XF), 2), xfElement);
    // "S90 XS" shares the wide element and the arp part size of "Motif XF".
    EXPECT_EQ(XS_Voice::elementOffset(m("S90 XS"), 1), 408 + 148);
    EXPECT_EQ(XS_Voice::elementOffset(m(XS), 3), 408 + 3 * 144);
    EXPECT_EQ(XS_Voice::arpPartSize(m(XF)), 52);
    EXPECT_EQ(XS_Voice::arpPartSize(m("S90 XS")), 52);
    EXPECT_EQ(XS_Voice::arpPartSize(m(XS)), 48);

    XS_Voice xs(m(XS));
    ASSERT_TRUE(xs.initVoice());
    xs.setElementWaveform(m(XS), 7, 1000);
    // In the narrower element the wave number sits at bytes 136 and 137, four earlier than in the
    // wide one. 1000 is 0x03E8, so E8 comes first.
    const int xsElement = 408 + 7 * 144;
    EXPECT_EQ(xs.data.at(xsElement + 5), 1);
    EXPECT_EQ(xs.data.at(xsElement + 4 + 136), 1000 & 0xFF);
    EXPECT_EQ(xs.data.at(xsElement + 4 + 137), 1000 >> 8);
    EXPECT_EQ(bigEndian(xs.data.bytes(), xsElement + 144), 0x8u) << "the closing block follows untouched";

    // Switching off keeps memory and number; an off element stays off.
    xs.setElementWaveform(m(XS), 7, 0);
    // The id 0 acts as a switch: it turns the element off and does not overwrite its reference.
    EXPECT_FALSE(xs.isElementUsed(7));
    EXPECT_EQ(xs.elementMem(7), 1);
    EXPECT_EQ(xs.elementWave(7), 1000);
    EXPECT_EQ(xs.elementWaveform(m(XS), 7), 0);
    // Writing a new id changes the reference only. A caller who wants to hear the element must
    // also call setElementUsed.
    xs.setElementWaveform(m(XS), 7, 12);
    EXPECT_FALSE(xs.isElementUsed(7));
    EXPECT_EQ(xs.elementWave(7), 12);
    xs.setElementUsed(7, true);
    EXPECT_EQ(xs.data.at(xsElement + 4), 1);
    EXPECT_EQ(xs.elementWaveform(m(XS), 7), 12);

    // An id outside the model's ranges points at preset wave 0.
    xs.setElementWaveform(m(XS), 6, 1025);
    // The range ends at 1024, so 1025 cannot be stored as a user wave. The element stays on,
    // unlike with id 0.
    EXPECT_EQ(xs.elementMem(6), 0);
    EXPECT_EQ(xs.elementWave(6), 0);
    EXPECT_TRUE(xs.isElementUsed(6));
}

TEST(XS_Voice, TemplateUnderAWideElementModelIsLeftAlone)
{
    // The templates' elements are 140 bytes; under a 144-byte model the
    // fields would fall on the next element's byte count.
    XS_Voice voice(m(XF));
    ASSERT_TRUE(voice.initVoice());
    const QByteArray before = voice.data.bytes();
    // The count sits before the elements, at the same place for both models, so it reads 8 even
    // though no element can be reached.
    EXPECT_EQ(voice.elementCount(m(XF)), 8);
    // The stored byte count of element 0 is 140 where this model expects 144. That mismatch makes
    // the getters return neutral values and the setters do nothing.
    for (int i = 0; i < 8; ++i) {
        voice.setElementWaveform(m(XF), i, 130);
        voice.setElementWave(i, 0xFFFF);
        voice.setElementMem(i, 3);
        voice.setElementUsed(i, false);
        EXPECT_EQ(voice.elementWaveform(m(XF), i), 0);
        EXPECT_FALSE(voice.isElementUsed(i));
    }
    voice.remapWaveforms(m(XF), {1}, {2});
    EXPECT_EQ(voice.data.bytes(), before);
    // The same data read as the 140-byte model it was made for.
    EXPECT_EQ(voice.elementWave(0), 0) << "positions come from the voice's model";
    // The model passed in decides the positions for this call; the 0 comes from the preset memory
    // of the template.
    EXPECT_EQ(voice.elementWaveform(m(XS), 0), 0);
    // Calls that take a model can therefore change this voice, while those without one use the
    // voice's own model and cannot.
    voice.setElementWaveform(m(XS), 0, 77);
    EXPECT_EQ(voice.elementWaveform(m(XS), 0), 77);
}

TEST(XS_Voice, WaveformsAndRemapping)
{
    XS_Voice voice(m(XS));
    ASSERT_TRUE(voice.initVoice());
    const int ids[8] = {5, 7, 5, 3, 0, 9, 7, 0};
    for (int i = 0; i < 8; ++i) {
        // Elements with id 0 keep the preset memory of the template.
        if (ids[i] > 0)
            voice.setElementMem(i, 1);
        voice.setElementWave(i, ids[i]);
    }
    // An element that is switched off must not appear in the list, whatever number it holds.
    voice.setElementUsed(7, false);
    voice.setElementWave(7, 11);
    // The list is sorted and free of duplicates: 5 and 7 are each used twice but listed once.
    EXPECT_EQ(voice.waveforms(m(XS)), (ints{3, 5, 7, 9}));
    voice.updateWaveformInfo(m(XS));
    EXPECT_EQ(voice.rel_filenames, (QStringList{"0003-Waveform.wfm", "0005-Waveform.wfm", "0007-Waveform.wfm", "0009-Waveform.wfm"}));

    // Each element is looked up once, by its id before the call: 5 goes to
    // 7, 7 to 9, not 5 to 9; a new id 0 switches the element off; an old id
    // past the end of the new list keeps its element.
    voice.remapWaveforms(m(XS), {5, 7, 9, 3, 3}, {7, 9, 0});
    QList<int> after;
    for (int i = 0; i < 8; ++i)
        after << voice.elementWaveform(m(XS), i);
    // The ids were 5, 7, 5, 3, 0, 9, 7, 0. Replacing 5 everywhere and then 7 everywhere would turn
    // the first element into 9. The 3 stands at place 3 of the old list, past the three new ids,
    // so it is kept.
    EXPECT_EQ(after, (QList<int>{7, 9, 7, 3, 0, 0, 9, 0}));
    EXPECT_FALSE(voice.isElementUsed(5));
    EXPECT_EQ(voice.elementWave(5), 9) << "switched off, reference kept";
    EXPECT_EQ(voice.rel_filenames, (QStringList{"0003-Waveform.wfm", "0007-Waveform.wfm", "0009-Waveform.wfm"}));

    // Wider ids for four digits and beyond.
    XS_Voice xf = voiceOf(XF, voiceBytes(144, 2));
    xf.setElementWaveform(m(XF), 0, 4224);
    xf.setElementWaveform(m(XF), 1, 12);
    // Even with empty lists the call rebuilds the file names from the elements.
    xf.remapWaveforms(m(XF), {}, {});
    EXPECT_EQ(xf.rel_filenames, (QStringList{"0012-Waveform.wfm", "4224-Waveform.wfm"}));

    // An empty slot keeps its file list.
    XS_Voice slot(m(XS));
    // Without data there are no elements to derive names from, so a list that is already there
    // must not be wiped.
    slot.rel_filenames = QStringList{"0001-Waveform.wfm"};
    slot.remapWaveforms(m(XS), {1}, {2});
    slot.setElementWaveform(m(XS), 0, 3);
    EXPECT_EQ(slot.rel_filenames, QStringList{"0001-Waveform.wfm"});
    EXPECT_TRUE(slot.data.isEmpty());
    EXPECT_TRUE(slot.waveforms(m(XS)).isEmpty());
    EXPECT_EQ(slot.elementWaveform(m(XS), 0), 0);
}

TEST(XS_Voice, ShortAndGarbledVoiceDataStayInside)
{
    // A voice pointing every element at waveform 3, cut at many points.
    XS_Voice full(m(XS));
    ASSERT_TRUE(full.initVoice());
    // The template points at preset waves, which have no ids. Giving each element id 3 makes every
    // readable element visible in the results.
    for (int i = 0; i < 8; ++i)
        full.setElementWaveform(m(XS), i, 3);
    const QByteArray bytes = full.data.bytes();
    for (int cut = 1; cut < bytes.size(); cut += 7) {
        XS_Voice voice = voiceOf(XS, bytes.left(cut));
        // Counts the elements that lie completely inside: a cut at 700 gives (700 - 408) / 144 =
        // 2.
        const int whole = cut >= 408 ? qMin(8, (cut - 408) / 144) : 0;
        // The count fills bytes 404 to 407, so it needs at least 408 bytes; with fewer it reads as
        // 0, not as the -1 of an empty slot.
        EXPECT_EQ(voice.elementCount(m(XS)), cut >= 408 ? 8 : 0) << cut;
        EXPECT_EQ(voice.waveforms(m(XS)), whole > 0 ? ints{3} : ints{}) << cut;
        // The range goes beyond both ends on purpose. Each element is read before it is written,
        // and writes to elements that are not whole must be ignored.
        for (int i = -1; i <= 9; ++i) {
            const bool inside = i >= 0 && i < whole;
            EXPECT_EQ(voice.elementWaveform(m(XS), i), inside ? 3 : 0) << cut << " element " << i;
            EXPECT_EQ(voice.isElementUsed(i), inside) << cut << " element " << i;
            EXPECT_EQ(voice.elementWave(i), inside ? 3 : 0) << cut << " element " << i;
            voice.setElementWaveform(m(XS), i, 1000);
            voice.setElementWave(i, 1000);
            voice.setElementMem(i, 1);
            voice.setElementUsed(i, true);
        }
        // The whole elements hold 1000 after the loop, and the check at the end expects them to
        // have become 4.
        voice.remapWaveforms(m(XS), {1000}, {4});
        voice.setName(QStringLiteral("Cut"));
        voice.setCategory1(385);
        ASSERT_EQ(voice.data.size(), cut);
        // Nothing past the last whole element was written.
        const int untouched = 408 + whole * 144;
        // A cut before the first element leaves nothing to compare here.
        if (cut > untouched) {
            EXPECT_EQ(voice.data.bytes().mid(untouched), bytes.mid(untouched, cut - untouched)) << cut;
        }
        EXPECT_EQ(voice.waveforms(m(XS)), whole > 0 ? ints{4} : ints{}) << cut;
    }

    // Garbled element counts: the walk stays within the data.
    for (quint32 count : {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 9u, 0u}) {
        QByteArray garbled = bytes;
        for (int k = 0; k < 4; ++k)
            garbled[404 + k] = char(count >> (24 - 8 * k));
        XS_Voice voice = voiceOf(XS, garbled);
        // The count is read as a signed int, so 0xFFFFFFFF is -1 and a negative count gives no
        // elements.
        EXPECT_EQ(voice.elementCount(m(XS)), int(count));
        // With a count of 9 the ninth element would start at 1560, where the first closing block
        // begins. Its size is 8 and not 140, so it is not taken for an element.
        EXPECT_EQ(voice.waveforms(m(XS)), count == 0 || int(count) < 0 ? ints{} : ints{3}) << count;
        voice.remapWaveforms(m(XS), {3}, {5});
        EXPECT_EQ(voice.data.size(), bytes.size());
    }

    // An element whose byte count is wrong is not touched.
    QByteArray wrongSize = bytes;
    // This is the low byte of the size of element 1, which turns 140 into 139.
    wrongSize[408 + 144 + 3] = char(139);
    XS_Voice voice = voiceOf(XS, wrongSize);
    EXPECT_EQ(voice.elementWaveform(m(XS), 1), 0);
    // Id 0 would switch a proper element off; here the bytes must stay as they are.
    voice.setElementWaveform(m(XS), 1, 0);
    voice.remapWaveforms(m(XS), {3}, {6});
    EXPECT_EQ(voice.elementWaveform(m(XS), 0), 6);
    EXPECT_EQ(voice.elementWaveform(m(XS), 2), 6);
    // The 148 bytes cover the whole element and the size of the one after it.
    EXPECT_EQ(voice.data.bytes().mid(408 + 144, 148), wrongSize.mid(408 + 144, 148));
}

namespace {

XS_Voice sampleVoice(const char* model)
{
    XS_Voice voice(m(model));
    // setId also fills in the file name, which the record contains.
    voice.setId(0x3F0902);
    voice.owner = 0x01020304;
    voice.data_size = 1644;
    voice.time = 0xA0B0C0D0;
    voice.data_offset = 12;
    // Only the "Motif XF" record below has a place for this field. A value set for another model
    // would be lost in a round trip and the comparison would fail.
    voice.filter = m(model) == m(XF) ? 0x11 : 0;
    voice.favorite = 1;
    voice.content_name = QStringLiteral("0:256:Grand");
    voice.rel_filenames = QStringList{QStringLiteral("0007-Waveform.wfm")};
    voice.itemIndex = 3;
    // The explicit length keeps the leading zero bytes, which would otherwise end the text at
    // once.
    voice.data.setBytes(QByteArray("\0\0\0\x02Hi", 6));
    return voice;
}

QByteArray stored(const XS_Voice& voice)
{
    Archive out;
    voice.toArchive(out);
    EXPECT_TRUE(out.ok());
    return out.bytes();
}

// itemIndex is compared on its own, because reading a record does not set it.
void expectSameVoice(const XS_Voice& a, const XS_Voice& b, const char* what)
{
    EXPECT_EQ(a.model, b.model) << what;
    EXPECT_EQ(a.toString(), b.toString()) << what;
    EXPECT_EQ(a.data.bytes(), b.data.bytes()) << what;
    EXPECT_EQ(a.itemIndex, b.itemIndex) << what;
}

} // namespace

TEST(XS_Voice, StandAloneRecordLayout)
{
    YsfcBytes entry;
    entry.u32(0x01020304).u32(1644).u32(0xA0B0C0D0).u32(12).u32(0x3F0902);
    YsfcBytes tail;
    tail.u8(1).text("0:256:Grand").text("3F0902-Voice.vce").text("0007-Waveform.wfm");
    const QByteArray data("\0\0\0\x02Hi", 6);

    // The first size covers the entry fields and texts only; the data follows with a size of its
    // own.
    const QByteArray xs = YsfcBytes()
                              .text("Motif XS")
                              .u32(quint32(entry.size() + tail.size()))
                              .raw(entry.bytes())
                              .raw(tail.bytes())
                              .u32(6)
                              .raw(data)
                              .bytes();
    EXPECT_EQ(hexText(stored(sampleVoice(XS))), hexText(xs));

    // The filter byte comes directly after the id and raises the entry size by one.
    const QByteArray xf = YsfcBytes()
                              .text("Motif XF")
                              .u32(quint32(entry.size() + 1 + tail.size()))
                              .raw(entry.bytes())
                              .u8(0x11)
                              .raw(tail.bytes())
                              .u32(6)
                              .raw(data)
                              .bytes();
    EXPECT_EQ(hexText(stored(sampleVoice(XF))), hexText(xf));
}

TEST(XS_Voice, StandAloneRecordRoundTrip)
{
    for (const char* model : {XS, XF, "S90 XS"}) {
        XS_Voice voice = sampleVoice(model);
        // Replaces the six sample bytes with a complete voice, while the other fields stay.
        ASSERT_TRUE(voice.initVoice());
        // The extra bytes show that reading stops exactly at the end of the record.
        Archive in(stored(voice) + QByteArray("next"));

        XS_Voice back;
        back.itemIndex = 9;
        ASSERT_TRUE(back.fromArchive(in)) << model;
        EXPECT_EQ(in.readBytes(4), QByteArray("next")) << model;
        // The voice was stored with 3, but the 9 set before reading stays, so the expected value
        // has to be adjusted.
        voice.itemIndex = 9;
        expectSameVoice(back, voice, model);
        EXPECT_EQ(back.model, m(model)) << "an empty model takes the record's";

        // A voice of the same model reads it too, its old file list replaced.
        XS_Voice same(m(model));
        same.rel_filenames = QStringList{QStringLiteral("0001-Waveform.wfm")};
        Archive again(stored(voice));
        ASSERT_TRUE(same.fromArchive(again)) << model;
        EXPECT_EQ(same.rel_filenames, voice.rel_filenames) << model;
    }
}

TEST(XS_Voice, StandAloneRecordOfAnotherModel)
{
    const XS_Voice record = sampleVoice(XS);
    XS_Voice voice = sampleVoice(XF);
    // A different id lets the comparison notice if any of the record's entry had been taken over.
    voice.setId(0x3F0800);
    const XS_Voice before = voice;
    Archive in(stored(record));
    EXPECT_FALSE(voice.fromArchive(in));
    // sizeof counts the terminating zero, which is part of the stored text. The stream is not
    // moved back after the refusal.
    EXPECT_EQ(in.pos(), qint64(sizeof("Motif XS"))) << "only the model text is read";
    expectSameVoice(voice, before, "another model");
}

TEST(XS_Voice, DamagedStandAloneRecords)
{
    XS_Voice source = sampleVoice(XF);
    ASSERT_TRUE(source.initDrumKit());
    const QByteArray bytes = stored(source);

    XS_Voice target(m(XF));
    target.setId(0x3F2800);
    target.data.setBytes("old");
    // The target has an id and data of its own, so a read that fails halfway would leave a visible
    // trace.
    const XS_Voice before = target;

    // Cut anywhere short of the end: false, and the voice is left as it was.
    for (int cut = 0; cut < bytes.size(); cut += (cut < 200 ? 1 : 97)) {
        // Each round starts from a fresh copy, so a change in one cannot hide in the next.
        XS_Voice voice = target;
        Archive in(bytes.left(cut));
        EXPECT_FALSE(voice.fromArchive(in)) << cut;
        expectSameVoice(voice, before, "cut");
    }

    // Data sizes that promise more than the stream holds.
    const int sizePos = bytes.size() - source.data.size() - 4;
    // The last value is the tightest case, just one byte more than the stream holds.
    for (quint32 size : {0xFFFFFFFFu, 0x7FFFFFFFu, quint32(source.data.size() + 1)}) {
        QByteArray wrong = bytes;
        for (int k = 0; k < 4; ++k)
            wrong[sizePos + k] = char(size >> (24 - 8 * k));
        XS_Voice voice = target;
        Archive in(wrong);
        EXPECT_FALSE(voice.fromArchive(in)) << size;
        expectSameVoice(voice, before, "data size");
    }

    // An entry record size that runs past the stream.
    QByteArray entrySize = bytes;
    // This is the top byte of the entry size, right behind the model text and its terminating
    // zero, so the size becomes far larger than the stream.
    entrySize[sizeof("Motif XF")] = char(0x7F);
    XS_Voice voice = target;
    Archive in(entrySize);
    EXPECT_FALSE(voice.fromArchive(in));
    expectSameVoice(voice, before, "entry size");

    // A smaller data size reads that many bytes; the rest is not the record's.
    QByteArray smaller = bytes;
    // The size 11000 is 0x2AF8, so lowering its last byte gives 10999 without a borrow.
    smaller[sizePos + 3] = char(quint8(smaller[sizePos + 3]) - 1);
    XS_Voice shorter(m(XF));
    Archive shortIn(smaller);
    EXPECT_TRUE(shorter.fromArchive(shortIn));
    EXPECT_EQ(shorter.data.size(), source.data.size() - 1);
    // The byte left over stays in the stream for whoever reads next.
    EXPECT_EQ(shortIn.remaining(), 1);
}

TEST(XS_Voice, DeleteDataAndInfo)
{
    XS_Voice voice = sampleVoice(XS);
    EXPECT_TRUE(voice.info().startsWith(voice.toString()));
    EXPECT_TRUE(voice.info().endsWith(QLatin1String("\ndvce size = 6")));
    // Dropping the data must leave id, file name and item index alone, so that the slot can still
    // be found and filled again.
    voice.deleteData();
    EXPECT_FALSE(voice.hasData());
    EXPECT_EQ(voice.id(), 0x3F0902);
    EXPECT_EQ(voice.filename, QStringLiteral("3F0902-Voice.vce"));
    EXPECT_EQ(voice.itemIndex, 3);
    EXPECT_TRUE(voice.info().endsWith(QLatin1String("\ndvce size = 0")));
}
