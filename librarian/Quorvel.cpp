/*
 * Runs the main window of a patch librarian: it opens libraries as MDI views and moves patches
 * between them, a MIDI instrument, native bank files and separate editor programs. Menus, tool
 * bars and shortcuts share one set of numbered commands; onCommand routes a number to the window,
 * the current LibraryDocView or a dialog, while onUpdateUi works out from the current view and the
 * clipboard what is enabled and shown. Patches travel to an editor through a temporary hand-off
 * file, and into a library from a bank file through a template and a work dump. The commands must
 * exist before the menus, and the menus before the tool bar. The device pointer may be null, so
 * code that calls it directly tests it first.
 */
#include "Quorvel.h"

#include "Application.h"
#include "BankSelectDlg.h"
#include "BankSet.h"
#include "ES_Document.h"
#include "HandOffFile.h"
#include "Helpers.h"
#include "Library.h"
#include "LibraryDocView.h"
#include "LibraryKinds.h"
#include "LibraryTasks.h"
#include "LibraryView.h"
#include "Messages.h"
#include "MidiDevice.h"
#include "MidiPort.h"
#include "MidiPortManager.h"
#include "MidiSetupDlg.h"
#include "Motif.h"
#include "MotifSysex.h"
#include "ParamSearchDlg.h"
#include "PatchGroup.h"
#include "PreferencesDlg.h"
#include "ProgressDlg.h"
#include "Process.h"
#include "TreeCtrl.h"
#include "TypePatchGroup.h"
#include "VarArgs.h"
#include "VoicesListView.h"
#include "WaitCursor.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTextStream>
#include <QToolBar>
#include <QToolButton>
#include <memory>

namespace {

// One external editor. The type is the number a patch dump reports, so editPatch can pass
// dump->type() straight to startEditor; program is both the file name to launch and the name shown
// in messages.
struct EditorInfo {
    int type;
    const char* program;
    const char* description;
};

// The types must agree with the numbers onCommand passes to startEditor. There is no entry for
// type 2, so editorOf(2) gives null and startEditor(2) returns without doing anything.
constexpr EditorInfo Editors[] = {
    {0, "Sonavel", "voice editor"},     {1, "Tambrel", "drum kit editor"}, {3, "Scenara", "performance editor"},
    {4, "Cortaly", "mix editor"},       {5, "Regalt", "master editor"},
};

// Returns a pointer into the static table, so callers may keep it and must not delete it. An
// unknown type gives null, which both editorPath and startEditor test.
const EditorInfo* editorOf(int type)
{
    for (const EditorInfo& e : Editors)
        if (e.type == type)
            return &e;
    return nullptr;
}

} // namespace

Quorvel::Quorvel(MidiDevice* device)
    : MdiParent(QSize(1020, 760), QSize(810, 550)), m_device(device), m_transmitProgress(device, this)
{
    setWindowTitle(Application::title().isEmpty() ? QStringLiteral("Quorvel") : Application::title());
    Win_SetIcon(this, 101);
    setAcceptDrops(true);
    setBackgroundColor(QColor(128, 132, 136));

    // The numbers 0 and 1 are the document kinds used throughout: newFile takes them, createView
    // builds a library from them, and documentType is compared with them. Changing one here means
    // changing it in all those places.
    addMultiDocTemplate({0, 1}, QStringLiteral("Vantorel Librarian Files"));
    addDocTemplate(0, QStringLiteral("Vantorel Library Files"), QStringLiteral("Vantorel Library"), QStringLiteral("all"),
                   QStringLiteral("quorvel:VantorelLibrary.png"));
    addDocTemplate(1, QStringLiteral("Voice Library Files"), QStringLiteral("Voice Library"), QStringLiteral("vlib"),
                   QStringLiteral("quorvel:VoiceLibrary.png"));

    // The order matters: menus and tool bars are filled with command ids, so the commands come
    // first, and createToolbar hangs the newMenu made by createMenu on its New button.
    createCommands();
    createMenu();
    createToolbar();
    createStatusBar();

    // Created without a parent, so no Qt object owns it; the destructor deletes it.
    m_dockMenu = new QMenu;
    addCommands(m_dockMenu, CmdVoiceEditor, CmdMasterEditor);
    Mac_SetDockMenu(m_dockMenu);

    // The preferences are loaded before they are used, and the editorsBar flag is applied after
    // the dock state, so the flag decides whether the Editors bar shows even if the restored
    // layout says otherwise.
    properties.load();
    loadDockState();
    editorsToolBar->setVisible(properties.editorsBar);

    if (m_device) {
        m_device->addClient(this);
        // The ports chosen last time, unless the program opened some.
        if (!m_device->isConnected() && m_device->portManager())
            m_device->portManager()->openFromProfile();
    }
    // createStatusBar wrote its text before the ports were opened, so the label is written again.
    // Keeping the same text in m_connectionText gives onUpdateUi its starting point, and it then
    // calls OnConnect just for later changes.
    m_connectionText = connectionStatus();
    statusLabel.setText(m_connectionText);
}

Quorvel::~Quorvel()
{
    // Updating is switched off before anything is taken down, because onUpdateUi reads the device,
    // the menus and the status text.
    autoUpdateUi(false);
    properties.store();
    saveDockState();
    // The hand-off files go with the librarian: an editor started from one
    // has had the life of the librarian to read it.
    handOffArchive.close();
    // The archive had to be closed first: Windows does not delete a file that is still held open.
    for (const QString& path : std::as_const(m_handOffFiles))
        QFile::remove(path);
    if (m_device)
        m_device->removeClient(this);
    // The Dock is released only if it still shows this window's menu, and before the delete, so it
    // is not left pointing at a destroyed menu.
    if (DockMenu() == m_dockMenu)
        Mac_SetDockMenu(nullptr);
    delete m_dockMenu;
    // The label is a member, not a heap object, but adding it to the status bar gave it a Qt
    // parent. Taking it out and clearing the parent ensures that no parent tries to delete it.
    statusBar()->removeWidget(&statusLabel);
    statusLabel.setParent(nullptr);
}

// --- Commands, menus, tool bars --------------------------------------------------

void Quorvel::createCommands()
{
    // Each call ties an id to its text, shortcut and picture; the ampersand marks the menu's
    // mnemonic letter. An id has to be created here before createMenu, createToolbar or
    // enableCommand can refer to it.
    createCommand(CmdNew, QStringLiteral("&New..."), QKeySequence::New, QStringLiteral("core:gnu/cc-new2.png"));
    createCommand(CmdNewVantorel, QStringLiteral("New &Vantorel Library"), QKeySequence(), QStringLiteral("quorvel:VantorelLibrary.png"));
    createCommand(CmdNewVoiceLibrary, QStringLiteral("New &Voice Library"), QKeySequence(), QStringLiteral("quorvel:VoiceLibrary.png"));
    createCommand(CmdOpen, QStringLiteral("&Open..."), QKeySequence::Open, QStringLiteral("core:gnu/cc-open2.png"));
    createCommand(CmdSave, QStringLiteral("&Save"), QKeySequence::Save, QStringLiteral("core:save2.png"));
    createCommand(CmdSaveAs, QStringLiteral("Save &As..."), QKeySequence::SaveAs);
    createCommand(CmdClose, QStringLiteral("&Close"));
    createCommand(CmdCloseAll, QStringLiteral("Close All"));
    createCommand(CmdImportNative, QStringLiteral("Import Native File..."), QKeySequence(), QStringLiteral(":/motif/images/motif.png"));
    createCommand(CmdExportNames, QStringLiteral("Export Patches Names..."));
    createCommand(CmdExit, QStringLiteral("E&xit"));
    createCommand(CmdUndo, QStringLiteral("&Undo"), QKeySequence::Undo, QStringLiteral("core:sl2/undo.png"));
    createCommand(CmdRedo, QStringLiteral("&Redo"), QKeySequence::Redo, QStringLiteral("core:sl2/redo.png"));
    createCommand(CmdTransmitAll, QStringLiteral("&Transmit All..."), QKeySequence(), QStringLiteral("core:misc/up.png"));
    createCommand(CmdReceiveAll, QStringLiteral("Recei&ve All..."), QKeySequence(), QStringLiteral("core:misc/down.png"));
    createCommand(CmdRemoveDuplicates, QStringLiteral("Remove &Duplicates..."));
    createCommand(CmdSelectAll, QStringLiteral("Select &All"), QKeySequence::SelectAll);
    createCommand(CmdInvertSelection, QStringLiteral("&Invert Selection"));
    createCommand(CmdSearch, QStringLiteral("&Search..."), QKeySequence(Qt::Key_F3), QStringLiteral("core:gnu/nv-find.png"));
    // This sets Enter alone; the setShortcuts call at the end of the method replaces that list
    // with Enter and Return together.
    createCommand(CmdSendToEditBuffer, QStringLiteral("Send to &Edit Buffer"), "Enter");
    createCommand(CmdReceiveFromEditBuffer, QStringLiteral("Receive &from Edit Buffer"));
    createCommand(CmdEdit, QStringLiteral("Edit"));
    createCommand(CmdTransmit, QStringLiteral("&Transmit"), "Ctrl+Right", QStringLiteral("core:to.png"));
    createCommand(CmdReceive, QStringLiteral("&Receive"), "Ctrl+Left", QStringLiteral("core:from.png"));
    createCommand(CmdTransmitChildren, QStringLiteral("Transmit Child Patches"));
    createCommand(CmdReceiveChildren, QStringLiteral("Receive Child Patches"));
    createCommand(CmdCopy, QStringLiteral("&Copy"), QKeySequence::Copy, QStringLiteral("core:copy2.png"));
    createCommand(CmdPaste, QStringLiteral("&Paste"), QKeySequence::Paste, QStringLiteral("core:paste2.png"));
    createCommand(CmdSwap, QStringLiteral("&Swap"), "Ctrl+B");
    createCommand(CmdNewPatch, QStringLiteral("&New Patch"));
    createCommand(CmdInitialize, QStringLiteral("&Initialize"), "Ctrl+I");
    createCommand(CmdRename, QStringLiteral("Rena&me"));
    createCommand(CmdDelete, QStringLiteral("&Delete"), QKeySequence::Delete);
    createCommand(CmdProgramChange, QStringLiteral("Send Pro&gram Change"), QKeySequence(Qt::Key_F8));
    createCommand(CmdRemovePatchDuplicates, QStringLiteral("Remove D&uplicates..."));
    createCommand(CmdSortByName, QStringLiteral("Sort by Name"));
    createCommand(CmdSortByCategory, QStringLiteral("Sort by Category"));
    createCommand(CmdSortByComment, QStringLiteral("Sort by Comment"));
    createCommand(CmdProperties, QStringLiteral("Pr&operties"), QKeySequence(), QStringLiteral("core:properties.png"));
    createCommand(CmdUpFolder, QStringLiteral("&Up Folder"), QKeySequence(), QStringLiteral("core:gnu/gn-undo.png"));
    createCommand(CmdEditorsToolbar, QStringLiteral("&Editors Toolbar"));
    createCommand(CmdVoiceEditor, QStringLiteral("&Voice Editor"), QKeySequence(), QStringLiteral("quorvel:Sonavel-small.png"));
    createCommand(CmdDrumKitEditor, QStringLiteral("&Drum Kit Editor"), QKeySequence(), QStringLiteral("quorvel:Tambrel-small.png"));
    createCommand(CmdPerformanceEditor, QStringLiteral("&Performance Editor"), QKeySequence(), QStringLiteral("quorvel:Scenara.png"));
    createCommand(CmdMixEditor, QStringLiteral("&Mix Editor"), QKeySequence(), QStringLiteral("quorvel:Cortaly.png"));
    createCommand(CmdMasterEditor, QStringLiteral("Ma&ster Editor"), QKeySequence(), QStringLiteral("quorvel:Regalt.png"));
    createCommand(CmdMidiSetup, QStringLiteral("&MIDI Setup..."), "Ctrl+M", QStringLiteral("core:midi2.png"));
    createCommand(CmdAutoconnect, QStringLiteral("Auto&connect"));
    createCommand(CmdPreferences, QStringLiteral("&Preferences..."), QKeySequence(), QStringLiteral("core:nuvola/options.png"));
    createCommand(CmdAbout, QStringLiteral("&About"));
    createCommand(CmdManual, QStringLiteral("&Manual"), QKeySequence::HelpContents, QStringLiteral("core:nuvola/pdf.png"));
    // Needed for the tick that onUpdateUi sets on this entry: Qt ignores setChecked on an action
    // that is not checkable.
    command(CmdEditorsToolbar)->setCheckable(true);
    // "Enter" is the key of the main keyboard (Return) as well as the keypad's.
    command(CmdSendToEditBuffer)->setShortcuts({QKeySequence(tr("Enter")), QKeySequence(Qt::Key_Return)});
}

void Quorvel::createMenu()
{
    // The bare number pairs below are the first and last ids of a run of commands; 59 to 63, for
    // instance, are the five editors. If command ids are renumbered or one is inserted, these
    // pairs must be adjusted too, or entries land in the wrong menu.
    QMenuBar* bar = menuBar();
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    // The same menu object serves three places: this submenu, the New button of the tool bar, and
    // the popup that CmdNew opens at the cursor.
    newMenu = addCommands(file, QStringLiteral("New"), CmdNewVantorel, CmdNewVoiceLibrary);
    addCommands(file, 3, 8);
    addCommands(file, 11, 15);
    addMRU(file, QStringLiteral("Recent Files"));
    addCommands(file, 16, 17);

    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    addCommands(edit, 18, 27);
    addSeparator(edit);
    // Kept in a member because patchContextMenu pops up this very menu, and onUpdateUi hides it
    // while no library view is open. The states set for the menu bar therefore hold for the
    // context menu as well.
    patchMenu = edit->addMenu(QStringLiteral("&Patch"));
    addCommands(patchMenu, 30, 50);
    // The action of the submenu itself comes back in sortAction. onUpdateUi needs it to disable or
    // hide the Sort entry along with the three commands inside it.
    addCommands(patchMenu, QStringLiteral("Sort"), 51, 53, &sortAction);
    addCommands(patchMenu, 54, 55);
    addCommands(edit, 28, 29);

    addCommands(bar->addMenu(QStringLiteral("&View")), 56, 58);
    addCommands(bar->addMenu(QStringLiteral("E&ditors")), 59, 63);
    addCommands(bar->addMenu(QStringLiteral("&Setup")), 65, 68);
    addCommands(bar->addMenu(QStringLiteral("&Help")), 69, 70);
}

void Quorvel::createToolbar()
{
    QToolBar* main = addToolBar(QStringLiteral("Main"));
    // Qt recognises a tool bar in a saved window state by its object name, so changing this name
    // would lose the position users have saved.
    main->setObjectName(QStringLiteral("Main"));
    main->setFloatable(true);
    main->setMovable(true);
    setToolBarSize(main, 24, true);
    setMainToolBar(main);
    // InstantPopup opens the menu on the press instead of triggering CmdNew, so the button leads
    // directly to the two library kinds.
    if (QToolButton* button = addCommand(main, CmdNew)) {
        button->setMenu(newMenu);
        button->setPopupMode(QToolButton::InstantPopup);
    }
    addCommand(main, CmdOpen);
    addCommand(main, CmdSave);
    addSeparator(main);
    addCommand(main, CmdUndo);
    addCommand(main, CmdRedo);
    addSeparator(main);
    addCommand(main, CmdCopy);
    addCommand(main, CmdPaste);
    addSeparator(main);
    addCommand(main, CmdSearch);
    addSeparator(main);
    addCommand(main, CmdUpFolder);
    addSeparator(main);
    addCommand(main, CmdTransmitAll);
    addCommand(main, CmdReceiveAll);
    addSeparator(main);
    addCommand(main, CmdMidiSetup);
    addCommand(main, CmdPreferences);

    // Starts a second row, so that the Editors bar sits below the Main bar unless a restored
    // layout moves it.
    addToolBarBreak(Qt::TopToolBarArea);

    editorsToolBar = addToolBar(QStringLiteral("Editors"));
    editorsToolBar->setObjectName(QStringLiteral("Editors"));
    editorsToolBar->setFloatable(true);
    editorsToolBar->setMovable(true);
    setToolBarSize(editorsToolBar, 16, true);
    addCommands(editorsToolBar, CmdVoiceEditor, CmdMasterEditor);
}

void Quorvel::createStatusBar()
{
    // A permanent widget stays visible while temporary messages are shown, so the selection count
    // does not cover the connection text.
    statusBar()->addPermanentWidget(&statusLabel, 150);
    statusLabel.setText(connectionStatus());
}

// --- State ---------------------------------------------------------------------------

LibraryDocView* Quorvel::currentDocView() const
{
    // qobject_cast passes null through, so the result is null both when no view is open and when
    // the current one is of another class. Callers need just the one test.
    return qobject_cast<LibraryDocView*>(currentView());
}

LibraryView* Quorvel::currentLibraryView() const
{
    LibraryDocView* v = currentDocView();
    return v ? v->libraryView() : nullptr;
}

QString Quorvel::connectionStatus() const
{
    // The text doubles as the change detector: onUpdateUi compares it with the previous one, so a
    // different model, port or error counts as a change of connection.
    if (!m_device)
        return QStringLiteral("MIDI: no instrument");
    if (m_device->isConnected()) {
        const QString model = m_device->model().isEmpty() ? m_device->name() : m_device->model();
        QString ports;
        // The port names are added only when both ends exist. With ports A and B and model M the
        // result is "MIDI: M connected (in: A, out: B)"; with one port absent it stops after
        // "connected".
        if (m_device->inPort() && m_device->outPort())
            ports = QStringLiteral(" (in: %1, out: %2)").arg(m_device->inPort()->name(), m_device->outPort()->name());
        return QStringLiteral("MIDI: %1 connected%2").arg(model, ports);
    }
    const QString why = m_device->connectionError();
    return why.isEmpty() ? QStringLiteral("MIDI: not connected") : QStringLiteral("MIDI: not connected: %1").arg(why);
}

void Quorvel::OnConnect()
{
    if (!isVisible())
        return;
    statusLabel.setText(connectionStatus());
}

void Quorvel::onLoadWindow()
{
    // A file named on the command line takes precedence over the start preference. Otherwise 1 and
    // 2 create a new library of kind 0 or 1, 3 reopens the first entry of the recent files, and
    // other values open nothing.
    const QString argument = Application::arg(0);
    if (!argument.isEmpty()) {
        openFile(argument);
    } else {
        switch (properties.onStart) {
        case 1: onCommand(CmdNewVantorel); break;
        case 2: onCommand(CmdNewVoiceLibrary); break;
        case 3: onMRU(0); break;
        default: break;
        }
    }
    autoUpdateUi();
}

void Quorvel::onMessage(int id, const QVariant& a, const QVariant& b)
{
    // Counts below 2 clear the status message, so going from three selected patches to one removes
    // "3 patches selected". The message is passed on to the base class in either case.
    if (id == LibraryDocView::SelectionCountMessage) {
        const int n = a.toInt();
        setStatusMessage(n >= 2 ? VarArgs::format(QStringLiteral("%d patches selected"), n) : QString());
    }
    MdiParent::onMessage(id, a, b);
}

void Quorvel::viewClosed(MdiView* view)
{
    // The clipboard remembers the view and group it was filled from, and allowSwap compares and
    // dereferences those pointers, so it has to hear when a view goes away.
    clipboard.viewClosed(view);
}

MdiView* Quorvel::createView(int kind)
{
    // Kind 0 is the library with fixed banks, kind 1 the voice library; any other kind yields
    // null. The device is handed on as it is, even when it is null.
    Library* library = nullptr;
    if (kind == 0)
        library = new MoAll_Library(m_device);
    else if (kind == 1)
        library = new ZiDLib_Library(m_device);
    else
        return nullptr;
    // The view receives the address of the options, not a copy. Changes made in the preferences
    // dialog are therefore seen at the next repaint, and the properties must stay alive as long as
    // the views do.
    auto* view = new LibraryDocView(library, &properties.dependencyOptions);
    VoicesListView* list = view->libraryView()->patchList();
    for (const char* picture : {"quorvel:tree/empty.png", "quorvel:tree/voice.png", "quorvel:tree/drumkit.png",
                                "quorvel:tree/plgvoice.png", "quorvel:tree/performance.png", "quorvel:tree/mix.png",
                                "quorvel:tree/master.png"})
        list->addIcon(QString::fromLatin1(picture));
    return view;
}

void Quorvel::closeEvent(QCloseEvent* event)
{
    MdiParent::closeEvent(event);
}

void Quorvel::onUpdateUi()
{
    // The connection has no notice of its own: a change shows here.
    const QString status = connectionStatus();
    if (status != m_connectionText) {
        m_connectionText = status;
        OnConnect();
    }

    // Each pointer depends on the one before, so with no library open all of them are null, kind
    // is -1 and the flags drawn from them are false. The rest of the method can then run without
    // further tests.
    LibraryDocView* doc = currentDocView();
    LibraryView* view = doc ? doc->libraryView() : nullptr;
    VoicesListView* list = view ? view->patchList() : nullptr;
    const bool hasView = view != nullptr;
    const int kind = doc ? doc->documentType() : -1;
    const bool canUndo = doc && doc->canUndo();
    const bool canRedo = doc && doc->canRedo();
    const bool currentRow = list && list->curSel() != -1;
    const bool patchSelected = list && list->validPatchSelected();
    const bool patchesSelected = list && list->validPatchesSelected();
    const PatchDump* dump = list ? list->currentDump() : nullptr;
    const bool currentPatch = dump && dump->count() > 0;
    const bool canGoUp = view && view->tree()->canGoUp();
    // A patch group, not a folder (nor nothing at all).
    const bool groupSelected = view && view->selectedGroup() != nullptr;
    const bool clipboardFull = !clipboard.isEmpty();
    // True for a voice library with no current row. There the commands that act on a patch are
    // hidden, and New Patch takes their place if a group is selected.
    const bool voiceNoRow = kind == 1 && !currentRow;

    enableCommand(CmdSave, hasView);
    // These are hidden, not greyed, when no library is open, whereas Save stays in place and is
    // merely disabled.
    for (int id : {CmdSaveAs, CmdClose, CmdCloseAll, CmdImportNative, CmdExportNames})
        showCommand(id, hasView);
    enableCommand(CmdUndo, canUndo);
    enableCommand(CmdRedo, canRedo);
    // Only the library with fixed banks can be transmitted whole; transmitAll tests the kind again
    // for itself.
    enableCommand(CmdTransmitAll, hasView && kind == 0);
    for (int id : {CmdReceiveAll, CmdRemoveDuplicates, CmdSelectAll, CmdInvertSelection, CmdSearch})
        enableCommand(id, hasView);
    enableCommand(CmdUpFolder, hasView && canGoUp);
    // Several lines below show a command when kind is not 1, which also holds for -1. Hiding the
    // whole menu here keeps those entries out of sight while no library is open.
    patchMenu->menuAction()->setVisible(hasView);

    for (int id : {CmdSendToEditBuffer, CmdEdit}) {
        enableCommand(id, currentPatch);
        showCommand(id, !voiceNoRow);
    }
    // A voice library can receive without a current row as long as a group is selected; the other
    // kind needs a row to receive into.
    enableCommand(CmdReceiveFromEditBuffer, currentRow || (kind == 1 && groupSelected));
    for (int id : {CmdTransmit, CmdTransmitChildren}) {
        enableCommand(id, patchSelected);
        showCommand(id, kind != 1);
    }
    for (int id : {CmdReceive, CmdReceiveChildren}) {
        enableCommand(id, currentRow);
        showCommand(id, kind != 1);
    }
    enableCommand(CmdCopy, patchSelected);
    enableCommand(CmdPaste, clipboardFull);
    // Swap is enabled under the same condition as Paste. Whether the clipboard's patches can
    // really be exchanged is settled by allowSwap when the command runs, and if not, nothing
    // happens.
    enableCommand(CmdSwap, clipboardFull);
    showCommand(CmdSwap, kind != 1);
    enableCommand(CmdNewPatch, true);
    // The opposite case to the entries around it: shown only where there is no current row, in a
    // voice library with a group selected.
    showCommand(CmdNewPatch, voiceNoRow && groupSelected);
    enableCommand(CmdInitialize, currentRow);
    showCommand(CmdInitialize, !voiceNoRow);
    enableCommand(CmdRename, currentPatch);
    showCommand(CmdRename, !voiceNoRow);
    enableCommand(CmdDelete, patchSelected);
    showCommand(CmdDelete, !voiceNoRow);
    enableCommand(CmdProgramChange, currentRow);
    showCommand(CmdProgramChange, kind != 1);
    for (int id : {CmdRemovePatchDuplicates, CmdSortByName, CmdSortByCategory, CmdSortByComment}) {
        enableCommand(id, patchesSelected);
        showCommand(id, !voiceNoRow);
    }
    // The submenu's own entry follows the three sort commands; otherwise it would remain as an
    // entry leading to an empty or fully disabled list.
    sortAction->setEnabled(patchesSelected);
    sortAction->setVisible(!voiceNoRow);
    enableCommand(CmdProperties, patchSelected);
    showCommand(CmdProperties, !voiceNoRow);

    // The tick is read from the bar itself, so it is right even if the bar was shown or hidden by
    // something other than the command.
    command(CmdEditorsToolbar)->setChecked(editorsToolBar->isVisible());
    menuBar()->update();
}

// --- Dispatch --------------------------------------------------------------------------

void Quorvel::onCommand(int id)
{
    // Commands are tried in three stages: those that need no document, those that need the current
    // one, and finally editors, setup and help. Each handled case returns, so an id is acted on
    // once.
    switch (id) {
    case CmdNewVantorel: newFile(0); return;
    case CmdNewVoiceLibrary: newFile(1); return;
    case CmdNew: newMenu->exec(QCursor::pos()); return;
    case CmdOpen: openFile(); return;
    case CmdExit: close(); return;
    default: break;
    }

    // Without a current library view this whole stage is skipped; its ids then match nothing in
    // the last switch and end in its default. That is why the cases here can use doc, view and
    // list without testing them.
    if (LibraryDocView* doc = currentDocView()) {
        LibraryView* view = doc->libraryView();
        VoicesListView* list = view->patchList();
        switch (id) {
        case CmdSave: doc->save(); return;
        case CmdSaveAs: doc->saveAs(); return;
        case CmdClose: doc->close(); return;
        case CmdCloseAll: closeAll(); return;
        case CmdImportNative: ImportNativeFile(); return;
        case CmdExportNames: exportNames(); return;
        case CmdUndo: doc->undo(); return;
        case CmdRedo: doc->redo(); return;
        case CmdTransmitAll: transmitAll(); return;
        case CmdReceiveAll: receiveAll(); return;
        case CmdRemoveDuplicates: view->removeDuplicates(); return;
        case CmdSelectAll: list->selectAll(); return;
        case CmdInvertSelection: list->invertSelection(); return;
        case CmdSearch: search(); return;
        case CmdSendToEditBuffer: list->sendToEditBuffer(); return;
        case CmdReceiveFromEditBuffer: list->receiveFromEditBuffer(); return;
        case CmdEdit: editPatch(); return;
        case CmdTransmit: list->transmitSelectedPatches(); return;
        case CmdReceive: list->receiveSelectedPatches(); return;
        case CmdTransmitChildren: view->transmitChildren(); return;
        case CmdReceiveChildren: view->receiveChildren(); return;
        case CmdCopy: copyPatches(); return;
        // Paste and Swap share one method; the flag says whether the overwritten patches are to go
        // back to where the copied ones came from.
        case CmdPaste: pastePatches(false); return;
        case CmdSwap: pastePatches(true); return;
        case CmdNewPatch: list->newPatch(); return;
        case CmdInitialize: list->initSelectedPatches(); return;
        case CmdRename: list->editSelectedItem(0); return;
        case CmdDelete: list->deleteSelectedPatches(); return;
        case CmdProgramChange: list->sendProgramChange(); return;
        case CmdRemovePatchDuplicates: list->removeDuplicatePatches(); return;
        case CmdSortByName: list->sortSelected(PatchGroup::SortByName); return;
        case CmdSortByCategory: list->sortSelected(PatchGroup::SortByCategory); return;
        case CmdSortByComment: list->sortSelected(PatchGroup::SortByComment); return;
        case CmdProperties: list->selectedPatchesProperties(); return;
        case CmdUpFolder: view->tree()->navigateUp(); return;
        case CmdEditorsToolbar:
            properties.editorsBar = !properties.editorsBar;
            editorsToolBar->setVisible(properties.editorsBar);
            return;
        case cmdPatchContextMenu: patchContextMenu(); return;
        default: break;
        }
    }

    switch (id) {
    // An empty file name starts the editor by itself. editPatch is the caller that supplies a
    // file.
    case CmdVoiceEditor: startEditor(0, QString()); return;
    case CmdDrumKitEditor: startEditor(1, QString()); return;
    case CmdPerformanceEditor: startEditor(3, QString()); return;
    case CmdMixEditor: startEditor(4, QString()); return;
    case CmdMasterEditor: startEditor(5, QString()); return;
    case CmdMidiSetup: {
        MidiSetupDlg dlg(m_device, this);
        dlg.exec();
        // Refreshed at once, since the dialog may have changed the connection that the status text
        // and commands depend on.
        updateUi();
        return;
    }
    case CmdAutoconnect:
        if (m_device)
            m_device->autoConnect();
        updateUi();
        return;
    case CmdPreferences: {
        PreferencesDlg dlg(properties);
        dlg.exec();
        // The views colour by the options they point at.
        for (MdiView* v : views())
            v->update();
        return;
    }
    case CmdAbout: Application::about(QStringLiteral("quorvel:Quorvel.png"), this); return;
    case CmdManual:
        OpenManual(this, VarArgs::format(QStringLiteral("%s/Quorvel.pdf"), QCoreApplication::applicationDirPath()));
        return;
    default: return;
    }
}

void Quorvel::patchContextMenu()
{
    // The states are computed afresh just before the menu opens, so they match the row under the
    // cursor and not the last regular update.
    onUpdateUi();
    // exec blocks until the menu closes, so the default entry is marked only while this popup is
    // open. It is cleared afterwards because the same menu also hangs in the menu bar.
    patchMenu->setDefaultAction(command(CmdSendToEditBuffer));
    patchMenu->exec(QCursor::pos());
    patchMenu->setDefaultAction(nullptr);
}

// --- Library commands ----------------------------------------------------------------

void Quorvel::exportNames()
{
    LibraryDocView* doc = currentDocView();
    if (!doc)
        return;
    // A library saved as Set.all proposes Set.txt in the same folder; one without a path proposes
    // its title with .txt added.
    const QString proposed = doc->filePath().isEmpty() ? doc->document()->title() + QStringLiteral(".txt")
                                                       : ChangeExtension(doc->filePath(), QStringLiteral("txt"));
    const QString path = PromptFileSave(this, QStringLiteral("Text Files (*.txt)"), QStringLiteral("Export"), proposed, QString());
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    QTextStream out(&file);
    for (PatchGroup* group : PatchGroupList(doc->library()))
        out << group->printNames();
    out.flush();
    file.close();
}

namespace {

// The banks of set that the user chose, in the set's order.
BankSet chosenBanks(const BankSet& set, const QList<unsigned short>& chosen)
{
    // The loop runs over the set and not over the choice, so the order and number of picks do not
    // matter: from banks 1, 2, 3 the choice 3, 1 gives 1, 3. A number not in the set is ignored.
    // An empty choice gives an empty set, on which the callers stop.
    BankSet out;
    for (const BankSet::Entry& e : set.banks())
        if (chosen.contains(e.bank))
            out.addBank(e.bank, e.name, e.programs);
    return out;
}

} // namespace

void Quorvel::transmitAll()
{
    LibraryDocView* doc = currentDocView();
    if (!doc || doc->documentType() != 0)
        return;
    const BankSet banks = doc->library()->bankSet();
    const BankSet chosen = chosenBanks(
        banks, BankSelectDlg::getBanks(banks, QStringLiteral("Transmit All"), QStringLiteral("Select which banks to transmit:"), this));
    if (chosen.isEmpty())
        return;
    Task_TransmitAll task(doc->libraryView(), chosen);
    task.execute(this);
}

void Quorvel::receiveAll()
{
    LibraryDocView* doc = currentDocView();
    if (!doc)
        return;
    BankSet banks;
    QString prompt;
    if (doc->documentType() == 0) {
        banks = doc->library()->bankSet();
        prompt = QStringLiteral("Select which banks to receive:");
    } else {
        // A voice library's own banks are not asked for here: the list comes from the device,
        // under the name VOICES, and the user picks which instrument banks to fetch.
        banks = BankSet(m_device, QStringLiteral("VOICES"));
        prompt = QStringLiteral("Select voice banks to receive:");
    }
    const BankSet chosen = chosenBanks(banks, BankSelectDlg::getBanks(banks, QStringLiteral("Receive All"), prompt, this));
    if (chosen.isEmpty())
        return;
    Task_ReceiveAll task(doc->libraryView(), chosen);
    task.execute(this);
}

void Quorvel::search()
{
    LibraryView* view = currentLibraryView();
    if (!view)
        return;
    // The dialog gets a pointer to this local list, so the list is declared first and outlives it.
    PatchGroupList groups(view->library());
    if (groups.isEmpty())
        return;
    ParamSearchDlg dlg(m_device, &groups, this);
    // 1 is QDialog::Accepted; any other result leaves the selection as it was.
    if (dlg.exec() != 1)
        return;
    // The first group stands for the whole library. Where groups are banks, a patch position is
    // enough to find the hit; otherwise the group is found by its text and the patch by its
    // number.
    if (groups.first()->type() == Library::BankGroupNode)
        view->selectPatch(dlg.patch());
    else
        view->selectPatch(dlg.text(), dlg.number());
}

void Quorvel::copyPatches()
{
    LibraryDocView* doc = currentDocView();
    if (!doc)
        return;
    LibraryView* view = doc->libraryView();
    // A folder, not a group: the clipboard keeps what it held.
    PatchGroup* group = view->selectedGroup();
    if (!group)
        return;
    // Each dump is stored with the row it came from. init comes before the adds because it ties
    // the clipboard to this view and group, which allowSwap checks later.
    const QList<int> rows = view->patchList()->selectedItems(false);
    clipboard.init(doc, group);
    for (int row : rows)
        clipboard.add(group->patchDumpAt(row), row);
}

bool Quorvel::allowSwap() const
{
    // A swap also writes into the source, so the source has to be in the view now in front. The
    // test for a current view is needed as well: without it a null clipboard view would equal a
    // null current view.
    if (clipboard.isEmpty() || !currentDocView() || clipboard.view() != currentDocView())
        return false;
    // Only bank groups qualify, so patches copied from a voice library's type group can be pasted
    // but not swapped.
    return clipboard.patchGroup() && clipboard.patchGroup()->type() == Library::BankGroupNode;
}

void Quorvel::pastePatches(bool swap)
{
    if (swap && !allowSwap())
        return;
    if (clipboard.isEmpty())
        return;
    LibraryView* view = currentLibraryView();
    if (!view)
        return;
    // The list returns how many patches it accepted. If 3 of 5 fit the group, the status line
    // reads "3 of 5 patches pasted" with the reason; if all fit, nothing is said.
    const int filed = view->patchList()->pastePatches(clipboard, swap);
    if (filed < clipboard.count())
        setStatusText(QStringLiteral("%1 of %2 patches pasted: the others do not belong in this group").arg(filed).arg(clipboard.count()));
}

// --- Editors ----------------------------------------------------------------------------

QString Quorvel::editorPath(int type) const
{
    const EditorInfo* e = editorOf(type);
    if (!e)
        return QString();
    const QString name = QString::fromLatin1(e->program);
    // A folder set explicitly wins over the librarian's own location on every platform. The name
    // is then joined without the .app ending used below for macOS.
    if (!m_editorFolder.isEmpty())
        return m_editorFolder + u'/' + name;
#ifdef Q_OS_MACOS
    // From Quorvel.app/Contents/MacOS to the folder that holds the packages.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../../../") + name + QStringLiteral(".app");
#else
    // With the librarian in /opt/lib, the voice editor is expected at /opt/lib/Sonavel.
    return QCoreApplication::applicationDirPath() + u'/' + name;
#endif
}

void Quorvel::startEditor(int type, const QString& file)
{
    const EditorInfo* e = editorOf(type);
    if (!e)
        return;
    // Lets pending events, such as the repaint after a menu closes, be handled before the launch.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    const QString path = editorPath(type);
    // The path may name a macOS package, which is a folder. The check below needs the program file
    // inside, while Execute is given the path as it stands.
    const QString program = ResolveApplicationPackage(path);
    const QString name = QString::fromLatin1(e->program);
    const QString description = QString::fromLatin1(e->description);
    // Tested before launching so that the user learns where the editor was expected; a failure of
    // Execute itself gets the shorter message further down.
    if (!QFileInfo(program).isFile() || !QFileInfo(program).isExecutable()) {
        information(this, QStringLiteral("The %1 (%2) is not installed beside the librarian.\n\nIt was looked for at %3.")
                              .arg(description, name, QDir::toNativeSeparators(QFileInfo(program).absoluteFilePath())),
                    QStringLiteral("Editors"));
        return;
    }
    if (!Execute(path, file))
        error(this, QStringLiteral("The %1 (%2) could not be started.").arg(description, name), QStringLiteral("Editors"));
}

void Quorvel::editPatch()
{
    LibraryView* view = currentLibraryView();
    if (!view)
        return;
    WaitCursor wait;
    VoicesListView* list = view->patchList();
    // Sent before the dump is looked up, so the instrument switches to the current patch even if
    // the row turns out to hold nothing to edit.
    list->sendProgramChange();
    const PatchDump* dump = list->currentDump();
    if (!dump)
        return;
    // One archive object is reused for every hand-off. Closing it ends the previous file but
    // leaves it on disk, where an editor may still be using it; the destructor removes those files
    // later.
    handOffArchive.close();
    // The name tells the editor which slot the patch came from.
    const QString path = handOffArchive.openTempFile(HandOffFile::prefix(list->currentPatch()));
    if (path.isEmpty()) {
        error(this, QStringLiteral("The patch could not be handed to the editor: %1").arg(handOffArchive.errorString()), QStringLiteral("Edit"));
        return;
    }
    // Noted as soon as the file exists, so it is removed at the end even if the editor cannot be
    // started.
    m_handOffFiles << path;
    // The cast gives null for a missing device as well as for one that is not a Motif. The code is
    // then -1 and the file holds the bare dump without bulk header and footer.
    auto* motif = dynamic_cast<Motif*>(m_device);
    const int code = motif ? motif->getEditBuffer(dump->type()) : -1;
    MotifSysex header, footer;
    if (code >= 0) {
        header.prepareBulkHeader(unsigned(code));
        footer.prepareBulkFooter(unsigned(code));
        handOffArchive << header;
    }
    // The messages of the dump go between header and footer in their own order. Both carry the
    // same code, so the two conditions on it must stay alike or the frame would be left open.
    for (int i = 0; i < dump->count(); ++i)
        handOffArchive << *dump->at(i);
    if (code >= 0)
        handOffArchive << footer;
    // Seeking flushes: the editor reads what was written while the file stays open.
    handOffArchive.seek(0);
    startEditor(dump->type(), path);
}

// --- Native bank import ---------------------------------------------------------------

namespace {

// The file prompt's filter: the bank files of the ES models.
const char NativeFilter[] = "Native Files (*.w7a *.w7v *.w7e *.s7a *.s7v *.s7e *.m7a);;";

// One import step: a data chunk of the bank file and where its patches go.
struct NativeStep {
    const char* progress;
    const char* chunk;
    const char* bankSet;  // into a "Vantorel Library"
    int patchType;        // the dumps' type; into a "Voice Library" when voiceLibrary
    // Steps with this flag run for both kinds of library; the others are skipped for a voice
    // library.
    bool voiceLibrary;
};

// Run from top to bottom. A library of kind 0 goes through all four steps, a voice library just
// the first two.
constexpr NativeStep NativeSteps[] = {
    {"Importing Normal Voices...", "DNVC", "VOICES_USER", 0, true},
    {"Importing Drum Kits...", "DDVC", "DRUMS_USER", 1, true},
    {"Importing Performances...", "DPFM", "PERFORMANCES", 3, false},
    {"Importing Masters...", "DMST", "MASTERS", 5, false},
};

} // namespace

void Quorvel::ImportNativeFile()
{
    LibraryDocView* doc = currentDocView();
    if (!doc)
        return;
    const QString filter = QString::fromLatin1(NativeFilter);
    const QString folderKey = QStringLiteral("NativeFolder");
    // Here the bank import fills fixed slots from the first one on, so a second file would
    // overwrite the first; hence one file. A voice library adds patches to its groups and can take
    // several files in turn.
    if (doc->documentType() == 0) {
        // A cancelled prompt gives an empty path, which the overload ignores.
        ImportNativeFile(PromptFileOpen(this, filter, QStringLiteral("Import Native File"), QString(), folderKey));
        return;
    }
    const QStringList paths = PromptFilesOpen(this, filter, QStringLiteral("Import Native Files"), QString(), folderKey);
    for (const QString& path : paths)
        ImportNativeFile(path);
}

void Quorvel::ImportNativeFile(const QString& path)
{
    if (path.isEmpty())
        return;
    // The prompt closes before the work starts.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    ImportNativeFile_ES(path);
}

bool Quorvel::ImportNativeFile_ES(const QString& path)
{
    LibraryDocView* doc = currentDocView();
    if (!doc || !m_device)
        return false;
    const QString title = QStringLiteral("Import Native File");
    const QString name = QFileInfo(path).fileName();
    ES_Document native;
    // Checked apart from loading so that a vanished file gets its own message. The document object
    // is used just to carry and show the text.
    if (!QFileInfo(path).isFile()) {
        native.setErrorText(QStringLiteral("\"%1\" cannot be imported: the file does not exist.\n\n%2").arg(name, GetCompactPath(path, -1)));
        native.docError(this, title);
        return false;
    }
    // The file is read completely before beginEdit, so a failure here leaves the library, its name
    // and its undo history untouched.
    if (!native.loadFile(path)) {
        // A foreign, damaged or unreadable file: nothing of it goes into the library.
        const QString why = native.errorText();
        // The comparison is with the exact wording set by the loader. If that wording changes, the
        // friendlier message about the supported models no longer appears.
        native.setErrorText(why == QLatin1String("Unknown format")
                ? QStringLiteral("\"%1\" cannot be imported: it is not a bank file of the Motif ES or S90 ES.\n\n%2").arg(name, why)
                : QStringLiteral("\"%1\" cannot be imported.\n\n%2").arg(name, why));
        native.docError(this, title);
        return false;
    }
    const QString model = native.model();
    const int kind = doc->documentType();
    Library* library = doc->library();

    ProgressDlg progress(QStringLiteral("Import Native File"), 1, this);
    // Everything up to commitEdit forms one undo step, whatever the number of chunks. No path
    // leaves the function in between; a return added to the loop would leave the edit open.
    library->beginEdit(QStringLiteral("Import Native File"));
    int imported = 0;
    for (const NativeStep& step : NativeSteps) {
        if (kind != 0 && !step.voiceLibrary)
            continue;
        progress.message(QString::fromLatin1(step.progress));
        // Both made for the device: the initial patch of the file's model
        // goes into the template, the work dump is rebuilt from it per item.
        std::unique_ptr<PatchDump> templateDump(m_device->createPatchDump(step.patchType));
        std::unique_ptr<PatchDump> workDump(m_device->createPatchDump(step.patchType));
        // If the device cannot make dumps of this type, only this step is passed over and the
        // others still run.
        if (!templateDump || !workDump)
            continue;
        const QString chunk = QString::fromLatin1(step.chunk);
        // The two kinds store patches differently: fixed slots addressed by bank and program, or
        // one growing group per patch type.
        if (kind == 0)
            imported += ImportNativeBanks_ES(native, model, chunk, QString::fromLatin1(step.bankSet), templateDump.get(), workDump.get());
        else
            imported += ImportNativeType_ES(native, model, chunk, step.patchType, templateDump.get(), workDump.get());
    }
    progress.step();

    // An untitled library named after the bank file: Save asks where.
    doc->setFilePath(QFileInfo(path).baseName());
    // The path set above is a bare name, cut at the first dot: Set.v2.w7a becomes Set. Marking the
    // document changed makes clear that it still has to be saved.
    doc->setModified(true);
    library->commitEdit();
    doc->undoCheck();
    // The flag is set for a voice library, whose groups can have gained rows; with fixed banks
    // only the contents of existing rows changed.
    doc->libraryView()->refresh(kind == 1);
    setStatusText(VarArgs::format(QStringLiteral("%d patches imported from %s"), imported, QFileInfo(path).fileName()));
    return true;
}

int Quorvel::ImportNativeBanks_ES(ES_Document& doc, const QString& model, const QString& chunkId, const QString& bankSet,
                                  PatchDump* templateDump, PatchDump* workDump)
{
    LibraryView* view = currentLibraryView();
    if (!view || !m_device || !templateDump || !workDump)
        return 0;
    WaitCursor wait;
    const ES_Chunk* chunk = doc.getChunk(chunkId);
    if (!chunk)
        return 0;
    // The slots come from the device's definition of the named bank set, so their order decides
    // where each item of the chunk goes.
    const BankSet banks(m_device, bankSet);
    Patch slot;
    // Built once per chunk and for the model of the file, not the device, so that stored data is
    // laid over a patch of its own model before any translation.
    templateDump->buildInit(model);
    const bool translate = model != m_device->name();
    const int n = int(chunk->items.size());
    int imported = 0;
    // Stops at the shorter of the two: with 3 items and 2 slots the third item is dropped, with 2
    // items and 3 slots the last slot keeps its patch.
    for (int i = 0; i < n && i < banks.totalPatchesCount(); ++i) {
        // Moved on before any test that can skip the item, so item i stays paired with slot i.
        // Were it done later, one skipped item would shift all the following patches. The first
        // call turns the default Patch into the first slot.
        slot = banks.nextPatch(slot);
        PatchGroup* group = view->library()->getBankPatchGroup(slot.bank());
        if (!group)
            continue;
        PatchDump* target = group->patchDumpAt(slot.program());
        if (!target)
            continue;
        // The dump reads from a private copy, which leaves the loaded document as it was.
        const Buffer item(*chunk->items.at(i));
        // Reset for every item: after the previous round the work dump holds another patch,
        // possibly already translated to the device's model.
        workDump->copyDump(templateDump, m_device);
        workDump->fromDataBuffer(&item);
        // Translation is tried only if the file's model differs from the device. If it fails, the
        // slot keeps its old patch and the item is not counted.
        if (translate && !workDump->translateDump(m_device, nullptr))
            continue;
        // Written into the library only now, when the work dump is complete, so a failed item
        // cannot leave a half-filled slot behind.
        target->copyPatchDump(workDump, m_device);
        ++imported;
    }
    view->patchList()->update();
    return imported;
}

int Quorvel::ImportNativeType_ES(ES_Document& doc, const QString& model, const QString& chunkId, int patchType,
                                 PatchDump* templateDump, PatchDump* workDump)
{
    LibraryView* view = currentLibraryView();
    if (!view || !m_device || !templateDump || !workDump)
        return 0;
    // One group holds all patches of the type. Without it there is nowhere to add them, and the
    // step counts as 0 imported.
    TypePatchGroup* group = view->library()->getTypePatchGroup(patchType);
    if (!group) {
        view->patchList()->update();
        return 0;
    }
    WaitCursor wait;
    const ES_Chunk* chunk = doc.getChunk(chunkId);
    if (!chunk)
        return 0;
    templateDump->buildInit(model);
    const bool translate = model != m_device->name();
    // New dumps are made for the group's own device if it has one, otherwise for the window's.
    // Reading and translating are still done with m_device.
    MidiDevice* device = group->device() ? group->device() : m_device;
    int imported = 0;
    // There is no limit by slots here: each stored item that translates is offered to the group as
    // a new patch.
    for (const Buffer* stored : chunk->items) {
        const Buffer item(*stored);
        workDump->copyDump(templateDump, m_device);
        workDump->fromDataBuffer(&item);
        if (translate && !workDump->translateDump(m_device, nullptr))
            continue;
        // A fresh dump is needed per item because it is handed to the group, while the work dump
        // is overwritten in the next round.
        PatchDump* dump = device->createPatchDump(group->patchType());
        if (!dump)
            continue;
        dump->copyDump(workDump, device);
        // The group can refuse a dump; only accepted ones count, so the total in the status line
        // may be lower than the number of items in the file.
        if (group->addPatchDump(dump, -1))
            ++imported;
    }
    view->patchList()->update();
    return imported;
}
