/*
 * Checks single Motif messages as raw bytes: parsing, building, moving to another address, and
 * finding a parameter or name in the data. Each test starts from hex text or a prepare call and
 * compares the decoded fields or the exact bytes that come out. The last test covers the two
 * functions that compute the block addresses of voice elements and drum keys. Addresses are three
 * 7-bit bytes written as one hex number, and two-byte values are in steps of 128.
 */
#include "Motif.h"
#include "MotifSysex.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Takes spaced hex text, so the rows below can show a message as it would be sent.
MotifSysex parse(const char* hex)
{
    return MotifSysex::fromBytes(hexBytes(hex));
}

} // namespace

// The high digit of the third byte gives the kind and the low digit the device number, so 13 is
// still a parameter change. A damaged bulk dump keeps its kind, address and data but is not valid.
// A message that cannot be recognised gets kind -1 and no address or data.
TEST(MotifSysex, ParsesTheFourKindsAndRefusesTheRest)
{
    struct Case {
        const char* name;
        const char* hex;
        int kind;
        unsigned address;
        int dataSize;
        bool valid;
        const char* analysis;
    };
    // In the wrong-count row the checksum does fit: 5 + 0x46 + 0x40 + 0x75 is 256, or 2 * 128.
    // Only the count of 5 against 4 data bytes makes it invalid. In the row before it, the count
    // is right and the sum is 255.
    const Case cases[] = {
        {"bulk dump", "F0 43 00 7F 00 00 04 46 00 40 00 00 00 00 76 F7", 0x00, 0x460040, 4, true, "BULK DUMP: 460040 : 00 00 00 00"},
        {"bulk header", "F0 43 00 7F 00 00 00 0E 0F 00 63 F7", 0x00, 0x0E0F00, 0, true, "BULK DUMP: 0E0F00 : "},
        {"bad checksum", "F0 43 00 7F 00 00 04 46 00 40 00 00 00 00 75 F7", 0x00, 0x460040, 4, false, "BULK DUMP: 460040 : 00 00 00 00"},
        {"wrong byte count", "F0 43 00 7F 00 00 05 46 00 40 00 00 00 00 75 F7", 0x00, 0x460040, 4, false, "BULK DUMP: 460040 : 00 00 00 00"},
        {"parameter change", "F0 43 10 7F 00 40 70 0C 05 F7", 0x10, 0x40700C, 1, true, "PARAM CHANGE: 40700C : 05"},
        {"device number 3", "F0 43 13 7F 00 0A 00 01 02 F7", 0x10, 0x0A0001, 1, true, "PARAM CHANGE: 0A0001 : 02"},
        {"bulk request", "F0 43 20 7F 00 0E 08 05 F7", 0x20, 0x0E0805, 0, true, "BULK REQUEST: 0E0805"},
        {"parameter request", "F0 43 30 7F 00 00 00 0A F7", 0x30, 0x00000A, 0, true, "PARAM REQUEST : 00000A"},
        {"short bulk dump", "F0 43 00 7F 00 00 00 0E F7", -1, 0, 0, false, "invalid"},
        {"short change", "F0 43 10 F7", -1, 0, 0, false, "invalid"},
        {"foreign maker", "F0 41 10 7F 00 0A 00 01 02 F7", -1, 0, 0, false, "invalid"},
        {"unknown kind", "F0 43 40 7F 00 0A 00 01 02 F7", -1, 0, 0, false, "invalid"},
        {"not sysex", "43 10 7F 00 0A 00 01 02 F7", -1, 0, 0, false, "invalid"},
    };
    for (const Case& c : cases) {
        const MotifSysex m = parse(c.hex);
        EXPECT_EQ(m.kind(), c.kind) << c.name;
        EXPECT_EQ(m.address(), c.address) << c.name;
        EXPECT_EQ(m.dataSize(), c.dataSize) << c.name;
        EXPECT_EQ(m.isValid(), c.valid) << c.name;
        EXPECT_EQ(m.printAnalysis(), QString::fromLatin1(c.analysis)) << c.name;
    }
}

TEST(MotifSysex, Builders)
{
    struct Case {
        const char* name;
        std::function<void(MotifSysex&)> build;
        const char* expected;
    };
    // Header, footer and bulk request put 0E, 0F and 0E in front of the two address bytes passed
    // in. The two-byte change splits 328 into 2 * 128 + 72, sent as 02 48.
    const Case cases[] = {
        {"header", [](MotifSysex& m) { m.prepareBulkHeader(0x0F00); }, "F0 43 00 7F 00 00 00 0E 0F 00 63 F7"},
        {"footer", [](MotifSysex& m) { m.prepareBulkFooter(0x0F00); }, "F0 43 00 7F 00 00 00 0F 0F 00 62 F7"},
        {"store command", [](MotifSysex& m) { m.prepareBulkDump(0x110000, QString()); }, "F0 43 00 7F 00 00 00 11 00 00 6F F7"},
        {"bulk request", [](MotifSysex& m) { m.prepareBulkRequest(0x0805); }, "F0 43 20 7F 00 0E 08 05 F7"},
        {"mode change", [](MotifSysex& m) { m.prepareParameterChange(MidiParam(0x0A0001), 3); }, "F0 43 10 7F 00 0A 00 01 03 F7"},
        {"two-byte change", [](MotifSysex& m) { m.prepareParameterChange(MidiParam(0x361100, 2), 328); }, "F0 43 10 7F 00 36 11 00 02 48 F7"},
        {"parameter request", [](MotifSysex& m) { m.prepareParameterRequest(MidiParam(0x00000A)); }, "F0 43 30 7F 00 00 00 0A F7"},
        {"change without address", [](MotifSysex& m) { m.prepareParameterChange(MidiParam(), 3); }, ""},
        {"request without address", [](MotifSysex& m) { m.prepareParameterRequest(MidiParam()); }, ""},
    };
    for (const Case& c : cases) {
        MotifSysex m;
        // Filling the message first shows that a builder without an address empties it rather than
        // leaving the old bytes.
        m.prepareBulkDump(0x400000, QStringLiteral("01")); // builders replace what was there
        c.build(m);
        EXPECT_EQ(m.toString(), QString::fromLatin1(c.expected)) << c.name;
    }
    MotifSysex header;
    header.prepareBulkHeader(0x0F00);
    EXPECT_TRUE(header.isHeader());
    EXPECT_FALSE(header.isFooter());
    EXPECT_EQ(header.dataSize(), 0);
    EXPECT_EQ(header.address(), 0x0E0F00u);
}

TEST(MotifSysex, ReaddressingABulkDump)
{
    MotifSysex block;
    block.prepareBulkDump(0x410000, QStringLiteral("01 00 00 00 01"));
    // Moving the block has to renew the checksum too. The address bytes add 3 more, so the
    // checksum falls from 56 to 53.
    block.setAddress(0x410300);
    EXPECT_EQ(block.address(), 0x410300u);
    EXPECT_EQ(block.at(7), 0x41);
    EXPECT_EQ(block.at(8), 0x03);
    EXPECT_EQ(block.at(9), 0x00);
    EXPECT_TRUE(block.isValid());

    // Only a valid bulk dump moves, and only to a 7-bit address.
    const QByteArray before = block.bytes();
    // The middle byte would be 0x80, which does not fit in 7 bits. The call after it fails the
    // same test in all its bytes.
    block.setAddress(0x418000);
    block.setAddress(unsigned(-1));
    EXPECT_EQ(block.bytes(), before);

    MotifSysex change = parse("F0 43 10 7F 00 40 70 0C 05 F7");
    change.setAddress(0x410000);
    EXPECT_EQ(change.toString(), QStringLiteral("F0 43 10 7F 00 40 70 0C 05 F7"));

    // The checksum is wrong here, and the message keeps its old address instead of being moved
    // with a new checksum that would hide the damage.
    MotifSysex damaged = parse("F0 43 00 7F 00 00 04 46 00 40 00 00 00 00 75 F7");
    damaged.setAddress(0x460140);
    EXPECT_EQ(damaged.address(), 0x460040u);
}

TEST(MotifSysex, CopiesAreIndependent)
{
    MotifSysex a;
    a.prepareBulkDump(0x410000, QStringLiteral("01 02"));
    MotifSysex b;
    // Start 0 and length -1 take the whole message.
    b.copy(a, 0, -1);
    EXPECT_EQ(b.address(), 0x410000u);
    b.setAddress(0x410100);
    EXPECT_EQ(a.address(), 0x410000u);
    MotifSysex c = a;
    c.setDataAt(0, 0x7F);
    EXPECT_EQ(a.dataAt(0), 0x01);
    EXPECT_TRUE(MotifSysex().isEmpty());
}

TEST(MotifSysex, BlockBaseAndOffset)
{
    struct Case {
        unsigned address, base, offset;
    };
    // An address belongs to a smaller block inside its 0x100 page only while it lies within that
    // block's data. 0x472B2B is the last of 12 bytes at 0x472B20, so its offset is 11. The next
    // address, 0x472B2C, falls back to the page base 0x472B00 with offset 0x2C.
    const Case cases[] = {
        {0x41021D, 0x410200, 0x1D}, {0x41023D, 0x410220, 0x1D}, {0x41023E, 0x410200, 0x3E}, {0x472B2B, 0x472B20, 11},
        {0x472B2C, 0x472B00, 0x2C}, {0x400043, 0x400040, 3},    {0x400044, 0x400000, 0x44}, {0x440353, 0x440350, 3},
        {0x440347, 0x440340, 7}, {0x460041, 0x460040, 1}, {0x0A0001, 0x0A0000, 1}, {0x440348, 0x440300, 0x48},
    };
    MotifSysex m;
    for (const Case& c : cases) {
        // No row expects a base of 1, so a call that left base unset would fail.
        unsigned base = 1, offset = 1;
        EXPECT_EQ(m.getBulkBaseAndOffset(c.address, base, offset), c.offset) << std::hex << c.address;
        EXPECT_EQ(base, c.base) << std::hex << c.address;
        EXPECT_EQ(offset, c.offset) << std::hex << c.address;
    }
}

TEST(MotifSysex, ParameterPositionsAndValues)
{
    MotifSysex block;
    block.prepareBulkDump(0x400040, QStringLiteral("01 7F 7F 00"));
    EXPECT_EQ(block.getParameterPos(MidiParam(0x400043)), 3);
    // One past the four data bytes. This address resolves to another base, so the block does not
    // hold it.
    EXPECT_EQ(block.getParameterPos(MidiParam(0x400044)), -1);
    EXPECT_EQ(block.getParameterData(MidiParam(0x400041)), 0x7F);
    // Two bytes join as first * 128 + second, here 127 * 128 + 127 = 16383, the largest value two
    // 7-bit bytes can hold.
    EXPECT_EQ(block.getParameterData(MidiParam(0x400041, 2)), 0x7F * 128 + 0x7F);
    EXPECT_EQ(block.getParameterData(MidiParam(0x400043, 2)), -1); // runs past the data

    const MotifSysex change = parse("F0 43 10 7F 00 40 70 0C 05 F7");
    EXPECT_EQ(change.getParameterPos(MidiParam(0x40700C)), 0);
    EXPECT_EQ(change.getParameterData(MidiParam(0x40700C)), 5);
    // A parameter change answers for the address it carries, and any other gives -1.
    EXPECT_EQ(change.getParameterData(MidiParam(0x40700D)), -1);
    // A request has an address but no data, so even the matching address has no position.
    EXPECT_EQ(parse("F0 43 30 7F 00 40 70 0C F7").getParameterPos(MidiParam(0x40700C)), -1);

    // Effect types: MSB and LSB as 7-bit groups, as the data table keys them.
    EXPECT_EQ(parse("F0 43 10 7F 00 36 11 00 02 48 F7").getParameterData(MidiParam(0x361100, 2)), 328);
    EXPECT_EQ(parse("F0 43 10 7F 00 00 21 00 09 10 F7").getParameterData(MidiParam(0x002100, 2)), 0x09 * 128 + 0x10);
    // Two bytes are asked for but the message holds one, so the result is -1 and not half a value.
    EXPECT_EQ(parse("F0 43 10 7F 00 30 11 00 02 F7").getParameterData(MidiParam(0x301100, 2)), -1);
}

TEST(MotifSysex, NamesAndCategories)
{
    Motif motif;
    MotifSysex voice;
    voice.prepareBulkDump(0x407000, QStringLiteral("49 6E 69 74 20 56 6F 69 63 65 00 00 01 02"));
    EXPECT_TRUE(voice.hasName());
    EXPECT_TRUE(voice.hasCategory());
    // The prefix comes from category bytes 01 02 at data bytes 12 and 13, looked up through the
    // device passed in.
    EXPECT_EQ(voice.readName(&motif), QStringLiteral("Ap:Init Voice"));

    MotifSysex master;
    master.prepareBulkDump(0x330000, QStringLiteral("49 6E 69 74 4D 61 73 74 65 72 00 00 05"));
    EXPECT_TRUE(master.hasName());
    // The block has a name but no category, so readName() returns the ten characters without a
    // prefix.
    EXPECT_FALSE(master.hasCategory());
    EXPECT_EQ(master.readName(&motif), QStringLiteral("InitMaster"));

    // A name sent as one parameter change holds no category byte: nothing
    // is read past the message.
    const MotifSysex nameChange = parse("F0 43 10 7F 00 40 70 00 41 42 43 44 45 46 47 48 49 4A F7");
    EXPECT_TRUE(nameChange.hasName());
    EXPECT_EQ(nameChange.readName(&motif), QStringLiteral("ABCDEFGHIJ"));
    EXPECT_EQ(parse("F0 43 10 7F 00 40 70 00 41 F7").readName(&motif), QString()); // 10 bytes: too short
    EXPECT_FALSE(parse("F0 43 10 7F 00 40 70 00 F7").hasName());
    EXPECT_FALSE(parse("F0 43 30 7F 00 40 70 00 F7").hasData());
}

TEST(MotifSysex, BlockAddressFunctions)
{
    EXPECT_EQ(VOICE_ELM_PART(2, 5), 0x440240);
    // Kind 7 is past the last one, 6, and leaves just the element part, 1 * 0x100. The drum
    // function returns -1 for a kind out of range, so callers cannot test both results in the same
    // way.
    EXPECT_EQ(VOICE_ELM_PART(1, 7), 0x000100);
    EXPECT_EQ(VOICE_ELM_PART(3, 0), 0x410300);
    EXPECT_EQ(VOICE_ELM_PART(0, 1), 0x410020);
    // The key number becomes the middle address byte: 72 is 0x48, added to the base 0x4A0000 of
    // kind 4.
    EXPECT_EQ(DRUM_KEY_PART(72, 4), 0x4A4800);
    EXPECT_EQ(DRUM_KEY_PART(0, 5), -1);
    EXPECT_EQ(DRUM_KEY_PART(43, 1), 0x472B20);
}
