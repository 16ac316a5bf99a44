#pragma once

#include <QByteArray>
#include <QString>
#include <QList>
#include <memory>

class QIODevice;
class QFile;
class Buffer;

// A binary stream over a file or a device, for reading or writing.
//
// Two integer families with opposite byte orders: the plain operations
// (readUINT, readInt, readWORD, ...) are big-endian, the ones ending in R
// (readValueR, writeValueR) little-endian.
//
// Reading past the end never reads undefined memory: the read gives zero
// (or the bytes that were there), and the archive remembers that it ran
// short (ok() turns false, and stays false).
class Archive
{
public:
    enum Mode { Load, Store };

    // Stores into memory (see bytes() and writeFile()).
    Archive();
    // Works on a device that the caller keeps open and owns.
    Archive(QIODevice* device, Mode mode);
    // Reads from a byte array held by the archive.
    explicit Archive(const QByteArray& bytes);
    // Opens a file: Load reads it, Store writes a temporary file that
    // close() renames into place (an unfinished store leaves the old file).
    Archive(const QString& path, Mode mode);
    ~Archive();

    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    bool isOpen() const;
    bool isLoading() const { return m_mode == Load; }
    bool isStoring() const { return m_mode == Store; }
    // False once a read ran past the end or a write failed.
    bool ok() const { return m_ok; }
    QString errorString() const { return m_error; }
    void setError(const QString& text);

    qint64 pos() const;
    qint64 size() const;
    qint64 remaining() const { return size() - pos(); }
    bool atEnd() const { return pos() >= size(); }
    bool eof() const { return atEnd(); }
    // True once the position is at or past position.
    bool reached(qint64 position) const { return pos() >= position; }
    bool seek(qint64 pos);
    bool skip(qint64 count);

    // Plain family, big-endian.
    quint8 readBYTE();
    quint16 readWORD();
    quint32 readUINT();
    qint32 readInt();
    void writeBYTE(quint8 v);
    void writeWORD(quint16 v);
    void writeUINT(quint32 v);
    void writeInt(qint32 v);

    // R family, little-endian, size 1 to 4 bytes.
    quint32 readValueR(int size);
    void writeValueR(quint32 v, int size);

    // A fixed-width text of n bytes: ends at the first NUL, without the
    // 0xFF bytes that pad it at its end; keeps every other byte (leading
    // blanks included), Latin-1.
    QString readText(int n);
    // Writes text into n bytes, padded with NULs (cut at n).
    void writeText(const QString& text, int n);

    // A self-delimiting text: Latin-1 bytes ended by a NUL. A read stops at
    // the end of the stream (and ok() turns false) when the NUL is missing.
    Archive& operator<<(const QString& text);
    Archive& operator>>(QString& text);

    // A variable-length quantity as in Standard MIDI Files: seven bits a
    // byte, most significant first, the high bit set on all but the last;
    // at most four bytes, so 0 to 0x0FFFFFFF. Anything else is an error.
    qint32 readVarLength();
    void writeVarLength(qint32 v);

    // Up to n bytes; fewer (and ok() false) when the stream ends first.
    QByteArray readBytes(qint64 n);
    // Reads n bytes into out; zeros what the stream cannot give, and ok()
    // turns false.
    bool read(char* out, qint64 n) { return readRaw(out, n); }
    void writeBytes(const QByteArray& bytes);

    // Fills the buffer's current size; a short read sets ok() false.
    Archive& operator>>(Buffer& buffer);
    // Writes the buffer's bytes, nothing else.
    Archive& operator<<(const Buffer& buffer);

    // A four-byte placeholder whose final value is the number of bytes
    // written after it up to the matching putSize(); such sizes nest.
    void willPutSize();
    void putSize();

    // Finishes a store (renames the temporary file into place) or ends a
    // load. Gives false when the store failed; the old file is then kept.
    bool close();
    // Gives up a store: the target file is left as it was.
    void cancel();

    // Creates a new file only the user can read and write, with an
    // unpredictable name starting with prefix in the system's temporary
    // folder, kept open for writing. Gives its path, or an empty text.
    QString openTempFile(const QString& prefix);
    // Writes everything stored in memory so far to path, through a
    // temporary file renamed into place. Gives false on failure.
    bool writeFile(const QString& path);
    // What a memory archive holds.
    QByteArray bytes() const;

private:
    bool readRaw(char* out, qint64 n);
    void writeRaw(const char* in, qint64 n);
    // Reads the next piece of the stream into the window; false at its end.
    bool fillWindow();

    // A load from a file or memory of the archive's own reads through a
    // window of the stream: a library is millions of small reads, and each
    // of the device's own costs far more than a copy. The device stands at
    // the window's end.
    static constexpr qsizetype WindowSize = 64 * 1024;
    bool m_windowed = false;
    QByteArray m_window;
    qint64 m_windowStart = 0;
    qsizetype m_windowPos = 0;

    Mode m_mode;
    QIODevice* m_device = nullptr;
    std::unique_ptr<QIODevice> m_owned;
    bool m_ok = true;
    QString m_error;
    // The size of a file being loaded: asking the file costs a system call.
    qint64 m_loadSize = -1;
    QList<qint64> m_sizeMarks;
};
