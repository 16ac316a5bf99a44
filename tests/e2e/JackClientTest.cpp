// Talks to the emulator program over JACK through RtMidi, as the programs
// talk to the instrument: identify it, receive the voice edit buffer, store
// it into a user slot and read that slot back. Runs with the system clock:
// the ports and the emulator are real.
#include "BulkDump.h"
#include "Clock.h"
#include "MidiPortManager.h"
#include "Motif.h"
#include "MotifSysex.h"
#include "RtMidiBackend.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

QList<QByteArray> blocks(const BulkDump& dump, int from, int to)
{
    QList<QByteArray> out;
    for (int i = from; i < to; ++i)
        out.append(dump.at(i)->bytes());
    return out;
}

bool waitForPorts(RtMidiBackend& backend)
{
    const qint64 until = Clock::instance().now() + 10000;
    while (Clock::instance().now() < until) {
        if (!MidiBackend::matchName(backend.inputNames(), QStringLiteral("MO Emulator Out")).isEmpty()
            && !MidiBackend::matchName(backend.outputNames(), QStringLiteral("MO Emulator In")).isEmpty())
            return true;
        Sleep(100);
    }
    return false;
}

} // namespace

TEST(JackEndToEnd, IdentifiesReceivesStoresAndReadsBack)
{
    RtMidiBackend backend(RtMidiBackend::Jack, QStringLiteral("velmora-e2e"));
    ASSERT_TRUE(backend.isAvailable()) << backend.errorString().toStdString();
    ASSERT_TRUE(waitForPorts(backend)) << "the emulator's ports did not appear";

    Motif motif;
    MidiPortManager ports(&motif, &backend);
    ASSERT_TRUE(ports.open(QStringLiteral("MO Emulator Out"), QStringLiteral("MO Emulator In"))) << ports.errorString().toStdString();
    ASSERT_TRUE(motif.isConnected());

    // A new JACK connection carries data from the server's next cycles on;
    // on a loaded machine the first request can go out before it does.
    bool identified = false;
    for (int attempt = 0; attempt < 5 && !identified; ++attempt)
        identified = motif.syncIdRequest(2000);
    ASSERT_TRUE(identified);
    EXPECT_EQ(motif.model(), QStringLiteral("MO6"));

    BulkDump edit;
    ASSERT_TRUE(motif.syncEditBufferRequest(Motif::NormalVoice, edit, Motif::PatchRequestTimeout));
    ASSERT_EQ(edit.count(), 39);
    EXPECT_EQ(edit.first()->bytes(), hexBytes("F0 43 00 7F 00 00 00 0E 0F 00 63 F7"));
    EXPECT_EQ(edit.last()->bytes(), hexBytes("F0 43 00 7F 00 00 00 0F 0F 00 62 F7"));
    QList<QByteArray> initial;
    for (int i = 0; i < motif.voiceInit().count(); ++i)
        initial.append(motif.voiceInit().at(i)->bytes());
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

    // The slot beside it still holds the initial voice.
    BulkDump neighbour;
    ASSERT_TRUE(motif.syncPatchRequest(Patch(0x3F08, 11), neighbour, false));
    EXPECT_EQ(blocks(neighbour, 1, 38), initial);
}
