// The librarian started as a user starts it, with the emulated MO on
// in-process MIDI ports in place of the platform's MIDI system: the real
// start-up (single-instance check, instrument object, splash, ports from
// the profile, window, event loop). The probe prints "opened NAME" each
// time the window opens another library (NAME: its file's name), and after
// VELMORA_PROBE_LOADS of them closes the window and prints its exit code,
// the emulator's complaints and how often the splash picture was still on
// screen with the window.
#include "LoopbackBackend.h"
#include "MdiView.h"
#include "MoEmulator.h"
#include "Quorvel.h"
#include "QuorvelMain.h"
#include "SplashWatch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int loads = qEnvironmentVariableIntValue("VELMORA_PROBE_LOADS");

    LoopbackBackend midi;
    MoEmulator mo;
    auto moIn = midi.createVirtualInput(QStringLiteral("MO Emulator In"));
    auto moOut = midi.createVirtualOutput(QStringLiteral("MO Emulator Out"));
    mo.attach(moIn.get(), moOut.get());

    QPointer<SplashWatch> splash;
    int splashSeen = -1;
    LibrarianProgram program;
    program.midi = &midi;
    program.windowBuilt = [&](Quorvel* window) {
        splash = new SplashWatch(window);
        auto* watch = new QTimer(window);
        auto opened = std::make_shared<QSet<MdiView*>>();
        auto count = std::make_shared<int>(0);
        auto deadline = std::make_shared<QDeadlineTimer>(60000);
        QObject::connect(watch, &QTimer::timeout, window, [=, &splash, &splashSeen] {
            if (deadline->hasExpired()) {
                say(QStringLiteral("timeout"));
                QCoreApplication::exit(2);
                return;
            }
            for (MdiView* view : window->views()) {
                if (opened->contains(view) || view->filePath().isEmpty())
                    continue;
                opened->insert(view);
                say(QStringLiteral("opened ") + QFileInfo(view->filePath()).fileName());
                if (++*count >= loads) {
                    splashSeen = splash ? splash->seen() : -1;
                    window->close();
                    return;
                }
            }
        });
        watch->start(20);
    };
    const int result = runLibrarian(argc, argv, program);
    say(QStringLiteral("exit %1 errors %2 splash %3").arg(result).arg(mo.errors.size()).arg(splashSeen));
    return result;
}
