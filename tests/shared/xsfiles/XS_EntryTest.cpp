/*
 * Pins the byte layout of an XS_Entry record and its printed text. sampleEntry gives one filled
 * entry and written serialises it through an Archive; those bytes are then compared with ones put
 * together by YsfcBytes, or handed back, whole or damaged, to fromArchive. The model name goes
 * into both directions and must be the same in both, because it decides whether the record has a
 * filter byte.
 */
#include "Archive.h"
#include "TestSupport.h"
#include "XS_Entry.h"
#include "YsfcBytes.h"

#include <gtest/gtest.h>

namespace {

// The byte fields differ, 0x11 for filter and 0x22 for favorite, so a test can tell which of them
// landed in which place.
XS_Entry sampleEntry()
{
    XS_Entry e;
    e.owner = 0x01020304;
    e.data_size = 1640;
    e.time = 0xA0B0C0D0;
    e.data_offset = 28;
    e.content_number = 0x3F0800;
    e.filter = 0x11;
    e.favorite = 0x22;
    e.content_name = QStringLiteral("0:256:Init Voice");
    e.filename = QStringLiteral("3F0800-Voice.vce");
    e.rel_filenames = QStringList{QStringLiteral("0001-Waveform.wfm"), QStringLiteral("0002-Waveform.wfm")};
    return e;
}

QByteArray written(const XS_Entry& e, const char* model)
{
    Archive ar;
    e.toArchive(QString::fromLatin1(model), ar);
    // EXPECT rather than ASSERT, since ASSERT needs a function that returns void. A failed write
    // is reported and its bytes still go back to the caller.
    EXPECT_TRUE(ar.ok());
    return ar.bytes();
}

} // namespace

TEST(XS_Entry, LayoutByModel)
{
    const XS_Entry e = sampleEntry();
    YsfcBytes body;
    body.u32(0x01020304).u32(1640).u32(0xA0B0C0D0).u32(28).u32(0x3F0800);
    YsfcBytes tail;
    tail.u8(0x22).text("0:256:Init Voice").text("3F0800-Voice.vce").text("0001-Waveform.wfm").text("0002-Waveform.wfm");

    // The leading size counts what follows it, not its own four bytes.
    const QByteArray xs = YsfcBytes().u32(quint32(body.size() + tail.size())).raw(body.bytes()).raw(tail.bytes()).bytes();
    EXPECT_EQ(hexText(written(e, "Motif XS")), hexText(xs));
    EXPECT_EQ(written(e, "S90 XS"), xs);
    EXPECT_EQ(written(e, ""), xs);

    // The XF record has the filter byte between content_number and favorite, so its size field
    // grows by one as well.
    const QByteArray xf = YsfcBytes().u32(quint32(body.size() + 1 + tail.size())).raw(body.bytes()).u8(0x11).raw(tail.bytes()).bytes();
    EXPECT_EQ(hexText(written(e, "Motif XF")), hexText(xf));
    EXPECT_EQ(xf.size(), xs.size() + 1);
}

TEST(XS_Entry, ReadsBackWhatItWrote)
{
    for (const char* model : {"Motif XS", "Motif XF", "S90 XS"}) {
        const XS_Entry e = sampleEntry();
        // The four extra bytes stand for a following record: reading must stop exactly in front of
        // them, hence the position of size minus 4.
        Archive in(written(e, model) + QByteArray("next"));
        // A new entry for each model, because reading adds to rel_filenames and would pile up the
        // names of earlier rounds.
        XS_Entry back;
        ASSERT_TRUE(back.fromArchive(QString::fromLatin1(model), in)) << model;
        EXPECT_EQ(in.pos(), in.size() - 4) << model;
        EXPECT_EQ(back.owner, e.owner);
        EXPECT_EQ(back.data_size, e.data_size);
        EXPECT_EQ(back.time, e.time);
        EXPECT_EQ(back.data_offset, e.data_offset);
        EXPECT_EQ(back.content_number, e.content_number);
        // The other two models don't store the filter, so it reads back as 0 although 0x11 was
        // set.
        EXPECT_EQ(back.filter, QLatin1String(model) == QLatin1String("Motif XF") ? 0x11 : 0);
        EXPECT_EQ(back.favorite, e.favorite);
        EXPECT_EQ(back.content_name, e.content_name);
        EXPECT_EQ(back.filename, e.filename);
        EXPECT_EQ(back.rel_filenames, e.rel_filenames);
        EXPECT_EQ(back.itemIndex, 0);
    }
}

// A record without related names leaves the list as it was, and one with names adds them behind
// the old ones. A caller that reuses an entry has to clear the list first.
TEST(XS_Entry, NoRelatedNamesAndAppendingToOldOnes)
{
    XS_Entry e = sampleEntry();
    e.rel_filenames.clear();
    XS_Entry back;
    back.rel_filenames << QStringLiteral("old");
    Archive in(written(e, "Motif XS"));
    ASSERT_TRUE(back.fromArchive(QStringLiteral("Motif XS"), in));
    EXPECT_EQ(back.rel_filenames, QStringList{QStringLiteral("old")});

    Archive again(written(sampleEntry(), "Motif XS"));
    ASSERT_TRUE(back.fromArchive(QStringLiteral("Motif XS"), again));
    EXPECT_EQ(back.rel_filenames, (QStringList{"old", "0001-Waveform.wfm", "0002-Waveform.wfm"}));
}

TEST(XS_Entry, TheOtherModelMisplacesTheFields)
{
    XS_Entry e = sampleEntry();
    Archive in(written(e, "Motif XS"));
    XS_Entry back;
    // The read succeeds, so a wrong model goes unnoticed: filter takes the favorite byte 0x22,
    // favorite takes the '0' that starts the name, and the name begins one character late.
    ASSERT_TRUE(back.fromArchive(QStringLiteral("Motif XF"), in));
    EXPECT_EQ(back.filter, 0x22);
    EXPECT_EQ(back.favorite, quint8('0'));
    EXPECT_EQ(back.content_name, QStringLiteral(":256:Init Voice"));
}

TEST(XS_Entry, DamagedRecordsMarkTheArchive)
{
    const QByteArray good = written(sampleEntry(), "Motif XS");
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    QByteArray shorter = good;
    // Byte 3 is the low byte of the big-endian size, so this takes one from the count without
    // touching the data.
    shorter[3] = char(quint8(good[3]) - 1);
    QByteArray longer = good + QByteArray("x");
    // Here the size agrees with the bytes present, so comparing it with the archive's end can't
    // reject the record; the stray byte itself has to.
    longer[3] = char(quint8(good[3]) + 1);
    QByteArray tiny = YsfcBytes().u32(3).u32(0).bytes();
    const Case cases[] = {
        {"size past the end", YsfcBytes().u32(0xFFFFFFF0).raw(good.mid(4)).bytes()},
        {"size one short", shorter},
        {"size one long", longer},
        {"size smaller than the fixed fields", tiny},
        {"cut in the texts", good.left(good.size() - 3)},
        {"cut in the numbers", good.left(10)},
        {"empty", QByteArray()},
    };
    for (const Case& c : cases) {
        Archive in(c.bytes);
        XS_Entry back;
        EXPECT_FALSE(back.fromArchive(QStringLiteral("Motif XS"), in)) << c.what;
        EXPECT_FALSE(in.ok()) << c.what;
    }
}

TEST(XS_Entry, DebugText)
{
    XS_Entry e;
    e.owner = 0xFFFFFFFE;
    e.data_size = 1640;
    e.time = 0x12AB;
    e.data_offset = 28;
    e.content_number = 4130816;
    e.filter = 200;
    e.favorite = 1;
    e.content_name = QStringLiteral("Init");
    e.filename = QStringLiteral("3F0800-Voice.vce");
    e.rel_filenames = QStringList{"a.wfm", "b.wfm", "c.wfm"};
    // The hex forms of owner, time and data_offset are padded to eight digits, as in 000012AB,
    // while content_number is not: 4130816 gives 3F0800.
    EXPECT_EQ(e.toString(), QStringLiteral("owner: FFFFFFFE\n"
                                           "data_size: 1640\n"
                                           "time: 000012AB\n"
                                           "data_offset: 0000001C = 28\n"
                                           "content_number: 4130816 (3F0800)\n"
                                           "filter: 200\n"
                                           "favorite: 1\n"
                                           "content_name: Init\n"
                                           "filename: 3F0800-Voice.vce\n"
                                           "rel_filenames: a.wfm,b.wfm,c.wfm\n"));
    XS_Entry big;
    // data_size prints as a signed 32-bit number, so values from 0x80000000 up show as negative.
    big.data_size = 0x80000000;
    EXPECT_TRUE(big.toString().contains(QLatin1String("data_size: -2147483648\n")));
}
