/*
 * Checks the parts of Motif that need no emulated instrument: bank and patch lookups, identity
 * replies, port names and mode changes. The pure lookups run against one instance shared by the
 * fixture. The tests that alter a device build a fresh one, as a model, port pair or mode left by
 * one case would change the next. Mode changes go to a recording output under a virtual clock, so
 * both the bytes sent and the time waited can be compared exactly.
 */
#include "BulkDump.h"
#include "Motif.h"
#include "MotifSysex.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

// The tests here may only query the device: it is created once before the first of them and
// deleted after the last, so a changed mode, model or port would carry over and make results
// depend on test order.
class MotifModel : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { motif = new Motif; }
    static void TearDownTestSuite() { delete motif; }
    static Motif* motif;
};
Motif* MotifModel::motif = nullptr;

TEST_F(MotifModel, BankKinds)
{
    // A type of -1 marks an unknown bank and a code of -1 a bank that has none. The two are
    // independent: 0x3F04 has no type but has code 0x0400, while 0x3F3C has type 0 but no code and
    // does not count as a voice bank.
    struct Case {
        unsigned short bank;
        int type;
        bool voice, drum, perf, user;
        int code;
    };
    const Case cases[] = {
        {0x3F00, 0, true, false, false, false, 0x0000}, {0x3F03, 0, true, false, false, false, 0x0300},
        {0x0000, 0, true, false, false, false, 0x0600}, {0x3F08, 0, true, false, false, true, 0x0800},
        {0x3F09, 0, true, false, false, true, 0x0900},  {0x3F3C, 0, false, false, false, true, -1},
        {0x3F20, 1, false, true, false, false, 0x2000}, {0x7F00, 1, false, true, false, false, 0x2100},
        {0x3F28, 1, false, true, false, true, 0x2800},  {0x3F40, 3, false, false, true, true, 0x4000},
        {0x3F41, 3, false, false, true, true, 0x4100},  {0x7F7E, 4, false, false, false, true, -1},
        {0x7F7F, 5, false, false, false, true, 0x7000}, {0x3F04, -1, false, false, false, false, 0x0400},
        {0x3F1A, -1, false, false, false, false, 0x1A00}, {0x1234, -1, false, false, false, false, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(motif->bankType(c.bank), c.type) << std::hex << c.bank;
        EXPECT_EQ(motif->isVoiceBank(c.bank), c.voice) << std::hex << c.bank;
        EXPECT_EQ(motif->isDrumBank(c.bank), c.drum) << std::hex << c.bank;
        EXPECT_EQ(motif->isPerformanceBank(c.bank), c.perf) << std::hex << c.bank;
        EXPECT_EQ(motif->isUserBank(c.bank), c.user) << std::hex << c.bank;
        EXPECT_EQ(motif->bankCode(c.bank), c.code) << std::hex << c.bank;
    }
    EXPECT_EQ(motif->bankNumber(0x7F7E), QString());
    EXPECT_EQ(motif->bankNumber(0x7F7F), QString());
    // Index 3 lands 6 addresses on, so the index is not a plain offset here.
    EXPECT_EQ(motif->getIndexedAddress(0x400000, 3), 0x400006u);
}

TEST_F(MotifModel, PatchTypesAndNames)
{
    // Indexed by patch type, and not in ascending order: type 1 is 0x2F00 and type 2 is 0x1F00.
    const int buffers[] = {0x0F00, 0x2F00, 0x1F00, 0x4F00, 0x5F00, 0x7F00};
    for (int t = 0; t < 6; ++t)
        EXPECT_EQ(motif->getEditBuffer(t), buffers[t]);
    EXPECT_EQ(motif->getEditBuffer(6), -1);
    EXPECT_EQ(motif->getEditBuffer(-1), -1);
    EXPECT_EQ(motif->bankTypeName(0), QStringLiteral("Normal Voices"));
    EXPECT_EQ(motif->bankTypeName(5), QStringLiteral("Masters"));
    EXPECT_EQ(motif->bankTypeName(6), QString());
    EXPECT_EQ(motif->modeName(3), QStringLiteral("Song"));
    EXPECT_EQ(motif->modeName(5), QString());
    EXPECT_TRUE(motif->isMixMode(5));
    EXPECT_FALSE(motif->isMixMode(4));
    EXPECT_EQ(motif->name(), QStringLiteral("MO"));
    EXPECT_EQ(motif->number(), 10);
    EXPECT_TRUE(motif->addresses().contains(0x302000u));
    EXPECT_TRUE(motif->hasKeyboard());
    EXPECT_FALSE(motif->hasSecondaryPorts());
    // The caller owns the object createSysex returns, hence the unique_ptr.
    std::unique_ptr<Sysex> made(motif->createSysex());
    EXPECT_NE(dynamic_cast<MotifSysex*>(made.get()), nullptr);
}

TEST_F(MotifModel, BulkControlOfPatches)
{
    // The program number is added to the bank code: 0x0900 and 5 give 0x0905.
    EXPECT_EQ(motif->getBulkControl(Patch(0x3F09, 5)), 0x0905);
    EXPECT_EQ(motif->getBulkControl(Patch(0x3F40, 127)), 0x407F);
    EXPECT_EQ(motif->getBulkControl(Patch(0x7F7F, 3)), 0x7003);
    // Without a bank code the result is plain -1, with no program number mixed in.
    EXPECT_EQ(motif->getBulkControl(Patch(0x7F7E, 0)), -1);
    EXPECT_EQ(motif->getBulkControl(Patch()), -1);
}

TEST(MotifIdentity, RecognisesMO6AndMO8Only)
{
    struct Case {
        const char* name;
        const char* reply;
        bool accepted;
        const char* model;
    };
    // The refused replies each break one thing: the tenth byte, the maker byte, or the length,
    // which stops just before that tenth byte.
    const Case cases[] = {
        {"MO6", "F0 7E 7F 06 02 43 00 41 33 06 00 00 00 7F F7", true, "MO6"},
        {"MO8", "F0 7E 7F 06 02 43 00 41 34 06 00 00 00 7F F7", true, "MO8"},
        {"other member", "F0 7E 7F 06 02 43 00 41 33 07 00 00 00 7F F7", false, ""},
        {"other maker", "F0 7E 7F 06 02 41 00 41 33 06 00 00 00 7F F7", false, ""},
        {"nine bytes", "F0 7E 7F 06 02 43 00 41 33", false, ""},
    };
    for (const Case& c : cases) {
        Motif motif;
        Sysex reply;
        reply.setBytes(hexBytes(c.reply));
        EXPECT_EQ(motif.checkId(&reply), c.accepted) << c.name;
        EXPECT_EQ(motif.model(), QString::fromLatin1(c.model)) << c.name;
    }
}

TEST(MotifPorts, SecondaryPortNames)
{
    struct Case {
        const char* in;
        const char* out;
        const char* secondaryIn;
        const char* secondaryOut;
    };
    // A secondary pair is expected only when both names carry the prefix and the same port number;
    // 1 then becomes 4 and the " Out" suffix stays.
    const Case cases[] = {
        {"MO Port1", "MO Port1 Out", "MO Port4", "MO Port4 Out"},
        {"Port1", "Port1", "", ""},
        {"MO Port1", "MO Port2", "", ""},
    };
    for (const Case& c : cases) {
        Motif motif;
        InjectInPort in(QString::fromLatin1(c.in));
        RecordingOutPort out(QString::fromLatin1(c.out));
        motif.setPorts(&in, &out);
        motif.setSecondaryPorts();
        // With no secondary port the accessors still return an object, whose name is empty.
        EXPECT_EQ(motif.secondaryInPort()->name(), QString::fromLatin1(c.secondaryIn)) << c.in;
        EXPECT_EQ(motif.secondaryOutPort()->name(), QString::fromLatin1(c.secondaryOut)) << c.in;
    }
}

TEST(MotifModes, ModeChangesAreSentAndGivenTime)
{
    VirtualTime time;
    Motif motif;
    InjectInPort in;
    RecordingOutPort out;
    motif.setPorts(&in, &out);
    EXPECT_EQ(motif.mode(), -1);

    // Types and modes are numbered differently: type 4 selects mode 3, the last data byte of the
    // message.
    motif.setModeByType(4);
    EXPECT_EQ(out.sent, QList<QByteArray>{hexBytes("F0 43 10 7F 00 0A 00 01 03 F7")});
    // The change crosses the cable, then the instrument is given 350 ms.
    EXPECT_EQ(time.clock.nowUs(), cableUs(10) + 350 * 1000);
    EXPECT_EQ(motif.mode(), 3);

    out.sent.clear();
    motif.setModeByBank(0x7F7E); // already song mode
    EXPECT_TRUE(out.sent.isEmpty());
    motif.setModeByBank(0x3F3C); // the mix voices always switch
    EXPECT_EQ(out.sent.size(), 1);
    // An unknown type or bank sends nothing, so the count stays at 1.
    motif.setModeByType(-1);
    motif.setModeByBank(0x1234);
    EXPECT_EQ(out.sent.size(), 1);
    motif.setMode(3); // always sends
    EXPECT_EQ(out.sent.size(), 2);
    // Only this call sends, since type 2 maps to the mode 0 already set.
    motif.setModeByType(0);
    motif.setModeByType(2); // plug-in voices play in voice mode too
    EXPECT_EQ(out.sent.size(), 3);
    EXPECT_EQ(out.sent.last(), hexBytes("F0 43 10 7F 00 0A 00 01 00 F7"));

    // The instrument reports its mode.
    in.inject(hexBytes("F0 43 10 7F 00 0A 00 01 02 F7"));
    EXPECT_EQ(motif.mode(), 2);
}
