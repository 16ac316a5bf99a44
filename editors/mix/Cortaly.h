#pragma once

#include "BlockClipboard.h"
#include "DocTemplate.h"
#include "EditorMain.h"
#include "EditorWindow.h"
#include "VantorelLibrary.h"

#include <QList>
#include <array>

class BulkDump;
class QCloseEvent;
class QKeyEvent;

// The mix editor: the multi edit buffer that the song and pattern modes
// play, its sixteen parts, its common settings and effects. Mix files hold
// the edit buffer as the instrument sent it; beside each one a companion
// "Vantorel Library" keeps the user voices its parts play.
//
// On the common editor window it has no selection panel and no tool
// buttons but a tool bar, the parts left of the common and system panels,
// no store, its own receive (the instrument's mix belongs to song or
// pattern mode, chosen by the user) and files of its own.
class Cortaly : public EditorWindow
{
    Q_OBJECT

public:
    // The program this window is the main window of.
    static EditorProgram program();
    enum Command {
        New = 0,
        Open = 1,
        Save = 2,
        SaveAs = 3,
        Close = 4,
        Exit = 7,
        Refresh = 8,
        ResetMix = 10,
        GmResetMix = 11,
        VoiceCopier = 13,
        CopyPart = 66,      // 66-81; paste 1066-1081, swap 1566-1581
        CopyReverb = 166,
        CopyChorus = 167,
        CopyMasterEffect = 168,
        CopySysex = 170,
        SystemSettings = 171,
        Keyboard = 172,
        ReadUserVoices = 173,
        ReadMultis = 174,
        MidiSetup = 175,
        Autoconnect = 176,
        Appearance = 178,
        About = 179,
        Manual = 180,
    };
    static constexpr int Parts = 16;
    static constexpr unsigned int EditBuffer = 0x5F00;
    static constexpr int Timeout = 3000;

    explicit Cortaly(MidiDevice* device, QWidget* parent = nullptr);
    ~Cortaly() override;

    static EditorTraits mixTraits();
    // The bulk address of a part's block.
    static constexpr unsigned int partAddress(int p) { return 0x370000u + 0x100u * unsigned(p); }

    Panel* systemPanel() { return &m_systemPanel; }
    TabPanel* partsPanel() { return &m_tabs; }
    int currentPart() const { return m_currentPart; }
    int mixMode() const { return m_mixMode; }
    QString filePath() const { return m_filePath; }
    QString libraryPath() const { return m_libraryPath; }
    MoAll_Library& userVoiceLibrary() { return m_userVoiceLibrary; }
    const BlockClipboard& partClipboard() const { return m_partClipboard; }

    // MidiClient and the framework window.
    void OnSysex(Sysex* message, MidiSource source) override;
    void OnPatchChange(Patch patch, MidiSource source) override;
    void MidiReceive() override;
    int nextPanel(bool forward) override;
    void onBanksReceived() override;
    void onCommand(int id) override;
    void onMessage(int id, const QVariant& a, const QVariant& b) override;
    // Opens a mix file: its messages go to the instrument, the mix is read
    // again and the companion library's user voices are offered.
    void openFile(const QString& path) override;

    // Receive and part operations.
    bool askToSwitch() override;
    bool songOrPattern();
    void copyPart(int p);
    void pastePart(int p);
    void swapPart(int t);
    void cancelSoloMute();
    void v2p();
    Patch partPatch(int p) const;
    void reselectVoices();

    // Mix files.
    void setFilePath(const QString& path);
    bool saveFile(const QString& path);
    bool saveAs();
    bool save();
    bool mayClose();
    void closeFile();
    void newFile();
    void openFile();
    void newLibrary();
    void openLibrary();
    void saveLibrary();

    // Whether a part is silenced by its mute or by another part's solo.
    bool isSilenced(int p) const;
    // The receive channel of the selected part, -1 when none is selected.
    int auxChannel() const { return m_auxChannel; }

public slots:
    void onPartsTabChanged() {}

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The part keys work wherever the focus is in the window.
    bool isWindowKey(const QKeyEvent& event) const override;
    void closeEvent(QCloseEvent* event) override;

    void createCommands() override;
    void createMenu() override;
    void createToolBar() override;
    void layoutPanels() override;
    bool editorCommand(int id) override;

private:
    Panel* page(int p) const { return m_tabs.panel(p); }
    // The receive channel of a part as the instrument has it, or -1.
    int partChannel(int p);
    // A part's block keeps the receive channel the instrument gives part p.
    void keepChannel(MotifSysex& block, int p);
    void gmReset();
    // The pages' mute and solo switches to the device, which silences the
    // parts that may not sound and keeps their own volumes.
    void soloMuteChanged();

    Panel m_systemPanel;
    BlockClipboard m_partClipboard;
    BlockClipboard m_swapBuffer;
    BlockClipboard m_reverbClipboard;
    BlockClipboard m_chorusClipboard;
    BlockClipboard m_masterEffectClipboard;
    int m_mixMode = -1;
    int m_currentPart = 0;
    QString m_filePath;
    DocTemplate m_mixTemplate;
    QString m_libraryPath;
    MoAll_Library m_userVoiceLibrary;

    int m_auxChannel = -1;
    // Set while an operation lets events run; commands wait for its end.
    bool m_busy = false;
};
