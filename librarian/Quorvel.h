#pragma once

#include "Archive.h"
#include "MdiParent.h"
#include "MidiClient.h"
#include "PatchGroup.h"
#include "PatchClipboard.h"
#include "QuorvelProperties.h"
#include "TransmitProgress.h"

#include <QLabel>
#include <QStringList>

class ES_Document;
class LibraryDocView;
class LibraryView;
class MidiDevice;
class QMenu;
class QToolBar;

// The librarian's main window: library documents of two kinds in a
// multi-document area, the commands that work on them and on the
// instrument, the patch clipboard, the launch of the editors and the
// librarian's settings.
class Quorvel : public MdiParent, public MidiClient
{
    Q_OBJECT

public:
    // Command ids.
    enum Command {
        CmdNew = 0, CmdNewVantorel = 1, CmdNewVoiceLibrary = 2, CmdOpen = 3, CmdSave = 4, CmdSaveAs = 5,
        CmdClose = 6, CmdCloseAll = 7, CmdImportNative = 12, CmdExportNames = 13, CmdExit = 17,
        CmdUndo = 18, CmdRedo = 19, CmdTransmitAll = 21, CmdReceiveAll = 22, CmdRemoveDuplicates = 24,
        CmdSelectAll = 26, CmdInvertSelection = 27, CmdSearch = 29, CmdSendToEditBuffer = 30,
        CmdReceiveFromEditBuffer = 31, CmdEdit = 32, CmdTransmit = 34, CmdReceive = 35,
        CmdTransmitChildren = 37, CmdReceiveChildren = 38, CmdCopy = 40, CmdPaste = 41, CmdSwap = 42,
        CmdNewPatch = 44, CmdInitialize = 45, CmdRename = 46, CmdDelete = 47, CmdProgramChange = 49,
        CmdRemovePatchDuplicates = 50, CmdSortByName = 51, CmdSortByCategory = 52, CmdSortByComment = 53,
        CmdProperties = 55, CmdUpFolder = 56, CmdEditorsToolbar = 58, CmdVoiceEditor = 59,
        CmdDrumKitEditor = 60, CmdPerformanceEditor = 61, CmdMixEditor = 62, CmdMasterEditor = 63,
        CmdMidiSetup = 65, CmdAutoconnect = 66, CmdPreferences = 68, CmdAbout = 69, CmdManual = 70,
    };

    explicit Quorvel(MidiDevice* device);
    ~Quorvel() override;

    MidiDevice* device() const { return m_device; }
    // The current library view, or null when no library is open.
    LibraryView* currentLibraryView() const;
    LibraryDocView* currentDocView() const;

    QToolBar* editorsBar() const { return editorsToolBar; }
    QMenu* patchSubMenu() const { return patchMenu; }
    QMenu* newSubMenu() const { return newMenu; }
    QAction* sortMenuAction() const { return sortAction; }
    QLabel* connectionLabel() { return &statusLabel; }
    PatchClipboard& patchClipboard() { return clipboard; }
    Quorvel_Properties& settings() { return properties; }

    // The editors are looked for in this folder (the librarian's own
    // unless set; tests put stand-in programs elsewhere).
    void setEditorFolder(const QString& folder) { m_editorFolder = folder; }
    QString editorPath(int type) const;
    // The hand-off files written so far; they stay until the window goes.
    QStringList handOffFiles() const { return m_handOffFiles; }

    void onLoadWindow() override;
    void onUpdateUi() override;
    void onCommand(int id) override;
    void onMessage(int id, const QVariant& a, const QVariant& b) override;
    void viewClosed(MdiView* view) override;
    MdiView* createView(int kind) override;
    // The MIDI connection changed.
    virtual void OnConnect();
    QString connectionStatus() const;

    void copyPatches();
    void pastePatches(bool swap);
    bool allowSwap() const;
    void startEditor(int type, const QString& file);

    // The import of native bank files of the ES generation into the current
    // library: prompts (one file for a "Vantorel Library", several for a
    // "Voice Library") and imports each chosen file.
    void ImportNativeFile();
    // Imports one file; an empty path does nothing.
    void ImportNativeFile(const QString& path);
    // Reads the file and runs the import steps for the current library's
    // kind. False when the file was refused (the library is unchanged).
    bool ImportNativeFile_ES(const QString& path);
    // One step into a "Vantorel Library": the items of a data chunk fill the
    // slots of a bank set in order. Gives the number of patches imported.
    int ImportNativeBanks_ES(ES_Document& doc, const QString& model, const QString& chunkId, const QString& bankSet,
                             PatchDump* templateDump, PatchDump* workDump);
    // One step into a "Voice Library": the items of a data chunk are
    // appended to the list of a patch type. Gives the number imported.
    int ImportNativeType_ES(ES_Document& doc, const QString& model, const QString& chunkId, int patchType,
                            PatchDump* templateDump, PatchDump* workDump);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createCommands();
    void createMenu();
    void createToolbar();
    void createStatusBar() override;
    void exportNames();
    void transmitAll();
    void receiveAll();
    void search();
    void editPatch();
    void patchContextMenu();

    QToolBar* editorsToolBar = nullptr;
    PatchClipboard clipboard;
    QMenu* newMenu = nullptr;
    QMenu* patchMenu = nullptr;
    QAction* sortAction = nullptr;
    QLabel statusLabel;
    Quorvel_Properties properties;
    Archive handOffArchive;

    MidiDevice* m_device;
    // A long send to the edit buffer shows its progress.
    TransmitProgress m_transmitProgress;
    QMenu* m_dockMenu = nullptr;
    QString m_editorFolder;
    QStringList m_handOffFiles;
    QString m_connectionText;
};
