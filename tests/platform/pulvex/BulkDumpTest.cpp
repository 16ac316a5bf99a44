/*
 * Checks that a bulk dump takes in whole, valid SysEx messages or nothing. One sample of two
 * messages goes through raw bytes, a file and an archive, and must come out of each byte for byte
 * the same. Each form is then damaged, and the read must fail and leave the dump empty. The last
 * test covers lookup by address and who owns the messages.
 */
#include "Archive.h"
#include "BulkDump.h"
#include "Motif.h"
#include "MotifSysex.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The first message has 12 bytes and the second 16, 28 together; the offsets used below rest on
// this. Their addresses are 0x0E0F00 and 0x460040.
QByteArray twoBlocks()
{
    return hexBytes("F0 43 00 7F 00 00 00 0E 0F 00 63 F7 F0 43 00 7F 00 00 04 46 00 40 00 00 00 00 76 F7");
}

} // namespace

TEST(BulkDump, ReadsCompleteMessagesOnly)
{
    Motif motif;
    struct Case {
        const char* name;
        QByteArray bytes;
        int messages;
    };
    const QByteArray good = twoBlocks();
    QByteArray badChecksum = good;
    // Index 26 is the last byte but one of the 28, the second message's checksum, 0x76 before the
    // change.
    badChecksum[26] = 0x11;
    const Case cases[] = {
        {"two messages", good, 2},
        {"cut short", good.left(good.size() - 3), -1},
        {"bytes between", good.left(12) + QByteArray("\x01", 1) + good.mid(12), -1},
        {"bad checksum", badChecksum, -1},
        {"foreign message", hexBytes("F0 41 10 42 12 F7"), -1},
        {"empty", QByteArray(), 0},
    };
    for (const Case& c : cases) {
        BulkDump dump;
        EXPECT_EQ(dump.fromBytes(c.bytes, &motif), c.messages) << c.name;
        // A failed read returns -1 and must leave no message, not even the valid first one.
        EXPECT_EQ(dump.count(), qMax(0, c.messages)) << c.name;
        if (c.messages < 0) {
            EXPECT_FALSE(dump.errorString().isEmpty()) << c.name;
        }
    }
    BulkDump huge;
    QByteArray big = hexBytes("F0 43 00 7F 00");
    // 5 + 100 + 1 = 106 bytes, against the limit of 50 passed below.
    big.append(QByteArray(100, 0x01));
    big.append(char(0xF7));
    EXPECT_EQ(huge.fromBytes(big, &motif, 50), -1);
}

TEST(BulkDump, FileRoundTripAndDamagedFiles)
{
    Motif motif;
    QTemporaryDir dir;
    BulkDump dump;
    ASSERT_EQ(dump.fromBytes(twoBlocks(), &motif), 2);
    const QString path = dir.filePath(QStringLiteral("patch.syx"));
    ASSERT_TRUE(dump.toFile(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), twoBlocks()); // raw SysEx, readable by any tool
    f.close();

    BulkDump back;
    ASSERT_TRUE(back.fromFile(path, &motif));
    EXPECT_EQ(back.toBytes(), twoBlocks());
    EXPECT_NE(dynamic_cast<MotifSysex*>(back.at(1)), nullptr);
    EXPECT_EQ(back.at(1)->address(), 0x460040u);

    const QString cut = dir.filePath(QStringLiteral("cut.syx"));
    QFile c(cut);
    ASSERT_TRUE(c.open(QIODevice::WriteOnly));
    // 20 bytes hold the whole first message and 8 bytes of the second. As back still holds two
    // messages, the check for empty shows that a failed read drops the old contents too.
    c.write(twoBlocks().left(20));
    c.close();
    EXPECT_FALSE(back.fromFile(cut, &motif));
    EXPECT_TRUE(back.isEmpty());
    EXPECT_FALSE(back.fromFile(dir.filePath(QStringLiteral("missing.syx")), &motif));
    EXPECT_FALSE(back.fromFile(path, &motif, 10)); // over the size limit
}

TEST(BulkDump, ArchiveFormRefusesDamage)
{
    Motif motif;
    BulkDump dump;
    ASSERT_EQ(dump.fromBytes(twoBlocks(), &motif), 2);
    Archive out;
    dump.toArchive(out);
    const QByteArray stored = out.bytes();
    {
        Archive in(stored);
        BulkDump back;
        ASSERT_TRUE(back.fromArchive(in, &motif));
        EXPECT_EQ(back.toBytes(), twoBlocks());
    }
    // Every shorter length is tried, from 0 to one byte less than the whole, so a cut inside any
    // field must be noticed.
    for (int cut = 0; cut < stored.size(); ++cut) {
        Archive in(stored.left(cut));
        BulkDump back;
        EXPECT_FALSE(back.fromArchive(in, &motif)) << cut;
        EXPECT_TRUE(back.isEmpty()) << cut;
    }
    QByteArray hugeCount = stored;
    // The first stored byte belongs to the message count, which now claims far more messages than
    // follow.
    hugeCount[0] = char(0x7F);
    Archive in(hugeCount);
    BulkDump back;
    EXPECT_FALSE(back.fromArchive(in, &motif));
}

TEST(BulkDump, LookupAndOwnership)
{
    Motif motif;
    BulkDump dump;
    dump.fromBytes(twoBlocks(), &motif);
    EXPECT_EQ(dump.getSysex(0x0E0F00), dump.at(0));
    EXPECT_EQ(dump.getSysex(0x460040), dump.at(1));
    // Only an exact address matches: 0x460000 does not find the message at 0x460040.
    EXPECT_EQ(dump.getSysex(0x460000), nullptr);
    BulkDump copy;
    ASSERT_TRUE(copy.copyDump(&dump, &motif));
    // The copy has messages of its own, so changing its data byte to 0x11 leaves the original at
    // 0.
    copy.at(1)->setDataAt(0, 0x11);
    EXPECT_EQ(dump.at(1)->dataAt(0), 0);
    // The caller owns a taken message and must delete it; it stays usable after it has left the
    // dump.
    std::unique_ptr<Sysex> taken(dump.takeAt(0));
    EXPECT_EQ(dump.count(), 1);
    EXPECT_EQ(taken->address(), 0x0E0F00u);
}
