#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>
#include <vector>

class Sysex;

// The messages of a dump, in order. A message is held either as bytes in
// one buffer with the others (what a dump read from a file or copied from
// another holds: a library of thousands of patches then costs little more
// than its bytes) or as a Sysex object of its own. A stored message becomes
// an object when a caller asks for it as one; from then on the object holds
// the message and its bytes in the buffer are dead. The buffer goes when
// no message lives in it any more.
//
// The store owns its objects.
class SysexStore
{
public:
    SysexStore() = default;
    SysexStore(const SysexStore&) = delete;
    SysexStore& operator=(const SysexStore&) = delete;
    ~SysexStore();

    int count() const { return int(m_slots.size()); }
    bool isEmpty() const { return m_slots.empty(); }

    // Room for messages and bytes still to be appended.
    void reserve(int messages, qsizetype bytes);
    // Appends a message as bytes (no object is made). Gives false, and
    // appends nothing, when the buffer cannot index it (over 4 GB).
    bool appendBytes(const char* data, qsizetype size);
    // Appends a message of size bytes that fill(char*) writes in place;
    // appends nothing when fill gives false.
    template <class Fill>
    bool appendBytes(qsizetype size, Fill fill)
    {
        const qsizetype at = m_bytes.size();
        if (size < 0 || at + size > MaxBuffer)
            return false;
        m_bytes.resize(at + size);
        if (!fill(m_bytes.data() + at)) {
            m_bytes.resize(at);
            return false;
        }
        addStored(at, size);
        return true;
    }
    // Takes the object over.
    void append(Sysex* message);
    void insert(int i, Sysex* message);
    void removeAt(int i);
    void clear();
    void swap(SysexStore& other) noexcept;
    // Becomes a copy of source, every message as bytes. A source without
    // objects or dead bytes shares its buffer (copied only when one of
    // the two changes it).
    void assign(const SysexStore& source);
    // Gives the buffer back what it holds beyond its bytes.
    void squeeze() { m_bytes.squeeze(); }

    // Message i's object, or null while the message is only bytes.
    Sysex* object(int i) const;
    // Makes message i an object: made by make() and given the message's
    // bytes the first time, the same object after that.
    template <class Make>
    Sysex* materialize(int i, Make make)
    {
        if (Sysex* o = object(i))
            return o;
        return adopt(i, make());
    }
    // Removes message i from the store without deleting its object; null
    // while it is only bytes (materialize it first).
    Sysex* takeObject(int i);

    // Message i's bytes: a view into the buffer or into the object's
    // bytes, valid until the store or the object changes.
    QByteArrayView bytesAt(int i) const;
    // All messages' bytes back to back.
    QByteArray toBytes() const;
    qsizetype byteCount() const;
    // Whether message i is only bytes.
    bool isStored(int i) const { return isStoredSlot(m_slots[size_t(i)]); }

private:
    // A slot is either an object pointer (low bit clear) or a stored
    // message: offset in the upper 32 bits, size shifted left by one, low
    // bit set.
    using Slot = quint64;
    static bool isStoredSlot(Slot s) { return s & 1u; }
    static qsizetype offsetOf(Slot s) { return qsizetype(s >> 32); }
    static qsizetype sizeOf(Slot s) { return qsizetype((s & 0xFFFFFFFFu) >> 1); }
    static Sysex* objectOf(Slot s) { return reinterpret_cast<Sysex*>(quintptr(s)); }
    static Slot storedSlot(qsizetype offset, qsizetype size) { return (quint64(offset) << 32) | (quint64(size) << 1) | 1u; }
    static Slot objectSlot(Sysex* o) { return Slot(quintptr(o)); }
    static constexpr qsizetype MaxBuffer = 0xFFFFFFFF;

    void addStored(qsizetype offset, qsizetype size);
    // Message i, still stored, becomes the object o.
    Sysex* adopt(int i, Sysex* o);
    // A stored message of size bytes left the buffer.
    void leftBuffer(qsizetype size);

    QByteArray m_bytes;
    std::vector<Slot> m_slots;
    // Stored messages and their bytes; the rest of the buffer is dead.
    int m_stored = 0;
    qsizetype m_liveBytes = 0;
};
