#include "MidiDevice.h"
#include "BulkDump.h"
#include "Clock.h"
#include "DataTableFile.h"
#include "MidiPortManager.h"
#include "PatchDump.h"
#include "Sysex.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <memory>

struct MidiDevice::BulkCollector {
    BulkDump* dump = nullptr;
    unsigned int code = 0;
    bool started = false;
    // A footer came (the transfer is over, even when it failed).
    bool ended = false;
    bool done = false;
    bool failed = false;
};

struct MidiDevice::ParamCollector {
    MidiParam param;
    int value = -1;
    bool done = false;
};

MidiDevice::MidiDevice(const QString& name, int number) : m_name(name), m_number(number)
{
    setMixPartCount(16);
}

MidiDevice::~MidiDevice() = default;

bool MidiDevice::loadIni(const QString& path)
{
    DataTableFile file;
    if (!file.load(path))
        return false;
    auto sections = file.takeSections();
    for (auto it = sections.begin(); it != sections.end(); ++it)
        m_tables.insert(it.key(), it.value());
    return true;
}

// Layouts write "&Number" with a bare "&" before a letter; XML wants an
// entity there. Every "&" that starts no entity becomes "&amp;".
static QByteArray escapeBareAmpersands(const QByteArray& text)
{
    qsizetype at = text.indexOf('&');
    if (at < 0)
        return text;
    QByteArray out;
    out.reserve(text.size() + 64);
    qsizetype copied = 0;
    for (; at >= 0; at = text.indexOf('&', at + 1)) {
        qsizetype j = at + 1;
        if (j < text.size() && text.at(j) == '#')
            ++j;
        while (j < text.size() && (QChar::isLetterOrNumber(uchar(text.at(j)))))
            ++j;
        const bool entity = j < text.size() && text.at(j) == ';' && j > at + 1;
        if (entity)
            continue;
        out.append(text.constData() + copied, at - copied + 1);
        out.append("amp;");
        copied = at + 1;
    }
    out.append(text.constData() + copied, text.size() - copied);
    return out;
}

bool MidiDevice::loadXml(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDomDocument doc;
    if (!doc.setContent(escapeBareAmpersands(file.readAll())))
        return false;
    // One document for the device: each file's root element becomes a child
    // of a common root, so the templates and a layout keep their own roots
    // and sections of both are found by name.
    if (m_xml.documentElement().isNull() && doc.childNodes().count() == 1) {
        // The first file's document (a root and nothing else) becomes the
        // device's: its root moves under the common one, rather than being
        // copied node by node.
        QDomElement root = doc.documentElement();
        doc.removeChild(root);
        doc.appendChild(doc.createElement(QStringLiteral("Device"))).appendChild(root);
        m_xml = doc;
        return true;
    }
    if (m_xml.documentElement().isNull())
        m_xml.appendChild(m_xml.createElement(QStringLiteral("Device")));
    m_xml.documentElement().appendChild(m_xml.importNode(doc.documentElement(), true));
    return true;
}

DeviceTable* MidiDevice::createTable(const QString& section)
{
    if (DeviceTable* t = getTable(section))
        return t;
    auto& empty = m_emptyTables[section];
    if (!empty)
        empty = std::make_shared<DeviceTable>(section);
    return empty.get();
}

DeviceTable* MidiDevice::getTable(const QString& section) const
{
    auto it = m_tables.constFind(section);
    return it == m_tables.constEnd() ? nullptr : it->get();
}

QStringList MidiDevice::tableNames() const
{
    return m_tables.keys();
}

int MidiDevice::programCount(const QString& bankName) const
{
    const DeviceTable* t = getTable(bankName);
    if (t && t->total() >= 0)
        return t->total();
    return BankSet::DefaultProgramCount;
}

QString MidiDevice::bankName(unsigned short bank) const
{
    for (const auto& t : m_tables) {
        // Bank-set sections: two decimal fields a row, plain names.
        if (t->valueSize() != 2 || t->isHex() || t->isEmpty())
            continue;
        bool bankSet = true;
        for (int i = 0; i < t->count() && bankSet; ++i)
            bankSet = t->row(i).fields.size() == 2 && t->row(i).group.isEmpty();
        if (!bankSet)
            continue;
        for (int i = 0; i < t->count(); ++i) {
            const DeviceTable::Row& r = t->row(i);
            if (Bank(r.fields.at(0), r.fields.at(1)).value() == bank)
                return r.text;
        }
    }
    return QString();
}

void MidiDevice::setPorts(MidiInPort* in, MidiOutPort* out)
{
    if (m_inPort && m_inPort->listener() == this)
        m_inPort->setListener(nullptr);
    m_inPort = in;
    m_outPort = out;
    if (m_inPort)
        m_inPort->setListener(this);
    m_connectionError.clear();
    // Other ports may or may not hear what is sent.
    m_sentLately.clear();
    m_hearsOwnOutput = false;
}

bool MidiDevice::isConnected() const
{
    return m_inPort && m_outPort && m_inPort->isOpen() && m_outPort->isOpen();
}

QString MidiDevice::connectionError() const
{
    if (isConnected())
        return QString();
    if (!m_connectionError.isEmpty())
        return m_connectionError;
    if (!m_outPort)
        return QStringLiteral("No MIDI output port chosen");
    if (!m_inPort)
        return QStringLiteral("No MIDI input port chosen");
    if (!m_outPort->isOpen())
        return m_outPort->errorString().isEmpty() ? QStringLiteral("The MIDI output port is not open") : m_outPort->errorString();
    return m_inPort->errorString().isEmpty() ? QStringLiteral("The MIDI input port is not open") : m_inPort->errorString();
}

void MidiDevice::addClient(MidiClient* client)
{
    if (client && !m_clients.contains(client))
        m_clients.append(client);
}

void MidiDevice::removeClient(MidiClient* client)
{
    m_clients.removeAll(client);
}

bool MidiDevice::sendSysex(const Sysex* message)
{
    if (!message || message->isEmpty() || !m_outPort || !m_outPort->isOpen())
        return false;
    // A silenced mix part gets 0 in place of its volume.
    const std::unique_ptr<Sysex> silenced = m_mixParts.toInstrument(*message);
    return sendBytes((silenced ? silenced.get() : message)->bytes());
}

bool MidiDevice::sendShort(const MidiMessage& message)
{
    return sendBytes(message.toBytes());
}

bool MidiDevice::sendBytes(const QByteArray& bytes)
{
    if (!m_outPort || !m_outPort->isOpen() || bytes.isEmpty())
        return false;
    waitForLink();
    expectEcho(bytes);
    if (!m_outPort->sendBytes(bytes)) {
        m_sentLately.removeLast();
        ++m_sendFailures;
        return false;
    }
    noteSent(bytes.size());
    return true;
}

namespace {
// A wake-up a little late leaves the link idle for a moment; up to this much
// lateness the next message is reckoned from where the link would have been
// free, so that the idle moments do not add up over a long send. At most
// this much (about 3 bytes on a cable) waits in the interface's buffer.
constexpr qint64 LateWakeUpUs = 1000;
// A message sent comes back, where the input hears the output, within this
// much of having crossed the link (the arrival is stamped when the bytes
// reach the port, however busy the program is then).
constexpr qint64 EchoWindowUs = 1000 * 1000;
// Messages kept for knowing them again at most (a fast send of a bank).
constexpr int MaxExpectedEchoes = 512;

bool isIdentityRequest(const QByteArray& bytes)
{
    return bytes.size() == 6 && static_cast<unsigned char>(bytes.at(1)) == 0x7E && bytes.at(3) == 0x06 && bytes.at(4) == 0x01;
}
} // namespace

void MidiDevice::expectEcho(const QByteArray& bytes)
{
    const qint64 now = Clock::instance().nowUs();
    const qint64 start = &Clock::instance() == m_pacingClock ? qMax(now, m_lineFreeUs) : now;
    m_sentLately.append({bytes, start + m_pacing.wireTimeUs(bytes.size())});
    if (m_sentLately.size() > MaxExpectedEchoes)
        m_sentLately.removeFirst();
}

bool MidiDevice::takeEcho(const QByteArray& bytes, bool neverFromInstrument)
{
    qint64 at = m_inPort ? m_inPort->messageTimeUs() : -1;
    if (at < 0)
        at = Clock::instance().nowUs();
    // Where the input hears the output, everything sent comes back in
    // order: a message that did not means the loop is gone.
    while (!m_sentLately.isEmpty() && m_sentLately.first().doneUs + EchoWindowUs < at) {
        m_sentLately.removeFirst();
        m_hearsOwnOutput = false;
    }
    qsizetype i = 0;
    while (i < m_sentLately.size() && m_sentLately.at(i).bytes != bytes)
        ++i;
    if (i == m_sentLately.size())
        return false;
    // The instrument may well send what the device sent before (a bulk
    // header, a parameter's value): only a request proves the loop.
    if (!m_hearsOwnOutput && !neverFromInstrument)
        return false;
    m_hearsOwnOutput = true;
    m_sentLately.remove(0, i + 1);
    return true;
}

void MidiDevice::noteSent(qint64 bytes)
{
    m_bytesSent += bytes;
    const Clock& clock = Clock::instance();
    if (&clock != m_pacingClock) {
        m_pacingClock = &clock;
        m_lineFreeUs = 0;
    }
    const qint64 wire = m_pacing.wireTimeUs(bytes);
    if (wire <= 0)
        return;
    const qint64 now = clock.nowUs();
    const qint64 start = m_lineFreeUs >= now - LateWakeUpUs ? m_lineFreeUs : now;
    m_lineFreeUs = start + wire;
}

qint64 MidiDevice::transmitPendingUs() const
{
    const Clock& clock = Clock::instance();
    if (&clock != m_pacingClock)
        return 0;
    return qMax<qint64>(0, m_lineFreeUs - clock.nowUs());
}

void MidiDevice::waitForLink()
{
    if (transmitPendingUs() > 0)
        Clock::instance().waitUntilUs(m_lineFreeUs, [] { return false; });
}

void MidiDevice::waitTransmit()
{
    if (m_transmitDepth > 0 && m_monitor) {
        m_transmitSent = qMin(m_transmitSent + 1, m_transmitMessages);
        m_monitor->messageSent(m_transmitSent, m_transmitMessages);
    }
    waitForLink();
}

qint64 MidiDevice::wireTimeUs(const BulkDump& dump, int framingMessages) const
{
    qint64 us = 0;
    for (int i = 0; i < dump.count(); ++i)
        us += m_pacing.wireTimeUs(dump.sizeAt(i));
    // An empty bulk dump (header, footer) is 12 bytes.
    return us + framingMessages * m_pacing.wireTimeUs(12);
}

MidiDevice::Transmission::Transmission(MidiDevice* device, int messages, qint64 wireUs) : m_device(device), m_outer(false)
{
    if (!m_device)
        return;
    m_outer = m_device->m_transmitDepth++ == 0;
    if (!m_outer)
        return;
    m_device->m_transmitMessages = messages;
    m_device->m_transmitSent = 0;
    if (m_device->m_monitor)
        m_device->m_monitor->transmitStarted(messages, wireUs);
}

MidiDevice::Transmission::~Transmission()
{
    if (!m_device)
        return;
    --m_device->m_transmitDepth;
    if (m_outer && m_device->m_monitor)
        m_device->m_monitor->transmitFinished();
}

bool MidiDevice::isOwnMessage(const Sysex* message) const
{
    if (!message || !message->isParsed())
        return false;
    // Another model of the same maker parses alike: its model id tells.
    QByteArray id;
    if (!Buffer::parseHex(message->modelId(), id))
        return false;
    if (message->size() < 3 + id.size())
        return false;
    return message->bytes().mid(3, id.size()) == id;
}

bool MidiDevice::offerToRequest(Sysex* message)
{
    const bool own = isOwnMessage(message);
    if (BulkCollector* c = m_bulkCollector; c && !c->done) {
        if (!c->started) {
            // Only the header of the transfer asked for starts the reply.
            if (own && message->kind() == Sysex::BulkDump && message->isHeader() && message->isValid()
                && (message->address() & 0xFFFF) == (c->code & 0xFFFF)) {
                c->started = true;
                c->dump->append(message->clone());
                return true;
            }
        } else if (own && message->kind() == Sysex::BulkDump) {
            // Part of the reply: a damaged block, a second header or the
            // footer of another transfer spoils the whole reply.
            if (!message->isValid() || message->isHeader() || (message->isLastOfBulk() && (message->address() & 0xFFFF) != (c->code & 0xFFFF))) {
                c->failed = true;
                c->done = true;
                c->ended = message->isLastOfBulk();
                return true;
            }
            c->dump->append(message->clone());
            if (message->isLastOfBulk())
                c->done = true;
            return true;
        } else if (!message->isParsed() && message->size() > 2 && message->at(1) == 0x43) {
            // The instrument's own bytes, but unreadable: the reply is garbled.
            c->failed = true;
            c->done = true;
            return true;
        }
    }
    if (m_discardingReply) {
        // The rest of a reply that failed: it must not pass for news from
        // the instrument. A new transfer or its footer ends it.
        if (own && message->kind() == Sysex::BulkDump && !message->isHeader()) {
            if (message->isLastOfBulk())
                m_discardingReply = false;
            return true;
        }
        if (own && message->isHeader())
            m_discardingReply = false;
    }
    if (ParamCollector* p = m_paramCollector; p && !p->done && own && message->isValid()) {
        const int v = message->getParameterData(p->param);
        if (v >= 0 && (message->kind() == Sysex::ParameterChange || message->kind() == Sysex::BulkDump)) {
            p->value = v;
            p->done = true;
            return true;
        }
    }
    return false;
}

void MidiDevice::OnLongMessage(const QByteArray& bytes)
{
    m_bytesReceived += bytes.size();
    // The identity reply (universal non-realtime, general information).
    if (bytes.size() >= 5 && static_cast<unsigned char>(bytes.at(1)) == 0x7E && bytes.at(3) == 0x06 && bytes.at(4) == 0x02) {
        if (m_idPending && !m_idAnswered) {
            // Another device on the same line may answer too: only the
            // instrument's own reply ends the wait.
            Sysex reply;
            reply.setBytes(bytes);
            if (checkId(&reply)) {
                m_idResult = true;
                m_idAnswered = true;
            }
        }
        return;
    }
    std::unique_ptr<Sysex> message(createSysex());
    message->setBytes(bytes);
    const bool own = isOwnMessage(message.get());
    const bool request = isIdentityRequest(bytes) || (own && (message->kind() == Sysex::BulkRequest || message->kind() == Sysex::ParameterRequest));
    const bool echo = takeEcho(bytes, request);
    // A silenced mix part's 0 is no volume of the part's own.
    if (own && message->isValid())
        m_mixParts.fromInstrument(*message);
    // What the device sent, come back, is no reply to anything.
    if (echo) {
        deliverSysex(message.get(), MidiSourceEcho);
        return;
    }
    if (offerToRequest(message.get()))
        return;
    deliverSysex(message.get(), MidiSourceInstrument);
    if (!m_bulkCollector && !m_paramCollector)
        m_mixParts.silenceAgain();
}

void MidiDevice::OnInputDropped()
{
    if (BulkCollector* c = m_bulkCollector; c && c->started && !c->done) {
        c->failed = true;
        c->done = true;
    }
}

void MidiDevice::deliverSysex(Sysex* message, MidiSource source)
{
    OnSysex(message, source);
}

void MidiDevice::OnShortMessage(const MidiMessage& message)
{
    const QByteArray bytes = message.toBytes();
    m_bytesReceived += bytes.size();
    OnMidiMessage(message, takeEcho(bytes, false) ? MidiSourceEcho : MidiSourceInstrument);
}

void MidiDevice::OnMidiMessage(const MidiMessage& message, MidiSource source)
{
    // A program change the device sent itself, heard again, selects
    // nothing new: the instrument's own bank select is not touched either.
    const bool echo = source == MidiSourceEcho;
    if (!echo && message.isControlChange() && message.data1() == 0)
        m_bankMsb = message.data2();
    else if (!echo && message.isControlChange() && message.data1() == 32)
        m_bankLsb = message.data2();
    const QList<MidiClient*> clients = m_clients;
    for (MidiClient* c : clients)
        c->OnMidiMessage(message, source);
    if (!echo && message.isProgramChange())
        OnPatchChange(Patch(m_bankMsb, m_bankLsb, message.data1()), source);
}

void MidiDevice::OnSysex(Sysex* message, MidiSource source)
{
    const QList<MidiClient*> clients = m_clients;
    for (MidiClient* c : clients)
        c->OnSysex(message, source);
}

void MidiDevice::OnPatchChange(Patch patch, MidiSource source)
{
    const QList<MidiClient*> clients = m_clients;
    for (MidiClient* c : clients)
        c->OnPatchChange(patch, source);
}

void MidiDevice::patchChange(Patch patch, int channel)
{
    if (!patch.isValid())
        return;
    const int ch = channel < 0 ? m_rcvChannel : channel;
    for (const MidiMessage& m : {MidiMessage::controlChange(ch, 0, patch.msb()), MidiMessage::controlChange(ch, 32, patch.lsb()),
             MidiMessage::programChange(ch, patch.program())}) {
        sendShort(m);
        waitTransmit();
    }
}

void MidiDevice::idRequest()
{
    if (!m_outPort || !m_outPort->isOpen())
        return;
    static const QByteArray request = QByteArray::fromHex("F07E7F0601F7");
    sendBytes(request);
}

bool MidiDevice::syncIdRequest(int ms)
{
    if (!isConnected() || isTransmitting())
        return false;
    m_idPending = true;
    m_idAnswered = false;
    m_idResult = false;
    idRequest();
    Clock::instance().waitFor(ms, [this] { return m_idAnswered; });
    m_idPending = false;
    return m_idAnswered && m_idResult;
}

void MidiDevice::paramRequest(const MidiParam& param)
{
    std::unique_ptr<Sysex> m(createSysex());
    m->prepareParameterRequest(param);
    if (!m->isEmpty())
        sendSysex(m.get());
}

void MidiDevice::paramChange(const MidiParam& param, int value)
{
    std::unique_ptr<Sysex> m(createSysex());
    m->prepareParameterChange(param, value);
    if (!m->isEmpty() && sendSysex(m.get())) {
        waitTransmit();
        // A silenced mix part's 0 is not the value the part holds.
        if (!m_mixParts.isSending())
            parameterValueKnown(param, value);
    }
}

void MidiDevice::parameterValueKnown(const MidiParam& param, int value)
{
    const QList<MidiClient*> clients = m_clients;
    for (MidiClient* c : clients)
        if (m_clients.contains(c))
            c->OnParameterValue(param, value);
}

bool MidiDevice::syncBulkRequest(unsigned int bankCode, BulkDump& dump, int ms)
{
    dump.clear();
    if (!isConnected()) {
        m_lastFailure = NotConnected;
        return false;
    }
    if (m_bulkCollector || isTransmitting()) {
        m_lastFailure = Busy;
        return false;
    }
    BulkCollector collector;
    collector.dump = &dump;
    collector.code = bankCode;
    m_bulkCollector = &collector;
    m_discardingReply = false;
    bulkRequest(bankCode);
    Clock::instance().waitFor(ms, [&collector] { return collector.done; });
    m_bulkCollector = nullptr;
    m_mixParts.silenceAgain();
    if (!collector.done || collector.failed) {
        // A reply cut short or spoilt: nothing of it counts, and what is
        // still on its way is not news from the instrument.
        m_discardingReply = collector.started && !collector.ended;
        m_lastFailure = collector.done ? SpoiltReply : NoReply;
        dump.clear();
        return false;
    }
    // Framed whole, but a block lost on the way is a failed request too.
    const QList<unsigned int> blocks = bulkBlocks(bankCode);
    if (!blocks.isEmpty()) {
        QSet<unsigned int> received;
        received.reserve(dump.count());
        BulkDump::Reader reader(dump);
        for (int i = 0; i < dump.count(); ++i)
            received.insert(reader.message(i).address());
        for (unsigned int address : blocks)
            if (!received.contains(address)) {
                m_lastFailure = IncompleteReply;
                dump.clear();
                return false;
            }
    }
    m_lastFailure = NoFailure;
    return true;
}

int MidiDevice::syncParamRequest(const MidiParam& param, int ms)
{
    if (!isConnected() || m_paramCollector || !param.hasAddress() || isTransmitting())
        return -1;
    ParamCollector collector;
    collector.param = param;
    m_paramCollector = &collector;
    paramRequest(param);
    Clock::instance().waitFor(ms, [&collector] { return collector.done; });
    m_paramCollector = nullptr;
    m_mixParts.silenceAgain();
    if (!collector.done)
        return -1;
    if (collector.value >= 0)
        parameterValueKnown(param, collector.value);
    return collector.value;
}

bool MidiDevice::syncPatchRequest(Patch, BulkDump& dump, bool)
{
    dump.clear();
    m_lastFailure = NotAsked;
    return false;
}

const BlockLayout& MidiDevice::blockLayout(int type)
{
    // The initial patches never change: one layout a type, made when first asked for.
    std::shared_ptr<BlockLayout>& layout = m_layouts[type];
    if (!layout) {
        std::unique_ptr<PatchDump> initial(createPatchDump(type));
        layout = std::make_shared<BlockLayout>();
        if (initial && initial->init())
            *layout = BlockLayout(*initial);
    }
    return *layout;
}

BlockLayout::Result MidiDevice::checkEditBufferTransfer(const BulkDump& transfer, int type)
{
    BulkDump frame;
    if (!editBufferFrame(type, frame) || frame.count() != 2)
        return BlockLayout::NotFramed;
    return blockLayout(type).checkTransfer(transfer, *frame.first(), *frame.last());
}

bool MidiDevice::syncEditBufferRequest(int, BulkDump& dump, int)
{
    dump.clear();
    m_lastFailure = NotAsked;
    return false;
}

void MidiDevice::bulkTransmit(unsigned int, BulkDump* dump)
{
    if (dump)
        dump->sendToSynth(this);
}

void MidiDevice::patchTransmit(Patch, BulkDump*, bool) {}

QString MidiDevice::displaySysex(Sysex* message)
{
    return message ? message->printAnalysis() : QString();
}

Sysex* MidiDevice::createSysex()
{
    return new Sysex;
}

QString MidiDevice::bankNumber(unsigned short bank)
{
    return bankName(bank);
}

void MidiDevice::updateUserPatchName(Patch patch, const QString& name)
{
    if (patch.isValid())
        m_userNames.insert(patch.packed(), name);
}

QString MidiDevice::userPatchName(Patch patch) const
{
    return m_userNames.value(patch.packed());
}

void MidiDevice::setMixPartCount(int n)
{
    m_mixParts.setCount(n);
}

void MidiDevice::setPartVolume(int part, int value)
{
    const MidiParam param = partVolumeParam(part);
    if (value != -1 && param.hasAddress() && part < mixPartCount())
        paramChange(param, value);
}

namespace {

enum PortWay { EitherWay, InputOfItsOwner, OutputOfItsOwner };

// Which way a port name says its owner uses it: "MO Emulator In" is where
// the emulator listens, so it is ours to send to, never to listen on. Some
// MIDI systems list such a port both ways (and ALSA adds "128:0").
PortWay portWay(const QString& name)
{
    QStringList words = name.split(u' ', Qt::SkipEmptyParts);
    static const QRegularExpression address(QStringLiteral("^\\d+:\\d+$"));
    while (!words.isEmpty() && address.match(words.last()).hasMatch())
        words.removeLast();
    const QString last = words.isEmpty() ? QString() : words.last().toLower();
    if (last == u"in" || last == u"input")
        return InputOfItsOwner;
    if (last == u"out" || last == u"output")
        return OutputOfItsOwner;
    return EitherWay;
}

} // namespace

bool MidiDevice::autoConnect(QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!m_portManager)
        return fail(QStringLiteral("This program has no MIDI ports to connect."));
    // The first port named after the device (model first) that goes the
    // way wanted; one named for the other way only when nothing else is.
    auto pick = [this](const QStringList& names, PortWay wrongWay) {
        for (const QString& key : {m_model, m_name}) {
            if (key.isEmpty())
                continue;
            QString fallback;
            for (const QString& n : names) {
                if (!n.contains(key, Qt::CaseInsensitive))
                    continue;
                if (portWay(n) != wrongWay)
                    return n;
                if (fallback.isEmpty())
                    fallback = n;
            }
            if (!fallback.isEmpty())
                return fallback;
        }
        return QString();
    };
    const QString in = pick(m_portManager->inputNames(), InputOfItsOwner);
    const QString out = pick(m_portManager->outputNames(), OutputOfItsOwner);
    if (in.isEmpty() || out.isEmpty()) {
        const QString why = QStringLiteral("No MIDI port of the %1 was found.").arg(m_model.isEmpty() ? m_name : m_model);
        if (!isConnected())
            m_connectionError = why;
        return fail(isConnected() ? why + QStringLiteral(" The ports in use stay connected.") : why);
    }
    if (!m_portManager->open(in, out))
        return fail(connectionError());
    m_portManager->saveToProfile();
    return true;
}

QString MidiDevice::printPatch(Patch patch, int style) const
{
    if (!patch.isValid())
        return QStringLiteral("(none)");
    QString bank = bankName(patch.bank());
    if (bank.isEmpty())
        bank = QStringLiteral("%1/%2").arg(patch.msb()).arg(patch.lsb());
    QString text = QStringLiteral("%1:%2").arg(bank).arg(patch.program() + 1, 3, 10, QLatin1Char('0'));
    if (style >= 3) {
        QString name = userPatchName(patch);
        if (name.isEmpty())
            if (const DeviceTable* names = getTable(bankName(patch.bank())))
                name = names->text(patch.program());
        if (!name.isEmpty())
            text += u' ' + name.trimmed();
    }
    return text;
}
