/*
 * Appends each field at the end and returns the builder, so calls can be chained and their order
 * is the order of the bytes.
 */
#pragma once

#include <QByteArray>
#include <QString>

// Builds YSFC bytes by hand, apart from the archive under test: plain
// integers big-endian, R integers little-endian, fixed texts NUL-padded,
// free texts NUL-terminated.
class YsfcBytes
{
public:
    YsfcBytes& u32(quint32 v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            m_bytes.append(char(v >> shift));
        return *this;
    }
    YsfcBytes& u8(quint8 v)
    {
        m_bytes.append(char(v));
        return *this;
    }
    YsfcBytes& fixed(const char* text, int width)
    {
        QByteArray t(text);
        // The width must be at least the length of the text; nothing here cuts a longer one.
        t.append(QByteArray(width - t.size(), '\0'));
        m_bytes.append(t);
        return *this;
    }
    YsfcBytes& raw(const QByteArray& bytes)
    {
        m_bytes.append(bytes);
        return *this;
    }
    YsfcBytes& text(const char* text)
    {
        m_bytes.append(text);
        m_bytes.append('\0');
        return *this;
    }
    YsfcBytes& header(const char* version, quint32 chunkCount)
    {
        // The size field counts 8 bytes per chunk, so 3 chunks give 24. With the 0xFF filler the
        // header takes 16 + 16 + 4 + 28 = 64 bytes.
        fixed("YAMAHA-YSFC", 16).fixed(version, 16).u32(8 * chunkCount);
        m_bytes.append(QByteArray(28, char(0xFF)));
        return *this;
    }
    int size() const { return int(m_bytes.size()); }
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};
