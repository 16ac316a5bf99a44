/*
 * Edits the performance in the instrument's edit buffer and copies, pastes and swaps its four
 * parts. performanceTraits() describes the editor to the EditorWindow base, and the constructor
 * registers the effect blocks before it builds the window. Part commands arrive in editorCommand()
 * as ids and leave it as part indexes for the clipboard methods, which read the edit buffer again
 * after a successful send. copyVoice() asks for a voice and a part and leaves the exchange to
 * transferVoice(), which has to save the performance before leaving performance mode and restore
 * it before the copy is sent.
 */
#include "Scenara.h"
#include "VoiceCopierDlg.h"
#include "VoiceCopierInfo.h"
#include "AbstractPanel.h"
#include "BulkDump.h"
#include "Clock.h"
#include "Helpers.h"
#include "Messages.h"
#include "MidiPatchEdit.h"
#include "Motif.h"
#include "ProgressDlg.h"
#include "VarArgs.h"

#include <QMenuBar>

// Static because the constructor calls it to fill the argument of the base class, before this
// object's own members exist.
EditorTraits Scenara::performanceTraits()
{
    EditorTraits t;
    t.patchType = Motif::Performance;
    t.editBuffer = EditBuffer;
    t.mode = Motif::PerformanceMode;
    t.modeQuestion = QStringLiteral("Do you want to switch to Performance mode?");
    t.timeout = Timeout;
    // A second refusal leaves the selector as it is.
    t.fallbackPatch = Patch();
    t.directFirstRequest = false;
    t.colorScheme = 0;
    t.layout = QStringLiteral(":/Scenara/data/PerformanceEditor_MO.xml");
    t.selectionSection = QStringLiteral("Perf:Selection");
    t.commonSection = QStringLiteral("Perf:Common");
    t.commonControlWidth = 100;
    t.buttonGap = 17;
    t.tabTitle = QStringLiteral("Performance Parts");
    t.pageSection = QStringLiteral("Perf:Part");
    t.pages = Parts;
    t.tabGap = 13;
    t.systemSection = QStringLiteral("Perf:System");
    t.storeBankSet = QStringLiteral("PERFORMANCES");
    t.patchKind = QStringLiteral("performance");
    t.fileFilter = QStringLiteral("Performance Files (*.prf);;");
    t.openTitle = QStringLiteral("Load Performance");
    t.saveTitle = QStringLiteral("Save Performance");
    t.setProgram(QStringLiteral("Scenara"));
    // Without a Motif no bank counts as a performance bank.
    t.isOwnBank = [](Motif* m, unsigned short bank) { return m && m->isPerformanceBank(bank); };
    t.pageCommandText = QStringLiteral("Part &%d");
    // The part commands run on from this id: with CopyPart at 12 and four parts they take 12 to
    // 15, so no other command may use those ids.
    t.firstPageCommand = CopyPart;
    t.pagesByTitle = true;
    t.otherPanelMenusReachBase = true;
    t.sharedCommands = {CopySysex, SystemSettings, Keyboard, MidiSetup, Autoconnect, Appearance, About, Manual};
    t.initialise = [](Motif* m) { if (m) m->initPerformance(); };
    // Each row holds the command id, the menu text, the bank set, the dialog title and its prompt.
    // The two ids, 119 and 120, are neighbours so that createMenu() can add them as one range.
    t.readBanks = {
        {ReadVoices, QStringLiteral("&Voices"), QStringLiteral("VOICES_USER_ALL"), QStringLiteral("Receive Voices"), QStringLiteral("Select voice banks to receive:")},
        {ReadPerformances, QStringLiteral("&Performances"), QStringLiteral("PERFORMANCES"), QStringLiteral("Receive Performances"),
            QStringLiteral("Select performance banks to receive:")},
    };
    return t;
}

Scenara::Scenara(MidiDevice* device, QWidget* parent) : EditorWindow(device, performanceTraits(), parent)
{
    // The clipboards are passed by address; as members they are already constructed here and live
    // as long as the window. The blocks are registered before buildWindow(), which runs in this
    // body because virtual calls made during the base constructor would not reach the overrides of
    // this class.
    addEffectBlock(CopyReverb, QStringLiteral("&Reverb"), 0x300100, &m_reverbClipboard, Timeout, Timeout);
    addEffectBlock(CopyChorus, QStringLiteral("&Chorus"), 0x300200, &m_chorusClipboard, Timeout, Timeout);
    addEffectBlock(CopyMasterEffect, QStringLiteral("&Master"), 0x301100, &m_masterEffectClipboard, Timeout, Timeout);
    buildWindow();
}

Scenara::~Scenara() = default;

void Scenara::createCommands()
{
    createFileCommands();
    createCommand(Initialize, QStringLiteral("&Initialize Performance"), "Ctrl+I", QStringLiteral("core:new.png"));
    createCommand(VoiceCopier, QStringLiteral("&Voice Copier..."));
}

void Scenara::createMenu()
{
    QMenuBar* bar = menuBar();
    addCommands(bar->addMenu(QStringLiteral("&Performance")), OpenFromFile, Exit);
    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    addCommands(edit, Initialize, VoiceCopier);
    edit->addSeparator();
    // The parts and the effect blocks share the copy and paste submenus,
    // parted by the range's free id (a trailing one leaves no separator).
    QMenu* copy = addCommands(edit, QStringLiteral("&Copy"), CopyPart, CopyPart + Parts);
    addSeparator(copy);
    addCommands(copy, CopyReverb, CopyMasterEffect);
    QMenu* paste = addCommands(edit, QStringLiteral("&Paste"), CopyPart + PasteOffset, CopyPart + Parts + PasteOffset);
    addSeparator(paste);
    addCommands(paste, CopyReverb + PasteOffset, CopyMasterEffect + PasteOffset);
    // Only the parts can be swapped, so this submenu has no effect block range after 1512-1515.
    addCommands(edit, QStringLiteral("&Swap"), CopyPart + SwapOffset, CopyPart + Parts + SwapOffset);
    // Id 115 belongs to no command; starting the range there puts a separator before CopySysex,
    // which is 116.
    addCommands(edit, 115, CopySysex);
    addCommands(bar->addMenu(QStringLiteral("&View")), SystemSettings, Keyboard);
    QMenu* setup = bar->addMenu(QStringLiteral("&Setup"));
    // The range 121 to 124 runs over the free id 123, which parts Appearance from the two MIDI
    // commands.
    addCommands(setup, MidiSetup, Appearance);
    setup->addSeparator();
    addCommands(setup, QStringLiteral("&Read User Banks"), ReadVoices, ReadPerformances);
    addCommands(bar->addMenu(QStringLiteral("&Help")), About, Manual);
}

// --- Incoming MIDI -------------------------------------------------------------

void Scenara::OnSysex(Sysex* message, MidiSource source)
{
    EditorWindow::OnSysex(message, source);
}

void Scenara::OnPatchChange(Patch patch, MidiSource source)
{
    // The pattern's rule re-reads on every change from the instrument; a
    // voice or master chosen there leaves the performance alone.
    MidiEditorWindow::OnPatchChange(patch, source);
    Motif* m = motif();
    // An invalid patch passes even without a Motif. A valid one needs a Motif that counts its bank
    // among the performance banks; otherwise the selector and the edit buffer are left alone.
    const bool own = !patch.isValid() || (m && m->isPerformanceBank(patch.bank()));
    if (!own)
        return;
    // The instrument's own change is shown before it is read.
    selectPatch(patch);
    // Changes from other sources end with the selection and cause no request from here.
    if (source == MidiSourceInstrument)
        MidiReceive();
}

void Scenara::onBanksReceived()
{
    updatePatchEdits();
    // The mode switch comes after the pause, and the Motif is looked up only then, so a null
    // result at that point just skips the switch.
    Sleep(3000);
    if (Motif* m = motif())
        m->setMode(Motif::PerformanceMode);
}

// --- Panels ----------------------------------------------------------------------

int Scenara::nextPanel(bool forward)
{
    // A negative index means that there is no panel to reset; it is handed on to the caller
    // unchanged.
    const int i = EditorWindow::nextPanel(forward);
    if (i >= 0)
        panels().at(i)->setCurrent(0);
    return i;
}

// --- Parts ---------------------------------------------------------------------

void Scenara::copyPart(int p)
{
    // Parts count from zero: the third part is p = 2, and its block is 0x310000 + 2 * 0x100 =
    // 0x310200. Paste and swap become available only after a copy that succeeded.
    if (p < 0 || p >= Parts || !copyBlocks(m_partClipboard, {partBlock(p)}, Timeout, true))
        return;
    enableCommands(pasteAndSwapCommands(CopyPart, Parts));
}

void Scenara::pastePart(int p)
{
    if (p < 0 || p >= Parts)
        return;
    // Anything but BlocksSent skips the re-read, so the window keeps showing what it had.
    if (pasteBlocks(m_partClipboard, {partBlock(p)}, Timeout) == BlocksSent)
        MidiReceive();
}

void Scenara::swapPart(int p)
{
    // The source is the part the clipboard was copied from or last pasted to.
    const int source = m_partClipboard.position();
    // A clipboard position outside 0 to 3 names no part to swap with, so nothing is sent.
    if (p < 0 || p >= Parts || source < 0 || source >= Parts)
        return;
    // The target p comes first and the clipboard's part second. The swap has its own buffer beside
    // the part clipboard, as two blocks are in play at once.
    if (swapBlocks(m_partClipboard, m_swapBuffer, {partBlock(p)}, {partBlock(source)}, Timeout) == BlocksSent)
        MidiReceive();
}

// --- Effect blocks -------------------------------------------------------------

// --- Voice copier --------------------------------------------------------------

void Scenara::v2p()
{
    // Proposes the first part; the dialog can still choose another, since copyVoice() uses the
    // part found in info afterwards.
    copyVoice(0);
}

void Scenara::copyVoice(int part)
{
    VoiceCopierInfo info;
    info.part = part;
    if (!GetVoiceCopierInfo(info, 1, m_device, this))
        return;
    // The lambda holds info by reference. That works because transferVoice() calls it before
    // returning and does not keep it; a copy run later would find info gone.
    transferVoice(info.voice, info.part, [&](BulkDump& voice) {
        if (Motif* m = motif())
            m->CopyVoiceES(&voice, &info, 1);
    });
}

bool Scenara::transferVoice(Patch source, int part, const std::function<void(BulkDump& voice)>& copy)
{
    Motif* m = motif();
    if (!m)
        return false;
    // A part outside the performance would address the blocks before or
    // after the parts.
    if (part < 0 || part >= Parts) {
        // The message counts parts from one, so index 4 is reported as part 5.
        error(this, VarArgs::format(QStringLiteral("The performance has no part %d."), part + 1), QStringLiteral("Voice Copier"));
        return false;
    }
    // A negative code means that the voice has no bulk request. This is checked before anything is
    // sent, so a refusal leaves the instrument's mode and edit buffer untouched.
    const int code = m->getBulkControl(source);
    if (code < 0) {
        error(this, QStringLiteral("The voice to copy is not one the instrument can send."), QStringLiteral("Voice Copier"));
        return false;
    }

    // The three steps are saving the performance, fetching the voice and copying it; each
    // successful stage calls step() once.
    ProgressDlg progress(QStringLiteral("Voice Copier"), 3, this);
    progress.message(QStringLiteral("Saving performance..."));
    BulkDump performance;
    // The saved dump is the only copy used for the restore, so a failure here returns while the
    // instrument is still in its present mode.
    if (!m->syncBulkRequest(EditBuffer, performance, Timeout)) {
        progress.abort(requestFailedText(QStringLiteral("performance")));
        return false;
    }
    // Voice mode comes before the patch change, so that the change selects a voice and not a
    // performance.
    m->setMode(Motif::VoiceMode);
    m->patchChange(source);
    progress.step();

    progress.message(QStringLiteral("Requesting voice..."));
    BulkDump voice;
    const bool received = m->syncBulkRequest(unsigned(code), voice, VoiceTimeout);
    // The performance goes back whether or not the voice came: leaving
    // performance mode gave up what the edit buffer held.
    m->setMode(Motif::PerformanceMode);
    // Sent after the return to performance mode, because the dump belongs to that mode's edit
    // buffer, and before copy(), because a later restore would overwrite the settings just copied
    // into the part.
    performance.sendToSynth(m);
    if (!received) {
        progress.abort(requestFailedText(QStringLiteral("voice")));
        return false;
    }
    progress.step();

    // An empty voice dump or an empty copy function skips the copy itself, yet the edit buffer is
    // still read again and the result is true.
    progress.message(QStringLiteral("Copying voice..."));
    if (voice.count() > 0 && copy)
        copy(voice);
    MidiReceive();
    progress.step();
    return true;
}

// --- Dispatch ------------------------------------------------------------------

bool Scenara::editorCommand(int id)
{
    if (id == VoiceCopier) {
        v2p();
        return true;
    }
    // The base splits the id into an action and a part. For example, 14 copies part index 2, 1014
    // pastes to it (1014 - 1000 - 12 = 2) and 1514 swaps it. Its answer is returned as it is, also
    // for ids that belong to neither the parts nor the voice copier.
    return positionCommand(id, CopyPart, Parts, [this](int p) { copyPart(p); }, [this](int p) { pastePart(p); },
        [this](int p) { swapPart(p); });
}

// Qt's resource compiler generates this function. It must be declared outside any namespace to
// match, and it registers embedded files such as those addressed by ":/" paths.
int qInitResources_Scenara();

EditorProgram Scenara::program()
{
    return EditorProgram::named(QStringLiteral("Scenara"), &qInitResources_Scenara, [](MidiDevice* device) -> MidiEditorWindow* { return new Scenara(device); });
}
