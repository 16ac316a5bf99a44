#include "FuzzSupport.h"

#include "Messages.h"
#include "Motif.h"
#include "Profile.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace fuzz {

namespace {

// In memory where the system has a memory file system: the file-reading
// harnesses write every input.
QTemporaryDir* scratch()
{
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/velmora-fuzz-XXXXXX")
                                                                          : QDir::tempPath() + QStringLiteral("/velmora-fuzz-XXXXXX"));
    return &dir;
}

// The first argument that is not a libFuzzer flag: the corpus folder.
QString corpusFolder(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-')
            return QString::fromLocal8Bit(argv[i]);
    }
    return {};
}

void writeSeeds(const QString& folder, const QList<QByteArray>& seeds)
{
    QDir dir(folder);
    if (dir.exists() && !dir.entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty())
        return;
    dir.mkpath(QStringLiteral("."));
    for (const QByteArray& seed : seeds) {
        // Named by content, as libFuzzer names what it adds.
        const QString name = QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Sha1).toHex());
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(seed);
    }
    std::fprintf(stderr, "Seeded %s with %d inputs\n", qPrintable(folder), int(seeds.size()));
}

} // namespace

void initialize(int* argc, char*** argv, QList<QByteArray> (*seeds)())
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Parsers may complain on the debug log at every input; keep the run's
    // output to libFuzzer's own.
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.warning=false");
    // Never destroyed: Qt's font caches would be torn down after the
    // process's own exit handlers, and the run end on a false leak report.
    static int qtArgc = 1;
    static char* qtArgv[] = {(*argv)[0], nullptr};
    static QApplication* app = new QApplication(qtArgc, qtArgv);
    Q_UNUSED(app);
    static QTemporaryDir profile;
    Profile::setProfileFolder(profile.path());
    // Any question a parser's caller would ask the user is answered at once.
    static ModalHook::Scope answers([](const ModalQuestion&) { return ModalAnswer(0); });

    const QString folder = corpusFolder(*argc, *argv);
    if (!folder.isEmpty())
        writeSeeds(folder, seeds());
}

Motif* device()
{
    // Lives as long as the application, which is never destroyed.
    static Motif* motif = new Motif;
    return motif;
}

QString scratchPath(const QString& name)
{
    return scratch()->filePath(name);
}

QString writeScratch(const QString& name, const QByteArray& bytes)
{
    const QString path = scratchPath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    return path;
}

} // namespace fuzz
