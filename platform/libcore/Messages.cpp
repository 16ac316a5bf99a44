/*
 * Asks the user every kind of modal question, from plain messages to file and colour prompts, and
 * remembers the folders of chosen files. Each public question function fills a ModalQuestion and
 * passes it to ask(), which tries the installed hook first, then the fixed answer for unattended
 * runs; only when both decline does a real Qt dialog open. The hook and the offscreen switch are
 * process-wide state, so a change to either affects all later questions. File prompts share
 * prompt(), which also converts the filter, finds the start path and stores the chosen folder in
 * the profile.
 */
#include "Messages.h"
#include "Helpers.h"
#include "Profile.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// Built on first use, so a hook can be set during static initialisation. The reference lets set()
// and Scope replace the stored function in place.
ModalHook::Function& hook()
{
    static ModalHook::Function h;
    return h;
}

QString titleOr(const QString& title)
{
    if (!title.isEmpty())
        return title;
    const QString app = QCoreApplication::applicationName();
    return app.isEmpty() ? QStringLiteral("Velmora") : app;
}

bool& dialogsOffscreen()
{
    static bool on = false;
    return on;
}

// Without a hook on the offscreen platform nobody can answer a dialog: a
// test that forgot its hook would hang until it times out. Such questions
// get the harmless answer (no, cancel) and a warning on the console.
bool unattended()
{
    return !dialogsOffscreen() && QGuiApplication::platformName() == QLatin1String("offscreen");
}

// True means that a holds the final answer and no dialog may open; false leaves the question to
// the caller's own dialog.
bool ask(const ModalQuestion& q, ModalAnswer& a)
{
    if (ModalHook::answer(q, a))
        return true;
    if (unattended()) {
        qWarning("Unanswered %s question: %s", qPrintable(q.kindName()), qPrintable(q.text));
        // For the two list kinds 0 would pick the first entry, so -1 stands for none: value(-1)
        // gives an empty string. For the other kinds 0 reads as no or cancel.
        a = ModalAnswer(q.kind == ModalKind::Choice || q.kind == ModalKind::ChooseItem ? -1 : 0);
        return true;
    }
    return false;
}

int messageBox(QMessageBox::Icon icon, const ModalQuestion& q, QMessageBox::StandardButtons buttons,
               QMessageBox::StandardButton def)
{
    QMessageBox box(icon, titleOr(q.title), q.text, buttons, q.parent);
    box.setDefaultButton(def);
    return box.exec();
}

const QString foldersSection = QStringLiteral("Folders");

// Where a prompt starts: a start with a folder is taken as it stands, a bare
// name goes into the remembered folder.
QString startPath(const QString& start, const QString& folderKey)
{
    const QString folder = rememberedFolder(folderKey);
    if (start.isEmpty())
        return folder;
    const QFileInfo info(start);
    // With "/data/docs" remembered, "plan.txt" becomes "/data/docs/plan.txt", while "sub/plan.txt"
    // has a slash and stays as it is. Without a remembered folder the bare name is kept.
    if (start.contains(u'/') || info.isAbsolute() || folder.isEmpty())
        return start;
    return QDir(folder).filePath(start);
}

void rememberChosen(const QString& folderKey, const QString& path)
{
    if (!path.isEmpty())
        rememberFolder(folderKey, QFileInfo(path).absolutePath());
}

// Common path of the three file prompts. An empty list means cancelled; the single-file kinds give
// at most one path.
QStringList prompt(ModalKind kind, QWidget* parent, const QString& filter, const QString& title,
                   const QString& start, const QString& folderKey)
{
    ModalQuestion q;
    q.kind = kind;
    q.parent = parent;
    q.title = title;
    q.filter = ConvertFilter(filter);
    q.start = startPath(start, folderKey);
    q.folderKey = folderKey;
    ModalAnswer a;
    QStringList paths;
    if (ask(q, a)) {
        paths = a.paths;
    } else {
        QFileDialog dialog(parent, titleOr(title), q.start, q.filter);
        if (kind == ModalKind::FileSave) {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            dialog.setDefaultSuffix(FilterExtension(filter));
        } else {
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(kind == ModalKind::FilesOpen ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        }
        if (dialog.exec() == QDialog::Accepted)
            paths = dialog.selectedFiles();
    }
    // A hook's answer comes through here as well and may hold empty strings; without them first()
    // below is a real path.
    paths.removeAll(QString());
    if (kind != ModalKind::FilesOpen && paths.size() > 1)
        paths = paths.mid(0, 1);
    // The folder is remembered for a hook's answer just as for the dialog's. With several files
    // the first one decides.
    if (!paths.isEmpty())
        rememberChosen(folderKey, paths.first());
    return paths;
}

} // namespace

QString ModalQuestion::kindName() const
{
    switch (kind) {
    case ModalKind::Error: return QStringLiteral("error");
    case ModalKind::Warning: return QStringLiteral("warning");
    case ModalKind::Information: return QStringLiteral("information");
    case ModalKind::About: return QStringLiteral("about");
    case ModalKind::YesNo: return QStringLiteral("yes/no");
    case ModalKind::OkCancel: return QStringLiteral("ok/cancel");
    case ModalKind::Choice: return QStringLiteral("choice");
    case ModalKind::ChooseItem: return QStringLiteral("choose item");
    case ModalKind::PromptSave: return QStringLiteral("save changes");
    case ModalKind::FileOpen: return QStringLiteral("open file");
    case ModalKind::FilesOpen: return QStringLiteral("open files");
    case ModalKind::FileSave: return QStringLiteral("save file");
    case ModalKind::Color: return QStringLiteral("colour");
    case ModalKind::Dialog: return QStringLiteral("dialog");
    }
    // Reached only by a value outside the cases above; a new kind needs its own case to be named
    // in the console warning of ask().
    return QString();
}

void ModalHook::set(Function h)
{
    hook() = std::move(h);
}

void ModalHook::setDialogsOffscreen(bool on)
{
    dialogsOffscreen() = on;
}

bool ModalHook::isSet()
{
    return bool(hook());
}

bool ModalHook::answer(const ModalQuestion& question, ModalAnswer& answer)
{
    // Without a hook the answer stays untouched, and ask() goes on to its next step.
    if (!hook())
        return false;
    // A copy: the hook may replace itself while it answers.
    Function h = hook();
    answer = h(question);
    return true;
}

// The previous hook is saved before the body replaces it, and the destructor puts it back. Nested
// scopes must therefore end in reverse order, or an outer hook would be restored too early.
ModalHook::Scope::Scope(Function h) : m_previous(hook())
{
    hook() = std::move(h);
}

ModalHook::Scope::~Scope()
{
    hook() = std::move(m_previous);
}

// A question of a kind with its text and title, as the hook sees it.
static ModalQuestion question(ModalKind kind, QWidget* parent, const QString& text, const QString& title)
{
    ModalQuestion q;
    q.kind = kind;
    q.parent = parent;
    q.text = text;
    q.title = title;
    return q;
}

static void notify(ModalKind kind, QMessageBox::Icon icon, QWidget* parent, const QString& text, const QString& title)
{
    ModalQuestion q = question(kind, parent, text, title);
    ModalAnswer a;
    // A message has nothing to decide, so the content of a is ignored; an answered question just
    // shows no box.
    if (!ask(q, a))
        messageBox(icon, q, QMessageBox::Ok, QMessageBox::Ok);
}

void error(QWidget* parent, const QString& text, const QString& title)
{
    notify(ModalKind::Error, QMessageBox::Critical, parent, text, title);
}

void warning(QWidget* parent, const QString& text, const QString& title)
{
    notify(ModalKind::Warning, QMessageBox::Warning, parent, text, title);
}

void information(QWidget* parent, const QString& text, const QString& title)
{
    notify(ModalKind::Information, QMessageBox::Information, parent, text, title);
}

bool yesNo(QWidget* parent, const QString& text, const QString& title)
{
    ModalQuestion q = question(ModalKind::YesNo, parent, text, title);
    ModalAnswer a;
    // A hook says yes with code 1; every other code counts as no. okCancel() reads its codes the
    // same way.
    if (ask(q, a))
        return a.code == 1;
    return messageBox(QMessageBox::Question, q, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

bool okCancel(QWidget* parent, const QString& text, const QString& title)
{
    ModalQuestion q = question(ModalKind::OkCancel, parent, text, title);
    ModalAnswer a;
    if (ask(q, a))
        return a.code == 1;
    return messageBox(QMessageBox::Question, q, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) == QMessageBox::Ok;
}

QString choice(QWidget* parent, const QString& text, const QString& title, const QString& option1, const QString& option2)
{
    ModalQuestion q = question(ModalKind::Choice, parent, text, title);
    q.options = {option1, option2};
    ModalAnswer a;
    if (ask(q, a))
        return q.options.value(a.code);
    QMessageBox box(QMessageBox::Question, titleOr(title), text, QMessageBox::NoButton, parent);
    QPushButton* first = box.addButton(option1, QMessageBox::AcceptRole);
    QPushButton* second = box.addButton(option2, QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(first);
    box.exec();
    // Both options are custom buttons with the same role, so the clicked button is compared rather
    // than the result of exec().
    if (box.clickedButton() == first)
        return option1;
    if (box.clickedButton() == second)
        return option2;
    return QString();
}

QString ChoseItem(QWidget* parent, const QString& text, const QString& title, const QStringList& items, int selected)
{
    ModalQuestion q = question(ModalKind::ChooseItem, parent, text, title);
    q.options = items;
    q.selected = selected;
    ModalAnswer a;
    if (ask(q, a))
        return items.value(a.code);
    bool ok = false;
    // The preselected row is held inside the list: with three items 7 becomes 2 and -1 becomes 0.
    // The final false makes the list read-only, so the user cannot type a new entry.
    const QString item = QInputDialog::getItem(parent, titleOr(title), text, items, qBound(0, selected, int(items.size()) - 1), false, &ok);
    // The flag, not the text, tells a cancelled dialog from a chosen item.
    return ok ? item : QString();
}

int promptSave(QWidget* parent, const QString& text, const QString& title)
{
    ModalQuestion q = question(ModalKind::PromptSave, parent, text, title);
    ModalAnswer a;
    if (ask(q, a))
        return a.code == 2 || a.code == 3 ? a.code : 0;
    // The caller names the document, often by its path: the question is ours.
    const QString name = text.contains(u'/') ? GetCompactPath(text, 60) : text;
    // Built only after ask(), so a hook sees the document name or path exactly as the caller gave
    // it, not this sentence.
    q.text = QStringLiteral("Do you want to save the changes to \"%1\"?").arg(name.isEmpty() ? QStringLiteral("Untitled") : name);
    const int button = messageBox(QMessageBox::Question, q, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                  QMessageBox::Save);
    if (button == QMessageBox::Save)
        return 2;
    if (button == QMessageBox::Discard)
        return 3;
    return 0;
}

QColor PickColor(QWidget* parent, const QColor& initial, const QString& title)
{
    ModalQuestion q;
    q.kind = ModalKind::Color;
    q.parent = parent;
    q.title = title;
    q.color = initial;
    ModalAnswer a;
    if (ask(q, a))
        return a.code == 1 ? a.color : QColor();
    return QColorDialog::getColor(initial, parent, titleOr(title));
}

QString PromptFileOpen(QWidget* parent, const QString& filter, const QString& title, const QString& start, const QString& folderKey)
{
    return prompt(ModalKind::FileOpen, parent, filter, title, start, folderKey).value(0);
}

QStringList PromptFilesOpen(QWidget* parent, const QString& filter, const QString& title, const QString& start, const QString& folderKey)
{
    return prompt(ModalKind::FilesOpen, parent, filter, title, start, folderKey);
}

QString PromptFileSave(QWidget* parent, const QString& filter, const QString& title, const QString& start, const QString& folderKey)
{
    QString path = prompt(ModalKind::FileSave, parent, filter, title, start, folderKey).value(0);
    const QString ext = FilterExtension(filter);
    // The dialog has its own default suffix, but a hook's path has not. With the filter "Text
    // (*.txt)", "plan" becomes "plan.txt"; "plan.md" keeps its suffix, and "plan." is left alone
    // because of its final dot.
    if (!path.isEmpty() && !ext.isEmpty() && QFileInfo(path).suffix().isEmpty() && !path.endsWith(u'.'))
        path += u'.' + ext;
    return path;
}

// Rewrites the pattern lists into the space-separated form Qt expects: "Images (*.png;*.jpg)"
// becomes "Images (*.png *.jpg)". Entries are split at double semicolons first, so a single one
// can separate patterns; empty entries are dropped.
QString ConvertFilter(const QString& filter)
{
    static const QRegularExpression patterns(QStringLiteral("\\(([^)]*)\\)"));
    static const QRegularExpression separators(QStringLiteral("[;,\\s]+"));
    QStringList entries;
    for (const QString& raw : filter.split(QStringLiteral(";;"))) {
        QString entry = raw.trimmed();
        if (entry.isEmpty())
            continue;
        QString out;
        qsizetype pos = 0;
        auto it = patterns.globalMatch(entry);
        while (it.hasNext()) {
            const auto m = it.next();
            // Text between the bracket groups is copied unchanged; pos marks the end of the last
            // group, and the rest follows after the loop.
            out += entry.mid(pos, m.capturedStart() - pos);
            const QStringList list = m.captured(1).split(separators, Qt::SkipEmptyParts);
            out += u'(' + list.join(u' ') + u')';
            pos = m.capturedEnd();
        }
        out += entry.mid(pos);
        entries << out;
    }
    return entries.join(QStringLiteral(";;"));
}

QString FilterExtension(const QString& filter)
{
    const QString first = ConvertFilter(filter).section(QStringLiteral(";;"), 0, 0);
    // Takes the first pattern of the first entry: "Text (*.txt;*.log)" gives "txt". A wildcard
    // such as "(*.*)" or a double extension such as "(*.tar.gz)" does not match and gives an empty
    // string.
    static const QRegularExpression pattern(QStringLiteral("\\(\\*\\.([A-Za-z0-9_]+)[ )]"));
    const auto m = pattern.match(first);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString rememberedFolder(const QString& folderKey)
{
    // An empty key turns remembering off: nothing is read here and rememberFolder() writes
    // nothing.
    if (folderKey.isEmpty())
        return QString();
    return readProfileString(foldersSection, folderKey);
}

void rememberFolder(const QString& folderKey, const QString& folder)
{
    // An empty folder is not written, so the one remembered before stays.
    if (!folderKey.isEmpty() && !folder.isEmpty())
        writeProfileString(foldersSection, folderKey, folder);
}
