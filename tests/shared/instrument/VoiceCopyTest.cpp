// The voice copy's parameter-change traffic: the exact messages, in order,
// for a performance part and a mix part, for a normal voice and a drum kit,
// and the cases that send nothing. Then the same copy against the emulated
// MO, whose checks vouch for every address.
#include "BulkDump.h"
#include "EmulatorRig.h"
#include "Motif.h"
#include "MotifSysex.h"
#include "TestSupport.h"
#include "VoiceCopierInfo.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

// Builds a synthetic voice or drum kit dump, runs the voice copy on it and compares the recorded
// messages with a list worked out separately from the same source and choices. Source computes its
// block bytes from block and offset, expectedCopy turns them into messages, and the fixture's
// copy() runs the real code into a recording port. Lists are compared whole, so the order of
// messages matters as much as their content. The values of this enum index the size and offset
// tables in Source, so the tables must keep its order. The last test copies a voice fetched from
// the emulator instead.
enum Role { Name, Common, Reverb, Chorus, InsA, InsB };

// Byte o of a source block: distinct per block and offset, 7 bits.
int sourceByte(Role role, int o)
{
    // For example, Common at offset 3 gives 17 + 15 + 3 = 35. As 5 is odd, no value repeats within
    // a block of up to 128 bytes, so a read from the wrong offset shows up.
    return (int(role) * 17 + o * 5 + 3) & 0x7F;
}

// Describes one dump to copy from. The drum flag selects block sizes, addresses and the bulk code.
// The missing list and the short block spoil the dump for the tests that expect no traffic.
struct Source {
    bool drum = false;
    int arpSwitch = 1;
    QList<Role> missing;
    // Counts only when hasShortBlock is set, since the default, Name, is itself a real role.
    Role shortBlock = Name;
    bool hasShortBlock = false;

    QByteArray block(Role role) const
    {
        // Both tables are in Role order. Only the Common block differs in size: 17 bytes for a
        // voice, 8 for a drum kit.
        static const int voiceSizes[] = {0x50, 17, 36, 37, 34, 34};
        static const int drumSizes[] = {0x50, 8, 36, 37, 34, 34};
        int n = (drum ? drumSizes : voiceSizes)[role];
        // Each length stops one byte before the last offset needed. A voice reads Name up to 0x4A
        // and Common up to 12, so they are cut to 0x4A and 12 bytes. A drum kit reads only up to
        // 0x49 and 5. The other blocks just lose their last byte.
        if (hasShortBlock && shortBlock == role)
            n = role == Name ? (drum ? 0x49 : 0x4A) : role == Common ? (drum ? 5 : 12) : n - 1;
        QByteArray data(n, '\0');
        for (int o = 0; o < n; ++o)
            data[o] = char(sourceByte(role, o));
        // Replaces the computed byte with the arpeggio switch, which decides between 0x7F and 0x7D
        // at part offset 0x1F. The arpeggio group copies the same byte too.
        if (role == Name && n > 0x16)
            data[0x16] = char(arpSwitch);
        if (role == Reverb) {
            data[0] = 0x01; // a reverb type 01 05
            data[1] = 0x05;
        }
        return data;
    }
    // Builds the block anew on each call. The offset must lie inside the block for the chosen
    // kind, as at() does not accept one beyond its end.
    int byte(Role role, int o) const { return quint8(block(role).at(o)); }
    // Joins two 7-bit bytes, high one first: 01 05 gives 128 + 5 = 133.
    int pair(Role role, int o) const { return (byte(role, o) << 7) + byte(role, o + 1); }

    // Header, the blocks (and a block the copy does not use), footer.
    void fill(BulkDump& dump) const
    {
        // Voice and drum blocks live at different addresses, so a copy that looks for one kind
        // finds nothing in a dump of the other.
        const unsigned int code = drum ? 0x2F00 : 0x0F00;
        const unsigned int base = drum ? 0x460000 : 0x400000;
        auto* header = new MotifSysex;
        header->prepareBulkHeader(code);
        dump.append(header);
        // In Role order, relative to the base: the Name block of a voice lands at 0x407000.
        const unsigned int offsets[] = {0x7000, 0x0000, 0x0100, 0x0200, 0x0300, 0x0400};
        for (Role role : {Name, Common, Reverb, Chorus, InsA, InsB}) {
            // Leaves the block out but still writes header and footer, so the dump stays framed as
            // usual.
            if (missing.contains(role))
                continue;
            auto* m = new MotifSysex;
            m->prepareBulkDump(base + offsets[role], Buffer::toHex(block(role)));
            dump.append(m);
        }
        auto* other = new MotifSysex;
        other->prepareBulkDump(base + 0x0500, QStringLiteral("01 02 03"));
        dump.append(other);
        auto* footer = new MotifSysex;
        footer->prepareBulkFooter(code);
        dump.append(footer);
    }
};

// One parameter change as the instrument receives it: a 1-byte value as
// is, larger values in 7-bit groups, high first.
QByteArray change(unsigned int address, int size, int value)
{
    QByteArray m = hexBytes("F0 43 10 7F 00");
    m.append(char((address >> 16) & 0x7F));
    m.append(char((address >> 8) & 0x7F));
    m.append(char(address & 0x7F));
    // Takes the highest group first. Size 2 and value 141 give 01 0D. Size 4 and value 0x80001
    // give 00 20 00 01.
    for (int i = size - 1; i >= 0; --i)
        m.append(char((unsigned(value) >> (7 * i)) & 0x7F));
    m.append(char(0xF7));
    return m;
}

// The copy as a list of messages, group by group, from the tables of the
// copy's definition.
QList<QByteArray> expectedCopy(const Source& s, const VoiceCopierInfo& info, int target)
{
    // Target 1 alone uses the performance addresses. Targets 0, 2 and 3 all share the mix
    // addresses.
    const bool perf = target == 1;
    const unsigned int c = perf ? 0x300000 : 0x360000;
    const unsigned int eq = c + 0x1000;
    // Parts lie 0x100 apart: part 3 of a performance starts at 0x310300, part 12 of a mix at
    // 0x370C00.
    const unsigned int p = (perf ? 0x310000 : 0x370000) + 0x100 * unsigned(info.part);
    const bool d = s.drum;
    QList<QByteArray> out;
    auto add = [&](unsigned int a, int size, int v) { out.append(change(a, size, v)); };

    // Twelve messages: ten for offsets 0 to 9 and one each for 12 and 13. Offsets 10 and 11 are
    // not sent.
    if (perf && info.copyName) {
        for (int o = 0; o <= 9; ++o)
            add(c + o, 1, s.byte(Name, o));
        add(c + 0x0C, 1, s.byte(Name, 12));
        add(c + 0x0D, 1, s.byte(Name, 13));
    }
    // This group makes 84 messages: 40 to the common and EQ addresses, then 44 part rows.
    if (info.copyVoice) {
        add(c + 0x34, 1, s.byte(Name, 0x34));
        add(c + 0x35, 1, 64);
        for (int o = 0x37; o <= 0x3D; ++o)
            add(c + o, 1, 64);
        // Offsets 0x47 to 0x51 go out before 0x40 to 0x44. Sorting these loops by address would
        // break the comparison, which follows the sending order.
        for (int o = 0x47; o <= 0x51; ++o)
            add(c + o, 1, 64);
        for (int o = 0x40; o <= 0x44; ++o)
            add(c + o, 1, 64);
        for (int o : {0x3E, 0x3F, 0x45, 0x46})
            add(c + o, 1, s.byte(Name, o));
        add(c + 0x52, 1, 127);
        add(c + 0x53, 1, 64);
        add(c + 0x54, 1, 1);
        add(c + 0x55, 1, 127);
        add(c + 0x56, 1, 127);
        // One bit per part, counted from 0, plus bit 19 when the insert effects also go to the A/D
        // input. Part 3 with that switch on gives 0x80008.
        add(c + 0x60, 4, (1 << info.part) | (info.copyInsFx ? 0x80000 : 0));
        for (int o : {0, 4, 8, 12, 16})
            add(eq + o, 1, 64);

        // Part rows: offset, size, normal voice value, drum kit value.
        const int common = -1;
        // A drum value of common (-1) means that both kinds send the voice column. The marker
        // cannot clash with real data, as no value in the table is negative.
        struct Row {
            int offset;
            int size;
            int voice;
            int drum;
        };
        // Both columns are worked out whichever kind is copied. The tests on d keep a drum source
        // from reading Common offsets 8 to 12, which its 8-byte block does not have, and a voice
        // from using the drum offsets. The rows stand in sending order, so 0x24 comes before 0x22.
        const Row rows[] = {
            {0x00, 1, info.voice.msb(), common},
            {0x01, 1, info.voice.lsb(), common},
            {0x02, 1, info.voice.program(), common},
            {0x04, 1, s.byte(Common, 3), 1},
            {0x05, 1, 1, common},
            {0x06, 1, 127, common},
            {0x07, 1, 0, common},
            {0x08, 1, 127, common},
            {0x09, 1, d ? 0 : s.byte(Common, 5), d ? s.byte(Common, 2) : 0},
            {0x0A, 1, d ? 0 : s.byte(Common, 6), d ? s.byte(Common, 3) : 0},
            {0x0B, 1, 64, common},
            {0x0C, 1, 64, common},
            {0x0D, 1, 127, common},
            {0x0E, 1, s.byte(Name, 0x35), common},
            {0x12, 1, d ? 0 : s.byte(Common, 11), d ? s.byte(Common, 4) : 0},
            {0x13, 1, d ? 0 : s.byte(Common, 12), d ? s.byte(Common, 5) : 0},
            {0x15, 1, 127, common},
            {0x16, 1, 64, common},
            {0x17, 1, s.byte(Name, 0x47), common},
            {0x18, 1, s.byte(Name, 0x48), common},
            {0x1A, 1, d ? 0 : s.byte(Common, 8), 0},
            {0x1B, 1, d ? 0 : s.byte(Common, 9), 0},
            {0x1C, 1, d ? 0 : s.byte(Common, 7), 0},
            {0x1E, 1, 0, common},
            {0x1F, 1, s.arpSwitch ? 0x7F : 0x7D, common},
            {0x20, 1, 127, common},
            {0x21, 1, 127, common},
            {0x24, 1, 1, common},
            {0x22, 1, s.byte(Name, 0x38), common},
            {0x23, 1, s.byte(Name, 0x49), common},
            {0x25, 1, s.byte(Name, 0x37), common},
            {0x26, 1, d ? 0 : s.byte(Name, 0x4A), 64},
            {0x27, 1, 64, common},
            {0x28, 1, s.byte(Name, 0x39), common},
            {0x2A, 1, s.byte(Name, 0x3A), common},
            {0x2B, 1, s.byte(Name, 0x3B), common},
            {0x2C, 1, s.byte(Name, 0x3D), common},
            {0x2E, 2, 54, common},
            {0x30, 1, 64, common},
            {0x32, 2, 141, common},
            {0x34, 1, 64, common},
            {0x35, 1, 0, common},
            {0x36, 2, 231, common},
            {0x38, 1, 64, common},
        };
        for (const Row& r : rows)
            add(p + r.offset, r.size, d && r.drum != common ? r.drum : r.voice);
    }
    // Twenty-four messages: two zeros, one pair, twelve single bytes from 0x16 to 0x21, and nine
    // pairs from 0x22 to 0x32.
    if (info.copyArp) {
        add(c + 0x11, 1, 0);
        add(c + 0x12, 1, 0);
        add(c + 0x14, 2, s.pair(Name, 0x14));
        for (int o = 0x16; o <= 0x21; ++o)
            add(c + o, 1, s.byte(Name, o));
        for (int o = 0x22; o <= 0x32; o += 2)
            add(c + o, 2, s.pair(Name, o));
    }
    // Thirty-nine messages: seventeen pairs and two single bytes for the reverb, seventeen pairs
    // and three single bytes for the chorus. A pair takes two offsets, hence the step of 2.
    if (info.copyFx) {
        for (int o = 0; o <= 0x20; o += 2)
            add(c + 0x100 + o, 2, s.pair(Reverb, o));
        add(c + 0x122, 1, s.byte(Reverb, 0x22));
        add(c + 0x123, 1, s.byte(Reverb, 0x23));
        for (int o = 0; o <= 0x20; o += 2)
            add(c + 0x200 + o, 2, s.pair(Chorus, o));
        for (int o : {0x22, 0x23, 0x24})
            add(c + 0x200 + o, 1, s.byte(Chorus, o));
    }
    // The insertion effects themselves (c + 0x300, c + 0x400) are blocks
    // only the ES performances and multis have: the MO gets none of them.
    return out;
}

// Sets all five switches alike. Tests then change single switches on the returned record.
VoiceCopierInfo choices(Patch voice, int part, bool all = true)
{
    VoiceCopierInfo info;
    info.voice = voice;
    info.part = part;
    info.copyVoice = info.copyName = info.copyFx = info.copyArp = info.copyInsFx = all;
    return info;
}

// Finds any message that begins with the given bytes, so a test can ask about an address without
// knowing the value sent to it.
bool sentTo(const QList<QByteArray>& sent, const QByteArray& prefix)
{
    for (const QByteArray& m : sent)
        if (m.startsWith(prefix))
            return true;
    return false;
}

} // namespace

// Wires one Motif to an injecting input and a recording output. A test can call copy() many times,
// as the recording is emptied before each run and the returned list holds that run alone.
class VoiceCopy : public ::testing::Test
{
protected:
    void SetUp() override { motif.setPorts(&in, &out); }

    // Copies through CopyVoiceES (or CopyDrumES) and gives what was sent.
    QList<QByteArray> copy(const Source& s, VoiceCopierInfo info, int target, bool throughDrum = false)
    {
        // The dump is built afresh for each run, and the record arrives by value, so whatever the
        // copy does through its pointers cannot reach the next run.
        BulkDump dump;
        s.fill(dump);
        const QByteArray before = dump.toBytes();
        out.sent.clear();
        if (throughDrum)
            motif.CopyDrumES(&dump, &info, target);
        else
            motif.CopyVoiceES(&dump, &info, target);
        EXPECT_EQ(dump.toBytes(), before); // the dump is left alone
        return out.sent;
    }

    VirtualTime time;
    Motif motif;
    InjectInPort in;
    RecordingOutPort out;
};

TEST_F(VoiceCopy, PerformancePartGetsEveryGroupInOrder)
{
    const Source s;
    const VoiceCopierInfo info = choices(Patch(0x3F01, 5), 0);
    const QList<QByteArray> sent = copy(s, info, 1);
    // 159 is 12 for the name, 84 for the voice, 24 for the arpeggio and 39 for the effects. It is
    // fatal because single messages are picked by index below.
    ASSERT_EQ(sent.size(), 159);
    EXPECT_EQ(sent, expectedCopy(s, info, 1));
    // Spot checks of the wire form.
    EXPECT_EQ(sent.first(), change(0x300000, 1, s.byte(Name, 0)));
    // Index 11 closes the name group: ten characters at 0 to 9, then offsets 0x0C and 0x0D.
    EXPECT_EQ(sent.at(11), change(0x30000D, 1, s.byte(Name, 13)));
    EXPECT_TRUE(sent.contains(hexBytes("F0 43 10 7F 00 30 00 60 00 20 00 01 F7"))); // insertion mask 0x80001
    EXPECT_TRUE(sent.contains(hexBytes("F0 43 10 7F 00 31 00 00 3F F7")));
    EXPECT_TRUE(sent.contains(hexBytes("F0 43 10 7F 00 31 00 01 01 F7")));
    EXPECT_TRUE(sent.contains(hexBytes("F0 43 10 7F 00 31 00 02 05 F7")));
    // The two-byte values are written as literal bytes here, so a mistake shared by change() and
    // the copy would still be caught: 54 is 00 36, 141 is 01 0D and 231 is 01 67.
    EXPECT_TRUE(sent.contains(hexBytes("F0 43 10 7F 00 31 00 2E 00 36 F7")));
    EXPECT_TRUE(sent.contains(hexBytes("F0 43 10 7F 00 31 00 32 01 0D F7")));
    EXPECT_TRUE(sent.contains(hexBytes("F0 43 10 7F 00 31 00 36 01 67 F7")));
    // The reverb type 01 05 arrives as it stood in the voice.
    EXPECT_TRUE(sent.contains(hexBytes("F0 43 10 7F 00 30 01 00 01 05 F7")));
    EXPECT_TRUE(sent.contains(hexBytes("F0 43 10 7F 00 31 00 1F 7F F7")));
}

TEST_F(VoiceCopy, TargetsPartsAndMasks)
{
    struct Case {
        int target;
        int part;
        bool insFx;
        int messages;
        const char* partBlock; // address of the part's first change
        const char* mask;      // the insertion switch message
    };
    // The masks can be checked by hand. Part 15 sets bit 15, which is 00 02 00 00 in 7-bit groups,
    // and bit 19 adds 0x20 to the second byte to make 00 22 00 00. The mix targets send 147
    // messages, twelve fewer, for want of a name.
    const Case cases[] = {
        {1, 3, false, 159, "31 03 00", "F0 43 10 7F 00 30 00 60 00 00 00 08 F7"},
        {1, 3, true, 159, "31 03 00", "F0 43 10 7F 00 30 00 60 00 20 00 08 F7"},
        {3, 15, false, 147, "37 0F 00", "F0 43 10 7F 00 36 00 60 00 02 00 00 F7"},
        {3, 15, true, 147, "37 0F 00", "F0 43 10 7F 00 36 00 60 00 22 00 00 F7"},
        {3, 0, true, 147, "37 00 00", "F0 43 10 7F 00 36 00 60 00 20 00 01 F7"},
        {0, 7, true, 147, "37 07 00", "F0 43 10 7F 00 36 00 60 00 20 01 00 F7"},
        {2, 9, true, 147, "37 09 00", "F0 43 10 7F 00 36 00 60 00 20 04 00 F7"},
    };
    for (const Case& c : cases) {
        const Source s;
        VoiceCopierInfo info = choices(Patch(0x3F08, 100), c.part);
        info.copyInsFx = c.insFx;
        const QList<QByteArray> sent = copy(s, info, c.target);
        EXPECT_EQ(sent.size(), c.messages) << c.target << "/" << c.part;
        EXPECT_EQ(sent, expectedCopy(s, info, c.target)) << c.target << "/" << c.part;
        EXPECT_TRUE(sent.contains(hexBytes(c.mask))) << c.target << "/" << c.part;
        EXPECT_TRUE(sentTo(sent, hexBytes("F0 43 10 7F 00") + hexBytes(c.partBlock))) << c.target;
        // The mix takes no name, even with the switch set.
        EXPECT_EQ(sentTo(sent, hexBytes("F0 43 10 7F 00 30 00 00")), c.target == 1);
        EXPECT_FALSE(sentTo(sent, hexBytes("F0 43 10 7F 00 36 00 00")));
    }
}

TEST_F(VoiceCopy, SwitchesChooseTheGroups)
{
    const Source s;
    struct Case {
        bool voice, name, fx, arp, insFx;
        int messages;
    };
    // The insert effects switch alone sends nothing, since it is only a bit within a message of
    // the voice group. The single groups add up to the 159 of the last case.
    const Case cases[] = {
        {false, false, false, false, false, 0},
        {false, false, false, false, true, 0},
        {false, true, false, false, false, 12},
        {true, false, false, false, false, 84},
        {false, false, false, true, false, 24},
        {false, false, true, false, false, 39},
        {true, true, true, true, true, 159},
    };
    for (const Case& c : cases) {
        VoiceCopierInfo info = choices(Patch(0x3F00, 0), 1);
        info.copyVoice = c.voice;
        info.copyName = c.name;
        info.copyFx = c.fx;
        info.copyArp = c.arp;
        info.copyInsFx = c.insFx;
        const QList<QByteArray> sent = copy(s, info, 1);
        EXPECT_EQ(sent.size(), c.messages);
        EXPECT_EQ(sent, expectedCopy(s, info, 1));
        // Without the voice group the insertion switch is never written.
        if (!c.voice) {
            EXPECT_FALSE(sentTo(sent, hexBytes("F0 43 10 7F 00 30 00 60")));
        }
    }
}

TEST_F(VoiceCopy, DrumKitsTakeTheDrumRules)
{
    Source drum;
    drum.drum = true;
    // With the switch at 0, the part must receive 0x7D at offset 0x1F instead of 0x7F.
    drum.arpSwitch = 0;
    // Each of these banks must be taken as a drum bank, so a change to how banks are told apart
    // shows here.
    for (unsigned short bank : {0x7F00, 0x3F20, 0x3F28}) {
        const VoiceCopierInfo info = choices(Patch(bank, 0), 3);
        const QList<QByteArray> sent = copy(drum, info, 1);
        ASSERT_EQ(sent.size(), 159) << bank;
        EXPECT_EQ(sent, expectedCopy(drum, info, 1)) << bank;
        EXPECT_TRUE(sent.contains(hexBytes("F0 43 10 7F 00 31 03 04 01 F7")));  // mono/poly
        EXPECT_TRUE(sent.contains(hexBytes("F0 43 10 7F 00 31 03 1A 00 F7")));  // portamento off
        EXPECT_TRUE(sent.contains(hexBytes("F0 43 10 7F 00 31 03 26 40 F7")));  // amp release centre
        EXPECT_TRUE(sent.contains(hexBytes("F0 43 10 7F 00 31 03 1F 7D F7")));  // arpeggio off
        // A drum kit takes this value from Common offset 2, which holds 17 + 10 + 3 = 30. The rule
        // for normal voices would read offset 5 and send 45.
        EXPECT_TRUE(sent.contains(change(0x310309, 1, drum.byte(Common, 2))));
        EXPECT_TRUE(sent.contains(change(0x310313, 1, drum.byte(Common, 5))));
        // Through CopyDrumES the same.
        EXPECT_EQ(copy(drum, info, 1, true), sent);
    }
    // A drum kit without its blocks sends nothing, even with voice blocks.
    const Source voice;
    // The bank in the record decides which blocks are looked for, not the kind of blocks the dump
    // holds.
    EXPECT_TRUE(copy(voice, choices(Patch(0x3F28, 2), 0), 3).isEmpty());
}

TEST_F(VoiceCopy, EachCopyHandsTheOtherKindOver)
{
    // A normal voice given to CopyDrumES gets the normal voice copy.
    const Source voice;
    // Bank 0x0000 must count as a normal voice bank, even though the call goes in through
    // CopyDrumES.
    const VoiceCopierInfo info = choices(Patch(0x0000, 12), 2);
    const QList<QByteArray> sent = copy(voice, info, 3, true);
    EXPECT_EQ(sent, expectedCopy(voice, info, 3));
    EXPECT_EQ(sent.size(), 147);

    // A bank of neither kind (the mix voices): the called copy's rules.
    const VoiceCopierInfo mixVoice = choices(Patch(0x3F3C, 1), 0);
    EXPECT_EQ(copy(voice, mixVoice, 1), expectedCopy(voice, mixVoice, 1));
    Source drum;
    drum.drum = true;
    EXPECT_EQ(copy(drum, mixVoice, 1, true), expectedCopy(drum, mixVoice, 1));
    // CopyVoiceES keeps this bank to itself and looks for voice blocks, which a drum dump does not
    // have.
    EXPECT_TRUE(copy(drum, mixVoice, 1).isEmpty());
}

TEST_F(VoiceCopy, NothingIsSentWhenASourceBlockIsMissingOrShort)
{
    for (bool drum : {false, true}) {
        for (Role role : {Name, Common, Reverb, Chorus, InsA, InsB}) {
            // The bank matches the kind of dump, so an empty result comes from the spoiled block
            // and not from a mismatch of kinds.
            const Patch voice = drum ? Patch(0x3F20, 0) : Patch(0x3F00, 0);
            Source missing;
            missing.drum = drum;
            missing.missing = {role};
            // InsA and InsB are required too, although none of their bytes appear in the expected
            // messages.
            EXPECT_TRUE(copy(missing, choices(voice, 0), 1).isEmpty()) << drum << " missing " << role;
            // A block shorter than the bytes the copy reads is no better.
            Source cut;
            cut.drum = drum;
            cut.hasShortBlock = true;
            cut.shortBlock = role;
            EXPECT_TRUE(copy(cut, choices(voice, 0), 3).isEmpty()) << drum << " short " << role;
        }
    }
    // An empty dump, no dump, no record.
    BulkDump empty;
    VoiceCopierInfo info = choices(Patch(0x3F00, 0), 0);
    // These calls bypass copy(), which empties the recording. It is still empty from the last run
    // above, so a single message from any of the three would fail the final check.
    motif.CopyVoiceES(&empty, &info, 1);
    motif.CopyVoiceES(nullptr, &info, 1);
    BulkDump dump;
    Source().fill(dump);
    motif.CopyVoiceES(&dump, nullptr, 1);
    EXPECT_TRUE(out.sent.isEmpty());
}

TEST_F(VoiceCopy, APartOutsideTheTargetSendsNothing)
{
    const Source s;
    // Valid parts are 0 to 3 for target 1 and 0 to 15 for the others, so 4 and 16 are the first
    // ones refused.
    for (const auto& [target, part] : {std::pair{1, -1}, std::pair{1, 4}, std::pair{3, 16}, std::pair{3, -1}, std::pair{0, 31}})
        EXPECT_TRUE(copy(s, choices(Patch(0x3F00, 0), part), target).isEmpty()) << target << "/" << part;
}

TEST(VoiceCopyOnTheInstrument, EveryChangeLandsInTheEditBuffer)
{
    VirtualTime time;
    Motif motif;
    EmulatorRig rig(motif, &time.clock);
    for (int target : {1, 3}) {
        BulkDump voice;
        ASSERT_TRUE(motif.syncEditBufferRequest(Motif::NormalVoice, voice, Motif::PatchRequestTimeout));
        // The Name block of a normal voice, at the same address that Source gives it: 0x400000
        // plus 0x7000.
        const Sysex* name = voice.getSysex(0x407000);
        ASSERT_NE(name, nullptr);
        // Drops the traffic of the voice request, so that the counts below cover the copy alone.
        rig.emulator.clearTraffic();
        // Parts other than 0 make the part offset matter: the changes must land at 0x310300 and
        // 0x370C00.
        const int part = target == 1 ? 3 : 12;
        const unsigned int common = target == 1 ? 0x300000 : 0x360000;
        VoiceCopierInfo info = choices(Patch(0x3F08, 9), part);
        motif.CopyVoiceES(&voice, &info, target);
        EmulatorRig::settle();
        // Every change lands in a block the MO has: none is refused.
        EXPECT_EQ(rig.emulator.received.size(), target == 1 ? 159 : 147);
        EXPECT_TRUE(rig.emulator.errors.isEmpty()) << rig.emulator.errors.join(u'\n').toStdString();

        const unsigned int p = (target == 1 ? 0x310000 : 0x370000) + 0x100 * unsigned(part);
        EXPECT_EQ(rig.emulator.parameter(p + 0x00), 0x3F);
        EXPECT_EQ(rig.emulator.parameter(p + 0x01), 0x08);
        EXPECT_EQ(rig.emulator.parameter(p + 0x02), 9);
        EXPECT_EQ(rig.emulator.parameter(p + 0x0E), name->dataAt(0x35));
        EXPECT_EQ(rig.emulator.parameter(common + 0x35), 64);
        // Offset 0x101 is the second byte of a two-byte change sent to 0x100, so this shows that
        // both bytes of a pair are stored.
        EXPECT_EQ(rig.emulator.parameter(common + 0x101), voice.getSysex(0x400100)->dataAt(1));
        // Only the performance takes the voice name.
        if (target == 1) {
            EXPECT_EQ(rig.emulator.parameter(common + 0x00), name->dataAt(0));
        }
    }
}
