/*
 * Opens MIDI ports through RtMidi and turns what goes wrong into error texts instead of
 * exceptions. The backend's constructor tries one system after another until two probe clients,
 * one for input and one for output, start without complaint; these stay alive to list port names.
 * Opening a port looks its name up in a new listing and makes a port object with an RtMidi client
 * of its own, or a closed port that carries the error. Received bytes go from RtMidi's thread into
 * the queue of QueuedMidiInPort, while sent bytes go to RtMidi directly from the caller.
 */
#include "RtMidiBackend.h"
#include "QueuedMidiInPort.h"
#ifdef VELMORA_HAVE_JACK
#include "JackCycles.h"
#endif

#include <rtmidi/RtMidi.h>

#include <iostream>
#include <sstream>
#include <vector>

namespace {

// Automatic has no counterpart and would end as UNSPECIFIED; the constructor puts concrete systems
// in its place before tryApi() gets here.
RtMidi::Api rtApi(RtMidiBackend::Api api)
{
    switch (api) {
    case RtMidiBackend::Alsa: return RtMidi::LINUX_ALSA;
    case RtMidiBackend::Jack: return RtMidi::UNIX_JACK;
    case RtMidiBackend::CoreMidi: return RtMidi::MACOSX_CORE;
    case RtMidiBackend::WinMM: return RtMidi::WINDOWS_MM;
    default: return RtMidi::UNSPECIFIED;
    }
}

// Asked before a client is made, so that a system left out of the RtMidi build gets an error text
// of its own.
bool isCompiled(RtMidi::Api api)
{
    std::vector<RtMidi::Api> apis;
    RtMidi::getCompiledApi(apis);
    for (RtMidi::Api a : apis)
        if (a == api)
            return true;
    return false;
}

// Collects what RtMidi reports instead of letting it print or throw.
struct ErrorSink {
    QString text;
    // Set by warnings as well as errors, and stays set until the owner clears it; sendBytes() does
    // so before each message.
    bool failed = false;
    static void callback(RtMidiError::Type type, const std::string& message, void* user)
    {
        // The user pointer is the sink given to setErrorCallback(), so the sink must live as long
        // as the callback is set.
        auto* sink = static_cast<ErrorSink*>(user);
        // Debug notes are no failure.
        if (type == RtMidiError::DEBUG_WARNING)
            return;
        sink->failed = true;
        // Several reports in a row are kept, joined as "first; second".
        if (!sink->text.isEmpty())
            sink->text += QStringLiteral("; ");
        sink->text += QString::fromStdString(message);
    }
};

// A client RtMidi could not start says so only on std::cerr (with no error
// callback, which cannot be set before the constructor connects); asking it
// anything afterwards makes it try to connect once more, and a JACK client
// that cannot reach its server costs milliseconds every time. What the
// constructor writes there is its reason; it still reaches the console.
class ConstructionReport
{
public:
    ConstructionReport() : m_console(std::cerr.rdbuf(m_text.rdbuf())) {}
    ~ConstructionReport()
    {
        // The console gets its buffer back first; otherwise the collected text would be written
        // into m_text again and never be seen.
        std::cerr.rdbuf(m_console);
        std::cerr << m_text.str();
    }
    // Trimmed, so that line ends alone count as no reason.
    QString reason() const { return QString::fromStdString(m_text.str()).trimmed(); }

private:
    // Must stay declared before m_console, whose initializer already takes this stream's buffer.
    std::ostringstream m_text;
    std::streambuf* m_console;
};

// A probe client of the system and its reason for not starting, if any.
template<class Client>
std::unique_ptr<Client> probeClient(RtMidi::Api api, const QString& name, ErrorSink& sink)
{
    std::unique_ptr<Client> client;
    QString reason;
    {
        // The block ends the report's life right after construction, so std::cerr is diverted for
        // no longer than the constructor runs.
        ConstructionReport report;
        client = std::make_unique<Client>(api, name.toStdString());
        reason = report.reason();
    }
    client->setErrorCallback(&ErrorSink::callback, &sink);
    // The port count is thrown away: the call lets a client that started quietly report trouble to
    // the sink. A client with a known reason is not asked again; its reason goes to the sink as a
    // warning, which counts as a failure there.
    if (reason.isEmpty())
        client->getPortCount();
    else
        ErrorSink::callback(RtMidiError::WARNING, reason.toStdString(), &sink);
    return client;
}

// A name's position in the list is its RtMidi port number, which openInput() and openOutput() rely
// on. Leaving a port out or sorting the list would open the wrong one.
QStringList portNames(RtMidi& midi, unsigned int count)
{
    QStringList names;
    for (unsigned int i = 0; i < count; ++i)
        names.append(QString::fromStdString(midi.getPortName(i)));
    return names;
}

// An input port that opens in its constructor. An RtMidi error does not leave the constructor: the
// object then exists but is closed, with the reason in m_error.
class RtMidiInPort : public QueuedMidiInPort
{
public:
    RtMidiInPort(RtMidi::Api api, const QString& client, const QString& name, int index, bool isVirtual) : QueuedMidiInPort(name)
    {
        try {
            m_midi = std::make_unique<RtMidiIn>(api, client.toStdString(), 1000);
            m_midi->setErrorCallback(&ErrorSink::callback, &m_sink);
            // SysEx wanted; timing clock and active sensing are not.
            m_midi->ignoreTypes(false, true, true);
            // Set before the port opens, so that even the first message comes through onInput()
            // and not into RtMidi's own queue.
            m_midi->setCallback(&RtMidiInPort::onInput, this);
            if (isVirtual)
                m_midi->openVirtualPort(name.toStdString());
            else
                m_midi->openPort(unsigned(index), (client + QStringLiteral(" In")).toStdString());
            // isPortOpen() tells only of connections made with openPort(), so for a virtual port a
            // silent sink is the sign of success.
            m_open = !m_sink.failed && (isVirtual || m_midi->isPortOpen());
        } catch (const RtMidiError& e) {
            m_sink.text = QString::fromStdString(e.getMessage());
            m_open = false;
        }
        if (!m_open)
            m_error = QStringLiteral("Cannot open MIDI input port \"%1\": %2").arg(name, m_sink.text);
    }
    ~RtMidiInPort() override
    {
        // Null when the client's constructor threw. The callback is cancelled here, while the
        // queue in the base class still exists for feed() to use. Errors are swallowed because a
        // destructor must not throw.
        if (m_midi) {
            try {
                m_midi->cancelCallback();
                m_midi->closePort();
            } catch (const RtMidiError&) {
            }
        }
    }
    bool isOpen() const override { return m_open; }

private:
    // On the MIDI system's thread: queue and return.
    static void onInput(double, std::vector<unsigned char>* message, void* user)
    {
        if (!message || message->empty())
            return;
        // The bytes are copied, since the vector belongs to RtMidi and is only lent for the call.
        // RtMidi's own time value is ignored: feed() stamps the arrival with the program's clock.
        static_cast<RtMidiInPort*>(user)->feed(QByteArray(reinterpret_cast<const char*>(message->data()), qsizetype(message->size())));
    }

    std::unique_ptr<RtMidiIn> m_midi;
    ErrorSink m_sink;
    bool m_open = false;
};

// An output port that opens in its constructor like the input port, and sends on the caller's
// thread without a queue.
class RtMidiOutPort : public MidiOutPort
{
public:
    RtMidiOutPort(RtMidi::Api api, const QString& client, const QString& name, int index, bool isVirtual) : MidiOutPort(name), m_api(api)
    {
        try {
            m_midi = std::make_unique<RtMidiOut>(api, client.toStdString());
            m_midi->setErrorCallback(&ErrorSink::callback, &m_sink);
            if (isVirtual)
                m_midi->openVirtualPort(name.toStdString());
            else
                m_midi->openPort(unsigned(index), (client + QStringLiteral(" Out")).toStdString());
            m_open = !m_sink.failed && (isVirtual || m_midi->isPortOpen());
        } catch (const RtMidiError& e) {
            m_sink.text = QString::fromStdString(e.getMessage());
            m_open = false;
        }
        if (!m_open)
            m_error = QStringLiteral("Cannot open MIDI output port \"%1\": %2").arg(name, m_sink.text);
#ifdef VELMORA_HAVE_JACK
        // Stays null for other systems and for a port that failed to open; sendBytes() then skips
        // the wait for room in a cycle.
        if (m_open && api == RtMidi::UNIX_JACK)
            m_cycles = JackCycles::shared(client);
#endif
    }
    ~RtMidiOutPort() override
    {
        if (m_midi) {
            try {
                m_midi->closePort();
            } catch (const RtMidiError&) {
            }
        }
    }
    bool isOpen() const override { return m_open; }
    // Gives true only when RtMidi took the message without a report. A closed port or an empty
    // message gives false and leaves m_error as it was; the other refusals put their reason there.
    bool sendBytes(const QByteArray& bytes) override
    {
        if (!m_open || bytes.isEmpty())
            return false;
        // With the limit of 16380, a message of 16379 bytes still goes out and one of 16380 is
        // refused. Other systems have no such limit here.
        if (m_api == RtMidi::UNIX_JACK && bytes.size() >= RtMidiBackend::JackMaxMessageSize) {
            m_error = QStringLiteral("Message of %1 bytes is too long for JACK MIDI").arg(bytes.size());
            return false;
        }
#ifdef VELMORA_HAVE_JACK
        // No JACK cycle may get more than its buffer holds: RtMidi would
        // drop the rest without a word.
        if (m_cycles && !m_cycles->admit(int(bytes.size()))) {
            m_error = QStringLiteral("The JACK server takes no MIDI data (no cycle ran)");
            return false;
        }
#endif
        // Cleared so that the check after sending sees only what this message caused.
        m_sink.failed = false;
        try {
            m_midi->sendMessage(reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()));
        } catch (const RtMidiError& e) {
            m_error = QString::fromStdString(e.getMessage());
            return false;
        }
        // With an error callback set, RtMidi reports there instead of throwing, so a normal return
        // from sendMessage() does not yet mean success.
        if (m_sink.failed) {
            m_error = m_sink.text;
            // The sink appends, so text left here would turn up again in front of the next
            // failure.
            m_sink.text.clear();
            return false;
        }
        return true;
    }

private:
    RtMidi::Api m_api;
#ifdef VELMORA_HAVE_JACK
    std::shared_ptr<JackCycles> m_cycles;
#endif
    std::unique_ptr<RtMidiOut> m_midi;
    ErrorSink m_sink;
    bool m_open = false;
};

} // namespace

// The first system that starts ends the search. When none does, the backend still exists but is
// not available, and m_error lists each attempt, in the form "ALSA: reason; JACK: reason".
RtMidiBackend::RtMidiBackend(Api api, const QString& clientName) : m_clientName(clientName)
{
    QList<Api> order;
    if (api != Automatic) {
        order.append(api);
    } else {
#if defined(Q_OS_MACOS)
        order = {CoreMidi};
#elif defined(Q_OS_WIN)
        order = {WinMM};
#else
        order = {Alsa, Jack};
#endif
    }
    QStringList errors;
    for (Api a : order) {
        if (tryApi(a))
            return;
        errors.append(m_error);
    }
    m_error = errors.join(QStringLiteral("; "));
    if (m_error.isEmpty())
        m_error = QStringLiteral("No MIDI system available");
}

// Defined here because the header only declares RtMidiIn and RtMidiOut, and destroying the probes
// needs the full types.
RtMidiBackend::~RtMidiBackend() = default;

std::future<std::unique_ptr<RtMidiBackend>> RtMidiBackend::startAutomatic(const QString& clientName)
{
    // The name is captured by copy, as the thread may still run when the caller's string is gone.
    // A future from std::async waits in its destructor, so dropping it unused still blocks until
    // the backend is made.
    return std::async(std::launch::async, [clientName] { return std::make_unique<RtMidiBackend>(Automatic, clientName); });
}

bool RtMidiBackend::tryApi(Api api)
{
    // Set before anything else because apiName() reads it for the error texts. After a failure it
    // keeps the system tried last.
    m_api = api;
    m_probeIn.reset();
    m_probeOut.reset();
    const RtMidi::Api rt = rtApi(api);
    const QString name = apiName();
    if (!isCompiled(rt)) {
        m_error = QStringLiteral("%1: not built into this RtMidi").arg(name);
        return false;
    }
    ErrorSink sink;
    try {
        const QString probe = m_clientName + QStringLiteral(" probe");
        auto in = probeClient<RtMidiIn>(rt, probe, sink);
        auto out = probeClient<RtMidiOut>(rt, probe, sink);
        // Both clients share the sink, so trouble with either one rejects the system. They are
        // still locals here and go away on return, leaving the members empty.
        if (sink.failed) {
            m_error = QStringLiteral("%1: %2").arg(name, sink.text);
            return false;
        }
        // The probes only list ports: no further errors are of interest.
        in->setErrorCallback(nullptr, nullptr);
        // The sink is a local of this call and the probes outlive it, so a callback left set would
        // write into a dead object. Without a callback RtMidi throws its errors, which is why the
        // listing methods catch them.
        out->setErrorCallback(nullptr, nullptr);
        m_probeIn = std::move(in);
        m_probeOut = std::move(out);
    } catch (const RtMidiError& e) {
        m_error = QStringLiteral("%1: %2").arg(name, QString::fromStdString(e.getMessage()));
        return false;
    }
    m_error.clear();
    m_available = true;
    return true;
}

QString RtMidiBackend::apiName() const
{
    switch (m_api) {
    case Alsa: return QStringLiteral("ALSA");
    case Jack: return QStringLiteral("JACK");
    case CoreMidi: return QStringLiteral("CoreMIDI");
    case WinMM: return QStringLiteral("WinMM");
    default: return QStringLiteral("MIDI");
    }
}

// Case and surrounding blanks do not matter: " JACK " gives Jack. Any text not known here, "auto"
// and misspellings included, gives Automatic.
RtMidiBackend::Api RtMidiBackend::apiFromName(const QString& name)
{
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("alsa"))
        return Alsa;
    if (n == QLatin1String("jack"))
        return Jack;
    if (n == QLatin1String("coremidi"))
        return CoreMidi;
    if (n == QLatin1String("winmm"))
        return WinMM;
    return Automatic;
}

// Asks the probe anew on each call, so the list follows devices as they come and go. An empty list
// can mean no ports, no working system or an RtMidi error.
QStringList RtMidiBackend::inputNames()
{
    if (!m_probeIn)
        return {};
    try {
        return portNames(*m_probeIn, m_probeIn->getPortCount());
    } catch (const RtMidiError&) {
        return {};
    }
}

QStringList RtMidiBackend::outputNames()
{
    if (!m_probeOut)
        return {};
    try {
        return portNames(*m_probeOut, m_probeOut->getPortCount());
    } catch (const RtMidiError&) {
        return {};
    }
}

// Never gives null: each failure gives a port object that holds its reason, so callers check
// isOpen() instead of the pointer.
std::unique_ptr<MidiInPort> RtMidiBackend::openInput(const QString& name)
{
    if (!m_available)
        return std::make_unique<ClosedInPort>(name, m_error);
    const QStringList names = inputNames();
    const QString found = matchName(names, name);
    if (found.isEmpty())
        return std::make_unique<ClosedInPort>(name, QStringLiteral("MIDI input port \"%1\" not found").arg(name));
    // The number is looked up for the matched name, not the one asked for, and in the same listing
    // the match came from. Of several ports with equal names the first is opened.
    return std::make_unique<RtMidiInPort>(rtApi(m_api), m_clientName, found, int(names.indexOf(found)), false);
}

std::unique_ptr<MidiOutPort> RtMidiBackend::openOutput(const QString& name)
{
    if (!m_available)
        return std::make_unique<ClosedOutPort>(name, m_error);
    const QStringList names = outputNames();
    const QString found = matchName(names, name);
    if (found.isEmpty())
        return std::make_unique<ClosedOutPort>(name, QStringLiteral("MIDI output port \"%1\" not found").arg(name));
    return std::make_unique<RtMidiOutPort>(rtApi(m_api), m_clientName, found, int(names.indexOf(found)), false);
}

std::unique_ptr<MidiInPort> RtMidiBackend::createVirtualInput(const QString& name)
{
    if (!m_available)
        return std::make_unique<ClosedInPort>(name, m_error);
    // RtMidi has no virtual ports on WinMM, so the base class answers there.
    if (m_api == WinMM)
        return MidiBackend::createVirtualInput(name);
    // The name is used as given, without a lookup, and the index of -1 is not read for a virtual
    // port.
    return std::make_unique<RtMidiInPort>(rtApi(m_api), m_clientName, name, -1, true);
}

std::unique_ptr<MidiOutPort> RtMidiBackend::createVirtualOutput(const QString& name)
{
    if (!m_available)
        return std::make_unique<ClosedOutPort>(name, m_error);
    if (m_api == WinMM)
        return MidiBackend::createVirtualOutput(name);
    return std::make_unique<RtMidiOutPort>(rtApi(m_api), m_clientName, name, -1, true);
}
