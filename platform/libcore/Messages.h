#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class Dialog;

// Every modal question the framework asks the user goes through one place:
// message boxes, file prompts, choosers, colour pickers and the framework
// dialogs. A hook installed there answers instead of the user, which is how
// tests drive the programs; without a hook the real dialog runs.
enum class ModalKind {
    Error,
    Warning,
    Information,
    About,
    YesNo,
    OkCancel,
    Choice,      // two named options
    ChooseItem,  // one item of a list
    PromptSave,  // save, discard or cancel
    FileOpen,
    FilesOpen,
    FileSave,
    Color,
    Dialog,      // a framework Dialog run with exec()
};

struct ModalQuestion {
    ModalKind kind = ModalKind::Information;
    QWidget* parent = nullptr;
    QString text;         // the message as the caller passed it
    QString title;
    QStringList options;  // Choice: the two options; ChooseItem: the items
    int selected = -1;    // ChooseItem: the item selected at first
    QString filter;       // file prompts: the filter as shown (blank-separated patterns)
    QString start;        // file prompts: the start path after the folder key was applied
    QString folderKey;
    QColor color;         // Color: the current colour
    ::Dialog* dialog = nullptr; // Dialog: the dialog; the hook may set its widgets

    QString kindName() const;
};

// The hook's answer. code: YesNo and OkCancel 1 yes/OK and 0 no/cancel;
// Choice and ChooseItem the index chosen, -1 cancel; PromptSave 2 save,
// 3 discard, 0 cancel; Dialog the dialog result (1 accepts through the
// dialog's accept(), 0 rejects). paths: file prompts, empty to cancel.
struct ModalAnswer {
    ModalAnswer() = default;
    ModalAnswer(int c) : code(c) {}
    ModalAnswer(const QString& path) : paths{path} {}
    ModalAnswer(const char* path) : paths{QString::fromUtf8(path)} {}
    ModalAnswer(const QStringList& p) : paths(p) {}
    ModalAnswer(const QColor& c) : code(1), color(c) {}

    int code = 0;
    QStringList paths;
    QColor color;
};

class ModalHook
{
public:
    using Function = std::function<ModalAnswer(const ModalQuestion&)>;

    // Installs the hook (an empty function removes it).
    static void set(Function hook);
    static bool isSet();
    // On the offscreen platform a question without a hook gets the harmless
    // answer at once (nobody could answer it). A program that answers the
    // real dialogs itself there (the window pictures do) turns that off.
    static void setDialogsOffscreen(bool on);
    // Answers through the hook; false when none is installed.
    static bool answer(const ModalQuestion& question, ModalAnswer& answer);

    // Installs a hook for the life of a scope and puts the previous one back.
    class Scope
    {
    public:
        explicit Scope(Function hook);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Function m_previous;
    };
};

// Message boxes: (parent, message, title); an empty title is the program's.
void error(QWidget* parent, const QString& text, const QString& title = QString());
void warning(QWidget* parent, const QString& text, const QString& title = QString());
void information(QWidget* parent, const QString& text, const QString& title = QString());
// True for Yes.
bool yesNo(QWidget* parent, const QString& text, const QString& title = QString());
// True for OK.
bool okCancel(QWidget* parent, const QString& text, const QString& title = QString());
// The text of the option chosen, or an empty text when cancelled.
QString choice(QWidget* parent, const QString& text, const QString& title, const QString& option1, const QString& option2);
// One item of a list; its text, or an empty text when cancelled.
QString ChoseItem(QWidget* parent, const QString& text, const QString& title, const QStringList& items, int selected = 0);
// Asks whether to save the changes of the document named by text (a name or
// a path): 2 save, 3 discard, 0 cancel.
int promptSave(QWidget* parent, const QString& text, const QString& title = QString());
// A colour chosen from initial; an invalid colour when cancelled.
QColor PickColor(QWidget* parent, const QColor& initial, const QString& title = QString());

// File prompts: (parent, filter, title, start, folder key). The filter uses
// the ";;"-separated form ("Voice Files (*.voi);;"). start may be a path or
// a bare file name; a bare name (or none) starts in the folder remembered
// under folderKey, and the folder of the chosen file is remembered there.
// An empty key remembers nothing. Cancelling gives an empty text.
QString PromptFileOpen(QWidget* parent, const QString& filter, const QString& title,
                       const QString& start = QString(), const QString& folderKey = QString());
QStringList PromptFilesOpen(QWidget* parent, const QString& filter, const QString& title,
                            const QString& start = QString(), const QString& folderKey = QString());
// Adds the filter's extension to a chosen name that has none.
QString PromptFileSave(QWidget* parent, const QString& filter, const QString& title,
                       const QString& start = QString(), const QString& folderKey = QString());

// The filter as Qt's file dialog reads it: entries separated by ";;" with
// the empty ones dropped, and the patterns inside the parentheses separated
// by blanks ("Native Files (*.w7a;*.w7v)" becomes "Native Files (*.w7a *.w7v)").
QString ConvertFilter(const QString& filter);
// The extension of the first pattern of the first filter entry ("voi"), or
// an empty text when that pattern names no single extension.
QString FilterExtension(const QString& filter);
// The folder remembered under a key (empty when none).
QString rememberedFolder(const QString& folderKey);
void rememberFolder(const QString& folderKey, const QString& folder);
