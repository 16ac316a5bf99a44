/*
 * Drives a multi-document main window through creating, opening, saving, undoing, switching and
 * closing views, using a small text document with two registered kinds. The fixture gives each
 * test a shown window and a temporary folder. A ModalScript stands in for the user: answers are
 * queued before the call that asks, used up in order, and the questions are kept for checking. The
 * window subclass notes the closings and changes it is told of, so the tests can compare
 * notifications with the view list. The teardown test works without the fixture, because it must
 * outlive its window.
 */
#include "AppTestSupport.h"
#include "Archive.h"
#include "Document.h"
#include "MdiParent.h"
#include "MdiView.h"
#include "TestSupport.h"

#include <QCloseEvent>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A document of one text: a magic, the length, the UTF-8 bytes.
class TextDocument : public Document
{
public:
    QString text;
    bool failStore = false;

    // Changes the text as an edit would, with the modified mark. Assigning text directly, as
    // writeTextFile does, leaves the mark alone.
    void setText(const QString& t)
    {
        text = t;
        setModified(true);
    }
    void clearDocument() override { text.clear(); }
    bool loadDocument(Archive& ar) override
    {
        // The reads must keep the order of the writes in storeDocument. The magic comes first, so
        // a foreign file is refused before its next bytes are taken for a length.
        if (ar.readUINT() != 0x54585431)
            return false;
        const quint32 size = ar.readUINT();
        // The shift binds tighter than the comparison, so the limit is 1048576 bytes and exactly
        // that many still pass. It keeps a damaged length from asking for a huge read.
        if (size > 1 << 20)
            return false;
        text = QString::fromUtf8(ar.readBytes(size));
        // The text has been replaced by now even when the archive reports a failure; the return
        // value alone tells whether it counts.
        return ar.ok();
    }
    bool storeDocument(Archive& ar) override
    {
        ar.writeUINT(0x54585431);
        // The length written is that of the UTF-8 bytes, not of the characters: one "é" counts as
        // 2. The loader reads bytes, so the two have to agree.
        const QByteArray bytes = text.toUtf8();
        ar.writeUINT(quint32(bytes.size()));
        // A failure in the middle: the magic, the full length and at most one byte are already
        // written when this gives up. A save that wrote straight over the old file would leave it
        // damaged, which is what the failed-save test looks for.
        if (failStore) {
            ar.writeBytes(bytes.left(1));
            return false;
        }
        ar.writeBytes(bytes);
        return true;
    }
};

class TextView : public MdiView
{
public:
    // Each view is made with a TextDocument, and the unchecked cast in doc() rests on that.
    TextView() : MdiView(new TextDocument) {}
    TextDocument* doc() const { return static_cast<TextDocument*>(document()); }
    void refresh() override { ++refreshes; }
    int refreshes = 0;
};

class TextWindow : public MdiParent
{
public:
    TextWindow() : MdiParent(QSize(800, 600), QSize(400, 300))
    {
        // Kinds 0 and 1 are the same numbers createView accepts and documentType() gives back.
        // Their order here is also the order of the patterns and entries in the open prompt.
        addMultiDocTemplate({0, 1}, QStringLiteral("All Text Files"));
        addDocTemplate(0, QStringLiteral("Text Files"), QStringLiteral("Text Doc"), QStringLiteral("txt"));
        addDocTemplate(1, QStringLiteral("Note Files"), QStringLiteral("Note"), QStringLiteral("note"));
    }
    MdiView* createView(int kind) override
    {
        // Counted before the kind is looked at, so a refused kind counts too.
        ++created;
        return kind == 0 || kind == 1 ? new TextView : nullptr;
    }
    // The pointers are kept for counting and comparing. A view listed here may be gone by the time
    // a test looks, so do not follow them.
    void viewClosed(MdiView* view) override { closed << view; }
    void viewChanged(MdiView* view) override { changes << view; }

    // A null current view stays null through the cast, so tests can compare the result with
    // nullptr.
    TextView* current() const { return static_cast<TextView*>(currentView()); }
    int created = 0;
    QList<MdiView*> closed;
    QList<MdiView*> changes;
};

// Views that note, as each goes, how many still listen for its end: a
// window torn down with views open must have stopped listening, it is no
// whole window any more when they go.
class ListenedView : public TextView
{
public:
    explicit ListenedView(QList<int>* atEnd) : m_atEnd(atEnd) {}
    // This runs before the QObject base emits destroyed(), so the count is of those who are about
    // to be told.
    ~ListenedView() override { m_atEnd->append(listeners()); }
    // QObject::receivers() is protected, so the count has to be taken from inside the view.
    int listeners() const { return receivers(SIGNAL(destroyed(QObject*))); }

private:
    QList<int>* m_atEnd;
};

// Hands its list to every view it makes. The views write to it from their destructors, so the list
// must outlive the window.
class ListeningWindow : public TextWindow
{
public:
    explicit ListeningWindow(QList<int>* atEnd) : m_atEnd(atEnd) {}
    MdiView* createView(int kind) override { return kind == 0 ? new ListenedView(m_atEnd) : nullptr; }

private:
    QList<int>* m_atEnd;
};

// An unreadable file gives the same empty array as an empty one.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes through the document's own storeFile, so the result has the format that openFile expects.
// An empty string is returned when storing fails.
QString writeTextFile(const QString& path, const QString& text)
{
    TextDocument doc;
    doc.text = text;
    return doc.storeFile(path) ? path : QString();
}

struct MdiFixture : ::testing::Test {
    void SetUp() override
    {
        window.show();
        QCoreApplication::processEvents();
    }
    // Declared before the window and so destroyed after it: the folder is still there while the
    // window goes.
    QTemporaryDir dir;
    TextWindow window;
};

} // namespace

TEST_F(MdiFixture, NewSaveAndReopen)
{
    MdiView* view = window.newFile(0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(window.currentView(), view);
    EXPECT_EQ(view->documentType(), 0);
    EXPECT_EQ(view->title(), QStringLiteral("Text Doc 1"));
    EXPECT_FALSE(view->isModified());
    // The refused kind leaves no trace: the next line still counts only the view made before.
    EXPECT_EQ(window.newFile(7), nullptr) << "a kind the program does not know";
    EXPECT_EQ(window.views().size(), 1);

    window.current()->doc()->setText(QStringLiteral("Pad"));
    EXPECT_TRUE(view->isModified());
    // The mark set on the document has to travel through the view to the frame around it.
    EXPECT_TRUE(view->subWindow()->isWindowModified());

    ModalScript script;
    // The answer has no extension. The template of kind 0 supplies it, so "first" is saved as
    // "first.txt".
    script.then(dir.filePath(QStringLiteral("first")));
    ASSERT_TRUE(view->save()) << "untitled goes to Save As";
    const QString path = dir.filePath(QStringLiteral("first.txt"));
    EXPECT_EQ(script.last(ModalKind::FileSave)->filter, QStringLiteral("Text Files (*.txt)"));
    EXPECT_EQ(view->filePath(), path);
    EXPECT_FALSE(view->isModified());
    EXPECT_EQ(window.recentFiles().value(0), path);
    EXPECT_EQ(view->title(), QStringLiteral("first.txt"));

    ASSERT_TRUE(view->close());
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.views().isEmpty());
    EXPECT_EQ(window.currentView(), nullptr);
    // The window is told of the change to no view at all, not just of changes between views.
    EXPECT_EQ(window.changes.value(window.changes.size() - 1), nullptr);
    EXPECT_EQ(script.count(ModalKind::PromptSave), 0) << "an unmodified view closes without asking";

    window.openFile(path);
    ASSERT_NE(window.current(), nullptr);
    EXPECT_EQ(window.current()->doc()->text, QStringLiteral("Pad"));
    EXPECT_EQ(window.current()->documentType(), 0);
    EXPECT_GE(window.current()->refreshes, 1);
    window.openFile(path);
    EXPECT_EQ(window.views().size(), 1) << "a file open already is shown, not opened twice";
}

TEST_F(MdiFixture, OpenPromptOffersEveryKindAndTellsTheKindByExtension)
{
    // Both kinds store the same format, so nothing in the bytes tells them apart; only the ending
    // ".note" can lead to kind 1.
    const QString note = writeTextFile(dir.filePath(QStringLiteral("a.note")), QStringLiteral("n"));
    ModalScript script;
    script.then(note);
    window.openFile();
    const ModalQuestion* q = script.last(ModalKind::FileOpen);
    ASSERT_NE(q, nullptr);
    // The joined entry comes first, with the patterns of both kinds, then one entry for each kind.
    // Only the start is compared, which leaves room for further entries.
    EXPECT_TRUE(q->filter.startsWith(QStringLiteral("All Text Files (*.txt *.note);;Text Files (*.txt);;Note Files (*.note)")))
        << qPrintable(q->filter);
    ASSERT_NE(window.current(), nullptr);
    EXPECT_EQ(window.current()->documentType(), 1);

    // An empty list is how a script answers a file prompt with cancel.
    script.then(QStringList());
    window.openFile();
    EXPECT_EQ(window.views().size(), 1) << "cancelled";
}

TEST_F(MdiFixture, BadFilesAreReportedAndOpenNothing)
{
    // Three ways to fail, in the order of the calls below: a known extension with a wrong magic,
    // an extension no template has, and a path with no file. Each has to give exactly one error,
    // so asked[0] and asked[2] belong to the first and the third.
    QFile foreign(dir.filePath(QStringLiteral("foreign.txt")));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("not a text document at all");
    foreign.close();
    QFile other(dir.filePath(QStringLiteral("song.mid")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();

    ModalScript script;
    window.openFile(foreign.fileName());
    window.openFile(other.fileName());
    window.openFile(dir.filePath(QStringLiteral("missing.txt")));
    EXPECT_TRUE(window.views().isEmpty());
    EXPECT_EQ(script.count(ModalKind::Error), 3);
    EXPECT_EQ(script.asked[0].text, QStringLiteral("Cannot open \"foreign.txt\": Unknown format"));
    EXPECT_TRUE(script.asked[2].text.startsWith(QStringLiteral("File not found")));
}

TEST_F(MdiFixture, CloseAsksToSaveAModifiedDocument)
{
    const QString path = writeTextFile(dir.filePath(QStringLiteral("keep.txt")), QStringLiteral("old"));
    struct Case {
        int answer;
        bool closes;
        const char* onDisk;
    };
    // Answer 0 cancels, so the view stays and the disk keeps "old"; 3 discards, so the view closes
    // and the disk still has "old"; 2 saves, so it closes with "new" on disk.
    for (const Case& c : {Case{0, false, "old"}, Case{3, true, "old"}, Case{2, true, "new"}}) {
        // Written afresh so that no case depends on what the one before left on disk.
        writeTextFile(path, QStringLiteral("old"));
        window.openFile(path);
        TextView* view = window.current();
        ASSERT_NE(view, nullptr);
        view->doc()->setText(QStringLiteral("new"));

        // A new script for each case, so the count of save prompts starts at zero.
        ModalScript script;
        script.then(c.answer);
        EXPECT_EQ(view->close(), c.closes) << c.answer;
        QCoreApplication::processEvents();
        ASSERT_EQ(script.count(ModalKind::PromptSave), 1);
        EXPECT_EQ(script.last(ModalKind::PromptSave)->text, path);
        EXPECT_EQ(window.views().size(), c.closes ? 0 : 1);
        // A separate document reads the file, so the check sees the disk and not the text held by
        // the view.
        TextDocument disk;
        ASSERT_TRUE(disk.loadFile(path));
        EXPECT_EQ(disk.text, QString::fromLatin1(c.onDisk));
        if (!c.closes) {
            // Clearing the mark lets the second close pass without a question. If the view stayed
            // open, the next case would be shown this view again, since a file already open is not
            // loaded twice.
            view->setModified(false);
            ASSERT_TRUE(view->close());
            QCoreApplication::processEvents();
        }
    }
    // One closing for each case: the cancelled one counts through its second close.
    EXPECT_EQ(window.closed.size(), 3) << "viewClosed for every view that closed";
}

TEST_F(MdiFixture, AFailedSaveKeepsTheOldFileAndTheModifiedMark)
{
    const QString path = writeTextFile(dir.filePath(QStringLiteral("safe.txt")), QStringLiteral("old content"));
    const QByteArray before = fileBytes(path);
    window.openFile(path);
    TextView* view = window.current();
    ASSERT_NE(view, nullptr);
    view->doc()->setText(QStringLiteral("new content"));
    view->doc()->failStore = true;

    ModalScript script;
    EXPECT_FALSE(view->save());
    EXPECT_EQ(script.count(ModalKind::Error), 1);
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_TRUE(view->isModified());
    // The listing must hold the old file alone, so a partly written helper file in the same folder
    // would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("safe.txt")}) << "no temporary file left";

    // Closing then asks; "save" fails again and keeps the view open.
    script.then(2);
    EXPECT_FALSE(view->close());
    EXPECT_EQ(window.views().size(), 1);
}

TEST_F(MdiFixture, APathWithoutFolderOrExtensionIsSavedWhereTheUserSays)
{
    MdiView* view = window.newFile(0);
    ASSERT_NE(view, nullptr);
    // A bare name would be taken relative to the working folder. Save has to ask instead, offering
    // the name with the extension added, and the last check makes sure nothing landed in the
    // working folder.
    view->setFilePath(QStringLiteral("MYBANK"));
    view->setModified(true);
    ModalScript script;
    script.then(dir.filePath(QStringLiteral("MYBANK.txt")));
    ASSERT_TRUE(view->save());
    const ModalQuestion* q = script.last(ModalKind::FileSave);
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(q->start.endsWith(QStringLiteral("MYBANK.txt"))) << qPrintable(q->start);
    EXPECT_EQ(view->filePath(), dir.filePath(QStringLiteral("MYBANK.txt")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("MYBANK")));
}

TEST_F(MdiFixture, NewWithSeveralKindsLetsTheUserChoose)
{
    ModalScript script;
    // The answers are positions in the offered list: 1 picks "Note", which is kind 1, and -1
    // cancels, so the second newFile() gives null and adds no view.
    script.then(1);
    script.then(-1);
    MdiView* view = window.newFile();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->documentType(), 1);
    EXPECT_EQ(script.last(ModalKind::ChooseItem)->options, (QStringList{QStringLiteral("Text Doc"), QStringLiteral("Note")}));
    EXPECT_EQ(window.newFile(), nullptr);
    EXPECT_EQ(window.views().size(), 1);
}

TEST_F(MdiFixture, ClosingTheWindowAsksForEveryModifiedView)
{
    for (int i = 0; i < 2; ++i) {
        MdiView* view = window.newFile(0);
        static_cast<TextView*>(view)->doc()->setText(QStringLiteral("x"));
    }
    ModalScript script;
    script.then(3); // discard the first
    script.then(0); // keep the second
    // The views are asked one after the other. The discarded one is gone although the second
    // answer stops the closing, so one view is left in a window that stays visible.
    EXPECT_FALSE(window.close());
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.views().size(), 1);

    script.then(3);
    EXPECT_TRUE(window.close());
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.views().isEmpty());
}

TEST_F(MdiFixture, UndoAndRedoRestoreSnapshots)
{
    MdiView* view = window.newFile(0);
    auto* text = static_cast<TextView*>(view);
    EXPECT_FALSE(view->canUndo());
    text->doc()->setText(QStringLiteral("one"));
    // A step is recorded by undoCheck(), not by the edit itself. The states here are empty, "one"
    // and "two"; the third call finds nothing new, so two undos lead back to the empty text.
    view->undoCheck();
    text->doc()->setText(QStringLiteral("two"));
    view->undoCheck();
    view->undoCheck(); // no change, no step
    ASSERT_TRUE(view->canUndo());

    view->undo();
    EXPECT_EQ(text->doc()->text, QStringLiteral("one"));
    view->undo();
    EXPECT_EQ(text->doc()->text, QString());
    EXPECT_FALSE(view->canUndo());
    EXPECT_FALSE(view->isModified()) << "back at the state the document started from";
    ASSERT_TRUE(view->canRedo());
    view->redo();
    EXPECT_EQ(text->doc()->text, QStringLiteral("one"));
    EXPECT_TRUE(view->isModified());

    // After the single redo, "two" still lies ahead as a redo step; this edit and its check must
    // remove it.
    text->doc()->setText(QStringLiteral("three"));
    view->undoCheck();
    EXPECT_FALSE(view->canRedo()) << "a new change drops the redo steps";
}

TEST_F(MdiFixture, ASecondStartsFileOpensInTheRunningWindow)
{
    const QString path = writeTextFile(dir.filePath(QStringLiteral("handed.txt")), QStringLiteral("h"));
    window.onInstanceData(path);
    ASSERT_NE(window.current(), nullptr);
    EXPECT_EQ(window.current()->filePath(), path);
    // An empty message, from a start without a file, opens nothing and leaves the view in place.
    window.onInstanceData(QString());
    EXPECT_EQ(window.views().size(), 1);
}

TEST_F(MdiFixture, WindowMenuListsTheViewsAndSwitchesBetweenThem)
{
    QMenu menu;
    window.setWindowMenu(&menu);
    MdiView* first = window.newFile(0);
    MdiView* second = window.newFile(1);
    ASSERT_EQ(window.currentView(), second);
    // The entries are filled in when the menu is about to show. It is never popped up here, so the
    // signal is sent by hand.
    Q_EMIT menu.aboutToShow();
    QList<QAction*> entries;
    // Only the view entries are checkable, which sets them apart from other actions in the menu.
    for (QAction* a : menu.actions()) {
        if (a->isCheckable())
            entries << a;
    }
    ASSERT_EQ(entries.size(), 2);
    EXPECT_TRUE(entries[0]->text().contains(QStringLiteral("Text Doc 1")));
    EXPECT_TRUE(entries[1]->isChecked());
    entries[0]->trigger();
    EXPECT_EQ(window.currentView(), first);
    EXPECT_EQ(window.changes.last(), first);
}

TEST(MdiParentTeardown, ViewsThatGoWithTheWindowTellItNothing)
{
    // Declared outside the block, because the views append to it while the window is being
    // destroyed.
    QList<int> atEnd;
    int listening = 0;
    {
        ListeningWindow window(&atEnd);
        window.show();
        auto* first = static_cast<ListenedView*>(window.newFile(0));
        ASSERT_NE(first, nullptr);
        ASSERT_NE(window.newFile(0), nullptr);
        // The count while the window stands is the measure for the rest. A view closed on its own
        // must end with this same number, and the two that go with the window with one less, the
        // window's own connection: with 2 here, the list at the end is {1, 1}.
        listening = first->listeners();
        ASSERT_GT(listening, 0);
        // A view closed while the window stands is heard going.
        MdiView* closing = window.newFile(0);
        ASSERT_NE(closing, nullptr);
        closing->subWindow()->close();
        // Without a running event loop, processEvents() does not carry out deferred deletes. They
        // are sent explicitly, so the view's destructor has run before its count is read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(atEnd, QList<int>{listening});
        EXPECT_EQ(window.views().size(), 2);
        atEnd.clear();
    }
    // The window stopped listening before its views went with it.
    EXPECT_EQ(atEnd, (QList<int>{listening - 1, listening - 1}));
}
