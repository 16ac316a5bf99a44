// The emulated MO itself: it must hold and answer only what the instrument
// can, or tests that pass against it prove nothing.
#include "MoEmulator.h"
#include "MotifSysex.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds the nine-byte request by patching the three address bytes into a fixed frame. Each byte
// is masked to seven bits because a byte with the top bit set inside SysEx would read as a status
// byte. Address 0x41013A goes out as 41 01 3A in bytes 5 to 7.
QByteArray parameterRequest(unsigned int address)
{
    QByteArray m = QByteArray::fromHex("F043307F00000000F7");
    m[5] = char((address >> 16) & 0x7F);
    m[6] = char((address >> 8) & 0x7F);
    m[7] = char(address & 0x7F);
    return m;
}

// The data bytes of the emulator's answer to a parameter request.
QByteArray answerTo(MoEmulator& mo, unsigned int address)
{
    QList<QByteArray> replies;
    // No scheduler is set in these tests, so replies go out at once and the list is complete when
    // receive returns.
    mo.setSender([&replies](const QByteArray& m) { replies.append(m); });
    mo.receive(parameterRequest(address));
    // Eight header bytes, at least one data byte and the closing F7 make ten. No reply, several
    // replies or a shorter one give an empty array, which then fails the caller's size check.
    if (replies.size() != 1 || replies.first().size() < 10)
        return {};
    const QByteArray& r = replies.first();
    // Drops the eight bytes before the data and the final F7: an 11-byte reply leaves 2 data
    // bytes.
    return r.mid(8, r.size() - 9);
}

struct SizeCase {
    unsigned int address;
    int size;
    const char* what;
};

} // namespace

TEST(MoEmulatorParameters, RequestsAnswerWithTheWholeParameter)
{
    // Two-byte and one-byte parameters of the same block stand side by side, such as 0x400501 and
    // 0x400503, so an emulator that answered one fixed length would fail.
    const SizeCase cases[] = {
        {0x002100, 2, "master effect type"},
        {0x002102, 2, "master effect parameter 1"},
        {0x002122, 1, "master effect switch"},
        {0x400300, 2, "insertion A type"},
        {0x400420, 2, "insertion B parameter 16"},
        {0x400501, 2, "controller set 1 destination"},
        {0x400503, 1, "controller set 1 depth"},
        {0x407014, 2, "arpeggio type"},
        {0x407028, 2, "tempo"},
        {0x410003, 2, "element 1 wave"},
        {0x410303, 2, "element 4 wave"},
        {0x410018, 2, "element 1 control box switches"},
        {0x410134, 2, "element 2 level scaling offset 1"},
        {0x41013A, 2, "element 2 level scaling offset 4"},
        {0x410120, 1, "element 2 level"},
        {0x460100, 2, "drum kit reverb type"},
        {0x46051A, 2, "drum kit controller set 6 destination"},
        {0x471006, 2, "drum key wave"},
        {0x474806, 2, "last drum key wave"},
        {0x471000, 1, "drum key switch"},
        {0x491001, 2, "drum key cutoff"},
        {0x491006, 2, "drum key high-pass cutoff"},
        {0x491004, 1, "drum key resonance"},
        {0x4A1002, 2, "drum key EQ 1 frequency"},
        {0x4A1005, 2, "drum key EQ 2 frequency"},
        {0x4A1000, 1, "drum key EQ type"},
        {0x300014, 2, "performance arpeggio type"},
        {0x301100, 2, "performance master effect type"},
        {0x310210, 2, "performance part 3 two-byte parameter"},
        {0x360022, 2, "mix arpeggio velocity rate"},
        {0x361100, 2, "mix master effect type"},
        {0x370F36, 2, "mix part 16 two-byte parameter"},
    };
    for (const SizeCase& c : cases) {
        // A new emulator for each case keeps the errors checked below from carrying over to the
        // next one.
        MoEmulator mo;
        const QByteArray data = answerTo(mo, c.address);
        EXPECT_EQ(data.size(), c.size) << c.what << QStringLiteral(" %1").arg(c.address, 6, 16).toStdString();
        // The bytes are the memory's, in order.
        for (int i = 0; i < data.size(); ++i)
            EXPECT_EQ(int(uchar(data.at(i))), mo.parameter(c.address + unsigned(i))) << c.what;
        EXPECT_TRUE(mo.errors.isEmpty()) << c.what << ": " << mo.errors.join(u'\n').toStdString();
    }
}

namespace {

// Ranges of the instrument's parameters that do not take every value
// 0-127: the block's top address with the element or key byte cleared,
// the data byte from the block's start, the lowest and highest value.
struct RangeCase {
    // Compared for equality with the result of rangeKey, so a row for an element or key block must
    // have zero in its middle byte, or it matches nothing.
    unsigned int block;
    int offset;
    int low;
    int high;
    const char* what;
};

// Offsets count from the block's own start, not from the element's: block 0x410020 with offset
// 0x14 covers address 0x410134 in element 2. A row whose low and high are both 0 demands that the
// byte stays zero.
const RangeCase kRanges[] = {
    {0x400500, 0x00, 0x00, 0x0C, "controller set 1 source"},
    {0x400500, 0x01, 0x00, 0x00, "controller set 1 destination MSB"},
    {0x400500, 0x02, 0x00, 0x44, "controller set 1 destination LSB"},
    {0x400500, 0x19, 0x00, 0x0C, "controller set 6 source"},
    {0x410000, 0x00, 0x00, 0x01, "element assign"},
    {0x410000, 0x08, 0x01, 0x7F, "element pan"},
    {0x410000, 0x0E, 0x01, 0x7F, "velocity limit low"},
    {0x410000, 0x12, 0x00, 0x01, "key on delay tempo sync"},
    {0x410000, 0x16, 0x00, 0x02, "insertion effect switch"},
    {0x410000, 0x18, 0x00, 0x00, "control box switch MSB"},
    {0x410000, 0x1A, 0x00, 0x00, "LFO box switch MSB"},
    {0x410000, 0x1B, 0x00, 0x07, "LFO box switch LSB"},
    {0x410000, 0x1C, 0x05, 0x15, "key on delay tempo"},
    {0x410020, 0x02, 0x00, 0x04, "level velocity curve"},
    {0x410020, 0x0D, 0x00, 0x04, "AEG time velocity segment"},
    {0x410020, 0x10, 0x00, 0x7C, "level scaling break point 1"},
    {0x410020, 0x14, 0x00, 0x01, "level scaling offset 1 MSB"},
    {0x410020, 0x16, 0x00, 0x01, "level scaling offset 2 MSB"},
    {0x410020, 0x18, 0x00, 0x01, "level scaling offset 3 MSB"},
    {0x410020, 0x1A, 0x00, 0x01, "level scaling offset 4 MSB"},
    {0x420000, 0x00, 0x10, 0x70, "coarse tune"},
    {0x460500, 0x00, 0x00, 0x0C, "drum controller set 1 source"},
    {0x460500, 0x02, 0x00, 0x23, "drum controller set 1 destination LSB"},
    {0x480000, 0x00, 0x10, 0x70, "drum key coarse tune"},
    {0x490000, 0x01, 0x00, 0x01, "drum key cutoff MSB"},
    {0x490000, 0x06, 0x00, 0x01, "drum key high-pass cutoff MSB"},
    {0x4A0000, 0x00, 0x00, 0x05, "drum key EQ type"},
    {0x4A0000, 0x01, 0x00, 0x1F, "drum key EQ resonance"},
    {0x4A0000, 0x02, 0x00, 0x01, "drum key EQ 1 frequency MSB"},
    {0x4A0000, 0x04, 0x20, 0x60, "drum key EQ 1 gain"},
    {0x4A0000, 0x05, 0x00, 0x01, "drum key EQ 2 frequency MSB"},
    {0x4A0000, 0x07, 0x20, 0x60, "drum key EQ 2 gain"},
};

// Reduces a block address to the form the range table uses, so that one row serves every element
// or drum key.
unsigned int rangeKey(unsigned int address)
{
    const unsigned hi = address >> 16;
    // Only in these groups does the middle byte number an element or key. Elsewhere it tells
    // blocks apart and must stay: 0x410320 becomes 0x410020, but 0x400500 is kept whole.
    const bool perElement = (hi >= 0x41 && hi <= 0x44) || (hi >= 0x47 && hi <= 0x4A);
    return perElement ? address & 0xFF00FF : address;
}

} // namespace

TEST(MoEmulatorMemory, DistinctPatchesHoldOnlyValuesTheInstrumentCanHold)
{
    // Never filled, so it keeps the initial patches to compare with.
    MoEmulator initial;
    MoEmulator mo;
    mo.fillUserMemoryDistinct();
    int checked = 0;
    for (unsigned int code : MoEmulator::userVoiceCodes() + MoEmulator::userDrumCodes()) {
        const QList<QByteArray> blocks = mo.slot(code);
        const QList<QByteArray> before = initial.slot(code);
        // Stops the test on a mismatch, because the loop below indexes both lists with the same b.
        ASSERT_EQ(blocks.size(), before.size());
        EXPECT_NE(blocks, before) << code;
        for (int b = 0; b < blocks.size(); ++b) {
            const MotifSysex block = MotifSysex::fromBytes(blocks.at(b));
            const MotifSysex was = MotifSysex::fromBytes(before.at(b));
            ASSERT_TRUE(block.isValid()) << code;
            for (const RangeCase& r : kRanges) {
                // The size check keeps dataAt within the block when a row's offset lies past its
                // end.
                if (rangeKey(block.address()) != r.block || r.offset >= block.dataSize())
                    continue;
                const int v = block.dataAt(r.offset);
                EXPECT_TRUE(v >= r.low && v <= r.high) << QStringLiteral("%1 in slot %2: %3").arg(QLatin1String(r.what)).arg(code, 4, 16).arg(v).toStdString();
                ++checked;
            }
            // Waves are a list of their own: a distinct patch keeps the
            // initial patch's.
            const unsigned hi = block.address() >> 16, low = block.address() & 0xFF;
            // The low byte singles out the element's first block, the one that holds the wave at
            // offsets 3 and 4; the block at 0x20 has other data there.
            if (hi == 0x41 && low == 0x00) {
                EXPECT_EQ(block.dataAt(0x03), was.dataAt(0x03)) << code;
                EXPECT_EQ(block.dataAt(0x04), was.dataAt(0x04)) << code;
            }
            // The drum key's wave is at offsets 6 and 7, as in address 0x471006 for the first key.
            if (hi == 0x47 && low == 0x00) {
                EXPECT_EQ(block.dataAt(0x06), was.dataAt(0x06)) << code;
                EXPECT_EQ(block.dataAt(0x07), was.dataAt(0x07)) << code;
            }
        }
    }
    // Guards against an empty pass: if no block address matched a row, no range would have been
    // tested.
    EXPECT_GT(checked, 0);
}

TEST(MoEmulatorMemory, SavingMakesAMissingFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    MoEmulator mo;
    mo.fillUserMemoryDistinct();
    // Three levels are missing, so saving has to create the parents as well as the last folder.
    const QString folder = dir.filePath(QStringLiteral("not/yet/there"));
    ASSERT_TRUE(mo.saveUserMemory(folder));
    QFile file(folder + QStringLiteral("/2805.syx"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file must hold the slot's blocks back to back in order, with nothing before, between or
    // after them.
    QByteArray expected;
    for (const QByteArray& b : mo.slot(0x2805))
        expected += b;
    EXPECT_EQ(file.readAll(), expected);

    // A folder that cannot be made fails, and says so.
    QFile blocker(dir.filePath(QStringLiteral("a-file")));
    // An ordinary file now has the name that the path below needs for a parent folder, so the
    // folder cannot be created.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(mo.saveUserMemory(dir.filePath(QStringLiteral("a-file/memory"))));
}
