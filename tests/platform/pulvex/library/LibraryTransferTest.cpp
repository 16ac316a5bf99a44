/*
 * Checks patch transfer between a library and an instrument simulated by the fixture. Patches
 * stored there, the answer filter and the truncated list shape what a receive gets back; the
 * recorded requests and sent messages are what the tests compare. A receive is run to its end,
 * then stopped by a cancel, silence, a cut reply or a closed port, and a transmit is compared byte
 * by byte with frames built next to it.
 */
#include "LibraryFixture.h"
#include "LibraryTransfer.h"

#include <gtest/gtest.h>

class LibraryTransferTest : public ::testing::Test, public LibraryFixture
{
protected:
    void fillInstrument(unsigned short bank, int n)
    {
        // Program p gets the name Vp, so a patch filed in the wrong slot shows by its name.
        for (int p = 0; p < n; ++p)
            store(Patch(bank, p), voice(QStringLiteral("V%1").arg(p)));
    }
    static QList<Patch> slotList(unsigned short bank, int n)
    {
        QList<Patch> list;
        for (int p = 0; p < n; ++p)
            list.append(Patch(bank, p));
        return list;
    }
};

TEST_F(LibraryTransferTest, ReceiveFillsTheSlotsAndReports)
{
    fillInstrument(0x3F08, 128);
    auto lib = vantorel();
    QList<int> seen;
    BankSet banks;
    banks.addBank(0x3F08, QStringLiteral("USER1"), 128);
    const TransferResult r = LibraryTransfer::receiveBanks(lib.get(), banks, [&](int done, int total) {
        EXPECT_EQ(total, 128);
        seen.append(done);
        return true;
    });
    EXPECT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(r.done, 128);
    // 128 patches give 129 reports, the last carrying 128; that fits a report before each patch
    // and one at the end.
    EXPECT_EQ(seen.size(), 129);
    EXPECT_EQ(seen.last(), 128);
    EXPECT_EQ(requests.size(), 128);
    PatchGroup* u1 = lib->getBankPatchGroup(0x3F08);
    for (int p = 0; p < 128; ++p) {
        ASSERT_EQ(u1->patchDumpAt(p)->toBytes(), instrument.value(Patch(0x3F08, p).packed())->toBytes()) << p;
    }
    EXPECT_EQ(u1->patchDumpAt(5)->name().trimmed(), "V5");
    EXPECT_TRUE(lib->isModified());

    // A voice library files received voices in the group of their type.
    auto vl = voiceLibrary();
    const TransferResult r2 = LibraryTransfer::receivePatches(vl.get(), slotList(0x3F08, 3));
    EXPECT_TRUE(r2.ok());
    EXPECT_EQ(vl->getTypePatchGroup(0)->count(), 3);
    EXPECT_EQ(vl->getTypePatchGroup(1)->count(), 0);
}

TEST_F(LibraryTransferTest, CancelFailureAndCutRepliesFileNoHalfPatch)
{
    fillInstrument(0x3F08, 8);
    // In each case the receive stops at slot expectDone: the progress call refuses at 3, the
    // instrument falls silent from program 5, or the reply for program 2 is cut.
    const struct {
        const char* what;
        int cancelAt;      // -1: never
        int silentFrom;    // -1: always answers
        int cutAt;         // -1: none
        int expectDone;
        bool cancelled;
        bool failed;
    } cases[] = {
        {"cancel", 3, -1, -1, 3, true, false},
        {"silent", -1, 5, -1, 5, false, true},
        {"cut reply", -1, -1, 2, 2, false, true},
    };
    for (const auto& c : cases) {
        auto lib = vantorel();
        PatchGroup* u1 = lib->getBankPatchGroup(0x3F08);
        // A slot that already holds a patch keeps it when its receive fails.
        u1->setPatchDump(c.expectDone, voice("Old"));
        requests.clear();
        truncated.clear();
        if (c.cutAt >= 0)
            truncated.append(Patch(0x3F08, c.cutAt));
        answer = [&](Patch p) { return c.silentFrom < 0 || p.program() < c.silentFrom; };
        const qint64 t0 = time.clock.now();
        const TransferResult r = LibraryTransfer::receivePatches(lib.get(), slotList(0x3F08, 8),
                                                                  [&](int done, int) { return c.cancelAt < 0 || done < c.cancelAt; });
        EXPECT_EQ(r.done, c.expectDone) << c.what;
        EXPECT_EQ(r.cancelled, c.cancelled) << c.what;
        EXPECT_EQ(r.failed, c.failed) << c.what;
        EXPECT_TRUE(r.message.contains(QStringLiteral("%1 of 8").arg(c.expectDone))) << c.what << ": " << r.message.toStdString();
        for (int p = 0; p < c.expectDone; ++p)
            EXPECT_EQ(u1->patchDumpAt(p)->name().trimmed(), QStringLiteral("V%1").arg(p)) << c.what;
        EXPECT_EQ(u1->patchDumpAt(c.expectDone)->name().trimmed(), "Old") << c.what;
        for (int p = c.expectDone + 1; p < 8; ++p)
            EXPECT_TRUE(u1->patchDumpAt(p)->isEmpty()) << c.what;
        // The receive stops at the first failure instead of waiting for every slot.
        if (c.failed) {
            // The bound has room for two request timeouts, fewer than the three that slots 5, 6
            // and 7 of the silent case would take together.
            EXPECT_LE(time.clock.now() - t0, 2 * Motif::PatchRequestTimeout + 8 * Motif::ModeSwitchWait) << c.what;
        }
    }
    // The filter captured c by reference, and c ended with the loop. With the filter gone, the
    // closed port is what makes the next receive fail.
    answer = nullptr;
    out.setOpen(false);
    auto lib = vantorel();
    const TransferResult r = LibraryTransfer::receivePatches(lib.get(), slotList(0x3F08, 2));
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.done, 0);
}

TEST_F(LibraryTransferTest, TransmitSendsTheExactMessages)
{
    auto lib = vantorel();
    lib->getBankPatchGroup(0x3F09)->setPatchDump(5, voice("Five"));
    lib->getBankPatchGroup(0x7F7F)->setPatchDump(2, patch(Motif::Master, "Gig"));
    BankSet banks;
    banks.addBank(0x3F09, QStringLiteral("USER2"), 128);
    banks.addBank(0x7F7F, QStringLiteral("MASTER"), 128);
    out.sent.clear();
    const TransferResult r = LibraryTransfer::transmitBanks(lib.get(), banks);
    EXPECT_TRUE(r.ok());
    // The two banks span 256 slots, but just the two filled ones count.
    EXPECT_EQ(r.total, 2);
    EXPECT_EQ(r.done, 2);

    QList<QByteArray> expected;
    // Header and footer carry the same code, whose low byte is the program: 0x0905 for program 5
    // of bank 0x3F09, 0x7002 for program 2 of bank 0x7F7F.
    auto frame = [&](unsigned code, const PatchDump* d) {
        MotifSysex h, f;
        h.prepareBulkHeader(code);
        f.prepareBulkFooter(code);
        expected.append(h.bytes());
        for (const Sysex* m : d->messages())
            expected.append(m->bytes());
        expected.append(f.bytes());
    };
    frame(0x0905, lib->getPatchDump(Patch(0x3F09, 5)));
    frame(0x7002, lib->getPatchDump(Patch(0x7F7F, 2)));
    expected.append(hexBytes("F0 43 00 7F 00 00 00 11 00 00 6F F7"));
    ASSERT_EQ(out.sent.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(hexText(out.sent.at(i)), hexText(expected.at(i))) << i;
    // Spelled out because expected is built with the same MotifSysex calls and would share an
    // error in them. The byte before F7 is a checksum: 0E + 09 + 05 + 64 is 80 hex, whose low
    // seven bits are zero.
    EXPECT_EQ(hexText(out.sent.first()), "F0 43 00 7F 00 00 00 0E 09 05 64 F7");

    // Cancelled before the second patch: one patch sent, then stored.
    out.sent.clear();
    const TransferResult c = LibraryTransfer::transmitBanks(lib.get(), banks, [](int done, int) { return done < 1; });
    EXPECT_TRUE(c.cancelled);
    EXPECT_EQ(c.done, 1);
    // Header, footer and the final store message add three to the patch's own messages, so a
    // cancelled transmit still stores what was sent.
    EXPECT_EQ(out.sent.size(), lib->getPatchDump(Patch(0x3F09, 5))->count() + 3);
}
