/*
 * Builds the master editor window and keeps it in step with the instrument. Incoming messages for
 * the edit buffer first set whether the zone pages are enabled and then go to the base class;
 * patch changes are filtered so that the window follows masters. Zones are copied, pasted and
 * swapped as single blocks addressed by zone number, and a paste or swap that was sent is followed
 * by a re-read, so the panels show what the instrument holds.
 */
#include "Regalt.h"
#include "AbstractPanel.h"
#include "BulkDump.h"
#include "Clock.h"
#include "MidiPatchEdit.h"
#include "MidiStringEdit.h"
#include "Motif.h"
#include "Sysex.h"
#include "VarArgs.h"

#include <QMenu>
#include <QMenuBar>

namespace {

constexpr unsigned int MasterEditBuffer = 0x7F00;

} // namespace

// Static because the result goes to the base class constructor, before this object's own members
// exist.
EditorTraits Regalt::masterTraits()
{
    EditorTraits t;
    t.patchType = Motif::Master;
    t.editBuffer = MasterEditBuffer;
    t.mode = Motif::MasterMode;
    t.modeQuestion = QStringLiteral("Do you want to switch to Master mode?");
    t.timeout = 2000;
    t.fallbackPatch = Patch();  // a second refusal leaves the selector alone
    t.directFirstRequest = false;
    t.colorScheme = 7;
    t.layout = QStringLiteral(":/Regalt/data/MasterEditor_MO.xml");
    t.selectionSection = QStringLiteral("Master:Selection");
    t.selectionControlWidth = 170;
    t.commonSection = QStringLiteral("Master:Common");
    t.commonControlWidth = 170;
    t.buttonGap = 17;
    t.tabTitle = QStringLiteral("Master Parts");
    t.pageSection = QStringLiteral("Master:Zone");
    t.pages = Zones;
    t.tabGap = 12;
    t.systemSection = QStringLiteral("Master:System");
    t.storeBankSet = QStringLiteral("MASTERS");
    t.patchKind = QStringLiteral("master");
    t.fileFilter = QStringLiteral("Master Files (*.mst);;");
    t.openTitle = QStringLiteral("Load Master");
    t.saveTitle = QStringLiteral("Save Master");
    t.setProgram(QStringLiteral("Regalt"));
    t.isOwnBank = [](Motif* m, unsigned short bank) { return m && m->isMasterBank(bank); };
    t.pageCommandText = QStringLiteral("Zone &%d");
    t.firstPageCommand = CopyZone;
    t.otherPanelMenusReachBase = true;
    t.sharedCommands = {CopySysex, SystemSettings, Keyboard, MidiSetup, Autoconnect, Appearance, About, Manual};
    t.initialise = [](Motif* m) { if (m) m->initMaster(); };
    t.readBanks = {{ReadUserBanks, QStringLiteral("&Read User Banks..."), QStringLiteral("USER_BANKS"), QStringLiteral("Receive User Banks"),
                    QStringLiteral("Select user banks to receive:")}};
    return t;
}

Regalt::Regalt(MidiDevice* device, QWidget* parent) : EditorWindow(device, masterTraits(), parent)
{
    buildWindow();
}

Regalt::~Regalt() = default;

void Regalt::createCommands()
{
    createFileCommands();
    createCommand(Initialize, QStringLiteral("&Initialize Master"), "Ctrl+I", QStringLiteral("core:new.png"));
}

void Regalt::createMenu()
{
    QMenuBar* bar = menuBar();
    addCommands(bar->addMenu(QStringLiteral("&Master")), OpenFromFile, Exit);
    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    addCommand(edit, Initialize);
    edit->addSeparator();
    // The range ends at 14, one past the last zone's id of 13; the paste and swap ranges below are
    // shifted by their offsets in the same way.
    addCommands(edit, QStringLiteral("&Copy"), CopyZone, CopyZone + Zones);
    addCommands(edit, QStringLiteral("&Paste"), CopyZone + PasteOffset, CopyZone + Zones + PasteOffset);
    addCommands(edit, QStringLiteral("&Swap"), CopyZone + SwapOffset, CopyZone + Zones + SwapOffset);
    addCommands(edit, 62, CopySysex);
    addCommands(bar->addMenu(QStringLiteral("&View")), SystemSettings, Keyboard);
    addCommands(bar->addMenu(QStringLiteral("&Setup")), MidiSetup, ReadUserBanks);
    addCommands(bar->addMenu(QStringLiteral("&Help")), About, Manual);
}

// Splits an id into an action and a zone: 12 copies zone 2, 1012 pastes into it and 1512 swaps it.
bool Regalt::editorCommand(int id)
{
    return positionCommand(id, CopyZone, Zones, [this](int z) { copyZone(z); }, [this](int z) { pasteZone(z); },
        [this](int z) { swapZone(z); });
}

void Regalt::copyZone(int z)
{
    // The range is checked before zoneAddress is used, since that does no check of its own. Zone 2
    // gives 0x320200.
    if (z < 0 || z >= Zones || !copyBlocks(m_zoneClipboard, {zoneAddress(z)}))
        return;
    // Paste and swap become available for all four zones, as the copied block can go to any of
    // them.
    enableCommands(pasteAndSwapCommands(CopyZone, Zones));
}

void Regalt::pasteZone(int z)
{
    if (z < 0 || z >= Zones)
        return;
    // A paste refused by the instrument re-reads nothing.
    if (pasteBlocks(m_zoneClipboard, {zoneAddress(z)}) == BlocksSent)
        MidiReceive();
}

void Regalt::swapZone(int z)
{
    // The zone the clipboard was filled from is the other side of the swap; without a valid one
    // there is nothing to exchange.
    const int source = m_zoneClipboard.position();
    if (z < 0 || z >= Zones || source < 0 || source >= Zones)
        return;
    if (swapBlocks(m_zoneClipboard, m_swapBuffer, {zoneAddress(z)}, {zoneAddress(source)}) == BlocksSent)
        MidiReceive();
}

QString Regalt::masterName()
{
    MidiStringEdit* name = selectionPanel()->getStringEdit(QStringLiteral("Name"), 0);
    return name ? name->text().trimmed() : QString();
}

void Regalt::enableZones(Sysex* message)
{
    if (!message || !message->hasData())
        return;
    const int value = message->getParameterData(MidiParam(ZonesSwitch, 1, false, false));
    // The message does not hold the switch, so the pages keep their present state. Otherwise 1
    // enables them and other values disable them.
    if (value == -1)
        return;
    m_tabs.setEnabled(value == 1);
}

void Regalt::OnSysex(Sysex* message, MidiSource source)
{
    // Messages for other buffers must not touch the pages, as the same address there would not
    // describe the master on show.
    if (isForEditBuffer(message, source))
        enableZones(message);
    EditorWindow::OnSysex(message, source);
}

// Calls MidiEditorWindow directly and so passes over EditorWindow's handling, which would re-read
// on changes this editor ignores.
void Regalt::OnPatchChange(Patch patch, MidiSource source)
{
    // The common rule re-reads on every change from the instrument; the
    // master editor follows masters only, and never selects the shown one again.
    MidiEditorWindow::OnPatchChange(patch, source);
    Motif* m = motif();
    const bool master = patch.isValid() && m && m->isMasterBank(patch.bank());
    if (source == MidiSourceInstrument) {
        // An invalid patch from the instrument is also selected and read; a valid patch from a
        // bank that holds no masters is ignored.
        if (master || !patch.isValid()) {
            // The master the instrument changed to is shown, then read.
            selectPatch(patch);
            MidiReceive();
        }
        return;
    }
    if (!master)
        return;
    MidiPatchEdit* edit = patchEdit();
    // For changes from elsewhere, comparing the packed values keeps the shown master from being
    // selected again.
    if (!edit || edit->patch().packed() != patch.packed())
        selectPatch(patch);
}

// Refreshes the patch selectors of the common panel, since the names they show may have come with
// the banks. A selector the layout lacks is skipped.
void Regalt::onBanksReceived()
{
    for (const char* title : {"Voice", "Performance", "Multi"})
        if (MidiPatchEdit* edit = m_common.getPatchEdit(QString::fromLatin1(title), 0))
            edit->updateDisplay();
    // The wait comes before the mode change, so the instrument has three seconds after the
    // transfer before it is put back into master mode.
    Sleep(3000);
    if (Motif* m = motif())
        m->setMode(Motif::MasterMode);
}

// Generated by Qt's resource compiler for this program's resource file; the layout named in
// masterTraits is loaded from there.
int qInitResources_Regalt();

EditorProgram Regalt::program()
{
    return EditorProgram::named(QStringLiteral("Regalt"), &qInitResources_Regalt, [](MidiDevice* device) -> MidiEditorWindow* { return new Regalt(device); });
}
