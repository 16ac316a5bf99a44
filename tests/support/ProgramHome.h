#pragma once

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

// Folders of its own for a program the test starts: a private runtime
// folder (where the single-instance socket lives), profile and home, and
// the offscreen platform.
class ProgramHome
{
public:
    ProgramHome()
    {
        for (const char* sub : {"run", "config/Velmora", "home"})
            QDir(m_dir.path()).mkpath(QString::fromLatin1(sub));
        QFile::setPermissions(path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("run"));
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        m_env.insert(QStringLiteral("HOME"), path("home"));
    }

    bool isValid() const { return m_dir.isValid(); }
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    QProcessEnvironment environment() const { return m_env; }
    // A running instance listens once its socket exists.
    bool listening() const { return !QDir(path("run")).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot).isEmpty(); }
    // The program's profile (config/Velmora/<program>.ini), for settings
    // the user made last time.
    bool writeProfile(const QString& program, const QByteArray& text) const
    {
        QFile f(path("config/Velmora/") + program + QStringLiteral(".ini"));
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    }

private:
    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
};

// Waits in real time, for work in other processes, until done() holds or
// ms have passed.
inline bool pollFor(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (done())
            return true;
        QThread::msleep(20);
    }
    return done();
}

// Ends the programs a test left running.
inline void stopPrograms(std::initializer_list<QProcess*> programs)
{
    for (QProcess* p : programs)
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
}
