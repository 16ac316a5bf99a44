#pragma once

#include "BlockClipboard.h"
#include "MidiEditorWindow.h"
#include "Panel.h"
#include "TabPanel.h"
#include "ToolButton.h"

#include <QList>
#include <array>
#include <functional>
#include <memory>

class BulkDump;
class Motif;

// What one editor supplies to the common editor window: its edit buffer,
// mode, texts, layout sections, time-outs and command numbers.
struct EditorTraits {
    int patchType = 0;                 // PatchType of the edit buffer
    unsigned int editBuffer = 0x0F00;  // its bank code
    int mode = 0;                      // InstrumentMode the editor needs
    QString modeQuestion;              // asked before switching, when confirmation is on
    int timeout = 3000;                // every edit-buffer request, ms
    // Shown in the patch selector when the instrument refuses twice (the
    // mode is then set again); invalid: leave the selector alone.
    Patch fallbackPatch;
    // Whether the first request names the edit buffer directly (voice and
    // drum kit editors) or goes through the instrument object.
    bool directFirstRequest = true;
    int colorScheme = 0;
    QString layout;                    // panel layout resource
    QString selectionSection;          // empty: no selection panel and no tool buttons
    int selectionControlWidth = -1;
    QPoint selectionPadding{-1, -1};
    QString commonSection;
    int commonControlWidth = -1;
    int buttonGap = 17;                // between the selection panel and the tool buttons
    QString tabTitle;                  // empty: no tab panel
    QString pageSection;
    int pages = 4;
    int tabGap = 13;                   // between the common panel and the tab panel
    QString systemSection;
    QString storeBankSet;              // offered by Store to
    QString fileFilter, openTitle, saveTitle;
    QString patchKind = QStringLiteral("patch"); // in messages: "voice", "drum kit"...
    QString aboutPicture, manual;      // manual: "%s/Name.pdf", the executable's folder
    std::function<bool(Motif*, unsigned short)> isOwnBank;
    // The editor's initial patch, sent to its edit buffer by Initialize.
    std::function<void(Motif*)> initialise;
    // Command ids of the window's own commands; -1 where the editor has none.
    struct FileCommands {
        int open = 0, save = 1, receive = 3, store = 5, storeTo = 6, exit = 8, initialize = 9;
    } fileCommands;
    // The page context menu: the copy command of page 0 (paste and swap
    // follow by the offsets); pages known by the number their title shows
    // (1 for page 0) rather than by their place; the keys shown beside the
    // items; whether the menu message of a panel that is no page still
    // reaches the framework.
    int firstPageCommand = 11;
    QString pageCommandText;           // "Part &%d": the page's number
    bool pagesByTitle = false;
    bool pageMenuKeys = false;
    bool otherPanelMenusReachBase = false;
    // Command ids of the commands every editor has.
    struct SharedCommands {
        int copySysex = -1, system = -1, keyboard = -1, midiSetup = -1, autoconnect = -1, appearance = -1, about = -1, manual = -1;
    } sharedCommands;
    // The program's name gives its about picture and its manual beside
    // the executable ("Name:Name.png", "%s/Name.pdf").
    void setProgram(const QString& product)
    {
        aboutPicture = product + u':' + product + QStringLiteral(".png");
        manual = QStringLiteral("%s/") + product + QStringLiteral(".pdf");
    }
    // Commands that read the names of user banks chosen in a dialog.
    struct ReadBanks {
        int command;
        QString text;       // the command's menu text
        QString bankSet, title, prompt;
        bool names = true;  // the patches' names are kept in the device's list
    };
    QList<ReadBanks> readBanks;
};

// The window every editor is made of: by default a selection panel with
// the patch selector, six tool buttons under it, a common panel beside it
// and a tab panel of pages below; receive of the edit buffer (switching the
// instrument's mode when it refuses), store into a user slot, editor files,
// copy, paste and swap of parameter blocks, the page context menu and the
// shared commands. Each editor adds its commands, menus and blocks, and may
// lay its panels out its own way.
class EditorWindow : public MidiEditorWindow
{
    Q_OBJECT

public:
    // The default ids of the window's own commands (see EditorTraits).
    enum Command { OpenFromFile = 0, SaveToFile = 1, Receive = 3, Store = 5, StoreTo = 6, Exit = 8, Initialize = 9 };
    // Three tool buttons of 76 pixels, 3 apart.
    static constexpr int ToolRowWidth = 234;

    EditorWindow(MidiDevice* device, EditorTraits traits, QWidget* parent = nullptr);
    ~EditorWindow() override;

    const EditorTraits& traits() const { return m_traits; }
    Motif* motif() const;

    // Null in an editor without them (the mix).
    Panel* selectionPanel() { return m_selection ? &m_selection->panel : nullptr; }
    ToolButton* toolButton(int i) { return m_selection ? &m_selection->buttons.at(size_t(i)) : nullptr; }
    Panel* commonPanel() { return &m_common; }
    TabPanel* tabPanel() { return &m_tabs; }

    void MidiReceive() override;
    void OnPatchChange(Patch patch, MidiSource source) override;
    void onCommand(int id) override;
    void onMessage(int id, const QVariant& a, const QVariant& b) override;
    MidiPatchEdit* patchEdit() override;
    int editBufferType() const override { return m_traits.patchType; }
    int editBufferCode() const override { return int(m_traits.editBuffer); }
    QString patchKind() const override { return m_traits.patchKind; }

    // How a receive of the edit buffer ended.
    enum ReceiveResult {
        NotConnected,
        Declined,     // the user kept the instrument's mode
        Deferred,     // asked for while a receive runs: it follows that one
        NotReceived,  // refused again after the mode switch
        Received,
    };
    // Reads the edit buffer into the panels, switching the instrument's
    // mode once when it refuses. Never inside another receive: one asked
    // for meanwhile (the instrument changed its patch while the window
    // waited) runs once that one has received.
    ReceiveResult receiveEditBuffer();
    // Switches the instrument to the editor's mode, asking first when
    // confirmation is on. False when the user said no.
    virtual bool askToSwitch();
    // Stores the edit buffer into a user slot; any other patch (a preset,
    // an invalid one) makes it ask for the slot, as Store to does.
    void storePatch(Patch patch);
    // A slot of the user memory this editor stores into.
    bool isUserSlot(Patch patch) const;
    // Sends an editor file (or a librarian's hand-off file, whose slot the
    // selector then shows) to the edit buffer.
    void openFile(const QString& path) override;
    // The name that stores and file prompts use.
    virtual QString patchName();

    // Requests the edit buffer (header, blocks, footer) with the editor's
    // time-out.
    bool requestEditBuffer(BulkDump& dump, int timeout = -1, bool waitCursor = false);

    // Block operations on a freshly received edit buffer. A reply that
    // lacks a needed block fails the operation: nothing is copied or sent,
    // and the user is told.
    enum BlockResult { BlocksSent, RequestFailed, BlockMissing };
    bool copyBlocks(BlockClipboard& clipboard, const QList<unsigned int>& addresses, int timeout = -1, bool waitCursor = true);
    // Moves the clipboard to the target addresses and writes it into the
    // edit buffer.
    BlockResult pasteBlocks(BlockClipboard& clipboard, const QList<unsigned int>& target, int timeout = -1);
    // Changes the messages of a swap before they are sent.
    using SwapAdjust = std::function<void(std::vector<MotifSysex>& messages)>;
    // Exchanges the clipboard's position (source) with the target, under
    // the busy cursor, as long as the request and the send-back take.
    BlockResult swapBlocks(BlockClipboard& clipboard, BlockClipboard& swapBuffer, const QList<unsigned int>& target,
        const QList<unsigned int>& source, int timeout = -1, const SwapAdjust& adjust = {});

    // The paste and swap commands of count positions from firstCopy.
    static QList<int> pasteAndSwapCommands(int firstCopy, int count);
    // Every page's "Voice" selector redraws the names it shows.
    void updatePatchEdits();

protected:
    // The librarian's hand-off files are no files of the user's.
    bool isRecentFile(const QString& path) const override;
    // A hand-off file is named by the patch it holds: its slot and name.
    QString fileText(const QString& path, const BulkDump& dump) const override;
    // An effect block the editor copies and pastes at its own address
    // (command copyCommand, paste copyCommand + PasteOffset). Blocks that
    // share a clipboard can be pasted into each other: copying one enables
    // the pastes of all. Editors add their blocks before buildWindow().
    void addEffectBlock(int copyCommand, const QString& text, unsigned int address, BlockClipboard* clipboard, int copyTimeout = -1,
        int pasteTimeout = -1);
    // Runs the copy, paste or swap of position i (an element, part or
    // zone) when id is firstCopy + i, plus PasteOffset or SwapOffset
    // (i below count); false for other ids.
    bool positionCommand(int id, int firstCopy, int count, const std::function<void(int)>& copy,
        const std::function<void(int)>& paste, const std::function<void(int)>& swap);
    // Copies or pastes an effect block; false for other ids.
    bool effectCommand(int id);

    // Builds the window; each editor's constructor calls it last, after
    // its own members exist.
    void buildWindow();
    // The editor's own commands; the window adds the clipboard commands of
    // its pages and effect blocks and the shared commands.
    virtual void createCommands() = 0;
    virtual void createMenu() = 0;
    virtual void createToolBar() {}
    // Places the panels and fixes the window's size.
    virtual void layoutPanels();
    // The tab panel with the editor's pages, at a place and width.
    void buildPages(QPoint at, int width);
    // The page of a panel for the context menu, or -1 when it is none.
    int pageOf(AbstractPanel* panel) const;
    // Commands disabled until their clipboard holds something: by default
    // the pages' paste and swap commands.
    virtual QList<int> initiallyDisabled() const;
    // Editor commands; false for ids the editor does not know.
    virtual bool editorCommand(int id) = 0;
    // Open, Save, Receive, Store, Store to and Exit with their texts, keys
    // and pictures.
    void createFileCommands();
    // Switches the instrument to a mode, asking the question first when
    // confirmation is on. False when the user said no.
    bool switchMode(int mode, const QString& question);
    // Tells the user that the instrument's reply lacked a block.
    void reportMissingBlock();
    // After a failed request: tells the user when the reply came framed but
    // lacking a block (lost on the way); true then.
    bool reportIncompleteReply();
    // What a voice copier's progress says when its request failed: "Time
    // out!", or that the reply lacked a part of the patch of that kind.
    QString requestFailedText(const QString& kind) const;
    // Requests the edit buffer and checks that it holds the whole patch;
    // tells the user when a block is missing.
    bool requestWholeEditBuffer(BulkDump& dump);
    // Whether a received edit buffer holds every block of the editor's
    // patch kind (those of the instrument's initial patch).
    virtual bool isComplete(const BulkDump& dump) const;
    void enableCommands(const QList<int>& ids, bool on = true);

    // The patch selector's panel and the six tool buttons under it, which
    // every editor has but the mix.
    struct SelectionArea {
        SelectionArea(MidiClient* client, MidiDevice* device) : panel(client, device) {}
        Panel panel;
        std::array<ToolButton, 6> buttons;
    };
    std::unique_ptr<SelectionArea> m_selection;
    Panel m_common;
    TabPanel m_tabs;

private:
    // The commands every editor has, and its bank reading commands, under
    // the ids of the editor's traits.
    void createSharedCommands();
    // Copy, paste and swap of every page, then copy and paste of every
    // effect block.
    void createClipboardCommands();
    void saveToFile();
    void openFromFile();
    void sharedCommand(int id);
    void showPageMenu(int page);

    struct EffectBlock {
        int copyCommand;
        QString text;
        unsigned int address;
        BlockClipboard* clipboard;
        int copyTimeout;
        int pasteTimeout;
    };

    ReceiveResult receiveOnce();

    EditorTraits m_traits;
    QList<EffectBlock> m_effects;
    bool m_receiving = false;
    bool m_receiveAgain = false;
};
