/*
 * Reads and changes the category and the voice references held in a patch's list of bulk-dump
 * messages. Category calls work on the first message and exchange one packed number with the
 * device's category table. Performances, mixes and masters list the voices they refer to with
 * getUserPatches and replace one with reindexPatch; each such pair uses the same addresses and
 * offsets, so the two must change together.
 */
#include "MotifDump.h"
#include "Motif.h"
#include "MotifSysex.h"
#include "ParamMenu.h"

MotifDump::MotifDump(Motif* device) : m_device(device) {}

MotifDump::~MotifDump() = default;

void MotifDump::addBulkDump(unsigned int address, const char* hexData)
{
    auto* m = new MotifSysex;
    m->prepareBulkDump(address, QString::fromLatin1(hexData ? hexData : ""));
    append(m);
}

// A result that is not null has data bytes 12 and 13, so setCategoryData can write them without a
// check of its own.
Sysex* MotifDump::categoryBlock() const
{
    return categoryBytes() ? first() : nullptr;
}

bool MotifDump::categoryBytes(int* main, int* sub) const
{
    if (!hasCategory() || isEmpty())
        return false;
    return read(0, [main, sub](const Sysex& block) {
        if (block.dataSize() <= 13)
            return false;
        if (main)
            *main = block.dataAt(12);
        if (sub)
            *sub = block.dataAt(13);
        return true;
    });
}

int MotifDump::getCategoryData() const
{
    int main = 0, sub = 0;
    if (!categoryBytes(&main, &sub))
        return -1;
    // Seven bits per byte: main 3 and sub 5 give 3 * 128 + 5 = 389, which setCategoryData splits
    // back into 3 and 5.
    return (main << 7) + sub;
}

void MotifDump::setCategoryData(int value)
{
    Sysex* block = categoryBlock();
    if (!block)
        return;
    block->setDataAt(12, (value >> 7) & 0x7F);
    block->setDataAt(13, value & 0x7F);
}

QString MotifDump::printCategory(bool full) const
{
    int main = 0, sub = 0;
    if (!m_device || !categoryBytes(&main, &sub))
        return QString();
    return full ? m_device->printCategory(main, sub) : m_device->printCategory(main);
}

bool MotifDump::setCategory(const QString& name)
{
    if (!m_device)
        return false;
    const DeviceTable* table = m_device->createTable(categorySection());
    const int row = table->indexOf(name);
    if (row < 0)
        return false;
    setCategoryData(table->value(row));
    return true;
}

bool MotifDump::selectCategory(QWidget* parent, QPoint pos)
{
    if (!m_device)
        return false;
    const int current = getCategoryData();
    DeviceTable* table = m_device->createTable(categorySection());
    const int row = table->indexOf(current);
    // The menu works in table rows, not category numbers, so the current number becomes a row
    // before the call and the chosen row a number after it. A negative result leaves the patch as
    // it was.
    const int chosen = ParamMenu::getValue(parent, pos, table, row, 0, -1);
    if (chosen < 0)
        return false;
    setCategoryData(table->value(chosen));
    return true;
}

bool MotifDump::initFrom(const PatchDump& initial)
{
    return copyDump(&initial, m_device);
}

// Three bytes are read, so offset 14 needs 17 data bytes; a null or shorter block gives a default
// Patch.
Patch MotifDump::voiceAt(const Sysex* block, int at)
{
    if (!block || block->dataSize() < at + 3)
        return Patch();
    return Patch(block->dataAt(at), block->dataAt(at + 1), block->dataAt(at + 2));
}

// Checks neither pointer nor size: callers first compare the present voice, read by voiceAt from
// the same block.
void MotifDump::setVoiceAt(Sysex* block, int at, Patch patch)
{
    block->setDataAt(at, patch.msb());
    block->setDataAt(at + 1, patch.lsb());
    block->setDataAt(at + 2, patch.program());
}

bool VoiceDump::init() { return initFrom(m_device->voiceInit()); }
bool DrumDump::init() { return initFrom(m_device->drumInit()); }
bool PerformanceDump::init() { return initFrom(m_device->performanceInit()); }
bool MixDump::init() { return initFrom(m_device->mixInit()); }
bool MasterDump::init() { return initFrom(m_device->masterInit()); }

namespace {

// Part p's block, when it is long enough to say whether the part is in use.
bool partInUse(const Sysex& block)
{
    // Byte 31 is offset 0x1F of the part block, where the voice copier sets bit 0 for the part it
    // fills.
    return block.dataSize() > 31 && (block.dataAt(31) & 1);
}

} // namespace

int MotifDump::partBlock(unsigned int address, bool inUse, const Patch* from) const
{
    const int i = indexOf(address);
    if (i < 0)
        return -1;
    const bool match = read(i, [inUse, from](const Sysex& block) {
        return (!inUse || partInUse(block)) && (!from || voiceAt(&block, 0) == *from);
    });
    return match ? i : -1;
}

void PerformanceDump::getUserPatches(UserPatchList* list)
{
    if (isEmpty() || !list)
        return;
    for (unsigned p = 0; p < 4; ++p) {
        // Blocks lie 0x100 apart, so p = 2 reads 0x310200. Parts not in use are passed over, here
        // and in reindexPatch.
        const int i = partBlock(0x310000 + p * 0x100, true);
        if (i >= 0)
            list->add(read(i, [](const Sysex& block) { return voiceAt(&block, 0); }), m_device);
    }
}

void PerformanceDump::reindexPatch(Patch from, Patch to)
{
    if (isEmpty())
        return;
    for (unsigned p = 0; p < 4; ++p) {
        const int i = partBlock(0x310000 + p * 0x100, true, &from);
        if (i >= 0)
            setVoiceAt(at(i), 0, to);
    }
}

void MixDump::getUserPatches(UserPatchList* list)
{
    if (isEmpty() || !list)
        return;
    for (unsigned p = 0; p < 16; ++p) {
        // Unlike in a performance, the in-use bit is not asked for: isValid alone decides which of
        // the 16 voices are listed.
        const int i = partBlock(0x370000 + p * 0x100, false);
        const Patch voice = i < 0 ? Patch() : read(i, [](const Sysex& block) { return voiceAt(&block, 0); });
        if (voice.isValid())
            list->add(voice, m_device);
    }
}

void MixDump::reindexPatch(Patch from, Patch to)
{
    if (isEmpty())
        return;
    for (unsigned p = 0; p < 16; ++p) {
        const int i = partBlock(0x370000 + p * 0x100, false, &from);
        if (i >= 0)
            setVoiceAt(at(i), 0, to);
    }
}

void MasterDump::getUserPatches(UserPatchList* list)
{
    if (isEmpty() || !list)
        return;
    const Patch voice = read(0, [](const Sysex& block) { return voiceAt(&block, 14); });
    if (voice.isValid())
        list->add(voice, m_device);
}

void MasterDump::reindexPatch(Patch from, Patch to)
{
    if (isEmpty())
        return;
    const Patch voice = read(0, [](const Sysex& block) { return voiceAt(&block, 14); });
    // A block too short for the reference reads as a default Patch, which an empty from could
    // equal; the isValid test then prevents the write.
    if (voice == from && voice.isValid())
        setVoiceAt(first(), 14, to);
}
