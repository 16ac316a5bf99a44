// A running librarian takes hand-overs one after another: each start of the
// program with a library hands the file to the running instance and ends,
// and the running instance opens it. The running instance is the
// librarian's real start-up on the emulated MO (the start probe); the
// second starts are the real program. No splash picture stays over the
// window once it is shown.
#include "LibraryKinds.h"
#include "Motif.h"
#include "ProgramHome.h"

#include <QFile>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

TEST(LibrarianStart, TakesThreeHandOversInARow)
{
    ProgramHome home;
    ASSERT_TRUE(home.isValid());
    // The ports the user chose last time are the emulated MO's; the
    // librarian starts without a library of its own.
    ASSERT_TRUE(home.writeProfile(QStringLiteral("Quorvel"), "[General]\nOnStart=0\n[MIDI]\nInPort=MO Emulator Out\nOutPort=MO Emulator In\n"));
    QProcess running, second;
    // Whatever fails, nothing is left running.
    const std::unique_ptr<void, std::function<void(void*)>> stop(&running, [&](void*) { stopPrograms({&running, &second}); });
    QProcessEnvironment probeEnv = home.environment();
    probeEnv.insert(QStringLiteral("VELMORA_PROBE_LOADS"), QStringLiteral("3"));
    running.setProcessEnvironment(probeEnv);
    const QString errors = home.filePath(QStringLiteral("probe-errors.txt"));
    running.setStandardErrorFile(errors);
    auto errorText = [&] {
        QFile f(errors);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    running.start(QStringLiteral(LIBRARIAN_START_PROBE), {});
    ASSERT_TRUE(running.waitForStarted(5000));
    ASSERT_TRUE(pollFor([&] { return home.listening(); }, 20000));

    QString output;
    auto report = [&] {
        if (running.state() == QProcess::Running)
            running.waitForReadyRead(20);
        output += QString::fromUtf8(running.readAllStandardOutput());
        return output.split(u'\n', Qt::SkipEmptyParts);
    };
    QStringList expected;
    for (const char* name : {"First.vlib", "Second.vlib", "Third.vlib"}) {
        Motif motif;
        ZiDLib_Library library(&motif);
        const QString file = home.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(library.storeFile(file)) << name;
        second.setProcessEnvironment(home.environment());
        second.setStandardOutputFile(QProcess::nullDevice());
        second.setStandardErrorFile(QProcess::nullDevice());
        second.start(QStringLiteral(QUORVEL_PROGRAM), {file});
        ASSERT_TRUE(second.waitForFinished(10000)) << name;
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0) << "the second start hands over and ends";
        expected << QStringLiteral("opened ") + QString::fromLatin1(name);
        ASSERT_TRUE(pollFor([&] { return report().mid(0, expected.size()) == expected || running.state() == QProcess::NotRunning; }, 20000))
            << qPrintable(report().join(u'\n')) << qPrintable(errorText());
        ASSERT_EQ(running.state(), QProcess::Running) << name << " crashed the running instance: " << qPrintable(report().join(u'\n'));
    }
    ASSERT_TRUE(running.waitForFinished(20000));
    EXPECT_EQ(running.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(running.exitCode(), 0);
    EXPECT_EQ(report(), expected + QStringList{QStringLiteral("exit 0 errors 0 splash 0")});
}
