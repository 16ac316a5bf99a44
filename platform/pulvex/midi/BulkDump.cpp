#include "BulkDump.h"
#include "Archive.h"
#include "MidiDevice.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

BulkDump::~BulkDump() = default;

void BulkDump::append(Sysex* message)
{
    if (message)
        m_messages.append(message);
}

void BulkDump::insert(int i, Sysex* message)
{
    if (message)
        m_messages.insert(qBound(0, i, count()), message);
}

void BulkDump::removeAt(int i)
{
    if (i >= 0 && i < count())
        m_messages.removeAndDelete(i);
}

Sysex* BulkDump::takeAt(int i)
{
    if (i < 0 || i >= count())
        return nullptr;
    return m_messages.takeAt(i);
}

void BulkDump::clear()
{
    m_messages.clear();
    onClear();
}

Sysex* BulkDump::getSysex(unsigned int address) const
{
    for (Sysex* m : m_messages)
        if (m->isParsed() && m->address() == address)
            return m;
    return nullptr;
}

void BulkDump::sendToSynth(MidiDevice* device) const
{
    if (!device)
        return;
    const int n = count();
    MidiDevice::Transmission transmission(device, n, device->wireTimeUs(*this));
    for (int i = 0; i < n; ++i) {
        device->sendSysex(m_messages.at(i));
        device->waitTransmit();
    }
}

void BulkDump::toBuffer(Buffer& out) const
{
    out.setBytes(toBytes());
}

QByteArray BulkDump::toBytes() const
{
    QByteArray bytes;
    qsizetype total = 0;
    for (const Sysex* m : m_messages)
        total += m->size();
    bytes.reserve(total);
    for (const Sysex* m : m_messages)
        bytes.append(m->bytes());
    return bytes;
}

Sysex* BulkDump::newMessage(MidiDevice* device) const
{
    return device ? device->createSysex() : new Sysex;
}

int BulkDump::fromBytes(const QByteArray& bytes, MidiDevice* device, int maxMessageSize)
{
    clear();
    m_error.clear();
    Vector<Sysex*> read;
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    while (i < n) {
        if (static_cast<unsigned char>(bytes.at(i)) != 0xF0) {
            m_error = QStringLiteral("The data holds bytes outside a SysEx message (offset %1)").arg(i);
            return -1;
        }
        const qsizetype end = bytes.indexOf(char(0xF7), i + 1);
        if (end < 0) {
            m_error = QStringLiteral("The last SysEx message is cut short (offset %1)").arg(i);
            return -1;
        }
        if (end - i + 1 > maxMessageSize) {
            m_error = QStringLiteral("A SysEx message is too long (offset %1)").arg(i);
            return -1;
        }
        Sysex* m = newMessage(device);
        m->setBytes(bytes.mid(i, end - i + 1));
        read.append(m);
        if (!m->isValid()) {
            m_error = QStringLiteral("A SysEx message is damaged (offset %1)").arg(i);
            return -1;
        }
        i = end + 1;
    }
    for (Sysex* m : read)
        m_messages.append(m);
    const int got = int(read.size());
    read.QList<Sysex*>::clear(); // ownership moved to the dump
    return got;
}

bool BulkDump::toFile(const QString& path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = toBytes();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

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
    while (!read.isEmpty())
        m_messages.append(read.takeAt(0));
    return true;
}

bool BulkDump::fromArchive(Archive& ar, MidiDevice* device)
{
    clear();
    m_error.clear();
    const quint32 n = ar.readUINT();
    if (!ar.ok() || n > quint32(MaxMessages)) {
        m_error = QStringLiteral("Bad message count");
        return false;
    }
    for (quint32 k = 0; k < n; ++k) {
        const quint32 size = ar.readUINT();
        if (!ar.ok() || size < 2 || size > quint32(MaxMessageSize) || size > quint64(ar.remaining())) {
            m_error = QStringLiteral("Bad message size");
            clear();
            return false;
        }
        Sysex* m = newMessage(device);
        m->setBytes(ar.readBytes(size));
        m_messages.append(m);
        if (!ar.ok() || !m->isSysex()) {
            m_error = QStringLiteral("Damaged message");
            clear();
            return false;
        }
    }
    return true;
}

void BulkDump::toArchive(Archive& ar) const
{
    ar.writeUINT(quint32(count()));
    for (const Sysex* m : m_messages) {
        ar.writeUINT(quint32(m->size()));
        ar.writeBytes(m->bytes());
    }
}

bool BulkDump::copyDump(const BulkDump* source, MidiDevice* device)
{
    if (source == this)
        return true;
    clear();
    if (!source)
        return false;
    for (const Sysex* m : source->m_messages) {
        Sysex* copy = newMessage(device);
        copy->copy(*m, 0, -1);
        m_messages.append(copy);
    }
    return true;
}
