/*
 * Checks that starting another program hands over its argument unchanged, finds the executable
 * inside an application package, and can be caught by a hook. The first two start a small helper
 * program that writes its arguments to a file named by an environment variable; the last starts
 * nothing.
 */
#include "AppTestSupport.h"
#include "Process.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs the stand-in program through Execute() and gives the arguments it
// received (each ended by NUL in its output file).
QStringList argumentsSeen(const QString& program, const QString& argument, bool* started)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("argv"));
    // The child takes its environment at the start, so the variable has to be set before Execute()
    // and can be removed right after it.
    qputenv("VELMORA_ARGV_OUT", QFile::encodeName(out));
    *started = Execute(program, argument);
    qunsetenv("VELMORA_ARGV_OUT");
    // The helper runs on its own, so its file is awaited for up to 10 seconds while events go on.
    if (!*started || !processUntil([&] { return QFile::exists(out); }, 10000))
        return {QStringLiteral("<no output>")};
    QFile f(out);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<unreadable>")};
    QStringList args;
    for (const QByteArray& a : f.readAll().split('\0'))
        args << QString::fromUtf8(a);
    // Each argument ends in NUL, so "a" and its NUL split into "a" and an empty piece. An empty
    // file gives just the empty piece, and so no arguments.
    args.removeLast(); // after the last NUL
    return args;
}

} // namespace

TEST(Execute, PassesTheArgumentAsOneElementWithoutAShell)
{
    const QString writer = siblingProgram(QStringLiteral("argv_writer"));
    // Blanks, shell characters and a leading dash each have to arrive as one element. A shell
    // would split the first and run the touch in the second, and the file looked for afterwards
    // would exist.
    for (const QString& argument : {QStringLiteral("/tmp/My Library/pe voice.syx"),
                                    QStringLiteral("a;b|c && $(touch /tmp/velmora-pwned) `id` 'q' \"dq\" > x *"),
                                    QStringLiteral("-flag --looks-like-an-option")}) {
        bool started = false;
        EXPECT_EQ(argumentsSeen(writer, argument, &started), QStringList{argument});
        EXPECT_TRUE(started);
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/velmora-pwned")));

    bool started = false;
    EXPECT_EQ(argumentsSeen(writer, QString(), &started), QStringList()) << "an empty argument is left out";
}

TEST(Execute, StartsTheExecutableInsideAnApplicationPackage)
{
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("Sonavel.app"));
    ASSERT_TRUE(QDir().mkpath(package + QStringLiteral("/Contents/MacOS")));
    ASSERT_TRUE(QFile::copy(siblingProgram(QStringLiteral("argv_writer")), package + QStringLiteral("/Contents/MacOS/Sonavel")));
    // The owner needs the execute right, or the copy could not be started.
    QFile(package + QStringLiteral("/Contents/MacOS/Sonavel")).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(ResolveApplicationPackage(package), package + QStringLiteral("/Contents/MacOS/Sonavel"));

    bool started = false;
    EXPECT_EQ(argumentsSeen(package, QStringLiteral("hand off"), &started), QStringList{QStringLiteral("hand off")});

    EXPECT_FALSE(Execute(dir.filePath(QStringLiteral("Missing.app")), QString())) << "nothing to start";
}

TEST(Execute, TheLaunchHookSeesProgramsAndShellOpens)
{
    QStringList calls;
    // Until the scope ends, launches come here, and the returned value becomes the result of the
    // call. A shell open arrives with an empty program, so its entry begins with the bar; the
    // empty path is refused before it gets here, which leaves two entries.
    LaunchHook::Scope scope([&](const QString& program, const QStringList& args) {
        calls << program + u'|' + args.join(u'|');
        return true;
    });
    EXPECT_TRUE(Execute(QStringLiteral("/opt/Tambrel"), QStringLiteral("x y")));
    EXPECT_TRUE(ShellOpen(QStringLiteral("/opt/Quorvel.pdf")));
    EXPECT_FALSE(ShellOpen(QString()));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("/opt/Tambrel|x y"), QStringLiteral("|/opt/Quorvel.pdf")}));
}
