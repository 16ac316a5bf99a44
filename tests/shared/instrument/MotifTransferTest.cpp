// Motif's transfers against the emulated MO over in-process MIDI cables, in
// virtual time: the exact bytes each operation puts on the wire, what the
// instrument ends up holding, and how each fault of the wire is handled.
#include "Archive.h"
#include "BulkDump.h"
#include "MotifMessages.h"
#include "EmulatorRig.h"
#include "LibraryTransfer.h"
#include "MidiClient.h"
#include "Motif.h"
#include "MotifSysex.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

QList<QByteArray> bytesOf(const BulkDump& dump, int from = 0, int to = -1)
{
    QList<QByteArray> out;
    if (to < 0)
        to = dump.count();
    for (int i = from; i < to; ++i)
        out.append(dump.at(i)->bytes());
    return out;
}

// Counts what reaches the device's clients.
struct CountingClient : MidiClient {
    int bulkDumps = 0;
    int otherSysex = 0;
    QList<MidiMessage> shorts;
    QList<Patch> patches;
    void OnSysex(Sysex* message, MidiSource) override { (message->kind() == Sysex::BulkDump ? bulkDumps : otherSysex)++; }
    void OnMidiMessage(const MidiMessage& message, MidiSource) override { shorts.append(message); }
    void OnPatchChange(Patch patch, MidiSource) override { patches.append(patch); }
};

} // namespace

class MotifTransfer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(motif.isConnected()) << motif.connectionError().toStdString();
        motif.addClient(&client);
    }
    void TearDown() override { EXPECT_TRUE(mo.errors.isEmpty()) << mo.errors.join(QStringLiteral("\n")).toStdString(); }

    // What the device put on the wire since the last call.
    QList<QByteArray> wire()
    {
        EmulatorRig::settle();
        QList<QByteArray> out = mo.received.mid(m_seen);
        m_seen = mo.received.size();
        return out;
    }
    qint64 now() const { return time.clock.now(); }
    qint64 nowUs() const { return time.clock.nowUs(); }

    VirtualTime time;
    Motif motif;
    EmulatorRig rig{motif, &time.clock};
    MoEmulator& mo = rig.emulator;
    CountingClient client;
    qsizetype m_seen = 0;
};

// --- Identity ------------------------------------------------------------------

TEST_F(MotifTransfer, IdentityNamesTheModelAndRefusesOtherDevices)
{
    struct Case {
        MoEmulator::Model model;
        MoEmulator::Fault fault;
        bool accepted;
        const char* name;
    } cases[] = {
        {MoEmulator::MO6, MoEmulator::Fault::None, true, "MO6"},
        {MoEmulator::MO8, MoEmulator::Fault::None, true, "MO8"},
        {MoEmulator::MO8, MoEmulator::Fault::ForeignReply, false, ""},
        {MoEmulator::MO6, MoEmulator::Fault::NoReply, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        motif.setModel(QString());
        mo.setModel(c.model);
        mo.injectFault(c.fault);
        motif.waitTransmit();
        const qint64 start = nowUs();
        EXPECT_EQ(motif.syncIdRequest(1000), c.accepted);
        EXPECT_EQ(motif.model(), QString::fromLatin1(c.name));
        EXPECT_EQ(wire(), QList<QByteArray>{hexBytes("F0 7E 7F 06 01 F7")});
        // An accepted reply ends the wait once request and reply have
        // crossed the cables; a refused or missing one costs the whole
        // time-out, no more.
        EXPECT_EQ(nowUs() - start, c.accepted ? cableUs(6) + cableUs(MoEmulator::identityReply(c.model)) : 1000 * 1000);
    }
    EXPECT_EQ(client.otherSysex, 0);
}

TEST_F(MotifTransfer, IdentityReplyBytes)
{
    EXPECT_EQ(MoEmulator::identityReply(MoEmulator::MO6), hexBytes("F0 7E 7F 06 02 43 00 41 33 06 00 00 00 01 F7"));
    EXPECT_EQ(MoEmulator::identityReply(MoEmulator::MO8), hexBytes("F0 7E 7F 06 02 43 00 41 34 06 00 00 00 01 F7"));
}

// --- Requests ------------------------------------------------------------------

TEST_F(MotifTransfer, EditBufferRequestOfEveryTypeGivesTheWholeReply)
{
    // The instrument in the mode each edit buffer belongs to.
    struct Case {
        int type;
        unsigned int code;
        const PatchDump* initial;
        int mode;
    } cases[] = {
        {Motif::NormalVoice, 0x0F00, &motif.voiceInit(), 0}, {Motif::DrumKit, 0x2F00, &motif.drumInit(), 0},
        {Motif::Performance, 0x4F00, &motif.performanceInit(), 1}, {Motif::Multi, 0x5F00, &motif.mixInit(), 3},
        {Motif::Master, 0x7F00, &motif.masterInit(), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        mo.setMode(c.mode);
        BulkDump dump;
        ASSERT_TRUE(motif.syncEditBufferRequest(c.type, dump, 3000));
        EXPECT_EQ(wire(), QList<QByteArray>{request(c.code)});
        ASSERT_EQ(dump.count(), c.initial->count() + 2);
        EXPECT_EQ(dump.first()->bytes(), header(c.code));
        EXPECT_EQ(dump.last()->bytes(), footer(c.code));
        EXPECT_EQ(bytesOf(dump, 1, dump.count() - 1), bytesOf(*c.initial));
        EXPECT_EQ(bytesOf(dump), mo.sent.mid(mo.sent.size() - dump.count()));
        motif.strip(&dump);
        EXPECT_EQ(bytesOf(dump), bytesOf(*c.initial));
    }
    // Replies never reach the clients as news from the instrument.
    EXPECT_EQ(client.bulkDumps, 0);
}

TEST_F(MotifTransfer, RequestTheInstrumentDoesNotAnswerTimesOutOnTheClock)
{
    BulkDump dump;
    const qint64 start = now();
    EXPECT_FALSE(motif.syncEditBufferRequest(Motif::PlgVoice, dump, 3000));
    EXPECT_EQ(now() - start, 3000);
    EXPECT_TRUE(dump.isEmpty());
    EXPECT_EQ(wire(), QList<QByteArray>{hexBytes("F0 43 20 7F 00 0E 1F 00 F7")});
}

TEST_F(MotifTransfer, PatchRequestsNameTheSlot)
{
    struct Case {
        Patch patch;
        const char* request;
        int messages;
    } cases[] = {
        {Patch(0x3F09, 5), "F0 43 20 7F 00 0E 09 05 F7", 39},
        {Patch(0x3F28, 31), "F0 43 20 7F 00 0E 28 1F F7", 375},
        {Patch(0x3F41, 127), "F0 43 20 7F 00 0E 41 7F F7", 11},
        {Patch(0x7F7F, 3), "F0 43 20 7F 00 0E 70 03 F7", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        BulkDump dump;
        ASSERT_TRUE(motif.syncPatchRequest(c.patch, dump, false));
        EXPECT_EQ(wire(), QList<QByteArray>{hexBytes(c.request)});
        EXPECT_EQ(dump.count(), c.messages);
    }
    motif.patchRequest(Patch(0x3F08, 1), false);
    EXPECT_EQ(wire(), QList<QByteArray>{hexBytes("F0 43 20 7F 00 0E 08 01 F7")});
}

TEST_F(MotifTransfer, PatchRequestOfAMixVoiceSwitchesToSongModeAndAsksNothing)
{
    BulkDump dump;
    const qint64 start = nowUs();
    EXPECT_FALSE(motif.syncPatchRequest(Patch(0x3F3C, 2), dump, true));
    EXPECT_EQ(nowUs() - start, cableUs(10) + Motif::ModeSwitchWait * 1000);
    EXPECT_EQ(wire(), QList<QByteArray>{hexBytes("F0 43 10 7F 00 0A 00 01 03 F7")});
    EXPECT_EQ(mo.mode(), 3);
    // Patches without a bank code send nothing at all.
    motif.patchRequest(Patch(0x7F7E, 1), false);
    motif.patchTransmit(Patch(0x7F7E, 1), const_cast<VoiceDump*>(&motif.voiceInit()), false);
    EXPECT_TRUE(wire().isEmpty());
}

// --- Storing a patch into a user slot ---------------------------------------------

TEST_F(MotifTransfer, StoreEditBufferIntoUserSlot)
{
    // A fixed delay between messages is for links faster than a cable.
    mo.setWireRate(0);
    motif.setPacing(TransmitPacing::delay(5));
    // The edit buffer differs from the initial voice.
    motif.paramChange(MidiParam(0x407000, 1, false, false), 'Z');
    wire();
    BulkDump dump;
    ASSERT_TRUE(motif.syncEditBufferRequest(Motif::NormalVoice, dump, 3000));
    EXPECT_EQ(dump.at(1)->readDataText(0, 10), QStringLiteral("Znit Voice"));
    const QList<QByteArray> blocks = bytesOf(dump, 1, dump.count() - 1);

    const Patch slot(0x3F08, 10);
    motif.updateUserPatchName(slot, dump.at(1)->readDataText(0, 10));
    motif.setBulkControls(dump, slot);
    motif.waitTransmit();
    const qint64 start = now();
    dump.sendToSynth(&motif);
    EXPECT_EQ(now() - start, 39 * 5);
    motif.storeAllPatches();
    EXPECT_EQ(now() - start, 39 * 5 + Motif::StoreWait);

    QList<QByteArray> expected{request(0x0F00), hexBytes("F0 43 00 7F 00 00 00 0E 08 0A 60 F7")};
    expected += blocks;
    expected += hexBytes("F0 43 00 7F 00 00 00 0F 08 0A 5F F7");
    expected += hexBytes("F0 43 00 7F 00 00 00 11 00 00 6F F7");
    EXPECT_EQ(wire(), expected);
    EXPECT_EQ(mo.slot(0x080A), blocks);
    EXPECT_EQ(mo.storedSlot(0x080A), blocks);
    EXPECT_EQ(mo.storeCount(), 1);
    EXPECT_EQ(mo.slot(0x080B), bytesOf(motif.voiceInit()));
    EXPECT_EQ(motif.userPatchName(slot), QStringLiteral("Znit Voice"));
}

TEST_F(MotifTransfer, PatchTransmitAndToEditBufferFrameTheBlocks)
{
    motif.patchTransmit(Patch(0x3F28, 4), const_cast<DrumDump*>(&motif.drumInit()), false);
    QList<QByteArray> expected{header(0x2804)};
    expected += bytesOf(motif.drumInit());
    expected += footer(0x2804);
    EXPECT_EQ(wire(), expected);

    PerformanceDump performance(&motif);
    ASSERT_TRUE(performance.init());
    motif.toEditBuffer(&performance);
    expected = {header(0x4F00)};
    expected += bytesOf(performance);
    expected += footer(0x4F00);
    EXPECT_EQ(wire(), expected);
}

TEST_F(MotifTransfer, APatchReadFromADocumentGoesOutAsStored)
{
    // A library's dump keeps its blocks as bytes; one edited block is an
    // object of its own. What goes out is both, in order, and stays right
    // on the wire after the dump is gone.
    VoiceDump source(&motif);
    ASSERT_TRUE(source.init());
    Archive stored;
    source.toArchive(stored);
    auto dump = std::make_unique<VoiceDump>(&motif);
    Archive in(stored.bytes());
    ASSERT_TRUE(dump->fromArchive(in, &motif, QString()));
    ASSERT_TRUE(dump->at(3)->setDataAt(0, 0x15));
    QList<QByteArray> expected{header(0x0805)};
    expected += bytesOf(*dump);
    expected += footer(0x0805);
    EXPECT_NE(expected.at(4), bytesOf(source).at(3));

    motif.patchTransmit(Patch(0x3F08, 5), dump.get(), false);
    dump.reset();
    EXPECT_EQ(wire(), expected);
    EXPECT_EQ(mo.slot(0x0805), expected.mid(1, expected.size() - 2));
}

// --- Initial patches ---------------------------------------------------------------

TEST_F(MotifTransfer, InitSendsFramedInitialPatchWithTransmitWaits)
{
    struct Case {
        const char* name;
        std::function<void(Motif&)> send;
        unsigned int code;
        const PatchDump* initial;
        unsigned int dirty; // a parameter of that edit buffer, changed first
    } cases[] = {
        {"voice", [](Motif& m) { m.initVoice(0x0F00); }, 0x0F00, &motif.voiceInit(), 0x407000},
        {"drum kit", [](Motif& m) { m.initDrumVoice(0x2F00); }, 0x2F00, &motif.drumInit(), 0x467000},
        {"performance", [](Motif& m) { m.initPerformance(); }, 0x4F00, &motif.performanceInit(), 0x300000},
        {"multi", [](Motif& m) { m.initMix(); }, 0x5F00, &motif.mixInit(), 0x360000},
        {"master", [](Motif& m) { m.initMaster(); }, 0x7F00, &motif.masterInit(), 0x330000},
    };
    // A fixed delay between messages is for links faster than a cable.
    mo.setWireRate(0);
    motif.setPacing(TransmitPacing::delay(2));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        motif.paramChange(MidiParam(c.dirty, 1, false, false), 'Q');
        wire();
        ASSERT_NE(mo.slot(c.code), bytesOf(*c.initial));
        const qint64 start = now();
        c.send(motif);
        // A transmit wait after the header, every block and the footer.
        EXPECT_EQ(now() - start, 2 * (c.initial->count() + 2));
        QList<QByteArray> expected{header(c.code)};
        expected += bytesOf(*c.initial);
        expected += footer(c.code);
        EXPECT_EQ(wire(), expected);
        EXPECT_EQ(mo.slot(c.code), bytesOf(*c.initial));
    }
    EXPECT_EQ(QList<QByteArray>({mo.received.at(1), mo.received.last()}),
              QList<QByteArray>({hexBytes("F0 43 00 7F 00 00 00 0E 0F 00 63 F7"), hexBytes("F0 43 00 7F 00 00 00 0F 7F 00 72 F7")}));
}

TEST_F(MotifTransfer, TransmitWaitCoversTheCableTime)
{
    // 31,250 baud, 10 bits a byte: 320 us a byte; the 12-byte header takes 3.84 ms.
    motif.setPacing(TransmitPacing::cable());
    const qint64 start = time.clock.nowUs();
    motif.initMaster();
    qint64 expected = 0;
    for (const QByteArray& m : wire())
        expected += m.size() * 320;
    EXPECT_EQ(time.clock.nowUs() - start, expected);
}

TEST_F(MotifTransfer, TheInstrumentTakesPacedSendsAndReportsUnpacedOnes)
{
    // Paced at the cable's rate, a whole drum kit goes in: nothing ever
    // waits at the instrument's input but the message arriving.
    motif.initDrumVoice(0x2F00);
    EXPECT_EQ(wire().size(), motif.drumInit().count() + 2);
    EXPECT_EQ(mo.overruns(), 0);
    EXPECT_LE(mo.peakInputBacklog(), 82 + 11 + 1);

    // Sent at USB speed into the cable, the messages pile up in the
    // instrument's small input buffer until they no longer fit: lost, and
    // reported.
    motif.setPacing(TransmitPacing::usb());
    motif.paramChange(MidiParam(0x407000, 1, false, false), 'Q');
    motif.initVoice(0x0F00);
    EmulatorRig::settle();
    EXPECT_GT(mo.overruns(), 0);
    ASSERT_FALSE(mo.errors.isEmpty());
    EXPECT_TRUE(mo.errors.first().startsWith(QStringLiteral("input overrun: "))) << mo.errors.first().toStdString();
    EXPECT_NE(mo.slot(0x0F00), bytesOf(motif.voiceInit()));
    mo.errors.clear();

    // A fixed delay shorter than the messages' cable time overruns too.
    motif.setPacing(TransmitPacing::delay(1));
    const int before = mo.overruns();
    motif.initMaster();
    EmulatorRig::settle();
    EXPECT_GT(mo.overruns(), before);
    mo.errors.clear();
    EmulatorRig::settle(1000);

    // The same at the cable's rate again goes in whole.
    motif.setPacing(TransmitPacing::cable());
    const int after = mo.overruns();
    motif.initVoice(0x0F00);
    EmulatorRig::settle();
    EXPECT_EQ(mo.overruns(), after);
    EXPECT_EQ(mo.slot(0x0F00), bytesOf(motif.voiceInit()));
}

// --- Changed blocks ----------------------------------------------------------------

TEST_F(MotifTransfer, BulkTransmitAlteredIntoAGivenDump)
{
    mo.setMode(4);
    BulkDump dump;
    ASSERT_TRUE(motif.syncEditBufferRequest(Motif::Master, dump, 2000));
    wire();
    // Zone 2 changed twice (the later copy wins), one block the dump lacks.
    MotifSysex blocks[3];
    blocks[0] = MotifSysex::fromBytes(dump.at(3)->bytes());
    blocks[0].setDataAt(1, 0x11);
    blocks[1] = MotifSysex::fromBytes(dump.at(4)->bytes());
    blocks[1].setAddress(0x320700);
    blocks[2] = MotifSysex::fromBytes(dump.at(3)->bytes());
    blocks[2].setDataAt(1, 0x22);
    QList<QByteArray> expected = bytesOf(dump);
    expected[3] = blocks[2].bytes();

    motif.bulkTransmitAltered(&dump, blocks, 3);
    EXPECT_EQ(wire(), expected);
    EXPECT_EQ(mo.parameter(0x320101), 0x22);
    motif.bulkTransmitAltered(nullptr, blocks, 3);
    EXPECT_TRUE(wire().isEmpty());
}

TEST_F(MotifTransfer, BulkTransmitAlteredRequestsThenSendsTheWholeBufferBack)
{
    mo.setMode(1);
    // One block: the name of the performance.
    MotifSysex name = MotifSysex::fromBytes(bytesOf(motif.performanceInit()).at(0));
    name.setDataAt(0, 'X');
    ASSERT_TRUE(motif.bulkTransmitAltered(0x4F00, &name, 3000));
    QList<QByteArray> expected{request(0x4F00), header(0x4F00)};
    expected += bytesOf(motif.performanceInit());
    expected[2] = name.bytes();
    expected += footer(0x4F00);
    EXPECT_EQ(wire(), expected);
    EXPECT_EQ(mo.parameter(0x300000), 'X');

    // A block at an address the buffer lacks: the buffer goes back unchanged.
    MotifSysex stray = name;
    stray.setAddress(0x305000);
    ASSERT_TRUE(motif.bulkTransmitAltered(0x4F00, &stray, 3000));
    QList<QByteArray> sent = wire();
    ASSERT_EQ(sent.size(), 12);
    EXPECT_EQ(sent.mid(1), mo.sent.mid(mo.sent.size() - 11));

    // Array form: parts 1 and 3 at once.
    MotifSysex parts[2];
    parts[0] = MotifSysex::fromBytes(bytesOf(motif.performanceInit()).at(6));
    parts[0].setDataAt(2, 9);
    parts[1] = MotifSysex::fromBytes(bytesOf(motif.performanceInit()).at(8));
    parts[1].setDataAt(2, 7);
    ASSERT_TRUE(motif.bulkTransmitAltered(0x4F00, parts, 2, 3000));
    sent = wire();
    ASSERT_EQ(sent.size(), 12);
    EXPECT_EQ(sent.at(8), parts[0].bytes());
    EXPECT_EQ(sent.at(10), parts[1].bytes());
    EXPECT_EQ(mo.parameter(0x310102), 9);
    EXPECT_EQ(mo.parameter(0x310302), 7);
}

TEST_F(MotifTransfer, BulkTransmitAlteredWithoutReplySendsNothing)
{
    MotifSysex block = MotifSysex::fromBytes(bytesOf(motif.voiceInit()).at(0));
    for (bool single : {true, false}) {
        mo.injectFault(MoEmulator::Fault::NoReply);
        const qint64 start = now();
        EXPECT_FALSE(single ? motif.bulkTransmitAltered(0x0F00, &block, 3000) : motif.bulkTransmitAltered(0x0F00, &block, 1, 3000));
        EXPECT_EQ(now() - start, 3000);
        EXPECT_EQ(wire(), QList<QByteArray>{request(0x0F00)});
    }
}

// --- Modes, parameters, patch changes ------------------------------------------------

TEST_F(MotifTransfer, ModeChangesReachTheInstrumentAndWait)
{
    // The change crosses the cable, then the instrument is given its time.
    const qint64 start = nowUs();
    motif.setModeByType(Motif::Multi);
    EXPECT_EQ(nowUs() - start, cableUs(10) + Motif::ModeSwitchWait * 1000);
    motif.setModeByType(Motif::Multi);
    motif.setModeByType(-1);
    EXPECT_EQ(nowUs() - start, cableUs(10) + Motif::ModeSwitchWait * 1000);
    motif.setMode(Motif::MasterMode);
    motif.setModeByBank(0x3F3C);
    motif.setModeByBank(0x3F3C);
    EXPECT_EQ(wire(), QList<QByteArray>({hexBytes("F0 43 10 7F 00 0A 00 01 03 F7"), hexBytes("F0 43 10 7F 00 0A 00 01 04 F7"),
                                         hexBytes("F0 43 10 7F 00 0A 00 01 03 F7"), hexBytes("F0 43 10 7F 00 0A 00 01 03 F7")}));
    EXPECT_EQ(mo.mode(), 3);
    EXPECT_EQ(motif.syncGetMode(500), 3);
    EXPECT_EQ(wire(), QList<QByteArray>{hexBytes("F0 43 30 7F 00 0A 00 01 F7")});
}

TEST_F(MotifTransfer, PartVolume)
{
    motif.setPartVolume(15, 100);
    motif.setPartVolume(3, -1);
    motif.setPartVolume(16, 100);
    motif.setPartVolume(-1, 100);
    EXPECT_EQ(wire(), QList<QByteArray>{hexBytes("F0 43 10 7F 00 37 0F 0D 64 F7")});
    EXPECT_EQ(mo.parameter(0x370F0D), 100);
    motif.setMixPartCount(18);
    motif.setPartVolume(17, 90);
    EXPECT_EQ(wire(), QList<QByteArray>{hexBytes("F0 43 10 7F 00 37 61 0D 5A F7")});
    // The MO has no plug-in parts: its memory has no block there.
    EXPECT_EQ(mo.errors.size(), 1);
    mo.errors.clear();
}

TEST_F(MotifTransfer, ReceiveChannel)
{
    // An answer ends the wait once request and reply have crossed the
    // cables; no answer costs the time-out.
    const int answered = int(cableUs(9) + cableUs(10));
    struct Case {
        int stored; // -1: the instrument does not answer
        int channel;
        int waitedUs;
    } cases[] = {{5, 5, answered}, {20, 0, answered}, {-1, 0, Motif::ParamRequestTimeout * 1000}, {15, 15, answered}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        motif.setRcvChannel(9);
        if (c.stored >= 0)
            motif.paramChange(MidiParam(0x00000A, 1, false, false), c.stored);
        else
            mo.injectFault(MoEmulator::Fault::NoReply);
        wire();
        const qint64 start = nowUs();
        motif.updateRcvChannel();
        EXPECT_EQ(motif.rcvChannel(), c.channel);
        EXPECT_EQ(nowUs() - start, c.waitedUs);
        EXPECT_EQ(wire(), QList<QByteArray>{hexBytes("F0 43 30 7F 00 00 00 0A F7")});
    }
}

TEST_F(MotifTransfer, PatchChangesOfEveryKindOfBank)
{
    motif.patchChange(Patch(0x7F7F, 3));
    motif.patchChange(Patch(0x7F7E, 2));
    motif.setRcvChannel(2);
    motif.patchChange(Patch(0x3F08, 4));
    EXPECT_EQ(wire(), QList<QByteArray>({hexBytes("F0 43 10 7F 00 0A 00 00 03 F7"), hexBytes("F3 02"), hexBytes("B2 00 3F"),
                                         hexBytes("B2 20 08"), hexBytes("C2 04")}));
    EXPECT_EQ(mo.parameter(0x0A0000), 3);
    EXPECT_EQ(mo.selectedSong(), 2);
    EXPECT_EQ(mo.selectedBank(), 0x3F08);
    EXPECT_EQ(mo.selectedProgram(), 4);
}

TEST_F(MotifTransfer, FirstUserPatchOfAType)
{
    motif.patchChangeByType(Motif::NormalVoice);
    motif.patchChangeByType(Motif::DrumKit);
    motif.patchChangeByType(Motif::Performance); // no user bank set of its own here: nothing
    EXPECT_EQ(wire(), QList<QByteArray>({hexBytes("B0 00 3F"), hexBytes("B0 20 08"), hexBytes("C0 00"), hexBytes("B0 00 3F"),
                                         hexBytes("B0 20 28"), hexBytes("C0 00")}));
    EXPECT_EQ(mo.selectedBank(), 0x3F28);
    EXPECT_EQ(mo.selectedProgram(), 0);
}

TEST_F(MotifTransfer, ReportsFromTheInstrument)
{
    // The instrument switched mode, selected a master, and a song.
    rig.emulatorOut->sendBytes(hexBytes("F0 43 10 7F 00 0A 00 01 02 F7"));
    MotifSysex master;
    master.prepareBulkDump(0x0A0000, QStringLiteral("05"));
    rig.emulatorOut->sendBytes(master.bytes());
    rig.emulatorOut->sendBytes(hexBytes("F3 04"));
    rig.emulatorOut->sendBytes(hexBytes("B0 00 3F B0 20 09 C0 07"));
    EmulatorRig::settle();
    EXPECT_EQ(motif.mode(), 2);
    EXPECT_EQ(client.patches, QList<Patch>({Patch(0x7F7F, 5), Patch(0x7F7E, 4), Patch(0x3F09, 7)}));
    EXPECT_EQ(client.otherSysex, 1);
    EXPECT_EQ(client.bulkDumps, 1);
    EXPECT_EQ(client.shorts.size(), 4);
}

// --- Faults on the wire ---------------------------------------------------------------

TEST_F(MotifTransfer, EveryFaultOfTheReplyFailsTheRequestAndTheNextOneWorks)
{
    struct Case {
        const char* name;
        MoEmulator::Fault fault;
        int arg;
        int waited; // virtual ms of time-out the request takes (0: it fails
                    // when the broken message has crossed the cable)
        int handedOn; // messages of the reply the clients see afterwards
    } cases[] = {
        {"no reply", MoEmulator::Fault::NoReply, 0, 3000, 0},
        {"cut after 5 blocks", MoEmulator::Fault::CutAfterBlocks, 5, 3000, 0},
        {"cut after all blocks, no footer", MoEmulator::Fault::CutAfterBlocks, 37, 3000, 0},
        {"wrong checksum", MoEmulator::Fault::WrongChecksum, 3, 0, 0},
        {"wrong checksum in the last block", MoEmulator::Fault::WrongChecksum, 36, 0, 0},
        {"garbled", MoEmulator::Fault::Garble, 3, 0, 0},
        {"truncated", MoEmulator::Fault::Truncate, 3, 0, 0},
        {"another device's reply", MoEmulator::Fault::ForeignReply, 0, 3000, 0},
        // A whole reply after its time-out is the instrument's news.
        {"too late", MoEmulator::Fault::Delay, 3500, 3000, 39},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mo.injectFault(c.fault, c.arg);
        BulkDump dump;
        const qsizetype sentBefore = mo.sent.size();
        const qint64 start = nowUs();
        EXPECT_FALSE(motif.syncEditBufferRequest(Motif::NormalVoice, dump, 3000));
        EXPECT_EQ(nowUs() - start, c.waited ? c.waited * 1000 : cableUs(request(0x0F00)) + cableUs(mo.sent.mid(sentBefore)));
        EXPECT_TRUE(dump.isEmpty());
        // What of a broken reply is still on its way is no news.
        client.bulkDumps = 0;
        EmulatorRig::settle(1000);
        EXPECT_EQ(client.bulkDumps, c.handedOn);

        ASSERT_TRUE(motif.syncEditBufferRequest(Motif::NormalVoice, dump, 3000));
        EXPECT_EQ(bytesOf(dump, 1, 38), bytesOf(motif.voiceInit()));
        wire();
    }
}

TEST_F(MotifTransfer, AFramedReplyLackingABlockFailsTheRequest)
{
    struct Case {
        const char* name;
        unsigned int code;
        const PatchDump* initial;
    } cases[] = {
        {"voice edit buffer", 0x0F00, &motif.voiceInit()}, {"user drum kit", 0x281F, &motif.drumInit()},
        {"performance", 0x4005, &motif.performanceInit()}, {"multi", 0x5F00, &motif.mixInit()}, {"master", 0x7003, &motif.masterInit()},
    };
    for (const Case& c : cases) {
        // The instrument in the mode of the mix, for its edit buffer.
        mo.setMode(c.code == 0x5F00 ? 3 : 0);
        const int blocks = c.initial->count();
        for (int lost : {0, blocks / 2, blocks - 1}) {
            SCOPED_TRACE(QStringLiteral("%1, block %2 lost").arg(QString::fromLatin1(c.name)).arg(lost).toStdString());
            // Header and footer come, so the reply ends in time, but one
            // block went missing on the way.
            mo.injectFault(MoEmulator::Fault::LoseBlock, lost);
            BulkDump dump;
            EXPECT_FALSE(motif.syncBulkRequest(c.code, dump, 5000));
            EXPECT_EQ(motif.lastRequestFailure(), MidiDevice::IncompleteReply);
            EXPECT_TRUE(dump.isEmpty());
            EXPECT_EQ(mo.sent.last(), footer(c.code));
            // Nothing of it reaches the clients as news, and the next
            // request gets the whole patch.
            EXPECT_EQ(client.bulkDumps, 0);
            ASSERT_TRUE(motif.syncBulkRequest(c.code, dump, 5000));
            EXPECT_EQ(motif.lastRequestFailure(), MidiDevice::NoFailure);
            EXPECT_EQ(bytesOf(dump, 1, dump.count() - 1), bytesOf(*c.initial));
            wire();
        }
    }
    // The framework's operations on patches say so in their own words.
    mo.injectFault(MoEmulator::Fault::LoseBlock, 100);
    QString why;
    EXPECT_EQ(LibraryTransfer::requestPatch(&motif, Patch(0x3F28, 3), false, &why), nullptr);
    EXPECT_EQ(why, QStringLiteral("DR:USR:004 came incomplete"));
    mo.injectFault(MoEmulator::Fault::NoReply);
    EXPECT_EQ(LibraryTransfer::requestPatch(&motif, Patch(0x3F28, 3), false, &why), nullptr);
    EXPECT_EQ(why, QStringLiteral("DR:USR:004 did not come from the instrument"));
    EXPECT_EQ(motif.lastRequestFailure(), MidiDevice::NoReply);
    // A patch without a bank code asks nothing.
    BulkDump none;
    EXPECT_FALSE(motif.syncPatchRequest(Patch(0x3F3C, 1), none, false));
    EXPECT_EQ(motif.lastRequestFailure(), MidiDevice::NotAsked);
}

TEST_F(MotifTransfer, LateButInTimeAndInterleavedRepliesSucceed)
{
    BulkDump dump;
    // The reply starts so late that its footer crosses the cable in the
    // last millisecond of the time-out.
    const qint64 onWire = cableUs(request(0x0F00)) + cableUs(framed(0x0F00, bytesOf(motif.voiceInit())));
    const int late = int((3000 * 1000 - onWire) / 1000) - 1;
    mo.injectFault(MoEmulator::Fault::Delay, late);
    const qint64 start = nowUs();
    ASSERT_TRUE(motif.syncEditBufferRequest(Motif::NormalVoice, dump, 3000));
    EXPECT_EQ(nowUs() - start, late * 1000 + onWire);

    // Notes, another maker's SysEx, mode reports and another model's
    // messages between the blocks: none ends or spoils the reply, and the
    // unrelated ones reach the clients.
    mo.injectFault(MoEmulator::Fault::Interleave);
    ASSERT_TRUE(motif.syncEditBufferRequest(Motif::NormalVoice, dump, 3000));
    ASSERT_EQ(dump.count(), 39);
    EXPECT_EQ(bytesOf(dump, 1, 38), bytesOf(motif.voiceInit()));
    EXPECT_EQ(client.shorts.size(), 10);
    EXPECT_GE(client.otherSysex, 20);
    EXPECT_EQ(client.bulkDumps, 0);
}

TEST_F(MotifTransfer, TimeOutIsADeadlineForTheWholeReply)
{
    // A drum kit takes about 2.7 s over a 5-pin cable.
    mo.setWireRate(MoEmulator::CableRate);
    BulkDump dump;
    qint64 start = now();
    EXPECT_FALSE(motif.syncEditBufferRequest(Motif::DrumKit, dump, 2000));
    EXPECT_EQ(now() - start, 2000);
    EmulatorRig::settle(2000);
    start = now();
    ASSERT_TRUE(motif.syncEditBufferRequest(Motif::DrumKit, dump, 3500));
    EXPECT_EQ(dump.count(), 375);
    const qint64 bytes = dump.toBytes().size() + request(0x2F00).size();
    EXPECT_NEAR(double(now() - start), bytes * 1000.0 / MoEmulator::CableRate, 2.0);
}

TEST_F(MotifTransfer, APatchRequestWaitsAsLongAsTheLinkTakesToCarryTheReply)
{
    const Patch drumKit(0x3F28, 3); // DR:USR:004
    const unsigned int drumCode = 0x2803;
    const qint64 kitOnCableMs = (motif.drumInit().toBytes().size() + 24) * TransmitPacing::CableUsPerByte / 1000;
    struct Case {
        const char* name;
        TransmitPacing link;
        int latency;   // ms before the instrument starts its reply
        bool answers;
        bool received;
        qint64 waitedMin, waitedMax; // virtual ms
    } cases[] = {
        // 0.6 s before the reply starts and 2.7 s of it on the cable: past
        // the bare 3 s, but the reply was coming all the time.
        {"a drum kit over a cable, the instrument slow to answer", TransmitPacing::cable(), 600, true, true, 600 + kitOnCableMs,
            600 + kitOnCableMs + 5},
        {"a silent instrument over a cable", TransmitPacing::cable(), 0, false, false, Motif::PatchRequestTimeout + kitOnCableMs,
            Motif::PatchRequestTimeout + kitOnCableMs + 1},
        {"a silent instrument on USB", TransmitPacing::usb(), 0, false, false, Motif::PatchRequestTimeout, Motif::PatchRequestTimeout},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        motif.setPacing(c.link);
        mo.setWireRate(c.link.mode() == TransmitPacing::UsbFullSpeed ? 0 : MoEmulator::CableRate);
        mo.setLatency(c.latency);
        if (!c.answers)
            mo.injectFault(MoEmulator::Fault::NoReply);
        BulkDump dump;
        const qint64 start = now();
        EXPECT_EQ(motif.syncPatchRequest(drumKit, dump, false), c.received);
        EXPECT_GE(now() - start, c.waitedMin);
        EXPECT_LE(now() - start, c.waitedMax);
        if (c.received) {
            EXPECT_EQ(motif.lastRequestFailure(), MidiDevice::NoFailure);
            EXPECT_EQ(bytesOf(dump, 1, dump.count() - 1), bytesOf(motif.drumInit()));
        } else {
            EXPECT_EQ(motif.lastRequestFailure(), MidiDevice::NoReply);
        }
        mo.clearFault();
        EmulatorRig::settle(1000);
        wire();
    }
    // A smaller patch is given less: its reply is shorter.
    motif.setPacing(TransmitPacing::cable());
    EXPECT_GT(motif.patchRequestTimeout(drumCode), motif.patchRequestTimeout(0x0800));
    EXPECT_GT(motif.patchRequestTimeout(0x0800), Motif::PatchRequestTimeout);
}

TEST_F(MotifTransfer, GarbageFromTheWireNeverCrashesAndNeverEndsARequest)
{
    // Random bytes on the cable, before and during a request.
    quint32 seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return char((seed >> 16) & 0xFF);
    };
    for (int round = 0; round < 200; ++round) {
        QByteArray junk;
        const int n = 1 + (round * 7) % 300;
        for (int i = 0; i < n; ++i)
            junk.append(next());
        if (round % 3 == 0)
            junk.prepend(char(0xF0)).append(char(0xF7));
        rig.emulatorOut->sendBytes(junk);
    }
    EmulatorRig::settle();
    mo.setMode(4);
    mo.injectFault(MoEmulator::Fault::Interleave);
    BulkDump dump;
    ASSERT_TRUE(motif.syncEditBufferRequest(Motif::Master, dump, 2000));
    EXPECT_EQ(bytesOf(dump, 1, 6), bytesOf(motif.masterInit()));
}

TEST_F(MotifTransfer, RepliesComeWholeWhenTheDriverDeliversPieces)
{
    rig.backend.setChunkSize(5);
    mo.setMode(1);
    BulkDump dump;
    ASSERT_TRUE(motif.syncEditBufferRequest(Motif::Performance, dump, 2000));
    EXPECT_EQ(bytesOf(dump, 1, 10), bytesOf(motif.performanceInit()));
    EXPECT_EQ(motif.syncGetMode(500), 1);
}
