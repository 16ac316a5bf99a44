/*
 * Checks the small value types behind bank, program and parameter addressing: how bytes combine
 * into one number, which values count as valid, and how a value splits into 7-bit MIDI bytes and
 * back.
 */
#include "BankSet.h"
#include "MidiParam.h"
#include "Patch.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

TEST(Patch, ConstructorsAndPackedForm)
{
    const Patch a(0x3F, 0x08, 5);
    const Patch b(static_cast<unsigned short>(0x3F08), 5);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.bank(), 0x3F08);
    EXPECT_EQ(a.msb(), 0x3F);
    EXPECT_EQ(a.lsb(), 0x08);
    EXPECT_EQ(a.program(), 5);
    // The bank's two bytes sit above the program byte: 0x3F << 16 | 0x08 << 8 | 5 gives 0x3F0805.
    EXPECT_EQ(a.packed(), 0x3F0805u);
    EXPECT_EQ(static_cast<unsigned int>(a), 0x3F0805u);
    EXPECT_EQ(Patch::fromPacked(0x3F0805), a);
    EXPECT_NE(a, Patch(0x3F, 0x08, 6));
}

TEST(Patch, Validity)
{
    EXPECT_FALSE(Patch().isValid());
    EXPECT_TRUE(Patch(0x7F7F, 0).isValid());
    EXPECT_FALSE(Patch(0x3F, 0x08, 128).isValid());
    EXPECT_FALSE(Patch(0x3F, 0x80, 0).isValid());
    EXPECT_EQ(Bank(0x3F, 0x28).value(), 0x3F28);
}

TEST(MidiParam, BytesOfValues)
{
    EXPECT_EQ(MidiParam(0x0A0001).printMidiBytes(3), QStringLiteral("03"));
    // Each byte carries seven bits: 328 = 2 * 128 + 72, hence 02 48, and 255 = 1 * 128 + 127,
    // hence 01 7F.
    EXPECT_EQ(MidiParam(0x361100, 2).printMidiBytes(328), QStringLiteral("02 48"));
    EXPECT_EQ(MidiParam(0x361100, 2).printMidiBytes(255), QStringLiteral("01 7F"));
    const unsigned char bytes[] = {0x02, 0x48};
    EXPECT_EQ(MidiParam(0x361100, 2).valueOfBytes(bytes, 2), 328);
    EXPECT_TRUE(MidiParam(0x400000).hasAddress());
    EXPECT_FALSE(MidiParam().hasAddress());
    EXPECT_FALSE(MidiParam(0x408000).hasAddress()); // not three 7-bit bytes
}
