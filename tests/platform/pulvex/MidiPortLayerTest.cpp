// The port layer: queued input off a foreign thread, the loopback cables,
// the port manager with its profile, and a MIDI system that cannot start.
#include "BulkDump.h"
#include "Clock.h"
#include "LoopbackBackend.h"
#include "MidiDevice.h"
#include "MidiPortManager.h"
#include "MidiSetupDlg.h"
#include "Profile.h"
#include "QueuedMidiInPort.h"
#include "RtMidiBackend.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QSpinBox>
#include <QThread>
#include <gtest/gtest.h>
#include <rtmidi/RtMidi.h>

#include <atomic>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

struct Listener : MidiInputListener {
    QList<QByteArray> messages;
    QList<Qt::HANDLE> threads;
    int drops = 0;
    std::function<void(const QByteArray&)> onSysex;
    void OnShortMessage(const MidiMessage& m) override
    {
        messages.append(m.toBytes());
        threads.append(QThread::currentThreadId());
    }
    void OnLongMessage(const QByteArray& s) override
    {
        messages.append(s);
        threads.append(QThread::currentThreadId());
        if (onSysex)
            onSysex(s);
    }
    void OnInputDropped() override { ++drops; }
};

class TestInPort : public QueuedMidiInPort
{
public:
    bool isOpen() const override { return true; }
};

void pump()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

TEST(QueuedMidiInPort, BytesFromAnotherThreadArriveWholeOnTheQtThread)
{
    TestInPort port;
    Listener listener;
    port.setListener(&listener);
    // A driver thread delivering a SysEx in pieces, with notes between.
    std::thread driver([&port] {
        for (int i = 0; i < 50; ++i) {
            port.feed(hexBytes("F0 43 10 7F"));
            port.feed(hexBytes("00 0A 00"));
            port.feed(QByteArray(1, char(i)).prepend(char(0x01)).append(char(0xF7)));
            port.feed(hexBytes("90 3C 40"));
        }
    });
    driver.join();
    EXPECT_TRUE(listener.messages.isEmpty());
    pump();
    ASSERT_EQ(listener.messages.size(), 100);
    for (int i = 0; i < 50; ++i) {
        QByteArray expected = hexBytes("F0 43 10 7F 00 0A 00 01");
        expected.append(char(i)).append(char(0xF7));
        EXPECT_EQ(listener.messages.at(2 * i), expected);
        EXPECT_EQ(listener.messages.at(2 * i + 1), hexBytes("90 3C 40"));
    }
    for (Qt::HANDLE t : listener.threads)
        EXPECT_EQ(t, QThread::currentThreadId());
}

TEST(QueuedMidiInPort, AListenerThatWaitsInsideAMessageStillGetsTheRestInOrder)
{
    TestInPort port;
    Listener listener;
    port.setListener(&listener);
    bool waited = false;
    listener.onSysex = [&](const QByteArray&) {
        if (waited)
            return;
        waited = true;
        // A reply that comes while this message is being handled.
        port.feed(hexBytes("F0 03 F7"));
        SystemClock clock;
        clock.waitFor(1000, [&] { return listener.messages.size() >= 3; });
    };
    port.feed(hexBytes("F0 01 F7 F0 02 F7"));
    pump();
    EXPECT_EQ(listener.messages, QList<QByteArray>({hexBytes("F0 01 F7"), hexBytes("F0 02 F7"), hexBytes("F0 03 F7")}));
}

TEST(QueuedMidiInPort, ACutSysexIsReportedAsLost)
{
    TestInPort port;
    Listener listener;
    port.setListener(&listener);
    port.feed(hexBytes("F0 43 00 7F 00 90 3C 40"));
    pump();
    EXPECT_EQ(listener.drops, 1);
    EXPECT_EQ(listener.messages, QList<QByteArray>{hexBytes("90 3C 40")});
}

TEST(LoopbackBackend, CablesCarryMessagesToEveryInputOnThem)
{
    LoopbackBackend backend;
    backend.addCable(QStringLiteral("A"));
    backend.addCable(QStringLiteral("B"));
    EXPECT_EQ(backend.inputNames(), QStringList({QStringLiteral("A"), QStringLiteral("B")}));
    auto out = backend.openOutput(QStringLiteral("A"));
    auto in1 = backend.openInput(QStringLiteral("A"));
    auto in2 = backend.openInput(QStringLiteral("A"));
    auto other = backend.openInput(QStringLiteral("B"));
    Listener l1, l2, l3;
    in1->setListener(&l1);
    in2->setListener(&l2);
    other->setListener(&l3);
    backend.setChunkSize(3);
    ASSERT_TRUE(out->sendBytes(hexBytes("F0 43 10 7F 00 0A 00 01 02 F7")));
    pump();
    EXPECT_EQ(l1.messages, QList<QByteArray>{hexBytes("F0 43 10 7F 00 0A 00 01 02 F7")});
    EXPECT_EQ(l2.messages, l1.messages);
    EXPECT_TRUE(l3.messages.isEmpty());
    EXPECT_FALSE(backend.openInput(QStringLiteral("C"))->isOpen());
}

TEST(MidiBackend, NamesMatchExactlyOrByTheOnlyOneContainingThem)
{
    const QStringList names{QStringLiteral("mo-emulator:MO Emulator Out"), QStringLiteral("system:midi_capture_1"), QStringLiteral("other:midi")};
    EXPECT_EQ(MidiBackend::matchName(names, QStringLiteral("MO Emulator Out")), names.at(0));
    EXPECT_EQ(MidiBackend::matchName(names, names.at(1)), names.at(1));
    EXPECT_EQ(MidiBackend::matchName(names, QStringLiteral("midi")), QString());
    EXPECT_EQ(MidiBackend::matchName(names, QStringLiteral("USB MIDI")), QString());
    EXPECT_EQ(MidiBackend::matchName(names, QString()), QString());
}

TEST(MidiPortManager, OpensByNameKeepsTheNamesAndReopensThem)
{
    LoopbackBackend backend;
    backend.addCable(QStringLiteral("MO Port1"));
    backend.addCable(QStringLiteral("MO Port2"));
    MidiDevice device(QStringLiteral("test"), 1);
    {
        MidiPortManager ports(&device, &backend);
        ASSERT_TRUE(ports.open(QStringLiteral("MO Port1"), QStringLiteral("MO Port2")));
        EXPECT_TRUE(device.isConnected());
        EXPECT_EQ(device.inPort()->name(), QStringLiteral("MO Port1"));
        EXPECT_EQ(device.connectionError(), QString());
        ports.saveToProfile();
    }
    // The manager took its ports away from the device when it went.
    EXPECT_FALSE(device.isConnected());
    MidiPortManager again(&device, &backend);
    ASSERT_TRUE(again.openFromProfile());
    EXPECT_EQ(device.outPort()->name(), QStringLiteral("MO Port2"));
    EXPECT_TRUE(device.isConnected());
}

TEST(MidiPortManager, AMissingPortLeavesTheDeviceNotConnectedWithTheReason)
{
    LoopbackBackend backend;
    backend.addCable(QStringLiteral("MO Port1"));
    MidiDevice device(QStringLiteral("test"), 1);
    MidiPortManager ports(&device, &backend);
    struct Case {
        const char* in;
        const char* out;
        const char* error;
    } cases[] = {
        {"MO Port1", "USB MIDI", "MIDI output port \"USB MIDI\" not found"},
        {"USB MIDI", "MO Port1", "MIDI input port \"USB MIDI\" not found"},
        {"", "MO Port1", "No MIDI ports chosen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_FALSE(ports.open(QString::fromLatin1(c.in), QString::fromLatin1(c.out)));
        EXPECT_FALSE(device.isConnected());
        EXPECT_EQ(device.connectionError(), QString::fromLatin1(c.error));
        // Nothing to send on, nothing sent, no crash.
        MidiMessage note = MidiMessage::noteOn(0, 60, 100);
        EXPECT_FALSE(device.sendShort(note));
        BulkDump dump;
        EXPECT_FALSE(device.syncBulkRequest(0x0F00, dump, 3000));
        EXPECT_EQ(device.syncParamRequest(MidiParam(0x0A0001), 500), -1);
    }
    // Nothing named in the profile: not connected either.
    writeProfileString(MidiPortManager::ProfileSection, QStringLiteral("InPort"), QString());
    EXPECT_FALSE(ports.openFromProfile());
    EXPECT_FALSE(device.connectionError().isEmpty());
}

TEST(MidiDevice, AutoconnectTakesEachPortTheWayItsNameSays)
{
    // Port lists that hold every port both ways: a port named for its
    // owner's input is where the device sends, one named for its output is
    // where it listens; a port with no way in its name serves both (an
    // instrument's USB port).
    struct Case {
        QStringList ports;
        QString in, out;
    } cases[] = {
        {{"MO Emulator In", "MO Emulator Out"}, "MO Emulator Out", "MO Emulator In"},
        {{"mo-emulator:MO Emulator Out 128:1", "mo-emulator:MO Emulator In 128:0"}, "mo-emulator:MO Emulator Out 128:1",
            "mo-emulator:MO Emulator In 128:0"},
        {{"Midi Through Port-0", "MO6 MIDI 1 20:0", "MO6 MIDI 2 20:1"}, "MO6 MIDI 1 20:0", "MO6 MIDI 1 20:0"},
        {{"MO Input"}, "MO Input", "MO Input"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ports.join(u',').toStdString());
        LoopbackBackend backend;
        for (const QString& p : c.ports)
            backend.addCable(p);
        MidiDevice device(QStringLiteral("MO"), 1);
        MidiPortManager ports(&device, &backend);
        device.setPortManager(&ports);
        QString why;
        ASSERT_TRUE(device.autoConnect(&why)) << why.toStdString();
        EXPECT_EQ(ports.inputName(), c.in);
        EXPECT_EQ(ports.outputName(), c.out);
    }
}

TEST(RtMidiBackend, ASystemThatCannotStartIsReportedNotThrown)
{
    // No JACK server under this name: the backend says so, its ports are
    // not open, the device is not connected.
    qputenv("JACK_DEFAULT_SERVER", "velmora-no-such-server");
    qputenv("JACK_NO_START_SERVER", "1");
    RtMidiBackend backend(RtMidiBackend::Jack, QStringLiteral("velmora-test"));
    qunsetenv("JACK_DEFAULT_SERVER");
    EXPECT_FALSE(backend.isAvailable());
    EXPECT_TRUE(backend.errorString().startsWith(QStringLiteral("JACK"))) << backend.errorString().toStdString();
    EXPECT_TRUE(backend.inputNames().isEmpty());
    MidiDevice device(QStringLiteral("test"), 1);
    MidiPortManager ports(&device, &backend);
    EXPECT_FALSE(ports.open(QStringLiteral("a"), QStringLiteral("b")));
    EXPECT_FALSE(device.isConnected());
    EXPECT_TRUE(device.connectionError().startsWith(QStringLiteral("No MIDI system"))) << device.connectionError().toStdString();
    EXPECT_FALSE(backend.createVirtualOutput(QStringLiteral("x"))->isOpen());
}

// What RtMidi itself says of a client of the system that cannot start,
// asked the plain way: made, then asked for its ports with an error
// callback set.
template<class Client>
QString rtMidiReason(RtMidi::Api api)
{
    QString text;
    const auto collect = [](RtMidiError::Type type, const std::string& message, void* user) {
        if (type != RtMidiError::DEBUG_WARNING)
            *static_cast<QString*>(user) = QString::fromStdString(message);
    };
    Client client(api, "velmora-test");
    client.setErrorCallback(collect, &text);
    client.getPortCount();
    return text;
}

// A JACK server under a name that turns every client away at once and
// counts the connections made to it: what clients started meanwhile tried.
class RefusingJackServer
{
public:
    explicit RefusingJackServer(const QString& name)
    {
        m_path = QStringLiteral("/dev/shm/jack_%1_%2_0").arg(name).arg(getuid()).toLocal8Bit();
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, m_path.constData(), sizeof(address.sun_path) - 1);
        ::unlink(m_path.constData());
        m_socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(m_socket, 64) != 0)
            return;
        qputenv("JACK_DEFAULT_SERVER", name.toLocal8Bit());
        m_thread = std::thread([this] {
            while (!m_stop) {
                pollfd p{m_socket, POLLIN, 0};
                if (::poll(&p, 1, 20) > 0)
                    refuse();
            }
        });
    }
    ~RefusingJackServer() { finish(); }
    bool isListening() const { return m_thread.joinable(); }
    // The connections made, those still waiting to be taken included.
    int finish()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_socket >= 0) {
            refuse();
            ::close(m_socket);
            ::unlink(m_path.constData());
            m_socket = -1;
        }
        return m_connections;
    }

private:
    void refuse()
    {
        for (int client; (client = ::accept(m_socket, nullptr, nullptr)) >= 0;) {
            ++m_connections;
            ::close(client);
        }
    }

    QByteArray m_path;
    int m_socket = -1;
    std::atomic<bool> m_stop{false};
    int m_connections = 0;
    std::thread m_thread;
};

TEST(RtMidiBackend, ASystemThatCannotStartGivesRtMidisOwnReasonsAndIsTriedOncePerClient)
{
    qputenv("JACK_NO_START_SERVER", "1");
    // No server at all: the reasons are word for word what RtMidi reports
    // for its input and its output client.
    {
        qputenv("JACK_DEFAULT_SERVER", "velmora-no-such-server");
        const QString expected = QStringLiteral("JACK: %1; %2").arg(rtMidiReason<RtMidiIn>(RtMidi::UNIX_JACK), rtMidiReason<RtMidiOut>(RtMidi::UNIX_JACK));
        RtMidiBackend backend(RtMidiBackend::Jack, QStringLiteral("velmora-test"));
        EXPECT_FALSE(backend.isAvailable());
        EXPECT_EQ(backend.errorString(), expected);
    }
    // A server that turns clients away: each of the two probe clients tries
    // to start once. Asking a client that did not start for its ports makes
    // it try again, a few milliseconds of the program's start each time.
    const QString name = QStringLiteral("velmora-refusing-%1").arg(QCoreApplication::applicationPid());
    int oneClient = 0;
    {
        RefusingJackServer server(name);
        ASSERT_TRUE(server.isListening());
        RtMidiIn client(RtMidi::UNIX_JACK, "velmora-test");
        oneClient = server.finish();
    }
    ASSERT_GE(oneClient, 1);
    {
        RefusingJackServer server(name);
        ASSERT_TRUE(server.isListening());
        RtMidiBackend backend(RtMidiBackend::Jack, QStringLiteral("velmora-test"));
        EXPECT_FALSE(backend.isAvailable());
        EXPECT_TRUE(backend.errorString().startsWith(QStringLiteral("JACK: "))) << backend.errorString().toStdString();
        EXPECT_EQ(server.finish(), 2 * oneClient) << "connections to the server; one client's start makes " << oneClient;
    }
    qunsetenv("JACK_DEFAULT_SERVER");
}

TEST(MidiSetupDlg, OffersTheLinkAndKeepsItInTheProfile)
{
    LoopbackBackend backend;
    backend.addCable(QStringLiteral("MO Port1"));
    MidiDevice device(QStringLiteral("test"), 1);
    MidiPortManager ports(&device, &backend);
    device.setPortManager(&ports);
    // A device starts on the cable, the one rate every link carries.
    EXPECT_EQ(device.pacing().mode(), TransmitPacing::Cable);
    struct Case {
        int choice;
        int delay;
        TransmitPacing expected;
    } cases[] = {
        {1, 10, TransmitPacing::usb()},
        {2, 25, TransmitPacing::delay(25)},
        {0, 25, TransmitPacing(TransmitPacing::Cable, 25)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        {
            MidiSetupDlg dlg(&device);
            ASSERT_EQ(dlg.linkBox()->count(), 3);
            EXPECT_EQ(dlg.linkBox()->itemText(0), QStringLiteral("MIDI cable (31,250 baud)"));
            EXPECT_EQ(dlg.linkBox()->itemText(1), QStringLiteral("USB, full speed"));
            EXPECT_EQ(dlg.linkBox()->itemText(2), QStringLiteral("Delay between messages"));
            dlg.inputBox()->setCurrentText(QStringLiteral("MO Port1"));
            dlg.outputBox()->setCurrentText(QStringLiteral("MO Port1"));
            dlg.linkBox()->setCurrentIndex(c.choice);
            // The milliseconds count for the delay only.
            EXPECT_EQ(dlg.delayBox()->isEnabled(), c.choice == 2);
            dlg.delayBox()->setValue(c.delay);
            dlg.accept();
        }
        EXPECT_EQ(device.pacing(), c.expected);
        // The next start of the program takes the link from the profile,
        // and the dialog shows it.
        MidiDevice next(QStringLiteral("test"), 1);
        MidiPortManager nextPorts(&next, &backend);
        next.setPortManager(&nextPorts);
        EXPECT_TRUE(nextPorts.openFromProfile());
        EXPECT_EQ(next.pacing(), c.expected);
        MidiSetupDlg shown(&next);
        EXPECT_EQ(shown.linkBox()->currentIndex(), c.choice);
        EXPECT_EQ(shown.delayBox()->value(), c.delay);
    }
    EXPECT_EQ(readProfileInt(MidiPortManager::ProfileSection, QStringLiteral("Link"), -1), 0);
    // A value no version wrote falls back to the cable.
    writeProfileInt(MidiPortManager::ProfileSection, QStringLiteral("Link"), 7);
    EXPECT_EQ(TransmitPacing::fromProfile().mode(), TransmitPacing::Cable);
}
