// The Sonavel program itself, started as a user starts it: one instance per
// user, a second start hands its file over and ends, a file argument is
// opened. The programs run offscreen with a private runtime and profile
// folder; every wait is bounded and polls.
#include "Motif.h"
#include "MotifSysex.h"
#include "ProgramHome.h"

#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

namespace {

class SonavelStart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        env = home.environment();
        voiceFile = home.path("Init.voi");
        QFile f(voiceFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        MotifSysex header, footer;
        header.prepareBulkHeader(0x0F00);
        footer.prepareBulkFooter(0x0F00);
        Motif motif;
        f.write(header.bytes() + motif.voiceInit().toBytes() + footer.bytes());
    }
    void TearDown() override { stopPrograms({&first, &second}); }
    void start(QProcess& p, const QStringList& args)
    {
        p.setProcessEnvironment(env);
        // The MIDI system reports its absence loudly; that is no concern here.
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(QStringLiteral(SONAVEL_PROGRAM), args);
        ASSERT_TRUE(p.waitForStarted(5000));
    }
    // Whether the program's profile lists the file among its recent files.
    bool inRecentFiles(const QString& file) const
    {
        QDirIterator it(home.path("config"), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains(QFileInfo(file).absoluteFilePath().toUtf8()))
                return true;
        }
        return false;
    }

    ProgramHome home;
    QProcessEnvironment env;
    QString voiceFile;
    QProcess first;
    QProcess second;
};

} // namespace

TEST_F(SonavelStart, ASecondStartHandsItsFileToTheFirstAndEnds)
{
    start(first, {});
    ASSERT_TRUE(pollFor([&] { return home.listening(); }, 10000));
    EXPECT_FALSE(inRecentFiles(voiceFile));

    start(second, {voiceFile});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // The first instance opened it (read and checked it; with no instrument
    // connected it keeps it in its recent files) and still runs.
    EXPECT_TRUE(pollFor([&] { return inRecentFiles(voiceFile); }, 10000));
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(SonavelStart, AFileArgumentIsOpenedAtStart)
{
    start(first, {voiceFile});
    EXPECT_TRUE(pollFor([&] { return inRecentFiles(voiceFile); }, 10000));
    EXPECT_EQ(first.state(), QProcess::Running);
}
