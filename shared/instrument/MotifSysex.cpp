/*
 * Splits the bytes of one message into kind, address and data range, and builds messages of the
 * four kinds from hex templates. analyse sets those fields, and the predicates, the name reader
 * and the parameter lookups rest on them. A lookup turns a parameter address into a block address
 * and an offset, helped by a table of the blocks that do not begin at a page start. The two
 * address functions at the end must agree with that table.
 */
#include "MotifSysex.h"
#include "Motif.h"

namespace {

// Bulk blocks that begin inside a 256-byte page: first address, length.
struct InnerBlock {
    unsigned int first;
    unsigned int length;
};

// The list is built once, on first use. Its loops step one page per voice element or drum key, so
// the last key, 72, gives 0x474820.
const QList<InnerBlock>& innerBlocks()
{
    static const QList<InnerBlock> blocks = [] {
        QList<InnerBlock> b;
        b.append({0x400040, 4});
        for (unsigned e = 0; e < 4; ++e)
            b.append({0x410020 + 0x100 * e, 30});
        for (unsigned e = 0; e < 4; ++e)
            b.append({0x440040 + 0x100 * e, 8});
        for (unsigned e = 0; e < 4; ++e)
            b.append({0x440050 + 0x100 * e, 4});
        b.append({0x460040, 4});
        for (unsigned k = 0; k < 73; ++k)
            b.append({0x470020 + 0x100 * k, 12});
        return b;
    }();
    return blocks;
}

bool isEffectTypeAddress(unsigned int a)
{
    return a == 0x002100 || a == 0x301100 || a == 0x361100;
}

} // namespace

MotifSysex::~MotifSysex() = default;

MotifSysex MotifSysex::fromBytes(const QByteArray& bytes)
{
    MotifSysex m;
    m.setBytes(bytes);
    return m;
}

MotifSysex MotifSysex::fromString(const QString& hex)
{
    MotifSysex m;
    // The qualified name is needed: the static fromString of this class hides the inherited one,
    // so a plain call would call itself without end.
    m.Buffer::fromString(hex);
    return m;
}

QString MotifSysex::modelId() const
{
    return QStringLiteral("7F 00");
}

void MotifSysex::analyse()
{
    if (!isSysex() || at(1) != 0x43)
        return;
    // The mask drops the low four bits, the n of the layouts, so messages with any n are accepted.
    const int kind = at(2) & 0x70;
    const int n = size();
    auto address = [this](int i) { return (unsigned(at(i)) << 16) | (unsigned(at(i + 1)) << 8) | unsigned(at(i + 2)); };
    switch (kind) {
    case BulkDump:
        if (n < MinBulkDumpSize)
            return;
        // Ten bytes precede the data and two follow it, the checksum and F7, so a 12-byte message
        // has no data. The last argument, 5, is where the byte count begins.
        setFields(kind, address(7), 10, n - 12, 5);
        break;
    case ParameterChange:
        if (n < MinShortSize)
            return;
        // Eight bytes precede the data and only F7 follows: a 10-byte message carries one data
        // byte.
        setFields(kind, address(5), 8, n - 9, -1);
        break;
    case BulkRequest:
    case ParameterRequest:
        if (n < MinShortSize)
            return;
        setFields(kind, address(5), -1, 0, -1);
        break;
    default:
        return;
    }
}

bool MotifSysex::isValid() const
{
    if (!Sysex::isValid())
        return false;
    if (m_kind == BulkDump) {
        // The byte count must match the data the message carries.
        const int count = (at(5) << 7) | at(6);
        // The count is two 7-bit groups: bytes 1 and 2 mean 1 * 128 + 2 = 130 data bytes.
        return count == m_dataSize;
    }
    return true;
}

// Only the address is tested, not the kind, so a request made by prepareBulkRequest answers true
// as well.
bool MotifSysex::isHeader() const
{
    return (m_address & 0xFF0000) == 0x0E0000;
}

bool MotifSysex::isFooter() const
{
    return (m_address & 0xFF0000) == 0x0F0000;
}

// 0x330000 is missing from hasCategory, so readName returns its name without a category prefix.
bool MotifSysex::hasName() const
{
    return hasData() && (m_address == 0x407000 || m_address == 0x467000 || m_address == 0x300000 || m_address == 0x330000);
}

bool MotifSysex::hasCategory() const
{
    return m_address == 0x300000 || m_address == 0x407000 || m_address == 0x467000;
}

bool MotifSysex::hasData() const
{
    if (m_kind == BulkDump)
        return true;
    return m_kind == ParameterChange && m_dataSize > 0;
}

QString MotifSysex::readName(MidiDevice* device) const
{
    if (size() <= 12)
        return QString();
    const QString name = readDataText(0, 10);
    // The category prefix only when the message really holds byte 12.
    if (hasCategory() && m_dataSize > 12) {
        if (auto* motif = dynamic_cast<Motif*>(device))
            return motif->printCategory(dataAt(12) & 0xFF) + u':' + name;
    }
    return name;
}

void MotifSysex::setAddress(unsigned int newAddress)
{
    // Only a complete bulk dump moves, and only to an address of three
    // 7-bit bytes.
    if (!isValid() || m_kind != BulkDump || newAddress == m_address || (newAddress & 0xFF808080u) != 0)
        return;
    setAt(7, int(newAddress >> 16));
    setAt(8, int(newAddress >> 8));
    setAt(9, int(newAddress));
    // The address bytes have changed, so the checksum is renewed before onNewData is called.
    updateChecksum();
    onNewData();
}

// Inner blocks are tried first, then the whole page. 0x410125 lies in the 30 bytes from 0x410120
// and gives offset 5; 0x41013E is just past them and gives base 0x410100, offset 62. A base of 0
// can mean "not found" because no listed block begins there.
unsigned int MotifSysex::getBulkBaseAndOffset(unsigned int a, unsigned int& base, unsigned int& offset) const
{
    base = 0;
    offset = 0;
    for (const InnerBlock& b : innerBlocks()) {
        if (a >= b.first && a < b.first + b.length) {
            base = b.first;
            break;
        }
    }
    if (base) {
        offset = (a & 0xFF) - (base & 0xFF);
    } else {
        base = a & 0xFFFF00;
        offset = a & 0xFF;
    }
    return offset;
}

int MotifSysex::getParameterPos(MidiParam param) const
{
    if (m_kind == BulkDump) {
        unsigned int base = 0, offset = 0;
        getBulkBaseAndOffset(param.address(), base, offset);
        // The base must be this message's own address: the dump at 0x410100 gives -1 for 0x410125,
        // which belongs to the block at 0x410120.
        return base == m_address && int(offset) < m_dataSize ? int(offset) : -1;
    }
    if (m_kind == ParameterChange)
        return param.address() == m_address ? 0 : -1;
    return -1;
}

int MotifSysex::getParameterData(const MidiParam& param) const
{
    // The two-byte effect types: MSB and LSB as 7-bit groups, the encoding of
    // the data table's rows and of paramChange.
    if (m_kind == ParameterChange && isEffectTypeAddress(param.address())) {
        const int p = getParameterPos(param);
        if (p < 0 || p + 1 >= m_dataSize)
            return -1;
        // Data bytes 2 and 5 give 2 * 128 + 5 = 261.
        return ((dataAt(p) & 0x7F) << 7) + (dataAt(p + 1) & 0x7F);
    }
    return Sysex::getParameterData(param);
}

QString MotifSysex::printAnalysis() const
{
    switch (m_kind) {
    case BulkDump:
        return VarArgs::format(QStringLiteral("BULK DUMP: %06X : %s"), m_address, dataToString());
    case ParameterChange:
        return VarArgs::format(QStringLiteral("PARAM CHANGE: %06X : %s"), m_address, dataToString());
    case BulkRequest:
        return VarArgs::format(QStringLiteral("BULK REQUEST: %06X"), m_address);
    case ParameterRequest:
        return VarArgs::format(QStringLiteral("PARAM REQUEST : %06X"), m_address);
    default:
        return QStringLiteral("invalid");
    }
}

void MotifSysex::prepareBulkRequest(unsigned int bankCode)
{
    Buffer::fromString(FormatSysex(QStringLiteral("F0 43 20 %M %A3 F7"), modelId(), 0x0E0000u + bankCode));
}

void MotifSysex::prepareBulkDump(unsigned int address, const QString& hexData)
{
    // #2 stands where the layout has the two count bytes and *5 where it has the checksum. Empty
    // hexData leaves a message without data, as headers and footers need.
    Buffer::fromString(FormatSysex(QStringLiteral("F0 43 00 %M #2 %A3 %D *5 F7"), modelId(), address, hexData));
}

// bankCode must stay below 0x10000, or it spills into the top address byte that isHeader and
// isFooter test: 0x0E0000 + 0x10000 is already a footer address.
void MotifSysex::prepareBulkHeader(unsigned int bankCode)
{
    prepareBulkDump(0x0E0000 + bankCode, QString());
}

void MotifSysex::prepareBulkFooter(unsigned int bankCode)
{
    prepareBulkDump(0x0F0000 + bankCode, QString());
}

void MotifSysex::prepareParameterChange(MidiParam param, int value)
{
    if (!param.hasAddress()) {
        reset();
        return;
    }
    Buffer::fromString(FormatSysex(QStringLiteral("F0 43 10 %M %A3 %D F7"), modelId(), param.address(), param.printMidiBytes(value)));
}

void MotifSysex::prepareParameterRequest(MidiParam param)
{
    if (!param.hasAddress()) {
        reset();
        return;
    }
    Buffer::fromString(FormatSysex(QStringLiteral("F0 43 30 %M %A3 F7"), modelId(), param.address()));
}

// Element 2, kind 1 gives 0x410220. Kinds 1, 5 and 6 begin inside a page and must match
// innerBlocks. The element is not range-checked, and an unknown kind returns only the page offset.
int VOICE_ELM_PART(int element, int blockKind)
{
    const int e = 0x100 * element;
    switch (blockKind) {
    case 0: return 0x410000 + e;
    case 1: return 0x410020 + e;
    case 2: return 0x420000 + e;
    case 3: return 0x430000 + e;
    case 4: return 0x440000 + e;
    case 5: return 0x440040 + e;
    case 6: return 0x440050 + e;
    default: return e;
    }
}

// Kind 1 is the one listed in innerBlocks. Only the kind is checked, so the caller must keep
// keyIndex within range.
int DRUM_KEY_PART(int keyIndex, int blockKind)
{
    const int k = 0x100 * keyIndex;
    switch (blockKind) {
    case 0: return 0x470000 + k;
    case 1: return 0x470020 + k;
    case 2: return 0x480000 + k;
    case 3: return 0x490000 + k;
    case 4: return 0x4A0000 + k;
    default: return -1;
    }
}
