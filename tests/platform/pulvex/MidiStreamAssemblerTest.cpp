/*
 * Cuts byte streams into pieces, feeds them to a MidiStreamAssembler and checks which messages
 * come out. Each call of run() makes a new assembler, hangs a handler on each of its three
 * outcomes (whole SysEx, short message, drop) and hands back what they gathered. The table covers
 * the framing rules one by one, the size test the bound, and the last test feeds repeatable noise
 * and checks only the shape of what comes out.
 */
#include "MidiStreamAssembler.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

struct Output {
    QList<QByteArray> sysex;
    QList<QByteArray> shorts;
    int drops = 0;
};

// The handlers write into the local out by reference, so the assembler must not outlive this call.
// A new one per call also keeps running status and half a SysEx from reaching the next case.
Output run(const QList<QByteArray>& pieces, int maxSysex = MidiStreamAssembler::DefaultMaxSysexSize)
{
    Output out;
    MidiStreamAssembler a(maxSysex);
    a.setSysexHandler([&](const QByteArray& m) { out.sysex.append(m); });
    a.setShortHandler([&](const QByteArray& m) { out.shorts.append(m); });
    a.setDropHandler([&] { ++out.drops; });
    for (const QByteArray& p : pieces)
        a.feed(p);
    return out;
}

} // namespace

TEST(MidiStreamAssembler, TableOfInputs)
{
    struct Case {
        const char* name;
        QList<QByteArray> pieces;
        // SysEx and short messages are gathered apart, so a case says nothing of the order between
        // the two kinds.
        QList<QByteArray> sysex;
        QList<QByteArray> shorts;
        int drops;
    } cases[] = {
        {"whole", {hexBytes("F0 43 10 7F 00 0A 00 01 02 F7")}, {hexBytes("F0 43 10 7F 00 0A 00 01 02 F7")}, {}, 0},
        {"in pieces", {hexBytes("F0 43"), hexBytes("10 7F 00 0A"), hexBytes("00 01 02"), hexBytes("F7")}, {hexBytes("F0 43 10 7F 00 0A 00 01 02 F7")}, {}, 0},
        {"two in one piece", {hexBytes("F0 01 F7 F0 02 F7")}, {hexBytes("F0 01 F7"), hexBytes("F0 02 F7")}, {}, 0},
        {"cut by a status byte", {hexBytes("F0 43 10 90 3C 40")}, {}, {hexBytes("90 3C 40")}, 1},
        {"cut by a new SysEx", {hexBytes("F0 43 10 F0 44 F7")}, {hexBytes("F0 44 F7")}, {}, 1},
        {"clock inside a SysEx", {hexBytes("F0 43 F8 10 FE F7")}, {hexBytes("F0 43 10 F7")}, {hexBytes("F8"), hexBytes("FE")}, 0},
        {"stray end and data", {hexBytes("F7 12 34 F4 56")}, {}, {}, 0},
        {"running status", {hexBytes("90 3C 40 3E 41 C0 05 06")}, {}, {hexBytes("90 3C 40"), hexBytes("90 3E 41"), hexBytes("C0 05"), hexBytes("C0 06")}, 0},
        {"song select and tune request", {hexBytes("F3 04 05 F6")}, {}, {hexBytes("F3 04"), hexBytes("F6")}, 0},
        {"short message split", {hexBytes("B0"), hexBytes("00"), hexBytes("3F")}, {}, {hexBytes("B0 00 3F")}, 0},
        {"unfinished at the end", {hexBytes("F0 43 10")}, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Output out = run(c.pieces);
        EXPECT_EQ(out.sysex, c.sysex);
        EXPECT_EQ(out.shorts, c.shorts);
        EXPECT_EQ(out.drops, c.drops);
    }
}

TEST(MidiStreamAssembler, OversizeSysexIsDroppedAndTheNextOneKept)
{
    QByteArray big = hexBytes("F0 43");
    // 2 + 100 + 1 = 103 bytes, over the bound of 64 passed below.
    big.append(QByteArray(100, 0x11));
    big.append(char(0xF7));
    const Output out = run({big, hexBytes("F0 43 10 F7")}, 64);
    EXPECT_EQ(out.sysex, QList<QByteArray>{hexBytes("F0 43 10 F7")});
    EXPECT_EQ(out.drops, 1);
    // Exactly at the bound is still whole.
    QByteArray fits = hexBytes("F0");
    // 1 + 62 + 1 = 64 bytes: start and end byte count towards the bound.
    fits.append(QByteArray(62, 0x01));
    fits.append(char(0xF7));
    EXPECT_EQ(run({fits}, 64).sysex, QList<QByteArray>{fits});
}

TEST(MidiStreamAssembler, RandomBytesGiveOnlyWellFormedMessages)
{
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    quint32 seed = 99;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return char(seed >> 24);
    };
    QList<QByteArray> pieces;
    for (int i = 0; i < 2000; ++i) {
        QByteArray p;
        // The cast keeps the remainder from going negative where char is signed. Lengths run from
        // 0 to 39, so empty pieces are fed too.
        const int n = static_cast<unsigned char>(next()) % 40;
        for (int k = 0; k < n; ++k)
            p.append(next());
        if (i % 5 == 0) {
            // Now and then a message that could be whole, among the noise.
            for (char& b : p)
                b &= 0x7F;
            // With the top bit cleared the bytes are plain data, so the framed piece is a whole
            // SysEx of at most 41 bytes, well under 256. That is what makes the check for a
            // non-empty list sure to hold.
            p.prepend(char(0xF0)).append(char(0xF7));
        }
        pieces.append(p);
    }
    const Output out = run(pieces, 256);
    EXPECT_FALSE(out.sysex.isEmpty());
    EXPECT_FALSE(out.shorts.isEmpty());
    for (const QByteArray& m : out.sysex) {
        ASSERT_LE(m.size(), 256);
        ASSERT_EQ(static_cast<unsigned char>(m.front()), 0xF0);
        ASSERT_EQ(static_cast<unsigned char>(m.back()), 0xF7);
        for (qsizetype i = 1; i + 1 < m.size(); ++i)
            ASSERT_EQ(m.at(i) & 0x80, 0);
    }
    for (const QByteArray& m : out.shorts) {
        ASSERT_TRUE(static_cast<unsigned char>(m.front()) >= 0x80);
        // SysEx has its own handler, so its start byte must not turn up here.
        ASSERT_NE(static_cast<unsigned char>(m.front()), 0xF0);
        for (qsizetype i = 1; i < m.size(); ++i)
            ASSERT_EQ(m.at(i) & 0x80, 0);
    }
}
