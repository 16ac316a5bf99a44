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

Sysex* MotifDump::categoryBlock() const
{
    if (!hasCategory() || isEmpty())
        return nullptr;
    Sysex* first = m_messages.first();
    return first->dataSize() > 13 ? first : nullptr;
}

int MotifDump::getCategoryData() const
{
    const Sysex* block = categoryBlock();
    if (!block)
        return -1;
    return (block->dataAt(12) << 7) + block->dataAt(13);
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
    const Sysex* block = categoryBlock();
    if (!block || !m_device)
        return QString();
    const int main = block->dataAt(12);
    return full ? m_device->printCategory(main, block->dataAt(13)) : m_device->printCategory(main);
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

Patch MotifDump::voiceAt(const Sysex* block, int at)
{
    if (!block || block->dataSize() < at + 3)
        return Patch();
    return Patch(block->dataAt(at), block->dataAt(at + 1), block->dataAt(at + 2));
}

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
bool partInUse(const Sysex* block)
{
    return block && block->dataSize() > 31 && (block->dataAt(31) & 1);
}

} // namespace

void PerformanceDump::getUserPatches(UserPatchList* list)
{
    if (isEmpty() || !list)
        return;
    for (unsigned p = 0; p < 4; ++p) {
        const Sysex* block = getSysex(0x310000 + p * 0x100);
        if (partInUse(block))
            list->add(voiceAt(block, 0), m_device);
    }
}

void PerformanceDump::reindexPatch(Patch from, Patch to)
{
    if (isEmpty())
        return;
    for (unsigned p = 0; p < 4; ++p) {
        Sysex* block = getSysex(0x310000 + p * 0x100);
        if (partInUse(block) && voiceAt(block, 0) == from)
            setVoiceAt(block, 0, to);
    }
}

void MixDump::getUserPatches(UserPatchList* list)
{
    if (isEmpty() || !list)
        return;
    for (unsigned p = 0; p < 16; ++p) {
        const Sysex* block = getSysex(0x370000 + p * 0x100);
        const Patch voice = voiceAt(block, 0);
        if (voice.isValid())
            list->add(voice, m_device);
    }
}

void MixDump::reindexPatch(Patch from, Patch to)
{
    if (isEmpty())
        return;
    for (unsigned p = 0; p < 16; ++p) {
        Sysex* block = getSysex(0x370000 + p * 0x100);
        if (block && voiceAt(block, 0) == from)
            setVoiceAt(block, 0, to);
    }
}

void MasterDump::getUserPatches(UserPatchList* list)
{
    if (isEmpty() || !list)
        return;
    const Patch voice = voiceAt(m_messages.first(), 14);
    if (voice.isValid())
        list->add(voice, m_device);
}

void MasterDump::reindexPatch(Patch from, Patch to)
{
    if (isEmpty())
        return;
    Sysex* first = m_messages.first();
    if (voiceAt(first, 14) == from && voiceAt(first, 14).isValid())
        setVoiceAt(first, 14, to);
}
