/*
 * Builds the drum kit window and keeps its two key panels on one chosen key. A note from the
 * instrument or a choice on the selector sets m_pendingKey and restarts one shared timer; when it
 * expires, selectKey points the panels at the key and their values are read from the instrument.
 * m_keyBusy guards that work, because a wait inside it can let the timer fall due again. Copy,
 * paste and swap move a key as a set of five blocks, and do nothing while m_currentKey is outside
 * the key range.
 */
#include "Tambrel.h"
#include "BulkDump.h"
#include "EffectParameterNames.h"
#include "ItemList.h"
#include "MidiEdit.h"
#include "MidiMessage.h"
#include "Motif.h"
#include "MotifSysex.h"
#include "VarArgs.h"

#include <QMenuBar>
#include <QScopedValueRollback>

// Static because the constructor passes the result to the base class, before any member of this
// class exists.
EditorTraits Tambrel::drumTraits()
{
    EditorTraits t;
    t.patchType = 1;
    t.editBuffer = 0x2F00;
    t.mode = 0;
    t.modeQuestion = QStringLiteral("Do you want to switch to Voice mode?");
    t.timeout = 3500;
    t.fallbackPatch = Patch(static_cast<unsigned short>(0x3F28), 0);
    t.directFirstRequest = true;
    t.colorScheme = 6;
    t.layout = QStringLiteral(":/Tambrel/data/DrumEditor_MO.xml");
    t.selectionSection = QStringLiteral("Drum:Selection");
    t.selectionControlWidth = 140;
    t.selectionPadding = QPoint(6, 2);
    t.commonSection = QStringLiteral("Drum:Common");
    t.commonControlWidth = 104;
    t.buttonGap = 9;
    // No tab panel: the key panels stand in its place.
    t.systemSection = QStringLiteral("Drum:System");
    t.storeBankSet = QStringLiteral("DRUMS_USER");
    t.patchKind = QStringLiteral("drum kit");
    t.fileFilter = QStringLiteral("Drum Kit Files (*.drm);;");
    t.openTitle = QStringLiteral("Load Drum Kit");
    t.saveTitle = QStringLiteral("Save Drum Kit");
    t.setProgram(QStringLiteral("Tambrel"));
    t.isOwnBank = [](Motif* m, unsigned short bank) { return m && m->isDrumBank(bank); };
    t.sharedCommands = {CopySysex, SystemSettings, Keyboard, MidiSetup, Autoconnect, Appearance, About, Manual};
    t.initialise = [](Motif* m) { if (m) m->initDrumVoice(0x2F00); };
    t.readBanks = {{ReadUserDrumKits, QStringLiteral("&Read User Drum Kits..."), QStringLiteral("DRUMS_USER"), QStringLiteral("Receive Voices"), QStringLiteral("Select voice banks to receive:")}};
    return t;
}

Tambrel::Tambrel(MidiDevice* device, QWidget* parent)
    : EditorWindow(device, drumTraits(), parent), m_keySelection(this, device), m_key(this, device), m_key2(this, device),
      m_keyTimer([this] { keyTimerExpired(); }, this)
{
    addEffectBlock(CopyReverb, QStringLiteral("&Reverb"), 0x460100, &m_reverbClipboard, EffectTimeout, EffectTimeout);
    addEffectBlock(CopyChorus, QStringLiteral("&Chorus"), 0x460200, &m_chorusClipboard, EffectTimeout, EffectTimeout);
    // Either insertion effect pastes into either slot.
    addEffectBlock(CopyInsertA, QStringLiteral("Insert Effect &1"), 0x460300, &m_insertEffectClipboard, EffectTimeout, EffectTimeout);
    addEffectBlock(CopyInsertB, QStringLiteral("Insert Effect &2"), 0x460400, &m_insertEffectClipboard, EffectTimeout, EffectTimeout);
    addEffectBlock(CopyControlSets, QStringLiteral("Control &Sets"), 0x460500, &m_controlSetsClipboard, ControlSetsCopyTimeout, EffectTimeout);
    // Must come before buildKeyPanels, which places the key panels by the sizes of the selection
    // and common panels.
    buildWindow();
    buildKeyPanels();
}

Tambrel::~Tambrel()
{
    // A pending expiry would call back into the panels, so it is dropped while they still exist.
    m_keyTimer.stop();
}

// Stacks the three key panels below the panels of the base window. The selector comes first, since
// its real height decides where m_key goes, and that in turn sets the top margin of m_key2.
void Tambrel::buildKeyPanels()
{
    const QRect client = clientRect();
    const QPoint p(client.left() + 14, client.top() + 17);
    const int ws = selectionPanel()->geometry().width();
    const int hs = selectionPanel()->geometry().height();
    const int wc = m_common.geometry().width();
    const int hc = m_common.geometry().height();

    m_keySelection.init(this, QPoint(p.x(), p.y() + hs + 70), true);
    m_keySelection.setMargins(10, 5, 10, 7);
    m_keySelection.loadSection(QStringLiteral("Drum:KeySelection"), -1, QString());
    if (MidiEdit* selector = keyEdit())
        connect(selector, &MidiCtrl::valueChanged, this, &Tambrel::newKeySelected);

    // Below the key selector even when our widgets make it taller than
    // the layout's pixel offsets allow for.
    const int keyY = qMax(p.y() + hc + 35, m_keySelection.geometry().bottom() + 6);
    m_key.init(this, QPoint(p.x() + 9, keyY), false);
    m_key.setMargins(2, 2, 2, 2);
    m_key.setControlWidth(85);
    // The key panels show the key the window opens on from the start:
    // built once for it, not for no key first and again for it.
    const int opening = OpeningKey - FirstKey;
    m_key.loadSection(QStringLiteral("Drum:Key"), opening, QString());

    // m_key2 starts 12 below the common panel and m_key 35 below it, so m_key lies over the top
    // margin of m_key2. With those offsets the margin is 35 + 34 - 12 = 57; a taller selector
    // pushes m_key down and the margin grows by as much.
    const int key2Y = p.y() + hc + 12;
    m_key2.init(this, QPoint(p.x(), key2Y), true);
    m_key2.setMargins(11, qMax(55, keyY + 34 - key2Y), 11, 10);
    m_key2.setControlWidth(85);
    // As wide as the selection and common panels above it, as the other
    // editors' tab panels are.
    m_key2.setMinimumWidth(ws + 12 + wc);
    m_key2.loadSection(QStringLiteral("Drum:Key2"), opening, keyTitle(OpeningKey));
    // Keeps m_key2 behind the panels that overlap it.
    m_key2.lower();

    addPanel(&m_keySelection);
    addPanel(&m_key);
    addPanel(&m_key2);
    // Sets the width that fitKeyPanels then reads back through maximumWidth(), so this call has to
    // come first.
    setFixedSize(ws + wc + 40, hc + m_key2.geometry().height() + 68);
    fitKeyPanels();
}

// pointKeyPanels compares this text with the title on show, so the opening key must be titled here
// both when it is built and when it is selected.
QString Tambrel::keyTitle(int note)
{
    return VarArgs::format(QStringLiteral("Drum Key %s"), ItemList::noteName(note));
}

// A fixed size makes maximumWidth() the present width, so the window can widen for a key but does
// not narrow again. The height follows m_key2 both ways.
void Tambrel::fitKeyPanels()
{
    // The key panels grow when a key's controls come: the window follows,
    // by the same rule as at construction.
    setFixedSize(qMax(maximumWidth(), m_key2.geometry().right() + 15), m_common.geometry().height() + m_key2.geometry().height() + 68);
}

void Tambrel::createCommands()
{
    createFileCommands();
    createCommand(Initialize, QStringLiteral("&Initialize Drum Kit"), QKeySequence(), QStringLiteral("core:new.png"));
    createCommand(CopyKey, QStringLiteral("Copy Key"), QKeySequence::Copy);
    createCommand(PasteKey, QStringLiteral("Paste Key"), QKeySequence::Paste);
    createCommand(SwapKey, QStringLiteral("Swap Key"), QKeySequence(tr("Ctrl+B")));
}

void Tambrel::createMenu()
{
    QMenuBar* bar = menuBar();
    addCommands(bar->addMenu(QStringLiteral("&Drum Kit")), OpenFromFile, Exit);
    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    addCommands(edit, Initialize, 14);
    // The range ends on a free id: its separator stands before the submenus.
    edit->addSeparator();
    addCommands(edit, QStringLiteral("&Copy"), CopyReverb, CopyControlSets);
    // The paste ids run parallel to the copy ids: CopyReverb is 15, its paste 1015.
    addCommands(edit, QStringLiteral("&Paste"), CopyReverb + PasteOffset, CopyControlSets + PasteOffset);
    addCommands(edit, 21, CopySysex);
    addCommands(bar->addMenu(QStringLiteral("&View")), SystemSettings, Keyboard);
    addCommands(bar->addMenu(QStringLiteral("&Setup")), MidiSetup, 31);
    addCommands(bar->addMenu(QStringLiteral("&Help")), About, Manual);
}

void Tambrel::initDevice()
{
    if (Motif* m = motif())
        m->updateRcvChannel();
}

void Tambrel::onLoadWindow()
{
    // The panels were built for this key, so they are not loaded again; the call sets m_currentKey
    // and enables the key commands.
    selectKey(OpeningKey);
    EditorWindow::onLoadWindow();
}

// --- Key selection ---------------------------------------------------------

MidiEdit* Tambrel::keyEdit() const
{
    // An empty panel gives a null pointer and another kind of control fails the cast, so callers
    // must check for null.
    return qobject_cast<MidiEdit*>(m_keySelection.controls().value(0));
}

// Turns the note into a key index: 24 gives 0, 36 gives 12 and 96 gives 72. Notes outside that
// range, and the initial -1, give -1.
int Tambrel::currentIndex() const
{
    const int i = m_currentKey - FirstKey;
    return i >= 0 && i <= LastKey - FirstKey ? i : -1;
}

void Tambrel::OnMidiMessage(const MidiMessage& message, MidiSource source)
{
    // Each note restarts the delay, so of a quick run only the last key is loaded.
    if (message.isNoteOn()) {
        m_keyTimer.stop();
        m_pendingKey = message.data1();
        m_keyTimer.start(NoteDelay);
    }
    EditorWindow::OnMidiMessage(message, source);
}

// Shares the timer and m_pendingKey with played notes, so the latest choice wins whichever way it
// was made.
void Tambrel::newKeySelected(MidiCtrl*, int value, int)
{
    m_keyTimer.stop();
    m_pendingKey = value;
    m_keyTimer.start(SelectorDelay);
}

void Tambrel::keyTimerExpired()
{
    // The timer can fall due inside a wait of the key panels' own re-read;
    // rebuilding them then would pull their controls away under it.
    if (m_keyBusy) {
        m_keyDeferred = true;
        return;
    }
    {
        const QScopedValueRollback busy(m_keyBusy, true);
        // False for the key already shown or a note outside the kit, and then nothing is requested
        // from the instrument.
        if (selectKey(m_pendingKey)) {
            const int i = currentIndex();
            // The wave memory is asked for first, so that the right wave list is in place before
            // the panels read their values.
            if (m_device && m_device->isConnected())
                applyWaveMemory(m_device->syncParamRequest(MidiParam(unsigned(DRUM_KEY_PART(i, 0)) + 1, 1, false, false), 500));
            m_key.MidiReceive();
            m_key2.MidiReceive();
        }
    }
    // Takes up the key whose expiry came during the work above. If the timer is running again, a
    // newer key is on its way and its own expiry will load it.
    if (m_keyDeferred) {
        m_keyDeferred = false;
        if (!m_keyTimer.isActive())
            keyTimerExpired();
    }
}

void Tambrel::pointKeyPanels(int index, const QString& title)
{
    // When keyTimerExpired is the caller the flag is already true, and the rollback restores true,
    // so the guard lasts until the values are read as well.
    const QScopedValueRollback busy(m_keyBusy, true);
    // The panels already showing that key (the opening one) stay as built.
    const bool shown = m_key.isLoaded() && m_key.index() == index && m_key2.isLoaded() && m_key2.index() == index && m_key2.title() == title;
    if (!shown) {
        m_key.loadSection(QStringLiteral("Drum:Key"), index, QString());
        m_key2.loadSection(QStringLiteral("Drum:Key2"), index, title);
    }
    fitKeyPanels();
}

bool Tambrel::selectKey(int note)
{
    MidiEdit* selector = keyEdit();
    // Selecting the shown key again changes nothing, which spares a rebuild when the same key is
    // played repeatedly.
    if (!selector || note == m_currentKey)
        return false;
    selector->setValue(note);
    m_currentKey = note;
    const QString title = keyTitle(note);
    const int i = currentIndex();
    // A note such as 20 has no key index. The panels are emptied but still carry its title, and
    // m_currentKey keeps the note, so copy, paste and swap find no index and return.
    if (i < 0) {
        pointKeyPanels(-1, title);
        m_key.resetValues();
        m_key2.resetValues();
        return false;
    }
    pointKeyPanels(i, title);
    enableCommands({CopyKey});
    // Paste and swap need a copied key, so they wait for a filled clipboard; copyKey enables them
    // after the first copy.
    enableCommands({PasteKey, SwapKey}, !m_keyClipboard.isEmpty());
    m_key.repaint();
    m_key2.repaint();
    return true;
}

void Tambrel::applyWaveMemory(int value)
{
    // -1 means there is no value to go by, so the list stays as it is.
    if (value == -1)
        return;
    MidiEdit* wave = m_key.getEdit(QStringLiteral("&Wave"), 0);
    if (!wave)
        return;
    // The two lists start at different values, the preset one at 1 and the user one at 0. Any
    // other value keeps the present list and just refreshes it.
    if (value == 0)
        wave->setItems(QStringLiteral("DrumWaveList"), 1, -1);
    else if (value == 2)
        wave->setItems(QStringLiteral("UserWaveList"), 0, -1);
    wave->refreshItems();
}

void Tambrel::OnSysex(Sysex* message, MidiSource source)
{
    if (!message)
        return;
    // Switches the wave list before the base class handles the message, so a wave number in the
    // same message meets the list it belongs to.
    const int i = currentIndex();
    if (i >= 0 && isForEditBuffer(message, source))
        applyWaveMemory(message->getParameterData(MidiParam(unsigned(DRUM_KEY_PART(i, 0)) + 1, 1, false, false)));
    EditorWindow::OnSysex(message, source);
}

void Tambrel::OnLoadPanel(Panel* panel)
{
    if (!panel || panel->internalName() != QLatin1String("Drum:Controllers|-1"))
        return;
    // The two effects fill adjoining stretches of the table: InsA rows 4 to 19 and InsB rows 20 to
    // 35.
    EffectParameterNames::changeTableTexts(m_device, QStringLiteral("CTRL_DEST"), 0x460300, QStringLiteral("InsA"), 4, 16);
    EffectParameterNames::changeTableTexts(m_device, QStringLiteral("CTRL_DEST"), 0x460400, QStringLiteral("InsB"), 20, 16);
}

// --- Clipboards ------------------------------------------------------------

QList<unsigned int> Tambrel::keyBlocks(int index)
{
    // The order of the kinds is the same for each key, so a block of one key matches the block at
    // the same place in another.
    QList<unsigned int> a;
    for (int kind = 0; kind < 5; ++kind)
        a << unsigned(DRUM_KEY_PART(index, kind));
    return a;
}

void Tambrel::copyKey()
{
    const int i = currentIndex();
    // A copy that fails leaves the commands as they were.
    if (i < 0 || !copyBlocks(m_keyClipboard, keyBlocks(i), KeyTimeout, true))
        return;
    enableCommands({PasteKey, SwapKey});
}

void Tambrel::pasteKey()
{
    const int i = currentIndex();
    if (i < 0 || m_keyClipboard.isEmpty())
        return;
    // Re-read whether or not the kit went out, so the panels show what the
    // instrument holds; a reply lacking the key sends nothing at all.
    if (pasteBlocks(m_keyClipboard, keyBlocks(i), KeyTimeout) != BlockMissing)
        MidiReceive();
}

void Tambrel::swapKey()
{
    const int target = currentIndex();
    // The clipboard remembers the index its key came from, which is the other side of the swap. It
    // must be 0 to 72 to give valid block addresses.
    const int source = m_keyClipboard.position();
    if (target < 0 || source < 0 || source > LastKey - FirstKey)
        return;
    if (swapBlocks(m_keyClipboard, m_swapBuffer, keyBlocks(target), keyBlocks(source), KeyTimeout) == BlocksSent)
        MidiReceive();
}

bool Tambrel::editorCommand(int id)
{
    switch (id) {
    case CopyKey: copyKey(); return true;
    case PasteKey: pasteKey(); return true;
    case SwapKey: swapKey(); return true;
    // False tells the caller that the id is not one of the key commands.
    default: return false;
    }
}

// Qt's resource compiler generates this function for the program's resource file. The layout path
// in drumTraits points into those resources.
int qInitResources_Tambrel();

EditorProgram Tambrel::program()
{
    return EditorProgram::named(QStringLiteral("Tambrel"), &qInitResources_Tambrel, [](MidiDevice* device) -> MidiEditorWindow* { return new Tambrel(device); });
}
