/*
 * Runs a patch editor's window from a set of traits: it lays out the panels, reads the
 * instrument's edit buffer into them, and stores, saves, copies, pastes and swaps parts of it. The
 * instrument holds the patch being edited, so storing and the block operations request a fresh
 * dump first rather than collect values from the panels. A dump that lacks a needed block is
 * refused before anything is sent. Effect blocks must be added before buildWindow, which makes
 * their commands. Requests can let other events in, so one flag keeps receives from nesting and
 * another asks for a repeat.
 */
#include "EditorWindow.h"
#include "AbstractPanel.h"
#include "Application.h"
#include "BankMenu.h"
#include "BankSelectDlg.h"
#include "BulkDump.h"
#include "HandOffFile.h"
#include "Helpers.h"
#include "Messages.h"
#include "MidiEdit.h"
#include "MidiPatchEdit.h"
#include "MidiStringEdit.h"
#include "Motif.h"
#include "PanelDlg.h"
#include "Process.h"
#include "VarArgs.h"
#include "WaitCursor.h"

#include <QCoreApplication>
#include <QFile>
#include <QCursor>
#include <QMenu>
#include <QScopedValueRollback>
#include <memory>

EditorWindow::EditorWindow(MidiDevice* device, EditorTraits traits, QWidget* parent)
    : MidiEditorWindow(device, parent), m_common(this, device), m_tabs(this, device), m_traits(std::move(traits))
{
    // Looks at the member, since the parameter has been moved from by now. Without a section there
    // is no selection area, and patchEdit and patchName have to cope with a null one.
    if (!m_traits.selectionSection.isEmpty())
        m_selection = std::make_unique<SelectionArea>(this, device);
}

EditorWindow::~EditorWindow() = default;

// Null without a device, and also for a device that is not a Motif; callers have to test it.
Motif* EditorWindow::motif() const
{
    return dynamic_cast<Motif*>(m_device);
}

// The order matters: the layout is loaded before the panels ask for their sections, the patch
// selector can be connected once its panel exists, and commands can be disabled once they have
// been created.
void EditorWindow::buildWindow()
{
    Win_SetIcon(this, 101);
    m_colors.fromRegistry(m_traits.colorScheme);
    createCommands();
    createClipboardCommands();
    createSharedCommands();
    updateStyleSheets();
    createMenu();
    createToolBar();
    createStatusBar();
    if (m_device)
        m_device->loadXml(m_traits.layout);
    layoutPanels();
    // The patch picked in the selector is loaded into the instrument's edit
    // buffer, in place of what the window shows (and of any edits not
    // stored): the window reads what the instrument now holds. The
    // fall-back patch of a refused receive is no pick of the user's.
    if (MidiPatchEdit* edit = patchEdit())
        connect(edit, &MidiPatchEdit::patchChanged, this, [this] {
            if (!m_receiving)
                MidiReceive();
        });
    // Nothing has been copied yet, so paste and swap start disabled. A successful effect copy
    // enables the matching paste in effectCommand.
    enableCommands(initiallyDisabled(), false);
    for (const EffectBlock& e : std::as_const(m_effects))
        enableCommands({e.copyCommand + PasteOffset}, false);
}

void EditorWindow::layoutPanels()
{
    const QRect client = clientRect();
    const QPoint p(client.left() + 14, client.top() + 17);
    Q_ASSERT(m_selection);
    Panel& selection = m_selection->panel;
    selection.init(this, p, true);
    if (m_traits.selectionPadding.x() >= 0)
        selection.setPadding(m_traits.selectionPadding.x(), m_traits.selectionPadding.y());
    if (m_traits.selectionControlWidth > 0)
        selection.setControlWidth(m_traits.selectionControlWidth);
    selection.loadSection(m_traits.selectionSection, -1, QString());
    // The tool buttons' rows are 234 pixels wide and centred under the
    // selection panel: a narrower panel would push them under the common one.
    if (selection.width() < ToolRowWidth)
        selection.resize(ToolRowWidth, selection.height());
    // Read after padding, control width and the minimum width have been applied, because the
    // buttons, the common panel and the window size all build on these two values.
    const int ws = selection.geometry().width();
    const int hs = selection.geometry().height();

    static const char* const texts[6] = {"Init", "Open", "Save", "Receive", "Store", "Store to"};
    static const char* const icons[6] = {"core:new.png", "core:open.png", "core:save.png", "core:receive.png", "core:store.png", "core:store.png"};
    const EditorTraits::FileCommands& f = m_traits.fileCommands;
    const int commands[6] = {f.initialize, f.open, f.save, f.receive, f.store, f.storeTo};
    // ToolRowWidth is two steps of 79 pixels and one button of 76, 234 in all. Under a panel 300
    // pixels wide the row starts (300 - 234) / 2 = 33 pixels in.
    const int x0 = p.x() + (ws - ToolRowWidth) / 2;
    const int y0 = p.y() + hs + m_traits.buttonGap;
    for (int i = 0; i < 6; ++i) {
        ToolButton& b = m_selection->buttons.at(size_t(i));
        b.setText(QString::fromLatin1(texts[i]));
        b.setIconName(QString::fromLatin1(icons[i]));
        b.setCommand(this, commands[i]);
        // Two rows of three: button 4, "Store", gets row 1 and column 1, so it sits 79 pixels
        // right of and 27 below the first.
        const int r = i < 3 ? 0 : 1;
        const int c = i - 3 * r;
        b.setParent(this);
        b.move(x0 + 79 * c, y0 + 27 * r);
        b.setColorManager(&m_colors);
        b.resize(76, 24);
        b.show();
    }

    m_common.init(this, QPoint(p.x() + ws + 12, p.y()), true);
    if (m_traits.commonControlWidth > 0)
        m_common.setControlWidth(m_traits.commonControlWidth);
    m_common.loadSection(m_traits.commonSection, -1, QString());
    const int wc = m_common.geometry().width();
    const int hc = m_common.geometry().height();

    addPanel(&selection);
    addPanel(&m_common);
    int ht = 0;
    // The 40 pixels are the left margin of 14, the gap of 12 between the two panels and a right
    // margin of 14.
    int width = ws + wc + 40;
    // Below the common panel, and below the tool buttons when our widgets
    // make the selection panel the taller one.
    const int buttonsBottom = y0 + 27 + 24;
    const int tabTop = qMax(p.y() + hc, buttonsBottom) + m_traits.tabGap;
    // How far the tool buttons push the tabs below the place the common panel alone would give
    // them. If the common panel ends at 300, the buttons at 320 and the gap is 10, the tabs start
    // at 330 and this is 20, which is added to the window's height. It is 0 when the common panel
    // reaches lower.
    const int lower = tabTop - (p.y() + hc + m_traits.tabGap);
    if (!m_traits.tabTitle.isEmpty()) {
        buildPages(QPoint(p.x(), tabTop), ws + 12 + wc);
        addPanel(&m_tabs);
        ht = m_tabs.geometry().height();
        // Pages wider than the panels above them widen the window rather
        // than being cut off.
        width = qMax(width, m_tabs.geometry().right() + 15);
    } else {
        m_tabs.hide();
    }
    setFixedSize(width, hc + ht + 68 + (ht ? lower : 0));
}

// Every page is built from the same section and differs by its index. The tabs are fitted after
// the last page has been added, and the first page is then shown.
void EditorWindow::buildPages(QPoint at, int width)
{
    m_tabs.init(this, m_traits.tabTitle, at, width);
    for (int i = 0; i < m_traits.pages; ++i) {
        m_tabs.addPanel(m_traits.pageSection, i, 60, 19, 23, QString(), 0);
        m_tabs.addSep(1);
    }
    m_tabs.fit();
    m_tabs.selectTab(0);
}

QList<int> EditorWindow::initiallyDisabled() const
{
    if (m_traits.tabTitle.isEmpty())
        return {};
    return pasteAndSwapCommands(m_traits.firstPageCommand, m_traits.pages);
}

// The ids alternate by position: for a first copy command c and a count of 2 they are c +
// PasteOffset, c + SwapOffset, c + 1 + PasteOffset, c + 1 + SwapOffset.
QList<int> EditorWindow::pasteAndSwapCommands(int firstCopy, int count)
{
    QList<int> ids;
    for (int i = 0; i < count; ++i)
        ids << firstCopy + i + PasteOffset << firstCopy + i + SwapOffset;
    return ids;
}

void EditorWindow::updatePatchEdits()
{
    for (int i = 0; i < m_tabs.panelCount(); ++i)
        if (MidiPatchEdit* voice = m_tabs.panel(i)->getPatchEdit(QStringLiteral("Voice"), 0))
            voice->updateDisplay();
}

// An id without an action is skipped, so a list may name commands that this editor did not create.
void EditorWindow::enableCommands(const QList<int>& ids, bool on)
{
    for (int id : ids)
        if (QAction* a = command(id))
            a->setEnabled(on);
}

// The field is found by its label, ampersand included: changing the label in the layout would
// leave the window without its patch selector.
MidiPatchEdit* EditorWindow::patchEdit()
{
    return m_selection ? m_selection->panel.getPatchEdit(QStringLiteral("&Number"), 0) : nullptr;
}

// Category and name joined by a colon. A missing field counts as empty but the colon stays, so a
// patch "Bench" without a category field gives ":Bench"; saveToFile strips that for its file name.
QString EditorWindow::patchName()
{
    MidiEdit* cat = m_selection ? m_selection->panel.getEdit(QStringLiteral("Cat"), 0) : nullptr;
    MidiStringEdit* name = m_selection ? m_selection->panel.getStringEdit(QStringLiteral("Name"), 0) : nullptr;
    return VarArgs::format(QStringLiteral("%s:%s"), cat ? cat->text() : QString(), name ? name->text().trimmed() : QString());
}

// A negative timeout stands for the one in the traits. The wait cursor, when asked for, lasts
// until the request returns.
bool EditorWindow::requestEditBuffer(BulkDump& dump, int timeout, bool waitCursor)
{
    if (!m_device)
        return false;
    std::unique_ptr<WaitCursor> busy(waitCursor ? new WaitCursor : nullptr);
    return m_device->syncBulkRequest(m_traits.editBuffer, dump, timeout < 0 ? m_traits.timeout : timeout);
}

// Gives false when the user declines, and in no other case. With the confirmation turned off it
// does not ask, and without a Motif it gives true though no mode was set.
bool EditorWindow::switchMode(int mode, const QString& question)
{
    if (m_confirmModeSwitch && !yesNo(this, question, QString()))
        return false;
    if (Motif* m = motif())
        m->setMode(mode);
    return true;
}

bool EditorWindow::askToSwitch()
{
    return switchMode(m_traits.mode, m_traits.modeQuestion);
}

void EditorWindow::MidiReceive()
{
    receiveEditBuffer();
}

EditorWindow::ReceiveResult EditorWindow::receiveEditBuffer()
{
    // A receive waits for the instrument with the event loop turning; what
    // comes in meanwhile must not start another one inside it.
    if (m_receiving) {
        // The running receive sees this flag when its pass ends. Several calls during one pass set
        // the same flag and so lead to one further pass, not one each.
        m_receiveAgain = true;
        return Deferred;
    }
    const QScopedValueRollback receiving(m_receiving, true);
    ReceiveResult result;
    do {
        // Cleared before the pass, so that a call arriving during it is noticed. A pass that
        // failed or was declined ends the loop even when another was asked for, which keeps the
        // user from being asked over and over.
        m_receiveAgain = false;
        result = receiveOnce();
    } while (m_receiveAgain && result == Received);
    return result;
}

// One pass: request the edit buffer and, if that fails for another reason than an incomplete
// reply, offer to switch the mode and request once more. If the second request fails too, the
// fall-back patch is selected where the traits name one. The panels are fed after a request has
// succeeded, so a failed one leaves their values alone.
EditorWindow::ReceiveResult EditorWindow::receiveOnce()
{
    MidiEditorWindow::MidiReceive();
    if (!m_device || !m_device->isConnected())
        return NotConnected;
    Motif* m = motif();
    BulkDump dump;
    bool ok;
    {
        WaitCursor busy;
        // The direct request names the edit buffer's address, the other one the patch type. The
        // second needs a Motif, so another device gets the direct request whatever the traits say.
        ok = m_traits.directFirstRequest || !m ? m_device->syncBulkRequest(m_traits.editBuffer, dump, m_traits.timeout)
                                               : m->syncEditBufferRequest(m_traits.patchType, dump, m_traits.timeout);
    }
    // The instrument answered, but a block was lost on the way: no mode
    // switch mends that, and the panels must not show a part of the patch.
    if (!ok && reportIncompleteReply())
        return NotReceived;
    if (!ok) {
        if (!askToSwitch())
            return Declined;
        WaitCursor busy;
        // Without a Motif there is no second request: ok stays false and the pass ends as not
        // received.
        ok = m && m->syncEditBufferRequest(m_traits.patchType, dump, m_traits.timeout);
    }
    if (!ok && reportIncompleteReply())
        return NotReceived;
    if (!ok) {
        if (m_traits.fallbackPatch.isValid() && m) {
            // The flag for a running receive is still set here, so the patchChanged handler from
            // buildWindow does not start another receive for this patch.
            m->setMode(m_traits.mode);
            if (MidiPatchEdit* edit = patchEdit())
                edit->changePatch(m_traits.fallbackPatch, true);
        }
        return NotReceived;
    }
    m_device->strip(&dump);
    // The blocks take the same way as messages that arrive one by one, marked as a replay, so the
    // panels need no separate code for loading a whole patch.
    for (int i = 0; i < dump.count(); ++i)
        OnSysex(dump.at(i), MidiSourceReplay);
    return Received;
}

void EditorWindow::OnPatchChange(Patch patch, MidiSource source)
{
    MidiEditorWindow::OnPatchChange(patch, source);
    // No patch at all counts as own, so that the selector can be cleared. Without an isOwnBank
    // function no valid patch is own.
    const bool own = !patch.isValid() || (m_traits.isOwnBank && m_traits.isOwnBank(motif(), patch.bank()));
    if (source == MidiSourceInstrument) {
        // The instrument tells which patch it now plays: the selector
        // shows it, or nothing rather than the one before.
        selectPatch(own ? patch : Patch());
        MidiReceive();
        return;
    }
    // A change from another source moves the selector when the patch belongs to this editor; a
    // foreign one leaves it as it is. Neither case starts a receive here.
    if (own)
        selectPatch(patch);
}

bool EditorWindow::isUserSlot(Patch p) const
{
    return p.isValid() && BankSet(m_device, m_traits.storeBankSet).contains(p);
}

// Asks for everything that can still stop the store first: the slot, the consent to overwrite,
// then a complete edit buffer. The name list and the instrument are touched after that, so a
// refusal or a failed request changes nothing.
void EditorWindow::storePatch(Patch p)
{
    // The instrument stores into its user memory only: a preset (or no
    // patch) shown in the selector makes Store ask for the slot.
    if (!isUserSlot(p)) {
        p = BankMenu::getPatch(nullptr, BankSet(m_device, m_traits.storeBankSet), selectedPatch(), false, m_device);
        // Tested again because the dialog may be left without a choice of a user slot.
        if (!isUserSlot(p))
            return;
    }
    if (!yesNo(this, VarArgs::format(QStringLiteral("Overwrite %s?"), m_device ? m_device->printPatch(p, 3) : QString()), QString()))
        return;
    BulkDump dump;
    if (!requestWholeEditBuffer(dump))
        return;
    WaitCursor busy;
    m_device->updateUserPatchName(p, patchName());
    if (Motif* m = motif()) {
        // The dump was read from the edit buffer. It has to be set up for the chosen slot before
        // it is sent, and the store request follows once the slot's data has gone out.
        m->setBulkControls(dump, p);
        dump.sendToSynth(m_device);
        m->storeAllPatches();
    }
    // The selector moves to the slot just written, which matters after "Store to" or when a preset
    // was shown before.
    if (MidiPatchEdit* edit = patchEdit())
        edit->changePatch(p, false);
}

void EditorWindow::openFile(const QString& path)
{
    const bool sent = sendFile(path);
    // A hand-off file is read once: nothing of the editor refers to it
    // afterwards, and the librarian makes a new one for every hand-over.
    if (HandOffFile::isHandOff(path))
        QFile::remove(path);
    if (!sent)
        return;
    // A patch handed over by the librarian shows the slot it came from.
    const Patch slot = HandOffFile::slotOf(path);
    // A hand-off file has been removed by now, so its slot has to come from the path alone. The
    // selector moves after a successful send, and for banks of this editor.
    if (slot.isValid() && m_traits.isOwnBank && m_traits.isOwnBank(motif(), slot.bank()))
        selectPatch(slot);
}

// Hand-off files are deleted as soon as they have been opened, so an entry for one in the recent
// list would lead nowhere.
bool EditorWindow::isRecentFile(const QString& path) const
{
    return MidiEditorWindow::isRecentFile(path) && !HandOffFile::isHandOff(path);
}

// A hand-off file's own name would tell the user nothing, so the text is put together from the
// patch kind, the slot and the patch name. Kind "voice" and name "Bench" without a known slot
// give: Voice "Bench". Other files get the base class's text.
QString EditorWindow::fileText(const QString& path, const BulkDump& dump) const
{
    if (!HandOffFile::isHandOff(path))
        return MidiEditorWindow::fileText(path, dump);
    QString text = m_traits.patchKind;
    if (const Patch slot = HandOffFile::slotOf(path); slot.isValid() && m_device)
        text += u' ' + m_device->printPatch(slot, 2);
    if (m_device) {
        // The name is read by filling a patch of this editor's type from the dump. If no patch can
        // be made, or its name is blank, the text ends without a name.
        std::unique_ptr<PatchDump> patch(m_device->createPatchDump(m_traits.patchType));
        if (patch) {
            patch->copyDump(&dump, m_device);
            const QString name = patch->name().trimmed();
            if (!name.isEmpty())
                text += QStringLiteral(" \"%1\"").arg(name);
        }
    }
    // A sentence begins with it.
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

void EditorWindow::saveToFile()
{
    if (!m_device || !m_device->isConnected())
        return;
    // Category and name; a patch without a category ("--") or an editor
    // without one proposes the name alone.
    QString name = patchName().trimmed();
    // "--:Bench" and ":Bench" both become "Bench", while a real category stays in front. The colon
    // after it is one reason why the name still goes through MakeValidFilename.
    if (name.startsWith(QLatin1String("--:")))
        name.remove(0, 3);
    else if (name.startsWith(u':'))
        name.remove(0, 1);
    name = name.trimmed();
    MakeValidFilename(name);
    // The path is asked for before the request, so cancelling the dialog costs no traffic with the
    // instrument.
    const QString path = PromptFileSave(this, m_traits.fileFilter, m_traits.saveTitle, name, QString());
    if (path.isEmpty())
        return;
    BulkDump dump;
    // A file we could not open again is worth nothing.
    if (!requestWholeEditBuffer(dump))
        return;
    if (!dump.toFile(path))
        error(this, VarArgs::format(QStringLiteral("Cannot write \"%s\"."), path), QString());
}

void EditorWindow::openFromFile()
{
    if (!m_device || !m_device->isConnected())
        return;
    openFile(PromptFileOpen(this, m_traits.fileFilter, m_traits.openTitle, QString(), QString()));
}

void EditorWindow::reportMissingBlock()
{
    warning(this, VarArgs::format(QStringLiteral("The instrument's reply lacks a part of the %s: nothing was changed."), m_traits.patchKind),
        QString());
}

// Gives true when the last request failed for a missing block and the user has been told. After
// another failure, such as a time-out, it gives false without a message, and the caller decides
// what to do.
bool EditorWindow::reportIncompleteReply()
{
    if (!m_device || m_device->lastRequestFailure() != MidiDevice::IncompleteReply)
        return false;
    reportMissingBlock();
    return true;
}

// The same distinction as in reportIncompleteReply, but as a text for callers that show the
// message themselves.
QString EditorWindow::requestFailedText(const QString& kind) const
{
    if (m_device && m_device->lastRequestFailure() == MidiDevice::IncompleteReply)
        return VarArgs::format(QStringLiteral("The instrument's reply lacks a part of the %s: nothing was changed."), kind);
    return QStringLiteral("Time out!");
}

// Two checks are needed: the request itself can fail, and one that succeeds can still bring fewer
// blocks than a whole patch has. A time-out gives false without a message from here.
bool EditorWindow::requestWholeEditBuffer(BulkDump& dump)
{
    if (!requestEditBuffer(dump)) {
        reportIncompleteReply();
        return false;
    }
    if (!isComplete(dump)) {
        reportMissingBlock();
        return false;
    }
    return true;
}

// The clipboard is written by copyFrom alone, which takes all the blocks or none: after any
// failure the earlier copy can still be pasted.
bool EditorWindow::copyBlocks(BlockClipboard& clipboard, const QList<unsigned int>& addresses, int timeout, bool waitCursor)
{
    BulkDump dump;
    if (!requestEditBuffer(dump, timeout, waitCursor)) {
        reportIncompleteReply();
        return false;
    }
    if (!clipboard.copyFrom(dump, addresses)) {
        reportMissingBlock();
        return false;
    }
    return true;
}

// An empty clipboard or a missing Motif ends as RequestFailed before anything is requested.
// Otherwise the edit buffer is read first: it shows whether the target blocks exist, and the
// transmission works from it.
EditorWindow::BlockResult EditorWindow::pasteBlocks(BlockClipboard& clipboard, const QList<unsigned int>& target, int timeout)
{
    Motif* m = motif();
    if (!m || clipboard.isEmpty())
        return RequestFailed;
    BulkDump dump;
    bool received;
    {
        // The inner scope takes the wait cursor away before a warning may open.
        WaitCursor busy;
        received = requestEditBuffer(dump, timeout);
    }
    if (!received)
        return reportIncompleteReply() ? BlockMissing : RequestFailed;
    for (unsigned int a : target)
        if (!dump.getSysex(a)) {
            reportMissingBlock();
            return BlockMissing;
        }
    WaitCursor busy;
    // The clipboard's blocks themselves get the new addresses, so position() names the place of
    // this paste from now on, no longer the place of the copy.
    clipboard.readdress(target);
    m->bulkTransmitAltered(&dump, clipboard.data(), clipboard.size());
    return BlocksSent;
}

EditorWindow::BlockResult EditorWindow::swapBlocks(BlockClipboard& clipboard, BlockClipboard& swapBuffer, const QList<unsigned int>& target,
    const QList<unsigned int>& source, int timeout, const SwapAdjust& adjust)
{
    Motif* m = motif();
    if (!m || clipboard.isEmpty())
        return RequestFailed;
    // Held by a pointer so that it can be dropped before a warning is shown.
    auto busy = std::make_unique<WaitCursor>();
    BulkDump dump;
    if (!requestEditBuffer(dump, timeout)) {
        busy.reset();
        return reportIncompleteReply() ? BlockMissing : RequestFailed;
    }
    // Both ends must be there, or the swap would lose one of them.
    bool complete = true;
    // swapMessages looks up the target blocks but not the source ones, so the source is checked
    // here as well.
    for (unsigned int a : source + target)
        complete = complete && dump.getSysex(a);
    std::vector<MotifSysex> list;
    if (!complete || !clipboard.swapMessages(dump, target, source, swapBuffer, list)) {
        busy.reset();
        reportMissingBlock();
        return BlockMissing;
    }
    // The caller may change the messages before they go out. They alternate, clipboard block then
    // former target block, so a swap of 2 blocks has 4 messages, with the former target blocks at
    // 1 and 3.
    if (adjust)
        adjust(list);
    m->bulkTransmitAltered(&dump, list.data(), int(list.size()));
    return BlocksSent;
}

// Holds the dump against the initial patch of the same type: each address found there must be in
// the dump too. If the initial patch has blocks A, B and C, a dump of A and C fails and one of A,
// B, C and D passes. Without a Motif, or for a type not listed, there is nothing to compare with
// and more than two blocks are enough.
bool EditorWindow::isComplete(const BulkDump& dump) const
{
    const Motif* m = motif();
    if (!m)
        return dump.count() > 2;
    const BulkDump* initial = nullptr;
    switch (m_traits.patchType) {
    case 0: initial = &m->voiceInit(); break;
    case 1: initial = &m->drumInit(); break;
    case 3: initial = &m->performanceInit(); break;
    case 4: initial = &m->mixInit(); break;
    case 5: initial = &m->masterInit(); break;
    default: break;
    }
    if (!initial)
        return dump.count() > 2;
    for (int i = 0; i < initial->count(); ++i)
        if (!dump.getSysex(initial->at(i)->address()))
            return false;
    return true;
}

// Gives the zero-based page, or -1 for a panel that is not among the tabs. With pagesByTitle the
// number in the title counts instead of the tab's position: title "3" gives page 2, and a number
// outside 1 to the panel count gives -1.
int EditorWindow::pageOf(AbstractPanel* panel) const
{
    const int i = panel ? m_tabs.indexOf(panel) : -1;
    if (i < 0 || !m_traits.pagesByTitle)
        return i;
    const int number = StringToInt(panel->title(), false, 0);
    return number >= 1 && number <= m_tabs.panelCount() ? number - 1 : -1;
}

void EditorWindow::onMessage(int id, const QVariant& a, const QVariant& b)
{
    // After a page's menu has closed the message still goes on to the base class. For a panel that
    // is no page it does so if the traits allow it.
    if (id == PanelContextMenuMessage) {
        const int page = pageOf(AbstractPanel::fromVariant(a));
        if (page >= 0)
            showPageMenu(page);
        else if (!m_traits.otherPanelMenusReachBase)
            return;
    }
    MidiEditorWindow::onMessage(id, a, b);
}

// The menu borrows the window's own actions, so the usual command handling applies. Their texts,
// and where the traits ask for it their shortcuts, are changed while the menu is open and put back
// once exec returns; leaving early in between would keep the short texts in the main menu.
void EditorWindow::showPageMenu(int page)
{
    const int copy = m_traits.firstPageCommand + page;
    const QList<QAction*> actions = {command(copy), command(copy + PasteOffset), command(copy + SwapOffset)};
    static const char* const shortTexts[3] = {"Copy", "Paste", "Swap"};
    const QKeySequence keys[3] = {QKeySequence(QKeySequence::Copy), QKeySequence(QKeySequence::Paste), QKeySequence(QStringLiteral("Ctrl+B"))};
    QMenu menu;
    QStringList kept;
    for (int i = 0; i < 3; ++i) {
        QAction* action = actions.at(i);
        if (!action)
            continue;
        kept << action->text();
        action->setText(QString::fromLatin1(shortTexts[i]));
        if (m_traits.pageMenuKeys)
            action->setShortcut(keys[i]);
        menu.addAction(action);
    }
    menu.exec(QCursor::pos());
    // kept has no entry for a missing action, so it needs its own index: without a Paste action,
    // Swap is the third action but its text is entry 1.
    int k = 0;
    for (QAction* action : actions) {
        if (!action)
            continue;
        action->setText(kept.at(k++));
        // Cleared rather than restored: with these keys left on, the actions of several pages
        // would claim the same shortcut.
        if (m_traits.pageMenuKeys)
            action->setShortcut(QKeySequence());
    }
}

void EditorWindow::onCommand(int id)
{
    const EditorTraits::FileCommands& f = m_traits.fileCommands;
    // A negative id is dropped before the comparisons, so a command that the traits give a
    // negative id cannot match.
    if (id < 0)
        return;
    if (id == f.open)
        openFromFile();
    else if (id == f.save)
        saveToFile();
    else if (id == f.receive)
        MidiReceive();
    else if (id == f.store)
        storePatch(selectedPatch());
    else if (id == f.storeTo)
        storePatch(Patch());
    else if (id == f.exit)
        close();
    else if (id == f.initialize) {
        // The initialised patch exists in the instrument, not in the window, so it is read back
        // afterwards. The inner scope ends the wait cursor first, because the receive may have to
        // ask a question.
        if (m_device && m_device->isConnected()) {
            {
                WaitCursor busy;
                if (m_traits.initialise)
                    m_traits.initialise(motif());
            }
            MidiReceive();
        }
    } else if (!effectCommand(id) && !editorCommand(id))
        sharedCommand(id);
}

void EditorWindow::createSharedCommands()
{
    const EditorTraits::SharedCommands& c = m_traits.sharedCommands;
    createEditorCommands(c.copySysex, c.system, c.keyboard, c.midiSetup, c.autoconnect, c.appearance, c.about, c.manual);
    for (const EditorTraits::ReadBanks& r : m_traits.readBanks)
        createCommand(r.command, r.text);
}

void EditorWindow::sharedCommand(int id)
{
    const EditorTraits& t = m_traits;
    const EditorTraits::SharedCommands& c = t.sharedCommands;
    if (id == c.copySysex)
        copySysexToClipboard();
    else if (id == c.system)
        PanelDlg::DoPanel(this, this, t.systemSection, 114, m_device);
    else if (id == c.keyboard)
        showKeyboard();
    else if (id == c.midiSetup)
        showMidiSetup();
    else if (id == c.autoconnect)
        autoConnect();
    else if (id == c.appearance) {
        if (m_colors.setup(nullptr))
            updateStyleSheets();
    } else if (id == c.about)
        Application::about(t.aboutPicture, this);
    else if (id == c.manual)
        OpenManual(this, VarArgs::format(t.manual, QCoreApplication::applicationDirPath()));
    else
        for (const EditorTraits::ReadBanks& r : t.readBanks)
            if (r.command == id) {
                // The same bank set serves the dialog and the receive, so the banks picked are
                // read against the set they were picked from.
                const BankSet set(m_device, r.bankSet);
                receiveBanks(set, BankSelectDlg::getBanks(set, r.title, r.prompt, this), r.names);
                return;
            }
}

// Must be called before buildWindow, which creates the commands from this list and disables their
// pastes. The clipboard has to outlive these commands, and several blocks may share one so that a
// copy from one can be pasted to another.
void EditorWindow::addEffectBlock(int copyCommand, const QString& text, unsigned int address, BlockClipboard* clipboard, int copyTimeout,
    int pasteTimeout)
{
    m_effects.append({copyCommand, text, address, clipboard, copyTimeout, pasteTimeout});
}

void EditorWindow::createClipboardCommands()
{
    // Command ids count the pages from 0 and the texts from 1: the first page's text gets 1. An
    // empty text means that no page commands are created.
    if (!m_traits.pageCommandText.isEmpty())
        for (int i = 0; i < m_traits.pages; ++i)
            createBlockCommands(m_traits.firstPageCommand + i, VarArgs::format(m_traits.pageCommandText, i + 1), true);
    for (const EffectBlock& e : std::as_const(m_effects))
        createBlockCommands(e.copyCommand, e.text);
}

// Gives true when the id belongs to an effect block, even if the copy or paste failed, so that
// onCommand does not pass it on to the other handlers.
bool EditorWindow::effectCommand(int id)
{
    for (const EffectBlock& e : std::as_const(m_effects)) {
        if (id == e.copyCommand) {
            // A filled clipboard can be pasted to each block that shares it, so all their paste
            // commands are enabled, not just this block's.
            if (copyBlocks(*e.clipboard, {e.address}, e.copyTimeout, true))
                for (const EffectBlock& other : std::as_const(m_effects))
                    if (other.clipboard == e.clipboard)
                        enableCommands({other.copyCommand + PasteOffset});
            return true;
        }
        if (id == e.copyCommand + PasteOffset) {
            // The paste went to the instrument and the panels still show the old block, so the
            // window reads the edit buffer again.
            if (pasteBlocks(*e.clipboard, {e.address}, e.pasteTimeout) == BlocksSent)
                MidiReceive();
            return true;
        }
    }
    return false;
}

// Turns an id into a zero-based position and calls the matching function: with firstCopy 200 and
// count 8, id 203 gives copy(3) and 203 + PasteOffset gives paste(3). The copy range is tested
// first, so count must be small enough that the three ranges do not overlap. Gives false for an id
// outside them.
bool EditorWindow::positionCommand(int id, int firstCopy, int count, const std::function<void(int)>& copy,
    const std::function<void(int)>& paste, const std::function<void(int)>& swap)
{
    if (id >= firstCopy && id < firstCopy + count)
        copy(id - firstCopy);
    else if (id >= firstCopy + PasteOffset && id < firstCopy + PasteOffset + count)
        paste(id - firstCopy - PasteOffset);
    else if (id >= firstCopy + SwapOffset && id < firstCopy + SwapOffset + count)
        swap(id - firstCopy - SwapOffset);
    else
        return false;
    return true;
}

// onCommand compares with the ids in the traits' fileCommands, not with these constants, so an
// editor that uses this function needs the same values there.
void EditorWindow::createFileCommands()
{
    createCommand(OpenFromFile, QStringLiteral("&Open from File..."), QKeySequence::Open, QStringLiteral("core:open.png"));
    createCommand(SaveToFile, QStringLiteral("&Save to File..."), QKeySequence::Save, QStringLiteral("core:save.png"));
    createCommand(Receive, QStringLiteral("&Receive from Synth"), QKeySequence(Qt::Key_F5), QStringLiteral("core:receive.png"));
    createCommand(Store, QStringLiteral("Store"), QKeySequence(Qt::Key_F6), QStringLiteral("core:store.png"));
    createCommand(StoreTo, QStringLiteral("Store &to..."), QKeySequence(), QStringLiteral("core:store.png"));
    createCommand(Exit, QStringLiteral("E&xit"));
}
