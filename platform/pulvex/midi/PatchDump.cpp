/*
 * Names patch dumps, checks them on loading, and fills them from raw data or from another dump's
 * blocks. The name lives in the data of the block that has one, with m_name as the stand-by for a
 * dump without such a block. Loading and copying let BulkDump do the blocks first and then set
 * m_name; translateDump() builds a second dump and takes it over through copyDump().
 */
#include "PatchDump.h"
#include "MidiDevice.h"

#include <memory>

void UserPatchList::add(Patch patch, MidiDevice* device)
{
    if (!patch.isValid() || m_patches.contains(patch))
        return;
    // Without a device the bank cannot be checked, and the patch is taken.
    if (device && !device->isUserBank(patch.bank()))
        return;
    m_patches.append(patch);
}

PatchDump::~PatchDump() = default;

int PatchDump::nameIndex() const
{
    return find([](const Sysex& m) { return m.hasName(); });
}

Sysex* PatchDump::nameBlock() const
{
    return at(nameIndex());
}

QString PatchDump::name(bool full) const
{
    const int n = maxNameSize();
    QString text;
    bool named = false;
    // The predicate reads the text as it finds the block; m_name serves when no block has a name.
    find([&](const Sysex& m) {
        if (!m.hasName())
            return false;
        text = m.readDataText(0, n);
        named = true;
        return true;
    });
    if (!named)
        return m_name;
    if (full && hasCategory()) {
        const QString cat = printCategory(false);
        // Category Pf and name Grand give Pf:Grand; an empty category adds no colon.
        if (!cat.isEmpty())
            text = cat + u':' + text;
    }
    return text;
}

void PatchDump::setName(const QString& name)
{
    const int n = maxNameSize();
    QString text = name.left(n);
    m_name = text;
    Sysex* block = nameBlock();
    if (!block)
        return;
    // Padded to the full width, so a short name also overwrites the end of a longer one. m_name
    // keeps the unpadded text.
    text = text.leftJustified(n, u' ');
    for (int i = 0; i < n && i < block->dataSize(); ++i) {
        int c = text.at(i).unicode();
        if (c < 0x20 || c > 0x7E)
            c = u' '; // the instrument shows printable ASCII only
        block->setDataAt(i, c);
    }
}

bool PatchDump::fromArchive(Archive& ar, MidiDevice* device, const QString& name)
{
    if (!BulkDump::fromArchive(ar, device)) {
        // A failed load still takes the name.
        m_name = name;
        return false;
    }
    m_name = name;
    // What a document holds may be sent to the instrument (transmit, the
    // editors' hand-off file): only the type's own blocks, each once.
    if (device && !isEmpty() && device->blockLayout(type()).checkPatch(*this, false) != BlockLayout::Fits) {
        m_error = QStringLiteral("The patch \"%1\" holds messages that are no blocks of its kind").arg(name.trimmed());
        clear();
        return false;
    }
    return true;
}

bool PatchDump::copyDump(const BulkDump* source, MidiDevice* device)
{
    if (!BulkDump::copyDump(source, device))
        return false;
    // Only another PatchDump has a stored name to give.
    if (auto* patch = dynamic_cast<const PatchDump*>(source))
        m_name = patch->m_name;
    return true;
}

int PatchDump::fromDataBuffer(const Buffer* data)
{
    if (!data)
        return 0;
    const int size = data->size();
    int pos = 0;
    for (Sysex* m : messages()) {
        if (pos >= size)
            break;
        if (!m->isBulkDump() || m->dataOffset() < 0)
            continue;
        // Blocks are filled in order: 100 bytes over two blocks of 64 put 64 in the first and 36
        // in the second, whose last 28 bytes keep what they held. The result is the number of
        // bytes used, less than the buffer's size when the blocks run out.
        const int n = qMin(m->dataSize(), size - pos);
        // A byte of 0x80 or more would be a status byte inside the SysEx, so the top bit is cut.
        for (int i = 0; i < n; ++i)
            m->setAt(m->dataOffset() + i, data->at(pos + i) & 0x7F);
        // The data under the checksum has just changed.
        m->updateChecksum();
        pos += n;
    }
    return pos;
}

bool PatchDump::translateDump(MidiDevice* device, AddressMap* map)
{
    (void)map;
    if (!device)
        return false;
    // The new dump supplies the device's own blocks, and this one only their data. This dump stays
    // as it is until the copy at the end, so a failure before that leaves it whole.
    std::unique_ptr<PatchDump> target(device->createPatchDump(type()));
    if (!target || !target->init() || target->isEmpty())
        return false;
    for (int i = 0; i < target->count(); ++i) {
        Sysex* block = target->at(i);
        // Blocks match by address and kind; one without a match keeps the data init() left in it.
        if (const Sysex* source = getSysex(block->address()); source && source->kind() == block->kind())
            block->copyData(*source);
    }
    // copyDump() takes over the new dump's name, so this dump's own is put back afterwards.
    const QString stored = m_name;
    if (!copyDump(target.get(), device))
        return false;
    m_name = stored;
    return true;
}
