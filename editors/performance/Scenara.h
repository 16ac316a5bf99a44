#pragma once

#include "EditorMain.h"
#include "EditorWindow.h"

#include <functional>

class BulkDump;

// The performance editor: the performance edit buffer, its common settings
// and effects, and its four parts, each with the voice it plays.
class Scenara : public EditorWindow
{
    Q_OBJECT

public:
    // The program this window is the main window of.
    static EditorProgram program();
    enum Command {
        VoiceCopier = 11,
        CopyPart = 12,         // 12-15; paste 1012-1015, swap 1512-1515
        CopyReverb = 112,
        CopyChorus = 113,
        CopyMasterEffect = 114,
        CopySysex = 116,
        SystemSettings = 117,
        Keyboard = 118,
        ReadVoices = 119,
        ReadPerformances = 120,
        MidiSetup = 121,
        Autoconnect = 122,
        Appearance = 124,
        About = 125,
        Manual = 126,
    };
    static constexpr unsigned int EditBuffer = 0x4F00;
    static constexpr int Timeout = 2000;
    // The source voice of the voice copier is a bigger transfer.
    static constexpr int VoiceTimeout = 3000;
    static constexpr int Parts = 4;

    explicit Scenara(MidiDevice* device, QWidget* parent = nullptr);
    ~Scenara() override;

    static EditorTraits performanceTraits();
    // The bulk address of a part's block.
    static unsigned int partBlock(int part) { return 0x310000u + unsigned(part) * 0x100u; }

    void OnSysex(Sysex* message, MidiSource source) override;
    void OnPatchChange(Patch patch, MidiSource source) override;
    // The panel stepped to shows its first item (a part page: part 1).
    int nextPanel(bool forward) override;
    void onBanksReceived() override;

    void copyPart(int p);
    void pastePart(int p);
    void swapPart(int p);
    QString performanceName() { return patchName(); }
    void storePerformance(Patch p) { storePatch(p); }

    // The voice copier command.
    void v2p();
    // Runs the voice copier dialog with part proposed as the destination,
    // then transferVoice() with Motif::CopyVoiceES as the copy. Cancelling
    // the dialog sends nothing.
    void copyVoice(int part);
    // Everything around a voice copy: keeps the performance, switches to
    // voice mode, selects and fetches the source voice, switches back and
    // restores the performance, lets copy() send the voice's settings into
    // the part, and re-reads the edit buffer; under a progress dialog.
    // False, with the instrument's performance left as it was, when a
    // request timed out or the source or part is not one the copy can take.
    bool transferVoice(Patch source, int part, const std::function<void(BulkDump& voice)>& copy);

    const BlockClipboard& partClipboard() const { return m_partClipboard; }
    const BlockClipboard& swapBuffer() const { return m_swapBuffer; }
    const BlockClipboard& reverbClipboard() const { return m_reverbClipboard; }
    const BlockClipboard& chorusClipboard() const { return m_chorusClipboard; }
    const BlockClipboard& masterEffectClipboard() const { return m_masterEffectClipboard; }

public slots:
    void onPartsTabChanged() {}

protected:
    void createCommands() override;
    void createMenu() override;
    bool editorCommand(int id) override;

private:
    void selectPartsTab(int) {}

    BlockClipboard m_partClipboard;
    BlockClipboard m_swapBuffer;
    BlockClipboard m_reverbClipboard;
    BlockClipboard m_chorusClipboard;
    BlockClipboard m_masterEffectClipboard;
};
