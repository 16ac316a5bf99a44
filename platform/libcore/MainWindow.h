#pragma once

#include <QKeySequence>
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QToolBar>
#include <QVariant>

class QAction;
class QKeyEvent;
class QMenu;
class QTimer;
class QToolButton;

// The main window of a program. Its user interface is made of commands,
// one QAction per integer id, whose triggering calls onCommand(id); menus
// and tool bars are filled from id ranges. The window also keeps the
// recent-files list and its tool-bar arrangement in the profile, refreshes
// the command states through onUpdateUi() and receives the text of a
// second start of the program (onInstanceData).
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // An empty size leaves the window's size to Qt.
    explicit MainWindow(const QSize& size = QSize(), const QSize& minimumSize = QSize(), QWidget* parent = nullptr);
    ~MainWindow() override;

    // Commands. The text may hold "&" for the mnemonic; key is a standard
    // key, a key code or a key text; picture a resource or search-path name
    // ("core:save2.png"), empty for none. Creating an id again replaces the
    // text, key and picture of its action.
    QAction* createCommand(int id, const QString& text, const QKeySequence& key = QKeySequence(),
                           const QString& picture = QString());
    // A standard key: every key the platform binds to it works.
    QAction* createCommand(int id, const QString& text, QKeySequence::StandardKey key, const QString& picture = QString());
    // A key text, translated by the window before it becomes a key sequence.
    QAction* createCommand(int id, const QString& text, const char* key, const QString& picture = QString());
    QAction* command(int id) const;
    bool hasCommand(int id) const { return command(id) != nullptr; }
    QList<int> commandIds() const { return m_commands.keys(); }
    void enableCommand(int id, bool enable = true);
    void disableCommand(int id) { enableCommand(id, false); }
    void showCommand(int id, bool show = true);
    void hideCommand(int id) { showCommand(id, false); }
    void checkCommand(int id, bool check = true);
    // Runs a command as if the user had chosen it.
    void runCommand(int id);

    // Adds the commands first to last, in id order. An id without a command
    // separates the groups before and after it; a separator never leads,
    // trails or doubles.
    void addCommands(QMenu* menu, int first, int last);
    void addCommands(QToolBar* toolBar, int first, int last);
    // A submenu titled title with the commands first to last; gives the
    // submenu and stores its action through action.
    QMenu* addCommands(QMenu* menu, const QString& title, int first, int last, QAction** action = nullptr);
    QAction* addCommand(QMenu* menu, int id);
    QToolButton* addCommand(QToolBar* toolBar, int id);
    void addSeparator(QMenu* menu);
    void addSeparator(QToolBar* toolBar);
    // The size of a tool bar's pictures; iconsOnly drops the texts.
    void setToolBarSize(QToolBar* toolBar, int pixels, bool iconsOnly = true);
    int toolBarHeight(QToolBar* toolBar) const;
    QToolBar* mainToolBar() const { return m_mainToolBar; }
    void setMainToolBar(QToolBar* toolBar) { m_mainToolBar = toolBar; }

    // The area below the menu and tool bars and above the status bar, in
    // window coordinates (the central widget's, when there is one).
    QRect clientRect() const;

    // Virtuals the programs override.
    // Once, after the window was first shown (from the event loop).
    virtual void onLoadWindow() {}
    // Recomputes the command states; after autoUpdateUi() the framework
    // calls it after every command, before a menu opens, when the focus or
    // the active window changes, and on a timer.
    virtual void onUpdateUi() {}
    // Opens a file named on the command line, by a second start, by the
    // recent-files list or dropped on the window. The base does nothing.
    virtual void openFile(const QString& path);
    virtual void onCommand(int id);
    // Messages from the window's views and panels; overriders call the base.
    virtual void onMessage(int id, const QVariant& a, const QVariant& b);
    // The text of a second start: opens it when it names a file, then
    // brings the window to the front.
    virtual void onInstanceData(const QString& text);
    virtual void updateStyleSheets() {}
    virtual void createStatusBar();

    // Hands text to the running instance of this program (see
    // IsApplicationRunning()); a relative path of an existing file is made
    // absolute first, since the other instance runs in another folder.
    static bool PassToInstance(const QString& text);
    // The MainWindow that holds a widget, or null.
    static MainWindow* of(QWidget* widget);

    // Command-state refresh.
    void autoUpdateUi(bool on = true);
    bool isAutoUpdateUi() const { return m_autoUpdate; }
    // Calls onUpdateUi() now.
    void updateUi();
    bool isLoaded() const { return m_loaded; }

    // Recent files, kept in the profile (section "Recent Files").
    QMenu* addMRU(QMenu* menu, const QString& title = QStringLiteral("Recent Files"));
    void storeMRU(const QString& path);
    void removeMRU(const QString& path);
    QStringList recentFiles() const;
    void setMaxRecentFiles(int count);
    int maxRecentFiles() const { return m_maxRecent; }
    // Opens entry index of the list; a file that is gone is reported and
    // removed from the list; an index outside the list does nothing.
    virtual void onMRU(int index);

    // The arrangement of tool bars and docks and the window geometry.
    void loadDockState();
    void saveDockState();

    // Status-bar message; an empty text clears it.
    void setStatusText(const QString& text);
    void setStatusMessage(const QString& text) { setStatusText(text); }
    QString statusText() const;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Whether a dropped file is taken; the base takes every local file.
    virtual bool acceptsDroppedFile(const QString& path) const;
    // Keys that the window's own keyPressEvent handles wherever the focus is
    // in the window, as it handles its commands' keys. The base takes none.
    virtual bool isWindowKey(const QKeyEvent& event) const;

private:
    friend class WindowKeyRouter;
    // The window's keys win over the focus widget's use of them, except
    // where a text field edits with them; the command states are refreshed
    // first, so a key acts on the selection made a moment before.
    bool routeShortcutOverride(QWidget* focus, QKeyEvent* event);
    bool routeKeyPress(QWidget* focus, QKeyEvent* event);
    // An enabled action of the window whose shortcut is that key.
    QAction* actionForKey(const QKeyEvent& event) const;
    void dispatch(int id);
    void watchMenu(QMenu* menu);
    void fillMRU(QMenu* menu);
    void loadWindow();
    template <class Container>
    void addRange(Container* container, int first, int last);

    QMap<int, QAction*> m_commands;
    QPointer<QToolBar> m_mainToolBar;
    QList<QPointer<QMenu>> m_mruMenus;
    QTimer* m_updateTimer = nullptr;
    int m_maxRecent = 8;
    bool m_autoUpdate = false;
    bool m_loaded = false;
    bool m_loadQueued = false;
    bool m_updating = false;
};
