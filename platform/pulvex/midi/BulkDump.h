#pragma once

#include "Sysex.h"
#include "SysexStore.h"

#include <QString>
#include <memory>

class Archive;
class MidiDevice;

// An ordered list of SysEx messages that it owns: a received transfer, or
// a patch's parameter blocks.
//
// A dump read from a file or a document, or copied from another, keeps its
// messages as bytes in one buffer (SysexStore); at() makes a message a
// Sysex object of the device's class the first time it is asked for, and
// the same object is given after that. Reading a dump without changing it
// (find(), read(), toBytes(), toArchive()) makes no objects.
class BulkDump
{
public:
    BulkDump() = default;
    BulkDump(const BulkDump&) = delete;
    BulkDump& operator=(const BulkDump&) = delete;
    virtual ~BulkDump();

    int count() const { return m_store.count(); }
    bool isEmpty() const { return m_store.isEmpty(); }
    Sysex* at(int i) const;
    Sysex* first() const { return at(0); }
    Sysex* last() const { return at(count() - 1); }

    // The messages, for range-for loops; each becomes an object (at()) as
    // the loop reaches it.
    class Messages
    {
    public:
        class iterator
        {
        public:
            iterator(const BulkDump* dump, int i) : m_dump(dump), m_i(i) {}
            Sysex* operator*() const { return m_dump->at(m_i); }
            iterator& operator++()
            {
                ++m_i;
                return *this;
            }
            bool operator!=(const iterator& other) const { return m_i != other.m_i; }
            bool operator==(const iterator& other) const { return m_i == other.m_i; }

        private:
            const BulkDump* m_dump;
            int m_i;
        };
        explicit Messages(const BulkDump* dump) : m_dump(dump) {}
        iterator begin() const { return iterator(m_dump, 0); }
        iterator end() const { return iterator(m_dump, m_dump->count()); }
        int size() const { return m_dump->count(); }

    private:
        const BulkDump* m_dump;
    };
    Messages messages() const { return Messages(this); }

    // Reads the dump's messages one after another as Sysex objects: a
    // message that is still bytes is parsed into a view of the device's
    // class that lives until the next message is read. The dump must not
    // change meanwhile.
    class Reader
    {
    public:
        explicit Reader(const BulkDump& dump);
        ~Reader();
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;
        // Message i, which must be one of the dump's.
        const Sysex& message(int i);

    private:
        const BulkDump& m_dump;
        std::unique_ptr<Sysex> m_view;
        QByteArray m_bytes;
    };
    // The index of the first message from index from on for which
    // pred(const Sysex&) holds, or -1; makes no objects.
    template <class Pred>
    int find(Pred pred, int from = 0) const
    {
        Reader reader(*this);
        for (int i = qMax(0, from); i < count(); ++i)
            if (pred(reader.message(i)))
                return i;
        return -1;
    }
    // What f(const Sysex&) gives for message i, which must be one of the
    // dump's; makes no object.
    template <class F>
    auto read(int i, F f) const
    {
        Reader reader(*this);
        return f(reader.message(i));
    }

    // Takes the message over.
    void append(Sysex* message);
    void insert(int i, Sysex* message);
    // Removes and deletes.
    void removeAt(int i);
    // Removes without deleting; the caller owns the message.
    Sysex* takeAt(int i);
    void clear();

    // The first message at that address, or null.
    Sysex* getSysex(unsigned int address) const;
    // The index of the first message at that address, or -1.
    int indexOf(unsigned int address) const;
    // Sends every message in order, with the device's transmit wait after
    // each.
    void sendToSynth(MidiDevice* device) const;
    // The messages' bytes back to back.
    void toBuffer(Buffer& out) const;
    QByteArray toBytes() const;
    // The bytes of message i and their number (empty, 0 outside the dump).
    QByteArray bytesAt(int i) const;
    int sizeAt(int i) const;

    // Splits raw bytes into messages made by the device (createSysex).
    // Accepts only complete, valid SysEx messages (F0 ... F7, checksum
    // right) of at most maxMessageSize bytes; anything else fails the whole
    // read and leaves the dump empty. Gives the number of messages read, or -1.
    int fromBytes(const QByteArray& bytes, MidiDevice* device, int maxMessageSize = 65536);
    // Writes the messages back to back (a .syx file), through a temporary
    // file renamed into place.
    bool toFile(const QString& path) const;
    // Reads a .syx file written by toFile() or any SysEx tool. Files over
    // maxFileSize are refused. Gives false, with the dump empty, on any fault.
    bool fromFile(const QString& path, MidiDevice* device, int maxFileSize = 4 * 1024 * 1024, bool append = false);

    // Stream form used in documents: a count, then each message's size and bytes.
    virtual bool fromArchive(Archive& ar, MidiDevice* device);
    virtual void toArchive(Archive& ar) const;
    // Becomes a copy of another dump (messages made by the device).
    virtual bool copyDump(const BulkDump* source, MidiDevice* device);
    virtual void onClear() {}

    // What went wrong in the last fromBytes(), fromFile() or fromArchive().
    QString errorString() const { return m_error; }

    // Largest message accepted from a document.
    static constexpr int MaxMessageSize = 65536;
    // Most messages accepted in one dump from a document.
    static constexpr int MaxMessages = 4096;

protected:
    Sysex* newMessage(MidiDevice* device) const;
    // Messages that are still bytes become objects of this device's class.
    MidiDevice* messageDevice() const { return m_messageDevice; }

    mutable SysexStore m_store;
    MidiDevice* m_messageDevice = nullptr;
    QString m_error;
};
