/*
 * Checks, reads and edits one SysEx message, kept as raw bytes plus a few fields that say what
 * kind it is and where its address, data and checksum lie. New bytes clear the fields and are then
 * analysed; the reading and copying methods go by the fields, not by the format itself. Methods
 * that change the data of a bulk dump bring its checksum up to date before they return.
 * FormatSysex() stands apart: it builds a message as hex text from a template and uses none of the
 * fields.
 */
#include "Sysex.h"

#include <QStringList>
#include <cstring>

Sysex::~Sysex() = default;

void Sysex::onNewData()
{
    // Fields never describe bytes they were not parsed from.
    setFields(Unparsed, 0, -1, 0, -1);
    analyse();
}

// Nothing is checked here: the caller must give a data range that lies inside the message, since
// dataAt() and setDataAt() test only against these fields. An offset of -1 means no data, a
// checksumFrom of -1 no checksum.
void Sysex::setFields(int kind, unsigned int address, int dataOffset, int dataSize, int checksumFrom)
{
    m_kind = kind;
    m_address = address;
    m_dataOffset = dataOffset;
    m_dataSize = dataSize;
    m_checksumFrom = checksumFrom;
}

bool Sysex::isSysex() const
{
    return isSysex(m_bytes.constData(), m_bytes.size());
}

bool Sysex::isSysex(const char* bytes, qsizetype size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    // The size is tested first, so empty input is never read. F0 F7 with nothing between passes.
    if (size < 2 || p[0] != 0xF0 || p[size - 1] != 0xF7)
        return false;
    // Eight bytes a step: a library holds millions of them.
    qsizetype i = 1;
    // Only the bytes between F0 and F7 are tested, so a step must end before the last byte. With
    // 12 bytes, one step covers 1 to 8 and the loop below takes 9 and 10.
    for (; i + 8 <= size - 1; i += 8) {
        quint64 word;
        // Copied because p + i need not be aligned for a 64-bit read. The mask holds the top bit
        // of each byte, so byte order does not matter.
        std::memcpy(&word, p + i, 8);
        if (word & 0x8080808080808080ull)
            return false;
    }
    for (; i < size - 1; ++i)
        if (p[i] & 0x80)
            return false;
    return true;
}

// The checksum sits just before the closing F7 and makes the low 7 bits of the sum zero. Covered
// bytes 40 30 20 (hex) add up to 144, so the result is 112, and 144 + 112 = 256. Gives -1 when the
// message has no checksum or is too short for one.
int Sysex::expectedChecksum() const
{
    if (m_kind != BulkDump || m_checksumFrom < 0 || size() < m_checksumFrom + 2)
        return -1;
    const unsigned char* p = constData();
    int sum = 0;
    for (int i = m_checksumFrom; i < size() - 2; ++i)
        sum += p[i];
    return (0 - sum) & 0x7F;
}

bool Sysex::isValid() const
{
    if (!isSysex() || !isParsed())
        return false;
    // A bulk dump without a checksum passes on its form alone.
    if (m_kind == BulkDump && m_checksumFrom >= 0)
        return expectedChecksum() == at(size() - 2);
    return true;
}

int Sysex::dataAt(int i) const
{
    if (i < 0 || i >= m_dataSize || m_dataOffset < 0)
        return -1;
    return at(m_dataOffset + i);
}

bool Sysex::setDataAt(int i, int value)
{
    if (i < 0 || i >= m_dataSize || m_dataOffset < 0)
        return false;
    // Cut to 7 bits, since a data byte with the top bit set would break the message: 200 is stored
    // as 72.
    setAt(m_dataOffset + i, value & 0x7F);
    if (m_kind == BulkDump)
        updateChecksum();
    return true;
}

// Stops at the first zero byte or at the end of the data, whichever comes first. Blanks used as
// padding stay in the text.
QString Sysex::readDataText(int offset, int length) const
{
    QString text;
    if (offset < 0)
        return text;
    const int end = qMin(m_dataSize, offset + qMax(0, length));
    for (int i = offset; i < end; ++i) {
        const int c = dataAt(i);
        if (c <= 0)
            break;
        text.append(QChar(c));
    }
    return text;
}

QByteArray Sysex::dataBytes() const
{
    if (m_dataOffset < 0 || m_dataSize <= 0)
        return {};
    return m_bytes.mid(m_dataOffset, m_dataSize);
}

QString Sysex::dataToString() const
{
    return Buffer::toHex(dataBytes());
}

void Sysex::updateChecksum()
{
    const int cs = expectedChecksum();
    if (cs >= 0)
        setAt(size() - 2, cs);
}

// Copies only between messages of the same kind and address, and only as far as both hold data; a
// negative count means up to the end. With 40 bytes here, 30 in the source and offset 10, 20 bytes
// are copied. Gives false when nothing was copied.
bool Sysex::copyData(const Sysex& source, int offset, int count)
{
    if (!isParsed() || source.kind() != m_kind || source.address() != m_address)
        return false;
    if (offset < 0)
        offset = 0;
    int n = qMin(m_dataSize, source.dataSize()) - offset;
    if (count >= 0)
        n = qMin(n, count);
    if (n <= 0)
        return false;
    // Written with setAt() and not setDataAt(), so that the checksum is worked out once at the end
    // and not for each byte.
    for (int i = 0; i < n; ++i)
        setAt(m_dataOffset + offset + i, source.dataAt(offset + i) & 0x7F);
    if (m_kind == BulkDump)
        updateChecksum();
    return true;
}

// Tokens are split at blanks. %M and %D insert the next argument as hex bytes, %A an address; #
// reserves room for the count of the %D bytes, * for a checksum, and anything else must be one hex
// byte. Unreadable hex gives an empty string.
QString Sysex::FormatSysex(const QString& tmpl, const VarArgs& args)
{
    QByteArray out;
    int next = 0;
    int countPos = -1;
    int dataBytes = 0;
    QList<QPair<int, int>> checksums; // position, first byte covered
    const QStringList tokens = tmpl.split(u' ', Qt::SkipEmptyParts);
    for (const QString& token : tokens) {
        if (token == QLatin1String("%M") || token == QLatin1String("%D")) {
            QByteArray bytes;
            if (!Buffer::parseHex(next < args.size() ? args.at(next).toString() : QString(), bytes))
                return QString();
            ++next;
            if (token == QLatin1String("%D"))
                dataBytes += int(bytes.size());
            out.append(bytes);
        } else if (token.startsWith(QLatin1String("%A"))) {
            const int n = qBound(1, token.mid(2).toInt(), 4);
            const unsigned int a = next < args.size() ? args.at(next).toUInt() : 0;
            ++next;
            // An address keeps one 7-bit value in each of its bytes, so it is taken apart in steps
            // of 8 bits: %A3 with 0x123456 gives 12 34 56.
            for (int i = n - 1; i >= 0; --i)
                out.append(char((a >> (8 * i)) & 0x7F));
        } else if (token.startsWith(u'#')) {
            countPos = int(out.size());
            out.append(QByteArray(qBound(1, token.mid(1).toInt(), 4), '\0'));
        } else if (token.startsWith(u'*')) {
            // The number after * is a position in the output bytes, from 0, not a token number.
            checksums.append({int(out.size()), token.mid(1).toInt()});
            out.append('\0');
        } else {
            bool ok = false;
            const uint b = token.toUInt(&ok, 16);
            if (!ok || b > 0xFF)
                return QString();
            out.append(char(b));
        }
    }
    if (countPos >= 0) {
        // The count is 7-bit groups, high first, over the placeholder's width.
        int width = 0;
        for (const QString& token : tokens)
            if (token.startsWith(u'#'))
                width = qBound(1, token.mid(1).toInt(), 4);
        // 200 data bytes over a width of 2 give 01 48 (hex), as 1 × 128 + 72. A count too large
        // for the width loses its high part.
        int v = dataBytes;
        for (int i = width - 1; i >= 0; --i) {
            out[countPos + i] = char(v & 0x7F);
            v >>= 7;
        }
    }
    // Done after the count is filled in, because a checksum may cover it. Several checksums are
    // worked out in template order, so a later one can cover an earlier one.
    for (const auto& [pos, from] : checksums) {
        int sum = 0;
        for (int i = from; i < pos; ++i)
            sum += static_cast<unsigned char>(out.at(i));
        out[pos] = char((0 - sum) & 0x7F);
    }
    return Buffer::toHex(out);
}

QString Sysex::readName(MidiDevice*) const
{
    return QString();
}

void Sysex::setAddress(unsigned int) {}

// Gives the parameter's index within the data, not within the message, or -1 when it is not here.
// A parameter change holds just the one parameter at its own address; a bulk dump holds those
// whose address shares its base and whose offset lies within the data.
int Sysex::getParameterPos(MidiParam param) const
{
    if (!param.hasAddress())
        return -1;
    if (m_kind == ParameterChange)
        return param.address() == m_address ? 0 : -1;
    if (m_kind == BulkDump) {
        unsigned int base = 0, offset = 0;
        getBulkBaseAndOffset(param.address(), base, offset);
        if (base == m_address && int(offset) < m_dataSize)
            return int(offset);
    }
    return -1;
}

unsigned int Sysex::getBulkBaseAndOffset(unsigned int address, unsigned int& base, unsigned int& offset) const
{
    // The low byte is the offset into a block: 0x300105 gives base 0x300100 and offset 5. A dump
    // is therefore found only if its own address ends in 00.
    base = address & 0xFFFF00u;
    offset = address & 0xFFu;
    return offset;
}

int Sysex::getParameterData(const MidiParam& param) const
{
    const int p = getParameterPos(param);
    if (p < 0)
        return -1;
    const int n = qMax(1, param.size());
    // A parameter cut off by the end of the data counts as missing: two bytes wanted at index 9 of
    // 10 give -1.
    if (m_dataSize - p < n)
        return -1;
    return param.valueOfBytes(constData() + m_dataOffset + p, n);
}

QString Sysex::printAnalysis() const
{
    return toString();
}

// Builds no request here, only resets the message, as prepareParameterChange() does too.
void Sysex::prepareParameterRequest(MidiParam)
{
    reset();
}

void Sysex::prepareParameterChange(MidiParam, int)
{
    reset();
}
