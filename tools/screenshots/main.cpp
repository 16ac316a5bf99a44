// Writes the pictures of the programs' windows into a folder:
//   velmora_screenshots [--geometry] FOLDER [PROGRAM...]
//   velmora_screenshots --menus PROGRAM...
// one PNG per window, and <program>-index.txt with one line per picture (file name, a
// tab, what opened the window). Without program names, all six. --geometry
// adds <picture>.geometry.txt, the window's widget tree with every widget's
// geometry, to compare the layouts of two builds.
#include "Application.h"
#include "Motif.h"
#include "WindowShots.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

// The offscreen platform's notes on what it cannot do with windows say
// nothing about the pictures.
static QtMessageHandler standardHandler = nullptr;
static void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (standardHandler)
        standardHandler(type, context, text);
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: velmora_screenshots [--geometry] FOLDER [PROGRAM...]\n");
        return 2;
    }
    standardHandler = qInstallMessageHandler(quietHandler);
    // A build has no session: a private runtime folder keeps Qt quiet.
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    // The windows open no file of their own.
    int appArgc = 1;
    Application app(appArgc, argv);
    qInitResources_core();
    qInitResources_Motif();

    // --menus PROGRAM...: the menu commands instead of pictures.
    if (qstrcmp(argv[1], "--menus") == 0) {
        for (int i = 2; i < argc; ++i)
            for (const QString& line : WindowShots::menus(QString::fromLocal8Bit(argv[i])))
                std::printf("%s\t%s\n", argv[i], qPrintable(line));
        return 0;
    }
    int first = 1;
    const bool geometry = qstrcmp(argv[1], "--geometry") == 0;
    if (geometry && ++first >= argc) {
        std::fprintf(stderr, "usage: velmora_screenshots [--geometry] FOLDER [PROGRAM...]\n");
        return 2;
    }
    QDir folder(QString::fromLocal8Bit(argv[first]));
    QDir().mkpath(folder.path());
    QStringList programs;
    for (int i = first + 1; i < argc; ++i)
        programs << QString::fromLocal8Bit(argv[i]);
    if (programs.isEmpty())
        programs = WindowShots::programs();

    int failures = 0;
    for (const QString& program : programs) {
        const QString prefix = program.toLower() + QLatin1Char('-');
        // Pictures of windows that are gone must not linger.
        for (const QString& old : folder.entryList({prefix + QStringLiteral("*.png"), prefix + QStringLiteral("*.geometry.txt")}, QDir::Files))
            folder.remove(old);
        QFile index(folder.filePath(program.toLower() + QStringLiteral("-index.txt")));
        if (!index.open(QIODevice::WriteOnly | QIODevice::Text)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(index.fileName()));
            return 1;
        }
        QTextStream lines(&index);
        int count = 0;
        const bool known = WindowShots::take(program, [&](const WindowShot& shot) {
            const QString path = folder.filePath(shot.name + QStringLiteral(".png"));
            if (shot.image.isNull() || !shot.image.save(path)) {
                std::fprintf(stderr, "FAILED %s\n", qPrintable(path));
                ++failures;
                return;
            }
            if (geometry) {
                QFile list(folder.filePath(shot.name + QStringLiteral(".geometry.txt")));
                if (!list.open(QIODevice::WriteOnly | QIODevice::Text) || list.write(shot.geometry.toUtf8()) < 0) {
                    std::fprintf(stderr, "FAILED %s\n", qPrintable(list.fileName()));
                    ++failures;
                }
            }
            lines << shot.name << ".png\t" << shot.title << '\n';
            ++count;
        });
        if (!known) {
            std::fprintf(stderr, "unknown program %s (one of: %s)\n", qPrintable(program),
                qPrintable(WindowShots::programs().join(QStringLiteral(", "))));
            return 2;
        }
        std::printf("%s: %d pictures in %s\n", qPrintable(program), count, qPrintable(folder.path()));
    }
    return failures ? 1 : 0;
}
