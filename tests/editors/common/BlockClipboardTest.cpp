/*
 * Checks copying, moving and swapping a voice element's seven blocks through a clipboard. Each
 * test frames the initial voice as a received dump, copies an element by its list of addresses and
 * compares the resulting messages with the dump. Failures are provoked by removing a block from a
 * second dump.
 */
#include "BlockClipboard.h"
#include "BulkDump.h"
#include "Motif.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

QList<unsigned> element(int e)
{
    QList<unsigned> a;
    for (int k = 0; k < 7; ++k)
        a << unsigned(VOICE_ELM_PART(e, k));
    return a;
}

// The initial voice framed like a received edit buffer.
void receivedVoice(Motif& motif, BulkDump& dump)
{
    // Header and footer go around the voice's blocks, so the voice's last block is second from the
    // end; the tests that remove it rely on this.
    auto* header = new MotifSysex;
    header->prepareBulkHeader(0x0F00);
    auto* footer = new MotifSysex;
    footer->prepareBulkFooter(0x0F00);
    dump.copyDump(&motif.voiceInit(), &motif);
    dump.insert(0, header);
    dump.append(footer);
}

} // namespace

TEST(BlockClipboard, CopyKeepsWholeBlocksAndTheirPosition)
{
    Motif motif;
    BulkDump dump;
    receivedVoice(motif, dump);
    BlockClipboard clip(7);
    EXPECT_TRUE(clip.isEmpty());
    EXPECT_EQ(clip.position(), -1);
    ASSERT_TRUE(clip.copyFrom(dump, element(1)));
    EXPECT_EQ(clip.position(), 1);
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(clip.block(k).bytes(), dump.getSysex(unsigned(VOICE_ELM_PART(1, k)))->bytes()) << k;

    clip.readdress(element(3));
    EXPECT_EQ(clip.position(), 3);
    // Element 0 starts at 0x410000, so element 3 has the high byte 0x44; this is its seventh
    // block.
    EXPECT_EQ(clip.block(6).address(), 0x440350u);
    EXPECT_TRUE(clip.block(6).isValid());
}

TEST(BlockClipboard, AMissingBlockFailsTheCopyAndKeepsTheOldContent)
{
    Motif motif;
    BulkDump dump;
    receivedVoice(motif, dump);
    BlockClipboard clip(7);
    ASSERT_TRUE(clip.copyFrom(dump, element(0)));
    const QByteArray before = clip.block(0).bytes();
    BulkDump partial;
    receivedVoice(motif, partial);
    partial.removeAt(partial.count() - 2); // element 3's last block
    // Only the last of the seven blocks is missing, so a copy that overwrote the clipboard as it
    // went would have changed block 0 by now.
    EXPECT_FALSE(clip.copyFrom(partial, element(3)));
    EXPECT_EQ(clip.block(0).bytes(), before);
    EXPECT_FALSE(clip.copyFrom(dump, {0x410000})); // wrong count
}

TEST(BlockClipboard, SwapMessagesInterleaveBlockByBlock)
{
    Motif motif;
    BulkDump dump;
    receivedVoice(motif, dump);
    dump.getSysex(0x410000)->setDataAt(1, 0x11); // tell element 0 apart
    BlockClipboard clip(7), swapBuffer(7);
    ASSERT_TRUE(clip.copyFrom(dump, element(0)));
    std::vector<MotifSysex> list;
    ASSERT_TRUE(clip.swapMessages(dump, element(2), element(0), swapBuffer, list));
    ASSERT_EQ(list.size(), 14u);
    for (int k = 0; k < 7; ++k) {
        // Even entries carry the clipboard to element 2, odd ones element 2's old data to element
        // 0; for k = 3 these are entries 6 and 7.
        EXPECT_EQ(list[size_t(2 * k)].address(), unsigned(VOICE_ELM_PART(2, k)));
        EXPECT_EQ(list[size_t(2 * k + 1)].address(), unsigned(VOICE_ELM_PART(0, k)));
        EXPECT_EQ(list[size_t(2 * k)].dataBytes(), clip.block(k).dataBytes());
        EXPECT_EQ(list[size_t(2 * k + 1)].dataBytes(), dump.getSysex(unsigned(VOICE_ELM_PART(2, k)))->dataBytes());
    }
    EXPECT_EQ(list[0].dataAt(1), 0x11);
    EXPECT_EQ(clip.position(), 0); // the clipboard itself does not move

    // Swapping with its own position: the position's former data comes last and wins.
    ASSERT_TRUE(clip.swapMessages(dump, element(0), element(0), swapBuffer, list));
    EXPECT_EQ(list[0].address(), list[1].address());

    BulkDump partial;
    receivedVoice(motif, partial);
    partial.removeAt(partial.count() - 2);
    EXPECT_FALSE(clip.swapMessages(partial, element(3), element(0), swapBuffer, list));
    // The list still held messages from the swap before; a failed swap must empty it.
    EXPECT_TRUE(list.empty());
}
