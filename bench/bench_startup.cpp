// How long each of the six programs takes to start: from starting its
// process to its main window shown and its event loop idle, under the
// offscreen platform, against a bare Qt program that shows an empty main
// window with a menu bar and a status bar (startup_bare), in the same run.
//
// Each program is started as it is built, with no option: a small library
// loaded into it (startup_probe, through LD_PRELOAD) notes the moment its
// main window has been painted and its event loop is about to wait, and
// ends it there. Every start gets a new, empty profile and runtime folder,
// so each is a first start and none finds another instance running.
//
//   build/bin/bench_startup [runs]
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr double Target = 1.5;

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Milliseconds from starting the program to its window shown and idle, or
// a negative number when it did not get there.
double startOnce(const QString& program, const QString& probe)
{
    QTemporaryDir home;
    if (!home.isValid() || !QDir(home.path()).mkdir(QStringLiteral("run")) || !QDir(home.path()).mkdir(QStringLiteral("config")))
        return -1;
    QFile::setPermissions(home.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString mark = home.filePath(QStringLiteral("idle"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("JACK_NO_START_SERVER"), QStringLiteral("1"));
    env.insert(QStringLiteral("LD_PRELOAD"), probe);
    env.insert(QStringLiteral("VELMORA_STARTUP_PROBE"), mark);
    QProcess p;
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    const qint64 start = monotonicNs();
    p.start(program, {});
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    QFile f(mark);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const qint64 idle = f.readAll().trimmed().toLongLong(&ok);
    return ok ? double(idle - start) / 1e6 : -1;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    const QDir bin(QCoreApplication::applicationDirPath());
    const QString probe = bin.filePath(QStringLiteral("libstartup_probe.so"));
    const QStringList programs = {QStringLiteral("startup_bare"), QStringLiteral("Quorvel"), QStringLiteral("Sonavel"), QStringLiteral("Tambrel"),
                                  QStringLiteral("Scenara"), QStringLiteral("Cortaly"), QStringLiteral("Regalt")};
    if (!QFile::exists(probe)) {
        std::fprintf(stderr, "missing %s\n", qPrintable(probe));
        return 1;
    }
    // One round first, not counted: it brings the programs and their
    // libraries into the file cache.
    std::vector<std::vector<double>> times(size_t(programs.size()));
    for (int r = -1; r < runs; ++r) {
        for (int i = 0; i < programs.size(); ++i) {
            const double ms = startOnce(bin.filePath(programs.at(i)), probe);
            if (ms < 0) {
                std::fprintf(stderr, "%s did not reach its idle main window\n", qPrintable(programs.at(i)));
                return 1;
            }
            if (r >= 0)
                times[size_t(i)].push_back(ms);
        }
    }
    const double bare = median(times[0]);
    std::printf("start to main window shown and idle, offscreen, median of %d runs (target <= %.1f x the bare Qt program)\n", runs, Target);
    bool met = true;
    for (int i = 0; i < programs.size(); ++i) {
        const std::vector<double>& t = times[size_t(i)];
        const double m = median(t);
        const double ratio = m / bare;
        const bool ok = i == 0 || ratio <= Target;
        met = met && ok;
        std::printf("  %-12s %7.1f ms (min %6.1f, max %6.1f)  %5.2f x%s\n", i == 0 ? "bare Qt" : qPrintable(programs.at(i)), m,
                    *std::min_element(t.begin(), t.end()), *std::max_element(t.begin(), t.end()), ratio,
                    i == 0 ? "" : ok ? "  met" : "  MISSED");
    }
    std::printf("target: %s\n", met ? "met" : "MISSED");
    return 0;
}
