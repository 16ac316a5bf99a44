#pragma once

#include "EditorMain.h"
#include "EditorWindow.h"

// The voice editor: one normal voice in the voice edit buffer, its common
// settings, four elements, effects and control sets.
class Sonavel : public EditorWindow
{
    Q_OBJECT

public:
    // The program this window is the main window of.
    static EditorProgram program();
    enum Command {
        CopyElement = 11,      // 11-14; paste 1011-1014, swap 1511-1514
        CopyReverb = 61,
        CopyChorus = 62,
        CopyInsertA = 63,
        CopyInsertB = 64,
        CopyControlSets = 66,
        CopySysex = 68,
        SystemSettings = 69,
        Keyboard = 70,
        MidiSetup = 71,
        Autoconnect = 72,
        Appearance = 74,
        ReadUserVoices = 76,
        About = 78,
        Manual = 79,
    };

    explicit Sonavel(MidiDevice* device, QWidget* parent = nullptr);
    ~Sonavel() override;

    static EditorTraits voiceTraits();

    void OnSysex(Sysex* message, MidiSource source) override;
    void OnLoadPanel(Panel* panel) override;
    void initDevice() override;

    void copyElement(int e);
    void pasteElement(int t);
    // False when the reply lacked the element's blocks (nothing was sent).
    bool pasteElementBuffers(BlockClipboard& blocks, int t);
    void swapElement(int t);
    QString voiceName() { return patchName(); }
    void storeVoice(Patch p) { storePatch(p); }

    const BlockClipboard& elementClipboard() const { return m_elementClipboard; }
    const BlockClipboard& insertEffectClipboard() const { return m_insertEffectClipboard; }

protected:
    void createCommands() override;
    void createMenu() override;
    bool editorCommand(int id) override;

private:
    static QList<unsigned int> elementBlocks(int e);

    BlockClipboard m_elementClipboard{7};
    BlockClipboard m_swapBuffer{7};
    BlockClipboard m_controlSetsClipboard;
    BlockClipboard m_reverbClipboard;
    BlockClipboard m_chorusClipboard;
    BlockClipboard m_insertEffectClipboard;
};
