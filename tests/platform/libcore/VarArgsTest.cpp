/*
 * Checks printf-like formatting of typed arguments, with a table of formats and expected texts,
 * and the form that takes its arguments directly.
 */
#include "TestSupport.h"
#include "VarArgs.h"

#include <QColor>
#include <gtest/gtest.h>

TEST(VarArgs, Conversions)
{
    struct Case {
        const char* format;
        VarArgs args;
        const char* expected;
    };
    // Some results need care: %b caps at 255, so 0x1FF (511) gives 255; %c takes a code or the
    // first letter of a text; the width in %05d counts the sign, giving -0042. A missing argument
    // prints as nothing, and an unknown or unfinished conversion stays as written.
    const Case cases[] = {
        {"BULK DUMP: %06X : %s", {0x0E0F00u, QStringLiteral("00 01")}, "BULK DUMP: 0E0F00 : 00 01"},
        {"%d of %d", {3, 10}, "3 of 10"},
        {"%5d|%-5d|%05d", {42, 42, -42}, "   42|42   |-0042"},
        {"%x %X %#x", {255, 255, 255}, "ff FF 0xff"},
        {"%02X", {5}, "05"},
        {"%X", {-1}, "FFFFFFFF"},
        {"%u", {7u}, "7"},
        {"%b %b", {200, 0x1FF}, "200 255"},
        {"%c%c", {65, QStringLiteral("Bee")}, "AB"},
        {"%.3s", {QStringLiteral("abcdef")}, "abc"},
        {"%.2f", {3.14159}, "3.14"},
        {"100%%", {}, "100%"},
        {"%s and %s", {QStringLiteral("one")}, "one and "},
        {"%q", {1}, "%q"},
        {"trailing %", {}, "trailing %"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.args.format(QString::fromLatin1(c.format)), QString::fromLatin1(c.expected)) << c.format;
}

TEST(VarArgs, ColourPrintsItsHexName)
{
    EXPECT_EQ(VarArgs::format(QStringLiteral("<font color=%s>%s</font>"), QColor(QStringLiteral("#b85100")), QStringLiteral("F0")),
        QStringLiteral("<font color=#b85100>F0</font>"));
}
