// The user's manuals: the build puts each program's PDF beside the
// executables with the pictures its text names, and Help › Manual of each
// real window hands exactly that file to the viewer, or tells the user
// why it cannot.
#include "../platform/libcore/AppTestSupport.h"
#include "Messages.h"
#include "Process.h"
#include "Profile.h"
#include "ProgramParams.h"
#include "TestSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <memory>

namespace {

// Uses the folder of the running test executable, so the PDFs must lie beside the tests too. The
// path has forward slashes; comparisons with message text convert it to native separators first.
QString pdfPath(const char* program)
{
    return QCoreApplication::applicationDirPath() + u'/' + QString::fromLatin1(program) + QStringLiteral(".pdf");
}

// An unreadable source fails the test through EXPECT, since ASSERT cannot be used in a function
// that returns a value, and the text then comes back empty.
QString manualText(const QString& file)
{
    QFile text(QStringLiteral(MANUAL_SOURCE_DIR "/") + file);
    EXPECT_TRUE(text.open(QIODevice::ReadOnly)) << qPrintable(file);
    return QString::fromUtf8(text.readAll());
}

// The distinct pictures a manual's text names, its shared chapters
// included ("{program}" in them is the program's picture prefix).
QSet<QString> picturesNamed(const char* program)
{
    // The prefix is put into included chapters alone; a program's own text is taken as it stands.
    const QString prefix = QString::fromLatin1(program).toLower();
    QString text = manualText(QString::fromLatin1(program) + QStringLiteral(".md"));
    // Multiline mode lets ^ and $ match at each line, so an include counts only when it fills its
    // line.
    static const QRegularExpression include(QStringLiteral("^<!-- include: (\\S+) -->$"), QRegularExpression::MultilineOption);
    // The iterator keeps its own copy of the text it was given, so appending chapters inside the
    // loop does not disturb it, and includes named within a chapter are not followed.
    for (auto it = include.globalMatch(text); it.hasNext();)
        text += manualText(it.next().captured(1)).replace(QStringLiteral("{program}"), prefix);
    // Captures what stands between the parentheses of a Markdown image; the set counts a picture
    // named twice once.
    static const QRegularExpression picture(QStringLiteral("!\\[[^\\]]*\\]\\(([^)]+)\\)"));
    QSet<QString> names;
    for (auto it = picture.globalMatch(text); it.hasNext();)
        names.insert(it.next().captured(1));
    return names;
}

// The action of the Help menu's "&Manual" entry, found as a user finds it.
QAction* manualEntry(MainWindow* window)
{
    // The texts are compared with their & mnemonics, so changing a shortcut letter makes this
    // return null.
    for (QAction* top : window->menuBar()->actions())
        if (top->menu() && top->text() == QLatin1String("&Help"))
            for (QAction* a : top->menu()->actions())
                if (a->text() == QLatin1String("&Manual"))
                    return a;
    return nullptr;
}

class Manual : public ::testing::TestWithParam<ProgramWindow>
{
protected:
    void SetUp() override
    {
        Profile::setProfileFolder(profile.path());
        window.reset(GetParam().make(&motif));
        window->show();
        QCoreApplication::processEvents();
    }
    // The window goes first, while the motif it was made with still exists.
    void TearDown() override { window.reset(); }

    QTemporaryDir profile;
    VirtualTime time;
    Motif motif;
    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST_P(Manual, IsBuiltBesideTheProgramAsAPdfWithItsPictures)
{
    const ProgramWindow& p = GetParam();
    QFile pdf(pdfPath(p.name));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << qPrintable(pdf.fileName());
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-1.")) << bytes.left(8).constData();
    EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
    // Every page the writer made is in the page tree it names.
    const QRegularExpression count(QStringLiteral("/Type /Pages\\s*/Kids\\s*\\[[^\\]]*\\]\\s*/Count (\\d+)"));
    // Latin-1 turns each byte into one character, so the binary streams in the file cannot break
    // the conversion.
    const auto pages = count.match(QString::fromLatin1(bytes));
    ASSERT_TRUE(pages.hasMatch()) << "no page tree";
    EXPECT_GE(pages.captured(1).toInt(), 2) << "a manual, not a stub";

    const QSet<QString> pictures = picturesNamed(p.name);
    EXPECT_GE(pictures.size(), 3) << "the manual shows the program's windows";
    // Counts image objects in the raw bytes: more than the distinct pictures is allowed, fewer
    // means one was left out.
    EXPECT_GE(bytes.count("/Subtype /Image"), qsizetype(pictures.size()));
}

TEST_P(Manual, HelpManualHandsExactlyThatPathToTheViewer)
{
    const ProgramWindow& p = GetParam();
    QAction* entry = manualEntry(window.get());
    ASSERT_NE(entry, nullptr) << "Help › Manual";
    QStringList opened;
    ModalScript script;
    {
        LaunchHook::Scope viewer([&](const QString& program, const QStringList& arguments) {
            opened << program << arguments;
            return true;
        });
        entry->trigger();
    }
    // Program and arguments were recorded in one flat list, so two entries also rule out a second
    // launch or an extra argument.
    EXPECT_EQ(opened, (QStringList{QString(), pdfPath(p.name)}));
    EXPECT_EQ(script.asked.size(), 0) << "no message when the viewer shows it";

    // Without a viewer the user is told, with the file's place.
    {
        LaunchHook::Scope noViewer([](const QString&, const QStringList&) { return false; });
        entry->trigger();
    }
    ASSERT_NE(script.last(ModalKind::Error), nullptr);
    EXPECT_TRUE(script.last(ModalKind::Error)->text.contains(QDir::toNativeSeparators(pdfPath(p.name))))
        << qPrintable(script.last(ModalKind::Error)->text);
    EXPECT_TRUE(script.last(ModalKind::Error)->text.contains(QStringLiteral("viewer")));
}

INSTANTIATE_TEST_SUITE_P(SixPrograms, Manual, ::testing::ValuesIn(programWindows), programName);

// The same path is tried twice, before and after the file exists, so the file's presence alone
// accounts for the different result.
TEST(OpenManual, AMissingManualIsToldAndNothingIsOpened)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Sonavel.pdf"));
    int launches = 0;
    LaunchHook::Scope viewer([&](const QString&, const QStringList&) { return ++launches, true; });
    ModalScript script;
    EXPECT_FALSE(OpenManual(nullptr, path));
    EXPECT_EQ(launches, 0);
    ASSERT_EQ(script.count(ModalKind::Error), 1);
    EXPECT_TRUE(script.last(ModalKind::Error)->text.contains(QDir::toNativeSeparators(path)));
    EXPECT_TRUE(script.last(ModalKind::Error)->text.contains(QStringLiteral("not found")));

    // An empty file is enough: the launch depends on the file being there, not on its contents.
    QFile made(path);
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    made.close();
    EXPECT_TRUE(OpenManual(nullptr, path));
    EXPECT_EQ(launches, 1);
    EXPECT_EQ(script.count(ModalKind::Error), 1);
}
