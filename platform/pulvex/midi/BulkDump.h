#pragma once

#include "Containers.h"
#include "Sysex.h"

#include <QString>

class Archive;
class MidiDevice;

// An ordered list of SysEx messages that it owns: a received transfer, or
// a patch's parameter blocks.
class BulkDump
{
public:
    BulkDump() = default;
    BulkDump(const BulkDump&) = delete;
    BulkDump& operator=(const BulkDump&) = delete;
    virtual ~BulkDump();

    int count() const { return int(m_messages.size()); }
    bool isEmpty() const { return m_messages.isEmpty(); }
    Sysex* at(int i) const { return i >= 0 && i < m_messages.size() ? m_messages.at(i) : nullptr; }
    Sysex* first() const { return at(0); }
    Sysex* last() const { return at(count() - 1); }
    const VectorEx<Sysex*>& messages() const { return m_messages; }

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
    // Sends every message in order, with the device's transmit wait after
    // each.
    void sendToSynth(MidiDevice* device) const;
    // The messages' bytes back to back.
    void toBuffer(Buffer& out) const;
    QByteArray toBytes() const;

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
    VectorEx<Sysex*> m_messages;
    QString m_error;
};
