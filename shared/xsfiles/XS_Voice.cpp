/*
 * Reads and edits a voice in place, inside its raw data block, and converts it to and from a
 * stand-alone archive record. Element access goes through elementData(), which checks that the
 * element lies whole in the data and has the size its model needs. waveforms() and
 * remapWaveforms() walk the elements, bounded by elementsInData(), and turn wave memory and number
 * into waveform ids. The list of dependent files in the entry is derived from the elements, but
 * the element setters leave it alone; after using them, call updateWaveformInfo().
 */
#include "XS_Voice.h"
#include "XS_Waveform.h"

#include "Archive.h"
#include "DeviceTable.h"
#include "Motif.h"
#include "VarArgs.h"

#include <QFile>

#include <algorithm>

namespace {

const int NamePos = 4;
const int NameSize = 20;
const int Category1Pos = 32;
const int Category2Pos = 34;
// Here stands the byte count of the first element; its data begins four bytes later.
const int FirstElementPos = 408;
const int ElementCountPos = FirstElementPos - 4;
// Within an element, from its first data byte.
const int UsedByte = 0;
const int MemoryByte = 1;

// USER1; the following user banks count up from it.
const unsigned short FirstUserBank = 0x3F08;
const unsigned short DrumKitBank = 0x3F28;

// Decides both block sizes, of elements and of arpeggio parts. A model not named here, the empty
// text included, gets the narrow layout.
bool hasWideElements(const QString& model)
{
    return model == QLatin1String("S90 XS") || model == QLatin1String("Motif XF");
}

// Wave memory and wave number of a waveform id; both 0 outside the model's
// ranges.
void waveformLocation(const QString& model, int id, int& memory, int& number)
{
    memory = XS_Waveform::BankOf(id, model);
    number = memory ? XS_Waveform::NumberOf(id, model) : 0;
}

// The waveform id of a wave memory and number; 0 when they name none, a
// number outside its bank included (it would name a waveform of another bank).
int waveformId(const QString& model, int memory, int number)
{
    return XS_Waveform::MakeId(memory, number, model);
}

int byteAt(const Buffer& data, int pos)
{
    // A negative result of at() is read as 0, so the callers can calculate with it.
    return qMax(0, data.at(pos));
}

} // namespace

XS_Voice::XS_Voice(const QString& voiceModel) : model(voiceModel) {}

XS_Voice::~XS_Voice() = default;

void XS_Voice::deleteData()
{
    data.reset();
}

void XS_Voice::setId(int id)
{
    content_number = quint32(id);
    // Six hex digits: bank 0x3F08 with program 5 is id 0x3F0805 and gives "3F0805-Voice.vce".
    filename = VarArgs::format(QStringLiteral("%06X-Voice.vce"), id);
}

void XS_Voice::setPatch(Patch patch)
{
    content_number = patch.packed();
}

int XS_Voice::BankType(unsigned short bank)
{
    if (bank >= 0x3F00 && bank <= 0x3F0F)
        return 1;
    if (bank >= 0x3F20 && bank <= 0x3F2F)
        return 2;
    return 0;
}

int XS_Voice::MaxVoiceBanks(const QString& model)
{
    if (model == QLatin1String("Motif XF"))
        return 4;
    if (model == QLatin1String("Motif XS"))
        return 3;
    // With 0 banks, BankName() finds no USER name for the model.
    return 0;
}

QString XS_Voice::BankName(const QString& model, unsigned short bank)
{
    // Tested before the model is looked at, so the drum kit bank has its name under any model.
    if (bank == DrumKitBank)
        return QStringLiteral("DR:USER");
    // Bank 0x3F0A gives n = 2 and so "USER3", provided the model has at least three banks. A bank
    // below the first one gives a negative n and no name.
    const int n = int(bank) - FirstUserBank;
    if (n >= 0 && n < MaxVoiceBanks(model))
        return QStringLiteral("USER%1").arg(n + 1);
    return {};
}

QString XS_Voice::name() const
{
    return hasData() ? data.readText(NamePos, NameSize) : QString();
}

void XS_Voice::setName(const QString& name)
{
    // The name field has a fixed width of 20, so a longer name is cut rather than written over the
    // bytes behind it.
    if (hasData())
        data.writeText(NamePos, name.left(NameSize), NameSize);
}

int XS_Voice::getCategory1() const
{
    // The two bytes hold seven bits each: 3 and 5 give 3 * 128 + 5 = 389.
    return hasData() ? byteAt(data, Category1Pos) * 128 + byteAt(data, Category1Pos + 1) : -1;
}

void XS_Voice::setCategory1(int value)
{
    if (!hasData())
        return;
    // Splits the number the way getCategory1() joins it: 389 gives 3 and 5. Bits above the
    // fourteenth are dropped.
    data.setAt(Category1Pos, (value >> 7) & 0x7F);
    data.setAt(Category1Pos + 1, value & 0x7F);
}

int XS_Voice::getCategory2() const
{
    return hasData() ? byteAt(data, Category2Pos) * 128 + byteAt(data, Category2Pos + 1) : -1;
}

void XS_Voice::setCategory2(int value)
{
    if (!hasData())
        return;
    data.setAt(Category2Pos, (value >> 7) & 0x7F);
    data.setAt(Category2Pos + 1, value & 0x7F);
}

QString XS_Voice::printCategory(Motif* device) const
{
    if (!hasData() || !device)
        return {};
    return device->printCategory(byteAt(data, Category1Pos), byteAt(data, Category1Pos + 1));
}

void XS_Voice::setCategory(const QString& text, Motif* device)
{
    if (!hasData() || !device)
        return;
    // The device keeps the table.
    const DeviceTable* table = device->createTable(QStringLiteral("CATEGORIES_FULL"));
    const int row = table->indexOf(text);
    // The table's value is the joined number that setCategory1() takes.
    if (row >= 0)
        setCategory1(table->value(row));
}

// Replaces the whole data block, but not the model or the entry. If the file cannot be opened, the
// old data stays.
bool XS_Voice::loadTemplate(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    data.setBytes(file.readAll());
    return true;
}

bool XS_Voice::initVoice()
{
    return loadTemplate(QStringLiteral(":/motif/data/x0v_voice.bin"));
}

bool XS_Voice::initDrumKit()
{
    return loadTemplate(QStringLiteral(":/motif/data/x0v_drumkit.bin"));
}

QString XS_Voice::info() const
{
    return toString() + VarArgs::format(QStringLiteral("\ndvce size = %d"), data.size());
}

void XS_Voice::toArchive(Archive& ar) const
{
    ar << model;
    XS_Entry::toArchive(model, ar);
    ar.writeUINT(quint32(data.size()));
    ar << data;
}

bool XS_Voice::fromArchive(Archive& ar)
{
    QString recordModel;
    ar >> recordModel;
    if (!ar.ok())
        return false;
    // A voice without a model takes a record of any model. On a mismatch no error is set, so the
    // caller can tell this case from a damaged record by the archive's state.
    if (!model.isEmpty() && recordModel != model)
        return false;

    // Read apart, so a damaged record changes nothing.
    XS_Voice record(recordModel);
    // The entry reader adds file names behind those already held; the fresh record starts with
    // none, so names of the old voice cannot mix in.
    if (!record.XS_Entry::fromArchive(recordModel, ar))
        return false;
    const quint32 size = ar.readUINT();
    if (!ar.ok())
        return false;
    if (qint64(size) > ar.remaining()) {
        ar.setError(QStringLiteral("The voice data runs past the end of the file"));
        return false;
    }
    record.data.setBytes(ar.readBytes(size));
    if (!ar.ok())
        return false;
    // The item index belongs to the document the voice lives in.
    record.itemIndex = itemIndex;
    *this = record;
    return true;
}

bool XS_Voice::toPatchDump(const QString& model, PatchDump* dump) const
{
    Q_UNUSED(model);
    Q_UNUSED(dump);
    return hasData();
}

bool XS_Voice::fromPatchDump(const QString& model, PatchDump* dump)
{
    Q_UNUSED(model);
    Q_UNUSED(dump);
    return hasData();
}

// The size of the element's data alone; the four bytes of its count come on top wherever positions
// are worked out.
int XS_Voice::elementSize(const QString& model)
{
    return hasWideElements(model) ? 144 : 140;
}

int XS_Voice::arpPartSize(const QString& model)
{
    return hasWideElements(model) ? 52 : 48;
}

int XS_Voice::elementOffset(const QString& model, int i)
{
    // With 144-byte elements, element 2 stands at 408 + 2 * 148 = 704; with 140-byte ones at 408 +
    // 2 * 144 = 696.
    return FirstElementPos + i * (elementSize(model) + 4);
}

int XS_Voice::elementCount(const QString& model) const
{
    if (!hasData())
        return -1;
    // The count takes the four bytes just before the first element, at 404 to 407.
    const int pos = elementOffset(model, 0) - 4;
    // A value cut off by the end of the data would be a garbled count.
    return data.size() >= pos + 4 ? int(data.readValue(pos, 4)) : 0;
}

int XS_Voice::elementsInData(const QString& model) const
{
    const int count = elementCount(model);
    // A count with its top bit set arrives here as a negative number and is treated like 0.
    if (count <= 0 || data.size() < FirstElementPos)
        return 0;
    // Data of 2000 bytes under a 144-byte model has room for (2000 - 408) / 148 = 10 whole
    // elements, so a stated count of 16 is cut to 10.
    return qMin(count, (data.size() - FirstElementPos) / (elementSize(model) + 4));
}

int XS_Voice::elementData(const QString& model, int i) const
{
    const int size = elementSize(model);
    // Rejects a large index before elementOffset() multiplies it, which could overflow an int. The
    // limit lets one index too many pass; the exact test of the end follows below.
    if (i < 0 || i > (data.size() - FirstElementPos) / (size + 4))
        return -1;
    const int pos = elementOffset(model, i);
    if (qint64(pos) + 4 + size > data.size())
        return -1;
    // An element of another size (a 140-byte template under a 144-byte
    // model) would put the fields on its neighbour's bytes.
    if (data.readValue(pos, 4) != quint32(size))
        return -1;
    // Steps over the byte count, so callers add their field positions to the first data byte.
    return pos + 4;
}

bool XS_Voice::isElementUsed(int i) const
{
    const int pos = elementData(model, i);
    return pos >= 0 && byteAt(data, pos + UsedByte) != 0;
}

void XS_Voice::setElementUsed(int i, bool on)
{
    const int pos = elementData(model, i);
    if (pos >= 0)
        data.setAt(pos + UsedByte, on ? 1 : 0);
}

int XS_Voice::elementMem(int i) const
{
    const int pos = elementData(model, i);
    return pos >= 0 ? byteAt(data, pos + MemoryByte) : 0;
}

void XS_Voice::setElementMem(int i, int memory)
{
    const int pos = elementData(model, i);
    if (pos >= 0)
        data.setAt(pos + MemoryByte, memory & 0xFF);
}

int XS_Voice::elementWave(int i) const
{
    const int pos = elementData(model, i);
    // The wave number is the first two of the element's last four bytes, low byte first, so its
    // place moves with the element size.
    return pos >= 0 ? int(data.readValueR(pos + elementSize(model) - 4, 2)) : 0;
}

void XS_Voice::setElementWave(int i, int number)
{
    const int pos = elementData(model, i);
    if (pos < 0)
        return;
    const int wavePos = pos + elementSize(model) - 4;
    // Low byte first, as elementWave() reads it: 300 is 0x012C and is stored as 0x2C, 0x01.
    data.setAt(wavePos, number & 0xFF);
    data.setAt(wavePos + 1, (number >> 8) & 0xFF);
}

// Uses the layout of the model passed in, not the voice's own. An element that is switched off
// counts as playing nothing, whatever wave it still names.
int XS_Voice::elementWaveform(const QString& model, int i) const
{
    const int pos = hasData() ? elementData(model, i) : -1;
    if (pos < 0 || byteAt(data, pos + UsedByte) == 0)
        return 0;
    const int number = int(data.readValueR(pos + elementSize(model) - 4, 2));
    return waveformId(model, byteAt(data, pos + MemoryByte), number);
}

void XS_Voice::setElementWaveform(const QString& model, int i, int id)
{
    const int pos = hasData() ? elementData(model, i) : -1;
    if (pos < 0)
        return;
    // Only the switch is cleared; the wave memory and number stay in the data.
    if (id < 1) {
        data.setAt(pos + UsedByte, 0);
        return;
    }
    int memory = 0;
    int number = 0;
    waveformLocation(model, id, memory, number);
    // The switch is not touched here, so an element that was off stays off. An id outside the
    // model's ranges writes memory 0 and number 0.
    data.setAt(pos + MemoryByte, memory);
    const int wavePos = pos + elementSize(model) - 4;
    data.setAt(wavePos, number & 0xFF);
    data.setAt(wavePos + 1, (number >> 8) & 0xFF);
}

ints XS_Voice::waveforms(const QString& model) const
{
    ints ids;
    const int count = elementsInData(model);
    for (int i = 0; i < count; ++i) {
        const int id = elementWaveform(model, i);
        if (id != 0 && !ids.contains(id))
            ids.append(id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

void XS_Voice::updateWaveformInfo(const QString& model)
{
    // Cleared first, since the list is rebuilt in full; id 12 gives "0012-Waveform.wfm".
    rel_filenames.clear();
    for (int id : waveforms(model))
        rel_filenames.append(VarArgs::format(QStringLiteral("%04d-Waveform.wfm"), id));
}

void XS_Voice::remapWaveforms(const QString& model, const ints& oldIds, const ints& newIds)
{
    if (!hasData())
        return;
    const int count = elementsInData(model);
    for (int i = 0; i < count; ++i) {
        const int id = elementWaveform(model, i);
        if (id <= 0)
            continue;
        // Each element is visited once, so ids can be swapped: with old 3, 7 and new 7, 3, an
        // element on 3 goes to 7 and is not turned back. A new id below 1 switches the element
        // off.
        const qsizetype k = oldIds.indexOf(id);
        // A table whose new list is short has no new id for that entry.
        if (k >= 0 && k < newIds.size())
            setElementWaveform(model, i, newIds.at(k));
    }
    updateWaveformInfo(model);
}
