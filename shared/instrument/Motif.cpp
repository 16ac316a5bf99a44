/*
 * Translates patches and banks into the instrument's bulk addresses and runs the transfers that
 * use them. A patch becomes a bank code through the map filled in the constructor, and that code
 * then serves requests, header and footer addresses, reply deadlines and the choice of initial
 * patch. Outgoing dumps are sent between a header and a footer made here, so they should hold data
 * blocks only. The last known mode is shared by the mode setters and the incoming message handler,
 * which keeps it current. Initial patches are built on first use and serve as both sendable data
 * and block lists.
 */
#include "Motif.h"
#include "BulkDump.h"
#include "Clock.h"
#include "MotifSysex.h"
#include "VarArgs.h"

#include <QColor>
#include <QStringList>
#include <memory>

namespace {

const MidiParam ModeParam(0x0A0001, 1, false, false);
const MidiParam MasterProgramParam(0x0A0000, 1, false, false);
const MidiParam RcvChannelParam(0x00000A, 1, false, false);
const MidiParam LocalParam(0x000009, 1, false, false);

} // namespace

Motif::Motif()
    : MidiDevice(QStringLiteral("MO"), 10),
      m_voiceInit(this),
      m_drumInit(this),
      m_performanceInit(this),
      m_mixInit(this),
      m_masterInit(this)
{
    // Matches no real mode, so the first setModeByType call with a known type always sends a mode
    // change.
    m_mode = -1;
    m_addresses.append(0x302000);

    // Most codes are the bank's low byte moved up eight bits, so 0x3F08 gives 0x0800, which leaves
    // the low byte free for the program number. Banks 0x0000, 0x7F00 and 0x7F7F break that
    // pattern, hence a table instead of a formula. Banks 0x3F3C and 0x7F7E have no entry, so their
    // patches get no bulk code.
    static const struct {
        unsigned short bank;
        unsigned int code;
    } banks[] = {
        {0x3F00, 0x0000}, {0x3F01, 0x0100}, {0x3F02, 0x0200}, {0x3F03, 0x0300}, {0x3F04, 0x0400},
        {0x3F05, 0x0500}, {0x0000, 0x0600}, {0x3F08, 0x0800}, {0x3F09, 0x0900}, {0x3F0A, 0x0A00},
        {0x3F18, 0x1800}, {0x3F19, 0x1900}, {0x3F1A, 0x1A00}, {0x3F20, 0x2000}, {0x7F00, 0x2100},
        {0x3F28, 0x2800}, {0x3F40, 0x4000}, {0x3F41, 0x4100}, {0x7F7F, 0x7000},
    };
    for (const auto& b : banks)
        m_bankMap.add(b.bank, b.code);

    loadIni(QStringLiteral(":/motif/data/data_MO.ini"));
    loadXml(QStringLiteral(":/motif/data/effects_ES.xml"));
}

Motif::~Motif() = default;

// --- Identity ---------------------------------------------------------------

bool Motif::checkId(Sysex* reply)
{
    // Ten bytes are the minimum because the model test reads up to index 9.
    if (!reply || reply->size() < 10 || reply->at(5) != 0x43)
        return false;
    const int a = reply->at(8), b = reply->at(9);
    if (a == 0x33 && b == 0x06) {
        setModel(QStringLiteral("MO6"));
        return true;
    }
    if (a == 0x34 && b == 0x06) {
        setModel(QStringLiteral("MO8"));
        return true;
    }
    return false;
}

void Motif::setSecondaryPorts()
{
    replacePortNames(QStringLiteral("Port1"), QStringLiteral("Port4"));
}

// Renames the secondary ports only when both primary names contain the text past their first
// character, so input and output change together or not at all. "MO Port1" matches at index 3 and
// yields "MO Port4"; the primary ports keep their names, as the replacement works on local copies.
void Motif::replacePortNames(const QString& from, const QString& to)
{
    QString in = m_inPort ? m_inPort->name() : QString();
    QString out = m_outPort ? m_outPort->name() : QString();
    if (in.indexOf(from) > 0 && out.indexOf(from) > 0) {
        m_secondaryIn.setName(in.replace(from, to));
        m_secondaryOut.setName(out.replace(from, to));
    }
}

// --- Banks ------------------------------------------------------------------

bool Motif::isVoiceBank(unsigned short bank) const
{
    // A bank can be in the bank map and still fail this test: 0x3F04 has a code, yet bankType
    // gives it NoType.
    return bank == 0x0000 || (bank >= 0x3F00 && bank <= 0x3F03) || bank == 0x3F08 || bank == 0x3F09;
}

bool Motif::isDrumBank(unsigned short bank) const
{
    return bank == 0x3F20 || bank == 0x7F00 || bank == 0x3F28;
}

bool Motif::isPerformanceBank(unsigned short bank) const
{
    return bank == 0x3F40 || bank == 0x3F41;
}

bool Motif::isUserBank(unsigned short bank)
{
    // Performance, multi and master banks count as user banks without exception; for voices and
    // drum kits only some banks do.
    return isUserVoiceBank(bank) || isUserDrumBank(bank) || isMixVoiceBank(bank) || isPerformanceBank(bank) || isMultiBank(bank)
        || isMasterBank(bank);
}

int Motif::bankType(unsigned short bank)
{
    // Mix voices share the normal voice type, so the type alone can't tell which mode they need;
    // setModeByBank tests the bank for that reason.
    if (isVoiceBank(bank) || isMixVoiceBank(bank))
        return NormalVoice;
    if (isDrumBank(bank))
        return DrumKit;
    if (isPerformanceBank(bank))
        return Performance;
    if (isMultiBank(bank))
        return Multi;
    if (isMasterBank(bank))
        return Master;
    return NoType;
}

QString Motif::bankTypeName(int type)
{
    // The order must follow PatchType, whose values index this array; a new type also needs the
    // upper bound below raised.
    static const char* const names[] = {"Normal Voices", "Drum Kits", "PLG Voices", "Performances", "Multis", "Masters"};
    return type >= 0 && type <= 5 ? QString::fromLatin1(names[type]) : QString();
}

QString Motif::bankNumber(unsigned short bank)
{
    // The mask ignores the low four bits, so 0x7F7E and 0x7F7F both reduce to 0x7F70 and show no
    // number, while 0x7F00 doesn't match and goes to the base class.
    if ((bank & 0x7F70) == 0x7F70)
        return QString();
    return MidiDevice::bankNumber(bank);
}

int Motif::getEditBuffer(int type) const
{
    switch (type) {
    case NormalVoice: return 0x0F00;
    case DrumKit: return 0x2F00;
    case PlgVoice: return 0x1F00;
    case Performance: return 0x4F00;
    case Multi: return 0x5F00;
    case Master: return 0x7F00;
    default: return -1;
    }
}

// Returns a new dump on each call, or null for NoType and for PlgVoice, which has an edit buffer
// code but no dump class here. Callers must check for null.
PatchDump* Motif::createPatchDump(int type)
{
    switch (type) {
    case NormalVoice: return new VoiceDump(this);
    case DrumKit: return new DrumDump(this);
    case Performance: return new PerformanceDump(this);
    case Multi: return new MixDump(this);
    case Master: return new MasterDump(this);
    default: return nullptr;
    }
}

bool Motif::editBufferFrame(int type, BulkDump& frame)
{
    // Cleared before the type is checked, so a failed call leaves an empty frame rather than an
    // earlier one.
    frame.clear();
    const int code = getEditBuffer(type);
    if (code < 0)
        return false;
    auto* header = new MotifSysex;
    header->prepareBulkHeader(unsigned(code));
    frame.append(header);
    auto* footer = new MotifSysex;
    footer->prepareBulkFooter(unsigned(code));
    frame.append(footer);
    return true;
}

Sysex* Motif::createSysex()
{
    return new MotifSysex;
}

int Motif::bankCode(unsigned short bank) const
{
    unsigned int code = 0;
    return m_bankMap.lookup(bank, code) ? int(code) : -1;
}

// --- Modes ------------------------------------------------------------------

void Motif::setMode(int mode)
{
    // Recorded before sending, without waiting for any confirmation. The sleep then blocks the
    // calling thread for 350 ms, so messages sent after this call reach an instrument that has had
    // time to switch.
    m_mode = mode;
    paramChange(ModeParam, mode);
    Sleep(ModeSwitchWait);
}

void Motif::setModeByType(int type)
{
    int mode;
    switch (type) {
    case NormalVoice:
    case DrumKit:
    case PlgVoice: mode = VoiceMode; break;
    case Performance: mode = PerformanceMode; break;
    case Multi: mode = SongMode; break;
    case Master: mode = MasterMode; break;
    default: return;
    }
    // Skipping a mode already set saves the 350 ms wait. Going from a voice to a drum kit sends
    // nothing, since both use VoiceMode.
    if (mode != m_mode)
        setMode(mode);
}

void Motif::setModeByBank(unsigned short bank)
{
    // Calls setMode directly, so a mix voice sends the change and waits even when song mode is
    // already set.
    if (isMixVoiceBank(bank))
        setMode(SongMode);
    else
        setModeByType(bankType(bank));
}

QString Motif::modeName(int mode) const
{
    static const char* const names[] = {"Voice", "Performance", "Pattern", "Song", "Master"};
    return mode >= 0 && mode <= 4 ? QString::fromLatin1(names[mode]) : QString();
}

int Motif::syncGetMode(int ms)
{
    return syncParamRequest(ModeParam, ms);
}

// --- Categories ---------------------------------------------------------------

QString Motif::printCategory(int main)
{
    const DeviceTable* table = createTable(QStringLiteral("CATEGORIES"));
    if (main >= 0 && main < table->count())
        return table->text(main);
    return QStringLiteral("??");
}

QString Motif::printCategory(int main, int sub)
{
    const DeviceTable* table = createTable(QStringLiteral("CATEGORIES_FULL"));
    const int row = table->indexOf(main * 128 + sub);
    return row >= 0 ? table->text(row) : printCategory(main);
}

// --- Requests -----------------------------------------------------------------

void Motif::bulkRequest(unsigned int bankCode)
{
    // The lookups report failure as -1, which arrives here as the largest unsigned value; the cast
    // back recognises it, so an unchecked result sends nothing.
    if (int(bankCode) == -1)
        return;
    MotifSysex request;
    request.prepareBulkRequest(bankCode);
    sendSysex(&request);
}

void Motif::patchRequest(Patch patch, bool switchMode)
{
    // The mode changes before the code is looked up, so a patch without a bulk code, such as a mix
    // voice, still switches the instrument although no request follows.
    if (switchMode)
        setModeByBank(patch.bank());
    const int code = getBulkControl(patch);
    if (code != -1)
        bulkRequest(unsigned(code));
}

bool Motif::syncPatchRequest(Patch patch, BulkDump& dump, bool switchMode)
{
    if (switchMode)
        setModeByBank(patch.bank());
    const int code = getBulkControl(patch);
    if (code == -1) {
        // The dump is emptied and the reason set to NotAsked, so the caller neither reads old
        // blocks nor takes this for a request that went unanswered.
        dump.clear();
        setLastRequestFailure(NotAsked);
        return false;
    }
    return syncBulkRequest(unsigned(code), dump, patchRequestTimeout(unsigned(code)));
}

int Motif::patchRequestTimeout(unsigned int bankCode) const
{
    if (pacing().mode() == TransmitPacing::UsbFullSpeed)
        return PatchRequestTimeout;
    // The instrument sends at the cable's rate, whatever we wait between
    // our own messages; its reply frames the patch's blocks with a header
    // and a footer.
    const PatchDump* initial = initialPatchOfCode(bankCode);
    // Without an initial patch the reply's size can't be estimated, so the plain deadline applies.
    if (!initial)
        return PatchRequestTimeout;
    // Twelve bytes each for the header and the footer, which the initial patch doesn't contain.
    constexpr int FramingBytes = 2 * 12;
    const qint64 bytes = initial->toBytes().size() + FramingBytes;
    // Adding 999 before the division rounds microseconds up to whole milliseconds: 2,700,100 µs
    // becomes 2701 ms, for a deadline of 5701 ms.
    return PatchRequestTimeout + int((TransmitPacing::cable().wireTimeUs(bytes) + 999) / 1000);
}

bool Motif::syncEditBufferRequest(int type, BulkDump& dump, int ms)
{
    const int code = getEditBuffer(type);
    if (code == -1) {
        dump.clear();
        setLastRequestFailure(NotAsked);
        return false;
    }
    return syncBulkRequest(unsigned(code), dump, ms);
}

void Motif::updateRcvChannel()
{
    const int channel = syncParamRequest(RcvChannelParam, ParamRequestTimeout);
    // The unsigned comparison catches both bad cases at once: a negative result turns into a huge
    // number and, like anything above 15, selects channel 0.
    m_rcvChannel = unsigned(channel) > 15 ? 0 : channel;
}

// --- Sending ------------------------------------------------------------------

void Motif::sendBulkBuffer(unsigned int address, const char* hexData)
{
    if (int(address) == -1)
        return;
    MotifSysex message;
    // A null pointer gives a message with no data, which is how the header, the footer and the
    // store command are sent.
    message.prepareBulkDump(address, QString::fromLatin1(hexData ? hexData : ""));
    sendSysex(&message);
}

// Sends header, blocks and footer in that order, waiting after each message. The dump must not
// contain a header or footer of its own, or they would go out in addition to these; strip()
// removes them from a received dump.
void Motif::bulkTransmit(unsigned int bankCode, BulkDump* dump)
{
    if (!dump)
        return;
    const int n = dump->count();
    Transmission transmission(this, n + 2, wireTimeUs(*dump, 2));
    // The header carries the target in its low bytes: program 5 of bank 0x3F08 has code 0x0805, so
    // the header goes to 0x0E0805 and the footer to 0x0F0805.
    sendBulkBuffer(0x0E0000 + bankCode, nullptr);
    waitTransmit();
    BulkDump::Reader reader(*dump);
    for (int i = 0; i < n; ++i) {
        sendSysex(&reader.message(i));
        waitTransmit();
    }
    sendBulkBuffer(0x0F0000 + bankCode, nullptr);
    waitTransmit();
}

const PatchDump* Motif::initialPatchOfCode(unsigned int bankCode) const
{
    // Only the part above the low byte matters, so every program of a bank gives the same initial
    // patch: 0x0805 and 0x0810 both select 0x08. A bank newly added to the map needs a case here
    // too, or its block list stays empty and its deadline ignores the reply's size.
    switch (bankCode >> 8) {
    case 0x00: case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: // preset and GM voices
    case 0x08: case 0x09: // user voices
    case 0x0F: return &built(m_voiceInit);
    case 0x20: case 0x21: case 0x28: case 0x2F: return &built(m_drumInit);
    case 0x40: case 0x41: case 0x4F: return &built(m_performanceInit);
    case 0x5F: return &built(m_mixInit);
    case 0x70: case 0x7F: return &built(m_masterInit);
    default: return nullptr;
    }
}

QList<unsigned int> Motif::bulkBlocks(unsigned int bankCode) const
{
    QList<unsigned int> blocks;
    // Addresses come in the order of the initial patch's messages; a code without an initial patch
    // gives an empty list.
    if (const PatchDump* initial = initialPatchOfCode(bankCode))
        for (const Sysex* m : initial->messages())
            blocks.append(m->address());
    return blocks;
}

void Motif::patchTransmit(Patch patch, BulkDump* dump, bool)
{
    if (!dump || dump->isEmpty())
        return;
    const int code = getBulkControl(patch);
    if (code != -1)
        bulkTransmit(unsigned(code), dump);
}

void Motif::toEditBuffer(PatchDump* dump)
{
    if (!dump || dump->isEmpty())
        return;
    // The dump's own type picks the edit buffer, so the caller can't send it to the buffer of
    // another kind.
    const int code = getEditBuffer(dump->type());
    if (code != -1)
        bulkTransmit(unsigned(code), dump);
}

void Motif::storeAllPatches()
{
    sendBulkBuffer(0x110000, nullptr);
    // The instrument writes its memory meanwhile (the command's own wire
    // time falls within the wait); windows keep painting.
    Clock::instance().waitFor(StoreWait, [] { return false; });
}

// Overwrites whatever the code addresses, a stored program or an edit buffer, with the initial
// voice, which is built on the first call.
void Motif::initVoice(unsigned int bankCode)
{
    bulkTransmit(bankCode, &built(m_voiceInit));
}

void Motif::initDrumVoice(unsigned int bankCode)
{
    bulkTransmit(bankCode, &built(m_drumInit));
}

void Motif::initPerformance()
{
    // The fixed codes in this and the next two methods must stay equal to those getEditBuffer
    // returns for the same types.
    bulkTransmit(0x4F00, &built(m_performanceInit));
}

void Motif::initMix()
{
    bulkTransmit(0x5F00, &built(m_mixInit));
}

void Motif::initMaster()
{
    bulkTransmit(0x7F00, &built(m_masterInit));
}

// --- Dumps as received ----------------------------------------------------------

void Motif::strip(BulkDump* dump)
{
    // Removes the first and last messages without checking that they are a header and a footer, so
    // a second call on the same dump would drop real blocks. A dump of one message is left alone,
    // and one of two becomes empty.
    if (!dump || dump->count() <= 1)
        return;
    dump->removeAt(0);
    // The count has already dropped by one: of five messages, index 0 goes first and then index 3,
    // the former last.
    dump->removeAt(dump->count() - 1);
}

int Motif::getBulkControl(Patch patch) const
{
    if (!patch.isValid())
        return -1;
    const int code = bankCode(patch.bank());
    // The -1 must be passed on before adding the program; otherwise program 5 of an unmapped bank
    // would give 4, which looks like a valid code.
    return code == -1 ? -1 : code + patch.program();
}

// Redirects a framed dump to another patch by readdressing its ends, so the header and footer must
// still be in place: call this before strip(), not after. A patch without a code leaves the dump
// as it was.
void Motif::setBulkControls(BulkDump& dump, Patch patch)
{
    if (dump.isEmpty())
        return;
    const int code = getBulkControl(patch);
    if (code == -1)
        return;
    dump.first()->setAddress(0x0E0000 + unsigned(code));
    dump.last()->setAddress(0x0F0000 + unsigned(code));
}

void Motif::bulkTransmitAltered(BulkDump* dump, Sysex* blocks, int count)
{
    if (!dump)
        return;
    // The array holds MotifSysex values, not pointers.
    auto* messages = static_cast<MotifSysex*>(blocks);
    for (int i = 0; messages && i < count; ++i) {
        // Blocks are matched by address, not position. One whose address the dump lacks is
        // skipped, and messages without a replacement go out unchanged.
        if (Sysex* target = dump->getSysex(messages[i].address()))
            target->copyData(messages[i], -1, -1);
    }
    dump->sendToSynth(this);
}

bool Motif::bulkTransmitAltered(unsigned int bankCode, Sysex* block, int ms)
{
    return bulkTransmitAltered(bankCode, block, 1, ms);
}

bool Motif::bulkTransmitAltered(unsigned int bankCode, Sysex* blocks, int count, int ms)
{
    BulkDump dump;
    // Fetches the current contents first, so the blocks the caller doesn't supply keep the
    // instrument's values. If the request fails, nothing is sent.
    if (!syncBulkRequest(bankCode, dump, ms))
        return false;
    bulkTransmitAltered(&dump, blocks, count);
    return true;
}

// --- Parameters and patch changes -----------------------------------------------

MidiParam Motif::partVolumeParam(int part) const
{
    // Each part lies 0x100 above the one before, so part 3 is at 0x37030D. From part 16 the base
    // differs, but the full part number is still added: part 16 is at 0x37500D + 0x1000 =
    // 0x37600D. A negative part gives a default MidiParam.
    if (part >= 0 && part <= 15)
        return MidiParam(0x37000D + 0x100 * unsigned(part), 1, false, false);
    if (part >= 16)
        return MidiParam(0x37500D + 0x100 * unsigned(part), 1, false, false);
    return MidiParam();
}

void Motif::setLocalOn(bool on)
{
    paramChange(LocalParam, on ? 1 : 0);
}

void Motif::resetMixVoices()
{
    for (int p = 0; p < 16; ++p)
        updateUserPatchName(Patch(0x3F3C, p), QStringLiteral("--"));
}

void Motif::patchChange(Patch patch, int n)
{
    // Masters are selected by a parameter change and multis by a song select message; other banks
    // go to the base class, the only path that uses n. The wait is skipped when sending fails.
    if (isMasterBank(patch.bank())) {
        MotifSysex change;
        change.prepareParameterChange(MasterProgramParam, patch.program());
        if (sendBytes(change.bytes()))
            waitTransmit();
        return;
    }
    if (isMultiBank(patch.bank())) {
        if (sendShort(MidiMessage::songSelect(patch.program())))
            waitTransmit();
        return;
    }
    MidiDevice::patchChange(patch, n);
}

void Motif::patchChangeByType(int type)
{
    QString section;
    if (type == NormalVoice)
        section = QStringLiteral("VOICES_USER");
    else if (type == DrumKit)
        section = QStringLiteral("DRUMS_USER");
    else
        return;
    const Patch first = BankSet(this, section).firstPatch();
    // Reached only for normal voices and drum kits, and only when the section yields a valid first
    // patch.
    if (first.isValid())
        MidiDevice::patchChange(first);
}

// --- MIDI from the instrument -------------------------------------------------

void Motif::OnSysex(Sysex* message, MidiSource source)
{
    if (!message)
        return;
    // An empty bulk dump carries no value to read.
    if (message->hasData() && message->dataSize() > 0) {
        // Keeps m_mode in step with changes made on the instrument, which setModeByType relies on
        // when it skips a switch. This runs before the echo filter below, so echoed messages
        // update it too.
        if (message->address() == 0x0A0001)
            m_mode = message->dataAt(0);
        else if (message->address() == 0x0A0000)
            OnPatchChange(Patch(0x7F7F, message->dataAt(0)), source);
    }
    // Of the echoed messages only parameter changes go on to the base class; echoed bulk dumps end
    // here.
    if (source == MidiSourceEcho && message->kind() != Sysex::ParameterChange)
        return;
    MidiDevice::OnSysex(message, source);
}

void Motif::OnMidiMessage(const MidiMessage& message, MidiSource source)
{
    // An echoed song select raises no patch change here, though the message itself still goes to
    // the base class.
    if (message.isSongSelect() && source != MidiSourceEcho)
        OnPatchChange(Patch(0x7F7E, message.data1()), source);
    MidiDevice::OnMidiMessage(message, source);
}

void Motif::OnPatchChange(Patch patch, MidiSource source)
{
    MidiDevice::OnPatchChange(patch, source);
}

// --- Display ------------------------------------------------------------------

QString Motif::displaySysex(Sysex* message)
{
    auto* m = dynamic_cast<MotifSysex*>(message);
    if (!m || !m->isParameterChange() || m->dataSize() <= 0)
        return QString();
    const unsigned int a = m->address();
    // Mode and master program changes are among the addresses that give an empty string, so they
    // produce no display text.
    if (a == 0x0D0000 || a == 0x0A0000 || a == 0x0A0001)
        return QString();
    const QStringList tokens = m->toString(-1).split(u' ');
    const int n = int(tokens.size());
    static const QColor grey(QStringLiteral("#808080"));
    static const QColor green(QStringLiteral("#007800"));
    static const QColor brown(QStringLiteral("#b85100"));
    static const QColor blue(QStringLiteral("#0000ff"));
    QString text;
    for (int i = 0; i < n; ++i) {
        const QColor* colour;
        // Colours go by token position, and the last token is tested first so that it stays grey
        // whatever the length: with ten tokens, 5 to 7 are brown, 8 is blue and 9 is grey.
        if (i == 0 || i == n - 1 || i == 1 || i == 3 || i == 4)
            colour = &grey;
        else if (i == 2)
            colour = &green;
        else if (i >= 5 && i <= 7)
            colour = &brown;
        else
            colour = &blue;
        VarArgs args;
        args << QVariant::fromValue(*colour) << tokens.at(i);
        text += args.format(QStringLiteral("<font color=%s>%s</font> "));
    }
    return text;
}
