#pragma once

#include <QByteArray>
#include <QString>

// A byte buffer. Subclasses that parse their bytes (SysEx messages) are told
// of every wholesale change through onNewData().
class Buffer
{
public:
    Buffer() = default;
    explicit Buffer(const QByteArray& bytes);
    Buffer(const Buffer& other);
    Buffer& operator=(const Buffer& other);
    virtual ~Buffer();

    int size() const { return int(m_bytes.size()); }
    bool isEmpty() const { return m_bytes.isEmpty(); }

    // Byte i as 0-255, or -1 when i lies outside the buffer.
    int at(int i) const;
    // Writes byte i; does nothing outside the buffer.
    void setAt(int i, int value);

    const QByteArray& bytes() const { return m_bytes; }
    const unsigned char* constData() const { return reinterpret_cast<const unsigned char*>(m_bytes.constData()); }

    // Replaces the bytes.
    void setBytes(const QByteArray& bytes);
    // Replaces the bytes by length bytes of source from offset (-1: to the end).
    void copy(const Buffer& source, int offset = 0, int length = -1);
    // Empties the buffer.
    void reset();
    // Resizes, new bytes zero.
    void resize(int size);
    void append(const QByteArray& bytes);

    // Replaces the bytes by those of a text of two-digit hexadecimal bytes
    // separated by blanks ("F0 43 7F"). Gives false, and leaves the buffer
    // empty, when the text holds anything else.
    bool fromString(const QString& hex);
    // length bytes from the start (-1: all) as upper-case two-digit
    // hexadecimal numbers separated by single blanks, no trailing blank.
    QString toString(int length = -1) const;
    static QString toHex(const QByteArray& bytes, int length = -1);
    static bool parseHex(const QString& hex, QByteArray& out);

    // The text at pos of length bytes (-1: to the end), ended early by a
    // NUL, Latin-1; only the bytes inside the buffer are read.
    QString readText(int pos, int length = -1) const;
    // Writes text into width bytes at pos, padded with NULs and cut at
    // width; bytes outside the buffer are left out.
    void writeText(int pos, const QString& text, int width);

    // Unsigned big-endian value of size bytes at pos; 0 past the end.
    quint32 readValue(int pos, int size) const;
    // The same, little-endian.
    quint32 readValueR(int pos, int size) const;

    bool operator==(const Buffer& other) const { return m_bytes == other.m_bytes; }

protected:
    // Called after the bytes were replaced as a whole.
    virtual void onNewData() {}
    QByteArray m_bytes;
};
