/*
 * Edits the mix held in the instrument's edit buffer, by part commands, resets and mix files.
 * Operations that replace mix data send messages to the instrument first and then call
 * MidiReceive, so the panels show what it really holds. m_mixMode remembers whether song or
 * pattern mode was chosen, and m_partClipboard links copying with pasting and swapping. m_busy
 * drops commands while a load or library transfer lets events run. setFilePath keeps file path,
 * library path, title and modified flag in step, so it has to run before the companion library is
 * opened or saved.
 */
#include "Cortaly.h"
#include "Application.h"
#include "BulkDump.h"
#include "Clock.h"
#include "Helpers.h"
#include "LibraryTransfer.h"
#include "Messages.h"
#include "MidiCheckBox.h"
#include "MidiEdit.h"
#include "MidiPatchEdit.h"
#include "Motif.h"
#include "MotifDump.h"
#include "MotifSysex.h"
#include "ProgressDlg.h"
#include "Task_TransmitUserPatches.h"
#include "VarArgs.h"
#include "VoiceCopierDlg.h"
#include "WaitCursor.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QToolBar>
#include <memory>

EditorTraits Cortaly::mixTraits()
{
    EditorTraits t;
    t.patchType = Motif::Multi;
    t.editBuffer = EditBuffer;
    t.mode = -1;                  // song or pattern: the user chooses (askToSwitch)
    t.timeout = Timeout;
    t.fallbackPatch = Patch();    // no patch selector
    t.directFirstRequest = false;
    t.colorScheme = 2;
    t.layout = QStringLiteral(":/Cortaly/data/MixEditor_MO.xml");
    t.commonSection = QStringLiteral("Mix:Common");
    t.commonControlWidth = 116;
    t.tabTitle = QStringLiteral("Mixing Parts");
    t.pageSection = QStringLiteral("Mix:Part");
    t.pages = Parts;
    t.systemSection = QStringLiteral("Mix:System");
    t.patchKind = QStringLiteral("mix");
    t.setProgram(QStringLiteral("Cortaly"));
    // Mix files are the mix editor's own; Refresh receives, Reset Mix initialises; no store.
    t.fileCommands = {-1, -1, Refresh, -1, -1, Exit, ResetMix};
    t.sharedCommands = {CopySysex, SystemSettings, Keyboard, MidiSetup, Autoconnect, Appearance, About, Manual};
    // A null instrument makes this a no-op.
    t.initialise = [](Motif* m) { if (m) m->initMix(); };
    t.readBanks = {
        {ReadUserVoices, QStringLiteral("Read User &Voices..."), QStringLiteral("VOICES_USER_ALL"), QStringLiteral("Receive Voices"), QStringLiteral("Select voice banks to receive:")},
        {ReadMultis, QStringLiteral("Read M&ultis..."), QStringLiteral("MULTIS"), QStringLiteral("Receive Multis"), QStringLiteral("Select multi banks to receive:"), false},
    };
    t.pageCommandText = QStringLiteral("Part %d");
    t.firstPageCommand = CopyPart;
    t.pagesByTitle = true;
    t.pageMenuKeys = true;
    t.otherPanelMenusReachBase = true;
    return t;
}

Cortaly::Cortaly(MidiDevice* device, QWidget* parent)
    : EditorWindow(device, mixTraits(), parent), m_systemPanel(this, device),
      m_mixTemplate(QStringLiteral("Mix Files"), QStringLiteral("Mix"), QStringLiteral("mix")), m_userVoiceLibrary(device)
{
    // All this stands in the constructor's body because virtual calls made from the base
    // constructor would not reach overrides such as createMenu and layoutPanels, nor would the
    // clipboards exist yet.
    addEffectBlock(CopyReverb, QStringLiteral("&Reverb"), 0x360100, &m_reverbClipboard);
    addEffectBlock(CopyChorus, QStringLiteral("&Chorus"), 0x360200, &m_chorusClipboard);
    addEffectBlock(CopyMasterEffect, QStringLiteral("&Master"), 0x361100, &m_masterEffectClipboard);
    buildWindow();
    // Starts without a file: no library path, a clear modified flag and the bare application
    // title.
    setFilePath(QString());
}

Cortaly::~Cortaly() = default;

// Qt's resource compiler generates this function; it is declared by hand so that its address can
// be passed on below.
int qInitResources_Cortaly();

EditorProgram Cortaly::program()
{
    // The explicit return type makes the factory yield the base pointer. The window gets no
    // parent, so Qt deletes it through none: the caller has to see to its lifetime.
    return EditorProgram::named(QStringLiteral("Cortaly"), &qInitResources_Cortaly, [](MidiDevice* device) -> MidiEditorWindow* { return new Cortaly(device); });
}

void Cortaly::layoutPanels()
{
    // The client area already lies below the menu and tool bars.
    const QRect client = clientRect();
    const QPoint p(client.left() + 14, client.top() + 16);
    // Sixteen pages are wider than the 751 pixels they are given: they
    // scroll sideways in that width, under the tab row.
    m_tabs.setScrollsPages(true);
    buildPages(p, 751);
    // The connection passes no part number, because soloMuteChanged reads the switches of all
    // pages again. Pages must exist by now, and a page without one of the boxes is skipped.
    for (int i = 0; i < m_tabs.panelCount(); ++i)
        for (const char* title : {"M", "S"})
            if (MidiCheckBox* check = page(i)->getCheckBox(QString::fromLatin1(title)))
                connect(check, &MidiCtrl::valueChanged, this, [this] { soloMuteChanged(); });
    const QRect parts = m_tabs.geometry();

    // The common column stands right of the parts, never over them.
    const int x = qMax(p.x() + 763, parts.right() + 13);
    // Both terms of x leave a gap of 12 pixels: parts that start at p.x() and are 751 wide have
    // right() at p.x() + 750, and 13 more gives p.x() + 763. Wider parts push the column further
    // right.
    m_common.init(this, QPoint(x, p.y()), true);
    m_common.setControlWidth(traits().commonControlWidth);
    m_common.loadSection(traits().commonSection, -1, QString());
    // The size is read only after loadSection has filled the panel, since the system panel is
    // placed 12 pixels below its lower edge.
    const int wc = m_common.geometry().width();
    const int hc = m_common.geometry().height();
    m_systemPanel.init(this, QPoint(x, p.y() + hc + 12), true);
    m_systemPanel.setMargins(-1, -1, -1, 9);
    m_systemPanel.setControlWidth(traits().commonControlWidth);
    m_systemPanel.loadSection(QStringLiteral("Mix:System1"), -1, QString());

    addPanel(&m_common);
    addPanel(&m_systemPanel);
    addPanel(&m_tabs);

    // QRect::right() is the last pixel inside the rectangle, so one is added to get an edge
    // comparable with x + wc. The 14 pixels match the left margin.
    const int width = qMax(x + wc, m_systemPanel.geometry().right() + 1) + 14;
    const int bottom = qMax(parts.bottom(), m_systemPanel.geometry().bottom()) + 1;
    // The fixed window height has to include the status bar, or the bar would cover the lower end
    // of the panels.
    const int statusHeight = statusBar() ? statusBar()->sizeHint().height() : 0;
    setFixedSize(width, bottom + 16 + statusHeight);
}

// --- Commands, menus, tool bar -------------------------------------------------------

void Cortaly::createCommands()
{
    createCommand(New, QStringLiteral("&New..."), QKeySequence::New, QStringLiteral("core:gnu/cc-new2.png"));
    createCommand(Open, QStringLiteral("&Open..."), QKeySequence::Open, QStringLiteral("core:gnu/cc-open2.png"));
    createCommand(Save, QStringLiteral("&Save"), QKeySequence::Save, QStringLiteral("core:save2.png"));
    createCommand(SaveAs, QStringLiteral("Save &As..."), QKeySequence::SaveAs);
    createCommand(Close, QStringLiteral("&Close"));
    createCommand(Exit, QStringLiteral("E&xit"));
    createCommand(Refresh, QStringLiteral("Re&fresh"), QKeySequence(Qt::Key_F5), QStringLiteral("core:receive.png"));
    createCommand(ResetMix, QStringLiteral("&Reset Mix"), "Ctrl+I", QStringLiteral(":/Cortaly/images/reset.png"));
    createCommand(GmResetMix, QStringLiteral("&GM Reset Mix"), "Ctrl+G", QStringLiteral(":/Cortaly/images/gm.png"));
    createCommand(VoiceCopier, QStringLiteral("&Voice Copier..."));
}

void Cortaly::createMenu()
{
    QMenuBar* bar = menuBar();
    QMenu* mix = bar->addMenu(QStringLiteral("&Mix"));
    // The ranges are made of command ids, so the numbers in Command decide what each menu takes
    // up. Renumbering a command can move it to another menu or out of all of them.
    addCommands(mix, New, 5);
    addSeparator(mix);
    addMRU(mix, QStringLiteral("Recent Files"));
    addSeparator(mix);
    addCommands(mix, 6, Exit);

    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    addCommands(edit, Refresh, 14);
    addSeparator(edit);
    // The range end is 66 + 16 = 82, one past the last part command, 81. Paste and swap use the
    // same range shifted by their offsets.
    QMenu* copy = addCommands(edit, QStringLiteral("&Copy"), CopyPart, CopyPart + Parts);
    addSeparator(copy);
    addCommands(copy, CopyReverb, CopyMasterEffect);
    QMenu* paste = addCommands(edit, QStringLiteral("&Paste"), CopyPart + PasteOffset, CopyPart + PasteOffset + Parts);
    addSeparator(paste);
    addCommands(paste, CopyReverb + PasteOffset, CopyMasterEffect + PasteOffset);
    addCommands(edit, QStringLiteral("&Swap"), CopyPart + SwapOffset, CopyPart + SwapOffset + Parts);
    addSeparator(edit);
    addCommands(edit, 169, CopySysex);

    addCommands(bar->addMenu(QStringLiteral("&View")), SystemSettings, Keyboard);
    QMenu* setup = bar->addMenu(QStringLiteral("&Setup"));
    addCommands(setup, MidiSetup, Appearance);
    addSeparator(setup);
    addCommand(setup, ReadUserVoices);
    addCommands(bar->addMenu(QStringLiteral("&Help")), About, Manual);
}

void Cortaly::createToolBar()
{
    QToolBar* bar = addToolBar(QStringLiteral("Main"));
    bar->setObjectName(QStringLiteral("Main"));
    setMainToolBar(bar);
    bar->setAutoFillBackground(false);
    bar->setFloatable(false);
    bar->setMovable(false);
    setToolBarSize(bar, 19, false);
    addCommand(bar, New);
    addCommand(bar, Open);
    addCommand(bar, Save);
    addSeparator(bar);
    addCommand(bar, ResetMix);
    addCommand(bar, GmResetMix);
    addSeparator(bar);
    addCommand(bar, Refresh);
    addSeparator(bar);
    addCommand(bar, MidiSetup);
}

// The test stands before the base dispatch, so shared commands such as Exit are held back too. A
// command refused here is dropped, not kept for later.
void Cortaly::onCommand(int id)
{
    // An operation that lets events run takes no second command meanwhile.
    if (m_busy)
        return;
    EditorWindow::onCommand(id);
}

// Returns true once a command is handled here. Ids outside the switch are tried as part commands
// last.
bool Cortaly::editorCommand(int id)
{
    switch (id) {
    case New: newFile(); return true;
    case Open: openFile(); return true;
    case Save: save(); return true;
    case SaveAs: saveAs(); return true;
    case Close: closeFile(); return true;
    case GmResetMix: gmReset(); return true;
    case VoiceCopier: v2p(); return true;
    default: break;
    }
    // A part is told by its distance from CopyPart: id 68 is 66 + 2 and so copies part index 2.
    return positionCommand(id, CopyPart, Parts, [this](int p) { copyPart(p); }, [this](int p) { pastePart(p); },
        [this](int p) { swapPart(p); });
}

void Cortaly::gmReset()
{
    Motif* m = motif();
    if (!m || !m->isConnected())
        return;
    {
        // The General MIDI reset ("GM System On"), paced like any message:
        // the re-read asks only once it has crossed the link.
        WaitCursor busy;
        // In this universal message 7F stands for all devices, so the reset does not depend on the
        // instrument's device number. There is nothing to wait for when sending failed.
        if (m->sendBytes(QByteArray::fromHex("F07E7F0901F7")))
            m->waitTransmit();
    }
    // The mix is read again even if the reset could not be sent, and only after the wait cursor
    // above has gone.
    MidiReceive();
}

// Lists the same three keys that keyPressEvent handles; a new part key needs an entry in both.
// Only Ctrl is tested, so further modifiers such as Shift do not prevent a match.
bool Cortaly::isWindowKey(const QKeyEvent& event) const
{
    const int key = event.key();
    return (event.modifiers() & Qt::ControlModifier) && (key == Qt::Key_C || key == Qt::Key_V || key == Qt::Key_B);
}

void Cortaly::keyPressEvent(QKeyEvent* event)
{
    // These keys call the part operations directly and bypass onCommand, so each case tests m_busy
    // itself. While busy the key is still accepted: it does nothing here and is not passed on to a
    // parent widget.
    if (event->modifiers() & Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_C:
            if (!m_busy)
                copyPart(m_currentPart);
            event->accept();
            return;
        case Qt::Key_V:
            if (!m_busy)
                pastePart(m_currentPart);
            event->accept();
            return;
        case Qt::Key_B:
            if (!m_busy)
                swapPart(m_currentPart);
            event->accept();
            return;
        default: break;
        }
    }
    MidiEditorWindow::keyPressEvent(event);
}

void Cortaly::closeEvent(QCloseEvent* event)
{
    // The busy test comes first, so no save question appears in the middle of a load or library
    // transfer.
    if (m_busy || !mayClose()) {
        event->ignore();
        return;
    }
    // Mutes and solos are released only once closing is settled, so that no part stays silenced
    // after the window has gone.
    cancelSoloMute();
    event->accept();
}

// --- Messages from the panels and the device --------------------------------------

void Cortaly::onMessage(int id, const QVariant& a, const QVariant& b)
{
    AbstractPanel* panel = AbstractPanel::fromVariant(a);
    if (id == PanelSelectedMessage && panel) {
        const int idx = panel->index();
        // The index alone is not enough: a panel outside the tabs may carry the same number as a
        // part, so the panel itself is compared.
        if (m_tabs.panel(idx) == panel) {
            if (b.toBool()) {
                m_currentPart = idx;
                // The on-screen keyboard plays the selected part; the
                // device's own receive channel stays.
                setKeyboardChannel(idx);
                // The channel is taken from the page's control, without a request to the
                // instrument. A page that lacks the control counts as having no channel.
                MidiEdit* channel = page(idx)->getEdit(QStringLiteral("Channel"));
                const int v = channel ? channel->value() : -1;
                // "off" (127) and an unknown channel are no channel.
                m_auxChannel = v >= 0 && v <= 15 ? v : -1;
            } else {
                // Only the channel is dropped on deselection; m_currentPart stays, so the part
                // keys and nextPanel still have a part to work on.
                m_auxChannel = -1;
            }
        }
    }
    EditorWindow::onMessage(id, a, b);
}

void Cortaly::OnSysex(Sysex* message, MidiSource source)
{
    // Only data from the instrument for the edit buffer can mark the mix as changed, and only
    // while a path or "Untitled" is set. newFile and openFile clear the path before they read the
    // mix again, so those replies do not count as edits.
    if (message && source == MidiSourceInstrument && message->hasData() && !m_filePath.isEmpty() && isForEditBuffer(message, source)) {
        const unsigned int high = message->address() >> 16;
        // The upper bits select the block group: part index 2 at 0x370200 gives 0x37 and reverb at
        // 0x360100 gives 0x36, both within the range.
        if (high >= 0x36 && high <= 0x39)
            setWindowModified(true);
    }
    MidiEditorWindow::OnSysex(message, source);
}

void Cortaly::OnPatchChange(Patch patch, MidiSource source)
{
    MidiEditorWindow::OnPatchChange(patch, source);
}

int Cortaly::nextPanel(bool forward)
{
    // The panel stepped to shows the current part.
    const int i = EditorWindow::nextPanel(forward);
    // A negative index means that no panel was stepped to.
    if (i >= 0)
        panels().at(i)->setCurrent(m_currentPart);
    return i;
}

void Cortaly::onBanksReceived()
{
    updatePatchEdits();
    // While no mode has been chosen there is none to set. Otherwise the instrument is put into the
    // chosen one after a pause of three seconds.
    if (m_mixMode != -1) {
        Sleep(3000);
        if (Motif* m = motif())
            m->setMode(m_mixMode);
    }
}

// --- Receive ----------------------------------------------------------------------------

void Cortaly::MidiReceive()
{
    // The system panel is read again also when the mix did not come.
    if (receiveEditBuffer() < NotReceived)
        return;
    // The window waits for the instrument here too.
    WaitCursor busy;
    // Reached for NotReceived and any result ranked after it; lower results have already returned
    // above. The order of that enumeration therefore matters here.
    m_systemPanel.MidiReceive();
    Sleep(500);
}

bool Cortaly::askToSwitch()
{
    // The first call lets the user pick song or pattern and switches at once, without a second
    // question. Later calls find m_mixMode set and only ask whether to switch to that mode.
    if (m_mixMode == -1) {
        // The choice is the question.
        if (!songOrPattern())
            return false;
        if (Motif* m = motif())
            m->setMode(m_mixMode);
        return true;
    }
    const QString mode = motif() ? motif()->modeName(m_mixMode) : QString();
    return switchMode(m_mixMode, VarArgs::format(QStringLiteral("Do you want to switch to %s mode?"), mode));
}

bool Cortaly::songOrPattern()
{
    // The answer is the text of the chosen button, so the labels and the comparisons below must
    // stay alike.
    const QString r = choice(this, QStringLiteral("Select which mode you want to work with."), QStringLiteral("Mix Mode Needed"),
        QStringLiteral("Song"), QStringLiteral("Pattern"));
    if (r == QLatin1String("Song"))
        m_mixMode = Motif::SongMode;
    else if (r == QLatin1String("Pattern"))
        m_mixMode = Motif::PatternMode;
    // Cancelling leaves m_mixMode as it was: false on the first choice, but true if a mode had
    // been chosen before.
    return m_mixMode != -1;
}

// --- Parts ---------------------------------------------------------------------------

int Cortaly::partChannel(int p)
{
    if (!m_device)
        return -1;
    // Asks the instrument itself, not the panel. The channel is byte 3 of a part's block, so part
    // index 2 is asked for at 0x370203.
    const int v = m_device->syncParamRequest(MidiParam(partAddress(p) + 3, 1, false, false), Motif::ParamRequestTimeout);
    // Anything outside 0 to 127, such as a failed request, becomes -1.
    return v >= 0 && v <= 0x7F ? v : -1;
}

void Cortaly::keepChannel(MotifSysex& block, int p)
{
    // Offset 3 in the block's data is the byte that partChannel reads by address. If the
    // instrument gives no answer, the block goes on with the channel it already carries.
    const int channel = partChannel(p);
    if (channel != -1)
        block.setDataAt(3, channel);
}

void Cortaly::copyPart(int p)
{
    // copyBlocks stands last, so nothing is requested for a part out of range. If it fails, the
    // paste and swap commands are left as they are.
    if (p < 0 || p >= Parts || !copyBlocks(m_partClipboard, {partAddress(p)}))
        return;
    enableCommands(pasteAndSwapCommands(CopyPart, Parts));
}

void Cortaly::pastePart(int p)
{
    Motif* m = motif();
    // Nothing copied yet: nothing to paste.
    if (!m || p < 0 || p >= Parts || m_partClipboard.isEmpty())
        return;
    // Declared outside the block so that the result outlives the wait cursor, which is gone before
    // the re-read or the failure report.
    bool sent;
    {
        WaitCursor busy;
        // The clipboard's block is aimed at the target, for part index 4 at 0x370400. The channel
        // then goes into the local block that is sent, not into the clipboard's.
        m_partClipboard.readdress({partAddress(p)});
        MotifSysex copy = m_partClipboard.block(0);
        // The target part keeps its own receive channel.
        keepChannel(copy, p);
        sent = m->bulkTransmitAltered(EditBuffer, &copy, Timeout);
    }
    if (sent)
        MidiReceive();
    else
        reportIncompleteReply();
}

void Cortaly::swapPart(int t)
{
    // The source is the part last copied. With no valid source the range test below ends the swap
    // before anything is requested.
    const int s = m_partClipboard.position();
    if (t < 0 || t >= Parts || s < 0 || s >= Parts)
        return;
    // Each part keeps its own receive channel.
    const auto channels = [&](std::vector<MotifSysex>& list) {
        // Relies on list[0] being bound for the target and list[1] for the source. With part index
        // 2 copied and 5 as target, list[0] takes the channel of part 5 and list[1] that of part
        // 2.
        keepChannel(list[0], t);
        keepChannel(list[1], s);
    };
    // The mix is read again only if both blocks went out; any other result leaves the panels
    // alone.
    if (swapBlocks(m_partClipboard, m_swapBuffer, {partAddress(t)}, {partAddress(s)}, Timeout, channels) == BlocksSent)
        MidiReceive();
}

void Cortaly::soloMuteChanged()
{
    if (!m_device)
        return;
    // All parts are reported whichever switch changed, because one solo decides whether the other
    // parts may sound. A missing box counts as off.
    for (int p = 0; p < m_tabs.panelCount(); ++p) {
        MidiCheckBox* mute = page(p)->getCheckBox(QStringLiteral("M"));
        MidiCheckBox* solo = page(p)->getCheckBox(QStringLiteral("S"));
        m_device->setPartSwitches(p, mute && mute->isChecked(), solo && solo->isChecked());
    }
}

bool Cortaly::isSilenced(int p) const
{
    return m_device && m_device->mixPart(p).silenced;
}

void Cortaly::cancelSoloMute()
{
    // The device lets go of its silenced parts first, then the boxes are cleared to match.
    if (m_device)
        m_device->cancelSoloMute();
    for (int p = 0; p < m_tabs.panelCount(); ++p)
        for (const char* title : {"M", "S"})
            if (MidiCheckBox* check = page(p)->getCheckBox(QString::fromLatin1(title)))
                check->setValue(0);
}

void Cortaly::v2p()
{
    // Runs before the dialog, so the switches are off afterwards even if the user cancels it.
    cancelSoloMute();
    Motif* m = motif();
    VoiceCopierInfo info;
    if (!m || !GetVoiceCopierInfo(info, 3, m_device, this))
        return;
    ProgressDlg progress(QStringLiteral("Voice Copier"), 2, this);
    progress.message(QStringLiteral("Requesting voice..."));
    BulkDump dump;
    const int code = m->getBulkControl(info.voice);
    // A voice without a bulk code is not requested at all. Either failure returns before anything
    // is written to the mix.
    if (code == -1 || !m->syncBulkRequest(unsigned(code), dump, Timeout)) {
        progress.abort(code == -1 ? QStringLiteral("Time out!") : requestFailedText(QStringLiteral("voice")));
        return;
    }
    progress.step();
    progress.message(QStringLiteral("Copying voice..."));
    // An empty reply copies nothing, yet the mix is still read again.
    if (dump.count() > 0)
        m->CopyVoiceES(&dump, &info, 3);
    MidiReceive();
    // The second of the two steps the dialog was created with, counted once the re-read is done.
    progress.step();
}

Patch Cortaly::partPatch(int p) const
{
    // A missing page or voice control gives a default Patch. openFile takes an invalid patch for
    // part 0 as a sign that the mix has not been read.
    Panel* part = page(p);
    MidiPatchEdit* voice = part ? part->getPatchEdit(QStringLiteral("Voice")) : nullptr;
    return voice ? voice->patch() : Patch();
}

void Cortaly::reselectVoices()
{
    // Selects the voice each part already has. The user voice task calls this after sending, since
    // a part may be using a slot whose contents have just been replaced.
    for (int p = 0; p < m_tabs.panelCount(); ++p)
        if (MidiPatchEdit* voice = page(p)->getPatchEdit(QStringLiteral("Voice")))
            voice->changePatch(voice->patch(), false);
}

// --- Mix files ----------------------------------------------------------------------------

void Cortaly::setFilePath(const QString& path)
{
    // A valid mix path is made absolute and gets a library beside it: "Live.mix" leads to
    // "Live.all". Any other text, such as "Untitled", only serves as a title and has no library.
    m_filePath = path;
    QString name;
    if (m_mixTemplate.isFileValid(path)) {
        const QFileInfo info(path);
        m_filePath = info.absoluteFilePath();
        // The absolute path: a relative one would not be found from another folder.
        storeMRU(m_filePath);
        name = info.fileName();
        m_libraryPath = ChangeExtension(m_filePath, QStringLiteral("all"));
    } else {
        name = path;
        m_libraryPath.clear();
    }
    // Each call clears the flag, so the path must be set after the mix has been sent or saved, not
    // before.
    setWindowModified(false);
    // Qt shows the [*] placeholder as an asterisk while the window is modified and hides it
    // otherwise.
    setWindowTitle(name.isEmpty() ? Application::title() : VarArgs::format(QStringLiteral("%s - [%s[*]]"), Application::title(), name));
}

bool Cortaly::saveFile(const QString& path)
{
    // Whether the file could be written, without touching one that exists.
    const QFileInfo info(path);
    const QFileInfo folder(info.absolutePath());
    // An existing target must be a writable file and not a folder; for a new one its folder must
    // exist and be writable.
    if (path.isEmpty() || (info.exists() ? !info.isWritable() || info.isDir() : !folder.isDir() || !folder.isWritable())) {
        error(this, VarArgs::format(QStringLiteral("Cannot save file\n\n%s"), GetCompactPath(path, -1)), QString());
        // saveAs calls saveFile again with the new path, so the question repeats until a path
        // passes the test or the user cancels.
        return saveAs();
    }
    // Lifted before the request, so that the file does not store parts as silenced by a mute or
    // solo.
    cancelSoloMute();
    BulkDump dump;
    QString why;
    // The dump must pass the same acceptsFile test that openFile applies. The old file is still
    // untouched if this fails.
    if (!requestEditBuffer(dump, -1, true) || !acceptsFile(dump, why)) {
        error(this, QStringLiteral("Could not receive data to save"), QString());
        return false;
    }
    if (!dump.toFile(path)) {
        error(this, VarArgs::format(QStringLiteral("Cannot save file\n\n%s"), GetCompactPath(path, -1)), QString());
        return false;
    }
    // Must come before saveLibrary, which writes to the library path set here. The result stays
    // true if the library fails, as saveLibrary reports its own errors.
    setFilePath(path);
    saveLibrary();
    return true;
}

bool Cortaly::saveAs()
{
    const QString path = m_mixTemplate.saveFile(this, m_filePath, QStringLiteral("MixFolder"));
    // Cancelling counts as not saved, which makes mayClose refuse and keeps the mix open.
    if (path.isEmpty())
        return false;
    return saveFile(path);
}

bool Cortaly::save()
{
    if (m_mixTemplate.isFileValid(m_filePath))
        return saveFile(m_filePath);
    return saveAs();
}

bool Cortaly::mayClose()
{
    // Without a path, or without changes since it was set, no question is asked.
    if (m_filePath.isEmpty() || !isWindowModified())
        return true;
    switch (promptSave(this, m_filePath, QString())) {
    // The outcome of saving decides: if it fails or is cancelled, the caller must not go on and
    // lose the changes.
    case 2: return save();
    case 3: return true;
    case 0: return false;
    default: return true;
    }
}

void Cortaly::closeFile()
{
    // Only the name is given up; the mix in the instrument and on the panels stays.
    if (mayClose())
        setFilePath(QString());
}

void Cortaly::newFile()
{
    if (!mayClose())
        return;
    {
        WaitCursor busy;
        // The path goes first, so that OnSysex does not mark the old file as changed by the
        // messages that follow.
        setFilePath(QString());
        if (Motif* m = motif(); m && m->isConnected())
            m->initMix();
    }
    MidiReceive();
    // Set after the re-read. A non-empty name lets OnSysex note later edits, and without it
    // mayClose would give up a new mix without asking.
    setFilePath(QStringLiteral("Untitled"));
    newLibrary();
}

void Cortaly::openFile()
{
    if (!mayClose())
        return;
    const QString path = m_mixTemplate.openFile(this, QString(), QStringLiteral("MixFolder"));
    // Cancelling the file dialog returns before the modified flag is cleared, so unsaved changes
    // are still known.
    if (path.isEmpty())
        return;
    // The question was asked: the mix on screen may be replaced.
    setWindowModified(false);
    openFile(path);
}

void Cortaly::openFile(const QString& path)
{
    // This overload can be called without passing onCommand, so it tests m_busy itself.
    if (m_busy || path.isEmpty())
        return;
    Motif* m = motif();
    if (!m || !m->isConnected()) {
        warning(this, VarArgs::format(QStringLiteral("\"%s\" was not opened: the instrument is not connected."), QFileInfo(path).fileName()),
            QString());
        return;
    }
    // A file handed over at start comes before the mix was read.
    if (!partPatch(0).isValid())
        MidiReceive();
    // Tested again after the attempt to read; without a readable mix nothing is sent.
    if (!partPatch(0).isValid()) {
        warning(this, VarArgs::format(QStringLiteral("\"%s\" was not opened: the instrument's mix could not be read."), QFileInfo(path).fileName()),
            QString());
        return;
    }
    const QString compact = GetCompactPath(path, -1);
    if (!QFileInfo::exists(path)) {
        error(this, VarArgs::format(QStringLiteral("File not found\n\n%s"), compact), QString());
        // setFilePath enters absolute paths in the recent list, while the caller may hold a
        // relative one, so both spellings are removed.
        removeMRU(path);
        removeMRU(QFileInfo(path).absoluteFilePath());
        return;
    }
    if (!mayClose())
        return;
    BulkDump dump;
    {
        // Set before processEvents, which could otherwise start a second command. The rollback
        // also clears it on the early returns, and the block ends before the mix is read again.
        const QScopedValueRollback busy(m_busy, true);
        QCoreApplication::processEvents();
        QFile test(path);
        if (!test.open(QIODevice::ReadOnly)) {
            error(this, VarArgs::format(QStringLiteral("Cannot open file\n\n%s"), compact), QString());
            return;
        }
        test.close();
        // A damaged file, or one that holds more than a mix, sends nothing.
        QString why;
        if (!dump.fromFile(path, m_device))
            why = dump.errorString();
        else if (!acceptsFile(dump, why))
            dump.clear();
        // An empty dump stops the load here, before the current path is dropped or a message is
        // sent.
        if (dump.isEmpty()) {
            error(this, VarArgs::format(QStringLiteral("Cannot open file\n\n%s\n\n%s"), compact, why), QString());
            return;
        }
        setFilePath(QString());
        ProgressDlg progress(QStringLiteral("Load File"), dump.count(), this);
        progress.message(VarArgs::format(QStringLiteral("Loading %s..."), compact));
        m->resetMixVoices();
        for (int i = 0; i < dump.count(); ++i) {
            m->sendSysex(dump.at(i));
            // Each message has to cross the link before the next is sent, so the progress steps
            // follow the real transfer and the re-read does not overtake it.
            m->waitTransmit();
            progress.step();
        }
    }
    MidiReceive();
    // The path is set after the re-read, which leaves the flag clear, and before openLibrary,
    // which needs the library path.
    setFilePath(path);
    openLibrary();
}

void Cortaly::newLibrary()
{
    m_userVoiceLibrary.clear();
}

void Cortaly::openLibrary()
{
    // A mix without a companion library is no error. The library is still emptied, so that no
    // voices of an earlier mix remain in it.
    if (m_libraryPath.isEmpty() || !QFileInfo::exists(m_libraryPath)) {
        newLibrary();
        return;
    }
    if (!m_userVoiceLibrary.loadFile(m_libraryPath)) {
        // A damaged library offers nothing: no voice of it is sent.
        error(this,
            VarArgs::format(QStringLiteral("Cannot open file\n\n%s\n\n%s"), GetCompactPath(m_libraryPath, -1), m_userVoiceLibrary.errorText()),
            QString());
        newLibrary();
        return;
    }
    const BankSet set(m_device, QStringLiteral("VOICES_USER_ALL"));
    const int n = m_userVoiceLibrary.countNonEmptyPatches(set);
    if (n == 0)
        return;
    if (!okCancel(this,
            VarArgs::format(QStringLiteral("'%s' contains User Voices.\n\nDo you want to load them now?"), QFileInfo(m_filePath).fileName()),
            QStringLiteral("Load User Voices")))
        return;
    // The task looks after its own deletion through autoDelete, so it is made with new and not
    // deleted here. n gives it the number of patches as its steps.
    auto* task = new Task_TransmitUserPatches(&m_userVoiceLibrary, set, this);
    task->autoDelete();
    const QScopedValueRollback busy(m_busy, true);
    task->start(QStringLiteral("Load User Voices"), n, this);
}

void Cortaly::saveLibrary()
{
    Motif* m = motif();
    if (m_libraryPath.isEmpty() || !m)
        return;
    MixDump mix(m);
    {
        WaitCursor busy;
        // Asks for the mix once more, into a MixDump, because that type can list the user voices
        // its parts use. The mix file is already written when this fails.
        if (!m->syncBulkRequest(EditBuffer, mix, Timeout)) {
            // Without the mix the library cannot know its voices.
            if (m->lastRequestFailure() == MidiDevice::IncompleteReply)
                warning(this, requestFailedText(QStringLiteral("mix")), QString());
            else
                error(this, QStringLiteral("Could not receive data to save"), QString());
            return;
        }
    }
    UserPatchList list;
    mix.getUserPatches(&list);
    // The library holds the voices of this mix only: voices of an earlier
    // mix would be sent into the user memory when this one is opened.
    m_userVoiceLibrary.clear();
    QStringList missing;
    {
        const QScopedValueRollback busy(m_busy, true);
        for (const Patch& p : list.patches()) {
            // A patch for which the library has no slot is skipped and not reported as missing.
            PatchDump* slot = m_userVoiceLibrary.getPatchDump(p);
            if (!slot)
                continue;
            // Keeps the window responsive between requests; m_busy holds off commands and closing
            // meanwhile.
            QCoreApplication::processEvents();
            QString why;
            // The returned dump is owned here and freed after each pass. A failed request only
            // adds its reason to the list, so the remaining voices are still stored.
            std::unique_ptr<PatchDump> voice(LibraryTransfer::requestPatch(m_device, p, false, &why));
            if (voice)
                slot->copyDump(voice.get(), m_device);
            else
                missing << why;
        }
    }
    if (!m_userVoiceLibrary.storeFile(m_libraryPath)) {
        error(this,
            VarArgs::format(QStringLiteral("Cannot save file\n\n%s\n\n%s"), GetCompactPath(m_libraryPath, -1), m_userVoiceLibrary.errorText()),
            QString());
        return;
    }
    // What the library lacks will not come back when the mix is opened.
    if (!missing.isEmpty())
        warning(this,
            VarArgs::format(QStringLiteral("Not every user voice of the mix was saved in\n\n%s\n\n%s"), GetCompactPath(m_libraryPath, -1),
                missing.join(QLatin1Char('\n'))),
            QString());
}
