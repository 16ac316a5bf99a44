/*
 * Keeps SysEx messages in a store, as bytes or as objects, and moves them to and from files,
 * archives and the synth. The readers split or check their input in a separate store and swap it
 * in only once all of it is accepted, so a failure never leaves half a dump behind. Code that only
 * looks at messages goes through Reader, while at() turns a message into a lasting object that can
 * be changed. Both make their objects with newMessage(), from the device remembered at the last
 * read or copy.
 */
#include "BulkDump.h"
#include "Archive.h"
#include "MidiDevice.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstring>
#include <memory>

BulkDump::~BulkDump() = default;

Sysex* BulkDump::at(int i) const
{
    if (i < 0 || i >= count())
        return nullptr;
    return m_store.materialize(i, [this] { return newMessage(m_messageDevice); });
}

BulkDump::Reader::Reader(const BulkDump& dump) : m_dump(dump) {}

BulkDump::Reader::~Reader() = default;

// A message that is already an object is returned itself, so changes made to it are seen.
// Otherwise the result is the shared view, which the next call for a message still in bytes
// overwrites.
const Sysex& BulkDump::Reader::message(int i)
{
    if (const Sysex* o = m_dump.m_store.object(i))
        return *o;
    if (!m_view)
        m_view.reset(m_dump.newMessage(m_dump.m_messageDevice));
    else
        m_view->reset(); // lets go of the last bytes: reused unless a caller kept them
    // The view owns a copy of the bytes, so what a caller keeps of it (a
    // port's queue keeps what it sends) outlives the dump.
    const QByteArrayView b = m_dump.m_store.bytesAt(i);
    m_bytes.resize(b.size());
    // An empty view may have a null pointer, which memcpy must not be given even for zero bytes.
    if (!b.isEmpty())
        std::memcpy(m_bytes.data(), b.data(), size_t(b.size()));
    m_view->setBytes(m_bytes);
    return *m_view;
}

void BulkDump::append(Sysex* message)
{
    m_store.append(message);
}

void BulkDump::insert(int i, Sysex* message)
{
    m_store.insert(i, message);
}

void BulkDump::removeAt(int i)
{
    m_store.removeAt(i);
}

Sysex* BulkDump::takeAt(int i)
{
    // Asking at() first makes sure there is an object to hand over, and also turns away an index
    // outside the dump.
    if (!at(i))
        return nullptr;
    return m_store.takeObject(i);
}

void BulkDump::clear()
{
    m_store.clear();
    onClear();
}

int BulkDump::indexOf(unsigned int address) const
{
    // The address is compared only for a parsed message. Since this works through find(), a search
    // leaves messages in their byte form.
    return find([address](const Sysex& m) { return m.isParsed() && m.address() == address; });
}

Sysex* BulkDump::getSysex(unsigned int address) const
{
    // When nothing matches, indexOf() gives -1, which at() answers with null.
    return at(indexOf(address));
}

void BulkDump::sendToSynth(MidiDevice* device) const
{
    if (!device)
        return;
    const int n = count();
    // Set up before the first message with the count and wire time of the whole dump, and alive
    // until the function returns, so it spans every send and wait.
    MidiDevice::Transmission transmission(device, n, device->wireTimeUs(*this));
    Reader reader(*this);
    for (int i = 0; i < n; ++i) {
        device->sendSysex(&reader.message(i));
        device->waitTransmit();
    }
}

void BulkDump::toBuffer(Buffer& out) const
{
    out.setBytes(toBytes());
}

QByteArray BulkDump::toBytes() const
{
    return m_store.toBytes();
}

QByteArray BulkDump::bytesAt(int i) const
{
    return m_store.bytesAt(i).toByteArray();
}

int BulkDump::sizeAt(int i) const
{
    return int(m_store.bytesAt(i).size());
}

// Without a device the messages are plain Sysex objects.
Sysex* BulkDump::newMessage(MidiDevice* device) const
{
    return device ? device->createSysex() : new Sysex;
}

int BulkDump::fromBytes(const QByteArray& bytes, MidiDevice* device, int maxMessageSize)
{
    clear();
    m_error.clear();
    m_messageDevice = device;
    SysexStore read;
    std::unique_ptr<Sysex> view(newMessage(device));
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    while (i < n) {
        if (static_cast<unsigned char>(bytes.at(i)) != 0xF0) {
            m_error = QStringLiteral("The data holds bytes outside a SysEx message (offset %1)").arg(i);
            return -1;
        }
        // The length counts both end bytes: with F0 at offset 10 and F7 at 17 the message has 8
        // bytes, and the next must start at 18.
        const qsizetype end = bytes.indexOf(char(0xF7), i + 1);
        if (end < 0) {
            m_error = QStringLiteral("The last SysEx message is cut short (offset %1)").arg(i);
            return -1;
        }
        if (end - i + 1 > maxMessageSize) {
            m_error = QStringLiteral("A SysEx message is too long (offset %1)").arg(i);
            return -1;
        }
        // fromRawData() copies nothing, so the view is good only while bytes is unchanged; the
        // copy that is kept is made by appendBytes().
        view->setBytes(QByteArray::fromRawData(bytes.constData() + i, end - i + 1));
        if (!view->isValid() || !read.appendBytes(bytes.constData() + i, end - i + 1)) {
            m_error = QStringLiteral("A SysEx message is damaged (offset %1)").arg(i);
            return -1;
        }
        i = end + 1;
    }
    view.reset();
    read.squeeze();
    m_store.swap(read);
    return count();
}

bool BulkDump::toFile(const QString& path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = toBytes();
    // After a short write the temporary file is dropped, and a file already at path stays as it
    // was.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// With append set, a fault leaves the present messages in place; without it, the dump ends up
// empty. The file is read into a dump of its own first, so that its errors cannot disturb this
// one.
bool BulkDump::fromFile(const QString& path, MidiDevice* device, int maxFileSize, bool append)
{
    m_error.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = file.errorString();
        if (!append)
            clear();
        return false;
    }
    if (file.size() > maxFileSize) {
        m_error = QStringLiteral("The file is too large");
        if (!append)
            clear();
        return false;
    }
    const QByteArray bytes = file.read(maxFileSize + 1);
    if (bytes.isEmpty()) {
        m_error = QStringLiteral("The file is empty");
        if (!append)
            clear();
        return false;
    }
    BulkDump read;
    if (read.fromBytes(bytes, device) < 0) {
        m_error = read.errorString();
        if (!append)
            clear();
        return false;
    }
    if (!append)
        clear();
    // With nothing to keep, the whole store is taken over and its messages can stay as bytes.
    if (isEmpty()) {
        m_store.swap(read.m_store);
        m_messageDevice = device;
        return true;
    }
    // Appended messages are made by this read's device, as they were read.
    for (int i = 0; i < read.count(); ++i)
        read.at(i);
    // Taking from the front keeps the file's order, and each message leaves the temporary dump
    // before that is destroyed.
    while (!read.isEmpty())
        m_store.append(read.m_store.takeObject(0));
    return true;
}

bool BulkDump::fromArchive(Archive& ar, MidiDevice* device)
{
    clear();
    m_error.clear();
    m_messageDevice = device;
    const quint32 n = ar.readUINT();
    // The count is checked before it is used to reserve memory, so a damaged one cannot ask for a
    // huge block.
    if (!ar.ok() || n > quint32(MaxMessages)) {
        m_error = QStringLiteral("Bad message count");
        return false;
    }
    // Read into a store of its own, then kept at its exact size: a library
    // holds thousands of dumps.
    SysexStore read;
    // The estimate of 64 bytes a message is capped by what the archive still holds: 100 messages
    // with 1000 bytes left give 1000, not 6400.
    read.reserve(int(n), qMin<qint64>(ar.remaining(), qint64(n) * 64));
    for (quint32 k = 0; k < n; ++k) {
        const quint32 size = ar.readUINT();
        if (!ar.ok() || size < 2 || size > quint32(MaxMessageSize) || size > quint64(ar.remaining())) {
            m_error = QStringLiteral("Bad message size");
            return false;
        }
        // The bytes are read straight into the store, and isSysex() looks at them only if the read
        // succeeded.
        const bool ok = read.appendBytes(size, [&ar, size](char* bytes) { return ar.read(bytes, size) && Sysex::isSysex(bytes, size); });
        if (!ok) {
            m_error = QStringLiteral("Damaged message");
            return false;
        }
    }
    read.squeeze();
    m_store.swap(read);
    return true;
}

void BulkDump::toArchive(Archive& ar) const
{
    // One write for the whole dump: a library writes thousands.
    QByteArray out(4 + 4 * qsizetype(count()) + m_store.byteCount(), Qt::Uninitialized);
    // The buffer starts uninitialized, so the writes below must fill it exactly: messages of 10
    // and 20 bytes take 4 + 8 + 30 = 42 bytes.
    char* p = out.data();
    // Writes the most significant byte first: 300 becomes 0, 0, 1, 44.
    auto put = [&p](quint32 v) {
        *p++ = char(v >> 24);
        *p++ = char(v >> 16);
        *p++ = char(v >> 8);
        *p++ = char(v);
    };
    put(quint32(count()));
    for (int i = 0; i < count(); ++i) {
        const QByteArrayView b = m_store.bytesAt(i);
        put(quint32(b.size()));
        std::memcpy(p, b.data(), size_t(b.size()));
        p += b.size();
    }
    ar.writeBytes(out);
}

bool BulkDump::copyDump(const BulkDump* source, MidiDevice* device)
{
    // Without this return, copying a dump onto itself would clear the source before it is read.
    if (source == this)
        return true;
    clear();
    if (!source)
        return false;
    m_store.assign(source->m_store);
    m_messageDevice = device;
    return true;
}
