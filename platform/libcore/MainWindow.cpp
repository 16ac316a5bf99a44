/*
 * Builds a program's main window around integer command ids: a triggered action or runCommand()
 * reaches dispatch(), which calls onCommand() and then, while m_autoUpdate is on, refreshes the
 * command states through updateUi(). Commands have to exist before menus and tool bars are filled,
 * since an id without an action is read as a gap between groups. An event filter on the
 * application passes keys to the window before the focus widget gets them, and a text field keeps
 * the keys it edits with. The recent-files list lives in the profile rather than in a member, so
 * it is read again for every use. Loading waits for the first show, and text from a second start
 * is received only after that.
 */
#include "MainWindow.h"
#include "Icons.h"
#include "Application.h"
#include "InstanceServer.h"
#include "Messages.h"
#include "Profile.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

namespace {

// These names address values already stored in the profile; under a changed name the earlier list
// or window arrangement is no longer found.
const QString recentSection = QStringLiteral("Recent Files");
const QString recentKey = QStringLiteral("Files");
const QString windowSection = QStringLiteral("Window");

// The interval of the automatic refresh; the other triggers (commands,
// menus, focus) make it rarely matter.
constexpr int updateIntervalMs = 250;

// An empty list gives false, so callers that must not begin with a separator test for emptiness
// themselves.
bool endsWithSeparator(const QList<QAction*>& actions)
{
    return !actions.isEmpty() && actions.last()->isSeparator();
}

// A field the user types text into: it keeps the keys it edits with.
bool isTextField(const QWidget* w)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(w)) {
        // A spin box's field shows a number: the window's keys win there.
        if (line->isReadOnly() || qobject_cast<const QAbstractSpinBox*>(line->parentWidget()))
            return false;
        // The field inside a combo box takes typing only while the combo is editable; a line edit
        // outside a combo has passed the read-only test and counts as a text field.
        const auto* combo = qobject_cast<const QComboBox*>(line->parentWidget());
        return !combo || combo->isEditable();
    }
    if (const auto* text = qobject_cast<const QTextEdit*>(w))
        return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w))
        return !plain->isReadOnly();
    return false;
}

// Reduces a key event to the one-stroke sequence that shortcuts are compared with. Backtab with
// Shift becomes Shift+Tab, and Ctrl with the keypad's plus becomes the same sequence as Ctrl with
// the main plus key.
QKeySequence sequenceOf(const QKeyEvent& event)
{
    // Keypad keys match the shortcuts of the main keys, as Qt matches them;
    // Shift+Tab arrives as Backtab.
    Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    int key = event.key();
    if (key == Qt::Key_Backtab) {
        key = Qt::Key_Tab;
        mods |= Qt::ShiftModifier;
    }
    return QKeySequence(QKeyCombination(mods, Qt::Key(key)));
}

} // namespace

// Sees the key events of every widget of one window before the widget does.
class WindowKeyRouter : public QObject
{
public:
    // The filter sits on the application because key events are sent to the focus widget, not to
    // the window. As a child of the window the router is deleted with it.
    explicit WindowKeyRouter(MainWindow* window) : QObject(window), m_window(window) { qApp->installEventFilter(this); }
    ~WindowKeyRouter() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // While a route is running, m_busy lets key events pass untouched. Both routes send events
        // synchronously, and those come through this same filter; without the flag they would be
        // routed again without end.
        if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) || m_busy)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        // Once per key, where it starts: at the focus widget of this window.
        if (!w || w == m_window || w->window() != m_window || w != QApplication::focusWidget())
            return false;
        m_busy = true;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool taken = type == QEvent::ShortcutOverride ? m_window->routeShortcutOverride(w, key) : m_window->routeKeyPress(w, key);
        m_busy = false;
        // True ends the delivery here, so the focus widget does not see the event; false lets it
        // go on as usual.
        return taken;
    }

private:
    MainWindow* m_window;
    bool m_busy = false;
};

// A default QSize() is -1 by -1 and fails isValid(), so neither call is made for it.
MainWindow::MainWindow(const QSize& size, const QSize& minimumSize, QWidget* parent) : QMainWindow(parent)
{
    if (minimumSize.isValid())
        setMinimumSize(minimumSize);
    if (size.isValid())
        resize(size);
    // The signal reports focus changes in the whole application, other windows included, hence the
    // test that this window is visible.
    connect(qApp, &QApplication::focusChanged, this, [this] {
        if (m_autoUpdate && isVisible())
            updateUi();
    });
    new WindowKeyRouter(this);
}

MainWindow::~MainWindow()
{
    // Closing the window in the base destructor changes the focus; the
    // refresh must not reach a window that is being destroyed.
    m_autoUpdate = false;
    disconnect(qApp, nullptr, this, nullptr);
    // The receiver set in loadWindow() captures this window, so it has to be withdrawn before the
    // window is gone.
    if (InstanceServer* server = InstanceServer::current())
        server->clearReceiver(this);
}

// An id keeps one QAction for good. Creating it again changes that object in place, so menus and
// tool bars that hold it follow, and the single connection made the first time means one trigger
// still dispatches once.
QAction* MainWindow::createCommand(int id, const QString& text, const QKeySequence& key, const QString& picture)
{
    QAction* action = m_commands.value(id);
    if (!action) {
        action = new QAction(this);
        action->setData(id);
        // Added to the window, so its key works even where no menu shows it.
        addAction(action);
        connect(action, &QAction::triggered, this, [this, id] { dispatch(id); });
        m_commands.insert(id, action);
    }
    action->setText(text);
    action->setShortcut(key);
    action->setIcon(Icons::forPicture(picture));
    return action;
}

// The first call sets only the primary binding of the standard key; setShortcuts() then replaces
// it with the platform's full list, so this order matters.
QAction* MainWindow::createCommand(int id, const QString& text, QKeySequence::StandardKey key, const QString& picture)
{
    QAction* action = createCommand(id, text, QKeySequence(key), picture);
    action->setShortcuts(key);
    return action;
}

QAction* MainWindow::createCommand(int id, const QString& text, const char* key, const QString& picture)
{
    // A null key gives an empty text and so an empty sequence, which leaves the command without a
    // shortcut.
    const QString keyText = key ? tr(key) : QString();
    return createCommand(id, text, QKeySequence(keyText), picture);
}

QAction* MainWindow::command(int id) const
{
    // Gives null for an unknown id without adding an entry to the map; the callers here test for
    // that, so enabling, showing or checking an unknown id does nothing.
    return m_commands.value(id);
}

void MainWindow::enableCommand(int id, bool enable)
{
    if (QAction* a = command(id))
        a->setEnabled(enable);
}

void MainWindow::showCommand(int id, bool show)
{
    if (QAction* a = command(id))
        a->setVisible(show);
}

void MainWindow::checkCommand(int id, bool check)
{
    if (QAction* a = command(id)) {
        // Once checkable, the action flips its own mark when triggered. A program that keeps the
        // state elsewhere has to set it again, for which onUpdateUi() is the natural place.
        a->setCheckable(true);
        a->setChecked(check);
    }
}

void MainWindow::runCommand(int id)
{
    // Goes straight to dispatch() and does not ask the action, so a disabled or hidden command
    // runs too.
    dispatch(id);
}

// The refresh comes after onCommand() has returned, so the command states are computed from the
// result of the command.
void MainWindow::dispatch(int id)
{
    onCommand(id);
    if (m_autoUpdate)
        updateUi();
}

// Fills a menu or tool bar from an id range. With ids 10, 11, 13 and 14 created, the range 10 to
// 15 gives 10, 11, separator, 13, 14: the missing 12 sets gap, and the separator is added only
// when 13 turns up. The missing 15 sets gap too, but nothing follows it, so no separator trails.
template <class Container>
void MainWindow::addRange(Container* container, int first, int last)
{
    if (!container)
        return;
    bool gap = false;
    for (int id = first; id <= last; ++id) {
        QAction* a = command(id);
        if (!a) {
            gap = true;
            continue;
        }
        // Read anew in each pass, because the container grows as the loop runs. Entries from
        // before the call count as well, so a range that begins with a missing id is set off from
        // them.
        const QList<QAction*> actions = container->actions();
        if (gap && !actions.isEmpty() && !endsWithSeparator(actions))
            container->addSeparator();
        gap = false;
        container->addAction(a);
    }
}

void MainWindow::addCommands(QMenu* menu, int first, int last)
{
    addRange(menu, first, last);
    watchMenu(menu);
}

void MainWindow::addCommands(QToolBar* toolBar, int first, int last)
{
    addRange(toolBar, first, last);
}

QMenu* MainWindow::addCommands(QMenu* menu, const QString& title, int first, int last, QAction** action)
{
    // A null menu leaves *action as it was, so a caller should initialise its variable.
    if (!menu)
        return nullptr;
    QMenu* sub = menu->addMenu(title);
    addCommands(sub, first, last);
    // The menuAction() is the submenu's entry in its parent menu; enabling or hiding the submenu
    // goes through it.
    if (action)
        *action = sub->menuAction();
    return sub;
}

// The action is returned even when menu is null; null means only that the id has no command.
QAction* MainWindow::addCommand(QMenu* menu, int id)
{
    QAction* a = command(id);
    if (menu && a) {
        menu->addAction(a);
        watchMenu(menu);
    }
    return a;
}

QToolButton* MainWindow::addCommand(QToolBar* toolBar, int id)
{
    QAction* a = command(id);
    if (!toolBar || !a)
        return nullptr;
    toolBar->addAction(a);
    // The button is made by the tool bar for this action and belongs to the tool bar.
    return qobject_cast<QToolButton*>(toolBar->widgetForAction(a));
}

void MainWindow::addSeparator(QMenu* menu)
{
    if (menu && !menu->actions().isEmpty() && !endsWithSeparator(menu->actions()))
        menu->addSeparator();
}

void MainWindow::addSeparator(QToolBar* toolBar)
{
    if (toolBar && !toolBar->actions().isEmpty() && !endsWithSeparator(toolBar->actions()))
        toolBar->addSeparator();
}

void MainWindow::setToolBarSize(QToolBar* toolBar, int pixels, bool iconsOnly)
{
    if (!toolBar)
        return;
    toolBar->setIconSize(QSize(pixels, pixels));
    if (iconsOnly)
        toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

int MainWindow::toolBarHeight(QToolBar* toolBar) const
{
    if (!toolBar)
        return 0;
    // A bar that is not on screen may not have been laid out yet, so its size hint stands in for
    // its height.
    return toolBar->isVisible() ? toolBar->height() : toolBar->sizeHint().height();
}

QRect MainWindow::clientRect() const
{
    if (QWidget* central = centralWidget())
        return central->geometry();
    // Without a central widget the area is worked out from the bars. A menu hint of 22 and one top
    // bar not yet visible with a hint of 30 give a top of 52; in a window 600 high with a status
    // bar of 20 the result is 528 high.
    int top = 0;
    if (QWidget* menu = menuWidget(); menu && !menu->isHidden())
        top = menu->sizeHint().height();
    for (QToolBar* bar : findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        // A visible bar's geometry is already in window coordinates and includes what lies above
        // it, so it is compared with top; a hint is only a height and is added.
        if (!bar->isHidden() && toolBarArea(bar) == Qt::TopToolBarArea)
            top = qMax(top, bar->isVisible() ? bar->geometry().bottom() + 1 : top + bar->sizeHint().height());
    }
    int bottom = height();
    if (QStatusBar* status = findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly); status && !status->isHidden())
        bottom -= status->sizeHint().height();
    // In a very low window the bars can need more than the height there is; the area is then
    // empty, not negative.
    return QRect(0, top, width(), qMax(0, bottom - top));
}

void MainWindow::openFile(const QString&) {}

void MainWindow::onCommand(int) {}

void MainWindow::onMessage(int, const QVariant&, const QVariant&) {}

void MainWindow::onInstanceData(const QString& text)
{
    // An empty text means a second start without a file: the window only comes to the front.
    if (!text.isEmpty())
        openFile(text);
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void MainWindow::createStatusBar()
{
    // QMainWindow creates its status bar on the first call of statusBar(), so the call itself is
    // the work.
    statusBar();
}

bool MainWindow::PassToInstance(const QString& text)
{
    QString out = text;
    const QFileInfo info(text);
    // Started in /tmp, an existing "notes.txt" goes out as "/tmp/notes.txt"; a text that names no
    // existing file is passed on unchanged.
    if (!text.isEmpty() && info.isRelative() && info.exists())
        out = info.absoluteFilePath();
    return InstanceServer::send(QCoreApplication::applicationName(), out);
}

MainWindow* MainWindow::of(QWidget* widget)
{
    // The walk starts at the widget itself, so a MainWindow finds itself, and it goes on through
    // parents that are windows, so a dialog finds the window it belongs to.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* window = qobject_cast<MainWindow*>(w))
            return window;
    }
    return nullptr;
}

// The timer is made once and reused. Switching on also refreshes at once, visible or not, so the
// states are right before the first interval has passed.
void MainWindow::autoUpdateUi(bool on)
{
    m_autoUpdate = on;
    if (on) {
        if (!m_updateTimer) {
            m_updateTimer = new QTimer(this);
            m_updateTimer->setInterval(updateIntervalMs);
            connect(m_updateTimer, &QTimer::timeout, this, [this] {
                if (isVisible())
                    updateUi();
            });
        }
        m_updateTimer->start();
        updateUi();
    } else if (m_updateTimer) {
        m_updateTimer->stop();
    }
}

// A nested call is dropped, not queued. It works with auto update off too, for programs that
// refresh by hand.
void MainWindow::updateUi()
{
    // A refresh that opens a dialog must not start another one.
    if (m_updating)
        return;
    m_updating = true;
    onUpdateUi();
    m_updating = false;
}

void MainWindow::watchMenu(QMenu* menu)
{
    // The property marks a menu that is already connected, so filling it from several ranges does
    // not refresh it several times per opening.
    if (!menu || menu->property("velmoraWatched").toBool())
        return;
    menu->setProperty("velmoraWatched", true);
    connect(menu, &QMenu::aboutToShow, this, [this] {
        // Tested when the menu opens, not when it is connected, so menus may be filled before
        // autoUpdateUi() is called.
        if (m_autoUpdate)
            updateUi();
    });
}

QMenu* MainWindow::addMRU(QMenu* menu, const QString& title)
{
    if (!menu)
        return nullptr;
    QMenu* sub = menu->addMenu(title);
    m_mruMenus << sub;
    connect(sub, &QMenu::aboutToShow, this, [this, sub] { fillMRU(sub); });
    // Filled now as well as on opening: an empty list disables the submenu, and a disabled submenu
    // cannot be opened to fill itself.
    fillMRU(sub);
    return sub;
}

void MainWindow::fillMRU(QMenu* menu)
{
    menu->clear();
    const QStringList files = recentFiles();
    for (int i = 0; i < files.size(); ++i) {
        QString label = QFileInfo(files[i]).fileName();
        // A single "&" in a menu text marks the mnemonic and is not shown. As the first entry,
        // "a&b.txt" becomes "&1 a&&b.txt" and reads "1 a&b.txt".
        label.replace(u'&', QStringLiteral("&&"));
        QAction* a = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(label));
        a->setToolTip(files[i]);
        a->setStatusTip(files[i]);
        // Only the index is captured. onMRU() looks it up in the list as stored then, so a change
        // of the list has to be followed by refilling the menus.
        connect(a, &QAction::triggered, this, [this, i] { onMRU(i); });
    }
    menu->menuAction()->setEnabled(!files.isEmpty());
}

// The limit is applied on reading, so a lowered limit holds at once, even while the profile still
// has the longer list.
QStringList MainWindow::recentFiles() const
{
    QStringList files = readProfileValue(recentSection, recentKey).toStringList();
    files.removeAll(QString());
    return files.mid(0, m_maxRecent);
}

void MainWindow::storeMRU(const QString& path)
{
    if (path.isEmpty())
        return;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList files = recentFiles();
    // Removing before prepending moves a known file to the front instead of doubling it: storing A
    // into B, A gives A, B. At the limit the oldest entry falls off the end.
    files.removeAll(absolute);
    files.prepend(absolute);
    writeProfileValue(recentSection, recentKey, files.mid(0, m_maxRecent));
    for (QMenu* menu : std::as_const(m_mruMenus)) {
        if (menu)
            fillMRU(menu);
    }
}

void MainWindow::removeMRU(const QString& path)
{
    QStringList files = recentFiles();
    const qsizetype before = files.size();
    files.removeAll(path);
    // The path is tried as given and in absolute form, so a relative path also finds its stored
    // entry. An unchanged list is not written back.
    files.removeAll(QFileInfo(path).absoluteFilePath());
    if (files.size() == before)
        return;
    writeProfileValue(recentSection, recentKey, files);
    for (QMenu* menu : std::as_const(m_mruMenus)) {
        if (menu)
            fillMRU(menu);
    }
}

void MainWindow::setMaxRecentFiles(int count)
{
    m_maxRecent = qMax(1, count);
}

void MainWindow::onMRU(int index)
{
    const QStringList files = recentFiles();
    if (index < 0 || index >= files.size())
        return;
    // A copy, because removeMRU() below changes the stored list that the index refers to.
    const QString path = files[index];
    if (!QFileInfo::exists(path)) {
        error(this, QStringLiteral("File not found\n\n%1").arg(path));
        removeMRU(path);
        return;
    }
    openFile(path);
}

void MainWindow::loadDockState()
{
    const QByteArray geometry = readProfileValue(windowSection, QStringLiteral("Geometry")).toByteArray();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    const QByteArray state = readProfileValue(windowSection, QStringLiteral("DockState")).toByteArray();
    // Qt matches tool bars and docks by object name, so they have to exist and be named before
    // this call.
    if (!state.isEmpty())
        restoreState(state);
}

void MainWindow::saveDockState()
{
    writeProfileValue(windowSection, QStringLiteral("Geometry"), saveGeometry());
    writeProfileValue(windowSection, QStringLiteral("DockState"), saveState());
}

void MainWindow::setStatusText(const QString& text)
{
    // Both branches go through statusBar(), which creates the bar if there is none yet.
    if (text.isEmpty())
        statusBar()->clearMessage();
    else
        statusBar()->showMessage(text);
}

QString MainWindow::statusText() const
{
    // The bar is looked up as a child because statusBar() would create one, and a query must not
    // change the window.
    QStatusBar* status = findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
    return status ? status->currentMessage() : QString();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // m_loadQueued covers the time between the first show and the load, m_loaded the time after;
    // hiding and showing the window does not load it twice.
    if (m_loaded || m_loadQueued)
        return;
    // The splash gives way the moment the window is on screen, not once
    // the event loop has come round to loading it.
    Application::finishSplash();
    m_loadQueued = true;
    // From the event loop, so that the window is on screen and a dialog
    // that the loading opens has a window to belong to.
    QMetaObject::invokeMethod(this, &MainWindow::loadWindow, Qt::QueuedConnection);
}

void MainWindow::loadWindow()
{
    if (m_loaded)
        return;
    // Set before onLoadWindow(), so isLoaded() is already true inside it and a nested call returns
    // at once.
    m_loaded = true;
    onLoadWindow();
    // The receiver comes last, so a second start's file is opened in a window that has finished
    // onLoadWindow().
    if (InstanceServer* server = InstanceServer::current())
        server->setReceiver(this, [this](const QString& text) { onInstanceData(text); });
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Qt sends ActivationChange on losing the activation too; only gaining it refreshes.
    if (event->type() == QEvent::ActivationChange && m_autoUpdate && isActiveWindow())
        updateUi();
}

bool MainWindow::isWindowKey(const QKeyEvent&) const
{
    return false;
}

QAction* MainWindow::actionForKey(const QKeyEvent& event) const
{
    const QKeySequence key = sequenceOf(event);
    for (QAction* a : actions()) {
        // A disabled or hidden command does not claim its key, which stays with the focus widget.
        if (!a->isEnabled() || !a->isVisible())
            continue;
        for (const QKeySequence& s : a->shortcuts())
            if (s == key)
                return a;
    }
    return nullptr;
}

// A text field asked whether it edits with a key: it accepts the override.
static bool textFieldWants(QWidget* field, const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Return ends the typing (a rename in place, a name), Escape cancels it.
        return true;
    default: break;
    }
    // The field is asked with a copy, so the real event keeps its state. A new event starts out
    // accepted, hence ignore() first: afterwards isAccepted() tells only what the field did.
    QKeyEvent probe(QEvent::ShortcutOverride, event.key(), event.modifiers(), event.text(), event.isAutoRepeat(), event.count());
    probe.ignore();
    QCoreApplication::sendEvent(field, &probe);
    return probe.isAccepted();
}

bool MainWindow::routeShortcutOverride(QWidget* focus, QKeyEvent* event)
{
    // The command states follow the selection only on a timer and on
    // focus changes: a key pressed just after a click must see them now.
    if (m_autoUpdate)
        updateUi();
    // Neither a window key nor the key of an enabled command: the event takes its normal way to
    // the focus widget.
    if (!isWindowKey(*event) && !actionForKey(*event))
        return false;
    if (isTextField(focus) && textFieldWants(focus, *event)) {
        // Overridden: the key goes to the field as a key press.
        event->accept();
        return true;
    }
    // Not overridden: the window's shortcut takes the key, or, for a window
    // key, the key press comes to the window (routeKeyPress).
    event->ignore();
    // True although the event is ignored: the focus widget must not get the chance to accept the
    // override. With Delete as a command's key, a list in focus lets the command run, while a text
    // field being edited keeps the key.
    return true;
}

bool MainWindow::routeKeyPress(QWidget* focus, QKeyEvent* event)
{
    // Only window keys are handled here, since command keys run as shortcuts. The field is asked
    // again, so this step agrees with the answer given to the override.
    if (!isWindowKey(*event) || (isTextField(focus) && textFieldWants(focus, *event)))
        return false;
    QCoreApplication::sendEvent(this, event);
    return true;
}

bool MainWindow::acceptsDroppedFile(const QString& path) const
{
    return QFileInfo(path).isFile();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* mime = event->mimeData();
    if (mime && mime->hasUrls()) {
        // One acceptable file is enough to take the drag; dropEvent() leaves out the rest.
        for (const QUrl& url : mime->urls()) {
            if (url.isLocalFile() && acceptsDroppedFile(url.toLocalFile())) {
                event->acceptProposedAction();
                return;
            }
        }
    }
    QMainWindow::dragEnterEvent(event);
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const QMimeData* mime = event->mimeData();
    if (!mime || !mime->hasUrls())
        return QMainWindow::dropEvent(event);
    QStringList paths;
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile() && acceptsDroppedFile(url.toLocalFile()))
            paths << url.toLocalFile();
    }
    if (paths.isEmpty())
        return QMainWindow::dropEvent(event);
    // Answered before the files are opened, since an openFile() that shows a dialog may take a
    // long time.
    event->acceptProposedAction();
    for (const QString& path : paths)
        openFile(path);
}
