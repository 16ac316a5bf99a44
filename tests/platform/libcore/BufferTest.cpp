/*
 * Pins down how a byte buffer turns into hex text, numbers and fixed-width text fields and back,
 * and what happens at its edges. Each test builds its own buffers, so no state passes from one to
 * the next. Many inputs and expected bytes come from hexBytes, so a failure may lie in that helper
 * as well.
 */
#include "Buffer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

struct CountingBuffer : Buffer {
    int parses = 0;
    using Buffer::Buffer;
    // Counts the calls the base makes after its content is replaced; the inherited constructors
    // leave the count at 0.
    void onNewData() override { ++parses; }
};

} // namespace

TEST(Buffer, HexTextRoundTrip)
{
    Buffer b;
    ASSERT_TRUE(b.fromString(QStringLiteral("F0 43 0a 7F 00 F7")));
    EXPECT_EQ(b.size(), 6);
    EXPECT_EQ(b.at(2), 0x0A);
    EXPECT_EQ(b.toString(), QStringLiteral("F0 43 0A 7F 00 F7"));
    // The argument caps the bytes shown; -1 in the next check lifts the cap.
    EXPECT_EQ(b.toString(2), QStringLiteral("F0 43"));
    EXPECT_EQ(b.toString(-1).split(u' ').size(), 6); // one token per byte, no trailing blank
}

TEST(Buffer, MalformedHexLeavesBufferEmpty)
{
    // A half byte, a non-hex digit, a foreign separator and a lone digit after a full group.
    const char* bad[] = {"F0 4", "F0 4G", "F0-43", "F043 1"};
    for (const char* text : bad) {
        // Starts filled, so that an empty result proves a failed parse discards the old content.
        Buffer b(QByteArray("keep"));
        EXPECT_FALSE(b.fromString(QString::fromLatin1(text))) << text;
        EXPECT_TRUE(b.isEmpty()) << text;
    }
    Buffer empty;
    EXPECT_TRUE(empty.fromString(QString()));
    EXPECT_TRUE(empty.isEmpty());
}

TEST(Buffer, OutOfRangeAccessIsDefined)
{
    Buffer b(hexBytes("01 02"));
    EXPECT_EQ(b.at(-1), -1);
    EXPECT_EQ(b.at(2), -1);
    b.setAt(5, 0x7F); // ignored
    EXPECT_EQ(b.size(), 2);
    EXPECT_EQ(b.readValue(1, 4), 0x02000000u); // missing bytes read as 0
}

TEST(Buffer, WholesaleChangesNotifySubclass)
{
    CountingBuffer b;
    Buffer other(hexBytes("F0 F7"));
    b.fromString(QStringLiteral("01"));
    b.copy(other, 0, -1);
    b.reset();
    b.setBytes(hexBytes("02"));
    EXPECT_EQ(b.parses, 4);
    b.setAt(0, 3); // a byte edit is not a wholesale change
    EXPECT_EQ(b.parses, 4);
}

TEST(Buffer, CopyTakesARange)
{
    Buffer src(hexBytes("00 01 02 03 04"));
    Buffer dst;
    dst.copy(src, 1, 3);
    EXPECT_EQ(dst.bytes(), hexBytes("01 02 03"));
    // The third argument is a count: ten bytes are asked for from index 3, but two are left.
    dst.copy(src, 3, 10);
    EXPECT_EQ(dst.bytes(), hexBytes("03 04"));
    dst.copy(src, 9, -1);
    EXPECT_TRUE(dst.isEmpty());
}

TEST(Buffer, ValuesInBothByteOrders)
{
    Buffer b(hexBytes("12 34 56 78"));
    EXPECT_EQ(b.readValue(0, 4), 0x12345678u);
    EXPECT_EQ(b.readValueR(0, 4), 0x78563412u);
    EXPECT_EQ(b.readValue(1, 2), 0x3456u);
    EXPECT_EQ(b.readValueR(1, 2), 0x5634u);
}

TEST(Buffer, TextsStayInsideTheBuffer)
{
    Buffer b(QByteArray(8, 'x'));
    b.writeText(2, QStringLiteral("Hi"), 4);
    EXPECT_EQ(b.bytes(), QByteArray("xxHi\0\0xx", 8));
    EXPECT_EQ(b.readText(2, 4), QStringLiteral("Hi"));
    EXPECT_EQ(b.readText(0), QStringLiteral("xxHi"));
    EXPECT_EQ(b.readText(6, 20), QStringLiteral("xx"));
    EXPECT_EQ(b.readText(9, 2), QString());

    // Cut at the width, and nothing written past the end.
    b.writeText(5, QStringLiteral("LongName"), 6);
    EXPECT_EQ(b.bytes(), QByteArray("xxHi\0Lon", 8));
    // Position -2 puts "ab" before the start, so only "cd" lands, at 0 and 1.
    b.writeText(-2, QStringLiteral("abcd"), 4);
    EXPECT_EQ(b.bytes(), QByteArray("cdHi\0Lon", 8));
}
