/*
 * Reads, writes and prints single events of an arpeggio's MIDI stream, and keeps the record that
 * holds a user arpeggio's bytes and name. The status byte alone decides which fields follow it, so
 * fromArchive() and toArchive() must agree on each status or the events after it are misread. Note
 * bytes and longer payloads share the event's one buffer, and message() and toString() look at the
 * status to tell them apart.
 */
#include "XS_ARP.h"

#include "Archive.h"
#include "MidiMessage.h"
#include "VarArgs.h"

namespace {

const quint8 MetaEvent = 0xFF;
const quint8 SysexEvent = 0xF0;
const quint8 NoteOn = 0x91;
const quint8 NoteOff = 0x81;

const int NamePos = 4;
const int NameSize = 20;

// A data byte of a message, 0 when it has none.
int dataByte(int value)
{
    return value < 0 ? 0 : value & 0xFF;
}

} // namespace

ARPEvent::ARPEvent() = default;

void ARPEvent::fromArchive(Archive& ar)
{
    data.reset();
    deltaTime = ar.readVarLength();
    status = ar.readBYTE();
    switch (status) {
    case MetaEvent:
        metaType = ar.readBYTE();
        // Never more than the stream holds; a short read marks the archive.
        data.setBytes(ar.readBytes(ar.readVarLength()));
        break;
    case SysexEvent:
        data.setBytes(ar.readBytes(ar.readVarLength()));
        break;
    case NoteOn: {
        const quint8 note = ar.readBYTE();
        const quint8 velocity = ar.readBYTE();
        setMessage(MidiMessage(NoteOn, note, velocity));
        break;
    }
    // The stream holds no velocity for 0x81, so 0 fills the second byte and message() still finds
    // two. With delta 0 and note 60, 0x91 takes four bytes (00 91 3C 64 at velocity 100) and 0x81
    // three (00 81 3C).
    case NoteOff:
        setMessage(MidiMessage(NoteOff, ar.readBYTE(), 0));
        break;
    default:
        break;
    }
}

void ARPEvent::toArchive(Archive& ar) const
{
    ar.writeVarLength(deltaTime);
    ar.writeBYTE(status);
    switch (status) {
    case MetaEvent:
        ar.writeBYTE(metaType);
        ar.writeVarLength(data.size());
        ar << data;
        break;
    case SysexEvent:
        ar.writeVarLength(data.size());
        ar << data;
        break;
    case NoteOn:
        // A negative value from the buffer is written as 0, so the event keeps its two note bytes
        // in the stream.
        ar.writeBYTE(quint8(dataByte(data.at(0))));
        ar.writeBYTE(quint8(dataByte(data.at(1))));
        break;
    case NoteOff:
        ar.writeBYTE(quint8(dataByte(data.at(0))));
        break;
    default:
        break;
    }
}

void ARPEvent::setMessage(const MidiMessage& message)
{
    status = quint8(message.status());
    QByteArray bytes(2, '\0');
    bytes[0] = char(dataByte(message.data1()));
    bytes[1] = char(dataByte(message.data2()));
    data.setBytes(bytes);
}

MidiMessage ARPEvent::message() const
{
    if (status == MetaEvent || status == SysexEvent || data.size() < 2)
        return MidiMessage();
    return MidiMessage(status, data.at(0), data.at(1));
}

QString ARPEvent::text() const
{
    return data.readText(0);
}

QString ARPEvent::toString() const
{
    if (status != MetaEvent)
        return VarArgs::format(QStringLiteral("%d: %02X %s"), deltaTime, int(status), data.toString(-1));
    if (metaType == 2 || metaType == 3)
        return VarArgs::format(QStringLiteral("%d: META(%02X)='%s'"), deltaTime, int(metaType), text());
    return VarArgs::format(QStringLiteral("%d: META(%02X)=%s"), deltaTime, int(metaType), data.toString(-1));
}

XS_ARP::XS_ARP() = default;

XS_ARP::~XS_ARP() = default;

bool XS_ARP::hasData() const
{
    return data_offset != 0 || data_size != 0 || !data.isEmpty();
}

void XS_ARP::deleteData()
{
    // hasData() is true if one of these three is set, so all of them have to go.
    data_size = 0;
    data_offset = 0;
    data.reset();
}

void XS_ARP::setId(int id)
{
    content_number = quint32(id);
    // An id of 0x3F08 gives "003F08-Voice.vce".
    filename = VarArgs::format(QStringLiteral("%06X-Voice.vce"), id);
}

QString XS_ARP::name() const
{
    // A record may claim data whose bytes are not (or not all) there.
    return hasData() ? data.readText(NamePos, NameSize) : QString();
}

void XS_ARP::setName(const QString& name)
{
    if (!hasData())
        return;
    const QString cut = name.left(NameSize);
    // The name is kept twice: here for the entry record, and below in the data, which is where
    // name() reads it.
    content_name = cut;
    data.writeText(NamePos, cut, NameSize);
}

QString XS_ARP::info() const
{
    return toString() + VarArgs::format(QStringLiteral("\ndvce size = %d"), data.size());
}
