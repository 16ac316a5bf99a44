#include "BulkDump.h"
#include "MidiDevice.h"
#include "MotifSysex.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A device of the common protocol with MotifSysex messages, nothing else.
class TestDevice : public MidiDevice
{
public:
    TestDevice() : MidiDevice(QStringLiteral("Test"), 1) {}
    Sysex* createSysex() override { return new MotifSysex; }
    void bulkRequest(unsigned int code) override
    {
        MotifSysex r;
        r.prepareBulkRequest(code);
        sendSysex(&r);
    }
};

struct Recorder : MidiClient {
    QList<QByteArray> sysex;
    QList<Patch> patches;
    void OnSysex(Sysex* m, MidiSource) override { sysex << m->bytes(); }
    void OnPatchChange(Patch p, MidiSource) override { patches << p; }
};

QString writeFile(QTemporaryDir& dir, const char* name, const QByteArray& text)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

QByteArray bulk(unsigned address, const char* data)
{
    MotifSysex m;
    m.prepareBulkDump(address, QString::fromLatin1(data));
    return m.bytes();
}

struct Wired {
    TestDevice device;
    InjectInPort in;
    RecordingOutPort out;
    Wired() { device.setPorts(&in, &out); }
};

} // namespace

TEST(MidiDevice, TablesAreOwnedAndNeverNull)
{
    QTemporaryDir dir;
    TestDevice device;
    ASSERT_TRUE(device.loadIni(writeFile(dir, "t.ini",
        ";T\r\n[VOICES]\r\nTotal=2\r\nSize=2\r\n0=63,08,USER1\r\n1=63,40,DR:USR\r\n[DR:USR]\r\nTotal=32\r\n[CATS]\r\nTotal=2\r\n0=--\r\n1=Ap\r\n")));
    DeviceTable* cats = device.createTable(QStringLiteral("CATS"));
    EXPECT_EQ(cats, device.createTable(QStringLiteral("CATS")));
    EXPECT_EQ(cats, device.getTable(QStringLiteral("CATS")));
    EXPECT_EQ(cats->text(1), QStringLiteral("Ap"));
    DeviceTable* missing = device.createTable(QStringLiteral("UserWaveList"));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->count(), 0);
    EXPECT_EQ(missing, device.createTable(QStringLiteral("UserWaveList")));
    EXPECT_EQ(device.getTable(QStringLiteral("UserWaveList")), nullptr);

    EXPECT_EQ(device.bankName(0x3F28), QStringLiteral("DR:USR"));
    EXPECT_EQ(device.bankName(0x3F3C), QString());
    EXPECT_EQ(device.programCount(QStringLiteral("DR:USR")), 32);
    EXPECT_EQ(device.programCount(QStringLiteral("USER1")), 128);

    BankSet set(&device, QStringLiteral("VOICES"));
    ASSERT_EQ(set.count(), 2);
    EXPECT_EQ(set.totalPatchesCount(), 160);
    EXPECT_EQ(set.firstPatch(), Patch(0x3F08, 0));
    EXPECT_EQ(set.nextPatch(Patch(0x3F08, 127)), Patch(0x3F28, 0));
    EXPECT_FALSE(set.nextPatch(Patch(0x3F28, 31)).isValid());
    EXPECT_EQ(set.nextPatch(Patch()), Patch(0x3F08, 0));
    EXPECT_EQ(set.patchAt(130), Patch(0x3F28, 2));
    EXPECT_EQ(set.indexOfPatch(Patch(0x3F28, 2)), 130);
    EXPECT_TRUE(BankSet(&device, QStringLiteral("NOPE")).isEmpty());
}

// A bank holds at most 128 programs, whatever a table's Total says, so a
// bank set's counts and positions stay numbers a walk can reach.
TEST(MidiDevice, BankSetsHoldAtMost128ProgramsABank)
{
    QTemporaryDir dir;
    TestDevice device;
    ASSERT_TRUE(device.loadIni(writeFile(dir, "t.ini",
        "[SET]\r\nTotal=3\r\nSize=2\r\n0=63,08,HUGE\r\n1=63,09,HUGE2\r\n2=63,10,NONE\r\n"
        "[HUGE]\r\nTotal=2147483647\r\n[HUGE2]\r\nTotal=2147483647\r\n[NONE]\r\nTotal=0\r\n")));
    BankSet set(&device, QStringLiteral("SET"));
    ASSERT_EQ(set.count(), 3);
    EXPECT_EQ(set.totalPatchesCount(), 256);
    EXPECT_EQ(set.indexOfPatch(Patch(0x3F09, 127)), 255);
    EXPECT_EQ(set.patchAt(255), Patch(0x3F09, 127));
    EXPECT_FALSE(set.nextPatch(Patch(0x3F09, 127)).isValid());
    EXPECT_FALSE(set.contains(Patch(0x3F0A, 0)));
}

TEST(MidiDevice, XmlFilesShareOneDocument)
{
    QTemporaryDir dir;
    TestDevice device;
    ASSERT_TRUE(device.loadXml(writeFile(dir, "a.xml", "<Device><section name=\"A\"/></Device>")));
    ASSERT_TRUE(device.loadXml(writeFile(dir, "b.xml", "<Layout><section name=\"B\"/><section name=\"C\"/></Layout>")));
    EXPECT_FALSE(device.loadXml(writeFile(dir, "c.xml", "<broken")));
    EXPECT_EQ(device.xml().documentElement().elementsByTagName(QStringLiteral("section")).size(), 3);
}

// The files' roots in the order loaded, under one root and nothing else;
// a bare "&" is text, an entity stays an entity.
TEST(MidiDevice, XmlFilesKeepTheirRootsAndTexts)
{
    const struct {
        const char* name;
        const char* first;
    } cases[] = {
        {"plain", "<Templates a=\"x &amp; y &Number\"><t b=\"&#38;1 &lt;\"/></Templates>"},
        {"with a declaration", "<?xml version=\"1.0\"?>\n<Templates a=\"x &amp; y &Number\"><t b=\"&#38;1 &lt;\"/></Templates>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        TestDevice device;
        ASSERT_TRUE(device.loadXml(writeFile(dir, "a.xml", c.first)));
        ASSERT_TRUE(device.loadXml(writeFile(dir, "b.xml", "<Layout title=\"&Name\"/>")));
        EXPECT_EQ(device.xml().childNodes().count(), 1);
        EXPECT_EQ(device.xml().toString(-1),
                  QStringLiteral("<Device><Templates a=\"x &amp; y &amp;Number\"><t b=\"&amp;1 &lt;\"/></Templates>"
                                 "<Layout title=\"&amp;Name\"/></Device>"));
        const QDomElement templates = device.xml().documentElement().firstChildElement();
        EXPECT_EQ(templates.attribute(QStringLiteral("a")), QStringLiteral("x & y &Number"));
        EXPECT_EQ(templates.firstChildElement().attribute(QStringLiteral("b")), QStringLiteral("&1 <"));
        EXPECT_EQ(templates.nextSiblingElement().attribute(QStringLiteral("title")), QStringLiteral("&Name"));
    }
}

TEST(MidiDevice, NotConnectedSendsNothingAndSaysWhy)
{
    TestDevice device;
    EXPECT_FALSE(device.isConnected());
    EXPECT_FALSE(device.connectionError().isEmpty());
    BulkDump dump;
    EXPECT_FALSE(device.syncBulkRequest(0x0F00, dump, 3000));
    EXPECT_EQ(device.syncParamRequest(MidiParam(0x00000A), 500), -1);
    device.paramChange(MidiParam(0x0A0001), 1); // no port: no crash

    InjectInPort in;
    RecordingOutPort out;
    out.setOpen(false);
    device.setPorts(&in, &out);
    EXPECT_FALSE(device.isConnected());
    device.paramChange(MidiParam(0x0A0001), 1);
    EXPECT_TRUE(out.sent.isEmpty());
}

TEST(MidiDevice, IncomingMessagesReachClients)
{
    Wired w;
    Recorder r;
    w.device.addClient(&r);
    w.in.inject(hexBytes("F0 43 10 7F 00 0A 00 01 02 F7"));
    w.in.inject(hexBytes("B0 00 3F"));
    w.in.inject(hexBytes("B0 20 08"));
    w.in.inject(hexBytes("C0 05"));
    ASSERT_EQ(r.sysex.size(), 1);
    ASSERT_EQ(r.patches.size(), 1);
    EXPECT_EQ(r.patches.first(), Patch(0x3F08, 5));
    w.device.removeClient(&r);
    w.in.inject(hexBytes("C0 06"));
    EXPECT_EQ(r.patches.size(), 1);
}

TEST(MidiDevice, BulkRequestCollectsTheWholeReply)
{
    VirtualTime time;
    Wired w;
    Recorder r;
    w.device.addClient(&r);
    const QByteArray header = bulk(0x0E0F00, ""), block = bulk(0x400000, "01 02"), footer = bulk(0x0F0F00, "");
    const QByteArray unrelated = hexBytes("F0 43 10 7F 00 0A 00 01 02 F7");
    // The reply arrives a little later, with other traffic before and inside it.
    w.out.responder = [&](const QByteArray&) {
        time.clock.scheduleIn(20, [&] { w.in.inject(unrelated); });
        time.clock.scheduleIn(30, [&] { w.in.inject(header); });
        time.clock.scheduleIn(40, [&] { w.in.inject(block); });
        time.clock.scheduleIn(45, [&] { w.in.inject(unrelated); });
        time.clock.scheduleIn(50, [&] { w.in.inject(footer); });
    };
    BulkDump dump;
    ASSERT_TRUE(w.device.syncBulkRequest(0x0F00, dump, 3000));
    EXPECT_EQ(w.out.sent, QList<QByteArray>{hexBytes("F0 43 20 7F 00 0E 0F 00 F7")});
    ASSERT_EQ(dump.count(), 3);
    EXPECT_EQ(dump.toBytes(), header + block + footer);
    EXPECT_EQ(r.sysex.size(), 2); // the unrelated messages went their normal way
    EXPECT_EQ(time.clock.now(), 50);
}

TEST(MidiDevice, BulkRequestFailures)
{
    const QByteArray header = bulk(0x0E0F00, ""), block = bulk(0x400000, "01 02"), footer = bulk(0x0F0F00, "");
    QByteArray damaged = block;
    damaged[11] = char(damaged.at(11) ^ 0x01);
    struct Case {
        const char* name;
        QList<QByteArray> reply;
    };
    const Case cases[] = {
        {"no reply", {}},
        {"no footer", {header, block}},
        {"damaged block", {header, damaged, footer}},
        {"footer without header", {block, footer}},
        {"garbled instrument bytes", {header, hexBytes("F0 43 00 7F F7"), block, footer}},
    };
    for (const Case& c : cases) {
        VirtualTime time;
        Wired w;
        w.out.responder = [&](const QByteArray&) {
            for (const QByteArray& m : c.reply)
                w.in.inject(m);
        };
        BulkDump dump;
        EXPECT_FALSE(w.device.syncBulkRequest(0x0F00, dump, 3000)) << c.name;
        EXPECT_TRUE(dump.isEmpty()) << c.name;
        // The next request works.
        w.out.responder = [&](const QByteArray&) {
            w.in.inject(header);
            w.in.inject(block);
            w.in.inject(footer);
        };
        EXPECT_TRUE(w.device.syncBulkRequest(0x0F00, dump, 3000)) << c.name;
        EXPECT_EQ(dump.count(), 3) << c.name;
    }
}

TEST(MidiDevice, ParamRequestGivesTheValue)
{
    VirtualTime time;
    Wired w;
    w.out.responder = [&](const QByteArray& sent) {
        if (sent == hexBytes("F0 43 30 7F 00 00 00 0A F7"))
            w.in.inject(hexBytes("F0 43 10 7F 00 00 00 0A 05 F7"));
    };
    EXPECT_EQ(w.device.syncParamRequest(MidiParam(0x00000A), 500), 5);
    EXPECT_EQ(w.device.syncParamRequest(MidiParam(0x00000B), 500), -1);
    // The second request goes out once the first has crossed the cable,
    // then its time-out runs whole.
    EXPECT_EQ(time.clock.nowUs(), cableUs(9) + 500 * 1000);
}

TEST(MidiDevice, PatchChangeSendsBankSelectAndProgram)
{
    VirtualTime time;
    Wired w;
    w.device.setRcvChannel(2);
    w.device.patchChange(Patch(0x3F08, 5));
    EXPECT_EQ(w.out.sent, (QList<QByteArray>{hexBytes("B2 00 3F"), hexBytes("B2 20 08"), hexBytes("C2 05")}));
    // Each waits for the one before on the cable.
    EXPECT_EQ(time.clock.nowUs(), cableUs(3 + 3 + 2));
}

// --- Hearing its own output -------------------------------------------------------

namespace {

// What reached a client, with where it came from.
struct SourceRecorder : MidiClient {
    QList<QPair<QByteArray, MidiSource>> heard;
    QList<QPair<Patch, MidiSource>> patches;
    void OnSysex(Sysex* m, MidiSource s) override { heard.append({m->bytes(), s}); }
    void OnMidiMessage(const MidiMessage& m, MidiSource s) override { heard.append({m.toBytes(), s}); }
    void OnPatchChange(Patch p, MidiSource s) override { patches.append({p, s}); }
};

} // namespace

TEST(MidiDevice, WhatItSentHeardAgainIsNoNewsFromTheInstrument)
{
    // The output comes straight back in (a MIDI thru, one port both ways);
    // nothing else answers.
    VirtualTime time;
    Wired w;
    SourceRecorder r;
    w.device.addClient(&r);
    bool loop = true;
    w.out.responder = [&](const QByteArray& sent) {
        if (loop)
            w.in.inject(sent);
    };
    EXPECT_FALSE(w.device.hearsOwnOutput());
    // A request came back: no instrument asks, so the device hears itself.
    EXPECT_EQ(w.device.syncParamRequest(MidiParam(0x00000A), 500), -1);
    EXPECT_TRUE(w.device.hearsOwnOutput());
    r.heard.clear();

    // A program change of its own selects nothing; it reaches the clients
    // as the echo it is, and so does a parameter change.
    w.device.patchChange(Patch(0x3F08, 5));
    MotifSysex change;
    change.prepareParameterChange(MidiParam(0x0A0001), 1);
    w.device.sendSysex(&change);
    EXPECT_TRUE(r.patches.isEmpty());
    const QList<QPair<QByteArray, MidiSource>> echoes{{hexBytes("B0 00 3F"), MidiSourceEcho}, {hexBytes("B0 20 08"), MidiSourceEcho},
        {hexBytes("C0 05"), MidiSourceEcho}, {change.bytes(), MidiSourceEcho}};
    EXPECT_EQ(r.heard, echoes);
    // A bulk request's echo is no reply to it, and nothing else comes.
    BulkDump dump;
    EXPECT_FALSE(w.device.syncBulkRequest(0x0F00, dump, 1000));
    EXPECT_EQ(w.device.lastRequestFailure(), MidiDevice::NoReply);

    // The instrument's own program change is news, also while the loop
    // lasts.
    r.heard.clear();
    for (const char* m : {"B0 00 3F", "B0 20 08", "C0 07"})
        w.in.inject(hexBytes(m));
    ASSERT_EQ(r.patches.size(), 1);
    EXPECT_EQ(r.patches.first(), qMakePair(Patch(0x3F08, 7), MidiSource(MidiSourceInstrument)));

    // The loop is undone: what was sent and did not come back tells.
    loop = false;
    w.device.patchChange(Patch(0x3F08, 9));
    time.clock.advance(2000);
    r.patches.clear();
    for (const char* m : {"B0 00 3F", "B0 20 08", "C0 09"})
        w.in.inject(hexBytes(m));
    EXPECT_FALSE(w.device.hearsOwnOutput());
    ASSERT_EQ(r.patches.size(), 1);
    EXPECT_EQ(r.patches.first(), qMakePair(Patch(0x3F08, 9), MidiSource(MidiSourceInstrument)));
    w.device.removeClient(&r);
}

TEST(MidiDevice, TheInstrumentMaySendWhatTheDeviceSentBefore)
{
    // No loop: the instrument answers a request with the same bulk header
    // and footer the device has just sent it (a paste, then a re-read),
    // and reports the parameter it was just given.
    VirtualTime time;
    Wired w;
    SourceRecorder r;
    w.device.addClient(&r);
    const QByteArray header = bulk(0x0E0F00, ""), block = bulk(0x400000, "01 02"), footer = bulk(0x0F0F00, "");
    const QByteArray change = hexBytes("F0 43 10 7F 00 40 00 00 05 F7");
    w.out.responder = [&](const QByteArray& sent) {
        if (sent == hexBytes("F0 43 20 7F 00 0E 0F 00 F7"))
            for (const QByteArray& m : {header, block, footer})
                w.in.inject(m);
    };
    for (const QByteArray& m : {header, block, footer, change}) {
        MotifSysex message = MotifSysex::fromBytes(m);
        ASSERT_TRUE(w.device.sendSysex(&message));
    }
    BulkDump dump;
    ASSERT_TRUE(w.device.syncBulkRequest(0x0F00, dump, 3000));
    EXPECT_EQ(dump.toBytes(), header + block + footer);
    w.in.inject(change);
    EXPECT_EQ(r.heard, (QList<QPair<QByteArray, MidiSource>>{{change, MidiSourceInstrument}}));
    EXPECT_FALSE(w.device.hearsOwnOutput());
    w.device.removeClient(&r);
}

// --- Pacing ---------------------------------------------------------------------

TEST(MidiDevice, TheWaitAfterEachMessageIsItsTimeOnTheLink)
{
    // A header, a name block, a parameter change, a program change.
    const QList<QByteArray> messages = {bulk(0x0E0800, ""), bulk(0x407000, "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11"),
        hexBytes("F0 43 10 7F 00 40 70 00 41 F7"), hexBytes("C0 05")};
    struct Case {
        const char* name;
        TransmitPacing pacing;
        std::function<qint64(const QByteArray&)> wait;
    } cases[] = {
        // 31,250 baud, 10 bits a byte.
        {"cable", TransmitPacing::cable(), [](const QByteArray& m) { return qint64(m.size()) * 320; }},
        {"USB", TransmitPacing::usb(), [](const QByteArray&) { return qint64(0); }},
        {"delay", TransmitPacing::delay(7), [](const QByteArray&) { return qint64(7000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualTime time;
        Wired w;
        w.device.setPacing(c.pacing);
        for (const QByteArray& m : messages) {
            const qint64 start = time.clock.nowUs();
            if (m.at(0) == char(0xF0)) {
                MotifSysex sysex = MotifSysex::fromBytes(m);
                ASSERT_TRUE(w.device.sendSysex(&sysex));
            } else {
                ASSERT_TRUE(w.device.sendShort(MidiMessage::fromBytes(m)));
            }
            w.device.waitTransmit();
            EXPECT_EQ(time.clock.nowUs() - start, c.wait(m)) << hexText(m).toStdString();
            EXPECT_EQ(w.device.transmitPendingUs(), 0);
        }
        EXPECT_EQ(w.out.sent, messages);
        // A dump's time on the link, with its header and footer.
        BulkDump dump;
        for (const QByteArray& m : messages.mid(1, 2))
            dump.append(new MotifSysex(MotifSysex::fromBytes(m)));
        EXPECT_EQ(w.device.wireTimeUs(dump, 2), c.wait(messages.at(0)) * 2 + c.wait(messages.at(1)) + c.wait(messages.at(2)));
    }
}

TEST(MidiDevice, ASendWaitsWhileTheLinkIsBusyAndLongSendsLoseNoTime)
{
    VirtualTime time;
    Wired w;
    QList<qint64> sentAt;
    w.out.responder = [&](const QByteArray&) { sentAt << time.clock.nowUs(); };
    // Parameter changes sent one after another, nobody waiting between
    // them: each leaves only when the one before has crossed the cable.
    const QByteArray change = hexBytes("F0 43 10 7F 00 40 70 00 41 F7");
    for (int i = 0; i < 3; ++i) {
        MotifSysex m = MotifSysex::fromBytes(change);
        w.device.sendSysex(&m);
    }
    EXPECT_EQ(sentAt, (QList<qint64>{0, cableUs(10), 2 * cableUs(10)}));
    EXPECT_EQ(w.device.transmitPendingUs(), cableUs(10));

    // A patch of many messages takes its wire time and not a microsecond
    // more: the waits do not round up message by message.
    w.device.waitTransmit();
    BulkDump dump;
    for (int i = 0; i < 200; ++i)
        dump.append(new MotifSysex(MotifSysex::fromBytes(bulk(0x410000 + 0x100 * unsigned(i % 4), "01 02 03 04 05 06 07"))));
    const qint64 start = time.clock.nowUs();
    dump.sendToSynth(&w.device);
    EXPECT_EQ(time.clock.nowUs() - start, cableUs(dump.toBytes().size()));
}

TEST(MidiDevice, NoRequestStartsInsideATransmission)
{
    VirtualTime time;
    Wired w;
    w.out.responder = [&](const QByteArray& sent) {
        if (sent == hexBytes("F0 43 30 7F 00 00 00 0A F7"))
            w.in.inject(hexBytes("F0 43 10 7F 00 00 00 0A 05 F7"));
    };
    BulkDump dump;
    for (int i = 0; i < 10; ++i)
        dump.append(new MotifSysex(MotifSysex::fromBytes(bulk(0x410000, "01 02 03 04 05 06 07"))));
    // Something that runs during the send's waits (a timer, a message from
    // the instrument) asks the instrument for a parameter.
    int value = 0;
    BulkDump reply;
    bool bulkAnswered = true;
    time.clock.scheduleIn(10, [&] {
        value = w.device.syncParamRequest(MidiParam(0x00000A), 500);
        bulkAnswered = w.device.syncBulkRequest(0x0F00, reply, 500);
    });
    dump.sendToSynth(&w.device);
    EXPECT_EQ(value, -1);
    EXPECT_FALSE(bulkAnswered);
    // Only the dump went out, whole and in order, and no time-out ran.
    EXPECT_EQ(w.out.sent.size(), 10);
    EXPECT_EQ(time.clock.nowUs(), cableUs(dump.toBytes().size()));
    EXPECT_FALSE(w.device.isTransmitting());
    // Afterwards the same request works.
    EXPECT_EQ(w.device.syncParamRequest(MidiParam(0x00000A), 500), 5);
}

TEST(MidiDevice, TheTransmitMonitorFollowsEachTransmissionOnce)
{
    VirtualTime time;
    Wired w;
    struct Monitor : MidiDevice::TransmitMonitor {
        QStringList events;
        void transmitStarted(int messages, qint64 wireUs) override { events << QStringLiteral("start %1 %2").arg(messages).arg(wireUs); }
        void messageSent(int sent, int messages) override { events << QStringLiteral("%1/%2").arg(sent).arg(messages); }
        void transmitFinished() override { events << QStringLiteral("end"); }
    } monitor;
    w.device.setTransmitMonitor(&monitor);
    BulkDump dump;
    dump.append(new MotifSysex(MotifSysex::fromBytes(bulk(0x0E0F00, ""))));
    dump.append(new MotifSysex(MotifSysex::fromBytes(bulk(0x400000, "01 02 03"))));
    dump.append(new MotifSysex(MotifSysex::fromBytes(bulk(0x0F0F00, ""))));
    dump.sendToSynth(&w.device);
    EXPECT_EQ(monitor.events, (QStringList{QStringLiteral("start 3 %1").arg(cableUs(12 + 15 + 12)), "1/3", "2/3", "3/3", "end"}));
    // A single message outside a transmission is no news to the monitor.
    monitor.events.clear();
    w.device.paramChange(MidiParam(0x400000, 1, false, false), 5);
    EXPECT_TRUE(monitor.events.isEmpty());
    w.device.setTransmitMonitor(nullptr);
}

namespace {

// A device whose mix has four parts, their volumes at 0x37pp0D.
class MixDevice : public TestDevice
{
public:
    MixDevice() { setMixPartCount(4); }
    MidiParam partVolumeParam(int part) const override
    {
        return part >= 0 && part < 4 ? MidiParam(0x37000D + 0x100 * unsigned(part)) : MidiParam();
    }
};

QByteArray volumeChange(int part, int value)
{
    MotifSysex m;
    m.prepareParameterChange(MidiParam(0x37000D + 0x100 * unsigned(part)), value);
    return m.bytes();
}

// A part block of sixteen bytes whose volume (byte 13) is volume.
QByteArray partBlock(int part, int volume)
{
    MotifSysex m;
    m.prepareBulkDump(0x370000 + 0x100 * unsigned(part), QStringLiteral("3F 08 00 00 00 00 00 00 00 00 00 00 00 00 40 00"));
    m.setDataAt(0x0D, volume);
    return m.bytes();
}

} // namespace

TEST(MidiDevice, ASilencedMixPartHoldsZeroOnTheInstrumentAndItsOwnVolumeEverywhereElse)
{
    VirtualTime time;
    MixDevice device;
    InjectInPort in;
    RecordingOutPort out;
    device.setPorts(&in, &out);
    Recorder seen;
    device.addClient(&seen);
    // The instrument tells the volumes of parts 1 and 2 (0 and 1).
    in.inject(volumeChange(0, 90));
    in.inject(partBlock(1, 80));
    EXPECT_EQ(device.mixPart(1).volume, 80);

    // Muting part 2: 0 goes out; the part keeps its 80.
    device.setPartSwitches(1, true, false);
    EXPECT_EQ(out.sent, QList<QByteArray>{volumeChange(1, 0)});
    EXPECT_TRUE(device.mixPart(1).silenced);
    out.sent.clear();

    // What goes to the instrument carries 0 for it, and the volume it
    // carried is kept; the message handed in stays as it was.
    MotifSysex block;
    block.setBytes(partBlock(1, 60));
    EXPECT_TRUE(device.sendSysex(&block));
    EXPECT_EQ(out.sent, QList<QByteArray>{partBlock(1, 0)});
    EXPECT_EQ(block.bytes(), partBlock(1, 60));
    EXPECT_EQ(device.mixPart(1).volume, 60);
    out.sent.clear();

    // What comes from the instrument carries the kept volume in place of
    // the 0; a damaged block is left alone.
    in.inject(partBlock(1, 0));
    ASSERT_EQ(seen.sysex.size(), 3);
    EXPECT_EQ(seen.sysex.last(), partBlock(1, 60));
    QByteArray damaged = partBlock(1, 0);
    damaged[damaged.size() - 2] = char(damaged.at(damaged.size() - 2) ^ 0x01);
    in.inject(damaged);
    EXPECT_EQ(seen.sysex.last(), damaged);

    // A volume of its own from the instrument is kept, and the part is
    // silenced again.
    in.inject(volumeChange(1, 70));
    EXPECT_EQ(seen.sysex.last(), volumeChange(1, 70));
    EXPECT_EQ(device.mixPart(1).volume, 70);
    EXPECT_EQ(out.sent, QList<QByteArray>{volumeChange(1, 0)});
    out.sent.clear();

    // A solo of part 3 silences parts 1 and 4 as well (part 4's volume is
    // asked for first); part 2 stays muted.
    out.responder = [&](const QByteArray& sent) {
        if (sent == hexBytes("F0 43 30 7F 00 37 03 0D F7"))
            in.inject(volumeChange(3, 40));
    };
    device.setPartSwitches(2, false, true);
    EXPECT_EQ(out.sent, (QList<QByteArray>{volumeChange(0, 0), hexBytes("F0 43 30 7F 00 37 03 0D F7"), volumeChange(3, 0)}));
    for (int p : {0, 1, 3})
        EXPECT_TRUE(device.mixPart(p).silenced) << p;
    EXPECT_FALSE(device.mixPart(2).silenced);
    out.sent.clear();

    // Every switch off: the silenced parts get their own volumes back.
    device.cancelSoloMute();
    EXPECT_EQ(out.sent, (QList<QByteArray>{volumeChange(0, 90), volumeChange(1, 70), volumeChange(3, 40)}));
    for (int p = 0; p < 4; ++p)
        EXPECT_FALSE(device.mixPart(p).silenced) << p;
    device.removeClient(&seen);
}
