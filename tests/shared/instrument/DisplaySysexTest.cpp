/*
 * Checks the coloured HTML that displaySysex returns for a message parsed from hex bytes. One test
 * compares the text for parameter changes with strings built by font(), the other expects empty
 * text for other messages and for a null pointer.
 */
#include "Motif.h"
#include "MotifSysex.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {
QString font(const char* colour, const char* token)
{
    // The trailing space belongs to the token, so even the text after F7 ends with one.
    return QStringLiteral("<font color=%1>%2</font> ").arg(QLatin1String(colour), QLatin1String(token));
}
} // namespace

TEST(DisplaySysex, ColoursEveryByteOfAParameterChange)
{
    Motif motif;
    MotifSysex m = MotifSysex::fromBytes(hexBytes("F0 43 10 7F 00 40 70 0C 05 F7"));
    const QString expected = font("#808080", "F0") + font("#808080", "43") + font("#007800", "10") + font("#808080", "7F")
        + font("#808080", "00") + font("#b85100", "40") + font("#b85100", "70") + font("#b85100", "0C") + font("#0000ff", "05")
        + font("#808080", "F7");
    EXPECT_EQ(motif.displaySysex(&m), expected);

    // With two data bytes, 02 and 48 both take the colour that 05 had alone.
    MotifSysex two = MotifSysex::fromBytes(hexBytes("F0 43 10 7F 00 36 11 00 02 48 F7"));
    const QString text = motif.displaySysex(&two);
    EXPECT_TRUE(text.contains(font("#0000ff", "02") + font("#0000ff", "48") + font("#808080", "F7")));
}

TEST(DisplaySysex, EverythingElseIsEmpty)
{
    Motif motif;
    // The fourth row is the coloured message above without its data byte 05; the last has 41 for
    // 43.
    const char* silent[] = {
        "F0 43 10 7F 00 0A 00 01 02 F7", "F0 43 10 7F 00 0A 00 00 02 F7", "F0 43 10 7F 00 0D 00 00 02 F7",
        "F0 43 10 7F 00 40 70 0C F7",    "F0 43 00 7F 00 00 04 46 00 40 00 00 00 00 76 F7", "F0 43 20 7F 00 0E 0F 00 F7",
        "F0 43 30 7F 00 40 70 0C F7",    "F0 41 10 7F 00 40 70 0C 05 F7",
    };
    for (const char* hex : silent) {
        MotifSysex m = MotifSysex::fromBytes(hexBytes(hex));
        // A null QString equals an empty one, so either passes.
        EXPECT_EQ(motif.displaySysex(&m), QString()) << hex;
    }
    EXPECT_EQ(motif.displaySysex(nullptr), QString());
}
