/*
 * Keeps a set of document views in an MDI area and tracks which one is current. Document
 * templates, registered by kind, decide which files can be opened and which kind createView() is
 * asked for; newFile() and openDocument() prepare a view and hand it to addView(). From there
 * m_views and m_current are the shared state, changed by activation, closing and deletion, and
 * viewChanged() reports a new current view. A closing view is marked with a property, so views()
 * leaves it out before Qt deletes it. The window's modified mark follows the current view.
 */
#include "MdiParent.h"
#include "Document.h"
#include "MdiView.h"
#include "Helpers.h"
#include "Messages.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

namespace {
const QString documentFolderKey = QStringLiteral("DocumentFolder");
}

MdiParent::MdiParent(const QSize& size, const QSize& minimumSize, QWidget* parent)
    : MainWindow(size, minimumSize, parent), m_area(new QMdiArea(this))
{
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_area);
    connect(m_area, &QMdiArea::subWindowActivated, this, &MdiParent::subWindowActivated);
}

MdiParent::~MdiParent()
{
    // The views go with the area; nobody is to be told any more.
    disconnect(m_area, nullptr, this, nullptr);
    for (MdiView* view : std::as_const(m_views)) {
        if (view->subWindow())
            view->subWindow()->removeEventFilter(this);
    }
    // The area and its views are deleted later, by the base destructor. By then the member
    // m_viewEnds is gone, and with it the connections that would call viewGone().
    m_views.clear();
}

void MdiParent::setBackgroundColor(const QColor& color)
{
    m_area->setBackground(color);
}

void MdiParent::addDocTemplate(int kind, const QString& filter, const QString& name, const QString& extension, const QString& picture)
{
    // A kind registered again is replaced at its old place. The order counts: docTemplateForFile()
    // takes the first match, and newFile() and openFilter() list the templates in it.
    for (DocTemplate& t : m_templates) {
        if (t.kind() == kind) {
            t = DocTemplate(filter, name, extension, picture, kind);
            return;
        }
    }
    m_templates << DocTemplate(filter, name, extension, picture, kind);
}

void MdiParent::addMultiDocTemplate(const ints& kinds, const QString& filter)
{
    // Only the kinds are kept and they are looked up in openFilter(), so a group may be added
    // before its templates.
    m_multiTemplates << qMakePair(kinds, filter);
}

const DocTemplate* MdiParent::docTemplate(int kind) const
{
    for (const DocTemplate& t : m_templates) {
        // The pointer leads into m_templates and holds only until a template is added or replaced.
        if (t.kind() == kind)
            return &t;
    }
    return nullptr;
}

const DocTemplate* MdiParent::docTemplateForFile(const QString& path) const
{
    for (const DocTemplate& t : m_templates) {
        if (t.isFileValid(path))
            return &t;
    }
    return nullptr;
}

// Builds a Qt file-dialog filter: groups first, then single templates, then all files, joined by
// ";;". A group "Texts" of two kinds with the extensions txt and md gives "Texts (*.txt *.md)".
// Kinds that are unknown or have no extension are skipped, and a group left without patterns is
// dropped.
QString MdiParent::openFilter() const
{
    QStringList entries;
    for (const auto& multi : m_multiTemplates) {
        QStringList patterns;
        for (int kind : multi.first) {
            if (const DocTemplate* t = docTemplate(kind); t && !t->extension().isEmpty())
                patterns << QStringLiteral("*.") + t->extension();
        }
        if (!patterns.isEmpty())
            entries << QStringLiteral("%1 (%2)").arg(multi.second, patterns.join(u' '));
    }
    for (const DocTemplate& t : m_templates) {
        if (!t.extension().isEmpty())
            entries << t.filter();
    }
    entries << QStringLiteral("All Files (*)");
    return entries.join(QStringLiteral(";;"));
}

MdiView* MdiParent::createView(int)
{
    // Null means that no view can be made for the kind; newFile() and openDocument() both allow
    // for it.
    return nullptr;
}

QMdiSubWindow* MdiParent::addView(MdiView* view, int kind)
{
    view->setDocumentType(kind);
    view->setParentWindow(this);
    QMdiSubWindow* sub = m_area->addSubWindow(view);
    // Closing the sub-window deletes it together with the view inside, which is what later sends
    // the view's destroyed signal.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    if (const DocTemplate* t = docTemplate(kind); t && !t->picture().isEmpty())
        sub->setWindowIcon(QIcon(t->picture()));
    // Two filters for two purposes: the sub-window gets the Close event, the view the
    // ModifiedChange event.
    sub->installEventFilter(this);
    view->installEventFilter(this);
    // Listed before it is shown, because showing can activate the sub-window and so call
    // viewChanged(), where views() should already contain it.
    m_views << view;
    // The signal comes when the view is almost destroyed, so viewGone() may use the pointer for
    // comparison only.
    connect(view, &QObject::destroyed, &m_viewEnds, [this, view] { viewGone(view); });
    view->show();
    sub->showMaximized();
    setCurrentView(view);
    return sub;
}

MdiView* MdiParent::newFile(int kind)
{
    // A negative kind means that the kind is still to be chosen: a single template is taken
    // without asking, several are offered by name, and a cancelled choice creates nothing.
    if (kind < 0) {
        if (m_templates.isEmpty())
            return nullptr;
        if (m_templates.size() == 1) {
            kind = m_templates.first().kind();
        } else {
            QStringList names;
            for (const DocTemplate& t : m_templates)
                names << t.name();
            const QString chosen = ChoseItem(this, QStringLiteral("Choose the kind of the new document:"), QStringLiteral("New"), names, 0);
            const qsizetype at = names.indexOf(chosen);
            if (chosen.isEmpty() || at < 0)
                return nullptr;
            kind = m_templates[at].kind();
        }
    }
    MdiView* view = createView(kind);
    if (!view)
        return nullptr;
    // The view's document stays as createView() built it.
    if (Document* doc = view->document()) {
        const DocTemplate* t = docTemplate(kind);
        // Counted per kind and not lowered when a view closes, so a template named "Text" gives
        // "Text 1", then "Text 2", even if the first is closed by then.
        const int n = ++m_untitledCount[kind];
        doc->setUntitledName(QStringLiteral("%1 %2").arg(t ? t->name() : QStringLiteral("Untitled")).arg(n));
        doc->setPath(QString());
        doc->setModified(false);
    }
    // viewChanged() can run inside this call, before the path, modified state and undo history are
    // reset below.
    addView(view, kind);
    view->setFilePath(QString());
    view->setWindowModified(false);
    view->resetUndo();
    view->refresh();
    return view;
}

void MdiParent::openFile()
{
    const QString path = PromptFileOpen(this, openFilter(), QStringLiteral("Open"), QString(), documentFolderKey);
    // Goes through the virtual openFile(path), so a program's override also sees files chosen in
    // the dialog.
    if (!path.isEmpty())
        openFile(path);
}

void MdiParent::openFile(const QString& path)
{
    // The recent-files list, dropped files and a second start arrive here through the base class.
    openDocument(path);
}

MdiView* MdiParent::openDocument(const QString& path)
{
    if (path.isEmpty())
        return nullptr;
    // Made absolute first, so different spellings of a relative path find the view that is already
    // open.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // An open document is brought forward, not loaded again, and its unsaved changes stay. This
    // comes before the test on disk, so a file deleted meanwhile still leads to its open view.
    if (MdiView* open = findView(absolute)) {
        setCurrentView(open);
        return open;
    }
    if (!QFileInfo(absolute).isFile()) {
        error(this, QStringLiteral("File not found\n\n%1").arg(GetCompactPath(absolute)));
        removeMRU(absolute);
        return nullptr;
    }
    const DocTemplate* t = docTemplateForFile(absolute);
    if (!t) {
        error(this, QStringLiteral("\"%1\" is not a document this program opens.").arg(QFileInfo(absolute).fileName()));
        return nullptr;
    }
    const int kind = t->kind();
    MdiView* view = createView(kind);
    if (!view || !view->document()) {
        // The view has not reached addView() yet, so no list or sub-window knows it and a plain
        // delete is enough; deleting null does nothing.
        delete view;
        error(this, QStringLiteral("Cannot open \"%1\".").arg(QFileInfo(absolute).fileName()));
        return nullptr;
    }
    Document* doc = view->document();
    // Loaded before the view is added, so a failed load neither shows a sub-window nor changes the
    // current view.
    if (!doc->loadFile(absolute)) {
        // The message names the file: the view has no title of its own yet.
        const QString why = doc->errorText().isEmpty() ? QStringLiteral("Unknown error") : doc->errorText();
        error(this, QStringLiteral("Cannot open \"%1\": %2").arg(QFileInfo(absolute).fileName(), why), QStringLiteral("Open"));
        delete view;
        return nullptr;
    }
    addView(view, kind);
    view->setFilePath(absolute);
    view->setModified(false);
    view->resetUndo();
    view->refresh();
    // Reached only after a successful load, so a file that could not be read is not added to the
    // recent files.
    storeMRU(absolute);
    return view;
}

MdiView* MdiParent::currentView() const
{
    return m_current;
}

void MdiParent::setCurrentView(MdiView* view)
{
    // Activating can call subWindowActivated() at once, which sets m_current and calls
    // viewChanged(). The comparison below then finds the view already current, so the change is
    // reported once; if no signal came, the lines after it do the work.
    if (view && view->subWindow())
        m_area->setActiveSubWindow(view->subWindow());
    if (m_current == view) {
        updateModifiedMark();
        return;
    }
    m_current = view;
    updateModifiedMark();
    viewChanged(view);
}

// The closing mark is set before viewClosed() is called, so an override that asks for the views no
// longer gets the closing one.
QList<MdiView*> MdiParent::views() const
{
    QList<MdiView*> out;
    for (MdiView* v : m_views) {
        if (!v->property("velmoraClosing").toBool())
            out << v;
    }
    return out;
}

MdiView* MdiParent::findView(const QString& path) const
{
    if (path.isEmpty())
        return nullptr;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    for (MdiView* v : views()) {
        // An untitled view has an empty path and is skipped, so it cannot match a file.
        if (!v->filePath().isEmpty() && QFileInfo(v->filePath()).absoluteFilePath() == absolute)
            return v;
    }
    return nullptr;
}

bool MdiParent::closeAll()
{
    // The loop runs over a copy, since closing takes views out of m_views. It stops at the first
    // refusal; views closed before that stay closed.
    for (MdiView* v : views()) {
        if (!v->close())
            return false;
    }
    return true;
}

void MdiParent::viewClosed(MdiView*) {}

void MdiParent::viewChanged(MdiView*) {}

bool MdiParent::eventFilter(QObject* watched, QEvent* event)
{
    // A change in a view that is not current does not concern the window's mark.
    if (event->type() == QEvent::ModifiedChange && watched == m_current)
        updateModifiedMark();
    if (event->type() == QEvent::Close) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(watched)) {
            if (auto* view = qobject_cast<MdiView*>(sub->widget())) {
                // Already agreed to: a repeated Close event must not ask the user again or report
                // the closing twice.
                if (view->property("velmoraClosing").toBool())
                    return MainWindow::eventFilter(watched, event);
                if (!view->mayClose()) {
                    event->ignore();
                    // True keeps the event from the sub-window, so it stays open.
                    return true;
                }
                view->setProperty("velmoraClosing", true);
                // Called before viewGone(), so an override can still find the closing view as the
                // current one.
                viewClosed(view);
                // The view is gone for the window from now on, though Qt
                // deletes it later.
                viewGone(view);
            }
        }
    }
    return MainWindow::eventFilter(watched, event);
}

void MdiParent::subWindowActivated(QMdiSubWindow* sub)
{
    // Null when the window as a whole loses the focus; the current view
    // stays what it was.
    if (!sub)
        return;
    // Covers activation by the user, by the area's Next and Previous, and by setCurrentView(); a
    // view that is already current is not reported again.
    if (auto* view = qobject_cast<MdiView*>(sub->widget()); view && view != m_current) {
        m_current = view;
        viewChanged(view);
    }
    updateModifiedMark();
}

void MdiParent::viewGone(MdiView* view)
{
    // Called when the view closes and again when Qt deletes it.
    if (!m_views.removeOne(view))
        return;
    // Closing a view in the background leaves the current one alone.
    if (m_current && m_current != view)
        return;
    // Cleared first, so that setCurrentView() sees a change and reports the next view.
    m_current = nullptr;
    // The area may still hold the closing window as its current one.
    const QList<MdiView*> left = views();
    // The successor is the view added last, not the one used last: with A, B and C open, closing
    // the current B makes C current.
    MdiView* next = left.isEmpty() ? nullptr : left.last();
    if (next) {
        setCurrentView(next);
    } else {
        updateModifiedMark();
        // Null tells overrides that no view is left, so that they can clear what they show for
        // one.
        viewChanged(nullptr);
    }
}

void MdiParent::updateModifiedMark()
{
    const bool modified = m_current && !m_current->property("velmoraClosing").toBool() && m_current->isModified();
    // Without the placeholder in the title there is no mark to show.
    if (isWindowModified() != modified && windowTitle().contains(QLatin1String("[*]")))
        setWindowModified(modified);
}

void MdiParent::changeEvent(QEvent* event)
{
    MainWindow::changeEvent(event);
    // Whoever set the mark, it stays the current view's.
    if (event->type() == QEvent::ModifiedChange || event->type() == QEvent::WindowTitleChange)
        updateModifiedMark();
}

void MdiParent::closeEvent(QCloseEvent* event)
{
    // One view that refuses keeps the whole window open.
    if (!closeAll()) {
        event->ignore();
        return;
    }
    MainWindow::closeEvent(event);
}

bool MdiParent::acceptsDroppedFile(const QString& path) const
{
    // The same test that openDocument() makes, so a file no template accepts is refused while it
    // is still being dragged.
    return docTemplateForFile(path) != nullptr;
}

void MdiParent::setWindowMenu(QMenu* menu)
{
    if (!menu)
        return;
    // The menu is rebuilt at each opening, since views, titles and the current view change in
    // between.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { fillWindowMenu(menu); });
    fillWindowMenu(menu);
}

void MdiParent::fillWindowMenu(QMenu* menu)
{
    menu->clear();
    const QList<MdiView*> list = views();
    QAction* a = menu->addAction(QStringLiteral("&Cascade"), m_area, &QMdiArea::cascadeSubWindows);
    a->setEnabled(!list.isEmpty());
    a = menu->addAction(QStringLiteral("&Tile"), m_area, &QMdiArea::tileSubWindows);
    a->setEnabled(!list.isEmpty());
    a = menu->addAction(QStringLiteral("Ne&xt"), m_area, &QMdiArea::activateNextSubWindow);
    // Next and Previous need a second view to go to.
    a->setEnabled(list.size() > 1);
    a = menu->addAction(QStringLiteral("Pre&vious"), m_area, &QMdiArea::activatePreviousSubWindow);
    a->setEnabled(list.size() > 1);
    if (list.isEmpty())
        return;
    menu->addSeparator();
    for (int i = 0; i < list.size(); ++i) {
        MdiView* v = list[i];
        QString label = v->title();
        // Doubled so that a title such as "R&D" shows its "&" instead of turning it into a
        // mnemonic.
        label.replace(u'&', QStringLiteral("&&"));
        QAction* item = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(label));
        item->setCheckable(true);
        item->setChecked(v == m_current);
        // The entries outlive the menu's opening, and a view may be deleted before its entry is
        // triggered; the QPointer is null then and nothing happens.
        QPointer<MdiView> target(v);
        connect(item, &QAction::triggered, this, [this, target] {
            if (target)
                setCurrentView(target);
        });
    }
}
