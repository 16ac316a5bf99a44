// mo-emulator: an emulated MO6/MO8 on a pair of virtual MIDI ports.
//
//   mo-emulator [--model MO6|MO8] [--api auto|jack|alsa|coremidi]
//               [--client NAME] [--ports PREFIX] [--cable] [--latency MS]
//               [--distinct] [--save-memory FOLDER]
//
// Opens "<PREFIX> In" (the instrument's MIDI in) and "<PREFIX> Out", prints
// "ready" once they are open, answers until SIGINT or SIGTERM, then prints
// what it received and what its checks found wrong (at the cable's rate, a
// message that arrives faster than the instrument's input takes it is one
// of them), and writes its user memory when asked to.
#include "Clock.h"
#include "MoEmulator.h"
#include "RtMidiBackend.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <csignal>
#include <cstdio>

namespace {
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int)
{
    g_stop = 1;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("mo-emulator"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("An emulated MO6/MO8 on virtual MIDI ports."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("model"), QStringLiteral("MO6 or MO8."), QStringLiteral("model"), QStringLiteral("MO6")});
    parser.addOption({QStringLiteral("api"), QStringLiteral("auto, jack, alsa or coremidi."), QStringLiteral("api"), QStringLiteral("auto")});
    parser.addOption({QStringLiteral("client"), QStringLiteral("MIDI client name."), QStringLiteral("name"), QStringLiteral("mo-emulator")});
    parser.addOption({QStringLiteral("ports"), QStringLiteral("Port name prefix."), QStringLiteral("prefix"), QStringLiteral("MO Emulator")});
    parser.addOption({QStringLiteral("cable"), QStringLiteral("Answer at the rate of a 5-pin MIDI cable (31,250 baud).")});
    parser.addOption({QStringLiteral("latency"), QStringLiteral("Milliseconds before each reply."), QStringLiteral("ms"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("distinct"), QStringLiteral("Give every user voice and drum kit a patch of its own (named \"MO\" and its slot).")});
    parser.addOption({QStringLiteral("save-memory"), QStringLiteral("At the end, write each user slot to FOLDER/<code>.syx (the folder is made when missing)."), QStringLiteral("folder")});
    parser.process(app);

    const MoEmulator::Model model = parser.value(QStringLiteral("model")).compare(QLatin1String("MO8"), Qt::CaseInsensitive) == 0 ? MoEmulator::MO8 : MoEmulator::MO6;
    RtMidiBackend backend(RtMidiBackend::apiFromName(parser.value(QStringLiteral("api"))), parser.value(QStringLiteral("client")));
    if (!backend.isAvailable()) {
        std::fprintf(stderr, "mo-emulator: no MIDI system: %s\n", qPrintable(backend.errorString()));
        return 2;
    }
    const QString prefix = parser.value(QStringLiteral("ports"));
    auto in = backend.createVirtualInput(prefix + QStringLiteral(" In"));
    auto out = backend.createVirtualOutput(prefix + QStringLiteral(" Out"));
    if (!in->isOpen() || !out->isOpen()) {
        std::fprintf(stderr, "mo-emulator: %s\n", qPrintable(!in->isOpen() ? in->errorString() : out->errorString()));
        return 2;
    }

    // A folder that cannot be made is told at once, not after the session.
    const QString folder = parser.value(QStringLiteral("save-memory"));
    if (!folder.isEmpty() && !QDir().mkpath(folder)) {
        std::fprintf(stderr, "mo-emulator: cannot make the folder %s for --save-memory\n", qPrintable(folder));
        return 2;
    }

    MoEmulator emulator(model);
    if (parser.isSet(QStringLiteral("distinct")))
        emulator.fillUserMemoryDistinct();
    emulator.attach(in.get(), out.get());
    emulator.setScheduler(
        [](qint64 us, std::function<void()> job) { QTimer::singleShot(int((us + 999) / 1000), Qt::PreciseTimer, qApp, std::move(job)); },
        [] { return Clock::instance().nowUs(); });
    if (parser.isSet(QStringLiteral("cable")))
        emulator.setWireRate(MoEmulator::CableRate);
    emulator.setLatency(parser.value(QStringLiteral("latency")).toInt());

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    qsizetype reported = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (; reported < emulator.errors.size(); ++reported)
            std::fprintf(stderr, "mo-emulator: %s\n", qPrintable(emulator.errors.at(reported)));
        if (g_stop)
            app.quit();
    });
    poll.start(50);

    std::printf("ready: %s, %s on %s (%s)\n", model == MoEmulator::MO8 ? "MO8" : "MO6", qPrintable(prefix), qPrintable(backend.apiName()),
                parser.isSet(QStringLiteral("cable")) ? "31,250 baud" : "full speed");
    std::fflush(stdout);
    int rc = app.exec();
    for (; reported < emulator.errors.size(); ++reported)
        std::fprintf(stderr, "mo-emulator: %s\n", qPrintable(emulator.errors.at(reported)));
    std::printf("mo-emulator: received %lld messages (%lld bytes), sent %lld (%lld bytes), %lld errors, %d stores, "
                "%d input overruns, at most %d bytes waited at the input\n",
                qint64(emulator.received.size()), emulator.bytesReceived(), qint64(emulator.sent.size()), emulator.bytesSent(),
                qint64(emulator.errors.size()), emulator.storeCount(), emulator.overruns(), emulator.peakInputBacklog());
    if (!folder.isEmpty() && !emulator.saveUserMemory(folder)) {
        std::fprintf(stderr, "mo-emulator: cannot write the user memory into %s\n", qPrintable(folder));
        rc = rc ? rc : 3;
    }
    return rc;
}
