/*
 * Reads and writes binary data over one QIODevice: a memory buffer, a file or a stream of the
 * caller. The typed readers and writers end in readRaw() and writeRaw(). The first failure sticks:
 * later reads give zeros and later writes do nothing, so a caller can run a whole sequence and
 * test the outcome once. Loads from a path or from bytes go through a read window, while a store
 * to a path reaches its target only when close() commits it.
 */
#include "Archive.h"
#include "Buffer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cstring>

Archive::Archive() : m_mode(Store)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->open(QIODevice::ReadWrite);
    m_device = buffer.get();
    m_owned = std::move(buffer);
}

// The device stays the caller's: m_owned is left empty, so close() and cancel() do not close it.
Archive::Archive(QIODevice* device, Mode mode) : m_mode(mode), m_device(device)
{
    if (!m_device || !m_device->isOpen())
        setError(QStringLiteral("The stream is not open"));
}

Archive::Archive(const QByteArray& bytes) : m_mode(Load)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    m_device = buffer.get();
    m_owned = std::move(buffer);
    m_loadSize = bytes.size();
    m_windowed = true;
}

Archive::Archive(const QString& path, Mode mode) : m_mode(mode)
{
    if (mode == Load) {
        auto file = std::make_unique<QFile>(path);
        // The read window does the buffering, so QFile is opened without its own.
        if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            setError(file->errorString());
            return;
        }
        m_loadSize = file->size();
        m_device = file.get();
        m_owned = std::move(file);
        m_windowed = true;
    } else {
        // QSaveFile writes to a temporary file and replaces the target on commit, so a failed
        // store does not damage an existing file.
        auto file = std::make_unique<QSaveFile>(path);
        if (!file->open(QIODevice::WriteOnly)) {
            setError(file->errorString());
            return;
        }
        m_device = file.get();
        m_owned = std::move(file);
    }
}

Archive::~Archive()
{
    // A store that was never closed is abandoned: the target file stays as it was.
    if (auto* save = qobject_cast<QSaveFile*>(m_owned.get()))
        save->cancelWriting();
}

bool Archive::isOpen() const
{
    return m_device && m_device->isOpen();
}

void Archive::setError(const QString& text)
{
    // Only the first text is kept, since later errors are usually consequences of it.
    if (m_ok)
        m_error = text;
    m_ok = false;
}

qint64 Archive::pos() const
{
    // The device itself stands at the end of the window, ahead of what the caller has read, so its
    // own position would be too high.
    if (m_windowed)
        return m_windowStart + m_windowPos;
    return m_device ? m_device->pos() : 0;
}

qint64 Archive::size() const
{
    if (m_loadSize >= 0)
        return m_loadSize;
    return m_device ? m_device->size() : 0;
}

bool Archive::seek(qint64 pos)
{
    // A load may seek to the end but not beyond it. A refused seek marks the archive as failed, so
    // later reads give zeros.
    if (!m_device || pos < 0 || (m_mode == Load && pos > size())) {
        setError(QStringLiteral("Seek outside the file"));
        return false;
    }
    if (m_windowed) {
        // Inside the window, or just at its end, only the index moves and the device is not
        // touched.
        if (pos >= m_windowStart && pos <= m_windowStart + m_window.size()) {
            m_windowPos = qsizetype(pos - m_windowStart);
            return true;
        }
        if (!m_device->seek(pos))
            return false;
        // The emptied window starts at the new position, which keeps pos() right and makes the
        // next read fetch from there.
        m_window.resize(0);
        m_windowPos = 0;
        m_windowStart = pos;
        return true;
    }
    return m_device->seek(pos);
}

bool Archive::skip(qint64 count)
{
    return seek(pos() + count);
}

// Fills all n bytes of out whatever happens: what could not be read becomes zero, so callers may
// pass uninitialised memory. A read can span windows: with 30 bytes left and 100 wanted, it copies
// 30, then gets the other 70 from the next window, or directly if 70 reaches WindowSize.
bool Archive::readRaw(char* out, qint64 n)
{
    if (n <= 0)
        return true;
    qint64 got = 0;
    if (!m_device || !m_ok) {
        // Nothing more is read once the stream failed.
    } else if (!m_windowed) {
        got = qMax<qint64>(0, m_device->read(out, n));
    } else {
        while (got < n) {
            const qsizetype inWindow = m_window.size() - m_windowPos;
            if (inWindow > 0) {
                const qsizetype take = qsizetype(qMin<qint64>(inWindow, n - got));
                std::memcpy(out + got, m_window.constData() + m_windowPos, size_t(take));
                m_windowPos += take;
                got += take;
            } else if (n - got >= WindowSize) {
                // A large read goes straight to its target.
                const qint64 direct = qMax<qint64>(0, m_device->read(out + got, n - got));
                // The direct read began where the old window ended, so the new start is that end
                // plus the bytes read.
                m_windowStart += m_window.size() + direct;
                m_window.resize(0);
                m_windowPos = 0;
                got += direct;
                if (direct == 0)
                    break;
            } else if (!fillWindow()) {
                break;
            }
        }
    }
    if (got < n) {
        std::fill(out + got, out + n, 0);
        setError(QStringLiteral("Unexpected end of file"));
        return false;
    }
    return true;
}

// Call it only when the window is used up: it moves the start past the old content and would drop
// unread bytes. False means the device gave nothing more.
bool Archive::fillWindow()
{
    m_windowStart += m_window.size();
    m_window.resize(WindowSize);
    const qint64 got = m_device->read(m_window.data(), WindowSize);
    m_window.resize(qsizetype(qMax<qint64>(0, got)));
    m_windowPos = 0;
    return !m_window.isEmpty();
}

void Archive::writeRaw(const char* in, qint64 n)
{
    if (!m_device || !m_ok || n <= 0)
        return;
    // A short write counts as a failure, so a partly written value does not pass unnoticed.
    if (m_device->write(in, n) != n)
        setError(m_device->errorString());
}

quint8 Archive::readBYTE()
{
    char b = 0;
    readRaw(&b, 1);
    return quint8(b);
}

quint16 Archive::readWORD()
{
    unsigned char b[2];
    readRaw(reinterpret_cast<char*>(b), 2);
    // Numbers are stored high byte first: 0x01 0x02 gives 0x0102, or 258.
    return quint16((b[0] << 8) | b[1]);
}

quint32 Archive::readUINT()
{
    unsigned char b[4];
    readRaw(reinterpret_cast<char*>(b), 4);
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}

qint32 Archive::readInt()
{
    return qint32(readUINT());
}

void Archive::writeBYTE(quint8 v)
{
    const char b = char(v);
    writeRaw(&b, 1);
}

void Archive::writeWORD(quint16 v)
{
    const char b[2] = {char(v >> 8), char(v)};
    writeRaw(b, 2);
}

void Archive::writeUINT(quint32 v)
{
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    writeRaw(b, 4);
}

void Archive::writeInt(qint32 v)
{
    writeUINT(quint32(v));
}

// Reads a number stored low byte first, in 0 to 4 bytes. For size 2 the bytes 0x34 0x12 are taken
// from the last to the first and give 0x1234; size 0 gives 0.
quint32 Archive::readValueR(int size)
{
    size = qBound(0, size, 4);
    unsigned char b[4] = {0, 0, 0, 0};
    readRaw(reinterpret_cast<char*>(b), size);
    quint32 v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | b[i];
    return v;
}

void Archive::writeValueR(quint32 v, int size)
{
    size = qBound(0, size, 4);
    char b[4];
    // The low byte goes first, and bits above the given size are dropped.
    for (int i = 0; i < size; ++i)
        b[i] = char(v >> (8 * i));
    writeRaw(b, size);
}

QString Archive::readText(int n)
{
    // The whole field is consumed even when the text ends early, so the next read starts behind
    // it.
    QByteArray raw = readBytes(qMax(0, n));
    const qsizetype nul = raw.indexOf('\0');
    if (nul >= 0)
        raw.truncate(nul);
    // Files of other tools pad with 0xFF instead of NUL.
    while (raw.endsWith(char(0xFF)))
        raw.chop(1);
    return QString::fromLatin1(raw);
}

void Archive::writeText(const QString& text, int n)
{
    // The field is exactly n bytes: "Bass" in 6 gets two NULs, while a text of n or more
    // characters is cut and has no NUL.
    QByteArray raw = text.toLatin1().left(qMax(0, n));
    raw.append(QByteArray(qMax(0, n) - raw.size(), '\0'));
    writeRaw(raw.constData(), raw.size());
}

Archive& Archive::operator<<(const QString& text)
{
    QByteArray raw = text.toLatin1();
    // A NUL inside would end the text early on reading.
    raw.replace('\0', ' ');
    raw.append('\0');
    writeRaw(raw.constData(), raw.size());
    return *this;
}

Archive& Archive::operator>>(QString& text)
{
    QByteArray raw;
    text.clear();
    for (;;) {
        if (!m_ok || atEnd()) {
            setError(QStringLiteral("Unexpected end of file"));
            break;
        }
        // A failed read gives 0 and so ends the loop too; the text then holds the characters read
        // before the failure.
        const quint8 b = readBYTE();
        if (b == 0)
            break;
        raw.append(char(b));
    }
    text = QString::fromLatin1(raw);
    return *this;
}

qint32 Archive::readVarLength()
{
    qint32 v = 0;
    for (int i = 0; i < 4; ++i) {
        const quint8 b = readBYTE();
        if (!m_ok)
            return 0;
        // Each byte carries seven bits, the highest group first, and a set top bit announces
        // another byte: 0x81 0x48 gives 1 * 128 + 72 = 200.
        v = (v << 7) | (b & 0x7F);
        if (!(b & 0x80))
            return v;
    }
    setError(QStringLiteral("A variable-length number runs over four bytes"));
    return 0;
}

void Archive::writeVarLength(qint32 v)
{
    // Four groups of seven bits hold 28 bits, hence the limit.
    if (v < 0 || v > 0x0FFFFFFF) {
        setError(QStringLiteral("The number %1 does not fit a variable-length quantity").arg(v));
        return;
    }
    char b[4];
    int n = 0;
    // The array is filled from its end, as the low group comes last and has no top bit. For 200,
    // b[3] is 0x48 and b[2] is 0x81, and two bytes are written.
    b[3] = char(v & 0x7F);
    n = 1;
    for (v >>= 7; v > 0; v >>= 7)
        b[3 - n++] = char(0x80 | (v & 0x7F));
    writeRaw(b + 4 - n, n);
}

QByteArray Archive::readBytes(qint64 n)
{
    if (n <= 0)
        return {};
    // Never allocate more than the stream can give.
    const qint64 avail = qMax<qint64>(0, remaining());
    const qint64 take = qMin(n, avail);
    QByteArray out(take, '\0');
    if (take > 0 && m_ok)
        readRaw(out.data(), take);
    if (take < n)
        setError(QStringLiteral("Unexpected end of file"));
    return out;
}

void Archive::writeBytes(const QByteArray& bytes)
{
    writeRaw(bytes.constData(), bytes.size());
}

Archive& Archive::operator>>(Buffer& buffer)
{
    const int wanted = buffer.size();
    QByteArray bytes = readBytes(wanted);
    // Padding with zeros keeps the buffer's size unchanged after a short read.
    bytes.append(QByteArray(wanted - bytes.size(), '\0'));
    buffer.setBytes(bytes);
    return *this;
}

Archive& Archive::operator<<(const Buffer& buffer)
{
    writeBytes(buffer.bytes());
    return *this;
}

// Reserves a four-byte size field and remembers its place. The marks form a stack, so chunks can
// nest if each putSize() closes the innermost open one.
void Archive::willPutSize()
{
    m_sizeMarks.append(pos());
    writeUINT(0);
}

void Archive::putSize()
{
    if (m_sizeMarks.isEmpty() || !m_device)
        return;
    const qint64 mark = m_sizeMarks.takeLast();
    const qint64 end = pos();
    if (!m_device->seek(mark)) {
        setError(QStringLiteral("Cannot write the size"));
        return;
    }
    // The size leaves out its own four bytes: a mark at 10 and an end at 34 give 20.
    writeUINT(quint32(end - mark - 4));
    // Back to the end, or the next write would overwrite the chunk's content.
    m_device->seek(end);
}

bool Archive::close()
{
    bool result = m_ok;
    // The order of the tests matters: QTemporaryFile is also a QFile and must be recognised first
    // to be flushed. A memory buffer matches none of them and stays open, so bytes() still works
    // afterwards.
    if (auto* save = qobject_cast<QSaveFile*>(m_owned.get())) {
        if (m_ok)
            result = save->commit();
        else
            save->cancelWriting();
        m_owned.reset();
        m_device = nullptr;
    } else if (auto* temp = qobject_cast<QTemporaryFile*>(m_owned.get())) {
        result = temp->flush() && m_ok;
        temp->close();
    } else if (m_owned && qobject_cast<QFile*>(m_owned.get())) {
        m_owned->close();
    }
    return result;
}

// Drops the device and leaves the archive failed; openTempFile() can put it back to use.
void Archive::cancel()
{
    if (auto* save = qobject_cast<QSaveFile*>(m_owned.get()))
        save->cancelWriting();
    m_owned.reset();
    m_device = nullptr;
    setError(QStringLiteral("Cancelled"));
}

QString Archive::openTempFile(const QString& prefix)
{
    auto temp = std::make_unique<QTemporaryFile>(QDir::temp().filePath(prefix + QStringLiteral("XXXXXXXX")));
    // The file has to outlive the archive, since the caller receives its path.
    temp->setAutoRemove(false);
    if (!temp->open()) {
        setError(temp->errorString());
        return {};
    }
    // QTemporaryFile creates the file exclusively with owner-only permissions.
    temp->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_mode = Store;
    m_windowed = false;
    m_window.clear();
    // Clearing the error lets one archive be used for several files in turn.
    m_ok = true;
    m_error.clear();
    m_device = temp.get();
    const QString path = temp->fileName();
    m_owned = std::move(temp);
    return path;
}

bool Archive::writeFile(const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray data = bytes();
    // After a short write or a failed open, an existing file at the path stays as it was.
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QByteArray Archive::bytes() const
{
    // Only an archive that owns a memory buffer has bytes to give; others return an empty array.
    if (auto* buffer = qobject_cast<QBuffer*>(m_owned.get()))
        return buffer->data();
    return {};
}
