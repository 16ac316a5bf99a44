// Talks to the emulator programs over JACK through RtMidi, as the programs
// talk to the instrument: identify it, receive the voice edit buffer, store
// it into a user slot and read that slot back; a user bank handed to the
// port faster than the JACK cycles carry it; then the heavy
// transfers through the librarian's own window: all 32 user drum kits
// received over a 5-pin cable and again at USB speed (in bursts), and a
// user voice bank transmitted at USB speed, which the script compares byte
// for byte with what the emulator kept. Runs with the system clock: the ports and the emulators are real.
//
// Environment: E2E_EXPECT, the folder for the bank as sent (one file a
// slot, as the emulator saves its memory); E2E_TRACE, the file for the
// traffic counts the script holds against the emulators' own.
#include "../librarian/LibrarianFixture.h"
#include "BulkDump.h"
#include "Clock.h"
#include "MidiPortManager.h"
#include "Motif.h"
#include "MotifMessages.h"
#include "MotifSysex.h"
#include "QueuedMidiInPort.h"
#include "RtMidiBackend.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <gtest/gtest.h>

namespace {

const QString CablePorts = QStringLiteral("MO Emulator");
const QString UsbPorts = QStringLiteral("MO USB");

QList<QByteArray> blocks(const BulkDump& dump, int from, int to)
{
    QList<QByteArray> out;
    for (int i = from; i < to; ++i)
        out.append(dump.at(i)->bytes());
    return out;
}

bool waitForPorts(RtMidiBackend& backend, const QString& prefix)
{
    const qint64 until = Clock::instance().now() + 10000;
    while (Clock::instance().now() < until) {
        if (!MidiBackend::matchName(backend.inputNames(), prefix + QStringLiteral(" Out")).isEmpty()
            && !MidiBackend::matchName(backend.outputNames(), prefix + QStringLiteral(" In")).isEmpty())
            return true;
        Sleep(100);
    }
    return false;
}

// What went through one device's ports, for the script to hold against
// what the emulator counted on its side.
void trace(const QString& prefix, const MidiDevice& device)
{
    const QString path = qEnvironmentVariable("E2E_TRACE");
    if (path.isEmpty())
        return;
    const auto* in = dynamic_cast<const QueuedMidiInPort*>(device.inPort());
    QFile file(path);
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return;
    file.write(QStringLiteral("%1: sent %2 bytes, received %3 bytes, %4 MIDI events, %5 messages delivered, %6 bytes dropped\n")
                   .arg(prefix)
                   .arg(device.bytesSent())
                   .arg(device.bytesReceived())
                   .arg(in ? in->fedChunks() : -1)
                   .arg(in ? in->deliveredMessages() : -1)
                   .arg(in ? in->droppedBytes() : -1)
                   .toUtf8());
}

// A device on the emulator's JACK ports, identified: the connection is live.
class JackLink
{
public:
    JackLink(Motif& motif, const QString& prefix) : m_motif(motif), m_prefix(prefix), ports(&motif, &backend)
    {
        motif.setPortManager(&ports);
    }
    ~JackLink()
    {
        trace(m_prefix, m_motif);
        m_motif.setPortManager(nullptr);
    }
    // A new JACK connection carries data from the server's next cycles on;
    // on a loaded machine the first request can go out before it does.
    void connect()
    {
        ASSERT_TRUE(backend.isAvailable()) << backend.errorString().toStdString();
        ASSERT_TRUE(waitForPorts(backend, m_prefix)) << "the emulator's ports did not appear";
        ASSERT_TRUE(ports.open(m_prefix + QStringLiteral(" Out"), m_prefix + QStringLiteral(" In"))) << ports.errorString().toStdString();
        bool identified = false;
        for (int attempt = 0; attempt < 5 && !identified; ++attempt)
            identified = m_motif.syncIdRequest(2000);
        ASSERT_TRUE(identified);
    }

    RtMidiBackend backend{RtMidiBackend::Jack, QStringLiteral("velmora-e2e")};

private:
    Motif& m_motif;
    QString m_prefix;

public:
    MidiPortManager ports;
};

} // namespace

TEST(JackEndToEnd, IdentifiesReceivesStoresAndReadsBack)
{
    Motif motif;
    JackLink link(motif, CablePorts);
    ASSERT_NO_FATAL_FAILURE(link.connect());
    EXPECT_EQ(motif.model(), QStringLiteral("MO6"));

    BulkDump edit;
    ASSERT_TRUE(motif.syncEditBufferRequest(Motif::NormalVoice, edit, Motif::PatchRequestTimeout));
    ASSERT_EQ(edit.count(), 39);
    EXPECT_EQ(edit.first()->bytes(), hexBytes("F0 43 00 7F 00 00 00 0E 0F 00 63 F7"));
    EXPECT_EQ(edit.last()->bytes(), hexBytes("F0 43 00 7F 00 00 00 0F 0F 00 62 F7"));
    const QList<QByteArray> initial = blocks(motif.voiceInit(), 0, motif.voiceInit().count());
    EXPECT_EQ(blocks(edit, 1, 38), initial);

    // Rename the voice so the stored slot is told apart from the others.
    Sysex* name = edit.at(1);
    const QByteArray newName("E2E Voice ");
    for (int i = 0; i < newName.size(); ++i)
        ASSERT_TRUE(name->setDataAt(i, newName.at(i)));
    const QList<QByteArray> stored = blocks(edit, 1, 38);

    const Patch slot(0x3F08, 10);
    motif.setBulkControls(edit, slot);
    EXPECT_EQ(edit.first()->bytes(), hexBytes("F0 43 00 7F 00 00 00 0E 08 0A 60 F7"));
    edit.sendToSynth(&motif);
    motif.storeAllPatches();

    BulkDump back;
    ASSERT_TRUE(motif.syncPatchRequest(slot, back, false));
    ASSERT_EQ(back.count(), 39);
    EXPECT_EQ(back.first()->bytes(), hexBytes("F0 43 00 7F 00 00 00 0E 08 0A 60 F7"));
    EXPECT_EQ(back.last()->bytes(), hexBytes("F0 43 00 7F 00 00 00 0F 08 0A 5F F7"));
    EXPECT_EQ(blocks(back, 1, 38), stored);
    EXPECT_EQ(back.at(1)->readDataText(0, 10), QStringLiteral("E2E Voice "));

    // The slot beside it still holds the voice of its own.
    BulkDump neighbour;
    ASSERT_TRUE(motif.syncPatchRequest(Patch(0x3F08, 11), neighbour, false));
    EXPECT_EQ(blocks(neighbour, 1, 38), MoEmulator::distinctPatch(initial, 0x080B, 0, QStringLiteral("MO")));
}

// The librarian's own window, on the real ports and the system clock.
using JackLibrarian = LibrarianWindowTest;

// Received over a cable, the emulator answering at 31,250 baud (375
// messages a kit, about 2.6 s each), and over USB, where each kit comes as
// one burst of 375 messages (13 KB) within a JACK cycle or two: the burst
// must pass RtMidi's input, the queued port and the reassembler whole.
class JackDrumKits : public JackLibrarian, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(JackDrumKits, ReceivesAllThirtyTwoUserDrumKits)
{
    const bool usb = QString::fromLatin1(GetParam()) == UsbPorts;
    JackLink link(motif, QString::fromLatin1(GetParam()));
    if (usb)
        motif.setPacing(TransmitPacing::usb());
    ASSERT_NO_FATAL_FAILURE(link.connect());
    start();
    run(Quorvel::CmdNewVantorel);
    ASSERT_NE(view(), nullptr);
    chooseBanks({2}); // DR:USR
    ModalScript script;
    run(Quorvel::CmdReceiveAll);
    EXPECT_EQ(script.count(ModalKind::Error), 0) << (script.last(ModalKind::Error) ? script.last(ModalKind::Error)->text.toStdString() : "");
    EXPECT_EQ(window->statusText(), QStringLiteral("32 of 32 patches received"));
    for (int p = 0; p < 32; ++p) {
        const unsigned int code = 0x2800 + unsigned(p);
        PatchDump* kit = bank(0x3F28)->patchDumpAt(p);
        ASSERT_NE(kit, nullptr) << p;
        EXPECT_EQ(blocksOf(kit), MoEmulator::distinctPatch(blocksOf(&motif.drumInit()), code, 0, QStringLiteral("MO"))) << p;
    }
    quit();
}

INSTANTIATE_TEST_SUITE_P(Links, JackDrumKits, ::testing::Values("MO Emulator", "MO USB"),
    [](const ::testing::TestParamInfo<const char*>& link) { return std::string(link.index == 0 ? "OverACable" : "AtUsbSpeed"); });

namespace {

// Where the expected contents of a user slot go, for the script to compare.
void expectSlot(unsigned int code, const QList<QByteArray>& blocks)
{
    const QString expect = qEnvironmentVariable("E2E_EXPECT");
    ASSERT_FALSE(expect.isEmpty()) << "E2E_EXPECT names no folder";
    QSaveFile file(QDir(expect).filePath(QString::number(code, 16).rightJustified(4, QLatin1Char('0')).toUpper() + QStringLiteral(".syx")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (const QByteArray& b : blocks)
        file.write(b);
    ASSERT_TRUE(file.commit());
}

} // namespace

TEST(JackEndToEnd, ABankSentFasterThanTheJackCyclesCarryItArrivesWhole)
{
    // The 4,994 messages (181 KB) of USER2, framed, handed to the output
    // port back to back: many times what a JACK cycle carries, as when the
    // cycles come late on a busy machine during a send at full speed. The
    // port holds each cycle to what its buffer takes.
    Motif motif;
    JackLink link(motif, UsbPorts);
    ASSERT_NO_FATAL_FAILURE(link.connect());
    const auto frame = [](unsigned int address) {
        MotifSysex m;
        m.prepareBulkDump(address, QString());
        return m.bytes();
    };
    QList<QByteArray> burst;
    for (int p = 0; p < 128; ++p) {
        const unsigned int code = 0x0900 + unsigned(p);
        const QList<QByteArray> sent = MoEmulator::distinctPatch(blocks(motif.voiceInit(), 0, motif.voiceInit().count()), code, 2, QStringLiteral("Burst"));
        burst << frame(0x0E0000 + code) << sent << frame(0x0F0000 + code);
        expectSlot(code, sent);
    }
    for (const QByteArray& m : std::as_const(burst))
        ASSERT_TRUE(motif.outPort()->sendBytes(m)) << motif.outPort()->errorString().toStdString();
    // The identity request goes after them and is answered once they are
    // through.
    EXPECT_TRUE(motif.syncIdRequest(5000));
}

TEST_F(JackLibrarian, TransmitsAUserVoiceBankAtUsbSpeed)
{
    // At USB speed nothing waits between the messages: the 4,994 messages
    // of a bank go out as fast as JACK takes them.
    JackLink link(motif, UsbPorts);
    motif.setPacing(TransmitPacing::usb());
    ASSERT_NO_FATAL_FAILURE(link.connect());
    start();
    run(Quorvel::CmdNewVantorel);
    ASSERT_NE(view(), nullptr);
    for (int p = 0; p < 128; ++p) {
        const unsigned int code = 0x0800 + unsigned(p);
        const QList<QByteArray> sent = MoEmulator::distinctPatch(blocksOf(&motif.voiceInit()), code, 1, QStringLiteral("E2E"));
        PatchDump* voice = motif.createPatchDump(Motif::NormalVoice);
        for (const QByteArray& b : sent)
            voice->append(new MotifSysex(MotifSysex::fromBytes(b)));
        bank(0x3F08)->setPatchDump(p, voice);
        // What the emulator must hold in that slot afterwards.
        expectSlot(code, sent);
    }
    chooseBanks({0}); // USER1
    ModalScript script;
    run(Quorvel::CmdTransmitAll);
    EXPECT_EQ(script.count(ModalKind::Error), 0) << (script.last(ModalKind::Error) ? script.last(ModalKind::Error)->text.toStdString() : "");
    EXPECT_EQ(script.count(ModalKind::Information), 0);
    EXPECT_EQ(window->statusText(), QStringLiteral("128 of 128 patches sent"));
    quit();
}
