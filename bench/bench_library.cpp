// Opens and saves a voice library of 10,000 patches: median time of each
// and the peak memory an open needs, against the file size.
//
//   build/bin/bench_library [runs]
#include "Library.h"
#include "LibraryFolder.h"
#include "Motif.h"
#include "TypePatchGroup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int PatchCount = 10000;

// Gives the number behind the key in this process's status entry: a line "VmHWM:    5120 kB" gives
// 5120. The key must include its colon, or the text left after it would begin with one and convert
// to 0. Gives -1 when the entry cannot be opened or no line starts with the key.
qint64 statusKB(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray& l : lines)
        if (l.startsWith(key))
            return l.mid(qstrlen(key)).trimmed().split(' ').first().toLongLong();
    return -1;
}

// The tree that main fills and saves and that openRuns loads into: both sides use the same two
// groups, with type 0 for the voices main adds.
std::unique_ptr<Library> voiceLibrary(Motif& motif)
{
    auto root = std::make_unique<LibraryFolder>(&motif, QStringLiteral("Voice Library"));
    root->appendChild(new TypePatchGroup(&motif, QStringLiteral("Normal Voices"), 0));
    root->appendChild(new TypePatchGroup(&motif, QStringLiteral("Drum Kits"), 1));
    return root;
}

// Sorts its own copy, so the caller's list keeps its order. An even count gives the upper of the
// two middle values: 1, 2, 3, 4 gives 3.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// In a fresh process, so that the peak belongs to the open alone.
int openRuns(const QString& path, int runs)
{
    Motif motif;
    // Read after the instrument object is built, so that its memory is not counted as part of the
    // open.
    const qint64 base = statusKB("VmHWM:");
    std::vector<double> times;
    qint64 peak = 0;
    for (int i = 0; i < runs; ++i) {
        auto lib = voiceLibrary(motif);
        QElapsedTimer t;
        t.start();
        if (!lib->loadFile(path)) {
            std::fprintf(stderr, "open failed: %s\n", qPrintable(lib->errorText()));
            return 1;
        }
        times.push_back(t.nsecsElapsed() / 1e6);
        // The high-water mark does not fall when a library is freed, so the growth is read after
        // the first open alone.
        if (i == 0)
            peak = statusKB("VmHWM:") - base;
        if (lib->nonEmptyPatchesCount() != PatchCount) {
            std::fprintf(stderr, "open gave %d patches\n", lib->nonEmptyPatchesCount());
            return 1;
        }
    }
    const double fileMB = QFileInfo(path).size() / 1048576.0;
    std::printf("open:  median %.1f ms over %d runs (target < 150 ms)\n", median(times), runs);
    std::printf("open:  peak memory growth %.1f MB = %.2f x the file size (target <= 1.5x)\n", peak / 1024.0, peak / 1024.0 / fileMB);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    int runs = 7;
    // Tested before the plain run count, because "--open" read as a number would give 0 and start
    // a normal run.
    if (args.size() >= 4 && args.at(1) == QLatin1String("--open"))
        return openRuns(args.at(2), qMax(1, args.at(3).toInt()));
    if (args.size() >= 2)
        runs = qMax(1, args.at(1).toInt());

    Motif motif;
    auto lib = voiceLibrary(motif);
    TypePatchGroup* voices = lib->getTypePatchGroup(0);
    for (int i = 0; i < PatchCount; ++i) {
        PatchDump* d = motif.createPatchDump(Motif::NormalVoice);
        d->init();
        d->setName(QStringLiteral("V%1").arg(i, 5, 10, QLatin1Char('0')));
        // Vary a few bytes so patches differ as real ones do.
        if (Sysex* m = d->at(1))
            m->setDataAt(0, i & 0x7F);
        voices->addPatchDump(d);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.vlib"));
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        if (!lib->storeFile(path)) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(lib->errorText()));
            return 1;
        }
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("library of %d voices, file %.1f MB\n", PatchCount, QFileInfo(path).size() / 1048576.0);
    std::printf("save:  median %.1f ms over %d runs (target < 150 ms)\n", median(times), runs);
    // The child writes to the same output. Without the flush, lines still buffered here would come
    // out after the child's when the output is a file or pipe.
    std::fflush(stdout);

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--open"), path, QString::number(runs)});
    // The temporary folder goes when main returns, so the child must be done with the file by
    // then. It gets ten minutes.
    if (!child.waitForFinished(600000))
        return 1;
    return child.exitCode();
}
