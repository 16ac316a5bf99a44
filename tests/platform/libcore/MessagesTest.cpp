/*
 * Checks how message boxes, choices and file prompts turn a question into an answer, mostly with a
 * script in place of the dialogs. The script hands out its queued answers in order and keeps each
 * question with its text, title, options and start path. Two tests run without a script, to see
 * the offscreen default and a real dialog. The hook, the offscreen switch and the remembered
 * folders live outside the single test, so scripts are confined to blocks and the switch is put
 * back.
 */
#include "AppTestSupport.h"
#include "Archive.h"
#include "Document.h"
#include "Messages.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

TEST(Messages, QuestionsReachTheHookWithTextFirstAndTitleSecond)
{
    ModalScript script;
    // One answer for each of the four calls below: 1 is yes or OK, 0 is no or cancel.
    script.then(1);
    script.then(0);
    script.then(1);
    script.then(0);
    EXPECT_TRUE(yesNo(nullptr, QStringLiteral("Do you want to switch to Voice mode?"), QString()));
    EXPECT_FALSE(yesNo(nullptr, QStringLiteral("Overwrite USER1:001?"), QStringLiteral("Store")));
    EXPECT_TRUE(okCancel(nullptr, QStringLiteral("Load them now?"), QStringLiteral("Load User Voices")));
    EXPECT_FALSE(okCancel(nullptr, QStringLiteral("Load them now?"), QStringLiteral("Load User Voices")));
    ASSERT_EQ(script.asked.size(), 4);
    EXPECT_EQ(script.asked[0].kind, ModalKind::YesNo);
    EXPECT_EQ(script.asked[0].text, QStringLiteral("Do you want to switch to Voice mode?"));
    EXPECT_EQ(script.asked[1].title, QStringLiteral("Store"));
    EXPECT_EQ(script.asked[3].kind, ModalKind::OkCancel);

    // Errors and warnings take no answer from the script; they are only recorded.
    error(nullptr, QStringLiteral("File not found"), QStringLiteral("Open"));
    warning(nullptr, QStringLiteral("Careful"));
    ASSERT_NE(script.last(ModalKind::Error), nullptr);
    EXPECT_EQ(script.last(ModalKind::Error)->text, QStringLiteral("File not found"));
    EXPECT_EQ(script.last(ModalKind::Error)->title, QStringLiteral("Open"));
    EXPECT_EQ(script.count(ModalKind::Warning), 1);
}

TEST(Messages, PromptSaveChoiceAndItemAnswers)
{
    struct Case {
        ModalAnswer answer;
        int expected;
    };
    // Only 2 (save) and 3 (discard) come through as they are. Any other code here, even 1, ends as
    // 0, so an unexpected answer cancels instead of losing or writing data.
    for (const Case& c : {Case{2, 2}, Case{3, 3}, Case{0, 0}, Case{1, 0}, Case{-1, 0}}) {
        ModalScript script;
        script.then(c.answer);
        EXPECT_EQ(promptSave(nullptr, QStringLiteral("/music/x.mix"), QString()), c.expected) << c.answer.code;
        EXPECT_EQ(script.last(ModalKind::PromptSave)->text, QStringLiteral("/music/x.mix"));
    }

    ModalScript script;
    // The answers are positions in the options: 1 gives "Pattern", -1 cancels and gives an empty
    // string, and the last 1 gives "USER2".
    script.then(1);
    script.then(-1);
    script.then(1);
    EXPECT_EQ(choice(nullptr, QStringLiteral("Select which mode you want to work with."), QStringLiteral("Mix Mode Needed"),
                     QStringLiteral("Song"), QStringLiteral("Pattern")),
              QStringLiteral("Pattern"));
    EXPECT_EQ(choice(nullptr, QStringLiteral("?"), QString(), QStringLiteral("Song"), QStringLiteral("Pattern")), QString());
    EXPECT_EQ(script.asked[0].options, (QStringList{QStringLiteral("Song"), QStringLiteral("Pattern")}));
    EXPECT_EQ(ChoseItem(nullptr, QStringLiteral("Bank"), QStringLiteral("Chose destination bank"),
                        {QStringLiteral("USER1"), QStringLiteral("USER2")}, 0),
              QStringLiteral("USER2"));
    // The preselected entry was 0 while the answer was 1, so the result above comes from the
    // answer and not from the preselection.
    EXPECT_EQ(script.last(ModalKind::ChooseItem)->selected, 0);
}

TEST(Messages, WithoutAHookTheOffscreenAnswerIsTheHarmlessOne)
{
    // A script left over from elsewhere would answer the questions, and the default would not be
    // tested.
    ASSERT_FALSE(ModalHook::isSet());
    EXPECT_FALSE(yesNo(nullptr, QStringLiteral("Delete everything?")));
    EXPECT_EQ(promptSave(nullptr, QStringLiteral("x")), 0);
    EXPECT_EQ(PromptFileOpen(nullptr, QStringLiteral("Voice Files (*.voi);;"), QStringLiteral("Load Voice")), QString());
}

// A program that shows the real dialogs offscreen (the window pictures)
// gets them: here the real question box, answered Yes by a click.
TEST(Messages, RealDialogsOffscreenWhenAskedFor)
{
    ASSERT_FALSE(ModalHook::isSet());
    ModalHook::setDialogsOffscreen(true);
    QString shown;
    // Queued before the question, because yesNo() blocks until the box is answered. The timer
    // fires inside the box's own event loop, when the box is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = box->text();
        box->button(QMessageBox::Yes)->click();
    });
    const bool answer = yesNo(nullptr, QStringLiteral("Delete everything?"));
    // The switch is global. Once it is off, the same question is answered No again without a
    // dialog, as the last line checks.
    ModalHook::setDialogsOffscreen(false);
    EXPECT_EQ(shown, QStringLiteral("Delete everything?"));
    EXPECT_TRUE(answer);
    EXPECT_FALSE(yesNo(nullptr, QStringLiteral("Delete everything?")));
}

// A filter as the program writes it, the form the dialog gets, and the extension that
// FilterExtension takes from the first pattern of the first entry.
struct FilterCase {
    const char* given;
    const char* expected;
    const char* extension;
};

class FilterConversion : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterConversion, PatternsAreBlankSeparatedAndEmptyEntriesDropped)
{
    const FilterCase& c = GetParam();
    EXPECT_EQ(ConvertFilter(QString::fromLatin1(c.given)), QString::fromLatin1(c.expected));
    EXPECT_EQ(FilterExtension(QString::fromLatin1(c.given)), QString::fromLatin1(c.extension));
}

// In "A (*.a; *.b);;B (*.c)" the semicolon and blank inside the brackets become one blank, while
// the ";;" between entries stays; the extension is "a". A filter of ";;" alone has no entry left,
// and "*" has no extension, so both give an empty one.
INSTANTIATE_TEST_SUITE_P(Messages, FilterConversion,
    ::testing::Values(
        FilterCase{"Voice Files (*.voi);;", "Voice Files (*.voi)", "voi"},
        FilterCase{"Native Files (*.w7a;*.w7v;*.s7a);;", "Native Files (*.w7a *.w7v *.s7a)", "w7a"},
        FilterCase{"Text Files (*.txt)", "Text Files (*.txt)", "txt"},
        FilterCase{"A (*.a; *.b);;B (*.c)", "A (*.a *.b);;B (*.c)", "a"},
        FilterCase{";;", "", ""},
        FilterCase{"All Files (*)", "All Files (*)", ""}));

TEST(Messages, FilePromptsRememberTheFolderUnderTheirKey)
{
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("import/bank.w7a"));
    // Only the folder is made. The file in it never exists; the script just names it as the user's
    // pick.
    QDir().mkpath(dir.filePath(QStringLiteral("import")));
    {
        // The block ends this script before the next one is made.
        ModalScript script;
        script.then(chosen);
        EXPECT_EQ(PromptFileOpen(nullptr, QStringLiteral("Native Files (*.w7a;*.w7v);;"), QStringLiteral("Import"), QString(),
                                 QStringLiteral("NativeFolder")),
                  chosen);
        const ModalQuestion* q = script.last(ModalKind::FileOpen);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->filter, QStringLiteral("Native Files (*.w7a *.w7v)"));
        EXPECT_EQ(q->title, QStringLiteral("Import"));
    }
    // The folder of the picked file is kept, without the file name, under the key given to the
    // prompt.
    EXPECT_EQ(rememberedFolder(QStringLiteral("NativeFolder")), dir.filePath(QStringLiteral("import")));

    ModalScript script;
    script.then(QStringList());                  // cancelled
    script.then(dir.filePath(QStringLiteral("out/My Voice")));  // typed without extension
    EXPECT_EQ(PromptFileSave(nullptr, QStringLiteral("Voice Files (*.voi);;"), QStringLiteral("Save Voice"),
                             QStringLiteral("Pad"), QStringLiteral("NativeFolder")),
              QString());
    EXPECT_EQ(script.asked[0].start, dir.filePath(QStringLiteral("import/Pad"))) << "a bare name starts in the remembered folder";
    EXPECT_EQ(rememberedFolder(QStringLiteral("NativeFolder")), dir.filePath(QStringLiteral("import"))) << "cancel remembers nothing";

    // The typed name has no extension, so the first one of the filter is added: "out/My Voice"
    // becomes "out/My Voice.voi".
    EXPECT_EQ(PromptFileSave(nullptr, QStringLiteral("Voice Files (*.voi);;"), QStringLiteral("Save Voice"),
                             QStringLiteral("/elsewhere/Pad"), QString()),
              dir.filePath(QStringLiteral("out/My Voice.voi")));
    EXPECT_EQ(script.asked[1].start, QStringLiteral("/elsewhere/Pad")) << "a start with a folder stands as it is";
    EXPECT_EQ(rememberedFolder(QStringLiteral("NativeFolder")), dir.filePath(QStringLiteral("import"))) << "no key, nothing kept";

    // Made while the earlier script is still alive; the next prompt has to be answered by this
    // one.
    ModalScript many;
    many.then(QStringList{QStringLiteral("/a/1.w7v"), QStringLiteral("/a/2.w7v")});
    EXPECT_EQ(PromptFilesOpen(nullptr, QStringLiteral("Native Files (*.w7v)"), QStringLiteral("Import"), QString(), QString()),
              (QStringList{QStringLiteral("/a/1.w7v"), QStringLiteral("/a/2.w7v")}));
}

namespace {
// Loading accepts one magic number only, and the file written below does not begin with it.
// Storing is refused outright.
class BrokenDocument : public Document
{
public:
    bool loadDocument(Archive& ar) override { return ar.readUINT() == 0x12345678; }
    bool storeDocument(Archive&) override { return false; }
};
} // namespace

TEST(Messages, DocErrorIsShownThroughError)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.all"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("nope");
    file.close();

    BrokenDocument doc;
    ASSERT_FALSE(doc.loadFile(path));
    // Made after the load has failed, so the error it records can only come from docError().
    ModalScript script;
    doc.docError(nullptr);
    const ModalQuestion* q = script.last(ModalKind::Error);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->text, doc.errorText());
    EXPECT_FALSE(q->text.isEmpty());
    EXPECT_EQ(q->title, doc.title());
}
