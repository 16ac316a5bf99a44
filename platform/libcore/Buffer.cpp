/*
 * Holds a byte array and gives bounds-checked access to it by single byte, integer of either byte
 * order, Latin-1 text and hexadecimal text. Assignment and the operations that replace, resize or
 * append bytes end in onNewData(), so that a subclass can parse them again; setAt() and
 * writeText() change bytes in place without that call. Reads outside the array give -1, zeros or
 * an empty text, and writes there are dropped.
 */
#include "Buffer.h"

// Does not call onNewData(): inside a base constructor the call would reach Buffer's own empty
// version, not the subclass's.
Buffer::Buffer(const QByteArray& bytes) : m_bytes(bytes) {}

// Copies take the bytes only; a subclass's copy constructor parses them again.
Buffer::Buffer(const Buffer& other) : m_bytes(other.m_bytes) {}

Buffer& Buffer::operator=(const Buffer& other)
{
    if (this != &other) {
        m_bytes = other.m_bytes;
        onNewData();
    }
    return *this;
}

Buffer::~Buffer() = default;

int Buffer::at(int i) const
{
    if (i < 0 || i >= m_bytes.size())
        return -1;
    return static_cast<unsigned char>(m_bytes.at(i));
}

void Buffer::setAt(int i, int value)
{
    if (i < 0 || i >= m_bytes.size())
        return;
    m_bytes[i] = char(value & 0xFF);
}

void Buffer::setBytes(const QByteArray& bytes)
{
    m_bytes = bytes;
    onNewData();
}

void Buffer::copy(const Buffer& source, int offset, int length)
{
    const QByteArray& src = source.m_bytes;
    // A bad offset becomes the end of the source, so the result is empty rather than the whole
    // source.
    if (offset < 0 || offset > src.size())
        offset = int(src.size());
    // With 10 source bytes, offset 8 and length 5, the length is cut to 2.
    if (length < 0 || offset + length > src.size())
        length = int(src.size()) - offset;
    m_bytes = src.mid(offset, length);
    onNewData();
}

void Buffer::reset()
{
    m_bytes.clear();
    onNewData();
}

void Buffer::resize(int size)
{
    const int old = int(m_bytes.size());
    m_bytes.resize(qMax(0, size));
    for (int i = old; i < m_bytes.size(); ++i)
        m_bytes[i] = 0;
    onNewData();
}

void Buffer::append(const QByteArray& bytes)
{
    m_bytes.append(bytes);
    onNewData();
}

bool Buffer::parseHex(const QString& hex, QByteArray& out)
{
    out.clear();
    out.reserve(hex.size() / 3 + 1);
    int digits = 0;
    int value = 0;
    for (QChar c : hex) {
        int d;
        if (c >= u'0' && c <= u'9')
            d = c.unicode() - '0';
        else if (c >= u'A' && c <= u'F')
            d = c.unicode() - 'A' + 10;
        else if (c >= u'a' && c <= u'f')
            d = c.unicode() - 'a' + 10;
        else if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
            // A blank may not split a byte: "F 0" is refused. Blanks between bytes are optional,
            // so "F043" gives two bytes.
            if (digits == 1)
                return false;
            continue;
        } else
            return false;
        value = value * 16 + d;
        if (++digits == 2) {
            out.append(char(value));
            digits = 0;
            value = 0;
        }
    }
    // A lone last digit fails, with the complete bytes before it still in out. An empty text
    // succeeds with no bytes.
    return digits == 0;
}

bool Buffer::fromString(const QString& hex)
{
    QByteArray bytes;
    const bool ok = parseHex(hex, bytes);
    m_bytes = ok ? bytes : QByteArray();
    onNewData();
    return ok;
}

QString Buffer::toHex(const QByteArray& bytes, int length)
{
    static const char digits[] = "0123456789ABCDEF";
    if (length < 0 || length > bytes.size())
        length = int(bytes.size());
    QString text;
    text.reserve(length * 3);
    for (int i = 0; i < length; ++i) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        if (i)
            text.append(u' ');
        text.append(QChar(digits[b >> 4]));
        text.append(QChar(digits[b & 0xF]));
    }
    return text;
}

QString Buffer::toString(int length) const
{
    return toHex(m_bytes, length);
}

quint32 Buffer::readValue(int pos, int size) const
{
    quint32 v = 0;
    // at() gives -1 outside the buffer, which qMax() turns into 0: size 3 at a final 12 34 gives
    // 0x123400.
    for (int i = 0; i < size; ++i)
        v = (v << 8) | quint32(qMax(0, at(pos + i)));
    return v;
}

quint32 Buffer::readValueR(int pos, int size) const
{
    quint32 v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | quint32(qMax(0, at(pos + i)));
    return v;
}

QString Buffer::readText(int pos, int length) const
{
    if (pos < 0 || pos >= m_bytes.size())
        return {};
    QByteArray raw = m_bytes.mid(pos, length < 0 ? -1 : length);
    const qsizetype nul = raw.indexOf('\0');
    if (nul >= 0)
        raw.truncate(nul);
    return QString::fromLatin1(raw);
}

void Buffer::writeText(int pos, const QString& text, int width)
{
    const QByteArray raw = text.toLatin1();
    // Bytes outside are skipped one by one, so a negative pos still writes the part that fits: pos
    // -2 and width 5 put characters 2 to 4 into bytes 0 to 2.
    for (int i = 0; i < width; ++i) {
        const int at = pos + i;
        if (at < 0 || at >= m_bytes.size())
            continue;
        m_bytes[at] = i < raw.size() ? raw.at(i) : '\0';
    }
}
