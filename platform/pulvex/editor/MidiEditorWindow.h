#pragma once

#include "BankSet.h"
#include "BulkDump.h"
#include "ColorManager.h"
#include "MainWindow.h"
#include "MidiClient.h"
#include "PanelOwner.h"
#include "ToolButton.h"
#include "TransmitProgress.h"

#include <QList>
#include <QMap>
#include <QPointer>

class AbstractPanel;
class KeyboardDlg;
class MidiDevice;
class MidiPatchEdit;
class QLabel;

// The main window of an editor: a MainWindow that is also the device's
// client, owns the panels that show the instrument's edit buffer, and
// sends what the panels change. Everything an editor does with its
// instrument goes through the device it was built with; the window never
// owns the device.
class MidiEditorWindow : public MainWindow, public MidiClient, public PanelOwner, public CommandTarget
{
    Q_OBJECT

public:
    // A paste command is its copy command plus 1000, a swap its copy plus 1500.
    static constexpr int PasteOffset = 1000;
    static constexpr int SwapOffset = 1500;

    explicit MidiEditorWindow(MidiDevice* device, QWidget* parent = nullptr);
    ~MidiEditorWindow() override;

    MidiDevice* device() const { return m_device; }
    ColorManager* colorManager() { return &m_colors; }
    const QList<AbstractPanel*>& panels() const { return m_panels; }
    // Ask before the editor switches the instrument's mode.
    bool confirmModeSwitch() const { return m_confirmModeSwitch; }
    void setConfirmModeSwitch(bool on) { m_confirmModeSwitch = on; }

    // MidiClient: hand every message to the panels (updates the controls
    // that show its parameters, sends nothing back).
    void OnSysex(Sysex* message, MidiSource source) override;
    void OnPatchChange(Patch patch, MidiSource source) override;
    void OnMidiMessage(const MidiMessage& message, MidiSource source) override;
    // The window's copy of the edit buffer follows what it sent.
    void OnParameterValue(const MidiParam& param, int value) override;

    // The edit buffer as this window last received or sent it: the blocks
    // of its last receive (or of the file it sent), with every parameter
    // change since written in. Panels built later show their values from
    // it at once.
    const BulkDump& editBufferImage() const { return m_image; }

    // Reads the edit buffer into the panels; the framework's part only
    // shows the connection state.
    virtual void MidiReceive();
    // Called once the device is connected (at start and after the setup).
    virtual void initDevice() {}
    // The patch selector of the window, or null.
    virtual MidiPatchEdit* patchEdit() { return nullptr; }
    // After receiveBanks() has read the banks.
    virtual void onBanksReceived() {}
    // Makes the next (or previous) panel of the panel list the current one
    // and gives its index, -1 without panels. Ctrl+Tab and Ctrl+Shift+Tab
    // run it and put the keyboard focus into that panel.
    virtual int nextPanel(bool forward);
    int currentPanel() const { return m_currentPanel; }
    // Gives the keyboard focus to the first control of panel i that takes
    // it (of a tab panel's selected page, else of its first page).
    void focusPanel(int i);

    // Reads an editor file (raw SysEx: the edit buffer's bulk header,
    // blocks and footer) and sends it to the instrument, then re-reads the
    // edit buffer. A damaged or foreign file is refused with a message and
    // nothing is sent.
    void openFile(const QString& path) override;
    // What openFile() does; true when the file went to the instrument.
    bool sendFile(const QString& path);
    void onLoadWindow() override;
    void onCommand(int id) override;
    void onMessage(int id, const QVariant& a, const QVariant& b) override;
    void createStatusBar() override;
    void updateStyleSheets() override;

    // Shows a patch in the selector without sending it.
    void selectPatch(Patch patch);
    Patch selectedPatch();
    // Reads the names of the user patches of the chosen banks from the
    // instrument (a progress dialog; cancel stops between patches).
    // Gives the number of patches read.
    int receiveBanks(const BankSet& banks, const QList<unsigned short>& chosen, bool names = true);
    // The last SysEx message the window saw, as hex text, to the clipboard.
    void copySysexToClipboard();
    void showKeyboard();
    // The channel the on-screen keyboard plays on (-1: the device's
    // receive channel); the device's own channel stays as it is.
    void setKeyboardChannel(int channel);
    int keyboardChannel() const { return m_keyboardChannel; }
    void showMidiSetup();
    void autoConnect();
    // Updates the status bar's connection text.
    void updateConnectionState();
    // Creates the commands every editor has (copy SysEx, system settings,
    // keyboard, MIDI setup, autoconnect, appearance, about, manual) with
    // their texts, keys and pictures, under the editor's ids.
    void createEditorCommands(int copySysex, int system, int keyboard, int midiSetup, int autoconnect, int appearance, int about, int manual);
    // A block's copy command and its paste (and, with swap, its swap
    // command) under one text.
    void createBlockCommands(int copy, const QString& text, bool swap = false);

    // PanelOwner.
    MidiDevice* panelDevice() const override { return m_device; }
    void onPanelMessage(int message, const QVariant& first, const QVariant& second) override { onMessage(message, first, second); }
    ColorManager* panelColors() const override { return const_cast<ColorManager*>(&m_colors); }
    void fillControls(Panel* panel, const QList<MidiCtrl*>& controls, bool late) override;

    // The patch type of the edit buffer the editor edits, -1 for none, and
    // its name in messages ("voice").
    virtual int editBufferType() const { return -1; }
    virtual QString patchKind() const { return QStringLiteral("patch"); }
    // The bank code of that edit buffer in bulk headers and footers, -1
    // for none (every dump is then taken as the edit buffer's).
    virtual int editBufferCode() const { return -1; }
    // Whether a message speaks of the window's edit buffer: its own replies,
    // parameter changes, and the blocks of a dump the instrument framed for
    // the edit buffer. The blocks of a dump for a memory slot (another
    // program's request, a transmit) are not. Follows the framing, so it is
    // asked of every message in turn; asking twice for one is harmless.
    bool isForEditBuffer(const Sysex* message, MidiSource source);

protected:
    // Whether an editor file's messages may go to the instrument: exactly
    // one patch of the editor's type for its edit buffer (the header, each
    // block once, the footer, nothing else; MidiDevice::checkEditBufferTransfer).
    // why tells the user what is wrong.
    virtual bool acceptsFile(const BulkDump& dump, QString& why) const;
    // Whether a file opened goes into the recent-files list (a temporary
    // file handed over by another program does not).
    virtual bool isRecentFile(const QString& path) const { return !path.isEmpty(); }
    // What the messages about a file call what it holds: its name, quoted.
    virtual QString fileText(const QString& path, const BulkDump& dump) const;
    void addPanel(AbstractPanel* panel) { m_panels.append(panel); }

    MidiDevice* m_device;
    ColorManager m_colors;
    QList<AbstractPanel*> m_panels;
    bool m_confirmModeSwitch = true;

private:
    // Takes a block whole, in place of the one at its address.
    void keepBlock(const Sysex* block);
    // Writes parameter bytes into the blocks that hold them.
    void keepBytes(unsigned int address, const QByteArray& bytes);

    BulkDump m_image;
    // Parameter bytes the window saw (the instrument's changes and its
    // own) that no kept block holds, by address, until a block holds them.
    QMap<unsigned int, char> m_looseBytes;
    // Inside a dump the instrument framed for another slot.
    bool m_inForeignDump = false;
    int m_currentPanel = 0;
    QByteArray m_lastSysex;
    QLabel* m_connection = nullptr;
    QPointer<KeyboardDlg> m_keyboard;
    // A send that takes long at the link's rate shows its progress.
    TransmitProgress m_transmitProgress;
    int m_keyboardChannel = -1;
};
