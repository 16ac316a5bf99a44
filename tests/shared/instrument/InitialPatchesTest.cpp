/*
 * Checks the patches a Motif hands out as its initial ones (voice, drum kit, performance, multi
 * and master) and the variants that buildInit() makes for a given model name. Literal tables hold
 * the expected block addresses and data sizes, and layout() reduces a dump to the same form so
 * that both compare directly. Tests of the fixture read one shared Motif and build their own dumps
 * for other variants. The first-use test makes new Motif objects instead, because its result
 * depends on which call reaches a new device first.
 */
#include "Motif.h"
#include "MotifSysex.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Addresses and data sizes of a dump, in order.
QList<QPair<unsigned, int>> layout(const BulkDump& dump)
{
    QList<QPair<unsigned, int>> out;
    for (int i = 0; i < dump.count(); ++i)
        out.append({dump.at(i)->address(), dump.at(i)->dataSize()});
    return out;
}

// Gives 9 common blocks followed by 4 elements of 7 blocks, 37 in all. The two parameters exist
// because the S90 ES variant has one more byte in each of the first two element blocks.
QList<QPair<unsigned, int>> voiceLayout(int kind0Size = 29, int kind1Size = 30)
{
    QList<QPair<unsigned, int>> l = {{0x407000, 82}, {0x400000, 17}, {0x400040, 4}, {0x400100, 36}, {0x400200, 37},
        {0x400300, 34}, {0x400400, 34}, {0x400500, 30}, {0x400600, 38}};
    const int sizes[7] = {kind0Size, kind1Size, 30, 50, 8, 8, 4};
    // Element outside, kind inside: all seven blocks of one element come before the next element.
    // The comparison is by position, so swapping the loops would fail.
    for (int e = 0; e < 4; ++e)
        for (int k = 0; k < 7; ++k)
            l.append({unsigned(VOICE_ELM_PART(e, k)), sizes[k]});
    return l;
}

// Gives 8 common blocks and then 5 for each of 73 keys, so 8 + 365 = 373 in all.
QList<QPair<unsigned, int>> drumLayout()
{
    QList<QPair<unsigned, int>> l = {{0x467000, 82}, {0x460000, 8}, {0x460040, 4}, {0x460100, 36}, {0x460200, 37},
        {0x460300, 34}, {0x460400, 34}, {0x460500, 30}};
    const int sizes[5] = {19, 12, 3, 8, 8};
    for (int k = 0; k < 73; ++k)
        for (int kind = 0; kind < 5; ++kind)
            l.append({unsigned(DRUM_KEY_PART(k, kind)), sizes[kind]});
    return l;
}

// Uses EXPECT rather than ASSERT so that one run reports every bad block, with the patch name and
// block index.
void expectAllValid(const BulkDump& dump, const char* what)
{
    for (int i = 0; i < dump.count(); ++i) {
        const Sysex* m = dump.at(i);
        EXPECT_TRUE(m->isValid()) << what << " block " << i;
        EXPECT_EQ(m->kind(), Sysex::BulkDump) << what << " block " << i;
        // The 12 bytes around the data are 10 in front (start, ids, two-byte count, three-byte
        // address) and 2 behind (checksum and F7). A block with 4 data bytes is thus 16 bytes
        // long.
        EXPECT_EQ(m->size(), m->dataSize() + 12) << what << " block " << i;
    }
}

} // namespace

class InitialPatches : public ::testing::Test
{
protected:
    // One device serves the whole suite, so a test that changed its initial patches would alter
    // what later tests see.
    static void SetUpTestSuite() { motif = new Motif; }
    static void TearDownTestSuite() { delete motif; }
    static Motif* motif;
};
Motif* InitialPatches::motif = nullptr;

TEST_F(InitialPatches, BlocksInOrderWithTheirSizes)
{
    EXPECT_EQ(layout(motif->voiceInit()), voiceLayout());
    EXPECT_EQ(layout(motif->drumInit()), drumLayout());
    QList<QPair<unsigned, int>> perf = {{0x300000, 101}, {0x300100, 36}, {0x300200, 37}, {0x301000, 20}, {0x301100, 35}};
    // Part p sits at the base plus p * 0x100, so part 3 is at 0x310300.
    for (unsigned p = 0; p < 4; ++p)
        perf.append({0x310000 + p * 0x100, 58});
    EXPECT_EQ(layout(motif->performanceInit()), perf);
    QList<QPair<unsigned, int>> mix = {{0x360000, 101}, {0x360100, 36}, {0x360200, 37}, {0x361000, 20}, {0x361100, 35}};
    for (unsigned p = 0; p < 16; ++p)
        mix.append({0x370000 + p * 0x100, 58});
    EXPECT_EQ(layout(motif->mixInit()), mix);
    // The parentheses around the list keep the macro from splitting its arguments at the commas.
    EXPECT_EQ(layout(motif->masterInit()), (QList<QPair<unsigned, int>>{{0x330000, 19}, {0x320000, 16}, {0x320100, 16}, {0x320200, 16}, {0x320300, 16}}));

    expectAllValid(motif->voiceInit(), "voice");
    expectAllValid(motif->drumInit(), "drum kit");
    expectAllValid(motif->performanceInit(), "performance");
    expectAllValid(motif->mixInit(), "multi");
    expectAllValid(motif->masterInit(), "master");
}

TEST_F(InitialPatches, KnownBytes)
{
    const BulkDump& voice = motif->voiceInit();
    // The count bytes 00 52 are the 82 data bytes of the name block, followed by address 40 70 00
    // and the first two letters, "In".
    EXPECT_EQ(voice.first()->bytes().left(12), hexBytes("F0 43 00 7F 00 00 52 40 70 00 49 6E"));
    EXPECT_EQ(voice.first()->at(voice.first()->size() - 2), 0x1D);
    // The checksum brings the sum from the count bytes onwards to a multiple of 128. Here 4 + 0x44
    // + 0x03 + 0x50 + 3 * 0x7F is 536, and 0x68 (104) makes it 640, or 5 * 128.
    EXPECT_EQ(voice.last()->bytes(), hexBytes("F0 43 00 7F 00 00 04 44 03 50 00 7F 7F 7F 68 F7"));
    EXPECT_EQ(motif->drumInit().last()->bytes(), hexBytes("F0 43 00 7F 00 00 08 4A 48 00 00 00 00 36 40 01 67 40 48 F7"));
    EXPECT_EQ(motif->drumInit().getSysex(0x460040)->bytes(), hexBytes("F0 43 00 7F 00 00 04 46 00 40 00 00 00 00 76 F7"));

    // Element 0 differs from the others only in its first byte.
    EXPECT_EQ(voice.getSysex(0x410000)->dataAt(0), 0x01);
    EXPECT_EQ(voice.getSysex(0x410100)->dataAt(0), 0x00);
    EXPECT_EQ(voice.getSysex(0x410000)->dataBytes().mid(1), voice.getSysex(0x410300)->dataBytes().mid(1));
    // The 36/37-byte blocks: byte 21 is 00 in voice and multi, 28/40 in drum kit and performance.
    EXPECT_EQ(voice.getSysex(0x400100)->dataAt(21), 0x00);
    EXPECT_EQ(motif->mixInit().getSysex(0x360200)->dataAt(21), 0x00);
    EXPECT_EQ(motif->drumInit().getSysex(0x460100)->dataAt(21), 0x28);
    EXPECT_EQ(motif->performanceInit().getSysex(0x300200)->dataAt(21), 0x40);
}

TEST_F(InitialPatches, NamesCategoriesAndParts)
{
    EXPECT_EQ(motif->voiceInit().name(), QStringLiteral("Init Voice"));
    EXPECT_EQ(motif->drumInit().name(), QStringLiteral("Init Drum "));
    EXPECT_EQ(motif->performanceInit().name(), QStringLiteral("Init Perf "));
    EXPECT_EQ(motif->masterInit().name(), QStringLiteral("InitMaster"));
    // This text has eleven characters, so it is read from the data block itself with a length of
    // 11.
    EXPECT_EQ(motif->mixInit().first()->readDataText(0, 11), QStringLiteral("Init Multi "));
    EXPECT_EQ(motif->voiceInit().getCategoryData(), 0);
    // The category packs two 7-bit data bytes as first * 128 + second, so this is 13 and 0.
    EXPECT_EQ(motif->drumInit().getCategoryData(), 13 * 128);
    EXPECT_EQ(motif->performanceInit().getCategoryData(), 0);

    const Sysex* part15 = motif->mixInit().getSysex(0x370F00);
    // Stops the test here if the last part is absent, before the pointer is used.
    ASSERT_NE(part15, nullptr);
    EXPECT_EQ(part15->dataAt(3), 0x0F);
    EXPECT_EQ(part15->dataAt(31), 0x7C);
    for (unsigned p = 0; p < 16; ++p) {
        const Sysex* part = motif->mixInit().getSysex(0x370000 + p * 0x100);
        // Byte 3 counts up with the part, while byte 31 sets part 0 apart from the rest. A plain
        // copy of one part block to all addresses would fail here.
        EXPECT_EQ(part->dataAt(3), int(p));
        EXPECT_EQ(part->dataAt(31), p == 0 ? 0x7F : 0x7C);
        EXPECT_EQ(part->dataBytes().left(3), hexBytes("3F 00 00"));
    }
    for (unsigned p = 0; p < 4; ++p)
        EXPECT_EQ(motif->performanceInit().getSysex(0x310000 + p * 0x100)->dataAt(31), p == 0 ? 0x7F : 0x7C);
    for (unsigned z = 0; z < 4; ++z)
        EXPECT_EQ(motif->masterInit().getSysex(0x320000 + z * 0x100)->dataAt(0), z == 0 ? 0x30 : 0x00);
    EXPECT_EQ(motif->masterInit().first()->dataBytes().mid(14, 3), hexBytes("00 00 00"));
}

// Each initial patch is made when first asked for: whichever way comes
// first (a new patch of the type, the check of a received one, the patch
// itself), every later one finds the same blocks, made once.
TEST(InitialPatchesOnFirstUse, EveryWayFindsTheSamePatchMadeOnce)
{
    Motif reference;
    // Indexed by patch type. Type 2 has no patch, so its empty entry only keeps the later ones at
    // their own index.
    const QList<QPair<unsigned, int>> expected[] = {layout(reference.voiceInit()), layout(reference.drumInit()), {},
                                                    layout(reference.performanceInit()), layout(reference.mixInit()),
                                                    layout(reference.masterInit())};
    // Returns a reference to the device's own patch, so calling it can itself be the first use
    // that is under test.
    auto initial = [](const Motif& m, int type) -> const BulkDump& {
        switch (type) {
        case 0: return m.voiceInit();
        case 1: return m.drumInit();
        case 3: return m.performanceInit();
        case 4: return m.mixInit();
        default: return m.masterInit();
        }
    };
    for (int type : {0, 1, 3, 4, 5}) {
        SCOPED_TRACE(type);
        QList<unsigned> addresses;
        for (const auto& [address, size] : expected[type])
            addresses.append(address);
        const unsigned editBuffer = unsigned(reference.getEditBuffer(type));
        // Rounds 0 to 2 start with init(), checkPatch() or bulkBlocks(). Round 3 does none of
        // these, so the accessor below is the first to ask for the patch.
        for (int first = 0; first < 4; ++first) {
            SCOPED_TRACE(first);
            // Has to be new in each round, since a device that has already made its patch could
            // not show a first use. It is declared before the dump and so outlives it.
            Motif motif;
            std::unique_ptr<PatchDump> made(motif.createPatchDump(type));
            ASSERT_NE(made, nullptr);
            if (first == 0) {
                ASSERT_TRUE(made->init());
            } else if (first == 1) {
                // The patch checked comes from the other device, so this call does not ask the new
                // one for its patch through the accessor.
                EXPECT_EQ(motif.blockLayout(type).checkPatch(initial(reference, type), true), BlockLayout::Fits);
            } else if (first == 2) {
                EXPECT_EQ(motif.bulkBlocks(editBuffer), addresses);
            }
            EXPECT_EQ(layout(initial(motif, type)), expected[type]);
            // In round 0 this is the second init() on the same dump, and the layout must still
            // hold each block once.
            ASSERT_TRUE(made->init());
            EXPECT_EQ(layout(*made), expected[type]);
            EXPECT_EQ(motif.blockLayout(type).checkPatch(*made, true), BlockLayout::Fits);
            // Asked again after all the other ways were used, to show that none of them appended
            // blocks to the stored patch.
            EXPECT_EQ(layout(initial(motif, type)), expected[type]);
            EXPECT_EQ(motif.bulkBlocks(editBuffer), addresses);
            for (int i = 0; i < made->count(); ++i)
                EXPECT_EQ(made->at(i)->bytes(), initial(reference, type).at(i)->bytes()) << i;
        }
    }
}

TEST_F(InitialPatches, BuildInitAppends)
{
    VoiceDump dump(motif);
    dump.buildInit(QStringLiteral("MO"));
    // The second call adds another 37 blocks, so index 37 is the name block of the second set.
    // PatchDump's init(), by contrast, replaces what is there.
    dump.buildInit(QStringLiteral("MO"));
    EXPECT_EQ(dump.count(), 74);
    EXPECT_EQ(dump.at(37)->address(), 0x407000u);
}

TEST_F(InitialPatches, VariantsOfOtherModels)
{
    VoiceDump s90(motif);
    s90.buildInit(QStringLiteral("S90 ES"));
    EXPECT_EQ(layout(s90), voiceLayout(30, 31));
    expectAllValid(s90, "S90 ES voice");

    VoiceDump es(motif);
    es.buildInit(QStringLiteral("Motif ES"));
    EXPECT_EQ(es.toBytes(), motif->voiceInit().toBytes());

    VoiceDump other(motif);
    other.buildInit(QStringLiteral("mo")); // names compare exactly
    // With an unknown model name only the 9 common blocks are built and no element blocks. The
    // drum kit below likewise keeps its 8 common blocks and has no keys.
    EXPECT_EQ(other.count(), 9);
    DrumDump otherDrum(motif);
    otherDrum.buildInit(QStringLiteral("Motif XS"));
    EXPECT_EQ(otherDrum.count(), 8);

    VoiceDump rack(motif);
    rack.buildInit(QStringLiteral("Motif Rack ES"));
    // Ten common blocks and 28 element blocks. The count is asserted because the fixed indexes
    // below rely on it.
    ASSERT_EQ(rack.count(), 38);
    EXPECT_EQ(rack.at(1)->address(), 0x400700u);
    EXPECT_EQ(rack.at(10)->address(), 0x410000u);
    // Here all four elements of one kind come together, so a block's index is 10 + 4 * kind +
    // element. Kind 1 of element 0 is therefore at 14.
    EXPECT_EQ(rack.at(11)->address(), 0x410100u); // ordered by kind
    EXPECT_EQ(rack.at(14)->address(), 0x410020u);

    PerformanceDump esPerf(motif);
    esPerf.buildInit(QStringLiteral("Motif ES"));
    QList<unsigned> addresses;
    for (int i = 0; i < esPerf.count(); ++i)
        addresses << esPerf.at(i)->address();
    // Eleven blocks more than the 9 of the device's own initial performance, placed among them by
    // address rather than added at the end.
    EXPECT_EQ(addresses, (QList<unsigned>{0x300000, 0x300100, 0x300200, 0x300300, 0x300400, 0x301000, 0x301100, 0x302000, 0x310000,
                             0x310100, 0x310200, 0x310300, 0x316000, 0x316100, 0x316200, 0x344000, 0x344100, 0x344200, 0x344300,
                             0x344400}));
    expectAllValid(esPerf, "ES performance");
    const Sysex* extra = esPerf.getSysex(0x316100);
    const Sysex* part1 = esPerf.getSysex(0x310100);
    EXPECT_EQ(extra->dataAt(1), 0x49);
    for (int i : {47, 48, 50, 51, 52, 54, 55, 56})
        EXPECT_EQ(extra->dataAt(i), 0) << i;
    // Bytes 49 and 53 are the two in the range 47 to 56 that keep the values of an ordinary part.
    EXPECT_EQ(extra->dataAt(49), part1->dataAt(49));
    EXPECT_EQ(extra->dataAt(53), part1->dataAt(53));

    MixDump esMix(motif);
    esMix.buildInit(QStringLiteral("S90 ES"));
    EXPECT_EQ(esMix.count(), 32);
    const Sysex* mixExtra = esMix.getSysex(0x376200);
    ASSERT_NE(mixExtra, nullptr);
    EXPECT_EQ(mixExtra->dataAt(1), 0x4C);
    EXPECT_EQ(mixExtra->dataAt(3), 0x02);
    const QList<QPair<int, int>> changed = {{47, 0x2E}, {48, 0x20}, {50, 0x00}, {51, 0x53}, {52, 0x20}, {55, 0x03}, {56, 0x20}};
    for (const auto& [i, v] : changed)
        EXPECT_EQ(mixExtra->dataAt(i), v) << i;
    // Byte 54 keeps the value of an ordinary part here, whereas the extra performance part above
    // has 0 in it.
    EXPECT_EQ(mixExtra->dataAt(54), esMix.getSysex(0x370100)->dataAt(54));

    PerformanceDump rackPerf(motif);
    rackPerf.buildInit(QStringLiteral("Motif Rack ES"));
    EXPECT_EQ(rackPerf.count(), 11);
}
