/*
 * Acts as the instrument at the far end of a MIDI cable: receive takes messages in, they change
 * memory and settings, and requests are answered through reply. With a wire rate and a time
 * source, admit first checks that the input buffer can hold the message. Patches live in one map
 * from bank code to block list, edit buffers included. A dump is gathered from its header on and
 * lands at its footer, while parameter changes act at once. Protocol mistakes are collected as
 * texts in errors, and an injected fault alters a reply before it is timed and sent.
 */
#include "MoEmulator.h"
#include "Clock.h"
#include "Motif.h"
#include "MotifSysex.h"

#include <QSaveFile>
#include <QTimer>
#include <algorithm>

namespace {

// The twelve bytes around the data are five of start and ids, two of byte count, three of address,
// the checksum and F7. Count and address are split into 7-bit bytes, since a set high bit is not
// allowed inside SysEx.
QByteArray bulkDump(unsigned int address, const QByteArray& data)
{
    QByteArray m;
    m.reserve(data.size() + 12);
    m.append(char(0xF0)).append(char(0x43)).append(char(0x00)).append(char(0x7F)).append(char(0x00));
    m.append(char((data.size() >> 7) & 0x7F)).append(char(data.size() & 0x7F));
    m.append(char((address >> 16) & 0x7F)).append(char((address >> 8) & 0x7F)).append(char(address & 0x7F));
    m.append(data);
    int sum = 0;
    // The sum starts at the byte count, index 5, and the checksum brings its low seven bits to
    // zero. A header for 0E0F00 without data sums to 0E + 0F = 29, so the checksum is -29 & 7F =
    // 63 hex.
    for (qsizetype i = 5; i < m.size(); ++i)
        sum += static_cast<unsigned char>(m.at(i));
    m.append(char((0 - sum) & 0x7F));
    m.append(char(0xF7));
    return m;
}

// Carries one 7-bit value and no checksum. handleParameterRequest builds longer answers by
// inserting further value bytes before the closing F7.
QByteArray parameterChange(unsigned int address, int value)
{
    QByteArray m;
    m.append(char(0xF0)).append(char(0x43)).append(char(0x10)).append(char(0x7F)).append(char(0x00));
    m.append(char((address >> 16) & 0x7F)).append(char((address >> 8) & 0x7F)).append(char(address & 0x7F));
    m.append(char(value & 0x7F));
    m.append(char(0xF7));
    return m;
}

// Bytes between F0 and F7 must have the high bit clear. The handlers rely on this when they join
// address bytes by shifting.
bool isFramed(const QByteArray& m)
{
    if (m.size() < 2 || static_cast<unsigned char>(m.front()) != 0xF0 || static_cast<unsigned char>(m.back()) != 0xF7)
        return false;
    for (qsizetype i = 1; i + 1 < m.size(); ++i)
        if (m.at(i) & 0x80)
            return false;
    return true;
}

QList<QByteArray> blocksOf(const PatchDump& dump)
{
    QList<QByteArray> out;
    for (int i = 0; i < dump.count(); ++i)
        out.append(dump.at(i)->bytes());
    return out;
}

QString hex(unsigned int v)
{
    return QStringLiteral("%1").arg(v, 6, 16, QLatin1Char('0')).toUpper();
}

} // namespace

MoEmulator::MoEmulator(Model model) : m_model(model)
{
    // The instrument starts with its initial patches everywhere.
    Motif source;
    const QList<QByteArray> voice = blocksOf(source.voiceInit());
    const QList<QByteArray> drum = blocksOf(source.drumInit());
    const QList<QByteArray> performance = blocksOf(source.performanceInit());
    const QList<QByteArray> multi = blocksOf(source.mixInit());
    const QList<QByteArray> master = blocksOf(source.masterInit());
    // The order has to match SlotType, because checkBlock uses the slot type as the index into
    // m_blockSizes.
    const QList<QByteArray>* templates[5] = {&voice, &drum, &performance, &multi, &master};
    for (int t = 0; t < 5; ++t) {
        for (const QByteArray& b : *templates[t]) {
            const MotifSysex m = MotifSysex::fromBytes(b);
            // The templates define which block addresses a patch type has and how much data each
            // carries. checkBlock later measures incoming blocks against this table.
            m_blockSizes[t].insert(m.address(), m.dataSize());
        }
    }
    m_initialVoice = voice;
    m_initialDrum = drum;
    m_memory.insert(0x0F00, voice);
    m_memory.insert(0x2F00, drum);
    m_memory.insert(0x4F00, performance);
    m_memory.insert(0x5F00, multi);
    m_memory.insert(0x7F00, master);
    for (unsigned p = 0; p < 128; ++p) {
        m_memory.insert(0x0800 + p, voice);
        m_memory.insert(0x0900 + p, voice);
        m_memory.insert(0x4000 + p, performance);
        m_memory.insert(0x4100 + p, performance);
        m_memory.insert(0x7000 + p, master);
    }
    for (unsigned p = 0; p < 32; ++p)
        m_memory.insert(0x2800 + p, drum);
    // Stored memory starts equal to working memory. Later edits and transfers change m_memory
    // alone until a store command copies it across.
    m_stored = m_memory;
    // System settings: mode voice, master 0, receive channel 1, local on,
    // volume full.
    m_system.insert(0x0A0001, 0);
    m_system.insert(0x0A0000, 0);
    m_system.insert(0x00000A, 0);
    m_system.insert(0x000009, 1);
    m_system.insert(0x000000, 127); // master volume
    // The master effect of the system: its type (two bytes, "Control
    // Delay"), sixteen two-byte parameters and its switch, on.
    m_system.insert(0x002100, 0x02);
    m_system.insert(0x002101, 0x48);
    // Runs from 0x002102 to 0x002121, which is 32 single-byte entries: two for each of the sixteen
    // parameters.
    for (unsigned a = 0x002102; a < 0x002122; ++a)
        m_system.insert(a, 0);
    m_system.insert(0x002122, 1);
}

MoEmulator::~MoEmulator() = default;

// Without a scheduler, replies go out before receive returns. Without a time source, admit takes
// every message, whatever the wire rate.
void MoEmulator::setScheduler(Scheduler scheduler, TimeSource now)
{
    m_scheduler = std::move(scheduler);
    m_now = std::move(now);
}

void MoEmulator::useClock(VirtualClock& clock)
{
    // The jobs keep a pointer to the clock, so it must live as long as the emulator uses it. The
    // emulator gives waiting times, the clock wants moments: a wait of 320 at time 1000 is
    // scheduled for 1320.
    VirtualClock* c = &clock;
    setScheduler([c](qint64 us, std::function<void()> job) { c->scheduleUs(c->nowUs() + us, std::move(job)); }, [c] { return c->nowUs(); });
}

void MoEmulator::attach(MidiInPort* in, MidiOutPort* out)
{
    m_in = in;
    if (in)
        in->setListener(this);
    // The sender holds the bare port pointer, so the port must outlive any reply still scheduled.
    // With a null port, replies are still recorded in sent but go nowhere.
    setSender([out](const QByteArray& bytes) {
        if (out)
            out->sendBytes(bytes);
    });
}

void MoEmulator::injectFault(Fault fault, int arg, bool persistent)
{
    m_fault = fault;
    m_faultArg = arg;
    m_persistent = persistent;
    // Minus one means the fault is aimed at no bank code and may hit the next reply of any kind.
    m_faultCode = -1;
}

void MoEmulator::injectFaultFor(unsigned int code, Fault fault, int arg, int after)
{
    // Has to come first: injectFault clears the aim that the next lines set.
    injectFault(fault, arg);
    m_faultCode = int(code & 0xFFFF);
    m_faultAfter = after;
}

// Taking a fault uses it up unless it is persistent, so a one-shot fault touches a single reply.
MoEmulator::Fault MoEmulator::takeFault(int& arg)
{
    const Fault f = m_fault;
    arg = m_faultArg;
    if (!m_persistent)
        m_fault = Fault::None;
    return f;
}

// Replaces the working patch as given, without the checks a transfer goes through, and leaves
// stored memory alone.
void MoEmulator::setSlot(unsigned int code, const QList<QByteArray>& blocks)
{
    m_memory.insert(code, blocks);
}

// Clears the lists only. The byte totals, overrun count, peak backlog and cable times carry on, so
// pacing is not disturbed in mid-test.
void MoEmulator::clearTraffic()
{
    received.clear();
    receivedAtUs.clear();
    sent.clear();
    errors.clear();
}

QList<unsigned int> MoEmulator::userVoiceCodes()
{
    QList<unsigned int> codes;
    for (unsigned p = 0; p < 128; ++p)
        codes.append(0x0800 + p);
    for (unsigned p = 0; p < 128; ++p)
        codes.append(0x0900 + p);
    return codes;
}

QList<unsigned int> MoEmulator::userDrumCodes()
{
    QList<unsigned int> codes;
    for (unsigned p = 0; p < 32; ++p)
        codes.append(0x2800 + p);
    return codes;
}

// Makes a patch recognisable by its bank code, so that a mixed-up slot or block shows in a
// comparison. The result depends only on the arguments: the same code, salt and prefix give the
// same bytes again.
QList<QByteArray> MoEmulator::distinctPatch(const QList<QByteArray>& blocks, unsigned int code, int salt, const QString& prefix)
{
    QList<QByteArray> out;
    // Cut or padded to exactly ten characters, as the loop below reads ten. Prefix "MO" and code
    // 0x0800 give "MO 0800" and three spaces.
    const QByteArray name = (prefix + u' ' + QString::number(code, 16).rightJustified(4, QLatin1Char('0')).toUpper()).toLatin1().leftJustified(10, ' ', true);
    for (int i = 0; i < blocks.size(); ++i) {
        MotifSysex m = MotifSysex::fromBytes(blocks.at(i));
        const int size = m.dataSize();
        if (i == 0 && size >= 10) {
            for (int k = 0; k < 10; ++k)
                m.setDataAt(k, name.at(k));
        } else if (size > 0) {
            // Two bytes of every other block, where the code and the block
            // index put them.
            const unsigned int pattern = code * 31u + unsigned(i) * 7u + unsigned(salt) * 13u;
            // For code 0x0800, block 1 and salt 0 the pattern is 2048 * 31 + 7 = 63495. In a block
            // of 16 data bytes this puts 7 at offset 7, and the next line puts 1 at offset 13.
            // Should both offsets coincide, the second value stays.
            m.setDataAt(int(pattern % unsigned(size)), int(pattern & 0x7F));
            m.setDataAt(int((pattern / 3) % unsigned(size)), int((code + unsigned(i) + unsigned(salt)) & 0x7F));
        }
        // The data has changed, and a block with its old checksum would be refused when sent back
        // in a bulk dump.
        m.updateChecksum();
        out.append(m.bytes());
    }
    return out;
}

void MoEmulator::fillUserMemoryDistinct()
{
    for (unsigned int code : userVoiceCodes() + userDrumCodes())
        m_memory.insert(code, distinctPatch(m_memory.value(code), code, 0, QStringLiteral("MO")));
    // Stored memory follows, so the distinct patches count as saved rather than as pending edits.
    m_stored = m_memory;
}

// Writes one file per user voice and drum kit, named by bank code such as 0800.syx, holding the
// blocks without transfer header or footer. A failure makes the result false, but the remaining
// slots are still written.
bool MoEmulator::saveUserMemory(const QString& folder) const
{
    bool ok = true;
    for (unsigned int code : userVoiceCodes() + userDrumCodes()) {
        QSaveFile file(folder + u'/' + QString::number(code, 16).rightJustified(4, QLatin1Char('0')).toUpper() + QStringLiteral(".syx"));
        if (!file.open(QIODevice::WriteOnly)) {
            ok = false;
            continue;
        }
        for (const QByteArray& b : m_memory.value(code))
            file.write(b);
        // commit stands first so that it runs even after an earlier slot failed; the other way
        // round, && would skip it and this file would not be saved.
        ok = file.commit() && ok;
    }
    return ok;
}

QByteArray MoEmulator::identityReply(Model model)
{
    QByteArray m = QByteArray::fromHex("F07E7F06024300413306000000" "01F7");
    // The two models' replies differ in this one byte: 33 in the template, 34 for the MO8.
    if (model == MO8)
        m[8] = 0x34;
    return m;
}

// Sorts the codes a transfer may write, edit buffers and user banks alike. Preset codes yield
// NoSlot, which makes handleBulkDump refuse a transfer to them. The limits on the low byte matter:
// 0x281F is the last drum kit and 0x2820 is no slot.
MoEmulator::SlotType MoEmulator::slotType(unsigned int code)
{
    const unsigned hi = code >> 8, lo = code & 0xFF;
    if (code == 0x0F00 || ((hi == 0x08 || hi == 0x09) && lo < 128))
        return VoiceSlot;
    if (code == 0x2F00 || (hi == 0x28 && lo < 32))
        return DrumSlot;
    if (code == 0x4F00 || ((hi == 0x40 || hi == 0x41) && lo < 128))
        return PerformanceSlot;
    if (code == 0x5F00)
        return MultiSlot;
    if (code == 0x7F00 || (hi == 0x70 && lo < 128))
        return MasterSlot;
    return NoSlot;
}

void MoEmulator::error(const QString& text)
{
    errors.append(text);
}

// Rounds up, so a message never counts as across the cable too early. At 3125 bytes a second, 10
// bytes take 3200 microseconds. A rate of zero means no cable time at all.
qint64 MoEmulator::wireUs(qsizetype bytes) const
{
    return m_wireRate > 0 ? (qint64(bytes) * 1000000 + m_wireRate - 1) / m_wireRate : 0;
}

// --- Receiving -------------------------------------------------------------

bool MoEmulator::admit(const QByteArray& message, qint64 arrived)
{
    if (m_wireRate <= 0 || !m_now)
        return true;
    // What still waits for the cable from earlier messages.
    const qint64 waitingUs = qMax<qint64>(0, m_lineInUs - arrived);
    // Turns the waiting time back into bytes, rounded up. At 3125 bytes a second, 3200
    // microseconds still to run are 10 bytes, so a 12-byte message arriving now makes a backlog of
    // 22.
    const int waiting = int((waitingUs * m_wireRate + 999999) / 1000000);
    const int backlog = waiting + int(message.size());
    // Noted before the limit is checked, so the peak includes messages that were refused.
    m_peakBacklog = qMax(m_peakBacklog, backlog);
    if (backlog > m_inputBuffer) {
        ++m_overruns;
        error(QStringLiteral("input overrun: %1 bytes arrived with %2 bytes still waiting for the cable (buffer %3): %4")
                  .arg(message.size())
                  .arg(waiting)
                  .arg(m_inputBuffer)
                  .arg(QString::fromLatin1(message.left(12).toHex(' ').toUpper())));
        // A refused message is lost whole and takes no cable time, because m_lineInUs has not
        // moved.
        return false;
    }
    // The message is in only when its last byte has crossed the cable.
    m_lineInUs = qMax(m_lineInUs, arrived) + wireUs(message.size());
    return true;
}

void MoEmulator::receive(const QByteArray& message)
{
    // The port's own time stamp is preferred, because a queued message may be handled later than
    // it arrived. A negative stamp means there is none.
    const qint64 arrived = m_in && m_in->messageTimeUs() >= 0 ? m_in->messageTimeUs() : nowUs();
    if (message.isEmpty() || !admit(message, arrived))
        return;
    // Logged before it is examined, so malformed messages appear here too, while overruns do not.
    // received and receivedAtUs must grow together, as they match by index.
    received.append(message);
    receivedAtUs.append(arrived);
    m_bytesReceived += message.size();
    if (static_cast<unsigned char>(message.at(0)) == 0xF0)
        handleSysex(message);
    else
        handleShort(message);
}

void MoEmulator::handleShort(const QByteArray& m)
{
    const int status = static_cast<unsigned char>(m.at(0));
    // A missing data byte becomes -1, which matches no controller number and makes selectProgram
    // give up.
    const int d1 = m.size() > 1 ? m.at(1) & 0x7F : -1;
    const int d2 = m.size() > 2 ? m.at(2) & 0x7F : -1;
    // The channel is masked off, so messages on all sixteen channels act alike. Bank bytes are
    // only remembered here; nothing is selected until the program change arrives.
    if ((status & 0xF0) == 0xB0 && d1 == 0)
        m_bankMsb = d2;
    else if ((status & 0xF0) == 0xB0 && d1 == 32)
        m_bankLsb = d2;
    else if ((status & 0xF0) == 0xC0) {
        m_program = d1;
        selectProgram();
    } else if (status == 0xF3)
        m_song = d1;
}

// --- Modes and program selection ----------------------------------------
//
// The instrument plays in one mode at a time, and each edit buffer belongs
// to a mode: the voice and the drum kit to voice mode, the performance to
// performance mode, the mix to song and pattern mode, the master to master
// mode. Outside its mode a request for an edit buffer goes unanswered (the
// editors then switch the mode and ask again). A program change selects
// only what the current mode plays: in voice mode a voice or a drum kit,
// in performance mode a performance; the patch selected becomes the edit
// buffer. In song and pattern mode a program change sets a part's voice,
// which this emulator does not model, and in master mode masters are
// selected by the master number (0x0A0000), not by program change; neither
// changes an edit buffer. Changing the mode leaves every edit buffer as it
// was.

int MoEmulator::modeOfEditBuffer(unsigned int code)
{
    switch (code) {
    case 0x0F00:
    case 0x2F00: return 0;
    case 0x4F00: return 1;
    case 0x5F00: return 3;
    case 0x7F00: return 4;
    // Every other code is memory rather than an edit buffer, and answers in any mode.
    default: return -1;
    }
}

bool MoEmulator::answersInCurrentMode(unsigned int code) const
{
    const int needed = modeOfEditBuffer(code);
    if (needed < 0)
        return true;
    const int current = mode();
    // The mix belongs to two modes, 2 and 3, but modeOfEditBuffer can name just one, so mode 2 is
    // let through here.
    return current == needed || (needed == 3 && current == 2);
}

namespace {
// The preset banks: bank value, first bank code, programs, name.
struct PresetBank {
    // Both bank select bytes in one number, the MSB in the upper byte: MSB 3F and LSB 20 make
    // 0x3F20.
    int bank;
    // The code of the bank's first program; the others follow on. Program 5, counted from 0, of
    // the bank at 0x0600 is 0x0605.
    unsigned int code;
    int programs;
    const char* name;
    bool drum;
};
constexpr PresetBank presetBanks[] = {
    {0x3F00, 0x0000, 128, "PRE1", false}, {0x3F01, 0x0100, 128, "PRE2", false}, {0x3F02, 0x0200, 128, "PRE3", false},
    {0x3F03, 0x0300, 128, "PRE4", false}, {0x0000, 0x0600, 128, "GM", false},   {0x3F20, 0x2000, 64, "DR:PRE", true},
    {0x7F00, 0x2100, 1, "DR:GM", true},
};
// The range ends before code + programs, so the bank of 64 at 0x2000 reaches 0x203F. Codes outside
// the table, user memory included, give null.
const PresetBank* presetBankOfCode(unsigned int code)
{
    for (const PresetBank& b : presetBanks)
        if (code >= b.code && code < b.code + unsigned(b.programs))
            return &b;
    return nullptr;
}
} // namespace

bool MoEmulator::isPresetCode(unsigned int code)
{
    return presetBankOfCode(code) != nullptr;
}

// Presets are not kept in memory but made on demand: an initial voice or drum kit with the bank
// name and the program number counted from 1. Code 0x0102 gives "PRE2 003". A code that is no
// preset gives an empty list.
QList<QByteArray> MoEmulator::presetPatch(unsigned int code) const
{
    const PresetBank* bank = presetBankOfCode(code);
    if (!bank)
        return {};
    QList<QByteArray> blocks = bank->drum ? m_initialDrum : m_initialVoice;
    const QByteArray name = (QString::fromLatin1(bank->name) + u' ' + QString::number(code - bank->code + 1).rightJustified(3, QLatin1Char('0')))
                                .toLatin1()
                                .leftJustified(10, ' ', true);
    // The name block comes first.
    MotifSysex first = MotifSysex::fromBytes(blocks.first());
    for (int k = 0; k < 10 && k < first.dataSize(); ++k)
        first.setDataAt(k, name.at(k));
    first.updateChecksum();
    blocks.first() = first.bytes();
    return blocks;
}

// Turns a bank and program into a patch code and says which edit buffer receives it, according to
// the mode. In mode 0, bank 0x3F09 with program 5 gives 0x0905 for buffer 0x0F00. The result is -1
// when the mode does not play that bank or the bank lacks that program; editBuffer may be set even
// then, so check the result first.
int MoEmulator::selectedCode(int bank, int program, unsigned int& editBuffer) const
{
    const int current = mode();
    if (current == 0) {
        if (const PresetBank* b = std::find_if(std::begin(presetBanks), std::end(presetBanks), [bank](const PresetBank& p) { return p.bank == bank; });
            b != std::end(presetBanks)) {
            editBuffer = b->drum ? 0x2F00 : 0x0F00;
            return program < b->programs ? int(b->code) + program : -1;
        }
        if (bank == 0x3F08 || bank == 0x3F09) {
            editBuffer = 0x0F00;
            return (bank == 0x3F08 ? 0x0800 : 0x0900) + program;
        }
        if (bank == 0x3F28) {
            editBuffer = 0x2F00;
            return program < 32 ? 0x2800 + program : -1;
        }
    } else if (current == 1 && (bank == 0x3F40 || bank == 0x3F41)) {
        editBuffer = 0x4F00;
        return (bank == 0x3F40 ? 0x4000 : 0x4100) + program;
    }
    return -1;
}

void MoEmulator::selectProgram()
{
    // Needs a bank MSB and a program. The bank stays in force afterwards, so a later program
    // change alone selects within the same bank.
    if (m_bankMsb < 0 || m_program < 0)
        return;
    unsigned int edit = 0;
    const int code = selectedCode((m_bankMsb << 8) | m_bankLsb, m_program, edit);
    if (code < 0)
        return;
    // Overwrites the whole edit buffer, and edits not dumped to a user slot are gone. Selecting
    // copies: later parameter changes touch the buffer, not the slot it came from.
    m_memory.insert(edit, isPresetCode(unsigned(code)) ? presetPatch(unsigned(code)) : m_memory.value(unsigned(code)));
}

// writeParameter calls this when the master number is written. The chosen master replaces the
// contents of edit buffer 0x7F00.
void MoEmulator::selectMaster(int number)
{
    // Master mode plays the master of this number; in the other modes the
    // number waits for master mode.
    if (mode() == 4)
        m_memory.insert(0x7F00, m_memory.value(0x7000 + unsigned(number & 0x7F)));
}

// The checks run from general to specific: framing, identity request, maker, model, kind of
// message. Framing comes first because the later steps index into the message and trust its data
// bytes to be 7-bit.
void MoEmulator::handleSysex(const QByteArray& m)
{
    if (!isFramed(m)) {
        error(QStringLiteral("bad framing: %1").arg(QString::fromLatin1(m.toHex(' ').toUpper())));
        return;
    }
    // Universal non-realtime identity request: F0 7E dd 06 01 F7.
    if (m.size() == 6 && static_cast<unsigned char>(m.at(1)) == 0x7E && m.at(3) == 0x06 && m.at(4) == 0x01) {
        QByteArray r = identityReply(m_model);
        int arg = 0;
        // A fault aimed at a bank code is left for that bulk reply; otherwise asking for the
        // identity would use it up.
        const Fault f = m_faultCode >= 0 ? Fault::None : takeFault(arg);
        if (f == Fault::NoReply)
            return;
        if (f == Fault::ForeignReply) {
            r[5] = 0x41;
            r[8] = 0x12;
        }
        reply({r}, false);
        return;
    }
    if (m.size() < 3 || m.at(1) != 0x43) {
        // Another maker's message: not for this instrument.
        return;
    }
    if (m.size() < 5 || m.at(3) != 0x7F || m.at(4) != 0x00) {
        error(QStringLiteral("wrong model id: %1").arg(QString::fromLatin1(m.toHex(' ').toUpper())));
        return;
    }
    // The upper bits of this byte give the kind of message. The low four are ignored, so 10 and 13
    // hex are both parameter changes.
    switch (m.at(2) & 0x70) {
    case 0x00: handleBulkDump(m); break;
    case 0x10: handleParameterChange(m); break;
    case 0x20: handleBulkRequest(m); break;
    case 0x30: handleParameterRequest(m); break;
    default: error(QStringLiteral("unknown message kind %1").arg(m.at(2) & 0x70, 2, 16, QLatin1Char('0')));
    }
}

// A block passes if its address belongs to the patch type and its data length is exactly the
// template's. Otherwise why receives the reason, which the caller reports.
bool MoEmulator::checkBlock(SlotType type, const QByteArray& block, QString& why) const
{
    const MotifSysex m = MotifSysex::fromBytes(block);
    // Must precede the lookup, since the type is used as an array index and may be NoSlot.
    if (type < 0 || type > MasterSlot) {
        why = QStringLiteral("no slot");
        return false;
    }
    const auto it = m_blockSizes[type].constFind(m.address());
    if (it == m_blockSizes[type].constEnd()) {
        why = QStringLiteral("block %1 does not belong to this patch type").arg(hex(m.address()));
        return false;
    }
    if (it.value() != m.dataSize()) {
        why = QStringLiteral("block %1 has %2 data bytes, not %3").arg(hex(m.address())).arg(m.dataSize()).arg(it.value());
        return false;
    }
    return true;
}

// One transfer is open at a time, as a header, its blocks and a footer with the same code. An
// error inside it sets m_incomingBad instead of closing it, so the remaining messages are still
// matched up and the footer discards the lot.
void MoEmulator::handleBulkDump(const QByteArray& m)
{
    const MotifSysex msg = MotifSysex::fromBytes(m);
    if (!msg.isParsed() || !msg.isValid()) {
        error(QStringLiteral("bad bulk dump (byte count or checksum): %1").arg(QString::fromLatin1(m.toHex(' ').toUpper())));
        if (m_inTransfer)
            m_incomingBad = true;
        return;
    }
    const unsigned int address = msg.address();
    if (address == 0x110000 && msg.dataSize() == 0) {
        // The store command: user memory is kept.
        ++m_storeCount;
        // Copies working memory as it stands. Blocks of a transfer still open are not in it yet.
        m_stored = m_memory;
        return;
    }
    if (msg.isHeader()) {
        if (msg.dataSize() != 0)
            error(QStringLiteral("header %1 carries data").arg(hex(address)));
        if (m_inTransfer)
            error(QStringLiteral("header %1 inside an open transfer").arg(hex(address)));
        // A header restarts collection even inside an open transfer, and blocks gathered under the
        // earlier header are dropped.
        m_inTransfer = true;
        m_incoming.clear();
        // The lower 16 bits are the bank code: header 0E0805 opens a transfer for 0x0805.
        m_incomingCode = int(address & 0xFFFF);
        // The transfer is opened even for a bad slot, so that its footer finds a header and closes
        // it without writing.
        m_incomingBad = slotType(unsigned(m_incomingCode)) == NoSlot;
        if (m_incomingBad)
            error(QStringLiteral("header %1 names no writable slot").arg(hex(address)));
        return;
    }
    if (msg.isFooter()) {
        if (!m_inTransfer) {
            error(QStringLiteral("footer %1 without a header").arg(hex(address)));
            return;
        }
        if (int(address & 0xFFFF) != m_incomingCode) {
            error(QStringLiteral("footer %1 does not match header %2").arg(hex(address), hex(0x0E0000 + unsigned(m_incomingCode))));
            m_incomingBad = true;
        }
        commitTransfer();
        return;
    }
    const unsigned hi = address >> 16;
    // System settings take effect at once, inside a transfer or not, and do not wait for a footer.
    if (hi == 0x00 || hi == 0x0A) {
        writeParameter(address, msg.dataBytes());
        return;
    }
    if (!m_inTransfer) {
        error(QStringLiteral("block %1 outside a transfer").arg(hex(address)));
        return;
    }
    QString why;
    if (!checkBlock(slotType(unsigned(m_incomingCode)), m, why)) {
        error(why);
        m_incomingBad = true;
        return;
    }
    // Only gathered here; memory stays as it was until the footer commits the transfer.
    m_incoming.append(m);
}

// All or nothing: one bad block leaves the slot untouched. A good transfer may hold fewer blocks
// than the patch, in which case just those are replaced. Stored memory does not change here.
void MoEmulator::commitTransfer()
{
    const unsigned int code = unsigned(m_incomingCode);
    if (!m_incomingBad) {
        // Blocks land on the blocks of the same address; the rest stays.
        QList<QByteArray>& blocks = m_memory[code];
        for (const QByteArray& b : std::as_const(m_incoming)) {
            const unsigned int a = MotifSysex::fromBytes(b).address();
            bool placed = false;
            for (QByteArray& old : blocks) {
                if (MotifSysex::fromBytes(old).address() == a) {
                    old = b;
                    placed = true;
                    break;
                }
            }
            // Reached when the slot has no block at this address, for instance after setSlot gave
            // it a shorter list.
            if (!placed)
                blocks.append(b);
        }
    }
    // Runs for refused transfers as well; otherwise the bad mark would spoil the next one.
    m_inTransfer = false;
    m_incomingBad = false;
    m_incomingCode = -1;
    m_incoming.clear();
}

namespace {
// The edit buffer whose blocks hold a parameter address, or 0.
unsigned int editBufferOf(unsigned int address)
{
    // The top address byte alone decides: 0x420010 lies in the voice buffer 0x0F00, 0x480010 in
    // the drum buffer 0x2F00.
    const unsigned hi = address >> 16;
    if (hi >= 0x40 && hi <= 0x45)
        return 0x0F00;
    if (hi >= 0x46 && hi <= 0x4A)
        return 0x2F00;
    if (hi == 0x30 || hi == 0x31)
        return 0x4F00;
    if (hi == 0x36 || hi == 0x37)
        return 0x5F00;
    if (hi == 0x32 || hi == 0x33)
        return 0x7F00;
    return 0;
}
} // namespace

// Shared by parameter changes and by bulk dumps to system addresses. System values go into
// m_system, one entry for each address; all others are written into the edit buffer block that
// covers them, whatever the current mode.
void MoEmulator::writeParameter(unsigned int address, const QByteArray& data)
{
    const unsigned hi = address >> 16;
    const unsigned int edit = editBufferOf(address);
    if (!edit) {
        if (hi != 0x00 && hi != 0x0A) {
            error(QStringLiteral("parameter %1 at no known address").arg(hex(address)));
            return;
        }
        for (qsizetype i = 0; i < data.size(); ++i)
            m_system.insert(address + unsigned(i), data.at(i) & 0x7F);
        // The setting is stored first and then acted on, as writing a master number may load that
        // master.
        if (address == 0x0A0000 && !data.isEmpty())
            selectMaster(data.at(0));
        return;
    }
    QList<QByteArray>& blocks = m_memory[edit];
    for (QByteArray& b : blocks) {
        MotifSysex block = MotifSysex::fromBytes(b);
        const int pos = block.getParameterPos(MidiParam(address, 1, false, false));
        if (pos < 0)
            continue;
        // Refused as a whole before any byte is written, so a block is never left half changed.
        if (pos + data.size() > block.dataSize()) {
            error(QStringLiteral("parameter %1 runs past its block").arg(hex(address)));
            return;
        }
        for (qsizetype i = 0; i < data.size(); ++i)
            block.setDataAt(pos + int(i), data.at(i) & 0x7F);
        b = block.bytes();
        return;
    }
    error(QStringLiteral("parameter %1 is in no block of the edit buffer").arg(hex(address)));
}

void MoEmulator::handleParameterChange(const QByteArray& m)
{
    const MotifSysex msg = MotifSysex::fromBytes(m);
    if (!msg.isParsed() || msg.dataSize() <= 0) {
        error(QStringLiteral("parameter change without data: %1").arg(QString::fromLatin1(m.toHex(' ').toUpper())));
        return;
    }
    writeParameter(msg.address(), msg.dataBytes());
}

// Looks in the system settings first, then in the edit buffer covering the address. Returns one
// byte, or -1 if no setting or block holds it.
int MoEmulator::parameter(unsigned int address) const
{
    const auto it = m_system.constFind(address);
    if (it != m_system.constEnd())
        return it.value();
    const unsigned int edit = editBufferOf(address);
    if (!edit)
        return -1;
    for (const QByteArray& b : m_memory.value(edit)) {
        const MotifSysex block = MotifSysex::fromBytes(b);
        const int pos = block.getParameterPos(MidiParam(address, 1, false, false));
        if (pos >= 0)
            return block.dataAt(pos);
    }
    return -1;
}

void MoEmulator::handleParameterRequest(const QByteArray& m)
{
    // F0, four bytes of ids and kind, three of address and F7 make nine. The mode is not
    // consulted: unlike bulk requests, parameters of any edit buffer are answered.
    if (m.size() != 9) {
        error(QStringLiteral("parameter request of %1 bytes").arg(m.size()));
        return;
    }
    const unsigned int address = (unsigned(m.at(5)) << 16) | (unsigned(m.at(6)) << 8) | unsigned(m.at(7));
    const int value = parameter(address);
    if (value < 0) {
        error(QStringLiteral("parameter request of unknown %1").arg(hex(address)));
        return;
    }
    // Multi-byte parameters answer with all their bytes, as the instrument does.
    QByteArray answer = parameterChange(address, value);
    for (int i = 1; i < parameterSize(address); ++i) {
        const int next = parameter(address + unsigned(i));
        // Goes in before the closing F7. A request for 0x002100 with the initial settings has size
        // 2 and answers F0 43 10 7F 00 00 21 00 02 48 F7. A following byte that is unknown is sent
        // as 0.
        answer.insert(answer.size() - 1, char(qMax(0, next) & 0x7F));
    }
    reply({answer}, false);
}

int MoEmulator::parameterSize(unsigned int address) const
{
    // Sizes entered in m_parameterSizes win over the rules below.
    if (m_parameterSizes.contains(address))
        return m_parameterSizes.value(address);
    // The effect types of the voice and drum kit edit buffers: two bytes.
    const unsigned hi = address >> 16;
    const unsigned mid = (address >> 8) & 0xFF;
    if ((hi == 0x40 || hi == 0x46) && mid >= 1 && mid <= 4 && (address & 0xFF) == 0)
        return 2;
    // The system's master effect: its type, then parameters 1 to 16 of two
    // bytes each (MSB, LSB); the insertion effects' parameters alike.
    const unsigned low = address & 0xFF;
    // Only even offsets, where a pair begins, count as two bytes. Asking for 0x002101 gives its
    // single byte, and the switch at 0x002122 lies past the limit.
    if ((address & 0xFFFF00) == 0x002100 && low < 0x22 && low % 2 == 0)
        return 2;
    if ((hi == 0x40 || hi == 0x46) && (mid == 3 || mid == 4) && low >= 2 && low < 0x22 && low % 2 == 0)
        return 2;
    return 1;
}

void MoEmulator::handleBulkRequest(const QByteArray& m)
{
    if (m.size() != 9) {
        error(QStringLiteral("bulk request of %1 bytes").arg(m.size()));
        return;
    }
    const unsigned int address = (unsigned(m.at(5)) << 16) | (unsigned(m.at(6)) << 8) | unsigned(m.at(7));
    // Patches are requested by the address of their header, so 0E0805 asks for patch 0x0805. Other
    // addresses are logged and get no answer.
    if ((address >> 16) != 0x0E) {
        error(QStringLiteral("bulk request of %1, not a header address").arg(hex(address)));
        return;
    }
    const unsigned int code = address & 0xFFFF;
    if (!m_memory.contains(code) || !answersInCurrentMode(code)) {
        // Preset memory, unknown codes and the edit buffers of another
        // mode: this instrument stays silent.
        return;
    }
    QList<QByteArray> messages;
    // Header and footer carry the same code and no data. reply counts on this shape when it is
    // told the messages are bulk.
    messages.append(bulkDump(0x0E0000 + code, {}));
    messages.append(m_memory.value(code));
    messages.append(bulkDump(0x0F0000 + code, {}));
    reply(messages, true);
}

// --- Sending ---------------------------------------------------------------

void MoEmulator::reply(QList<QByteArray> messages, bool isBulk)
{
    int arg = 0;
    // A fault meant for another bank code's reply waits for it.
    const auto headerCode = [&messages] {
        // Bytes 7 to 9 of the header are the address, and the last two are the bank code: 08 05
        // gives 0x0805.
        const QByteArray& h = messages.first();
        return h.size() > 9 ? int(uchar(h.at(8))) << 8 | int(uchar(h.at(9))) : -1;
    };
    bool aimedElsewhere = m_faultCode >= 0 && (!isBulk || messages.isEmpty() || headerCode() != m_faultCode);
    // Counts matching replies only. With a count of 2, the first two pass unharmed and the third
    // takes the fault.
    if (!aimedElsewhere && m_faultCode >= 0 && m_faultAfter > 0) {
        --m_faultAfter;
        aimedElsewhere = true;
    }
    const Fault fault = aimedElsewhere ? Fault::None : takeFault(arg);
    int delay = m_latency;
    const qsizetype blocks = isBulk ? messages.size() - 2 : messages.size();
    // Picks the message to spoil, with arg counting blocks from 0 and held within range; the 1
    // added skips the header. In a bulk reply of five messages, arg 0 hits index 1, and arg 7 is
    // limited to index 3, the last block.
    const int target = int(qBound(qsizetype(0), qsizetype(arg), qMax(qsizetype(0), blocks - 1))) + (isBulk ? 1 : 0);
    switch (fault) {
    case Fault::None: break;
    case Fault::NoReply: return;
    // Keeps the header and arg blocks, and never the footer, as at most size - 1 messages remain.
    // Five messages with arg 1 become two; a single-message reply vanishes altogether.
    case Fault::CutAfterBlocks: messages = messages.mid(0, qMin<qsizetype>(messages.size() - 1, 1 + qMax(0, arg))); break;
    case Fault::WrongChecksum: {
        QByteArray& b = messages[target];
        // In a bulk message the byte before F7 is the checksum. Adding 1 within seven bits always
        // changes it, with 7F becoming 00.
        if (b.size() >= 3)
            b[b.size() - 2] = char((b.at(b.size() - 2) + 1) & 0x7F);
        break;
    }
    case Fault::Garble: {
        QByteArray& b = messages[target];
        // A byte with the high bit set inside the message breaks its framing.
        b.insert(b.size() / 2, char(0xF5));
        break;
    }
    case Fault::Truncate: {
        QByteArray& b = messages[target];
        // A longer message loses a quarter from its middle and keeps both ends: 40 bytes lose 10
        // from index 20. A short one loses its last byte, the F7.
        if (b.size() > 12)
            b.remove(b.size() / 2, qMax<qsizetype>(1, b.size() / 4));
        else
            b.chop(1);
        break;
    }
    case Fault::ForeignReply:
        for (QByteArray& b : messages)
            if (b.size() > 1)
                b[1] = 0x41;
        break;
    case Fault::Delay: delay += qMax(0, arg); break;
    case Fault::LoseBlock:
        // Header and footer stay, so the loss shows only in the missing block.
        if (isBulk && blocks > 0)
            messages.removeAt(target);
        break;
    case Fault::Interleave: {
        QList<QByteArray> mixed;
        for (qsizetype i = 0; i < messages.size(); ++i) {
            mixed.append(messages.at(i));
            // Nothing follows the last message, so five messages become nine, with strangers in
            // between only.
            if (i + 1 == messages.size())
                break;
            switch (i % 4) {
            case 0: mixed.append(QByteArray::fromHex("903C40")); break;        // a note
            case 1: mixed.append(QByteArray::fromHex("F04110421240007F0041F7")); break; // another maker
            case 2: mixed.append(parameterChange(0x0A0001, m_system.value(0x0A0001))); break; // a mode report
            default: mixed.append(QByteArray::fromHex("F043107F03000000F7")); break; // another model
            }
        }
        messages = mixed;
        break;
    }
    }
    qint64 startUs = nowUs() + qint64(delay) * 1000;
    // The answer cannot start before the request has fully crossed the cable, and the delay counts
    // from then.
    if (m_wireRate > 0)
        startUs = qMax(startUs, m_lineInUs + qint64(delay) * 1000);
    for (const QByteArray& message : std::as_const(messages)) {
        qint64 atUs = startUs;
        if (m_wireRate > 0) {
            // Each message goes out when its last byte has crossed the wire.
            m_lineOutUs = qMax(m_lineOutUs, startUs) + wireUs(message.size());
            atUs = m_lineOutUs;
        }
        // The message is copied into the job, because the list is gone by the time a scheduled job
        // runs. The job also uses this emulator, which must still exist then. sent therefore fills
        // as messages leave, not as they are queued.
        auto send = [this, message] {
            sent.append(message);
            m_bytesSent += message.size();
            if (m_sender)
                m_sender(message);
        };
        // With no scheduler nothing can wait, so delays and cable time have no effect on when the
        // message leaves.
        if (!m_scheduler) {
            send();
            continue;
        }
        // The scheduler wants a waiting time from now, not a moment, and it must not be negative.
        m_scheduler(qMax<qint64>(0, atUs - nowUs()), send);
    }
}
