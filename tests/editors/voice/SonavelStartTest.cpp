// The Sonavel program itself, started as a user starts it: one instance per
// user, a second start hands its file over and ends, a file argument is
// opened. The programs run offscreen with a private runtime and profile
// folder; every wait is bounded and polls.
#include "Motif.h"
#include "MotifSysex.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

namespace {

bool pollFor(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (done())
            return true;
        QThread::msleep(20);
    }
    return done();
}

class SonavelStart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char* sub : {"run", "config", "home"})
            ASSERT_TRUE(QDir(dir.path()).mkpath(QString::fromLatin1(sub)));
        QFile::setPermissions(path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("run"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        env.insert(QStringLiteral("HOME"), path("home"));
        voiceFile = path("Init.voi");
        QFile f(voiceFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        MotifSysex header, footer;
        header.prepareBulkHeader(0x0F00);
        footer.prepareBulkFooter(0x0F00);
        Motif motif;
        f.write(header.bytes() + motif.voiceInit().toBytes() + footer.bytes());
    }
    void TearDown() override
    {
        for (QProcess* p : {&first, &second})
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000)) {
                    p->kill();
                    p->waitForFinished(2000);
                }
            }
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    void start(QProcess& p, const QStringList& args)
    {
        p.setProcessEnvironment(env);
        // The MIDI system reports its absence loudly; that is no concern here.
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(QStringLiteral(SONAVEL_PROGRAM), args);
        ASSERT_TRUE(p.waitForStarted(5000));
    }
    // The running instance listens once its socket exists.
    bool listening() const { return !QDir(path("run")).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot).isEmpty(); }
    // Whether the program's profile lists the file among its recent files.
    bool inRecentFiles(const QString& file) const
    {
        QDirIterator it(path("config"), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains(QFileInfo(file).absoluteFilePath().toUtf8()))
                return true;
        }
        return false;
    }

    QTemporaryDir dir;
    QProcessEnvironment env;
    QString voiceFile;
    QProcess first;
    QProcess second;
};

} // namespace

TEST_F(SonavelStart, ASecondStartHandsItsFileToTheFirstAndEnds)
{
    start(first, {});
    ASSERT_TRUE(pollFor([&] { return listening(); }, 10000));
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
