#pragma once

#include "Buffer.h"
#include "XS_Entry.h"

#include <QString>

class Archive;
class MidiMessage;

// One event of an arpeggio's event stream, in the event encoding of
// Standard MIDI Files: a variable-length delta time, a status byte on every
// event, meta events (0xFF) with a type and system-exclusive events (0xF0)
// with a length. Only 0x91 and 0x81 carry note bytes; any other status
// carries none.
class ARPEvent
{
public:
    ARPEvent();

    void fromArchive(Archive& ar);
    void toArchive(Archive& ar) const;

    // The status and the two data bytes of a channel message.
    void setMessage(const MidiMessage& message);
    // An empty message for meta and system-exclusive events, or when the
    // data holds fewer than two bytes.
    MidiMessage message() const;

    // The data read as text.
    QString text() const;
    QString toString() const;

    int deltaTime = 0;
    quint8 status = 0;
    // Only for status 0xFF.
    quint8 metaType = 0;
    Buffer data;
};

// A user arpeggio: an entry record followed by the arpeggio's data, whose
// bytes 4 to 23 hold its name.
class XS_ARP : public XS_Entry
{
public:
    XS_ARP();
    ~XS_ARP() override;

    bool hasData() const;
    void deleteData();

    int id() const { return int(content_number); }
    void setId(int id);

    QString name() const;
    // Only a record with data takes a name, cut to 20 characters.
    void setName(const QString& name);

    QString info() const;

    Buffer data;
};
