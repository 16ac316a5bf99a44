/*
 * Checks that arp events and the records holding them read and write the same bytes. An event is a
 * delta time of variable length, a status byte and, for some statuses, data, laid out much as in a
 * Standard MIDI File track. The table test reads an event, compares its fields and texts, and
 * writes it back; others feed damaged streams and set events from MIDI messages. The record tests
 * cover the name, which lives inside the raw data at a fixed place and is mirrored in a field.
 */
#include "Archive.h"
#include "MidiMessage.h"
#include "TestSupport.h"
#include "XS_ARP.h"

#include <gtest/gtest.h>

namespace {

ARPEvent readEvent(const QByteArray& bytes, qint64* consumed = nullptr, bool* ok = nullptr)
{
    Archive in(bytes);
    ARPEvent event;
    event.fromArchive(in);
    // The archive is local, so its position and state have to be taken before the function
    // returns.
    if (consumed)
        *consumed = in.pos();
    if (ok)
        *ok = in.ok();
    return event;
}

QByteArray writeEvent(const ARPEvent& event)
{
    Archive out;
    event.toArchive(out);
    EXPECT_TRUE(out.ok());
    return out.bytes();
}

} // namespace

TEST(ARPEvent, EventsReadAndWriteTheSameBytes)
{
    struct Case {
        const char* what;
        const char* bytes;
        int delta;
        int status;
        const char* data;
        MidiMessage message;
        const char* text;
    };
    // A delta time carries 7 bits per byte, so 81 00 is 1 * 128 + 0 = 128. The note off has no
    // velocity in the stream and gets a 0 in its data. For F0 and FF the length byte is not part
    // of the data.
    const Case cases[] = {
        {"note on", "60 91 3C 64", 0x60, 0x91, "3C 64", MidiMessage(0x91, 60, 100), "96: 91 3C 64"},
        {"note off", "81 00 81 3C", 0x80, 0x81, "3C 00", MidiMessage(0x81, 60, 0), "128: 81 3C 00"},
        {"sysex", "00 F0 05 43 10 4C 00 F7", 0, 0xF0, "43 10 4C 00 F7", MidiMessage(), "0: F0 43 10 4C 00 F7"},
        {"meta name", "00 FF 03 04 42 61 73 73", 0, 0xFF, "42 61 73 73", MidiMessage(), "0: META(03)='Bass'"},
        {"meta text", "05 FF 02 02 48 69", 5, 0xFF, "48 69", MidiMessage(), "5: META(02)='Hi'"},
        {"meta tempo", "00 FF 51 03 07 A1 20", 0, 0xFF, "07 A1 20", MidiMessage(), "0: META(51)=07 A1 20"},
        {"meta empty", "00 FF 2F 00", 0, 0xFF, "", MidiMessage(), "0: META(2F)="},
        {"note on, channel 1", "10 90 3C", 0x10, 0x90, "", MidiMessage(), "16: 90 "},
        {"controller", "00 B1 07", 0, 0xB1, "", MidiMessage(), "0: B1 "},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = hexBytes(c.bytes);
        qint64 consumed = 0;
        bool ok = false;
        const ARPEvent event = readEvent(bytes, &consumed, &ok);
        EXPECT_TRUE(ok) << c.what;
        EXPECT_EQ(event.deltaTime, c.delta) << c.what;
        EXPECT_EQ(event.status, c.status) << c.what;
        EXPECT_EQ(event.data.toString(-1), QLatin1String(c.data)) << c.what;
        EXPECT_EQ(event.message(), c.message) << c.what;
        EXPECT_EQ(event.toString(), QLatin1String(c.text)) << c.what;
        // Status bytes without data leave the rest of the stream alone.
        const bool carriesData = c.status == 0x91 || c.status == 0x81 || c.status == 0xF0 || c.status == 0xFF;
        // The cases without data end in one spare byte: of 10 90 3C two bytes are read and 3C is
        // left for the next event.
        EXPECT_EQ(consumed, carriesData ? bytes.size() : bytes.size() - 1) << c.what;
        EXPECT_EQ(hexText(writeEvent(event)), hexText(bytes.left(consumed))) << c.what;
    }
}

TEST(ARPEvent, AStreamOfEvents)
{
    const QByteArray stream = hexBytes("00 FF 03 03 41 72 70 00 91 3C 64 60 81 3C 83 60 FF 2F 00");
    Archive in(stream);
    QStringList texts;
    // Events carry no count, so reading goes on until the end or the first error. The delta 83 60
    // near the end is 3 * 128 + 96 = 480.
    while (in.ok() && !in.eof()) {
        ARPEvent event;
        event.fromArchive(in);
        texts << event.toString();
    }
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(texts, (QStringList{"0: META(03)='Arp'", "0: 91 3C 64", "96: 81 3C 00", "480: META(2F)="}));
}

TEST(ARPEvent, DamagedStreamsStayBounded)
{
    // The length 8F FF FF 7F stands for 33554431 bytes, with one or two bytes left in the stream.
    const char* cases[] = {
        "00 F0 8F FF FF 7F 01 02",    // a sysex length far past the end
        "00 FF 01 8F FF FF 7F 41",    // a meta length far past the end
        "FF FF FF FF 7F 91",          // a delta time of five bytes
        "00 91 3C",                   // a note on without its velocity
        "",
    };
    for (const char* c : cases) {
        bool ok = true;
        const ARPEvent event = readEvent(hexBytes(c), nullptr, &ok);
        EXPECT_FALSE(ok) << c;
        // Data may hold no more than the stream really had, so a false length cannot lead to a
        // huge buffer.
        EXPECT_LE(event.data.size(), 2) << c;
    }
}

TEST(ARPEvent, SetMessage)
{
    ARPEvent event;
    event.setMessage(MidiMessage(0x91, 64, 90));
    EXPECT_EQ(event.status, 0x91);
    EXPECT_EQ(event.data.bytes(), hexBytes("40 5A"));
    EXPECT_EQ(event.message(), MidiMessage(0x91, 64, 90));

    event.setMessage(MidiMessage(0xC1, 5));
    // A message made with one data byte still puts two into the event, the second being 0.
    EXPECT_EQ(event.data.bytes(), hexBytes("05 00"));
    EXPECT_EQ(event.message(), MidiMessage(0xC1, 5, 0));
    // Nothing of a program change goes into the stream but its status.
    EXPECT_EQ(writeEvent(event), hexBytes("00 C1"));

    ARPEvent shortData;
    shortData.status = 0x91;
    shortData.data.setBytes(hexBytes("3C"));
    EXPECT_EQ(shortData.message(), MidiMessage());
    // message() refuses data that is too short, but writing fills the absent velocity with 0 so
    // that the event keeps its full length in the stream.
    EXPECT_EQ(writeEvent(shortData), hexBytes("00 91 3C 00"));
}

TEST(XS_ARP, NumberFileNameAndName)
{
    XS_ARP arp;
    EXPECT_FALSE(arp.hasData());
    EXPECT_EQ(arp.name(), QString());
    // Without data there is no place for a name, so the call leaves both the field and the data
    // empty.
    arp.setName(QStringLiteral("Ignored"));
    EXPECT_EQ(arp.content_name, QString());
    EXPECT_TRUE(arp.data.isEmpty());

    arp.setId(0x123);
    EXPECT_EQ(arp.content_number, 291u);
    EXPECT_EQ(arp.id(), 291);
    // The number in the file name is hexadecimal with six digits: 291 is written as 000123.
    EXPECT_EQ(arp.filename, QStringLiteral("000123-Voice.vce"));

    arp.data.setBytes(QByteArray(40, '\x01'));
    EXPECT_TRUE(arp.hasData());
    arp.setName(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"));
    // The name field is 20 bytes long, from byte 4 to 23. Of the 25 letters U to Y are cut off,
    // and the bytes on both sides keep their 01.
    EXPECT_EQ(arp.content_name, QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    EXPECT_EQ(arp.name(), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    EXPECT_EQ(arp.data.bytes().mid(0, 4), QByteArray(4, '\x01'));
    EXPECT_EQ(arp.data.bytes().mid(4, 20), QByteArray("ABCDEFGHIJKLMNOPQRST"));
    EXPECT_EQ(arp.data.bytes().mid(24), QByteArray(16, '\x01'));

    arp.setName(QStringLiteral("Up"));
    EXPECT_EQ(arp.name(), QStringLiteral("Up"));
    // The rest of the field is filled with zeros, otherwise letters of the longer name would show
    // up behind Up.
    EXPECT_EQ(arp.data.bytes().mid(4, 20), QByteArray("Up").append(QByteArray(18, '\0')));

    EXPECT_TRUE(arp.info().startsWith(arp.toString()));
    EXPECT_TRUE(arp.info().endsWith(QLatin1String("\ndvce size = 40")));

    arp.deleteData();
    EXPECT_FALSE(arp.hasData());
    EXPECT_EQ(arp.name(), QString());
}

TEST(XS_ARP, ClaimedDataThatIsNotThere)
{
    // A size or offset alone makes a record claim data it may not hold.
    XS_ARP arp;
    arp.data_size = 100;
    EXPECT_TRUE(arp.hasData());
    EXPECT_EQ(arp.name(), QString());
    arp.setName(QStringLiteral("Name"));
    // The name is kept in the field alone; setting it does not create data to hold it.
    EXPECT_TRUE(arp.data.isEmpty());
    EXPECT_EQ(arp.content_name, QStringLiteral("Name"));

    XS_ARP shortData;
    shortData.data_offset = 12;
    shortData.data.setBytes(QByteArray("\0\0\0\0Tri", 7));
    EXPECT_EQ(shortData.name(), QStringLiteral("Tri"));
    shortData.setName(QStringLiteral("Saw"));
    // Seven bytes leave three for the name. It is written into those, and the data does not grow
    // to a full field.
    EXPECT_EQ(shortData.data.bytes(), QByteArray("\0\0\0\0Saw", 7));
}
