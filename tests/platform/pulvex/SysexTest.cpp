/*
 * Checks how messages are built from text templates, how they are recognised by their framing, and
 * how edits to a bulk dump keep it valid. FormatSysex works on hex text, which the tests compare
 * directly or turn into bytes. The MotifSysex tests build blocks with prepareBulkDump, change or
 * read their data by index, and ask isValid() again after edits to see that the checksum followed.
 */
#include "MotifSysex.h"
#include "Sysex.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

TEST(FormatSysex, PlaceholdersAndComputedBytes)
{
    struct Case {
        const char* tmpl;
        VarArgs args;
        const char* expected;
    };
    // In these templates #2 is the data length as two bytes and *5 a checksum over the bytes from
    // index 5 on. For the second case they are 00 00 11 00 00 with sum 17, and 128 - 17 = 111 =
    // 0x6F. The third sums to 138, or 10 modulo 128, giving 118 = 0x76. An unknown token or bad
    // hex data yields an empty string.
    const Case cases[] = {
        {"F0 43 20 %M %A3 F7", {QStringLiteral("7F 00"), 0x0E0805u}, "F0 43 20 7F 00 0E 08 05 F7"},
        {"F0 43 00 %M #2 %A3 %D *5 F7", {QStringLiteral("7F 00"), 0x110000u, QString()}, "F0 43 00 7F 00 00 00 11 00 00 6F F7"},
        {"F0 43 00 %M #2 %A3 %D *5 F7", {QStringLiteral("7F 00"), 0x460040u, QStringLiteral("00 00 00 00")},
            "F0 43 00 7F 00 00 04 46 00 40 00 00 00 00 76 F7"},
        {"F0 43 10 %M %A3 %D F7", {QStringLiteral("7F 00"), 0x361100u, QStringLiteral("02 48")}, "F0 43 10 7F 00 36 11 00 02 48 F7"},
        {"F0 %A2 %A1 F7", {0x1234u, 0x56u}, "F0 12 34 56 F7"},
        {"F0 XY F7", {}, ""},
        {"F0 %D F7", {QStringLiteral("not hex")}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sysex::FormatSysex(QString::fromLatin1(c.tmpl), c.args), QString::fromLatin1(c.expected)) << c.tmpl;
}

TEST(FormatSysex, ByteCountOverSevenBitGroups)
{
    QStringList data;
    for (int i = 0; i < 200; ++i)
        data << QStringLiteral("01");
    const QString text = Sysex::FormatSysex(QStringLiteral("F0 43 00 %M #2 %A3 %D *5 F7"), QStringLiteral("7F 00"), 0x400000u, data.join(u' '));
    const QByteArray bytes = hexBytes(text.toLatin1().constData());
    // 5 leading bytes, 2 for the count, 3 for the address, 200 of data, the checksum and F7 make
    // 212.
    ASSERT_EQ(bytes.size(), 212);
    EXPECT_EQ(bytes.at(5), 0x01); // 200 = 1 * 128 + 72
    EXPECT_EQ(bytes.at(6), 72);
}

TEST(Sysex, FramingTests)
{
    struct Case {
        const char* hex;
        bool sysex;
    };
    const Case cases[] = {
        {"F0 F7", true},
        {"F0 43 10 7F 00 0A 00 01 02 F7", true},
        {"F0 43 10", false},
        {"43 10 F7", false},
        {"F0 43 90 F7", false}, // a status byte inside
        {"", false},
    };
    for (const Case& c : cases) {
        Sysex m;
        m.setBytes(hexBytes(c.hex));
        EXPECT_EQ(m.isSysex(), c.sysex) << c.hex;
        EXPECT_FALSE(m.isParsed()) << c.hex; // the generic message parses nothing
    }
}

TEST(Sysex, DataEditsKeepTheBulkChecksumRight)
{
    MotifSysex m;
    m.prepareBulkDump(0x460040, QStringLiteral("00 00 00 00"));
    ASSERT_TRUE(m.isValid());
    // Indexes count from the first data byte, not from F0. With four data bytes, 4 is the first
    // one outside, and a refused write must leave the message valid.
    EXPECT_TRUE(m.setDataAt(2, 0x55));
    EXPECT_EQ(m.dataAt(2), 0x55);
    EXPECT_TRUE(m.isValid());
    EXPECT_FALSE(m.setDataAt(4, 1));
    EXPECT_FALSE(m.setDataAt(-1, 1));
    EXPECT_EQ(m.dataAt(4), -1);
    EXPECT_TRUE(m.isValid());
}

TEST(Sysex, CopyDataBetweenBlocksOfOneAddress)
{
    MotifSysex target, source, other;
    target.prepareBulkDump(0x410000, QStringLiteral("00 00 00"));
    source.prepareBulkDump(0x410000, QStringLiteral("01 02 03"));
    other.prepareBulkDump(0x410100, QStringLiteral("04 05 06"));
    // The addresses differ, so the copy is refused and the target keeps its zeros. With -1 for
    // both numbers, the accepted copy below takes the whole block.
    EXPECT_FALSE(target.copyData(other, -1, -1));
    EXPECT_EQ(target.dataBytes(), hexBytes("00 00 00"));
    EXPECT_TRUE(target.copyData(source, -1, -1));
    EXPECT_EQ(target.dataBytes(), hexBytes("01 02 03"));
    EXPECT_TRUE(target.isValid());

    // A shorter source fills only what it holds.
    MotifSysex shorter;
    shorter.prepareBulkDump(0x410000, QStringLiteral("7F"));
    EXPECT_TRUE(target.copyData(shorter, -1, -1));
    EXPECT_EQ(target.dataBytes(), hexBytes("7F 02 03"));
    EXPECT_TRUE(target.isValid());
}

TEST(Sysex, ReadDataTextStopsAtTheData)
{
    MotifSysex m;
    m.prepareBulkDump(0x407000, QStringLiteral("41 42 43 00 44"));
    // Reading ends at the zero byte even though more characters were asked for. Started behind it
    // at index 4, it ends with the data after one character.
    EXPECT_EQ(m.readDataText(0, 10), QStringLiteral("ABC"));
    EXPECT_EQ(m.readDataText(4, 10), QStringLiteral("D"));
    EXPECT_EQ(m.readDataText(9, 3), QString());
    EXPECT_EQ(m.readDataText(-1, 3), QString());
}
