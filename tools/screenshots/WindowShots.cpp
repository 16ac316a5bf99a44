#include "WindowShots.h"

#include "Application.h"
#include "BankSelectDlg.h"
#include "Clock.h"
#include "EmulatorRig.h"
#include "LibraryDocView.h"
#include "LibraryView.h"
#include "Document.h"
#include "MainWindow.h"
#include "Messages.h"
#include "MidiButton.h"
#include "MidiEditorWindow.h"
#include "Motif.h"
#include "Panel.h"
#include "PanelDlg.h"
#include "PatchDump.h"
#include "PatchGroup.h"
#include "Process.h"
#include "Profile.h"
#include "Quorvel.h"
#include "TabPanel.h"
#include "TreeCtrl.h"
#include "VoicesListView.h"

#include "ProgramWindows.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

namespace {

// What the pictures need of each program besides its window.
struct Program {
    const ProgramWindow& window;
    int patchType;          // of the edited patch; -1 for the librarian
    QString patchName;      // the name of the patch the instrument holds
    QString name() const { return QString::fromLatin1(window.name); }
};

const QList<Program>& programTable()
{
    static const QList<Program> table = {
        {programWindows[0], -1, QString()},
        {programWindows[1], Motif::NormalVoice, QStringLiteral("Velvet Pad")},
        {programWindows[2], Motif::DrumKit, QStringLiteral("Studio Kit")},
        {programWindows[3], Motif::Performance, QStringLiteral("Split Keys")},
        {programWindows[4], Motif::Multi, QString()},
        {programWindows[5], Motif::Master, QStringLiteral("Live Set")},
    };
    return table;
}

const Program* findProgram(const QString& name)
{
    for (const Program& p : programTable())
        if (p.name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

void settle()
{
    for (int i = 0; i < 6; ++i) {
        QCoreApplication::processEvents();
        Clock::instance().sleep(0);
    }
}

QList<QByteArray> blocksOf(const BulkDump* dump)
{
    QList<QByteArray> out;
    for (int i = 0; i < dump->count(); ++i)
        out << dump->at(i)->bytes();
    return out;
}

// Grabs each window that opens while something runs: a pop-up menu, a
// modal dialog (which is then rejected, so that its exec returns) or a
// modeless window, each once it has been on screen for a moment.
class WindowCatcher
{
public:
    using Sink = std::function<void(QWidget*)>;
    explicit WindowCatcher(Sink sink) : m_sink(std::move(sink)) {}

    // Modeless windows still open when what returns are grabbed and closed
    // too, unless keepModeless is set (the caller deals with them).
    void run(const std::function<void()>& what, bool keepModeless = false)
    {
        m_before.clear();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                m_before.insert(w);
        QTimer timer;
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [this] { tick(); });
        timer.start();
        what();
        timer.stop();
        settle();
        if (keepModeless)
            return;
        for (QWidget* w : newWindows())
            take(w);
    }

private:
    QList<QWidget*> newWindows() const
    {
        QList<QWidget*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !m_before.contains(w) && !m_done.contains(w))
                out << w;
        return out;
    }
    void tick()
    {
        if (m_busy)
            return;
        QWidget* w = QApplication::activePopupWidget();
        if (!w)
            w = QApplication::activeModalWidget();
        if (!w || m_before.contains(w) || m_done.contains(w))
            return;
        // Let it lay itself out and fill its values first.
        if (++m_age[w] < 3)
            return;
        m_busy = true;
        take(w);
        m_busy = false;
    }
    void take(QWidget* w)
    {
        QPointer<QWidget> guard(w);
        m_done.insert(w);
        // Past a sane number of windows for one command, close without looking.
        if (++m_count <= 12)
            m_sink(w);
        if (!guard)
            return;
        if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
        else
            w->close();
    }

    Sink m_sink;
    QSet<QWidget*> m_before;
    QSet<QWidget*> m_done;
    QHash<QWidget*, int> m_age;
    int m_count = 0;
    bool m_busy = false;
};

// One program's pictures.
class ShotRun
{
public:
    ShotRun(const Program& program, std::function<void(const WindowShot&)> sink)
        : m_program(program), m_sink(sink), m_prefix(program.name().toLower())
    {
    }

    QStringList menus()
    {
        Motif motif;
        std::unique_ptr<MainWindow> window(m_program.window.make(&motif));
        window->show();
        settle();
        QStringList out;
        for (const MenuCommand& c : menuCommands(window.get()))
            out << c.path + QLatin1Char('\t') + c.action->shortcut().toString();
        return out;
    }

    void run()
    {
        Profile::setProgramName(m_program.name());
        m_program.window.prepare();
        // Editors and the manual are not started; the viewer is not opened.
        LaunchHook::Scope launches([](const QString&, const QStringList&) { return true; });
        // File prompts start in a folder of the user's files, not the build's.
        const QString folder = QDir::currentPath();
        QDir::setCurrent(m_files.path());

        if (m_program.patchType < 0)
            runLibrarian();
        else
            runEditor();
        QDir::setCurrent(folder);
    }

private:
    void keep(const QString& name, const QString& title, QWidget* w)
    {
        QString unique = name;
        for (int n = 2; m_names.contains(unique); ++n)
            unique = name + QLatin1Char('-') + QString::number(n);
        m_names.insert(unique);
        m_sink(WindowShot{unique, title, w->grab().toImage(), WindowShots::geometry(w)});
    }

    // Runs setup work in which the program's questions are answered yes
    // and any other window that opens is closed unseen.
    static void quietly(const std::function<void()>& what)
    {
        ModalHook::Scope yes([](const ModalQuestion& q) {
            return ModalAnswer(q.kind == ModalKind::YesNo || q.kind == ModalKind::OkCancel ? 1 : 0);
        });
        WindowCatcher closer([](QWidget*) {});
        closer.run(what);
    }

    // Every command of the menu bar a user can choose, in menu order, with
    // its menu path.
    struct MenuCommand {
        QAction* action;
        QString path;
    };
    static void collect(QMenu* menu, const QString& path, QList<MenuCommand>& out)
    {
        for (QAction* a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            const QString text = a->text().remove(QLatin1Char('&'));
            if (a->menu()) {
                collect(a->menu(), path + QStringLiteral(" › ") + text, out);
                continue;
            }
            out.append({a, path + QStringLiteral(" › ") + text});
        }
    }
    static QList<MenuCommand> menuCommands(MainWindow* window)
    {
        QList<MenuCommand> out;
        for (QAction* top : window->menuBar()->actions())
            if (top->menu() && top->isVisible())
                collect(top->menu(), top->text().remove(QLatin1Char('&')), out);
        return out;
    }
    static bool skipped(QAction* action)
    {
        // Leaving the program ends the pictures.
        return action->text().remove(QLatin1Char('&')) == QLatin1String("Exit");
    }

    // Opens one menu command after prepare() and takes what it opens.
    void shootCommand(const MenuCommand& c, const std::function<void()>& prepare)
    {
        prepare();
        const QString base = m_prefix + QLatin1Char('-') + WindowShots::slug(c.path);
        WindowCatcher catcher([&](QWidget* w) { keep(base, c.path, w); });
        catcher.run([&] {
            if (c.action->isEnabled())
                c.action->trigger();
        });
    }

    // The emulated instrument on the ports the programs' MIDI setup and
    // autoconnect see, as a program's start sets them up.
    void attachInstrument()
    {
        m_rig = std::make_unique<EmulatorRig>(*m_motif, nullptr);
        m_motif->setPortManager(&m_rig->ports);
    }
    void detachInstrument()
    {
        m_window.reset();
        if (m_motif)
            m_motif->setPortManager(nullptr);
        m_rig.reset();
        m_motif.reset();
    }

    // --- The librarian ---------------------------------------------------

    // A fresh librarian window with a library of the instrument's first
    // user bank: received from the instrument the first time and saved, then
    // opened from that file, so that every command starts from the same.
    void startLibrarian()
    {
        m_window.reset();
        if (m_motif) {
            openLibrarian();
            return;
        }
        m_motif = std::make_unique<Motif>();
        attachInstrument();
        const char* voices[] = {"Full Grand", "Warm Pad", "Solo Synth", "Tine EP", "Strings", "Brass Hits",
            "Organ Bars", "Nylon Gtr", "Fretless", "Choir Aahs", "Sweep Lead", "Bell Keys"};
        for (int p = 0; p < 12; ++p) {
            std::unique_ptr<PatchDump> d(m_motif->createPatchDump(Motif::NormalVoice));
            d->init();
            d->setName(QString::fromLatin1(voices[p]));
            m_rig->emulator.setSlot(0x0800 + unsigned(p), blocksOf(d.get()));
        }
        openLibrarian();
    }
    void openLibrarian()
    {
        m_window.reset(m_program.window.create(m_motif.get()));
        auto* librarian = static_cast<Quorvel*>(m_window.get());
        librarian->resize(1020, 760);
        librarian->show();
        settle();
        const QString saved = m_files.filePath(QStringLiteral("My Voices.all"));
        quietly([&] {
            if (QFileInfo::exists(saved)) {
                librarian->openFile(saved);
                return;
            }
            librarian->runCommand(Quorvel::CmdNewVantorel);
            BankSelectDlg::setAnswerer([](BankSelectDlg* dlg) {
                dlg->setBankChecked(0, true); // USER1
                return int(QDialog::Accepted);
            });
            librarian->runCommand(Quorvel::CmdReceiveAll);
            BankSelectDlg::setAnswerer({});
            if (LibraryDocView* doc = librarian->currentDocView())
                doc->document()->storeFile(saved);
        });
        LibraryView* view = librarian->currentLibraryView();
        if (view) {
            PatchGroup* user1 = view->library()->getBankPatchGroup(0x3F08);
            view->tree()->expandAll();
            view->tree()->selectLibrary(user1);
            view->patchList()->setCurSel(2);
            view->patchList()->selectRows({2, 3});
            librarian->currentDocView()->subWindow()->showMaximized();
        }
        librarian->updateUi();
        settle();
    }

    void runLibrarian()
    {
        startLibrarian();
        keep(m_prefix + QStringLiteral("-main"), QStringLiteral("Main window"), m_window.get());
        if (auto* view = static_cast<Quorvel*>(m_window.get())->currentDocView())
            keep(m_prefix + QStringLiteral("-library"), QStringLiteral("Library window"), view);
        // Each command on a fresh window, so that none sees what another did.
        const QList<MenuCommand> commands = menuCommands(m_window.get());
        QStringList paths;
        for (const MenuCommand& c : commands)
            if (!skipped(c.action))
                paths << c.path;
        for (const QString& path : paths) {
            startLibrarian();
            for (const MenuCommand& c : menuCommands(m_window.get()))
                if (c.path == path)
                    shootCommand(c, [] {});
        }
        // The patch list's context menu, as a right click opens it.
        startLibrarian();
        WindowCatcher catcher([&](QWidget* w) { keep(m_prefix + QStringLiteral("-patch-context-menu"), QStringLiteral("Patch context menu"), w); });
        catcher.run([&] { static_cast<Quorvel*>(m_window.get())->runCommand(cmdPatchContextMenu); });
        detachInstrument();
    }

    // --- The editors -----------------------------------------------------

    // The instrument's edit buffer holds a named patch, and the window
    // receives it.
    void receive()
    {
        std::unique_ptr<PatchDump> d(m_motif->createPatchDump(m_program.patchType));
        d->init();
        if (!m_program.patchName.isEmpty())
            d->setName(m_program.patchName);
        const unsigned int editBuffer = unsigned(m_motif->getEditBuffer(m_program.patchType));
        m_rig->emulator.setSlot(editBuffer, blocksOf(d.get()));
        // The instrument plays in the mode of that edit buffer, as a user's
        // does who edits such a patch: it answers for it at once.
        m_rig->emulator.setMode(qMax(0, MoEmulator::modeOfEditBuffer(editBuffer)));
        // A command before (Autoconnect) may have chosen other ports of the
        // in-process cables.
        if (m_rig->ports.inputName() != EmulatorRig::FromInstrument || m_rig->ports.outputName() != EmulatorRig::ToInstrument)
            m_rig->ports.open(EmulatorRig::FromInstrument, EmulatorRig::ToInstrument);
        quietly([&] { static_cast<MidiEditorWindow*>(m_window.get())->MidiReceive(); });
        settle();
    }

    void runEditor()
    {
        m_motif = std::make_unique<Motif>();
        attachInstrument();
        m_window.reset(m_program.window.create(m_motif.get()));
        m_window->show();
        settle();
        receive();
        keep(m_prefix + QStringLiteral("-main"), QStringLiteral("Main window after a receive"), m_window.get());

        for (const MenuCommand& c : menuCommands(m_window.get()))
            if (!skipped(c.action))
                shootCommand(c, [&] { receive(); });

        receive();
        shootTabs();
        QSet<QString> seen;
        for (Panel* panel : m_window->findChildren<Panel*>())
            shootButtons(panel, QString(), 0, seen);

        detachInstrument();
    }

    // The main window with each tab of its pages shown, picked as a user
    // picks it, and the first tab again at the end.
    void shootTabs()
    {
        for (TabPanel* tabs : m_window->findChildren<TabPanel*>()) {
            QTabBar* bar = tabs->tabBar();
            if (!bar || !bar->isVisibleTo(m_window.get()) || bar->count() < 2)
                continue;
            for (int t = 1; t < bar->count(); ++t) {
                bar->setCurrentIndex(t);
                settle();
                keep(m_prefix + QStringLiteral("-tab-") + WindowShots::slug(bar->tabText(t)),
                    QStringLiteral("Main window, tab ") + bar->tabText(t), m_window.get());
            }
            bar->setCurrentIndex(0);
            settle();
        }
    }

    // The dialogs the buttons of a panel open, and the dialogs their
    // buttons open in turn. A section shown on several pages (elements,
    // parts, zones) is taken once, from its first page.
    void shootButtons(Panel* panel, const QString& path, int depth, QSet<QString>& seen)
    {
        int ordinal = 0;
        for (MidiCtrl* control : panel->controls()) {
            auto* button = qobject_cast<MidiButton*>(control);
            if (!button)
                continue;
            const QString key = panel->sectionName() + QLatin1Char('#') + QString::number(ordinal++);
            if (seen.contains(key) || !button->isEnabled())
                continue;
            seen.insert(key);
            const QString text = button->text().remove(QLatin1Char('&')).trimmed();
            const QString title = (path.isEmpty() ? QStringLiteral("Button") : path) + QStringLiteral(" › ") + text;
            const QString base = m_prefix + QStringLiteral("-button-") + WindowShots::slug(title.section(QStringLiteral(" › "), 1));
            QPointer<PanelDlg> dialog;
            WindowCatcher catcher([&](QWidget* w) { keep(base, title, w); });
            catcher.run([&] { dialog = panel->openButton(button); }, true);
            if (!dialog)
                continue;
            settle();
            keep(base, title, dialog);
            if (depth < 2 && dialog->panel())
                shootButtons(dialog->panel(), title, depth + 1, seen);
            if (dialog)
                dialog->close();
            settle();
        }
    }

    const Program& m_program;
    std::function<void(const WindowShot&)> m_sink;
    QString m_prefix;
    QSet<QString> m_names;
    QTemporaryDir m_files;
    std::unique_ptr<Motif> m_motif;
    std::unique_ptr<EmulatorRig> m_rig;
    std::unique_ptr<MainWindow> m_window;
};

} // namespace

QStringList WindowShots::programs()
{
    QStringList out;
    for (const Program& p : programTable())
        out << p.name();
    return out;
}

QString WindowShots::slug(const QString& text)
{
    QString s = text.toLower();
    s.remove(QLatin1Char('&'));
    s.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
    while (s.startsWith(QLatin1Char('-')))
        s.remove(0, 1);
    while (s.endsWith(QLatin1Char('-')))
        s.chop(1);
    return s;
}

namespace {

void listWidget(const QWidget* w, const QString& path, QString& out)
{
    out += QStringLiteral("%1 %2 \"%3\" %4,%5 %6x%7 %8\n")
               .arg(path, QString::fromLatin1(w->metaObject()->className()), w->objectName())
               .arg(w->x())
               .arg(w->y())
               .arg(w->width())
               .arg(w->height())
               .arg(w->isVisibleTo(w->window()) ? QStringLiteral("shown") : QStringLiteral("hidden"));
    int i = 0;
    for (const QObject* child : w->children())
        if (child->isWidgetType() && !static_cast<const QWidget*>(child)->isWindow())
            listWidget(static_cast<const QWidget*>(child), path + QLatin1Char('.') + QString::number(i++), out);
}

} // namespace

QString WindowShots::geometry(const QWidget* window)
{
    QString out;
    if (window)
        listWidget(window, QStringLiteral("0"), out);
    return out;
}

namespace {

// Runs what for a program with an empty profile that is not kept, on a
// virtual clock.
template <class Result>
Result inScratch(const Program& program, const std::function<Result(ShotRun&)>& what,
    const std::function<void(const WindowShot&)>& sink = {})
{
    QTemporaryDir profile;
    Profile::setProfileFolder(profile.path());
    VirtualClock clock;
    ScopedClock time(&clock);
    ShotRun run(program, sink);
    return what(run);
}

} // namespace

QStringList WindowShots::menus(const QString& program)
{
    const Program* p = findProgram(program);
    return p ? inScratch<QStringList>(*p, [](ShotRun& run) { return run.menus(); }) : QStringList();
}

bool WindowShots::take(const QString& program, const std::function<void(const WindowShot&)>& sink)
{
    const Program* p = findProgram(program);
    if (!p)
        return false;
    return inScratch<bool>(*p, [](ShotRun& run) {
        // The real dialogs open, to be grabbed and closed here.
        ModalHook::setDialogsOffscreen(true);
        run.run();
        ModalHook::setDialogsOffscreen(false);
        return true;
    }, sink);
}
