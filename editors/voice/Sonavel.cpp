/*
 * Edits one voice in the instrument's voice edit buffer and copies, pastes and swaps its four
 * elements. voiceTraits() configures the EditorWindow base, and the constructor adds the effect
 * and control set blocks before building the window. An element is spread over seven bulk blocks,
 * so the clipboard methods all take their address list from elementBlocks(). Incoming edit buffer
 * messages pass through OnSysex(), which picks the matching wave list for each element before the
 * base handles them.
 */
#include "Sonavel.h"
#include "EffectParameterNames.h"
#include "MidiEdit.h"
#include "Motif.h"
#include "MotifSysex.h"
#include "WaitCursor.h"

#include <QMenuBar>

EditorTraits Sonavel::voiceTraits()
{
    EditorTraits t;
    t.patchType = 0;
    t.editBuffer = 0x0F00;
    t.mode = 0;
    t.modeQuestion = QStringLiteral("Do you want to switch to Voice mode?");
    t.timeout = 3000;
    t.fallbackPatch = Patch(static_cast<unsigned short>(0x3F08), 0);
    t.directFirstRequest = true;
    t.colorScheme = 3;
    t.layout = QStringLiteral(":/Sonavel/data/VoiceEditor_MO.xml");
    t.selectionSection = QStringLiteral("Voice:Selection");
    t.commonSection = QStringLiteral("Voice:Common");
    t.commonControlWidth = 108;
    t.buttonGap = 21;
    t.tabTitle = QStringLiteral("Voice Elements");
    t.pageSection = QStringLiteral("Voice:Elem");
    // Four is also written out in copyElement(), swapElement(), OnSysex() and editorCommand();
    // these places have to agree.
    t.pages = 4;
    t.pageCommandText = QStringLiteral("Element &%d");
    t.firstPageCommand = CopyElement;
    t.tabGap = 13;
    t.systemSection = QStringLiteral("Voice:System");
    t.storeBankSet = QStringLiteral("VOICES_USER");
    t.fileFilter = QStringLiteral("Voice Files (*.voi);;");
    t.openTitle = QStringLiteral("Load Voice");
    t.saveTitle = QStringLiteral("Save Voice");
    t.patchKind = QStringLiteral("voice");
    t.setProgram(QStringLiteral("Sonavel"));
    t.isOwnBank = [](Motif* m, unsigned short bank) { return m && m->isVoiceBank(bank); };
    t.sharedCommands = {CopySysex, SystemSettings, Keyboard, MidiSetup, Autoconnect, Appearance, About, Manual};
    // The address is the same edit buffer as t.editBuffer, so the two must change together.
    t.initialise = [](Motif* m) { if (m) m->initVoice(0x0F00); };
    t.readBanks = {{ReadUserVoices, QStringLiteral("&Read User Voices..."), QStringLiteral("VOICES_USER"), QStringLiteral("Receive Voices"), QStringLiteral("Select voice banks to receive:")}};
    return t;
}

Sonavel::Sonavel(MidiDevice* device, QWidget* parent) : EditorWindow(device, voiceTraits(), parent)
{
    addEffectBlock(CopyReverb, QStringLiteral("&Reverb"), 0x400100, &m_reverbClipboard);
    addEffectBlock(CopyChorus, QStringLiteral("&Chorus"), 0x400200, &m_chorusClipboard);
    // Either insertion effect pastes into either slot.
    addEffectBlock(CopyInsertA, QStringLiteral("Insert Effect 1"), 0x400300, &m_insertEffectClipboard);
    addEffectBlock(CopyInsertB, QStringLiteral("Insert Effect 2"), 0x400400, &m_insertEffectClipboard);
    addEffectBlock(CopyControlSets, QStringLiteral("Control &Sets"), 0x400500, &m_controlSetsClipboard);
    buildWindow();
}

Sonavel::~Sonavel() = default;

void Sonavel::createCommands()
{
    createFileCommands();
    createCommand(Initialize, QStringLiteral("&Initialize Voice"), QKeySequence(QStringLiteral("Ctrl+I")), QStringLiteral("core:new.png"));
}

void Sonavel::createMenu()
{
    QMenuBar* bar = menuBar();
    addCommands(bar->addMenu(QStringLiteral("&Voice")), OpenFromFile, Exit);
    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    // The ranges 9-10 and 11-15 end on a free id: a separator before what follows.
    addCommands(edit, Initialize, 10);
    addSeparator(edit);
    QMenu* copy = addCommands(edit, QStringLiteral("&Copy"), CopyElement, 15);
    addSeparator(copy);
    // The range 61 to 66 crosses the free id 65, which sets the control sets apart from the
    // effects.
    addCommands(copy, CopyReverb, CopyControlSets);
    QMenu* paste = addCommands(edit, QStringLiteral("&Paste"), CopyElement + PasteOffset, 15 + PasteOffset);
    addSeparator(paste);
    addCommands(paste, CopyReverb + PasteOffset, CopyControlSets + PasteOffset);
    addCommands(edit, QStringLiteral("&Swap"), CopyElement + SwapOffset, 15 + SwapOffset);
    // Id 67 is free and gives the separator before CopySysex.
    addCommands(edit, 67, CopySysex);
    addCommands(bar->addMenu(QStringLiteral("V&iew")), SystemSettings, Keyboard);
    // Runs from 71 to 77: the free ids 73 and 75 separate Appearance and ReadUserVoices from their
    // neighbours, and the trailing 77 adds nothing.
    addCommands(bar->addMenu(QStringLiteral("&Setup")), MidiSetup, 77);
    addCommands(bar->addMenu(QStringLiteral("&Help")), About, Manual);
}

void Sonavel::initDevice()
{
    if (Motif* m = motif())
        m->updateRcvChannel();
}

// Lists the blocks in the same order for every element, so the block at position k of one element
// corresponds to position k of another. Paste and swap rely on this, and the element clipboard and
// swap buffer are built for the same seven blocks.
QList<unsigned int> Sonavel::elementBlocks(int e)
{
    QList<unsigned int> a;
    for (int k = 0; k < 7; ++k)
        a << unsigned(VOICE_ELM_PART(e, k));
    return a;
}

void Sonavel::copyElement(int e)
{
    // There is no range check here: e has to be 0 to 3, as editorCommand() delivers it. A failed
    // copy leaves the paste and swap commands as they were.
    if (!copyBlocks(m_elementClipboard, elementBlocks(e)))
        return;
    enableCommands(pasteAndSwapCommands(CopyElement, 4));
}

bool Sonavel::pasteElementBuffers(BlockClipboard& blocks, int t)
{
    // Any result except BlockMissing gives true, which includes a transmit that failed part of the
    // way; the edit buffer may then have changed.
    return pasteBlocks(blocks, elementBlocks(t)) != BlockMissing;
}

void Sonavel::pasteElement(int t)
{
    // Re-read also after a failed transmit; a reply that lacked the element
    // changed nothing, and the user has been told.
    if (pasteElementBuffers(m_elementClipboard, t))
        MidiReceive();
}

void Sonavel::swapElement(int t)
{
    const int src = m_elementClipboard.position();
    // The source is where the clipboard was filled from or last pasted to; without a valid
    // position there is nothing to swap with.
    if (src < 0 || src > 3)
        return;
    // Stricter than pasting: only a complete send leads to a re-read.
    if (swapBlocks(m_elementClipboard, m_swapBuffer, elementBlocks(t), elementBlocks(src)) == BlocksSent)
        MidiReceive();
}

bool Sonavel::editorCommand(int id)
{
    // Ids map by offset: 12 copies element index 1, 1012 pastes to it, and 1512 swaps it (1512 -
    // 1500 - 11 = 1).
    return positionCommand(id, CopyElement, 4, [this](int e) { copyElement(e); }, [this](int t) { pasteElement(t); },
        [this](int t) { swapElement(t); });
}

void Sonavel::OnSysex(Sysex* message, MidiSource source)
{
    if (!message)
        return;
    // Messages for anything but the edit buffer must not switch the wave lists, so they go
    // straight to the base.
    if (!isForEditBuffer(message, source))
        return EditorWindow::OnSysex(message, source);
    for (int e = 0; e < 4; ++e) {
        // Reads the one-byte value just after the start of the element's first block. The result
        // -1 means that the message does not carry it, as when only another element was sent, and
        // that element's list stays.
        const int v = message->getParameterData(MidiParam(unsigned(VOICE_ELM_PART(e, 0)) + 1, 1, false, false));
        if (v == -1)
            continue;
        // The cast gives null for a missing page or one that is not a Panel; such an element is
        // skipped and the others are still handled.
        auto* page = dynamic_cast<Panel*>(m_tabs.panel(e));
        MidiEdit* wave = page ? page->getEdit(QStringLiteral("Wave"), 0) : nullptr;
        if (!wave)
            continue;
        // 0 selects the list "WaveList" and 1 the list "UserWaveList"; any other value keeps the
        // present list, though its items are still refreshed.
        if (v == 0)
            wave->setItems(QStringLiteral("WaveList"), 1, -1);
        else if (v == 1)
            wave->setItems(QStringLiteral("UserWaveList"), 0, -1);
        wave->refreshItems();
    }
    // The base comes last, so the lists are already switched when it handles the values of the
    // same message.
    EditorWindow::OnSysex(message, source);
}

void Sonavel::OnLoadPanel(Panel* panel)
{
    if (!panel || panel->internalName() != QLatin1String("Voice:Controllers|-1"))
        return;
    // The two addresses are those the constructor gives to insert effects 1 and 2. Their stretches
    // of the table adjoin: 16 entries from 4 end at 19, and the next stretch starts at 20.
    EffectParameterNames::changeTableTexts(m_device, QStringLiteral("CTRL_DEST"), 0x400300, QStringLiteral("InsA"), 4, 16);
    EffectParameterNames::changeTableTexts(m_device, QStringLiteral("CTRL_DEST"), 0x400400, QStringLiteral("InsB"), 20, 16);
}

int qInitResources_Sonavel();

EditorProgram Sonavel::program()
{
    // The resource function is passed as a pointer, not called here, and the window is created
    // without a parent when the factory runs.
    return EditorProgram::named(QStringLiteral("Sonavel"), &qInitResources_Sonavel, [](MidiDevice* device) -> MidiEditorWindow* { return new Sonavel(device); });
}
