/*
 * Keeps a dump's messages as an ordered list of 64-bit slots, each naming either a stretch of
 * m_bytes or a Sysex object to delete. Messages enter as bytes through addStored() and may later
 * leave the buffer through adopt() or removeAt(), which report to leftBuffer(). m_stored and
 * m_liveBytes count what still lives in the buffer; assign() and toBytes() compare them with the
 * totals to decide whether the buffer can be shared whole.
 */
#include "SysexStore.h"
#include "Sysex.h"

#include <cstring>

SysexStore::~SysexStore()
{
    clear();
}

void SysexStore::reserve(int messages, qsizetype bytes)
{
    m_slots.reserve(m_slots.size() + size_t(qMax(0, messages)));
    if (bytes > 0 && m_bytes.size() + bytes <= MaxBuffer)
        m_bytes.reserve(m_bytes.size() + bytes);
}

bool SysexStore::appendBytes(const char* data, qsizetype size)
{
    const qsizetype at = m_bytes.size();
    if (size < 0 || at + size > MaxBuffer)
        return false;
    m_bytes.resize(at + size);
    // An empty message may come with a null pointer, which memcpy must not be given even for 0
    // bytes.
    if (size > 0)
        std::memcpy(m_bytes.data() + at, data, size_t(size));
    addStored(at, size);
    return true;
}

void SysexStore::addStored(qsizetype offset, qsizetype size)
{
    // Offset 10 and size 5 pack to 0x0000000A0000000B: 10 in the upper half, 5 * 2 + 1 = 11 in the
    // lower.
    m_slots.push_back(storedSlot(offset, size));
    ++m_stored;
    m_liveBytes += size;
}

void SysexStore::append(Sysex* message)
{
    if (message)
        m_slots.push_back(objectSlot(message));
}

void SysexStore::insert(int i, Sysex* message)
{
    // An index out of range is clamped: a negative one inserts at the front, one past the end
    // appends.
    if (message)
        m_slots.insert(m_slots.begin() + qBound(0, i, count()), objectSlot(message));
}

void SysexStore::removeAt(int i)
{
    if (i < 0 || i >= count())
        return;
    // The slot is copied first, because erase() overwrites its place and it is still needed to
    // release the message.
    const Slot s = m_slots[size_t(i)];
    m_slots.erase(m_slots.begin() + i);
    if (isStoredSlot(s))
        leftBuffer(sizeOf(s));
    else
        delete objectOf(s);
}

void SysexStore::clear()
{
    for (Slot s : m_slots)
        if (!isStoredSlot(s))
            delete objectOf(s);
    m_slots.clear();
    m_bytes.clear();
    m_stored = 0;
    m_liveBytes = 0;
}

void SysexStore::swap(SysexStore& other) noexcept
{
    m_bytes.swap(other.m_bytes);
    m_slots.swap(other.m_slots);
    std::swap(m_stored, other.m_stored);
    std::swap(m_liveBytes, other.m_liveBytes);
}

void SysexStore::assign(const SysexStore& source)
{
    if (&source == this)
        return;
    clear();
    // Raw slots may be copied only when none is an object pointer; otherwise both stores would
    // delete the same object.
    if (source.m_stored == source.count() && source.m_liveBytes == source.m_bytes.size()) {
        m_bytes = source.m_bytes;
        m_slots = source.m_slots;
        m_stored = source.m_stored;
        m_liveBytes = source.m_liveBytes;
        return;
    }
    const qsizetype total = source.byteCount();
    // The old content is already gone here, so a source too large to index leaves this store
    // empty.
    if (total > MaxBuffer)
        return;
    m_bytes.reserve(total);
    m_slots.reserve(source.m_slots.size());
    for (int i = 0; i < source.count(); ++i) {
        const QByteArrayView b = source.bytesAt(i);
        appendBytes(b.data(), b.size());
    }
}

Sysex* SysexStore::object(int i) const
{
    if (i < 0 || i >= count())
        return nullptr;
    const Slot s = m_slots[size_t(i)];
    return isStoredSlot(s) ? nullptr : objectOf(s);
}

Sysex* SysexStore::adopt(int i, Sysex* o)
{
    if (!o || i < 0 || i >= count())
        return nullptr;
    Slot& s = m_slots[size_t(i)];
    // The size is read before the slot is overwritten with the pointer. The object gets its own
    // copy of the bytes, since leftBuffer() may clear the buffer.
    const qsizetype size = sizeOf(s);
    o->setBytes(QByteArray(m_bytes.constData() + offsetOf(s), size));
    s = objectSlot(o);
    leftBuffer(size);
    return o;
}

Sysex* SysexStore::takeObject(int i)
{
    Sysex* o = object(i);
    if (o)
        m_slots.erase(m_slots.begin() + i);
    return o;
}

void SysexStore::leftBuffer(qsizetype size)
{
    // Other messages keep their offsets, so nothing is moved: removing one of three 10-byte
    // messages leaves 20 live bytes in a buffer of 30.
    --m_stored;
    m_liveBytes -= size;
    if (m_stored == 0) {
        m_bytes.clear();
        m_liveBytes = 0;
    }
}

QByteArrayView SysexStore::bytesAt(int i) const
{
    if (i < 0 || i >= count())
        return {};
    const Slot s = m_slots[size_t(i)];
    if (!isStoredSlot(s))
        return QByteArrayView(objectOf(s)->bytes());
    return QByteArrayView(m_bytes.constData() + offsetOf(s), sizeOf(s));
}

qsizetype SysexStore::byteCount() const
{
    qsizetype total = 0;
    for (Slot s : m_slots)
        total += isStoredSlot(s) ? sizeOf(s) : objectOf(s)->size();
    return total;
}

QByteArray SysexStore::toBytes() const
{
    // A buffer that holds every message in order, and nothing else, is
    // the answer as it stands.
    if (m_stored == count() && m_liveBytes == m_bytes.size()) {
        // Each slot must start where the one before ended: after messages of 5 and 8 bytes, the
        // third at 13.
        qsizetype next = 0;
        bool inOrder = true;
        for (Slot s : m_slots) {
            if (offsetOf(s) != next) {
                inOrder = false;
                break;
            }
            next += sizeOf(s);
        }
        if (inOrder)
            return m_bytes;
    }
    QByteArray out;
    out.reserve(byteCount());
    for (int i = 0; i < count(); ++i) {
        const QByteArrayView b = bytesAt(i);
        out.append(b.data(), b.size());
    }
    return out;
}
