/*
 * Copies blocks out of a received dump, gives them new addresses and builds the message list of a
 * swap. A swap first fills the swap buffer through the same copy, then changes the addresses of
 * copies, so the clipboard's own blocks keep theirs. Nothing is sent from here: the caller
 * transmits the blocks or the list.
 */
#include "BlockClipboard.h"
#include "BulkDump.h"

bool BlockClipboard::copyFrom(const BulkDump& dump, const QList<unsigned int>& addresses)
{
    if (addresses.size() != size())
        return false;
    // All blocks are looked up before the first is overwritten, so a missing one leaves the
    // clipboard as it was.
    QList<const Sysex*> found;
    for (unsigned int a : addresses) {
        const Sysex* block = dump.getSysex(a);
        if (!block)
            return false;
        found << block;
    }
    for (int i = 0; i < size(); ++i)
        m_blocks[size_t(i)].copy(*found.at(i), 0, -1);
    return true;
}

void BlockClipboard::readdress(const QList<unsigned int>& addresses)
{
    // A shorter list leaves the remaining blocks at their old addresses.
    for (int i = 0; i < size() && i < addresses.size(); ++i)
        m_blocks[size_t(i)].setAddress(addresses.at(i));
}

int BlockClipboard::position() const
{
    return isEmpty() ? -1 : m_blocks.front().at(8);
}

bool BlockClipboard::swapMessages(const BulkDump& dump, const QList<unsigned int>& target, const QList<unsigned int>& source,
    BlockClipboard& swapBuffer, std::vector<MotifSysex>& out) const
{
    out.clear();
    if (target.size() != size() || source.size() != size() || swapBuffer.size() != size() || !swapBuffer.copyFrom(dump, target))
        return false;
    out.reserve(size_t(2 * size()));
    for (int k = 0; k < size(); ++k) {
        MotifSysex mine = block(k);
        mine.setAddress(target.at(k));
        out.push_back(mine);
        MotifSysex theirs = swapBuffer.block(k);
        theirs.setAddress(source.at(k));
        out.push_back(theirs);
    }
    return true;
}
