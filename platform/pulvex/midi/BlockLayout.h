#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

class BulkDump;
class Sysex;

// The parameter blocks a patch of one kind is made of, as a patch of that
// kind (the device's initial patch) lays them out: for each block the
// bytes of its message up to the data (status, maker, device and kind,
// model, byte count, address), which fix its address and data size.
//
// It is the one rule for patch data that comes from outside the program
// (editor files, mix files, library documents, the patch clipboard) before
// any of it may reach the instrument: a message is a block only when it is
// a valid bulk dump with a block's head. A parameter change, a store
// command, another address or size, another maker's or model's message is
// none.
class BlockLayout
{
public:
    BlockLayout() = default;
    // The bulk dumps of patch are the blocks.
    explicit BlockLayout(const BulkDump& patch);

    bool isEmpty() const { return m_blocks.isEmpty(); }
    int count() const { return int(m_blocks.size()); }
    // The number of the block the message is (0 to count() - 1), or -1.
    int blockOf(const Sysex& message) const;

    enum Result {
        Fits,
        NotFramed,  // a transfer without the header first and the footer last
        Foreign,    // a message that is no block, or a block twice
        Incomplete, // a block missing
    };
    // A patch: every message one of the blocks, none twice; when whole,
    // every block there.
    Result checkPatch(const BulkDump& patch, bool whole) const;
    // A transfer of one patch: the header first, then each block exactly
    // once in any order, the footer last, nothing else. Header and footer
    // are compared as whole messages.
    Result checkTransfer(const BulkDump& transfer, const Sysex& header, const Sysex& footer) const;

    // What a result means for a file of a patch kind ("voice", "mix").
    static QString describe(Result result, const QString& kind);

private:
    // Messages first .. last - 1 of the dump.
    Result checkRange(const BulkDump& dump, int first, int last, bool whole) const;
    static QByteArray head(const Sysex& message);

    // The head of each block, and its number.
    QHash<QByteArray, int> m_blocks;
};
