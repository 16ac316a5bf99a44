#pragma once

#include "ClockTimer.h"
#include "EditorMain.h"
#include "EditorWindow.h"

class MidiCtrl;
class MidiEdit;

// The drum kit editor: the kit in the drum kit edit buffer, its common
// settings and effects, and one drum key at a time (73 keys, notes 24 to
// 96), chosen on the on-screen key selector or by playing the key on the
// instrument.
class Tambrel : public EditorWindow
{
    Q_OBJECT

public:
    // The program this window is the main window of.
    static EditorProgram program();
    enum Command {
        CopyKey = 11,
        PasteKey = 12,
        SwapKey = 13,
        CopyReverb = 15,        // effect blocks; their pastes are + 1000
        CopyChorus = 16,
        CopyInsertA = 17,
        CopyInsertB = 18,
        CopyControlSets = 20,
        CopySysex = 22,
        SystemSettings = 23,
        Keyboard = 24,
        MidiSetup = 25,
        Autoconnect = 26,
        Appearance = 28,
        ReadUserDrumKits = 30,
        About = 32,
        Manual = 33,
    };
    static constexpr int FirstKey = 24;   // note of key index 0
    static constexpr int LastKey = 96;
    static constexpr int OpeningKey = 36; // the key the window opens on (C1)
    static constexpr int NoteDelay = 350;     // after a note from the instrument
    static constexpr int SelectorDelay = 500; // after a choice on screen
    static constexpr int KeyTimeout = 3000;   // key copy, paste and swap
    static constexpr int EffectTimeout = 3500;
    static constexpr int ControlSetsCopyTimeout = 3000;

    explicit Tambrel(MidiDevice* device, QWidget* parent = nullptr);
    ~Tambrel() override;

    static EditorTraits drumTraits();
    unsigned int editBuffer() const { return 0x2F00; }

    void onLoadWindow() override;
    void OnMidiMessage(const MidiMessage& message, MidiSource source) override;
    void OnSysex(Sysex* message, MidiSource source) override;
    void OnLoadPanel(Panel* panel) override;
    void initDevice() override;

    // Shows a drum key (a note number) in the key panels. True when they
    // now show a valid key that was not shown before.
    bool selectKey(int note);
    // The key selector, or null when the layout has none.
    MidiEdit* keyEdit() const;
    int currentKey() const { return m_currentKey; }
    int pendingKey() const { return m_pendingKey; }
    const ClockTimer& keyTimer() const { return m_keyTimer; }

    void copyKey();
    void pasteKey();
    void swapKey();
    QString drumKitName() { return patchName(); }
    void storeDrumKit(Patch p) { storePatch(p); }

    Panel* keySelectionPanel() { return &m_keySelection; }
    Panel* keyPanel() { return &m_key; }
    Panel* key2Panel() { return &m_key2; }
    const BlockClipboard& keyClipboard() const { return m_keyClipboard; }
    const BlockClipboard& insertEffectClipboard() const { return m_insertEffectClipboard; }
    const BlockClipboard& controlSetsClipboard() const { return m_controlSetsClipboard; }

    // Addresses of the five blocks of a key index.
    static QList<unsigned int> keyBlocks(int index);

public slots:
    void newKeySelected(MidiCtrl* control, int value, int previous);

protected:
    void createCommands() override;
    void createMenu() override;
    bool editorCommand(int id) override;
    // Only the drum kit edit buffer's transfer opens here.

private:
    void buildKeyPanels();
    // Points both key panels at a key index (-1: none), titled for the note.
    void pointKeyPanels(int index, const QString& title);
    // Sizes the window to the key panels.
    void fitKeyPanels();
    static QString keyTitle(int note);
    void keyTimerExpired();
    // Switches the wave list after the key's wave memory (0 preset, 2 user).
    void applyWaveMemory(int value);
    int currentIndex() const;

    Panel m_keySelection;
    Panel m_key;
    Panel m_key2;
    int m_currentKey = -1;
    ClockTimer m_keyTimer;
    int m_pendingKey = -1;
    // The key panels are being rebuilt or re-read: a key chosen meanwhile
    // waits until they are done.
    bool m_keyBusy = false;
    bool m_keyDeferred = false;

    BlockClipboard m_keyClipboard{5};
    BlockClipboard m_swapBuffer{5};
    BlockClipboard m_controlSetsClipboard;
    BlockClipboard m_reverbClipboard;
    BlockClipboard m_chorusClipboard;
    BlockClipboard m_insertEffectClipboard;
};
