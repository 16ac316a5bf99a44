#pragma once

#include "BankSet.h"
#include "BlockLayout.h"
#include "DeviceTable.h"
#include "MidiClient.h"
#include "MidiMessage.h"
#include "MidiParam.h"
#include "MidiPort.h"
#include "MixParts.h"
#include "Patch.h"
#include "TransmitPacing.h"

#include <QDomDocument>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <memory>

class BulkDump;
class Clock;
class MidiPortManager;
class PatchDump;
class Sysex;

// An instrument on MIDI: its data table and panel templates, its ports,
// the messages it understands, and the synchronous requests that ask it
// for data. Instrument models derive from it and override what differs.
//
// Everything runs on the thread of the Qt event loop. Input ports hand
// their messages over on that thread; a synchronous request keeps the
// event loop turning (user input excluded) while it waits, so replies
// arrive while the caller blocks.
class MidiDevice : public QObject, public MidiInputListener
{
public:
    MidiDevice(const QString& name, int number);
    ~MidiDevice() override;

    QString name() const { return m_name; }
    int number() const { return m_number; }
    // The model the identity reply named (empty until then).
    QString model() const { return m_model; }
    void setModel(const QString& model) { m_model = model; }

    // Data table and templates.
    bool loadIni(const QString& path);
    bool loadXml(const QString& path);
    QDomDocument& xml() { return m_xml; }
    // The device's table of a section, never null: an empty table for a
    // section the data table lacks. The device owns it.
    DeviceTable* createTable(const QString& section);
    // The device's table of a section, or null when there is none. Changes
    // made to it last for the life of the device.
    DeviceTable* getTable(const QString& section) const;
    QStringList tableNames() const;
    // Programs in a bank named by a bank-set row: its program-name
    // section's Total, else BankSet::DefaultProgramCount.
    int programCount(const QString& bankName) const;
    // A patch as text: style 1 the bank and program number ("USER1:011"),
    // style 3 also the name the device knows for it ("USER1:011 Bright").
    QString printPatch(Patch patch, int style = 3) const;
    // The name of a bank as the bank-set sections give it, or empty.
    QString bankName(unsigned short bank) const;

    // Ports. The device does not own them; a port list or backend does.
    void setPorts(MidiInPort* in, MidiOutPort* out);
    MidiInPort* inPort() const { return m_inPort; }
    MidiOutPort* outPort() const { return m_outPort; }
    MidiPort* secondaryInPort() { return &m_secondaryIn; }
    MidiPort* secondaryOutPort() { return &m_secondaryOut; }
    // Both ports open.
    bool isConnected() const;
    // Why the device is not connected, for the status bar.
    QString connectionError() const;
    void setConnectionError(const QString& text) { m_connectionError = text; }

    // The program's port manager (not owned), for the setup dialog and
    // autoConnect().
    void setPortManager(MidiPortManager* manager) { m_portManager = manager; }
    MidiPortManager* portManager() const { return m_portManager; }
    // Opens the first input and output whose names hold the device's name
    // (or its model), each the way its name says. True when connected;
    // otherwise why not, for the user, in error.
    bool autoConnect(QString* error = nullptr);

    // Clients hear what the device receives. Not owned.
    void addClient(MidiClient* client);
    void removeClient(MidiClient* client);

    // Sending. Every message sent occupies the link for its wire time at the
    // pacing in use; a send waits while the link is still busy with earlier
    // messages, and waitTransmit() waits until the last one has gone out.
    bool sendSysex(const Sysex* message);
    bool sendShort(const MidiMessage& message);
    // Any other message, as raw bytes (a universal SysEx, a song select).
    bool sendBytes(const QByteArray& bytes);
    // Waits until the instrument can take the next message after one sent:
    // until the link has carried everything sent so far. The wait keeps the
    // event loop turning (Clock), so windows repaint meanwhile.
    virtual void waitTransmit();
    // Whether the input hears what the device sends (a MIDI thru, an
    // interface echoing its input, the same port both ways): a request of
    // the device came back in, which no instrument sends. Every message the
    // device sent then reaches the clients again, when it comes back, as
    // MidiSourceEcho: it is no news from the instrument. Forgotten when the
    // ports change, or when something sent does not come back.
    bool hearsOwnOutput() const { return m_hearsOwnOutput; }
    void setPacing(const TransmitPacing& pacing) { m_pacing = pacing; }
    TransmitPacing pacing() const { return m_pacing; }
    // Microseconds until the link has carried what was sent (0: idle).
    qint64 transmitPendingUs() const;
    // Microseconds the messages of a dump take at the pacing in use, with
    // framingMessages empty bulk dumps (header, footer) around them.
    qint64 wireTimeUs(const BulkDump& dump, int framingMessages = 0) const;

    // A send of several messages that belong together (a patch: header,
    // blocks, footer). While one runs, the device starts no synchronous
    // request (an event handled during a wait must not put a request into the
    // middle of a transfer), and the transmit monitor follows its progress.
    class Transmission
    {
    public:
        Transmission(MidiDevice* device, int messages, qint64 wireUs);
        ~Transmission();
        Transmission(const Transmission&) = delete;
        Transmission& operator=(const Transmission&) = delete;

    private:
        MidiDevice* m_device;
        bool m_outer;
    };
    bool isTransmitting() const { return m_transmitDepth > 0; }

    // Told of every transmission, so that a long one can show its progress.
    class TransmitMonitor
    {
    public:
        virtual ~TransmitMonitor() = default;
        // wireUs: the transmission's time at the pacing in use.
        virtual void transmitStarted(int messages, qint64 wireUs) = 0;
        virtual void messageSent(int sent, int messages) = 0;
        virtual void transmitFinished() = 0;
    };
    // Not owned; null removes it.
    void setTransmitMonitor(TransmitMonitor* monitor) { m_monitor = monitor; }
    TransmitMonitor* transmitMonitor() const { return m_monitor; }

    // Synchronous requests. syncBulkRequest sends through bulkRequest() and
    // collects the reply (header, blocks, footer, in arrival order) into the
    // dump; true when the footer came within ms milliseconds in all. A
    // reply that is garbled or cut short, or that lacks a block of its patch
    // kind (bulkBlocks()), gives false and an empty dump: no caller can take
    // a part of a patch for the whole. lastRequestFailure() tells why.
    bool syncBulkRequest(unsigned int bankCode, BulkDump& dump, int ms);
    enum RequestFailure {
        NoFailure,
        NotAsked,        // the patch has no bulk address: nothing was sent
        NotConnected,
        Busy,            // another request or a transmission is running
        NoReply,         // nothing, or no footer, within the time-out
        SpoiltReply,     // a damaged or foreign message inside the reply
        IncompleteReply, // framed by header and footer, but a block is missing
    };
    RequestFailure lastRequestFailure() const { return m_lastFailure; }
    // The blocks, by address, of a whole reply for a bank code (the device
    // model knows the blocks of each patch kind); empty when not known, and
    // then not checked.
    virtual QList<unsigned int> bulkBlocks(unsigned int bankCode) const
    {
        (void)bankCode;
        return {};
    }
    // Sends a parameter request and gives the value of the reply, or -1.
    int syncParamRequest(const MidiParam& param, int ms);
    // Sends the identity request; true when a reply that checkId() accepts
    // came within ms. Replies of other devices are ignored.
    bool syncIdRequest(int ms);

    // User patch names known to the device (the librarian and editors name
    // the instrument's user memory here).
    void updateUserPatchName(Patch patch, const QString& name);
    QString userPatchName(Patch patch) const;

    int rcvChannel() const { return m_rcvChannel; }
    void setRcvChannel(int channel) { m_rcvChannel = channel; }
    int mixPartCount() const { return m_mixParts.count(); }
    void setMixPartCount(int n);
    // The mix's parts with their mute and solo switches and own volumes.
    const MixParts::Part& mixPart(int i) const { return m_mixParts.part(i); }
    void setPartSwitches(int part, bool mute, bool solo) { m_mixParts.setSwitches(part, mute, solo); }
    // Every part's mute and solo off, the silenced parts' volumes back.
    void cancelSoloMute() { m_mixParts.cancel(); }
    const QList<unsigned int>& addresses() const { return m_addresses; }

    // Input from the ports (MidiInputListener).
    void OnShortMessage(const MidiMessage& message) override;
    void OnLongMessage(const QByteArray& sysex) override;
    // A SysEx lost on the way spoils the reply being collected.
    void OnInputDropped() override;

    // The instrument's behaviour; models override what differs.
    virtual void OnMidiMessage(const MidiMessage& message, MidiSource source);
    virtual void OnSysex(Sysex* message, MidiSource source);
    virtual void OnPatchChange(Patch patch, MidiSource source);
    virtual void patchChange(Patch patch, int channel);
    void patchChange(Patch patch) { patchChange(patch, -1); }
    virtual void patchChangeByType(int type) { (void)type; }
    virtual void idRequest();
    virtual void paramRequest(const MidiParam& param);
    virtual void paramChange(const MidiParam& param, int value);
    virtual void bulkRequest(unsigned int bankCode) { (void)bankCode; }
    virtual void patchRequest(Patch patch, bool switchMode) { (void)patch; (void)switchMode; }
    virtual bool syncPatchRequest(Patch patch, BulkDump& dump, bool switchMode);
    virtual bool syncEditBufferRequest(int type, BulkDump& dump, int ms);
    virtual void bulkTransmit(unsigned int bankCode, BulkDump* dump);
    virtual void patchTransmit(Patch patch, BulkDump* dump, bool flag);
    virtual void toEditBuffer(PatchDump* dump) { (void)dump; }
    virtual void strip(BulkDump* dump) { (void)dump; }
    virtual QString displaySysex(Sysex* message);
    virtual void waitRequest() {}
    virtual bool checkId(Sysex* reply) { (void)reply; return false; }
    virtual Sysex* createSysex();
    virtual void setMode(int mode) { (void)mode; }
    virtual void setModeByType(int type) { (void)type; }
    virtual void setModeByBank(unsigned short bank) { (void)bank; }
    virtual QString bankNumber(unsigned short bank);
    virtual bool isUserBank(unsigned short bank) { (void)bank; return false; }
    virtual int bankType(unsigned short bank) { (void)bank; return -1; }
    virtual QString bankTypeName(int type) { (void)type; return QString(); }
    virtual PatchDump* createPatchDump(int type) { (void)type; return nullptr; }
    // The bulk header and footer around a transfer to the edit buffer of
    // a patch type, as two messages. False, the dump empty, when the
    // device has no edit buffer of the type.
    virtual bool editBufferFrame(int type, BulkDump& frame) { (void)type; (void)frame; return false; }
    // The blocks of a patch of the type, as its initial patch has them;
    // empty when the device makes no patches of the type.
    const BlockLayout& blockLayout(int type);
    // Whether a transfer (an editor file) loads exactly one patch of the
    // type into its edit buffer: the frame's header, each of the type's
    // blocks once, the frame's footer, and nothing else.
    BlockLayout::Result checkEditBufferTransfer(const BulkDump& transfer, int type);
    virtual unsigned int getIndexedAddress(unsigned int address, int index) { return address + unsigned(index); }
    // The parameter of a mix part's volume; none for a model without a mix.
    virtual MidiParam partVolumeParam(int part) const { (void)part; return MidiParam(); }
    // Sends a mix part's volume (-1: nothing).
    void setPartVolume(int part, int value);
    virtual void storeAllPatches() {}
    virtual void storePatch(Patch patch) { (void)patch; }
    virtual void storeGlobal() {}
    virtual bool hasKeyboard() { return false; }
    virtual bool hasDeviceId() { return false; }
    virtual bool hasSecondaryPorts() { return false; }
    virtual void setSecondaryPorts() {}

    // Traffic counters, for the status bar and tests.
    qint64 bytesSent() const { return m_bytesSent; }
    // Messages the output port refused (its errorString() says why): a
    // transfer that meets one has not gone out whole.
    int sendFailures() const { return m_sendFailures; }
    qint64 bytesReceived() const { return m_bytesReceived; }

protected:
    // Bytes put on the output port: they occupy the link for their wire time.
    void noteSent(qint64 bytes);
    // The bulk reply being collected by syncBulkRequest, or null.
    struct BulkCollector;
    struct ParamCollector;
    // Offers an incoming message to a running request; true when taken.
    bool offerToRequest(Sysex* message);
    // Parsed by this device and carrying its model id.
    bool isOwnMessage(const Sysex* message) const;
    // For requests a model refuses before asking anything.
    void setLastRequestFailure(RequestFailure failure) { m_lastFailure = failure; }
    // Tells the clients what the instrument now holds for a parameter.
    void parameterValueKnown(const MidiParam& param, int value);

    QString m_name;
    int m_number = 0;
    QString m_model;
    MidiInPort* m_inPort = nullptr;
    MidiOutPort* m_outPort = nullptr;
    MidiPort m_secondaryIn;
    MidiPort m_secondaryOut;
    MixParts m_mixParts{this};
    int m_rcvChannel = 0;
    QList<unsigned int> m_addresses;
    QString m_connectionError;
    MidiPortManager* m_portManager = nullptr;

private:
    void deliverSysex(Sysex* message, MidiSource source);
    // Keeps a message about to go out, to know it again when it comes back.
    void expectEcho(const QByteArray& bytes);
    // Whether an incoming message is one the device sent, heard again.
    // neverFromInstrument: a request, which only the device itself sends.
    bool takeEcho(const QByteArray& bytes, bool neverFromInstrument);

    QMap<int, std::shared_ptr<BlockLayout>> m_layouts;
    QMap<QString, std::shared_ptr<DeviceTable>> m_tables;
    QMap<QString, std::shared_ptr<DeviceTable>> m_emptyTables;
    QDomDocument m_xml;
    QList<MidiClient*> m_clients;
    QMap<unsigned int, QString> m_userNames;
    void waitForLink();

    TransmitPacing m_pacing;
    // When the link will have carried everything sent, on m_pacingClock's scale.
    qint64 m_lineFreeUs = 0;
    const Clock* m_pacingClock = nullptr;
    int m_transmitDepth = 0;
    int m_transmitMessages = 0;
    int m_transmitSent = 0;
    TransmitMonitor* m_monitor = nullptr;
    qint64 m_bytesSent = 0;
    int m_sendFailures = 0;
    qint64 m_bytesReceived = 0;
    int m_bankMsb = 0;
    int m_bankLsb = 0;
    BulkCollector* m_bulkCollector = nullptr;
    RequestFailure m_lastFailure = NoFailure;
    ParamCollector* m_paramCollector = nullptr;
    bool m_discardingReply = false;
    // What went out lately, oldest first, and when each had crossed the link.
    struct SentMessage {
        QByteArray bytes;
        qint64 doneUs;
    };
    QList<SentMessage> m_sentLately;
    bool m_hearsOwnOutput = false;
    bool m_idPending = false;
    bool m_idAnswered = false;
    bool m_idResult = false;
};
