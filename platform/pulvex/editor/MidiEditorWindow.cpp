/*
 * Keeps a copy of the instrument's edit buffer and supplies the window's panels from it. OnSysex()
 * sorts out dumps meant for other memory, stores the rest and passes it to the panels. Dump blocks
 * are stored in m_image, and bytes that no block covers in m_looseBytes; fillControls() reads
 * controls from both. A file is checked, sent and stored in the same copy before MidiReceive() is
 * called. When a connection comes up, whether at load, from the setup dialog or by autoconnect,
 * initDevice() runs once for it.
 */
#include "MidiEditorWindow.h"
#include "AbstractPanel.h"
#include "Application.h"
#include "BulkDump.h"
#include "KeyboardDlg.h"
#include "Messages.h"
#include "MidiCtrl.h"
#include "MidiDevice.h"
#include "MidiPatchEdit.h"
#include "MidiSetupDlg.h"
#include "Panel.h"
#include "PatchDump.h"
#include "ProgressDlg.h"
#include "Sysex.h"
#include "TabPanel.h"
#include "VarArgs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>

MidiEditorWindow::MidiEditorWindow(MidiDevice* device, QWidget* parent)
    : MainWindow(QSize(), QSize(), parent), m_device(device), m_transmitProgress(device, this)
{
    if (m_device)
        m_device->addClient(this);
    // Moving between the panels from the keyboard; no menu shows these.
    const auto panelKey = [this](const QList<QKeySequence>& keys, bool forward) {
        // The action is in no menu, so its shortcut works because addAction() ties it to the
        // window.
        auto* action = new QAction(this);
        action->setShortcuts(keys);
        addAction(action);
        connect(action, &QAction::triggered, this, [this, forward] { focusPanel(nextPanel(forward)); });
    };
    panelKey({QKeySequence(Qt::CTRL | Qt::Key_Tab)}, true);
    // Shift+Tab can arrive as Backtab, so both forms are listed.
    panelKey({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)}, false);
}

MidiEditorWindow::~MidiEditorWindow()
{
    // The device keeps its clients by pointer, so the window has to sign off before it is gone.
    if (m_device)
        m_device->removeClient(this);
}

void MidiEditorWindow::OnSysex(Sysex* message, MidiSource source)
{
    if (!message)
        return;
    // Stored before the filter, so the clipboard command also gets messages that are not for the
    // edit buffer.
    m_lastSysex = message->bytes();
    // This call also follows the framing of dumps, so it has to see the messages in the order they
    // arrive.
    if (!isForEditBuffer(message, source))
        return;
    // The blocks of the window's own receive, and of a dump the instrument
    // sent for the edit buffer, are the edit buffer's.
    if (message->isBulkDump() && message->hasData())
        keepBlock(message);
    else if (message->kind() == Sysex::ParameterChange && message->hasData())
        keepBytes(message->address(), message->dataBytes());
    // Every panel built on this window, the open dialogs included; panels of
    // other kinds in the list get the message themselves.
    Panel::dispatchSysex(this, message);
    for (AbstractPanel* panel : std::as_const(m_panels))
        if (!qobject_cast<Panel*>(panel) && !qobject_cast<TabPanel*>(panel))
            panel->OnSysex(message);
}

// Tells whether a message belongs to the edit buffer. Blocks inside a dump do not say whose they
// are, so the header decides and m_inForeignDump carries its answer to the blocks that follow.
// Replayed messages return before that state is touched and do not disturb a dump being followed.
bool MidiEditorWindow::isForEditBuffer(const Sysex* message, MidiSource source)
{
    if (!message)
        return false;
    // The window's own replies come without their framing.
    if (source == MidiSourceReplay)
        return true;
    const int code = editBufferCode();
    if (!message->isBulkDump()) {
        // A parameter change names the edit buffer's own addresses; a dump
        // whose footer was lost ends here too.
        m_inForeignDump = false;
        return true;
    }
    // Without a code there is nothing to compare a header with, so dumps are accepted as they
    // come.
    if (code < 0)
        return true;
    // The low 16 bits decide; higher bits of the address or the code make no difference.
    const bool ours = (message->address() & 0xFFFF) == (unsigned(code) & 0xFFFF);
    if (message->isHeader()) {
        m_inForeignDump = !ours;
        return ours;
    }
    // A footer is judged by its own address and ends the foreign state. After a foreign header its
    // blocks and its footer are refused, and the next block without a header is accepted again.
    if (message->isFooter()) {
        m_inForeignDump = false;
        return ours;
    }
    return !m_inForeignDump;
}

void MidiEditorWindow::OnParameterValue(const MidiParam& param, int value)
{
    // A negative value stands for unknown and must not overwrite a known byte.
    if (param.hasAddress() && value >= 0)
        keepBytes(param.address(), param.midiBytes(value));
}

void MidiEditorWindow::keepBlock(const Sysex* block)
{
    // The message stays the caller's, so the image gets its own copy, made by the device where
    // there is one.
    std::unique_ptr<Sysex> copy(m_device ? m_device->createSysex() : new Sysex);
    copy->setBytes(block->bytes());
    // Loose bytes that the block covers are older than it. Left in place, they would overwrite its
    // values when fillControls() reads them after the blocks.
    for (auto it = m_looseBytes.begin(); it != m_looseBytes.end();)
        it = copy->getParameterPos(MidiParam(it.key(), 1)) >= 0 ? m_looseBytes.erase(it) : std::next(it);
    for (int i = 0; i < m_image.count(); ++i)
        if (m_image.at(i)->address() == block->address()) {
            // A block of the same address is replaced in its place, so the image holds one state
            // of it and keeps its order. release() hands the copy over to the image.
            m_image.removeAt(i);
            m_image.insert(i, copy.release());
            return;
        }
    m_image.append(copy.release());
}

void MidiEditorWindow::keepBytes(unsigned int address, const QByteArray& bytes)
{
    // Bytes are placed one by one, because a run can reach past the end of a block: of two bytes,
    // the first may go into the block and the second among the loose ones.
    for (int i = 0; i < bytes.size(); ++i) {
        const MidiParam byte(address + unsigned(i), 1);
        bool kept = false;
        for (int k = 0; k < m_image.count() && !kept; ++k) {
            Sysex* block = m_image.at(k);
            const int pos = block->getParameterPos(byte);
            if (pos >= 0) {
                block->setDataAt(pos, static_cast<unsigned char>(bytes.at(i)));
                kept = true;
            }
        }
        // A later byte for the same address replaces the earlier one.
        if (!kept)
            m_looseBytes.insert(byte.address(), bytes.at(i));
    }
}

void MidiEditorWindow::fillControls(Panel*, const QList<MidiCtrl*>& controls, bool late)
{
    // Controls take what they find in a block without sending, so filling them does not change the
    // instrument.
    for (int i = 0; i < m_image.count(); ++i)
        for (MidiCtrl* c : controls)
            c->updateFromSysex(m_image.at(i));
    // The loose bytes are read for late controls alone; the others are done with the blocks.
    if (!late)
        return;
    for (MidiCtrl* c : controls)
        for (int b = 0; b < c->bindingCount(); ++b) {
            const MidiParam p = c->binding(b).param;
            QByteArray bytes;
            // A size of 0 counts as one byte. The bytes have to follow each other without a gap.
            for (int i = 0; i < qMax(1, p.size()); ++i) {
                const auto it = m_looseBytes.constFind(p.address() + unsigned(i));
                if (it == m_looseBytes.constEnd())
                    break;
                bytes.append(*it);
            }
            // A parameter is taken when its bytes are complete. If one of two is missing, the
            // control keeps the value it has.
            if (!bytes.isEmpty() && bytes.size() == qMax(1, p.size()))
                c->takeParamValue(p, p.valueOfBytes(reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size())));
        }
}

void MidiEditorWindow::OnPatchChange(Patch, MidiSource) {}

void MidiEditorWindow::OnMidiMessage(const MidiMessage&, MidiSource) {}

void MidiEditorWindow::MidiReceive()
{
    updateConnectionState();
}

bool MidiEditorWindow::acceptsFile(const BulkDump& dump, QString& why) const
{
    // Without a device there is no layout to check against, and the file is refused as not framed.
    const BlockLayout::Result result = m_device ? m_device->checkEditBufferTransfer(dump, editBufferType()) : BlockLayout::NotFramed;
    why = BlockLayout::describe(result, patchKind());
    return result == BlockLayout::Fits;
}

QString MidiEditorWindow::fileText(const QString& path, const BulkDump&) const
{
    return u'"' + QFileInfo(path).fileName() + u'"';
}

void MidiEditorWindow::openFile(const QString& path)
{
    // sendFile() tells the user about failures itself, so its result is not needed here.
    sendFile(path);
}

bool MidiEditorWindow::sendFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    BulkDump dump;
    if (!dump.fromFile(path, m_device)) {
        error(this, VarArgs::format(QStringLiteral("Cannot open \"%s\": %s"), QFileInfo(path).fileName(), dump.errorString()), QString());
        return false;
    }
    QString why;
    // Checked before the recent list and the connection: a file that does not fit is not
    // remembered, and the user hears of it even when offline.
    if (!acceptsFile(dump, why)) {
        error(this, VarArgs::format(QStringLiteral("Cannot open \"%s\": %s"), QFileInfo(path).fileName(), why), QString());
        return false;
    }
    // A sound file is worth keeping in the recent list even when it could
    // not be sent yet: the user opens it again once connected.
    if (isRecentFile(path))
        storeMRU(path);
    if (!m_device || !m_device->isConnected()) {
        warning(this,
            VarArgs::format(QStringLiteral("%s was not sent: the instrument is not connected.\n\nChoose its MIDI ports in Setup > MIDI Setup..."),
                fileText(path, dump)),
            QString());
        return false;
    }
    dump.sendToSynth(m_device);
    // What went out is the edit buffer now, until the receive reads it.
    for (int i = 1; i + 1 < dump.count(); ++i)
        if (dump.at(i)->isBulkDump() && dump.at(i)->hasData())
            keepBlock(dump.at(i));
    MidiReceive();
    return true;
}

void MidiEditorWindow::onLoadWindow()
{
    MainWindow::onLoadWindow();
    updateConnectionState();
    // If there is no connection yet, showMidiSetup() or autoConnect() makes this call later.
    if (m_device && m_device->isConnected())
        initDevice();
    // The librarian hands a patch over as the path of a file to open.
    const QString arg = Application::arg(0);
    // Opened after initDevice(), so the device has been set up before the file is sent to it.
    if (!arg.isEmpty())
        openFile(arg);
}

void MidiEditorWindow::onCommand(int id)
{
    MainWindow::onCommand(id);
}

void MidiEditorWindow::onMessage(int id, const QVariant& a, const QVariant& b)
{
    MainWindow::onMessage(id, a, b);
}

void MidiEditorWindow::createStatusBar()
{
    m_connection = new QLabel(this);
    statusBar()->addPermanentWidget(m_connection);
    updateConnectionState();
}

void MidiEditorWindow::updateConnectionState()
{
    // The label does not exist until createStatusBar() has run, and calls before that do nothing.
    if (!m_connection)
        return;
    if (!m_device)
        m_connection->clear();
    else if (m_device->isConnected())
        m_connection->setText(m_device->model().isEmpty() ? QStringLiteral("Connected")
                                                          : VarArgs::format(QStringLiteral("Connected: %s"), m_device->model()));
    else {
        // The MIDI system's reasons can be long: the whole text in the tip.
        const QString why = m_device->connectionError();
        // A reason of up to 60 characters is shown whole. A longer one is cut to 57 and three
        // dots, which makes 60 again.
        m_connection->setText(why.size() <= 60 ? VarArgs::format(QStringLiteral("Not connected: %s"), why)
                                               : VarArgs::format(QStringLiteral("Not connected: %s..."), why.left(57)));
        m_connection->setToolTip(why);
        // Returns here to keep the tip; the other cases go on to clear one left from an earlier
        // failure.
        return;
    }
    m_connection->setToolTip(QString());
}

void MidiEditorWindow::updateStyleSheets()
{
    m_colors.apply(this);
}

void MidiEditorWindow::selectPatch(Patch patch)
{
    if (MidiPatchEdit* edit = patchEdit())
        edit->setPatch(patch);
}

Patch MidiEditorWindow::selectedPatch()
{
    MidiPatchEdit* edit = patchEdit();
    // Without a patch selector the answer is a default Patch.
    return edit ? edit->patch() : Patch();
}

int MidiEditorWindow::receiveBanks(const BankSet& banks, const QList<unsigned short>& chosen, bool names)
{
    if (!m_device || !m_device->isConnected() || chosen.isEmpty())
        return 0;
    // The list is made first so the progress dialog knows its length: two banks of 128 programs
    // give 256 steps. The order is that of the bank set, not of the choice.
    QList<Patch> patches;
    for (const BankSet::Entry& e : banks.banks())
        if (chosen.contains(e.bank))
            for (int p = 0; p < e.programs; ++p)
                patches << Patch(e.bank, p);
    int read = 0;
    // Replies that lost a block on the way: the user hears of them.
    QStringList incomplete;
    {
        // The dialog lives in this block and is gone before the warning below is shown.
        ProgressDlg progress(QStringLiteral("Receive"), int(patches.size()), this);
        for (const Patch& p : std::as_const(patches)) {
            // Cancelling ends the loop but not the method, so the patches read so far are still
            // announced and counted.
            if (progress.canceled())
                break;
            progress.message(VarArgs::format(QStringLiteral("Receiving %s"), m_device->printPatch(p, 1)));
            BulkDump reply;
            if (m_device->syncPatchRequest(p, reply, false)) {
                ++read;
                // The first message of the reply that has a name gives the patch its name.
                if (names)
                    for (int i = 0; i < reply.count(); ++i)
                        if (reply.at(i)->hasName()) {
                            m_device->updateUserPatchName(p, reply.at(i)->readDataText(0, 10));
                            break;
                        }
            } else if (m_device->lastRequestFailure() == MidiDevice::IncompleteReply) {
                incomplete << m_device->printPatch(p, 1);
            }
            // Steps after failures too, so the bar still reaches its end.
            progress.step(1);
        }
    }
    onBanksReceived();
    if (!incomplete.isEmpty())
        warning(this,
            VarArgs::format(QStringLiteral("%s came incomplete. %d of %d patches received"), incomplete.join(QStringLiteral(", ")), read, int(patches.size())),
            QStringLiteral("Receive"));
    return read;
}

int MidiEditorWindow::nextPanel(bool forward)
{
    const int n = int(m_panels.size());
    if (n == 0)
        return -1;
    // The remainder of a negative number is negative in C++, so n is added before the second one.
    // With four panels, going back from 0 gives -1, then 3; going on from 3 gives 0.
    m_currentPanel = ((m_currentPanel + (forward ? 1 : -1)) % n + n) % n;
    return m_currentPanel;
}

void MidiEditorWindow::focusPanel(int i)
{
    // Also catches the -1 that nextPanel() gives when there are no panels.
    if (i < 0 || i >= m_panels.size())
        return;
    QWidget* area = m_panels.at(i);
    // In a tab panel the search is kept to the selected page. With no page selected (-1) the first
    // one is used.
    if (auto* tabs = qobject_cast<TabPanel*>(area))
        if (QWidget* page = tabs->panel(qMax(0, tabs->selectedPage())))
            area = page;
    // Takes the first child found that Tab could reach; hidden and disabled ones are passed over.
    // If there is none, the focus stays where it was.
    for (QWidget* w : area->findChildren<QWidget*>()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void MidiEditorWindow::copySysexToClipboard()
{
    // With no message received yet, the clipboard keeps what it holds.
    if (!m_lastSysex.isEmpty())
        QApplication::clipboard()->setText(Buffer::toHex(m_lastSysex));
}

void MidiEditorWindow::showKeyboard()
{
    // Made at the first use and kept, so later calls show the same dialog again.
    if (!m_keyboard)
        m_keyboard = new KeyboardDlg(m_device, this);
    m_keyboard->setChannel(m_keyboardChannel);
    m_keyboard->show();
    m_keyboard->raise();
}

void MidiEditorWindow::setKeyboardChannel(int channel)
{
    // Channels count from 0 to 15, and anything else becomes -1: 16 is stored as -1. The number is
    // kept even without a dialog, for showKeyboard() to pass on.
    m_keyboardChannel = channel >= 0 && channel <= 15 ? channel : -1;
    if (m_keyboard)
        m_keyboard->setChannel(m_keyboardChannel);
}

void MidiEditorWindow::showMidiSetup()
{
    // Remembered so that initDevice() runs when the dialog brought a connection, and not again for
    // one that was there before.
    const bool was = m_device && m_device->isConnected();
    MidiSetupDlg dlg(m_device, this);
    dlg.exec();
    updateConnectionState();
    if (!was && m_device && m_device->isConnected())
        initDevice();
}

void MidiEditorWindow::autoConnect()
{
    const bool was = m_device && m_device->isConnected();
    QString why;
    // A failure is reported, but the status text is still brought up to date afterwards.
    if (m_device && !m_device->autoConnect(&why))
        warning(this, why, QStringLiteral("Autoconnect"));
    updateConnectionState();
    if (!was && m_device && m_device->isConnected())
        initDevice();
}

void MidiEditorWindow::createEditorCommands(int copySysex, int system, int keyboard, int midiSetup, int autoconnect, int appearance, int about,
    int manual)
{
    createCommand(copySysex, QStringLiteral("Copy Sysex &Message to Clipboard"));
    createCommand(system, QStringLiteral("&System Settings..."));
    createCommand(keyboard, QStringLiteral("&Keyboard"));
    createCommand(midiSetup, QStringLiteral("&MIDI Setup..."), QKeySequence(QStringLiteral("Ctrl+M")), QStringLiteral("core:midi.png"));
    createCommand(autoconnect, QStringLiteral("Auto&connect"));
    createCommand(appearance, QStringLiteral("&Appearance..."), QKeySequence(), QStringLiteral("core:tango/colors.png"));
    createCommand(manual, QStringLiteral("&Manual"), QKeySequence::HelpContents, QStringLiteral("core:nuvola/pdf.png"));
    createCommand(about, QStringLiteral("&About"));
}

void MidiEditorWindow::createBlockCommands(int copy, const QString& text, bool swap)
{
    // The paste and swap commands get their ids by adding fixed offsets to the copy id, so the
    // caller must keep those ids free. They share one text.
    createCommand(copy, text);
    createCommand(copy + PasteOffset, text);
    if (swap)
        createCommand(copy + SwapOffset, text);
}
