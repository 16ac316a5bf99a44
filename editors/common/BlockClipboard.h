#pragma once

#include "MotifSysex.h"

#include <QList>
#include <vector>

class BulkDump;

// Whole parameter blocks copied from a received edit buffer: a voice
// element, a drum key, a part, a zone or an effect block. The blocks keep
// the address they came from, or the one they were last pasted to; the
// middle address byte (message byte 8) names their element, key, part or
// zone.
class BlockClipboard
{
public:
    explicit BlockClipboard(int size = 1) : m_blocks(size_t(qMax(1, size))) {}

    int size() const { return int(m_blocks.size()); }
    bool isEmpty() const { return m_blocks.front().isEmpty(); }
    MotifSysex& block(int i) { return m_blocks.at(size_t(i)); }
    const MotifSysex& block(int i) const { return m_blocks.at(size_t(i)); }
    // The blocks as the array the instrument object's block transmission takes.
    MotifSysex* data() { return m_blocks.data(); }

    // Copies the dump's blocks at the addresses (one per clipboard block).
    // Gives false, and keeps what the clipboard held, when the dump lacks any.
    bool copyFrom(const BulkDump& dump, const QList<unsigned int>& addresses);
    // Moves every block to its address in the list.
    void readdress(const QList<unsigned int>& addresses);
    // The element, key, part or zone of the first block, or -1 when empty.
    int position() const;

    // The messages of a swap, interleaved block by block: the clipboard's
    // block moved to the target, then the target's former block (from the
    // dump, kept in swapBuffer) moved to the source. Gives false, with the
    // list empty, when the dump lacks a target block.
    bool swapMessages(const BulkDump& dump, const QList<unsigned int>& target, const QList<unsigned int>& source, BlockClipboard& swapBuffer,
        std::vector<MotifSysex>& out) const;

private:
    std::vector<MotifSysex> m_blocks;
};
