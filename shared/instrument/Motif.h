#pragma once

#include "Containers.h"
#include "MidiDevice.h"
#include "MotifDump.h"

class BulkDump;
class MotifSysex;
struct VoiceCopierInfo;

// The connected MO: its banks and their bulk addresses, its patch types and
// edit buffers, its modes, how it identifies itself, and every transfer
// to and from it. One per process.
class Motif : public MidiDevice
{
public:
    // Patch types.
    enum PatchType { NoType = -1, NormalVoice = 0, DrumKit = 1, PlgVoice = 2, Performance = 3, Multi = 4, Master = 5 };
    // Instrument modes (parameter 0x0A0001).
    enum InstrumentMode { VoiceMode = 0, PerformanceMode = 1, PatternMode = 2, SongMode = 3, MasterMode = 4 };

    Motif();
    ~Motif() override;

    // Identity.
    bool checkId(Sysex* reply) override;
    bool hasKeyboard() override { return true; }
    bool hasDeviceId() override { return true; }
    bool hasSecondaryPorts() override { return false; }
    void setSecondaryPorts() override;
    void replacePortNames(const QString& from, const QString& to);

    // Banks and patch types.
    bool isVoiceBank(unsigned short bank) const;
    bool isDrumBank(unsigned short bank) const;
    bool isPerformanceBank(unsigned short bank) const;
    bool isMultiBank(unsigned short bank) const { return bank == 0x7F7E; }
    bool isMasterBank(unsigned short bank) const { return bank == 0x7F7F; }
    bool isMixVoiceBank(unsigned short bank) const { return bank == 0x3F3C; }
    bool isUserVoiceBank(unsigned short bank) const { return bank == 0x3F08 || bank == 0x3F09; }
    bool isUserDrumBank(unsigned short bank) const { return bank == 0x3F28; }
    bool isUserBank(unsigned short bank) override;
    int bankType(unsigned short bank) override;
    QString bankTypeName(int type) override;
    QString bankNumber(unsigned short bank) override;
    int getEditBuffer(int type) const;
    PatchDump* createPatchDump(int type) override;
    // Header and footer at 0x0E0000 and 0x0F0000 plus the edit buffer's code.
    bool editBufferFrame(int type, BulkDump& frame) override;
    Sysex* createSysex() override;
    unsigned int getIndexedAddress(unsigned int address, int index) override { return address + 2 * unsigned(index); }
    // Bank code of a bank value, or -1 when the bank map lacks it.
    int bankCode(unsigned short bank) const;

    // Modes.
    int mode() const { return m_mode; }
    void setMode(int mode) override;
    void setModeByType(int type) override;
    void setModeByBank(unsigned short bank) override;
    QString modeName(int mode) const;
    bool isMixMode(int mode) const { return mode == 2 || mode == 3 || mode == 5; }
    int syncGetMode(int ms);

    // Categories.
    QString printCategory(int main);
    QString printCategory(int main, int sub);

    // Requests.
    void bulkRequest(unsigned int bankCode) override;
    void patchRequest(Patch patch, bool switchMode) override;
    bool syncPatchRequest(Patch patch, BulkDump& dump, bool switchMode) override;
    bool syncEditBufferRequest(int type, BulkDump& dump, int ms) override;
    void updateRcvChannel();

    // Sending.
    void bulkTransmit(unsigned int bankCode, BulkDump* dump) override;
    // The blocks of the patch kind at a bank code: those of its initial patch.
    QList<unsigned int> bulkBlocks(unsigned int bankCode) const override;
    // The initial patch of the kind a bank code holds, or null (plug-in
    // voices, codes of no bank).
    const PatchDump* initialPatchOfCode(unsigned int bankCode) const;
    void patchTransmit(Patch patch, BulkDump* dump, bool flag) override;
    void toEditBuffer(PatchDump* dump) override;
    void sendBulkBuffer(unsigned int address, const char* hexData);
    void storeAllPatches() override;
    void storePatch(Patch) override {}
    void storeGlobal() override {}
    void waitRequest() override {}
    void initVoice(unsigned int bankCode);
    void initDrumVoice(unsigned int bankCode);
    void initPerformance();
    void initMix();
    void initMaster();

    // Dumps as received.
    void strip(BulkDump* dump) override;
    int getBulkControl(Patch patch) const;
    void setBulkControls(BulkDump& dump, Patch patch);
    void bulkTransmitAltered(BulkDump* dump, Sysex* blocks, int count);
    bool bulkTransmitAltered(unsigned int bankCode, Sysex* block, int ms);
    bool bulkTransmitAltered(unsigned int bankCode, Sysex* blocks, int count, int ms);

    // Parameters and patch changes.
    MidiParam partVolumeParam(int part) const override;
    void setLocalOn(bool on);
    void resetMixVoices();
    using MidiDevice::patchChange;
    void patchChange(Patch patch, int n) override;
    void patchChangeByType(int type) override;

    // MIDI from the instrument.
    void OnSysex(Sysex* message, MidiSource source) override;
    void OnMidiMessage(const MidiMessage& message, MidiSource source) override;
    void OnPatchChange(Patch patch, MidiSource source) override;

    QString displaySysex(Sysex* message) override;

    // The voice copier: sends the parameter changes that copy a received
    // voice (or drum kit) into a part of the performance (copyTarget 1) or
    // of the mix (any other). Each hands a source of the other kind to the
    // other; nothing is sent when a source block is missing.
    void CopyVoiceES(BulkDump* voiceDump, VoiceCopierInfo* info, int copyTarget);
    void CopyDrumES(BulkDump* drumDump, VoiceCopierInfo* info, int copyTarget);

    // Exported for other family members; nothing here calls them.
    void setMixPart(int) {}
    void readUserWaveforms(const QString&) {}

    // The initial patches, each built when first asked for (a program
    // needs one or two of them, and only once it handles a patch).
    const VoiceDump& voiceInit() const { return built(m_voiceInit); }
    const DrumDump& drumInit() const { return built(m_drumInit); }
    const PerformanceDump& performanceInit() const { return built(m_performanceInit); }
    const MixDump& mixInit() const { return built(m_mixInit); }
    const MasterDump& masterInit() const { return built(m_masterInit); }

    // How long the instrument is given after a mode change and after the
    // store command.
    static constexpr int ModeSwitchWait = 350;
    static constexpr int StoreWait = 2500;
    static constexpr int PatchRequestTimeout = 3000;
    static constexpr int ParamRequestTimeout = 500;
    // The deadline of a patch request for a bank code: PatchRequestTimeout
    // and, on a link slower than USB, the time the reply itself takes on a
    // 5-pin cable (a drum kit takes 2.7 s of it).
    int patchRequestTimeout(unsigned int bankCode) const;

private:
    int m_mode = -1;
    Map<unsigned short, unsigned int> m_bankMap;
    // The initial patch, built for the model the data table describes.
    // Every use of the members below goes through here.
    template <class Dump>
    static Dump& built(Dump& initial)
    {
        if (initial.isEmpty())
            initial.buildInit(QStringLiteral("MO"));
        return initial;
    }
    mutable VoiceDump m_voiceInit;
    mutable DrumDump m_drumInit;
    mutable PerformanceDump m_performanceInit;
    mutable MixDump m_mixInit;
    mutable MasterDump m_masterInit;
};

// Registers the shared library's resource tree (it also registers itself
// when the library loads).
int qInitResources_Motif();
