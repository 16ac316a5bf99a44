#pragma once

#include "MidiPort.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

class VirtualClock;

// An emulated MO on MIDI: the instrument's memory (edit buffers of every
// patch type, 2 x 128 user voices, 32 user drum kits, 2 x 128 performances,
// the mix, 128 masters, system settings), filled at start with the initial
// patches, answering as the instrument does. It checks every message it
// receives (framing, checksum, byte count, address, block size), records all
// traffic, and injects faults on demand.
//
// It runs on the Qt thread. Replies go out through the sender, each message
// at the time the scheduler runs it: at once, after a delay, or paced at the
// rate of a MIDI cable.
//
// It keeps to the instrument's modes: it answers a request for an edit
// buffer only in the mode that edit buffer belongs to (see
// answersInCurrentMode), and a program change selects a patch only in the
// mode of its bank (see selectProgram). Its preset banks hold a stand-in
// patch each (see presetPatch).
//
// At the cable rate it also receives as the instrument does: bytes cross
// its MIDI IN at 31,250 baud, and what arrives faster waits in a small
// input buffer. A message that does not fit is lost, and reported: a sender
// that does not pace its messages shows up as an "input overrun" error.
class MoEmulator : public MidiInputListener
{
public:
    enum Model { MO6, MO8 };
    enum class Fault {
        None,
        NoReply,        // the request goes unanswered
        CutAfterBlocks, // header and the first arg blocks, then silence
        WrongChecksum,  // block arg (0-based) carries a wrong checksum
        Garble,         // a stray status byte in the middle of block arg
        Truncate,       // block arg loses bytes in its middle
        ForeignReply,   // the reply comes from another maker's device
        Delay,          // the reply starts arg ms late
        Interleave,     // unrelated messages between the reply's blocks
        LoseBlock,      // block arg never arrives; header and footer do
    };
    using Sender = std::function<void(const QByteArray&)>;
    // Runs job after delayUs microseconds (0: as soon as possible).
    using Scheduler = std::function<void(qint64 delayUs, std::function<void()> job)>;
    // Microseconds on the scheduler's scale.
    using TimeSource = std::function<qint64()>;

    explicit MoEmulator(Model model = MO6);
    ~MoEmulator() override;

    Model model() const { return m_model; }
    void setModel(Model model) { m_model = model; }

    // Where replies go, and when. Without a scheduler replies go out at once.
    void setSender(Sender sender) { m_sender = std::move(sender); }
    void setScheduler(Scheduler scheduler, TimeSource now);
    // Replies scheduled on a virtual clock.
    void useClock(VirtualClock& clock);
    // Listens on in and answers on out (not owned). A message's arrival is
    // the time the port received it, when the port knows it.
    void attach(MidiInPort* in, MidiOutPort* out);

    // Bytes a second on the wire, both ways (3125 for a 5-pin cable at
    // 31,250 baud); 0 is full speed (USB), with no input limit.
    void setWireRate(int bytesPerSecond) { m_wireRate = bytesPerSecond; }
    int wireRate() const { return m_wireRate; }
    static constexpr int CableRate = 3125;
    // Bytes that may wait at the MIDI IN for the cable (the largest message
    // of the instrument fits twice).
    void setInputBuffer(int bytes) { m_inputBuffer = bytes; }
    int inputBuffer() const { return m_inputBuffer; }
    static constexpr int DefaultInputBuffer = 256;
    // Messages lost because the input buffer was full, and the most bytes
    // that ever waited in it (the new message included).
    int overruns() const { return m_overruns; }
    int peakInputBacklog() const { return m_peakBacklog; }
    // Time from the end of a request to the start of its reply.
    void setLatency(int ms) { m_latency = ms; }

    // A fault for the next reply, or for every reply when persistent.
    void injectFault(Fault fault, int arg = 0, bool persistent = false);
    // A fault for a bulk reply of one bank code, the one after `after`
    // whole ones of it; other replies go whole.
    void injectFaultFor(unsigned int code, Fault fault, int arg = 0, int after = 0);
    void clearFault()
    {
        m_fault = Fault::None;
        m_persistent = false;
        m_faultCode = -1;
    }

    // One whole message from the wire: SysEx, or a short message.
    void receive(const QByteArray& message);
    void OnLongMessage(const QByteArray& sysex) override { receive(sysex); }
    void OnShortMessage(const MidiMessage& message) override { receive(message.toBytes()); }

    // Memory by bank code: the blocks of a patch, each a whole bulk dump.
    bool hasSlot(unsigned int code) const { return m_memory.contains(code); }
    QList<QByteArray> slot(unsigned int code) const { return m_memory.value(code); }
    void setSlot(unsigned int code, const QList<QByteArray>& blocks);
    // The value of a parameter as the memory holds it, or -1.
    int parameter(unsigned int address) const;
    // Bytes of the parameter at an address as a parameter request answers it.
    int parameterSize(unsigned int address) const;
    int mode() const { return parameter(0x0A0001); }
    // Puts the instrument in a mode (0 voice, 1 performance, 2 pattern,
    // 3 song, 4 master) as its front panel's mode buttons do: the sender
    // sees no traffic of it. It powers up in voice mode.
    void setMode(int mode) { m_system.insert(0x0A0001, mode & 0x7F); }
    // The mode whose edit buffer a bank code names, -1 for user memory and
    // other codes. The mix (0x5F00) belongs to song and pattern mode: this
    // gives song mode (3) for it, and pattern mode (2) answers it as well.
    static int modeOfEditBuffer(unsigned int code);
    // Whether a request of that bank code is answered in the current mode:
    // user memory always, an edit buffer only in its own mode.
    bool answersInCurrentMode(unsigned int code) const;

    // The stand-in of a preset's memory: the initial voice (PRE1 to PRE4,
    // GM) or drum kit (DR:PRE, DR:GM) named "<bank> <number>" ("PRE1 001",
    // "DR:PRE 064"), every other value as initialised, so every value lies
    // in the instrument's ranges. Empty for a code that is no preset.
    // Presets are selected by program change only; a bulk request of a
    // preset slot goes unanswered, as the instrument's does.
    QList<QByteArray> presetPatch(unsigned int code) const;
    static bool isPresetCode(unsigned int code);
    // A parameter of more than one data byte (an effect type), which a
    // parameter request then answers whole; others answer one byte.
    void setParameterSize(unsigned int address, int size) { m_parameterSizes[address] = size; }
    int storeCount() const { return m_storeCount; }
    // User memory as of the last store command.
    QList<QByteArray> storedSlot(unsigned int code) const { return m_stored.value(code); }
    // The last patch selected by bank select and program change (-1: none).
    int selectedBank() const { return m_bankMsb < 0 ? -1 : (m_bankMsb << 8) | m_bankLsb; }
    int selectedProgram() const { return m_program; }
    int selectedSong() const { return m_song; }

    // Codes of every slot: edit buffers and user memory.
    static QList<unsigned int> userVoiceCodes();
    static QList<unsigned int> userDrumCodes();

    // A patch of its own for every slot, made from the blocks of a patch:
    // the name "<prefix> XXXX" (the slot's code) and other data changed in
    // a pattern of the code and the salt, checksums right. Both ends of a
    // test make the same patch from the same arguments, so a block that
    // lands in the wrong slot, in the wrong order or damaged shows.
    static QList<QByteArray> distinctPatch(const QList<QByteArray>& blocks, unsigned int code, int salt, const QString& prefix);
    // Gives every user voice and drum kit its distinct patch (salt 0,
    // names "MO").
    void fillUserMemoryDistinct();
    // Writes each user slot's blocks, back to back, to "<folder>/<code>.syx"
    // (code as four hex digits); false when a file could not be written.
    bool saveUserMemory(const QString& folder) const;

    // Traffic, whole messages in order, and when each received one arrived
    // (microseconds on the scheduler's scale).
    QList<QByteArray> received;
    QList<qint64> receivedAtUs;
    QList<QByteArray> sent;
    // What the checks found wrong, one line each.
    QStringList errors;
    qint64 bytesSent() const { return m_bytesSent; }
    qint64 bytesReceived() const { return m_bytesReceived; }
    void clearTraffic();

    // The identity reply bytes of a model.
    static QByteArray identityReply(Model model);

private:
    enum SlotType { NoSlot = -1, VoiceSlot, DrumSlot, PerformanceSlot, MultiSlot, MasterSlot };
    static SlotType slotType(unsigned int code);
    void handleSysex(const QByteArray& m);
    void handleShort(const QByteArray& m);
    void handleBulkDump(const QByteArray& m);
    void handleParameterChange(const QByteArray& m);
    void handleParameterRequest(const QByteArray& m);
    void handleBulkRequest(const QByteArray& m);
    bool checkBlock(SlotType type, const QByteArray& block, QString& why) const;
    void writeParameter(unsigned int address, const QByteArray& data);
    void commitTransfer();
    void selectProgram();
    void selectMaster(int number);
    // The bank code of a program of a bank value, for the banks the current
    // mode selects from, and the edit buffer it goes to; -1 when the
    // current mode takes no patch of that bank, or the bank has no such
    // program.
    int selectedCode(int bank, int program, unsigned int& editBuffer) const;
    void reply(QList<QByteArray> messages, bool isBulk);
    Fault takeFault(int& arg);
    void error(const QString& text);
    // Microseconds a message takes on the wire.
    qint64 wireUs(qsizetype bytes) const;
    qint64 nowUs() const { return m_now ? m_now() : 0; }
    // Takes the message through the MIDI IN; false when it was lost.
    bool admit(const QByteArray& message, qint64 arrived);

    Model m_model;
    Sender m_sender;
    Scheduler m_scheduler;
    TimeSource m_now;
    int m_wireRate = 0;
    int m_inputBuffer = DefaultInputBuffer;
    int m_overruns = 0;
    int m_peakBacklog = 0;
    MidiInPort* m_in = nullptr;
    int m_latency = 0;
    qint64 m_lineInUs = 0;
    qint64 m_lineOutUs = 0;
    Fault m_fault = Fault::None;
    int m_faultArg = 0;
    bool m_persistent = false;
    int m_faultCode = -1;
    int m_faultAfter = 0;

    QMap<unsigned int, QList<QByteArray>> m_memory;
    // The initial voice and drum kit, which the presets' stand-ins are made of.
    QList<QByteArray> m_initialVoice;
    QList<QByteArray> m_initialDrum;
    QMap<unsigned int, QList<QByteArray>> m_stored;
    // Block address -> data size, per slot type, from the initial patches.
    QMap<unsigned int, int> m_blockSizes[5];
    QMap<unsigned int, int> m_system;
    QMap<unsigned int, int> m_parameterSizes;
    int m_storeCount = 0;

    // The bulk transfer being received.
    int m_incomingCode = -1;
    bool m_incomingBad = false;
    bool m_inTransfer = false;
    QList<QByteArray> m_incoming;

    int m_bankMsb = -1;
    int m_bankLsb = 0;
    int m_program = -1;
    int m_song = -1;
    qint64 m_bytesSent = 0;
    qint64 m_bytesReceived = 0;
};
