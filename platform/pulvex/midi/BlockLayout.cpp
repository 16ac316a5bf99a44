/*
 * Learns the heads of the bulk dumps in a model patch, then judges other dumps by looking up each
 * message's head in that hash. The patch and transfer checks both end in checkRange(), which stops
 * at the first message that is no block or repeats one; describe() turns the outcome into text for
 * the user.
 */
#include "BlockLayout.h"
#include "BulkDump.h"
#include "Sysex.h"
#include "VarArgs.h"

#include <vector>

BlockLayout::BlockLayout(const BulkDump& patch)
{
    BulkDump::Reader reader(patch);
    for (int i = 0; i < patch.count(); ++i)
        if (const Sysex& m = reader.message(i); m.isBulkDump() && m.dataOffset() > 0)
            m_blocks.insert(head(m), int(m_blocks.size()));
}

QByteArray BlockLayout::head(const Sysex& message)
{
    return message.bytes().left(message.dataOffset());
}

int BlockLayout::blockOf(const Sysex& message) const
{
    // The head does not cover the data bytes, so a matching head is not enough and the message
    // itself must be valid too.
    if (!message.isBulkDump() || message.dataOffset() <= 0 || !message.isValid())
        return -1;
    return m_blocks.value(head(message), -1);
}

BlockLayout::Result BlockLayout::checkRange(const BulkDump& dump, int first, int last, bool whole) const
{
    // Read as bytes: checking a dump makes no message objects.
    BulkDump::Reader reader(dump);
    std::vector<bool> seen(size_t(m_blocks.size()), false);
    int found = 0;
    for (int i = first; i < last; ++i) {
        const int block = blockOf(reader.message(i));
        if (block < 0 || seen[size_t(block)])
            return Foreign;
        seen[size_t(block)] = true;
        ++found;
    }
    // Repeats have already returned, so found counts distinct blocks: 2 of 3 gives Incomplete when
    // whole is set and Fits otherwise.
    return whole && found != count() ? Incomplete : Fits;
}

BlockLayout::Result BlockLayout::checkPatch(const BulkDump& patch, bool whole) const
{
    return checkRange(patch, 0, patch.count(), whole);
}

BlockLayout::Result BlockLayout::checkTransfer(const BulkDump& transfer, const Sysex& header, const Sysex& footer) const
{
    const int n = transfer.count();
    // Two messages are the minimum, so that header and footer are not the same one. An empty
    // layout is refused because a bare header and footer would otherwise pass with 0 of 0 blocks
    // found.
    if (n < 2 || isEmpty() || transfer.bytesAt(0) != header.bytes() || transfer.bytesAt(n - 1) != footer.bytes())
        return NotFramed;
    return checkRange(transfer, 1, n - 1, true);
}

QString BlockLayout::describe(Result result, const QString& kind)
{
    switch (result) {
    case Fits: return QString();
    case NotFramed: return VarArgs::format(QStringLiteral("The file holds no %s."), kind);
    case Foreign: return VarArgs::format(QStringLiteral("The file holds more than a %s."), kind);
    case Incomplete: return VarArgs::format(QStringLiteral("The %s in the file is incomplete."), kind);
    }
    return QString();
}
