// The librarian started as a user starts it, with the emulated MO on
// in-process MIDI ports in place of the platform's MIDI system: the real
// start-up (single-instance check, instrument object, splash, ports from
// the profile, window, event loop). The probe prints "opened NAME" each
// time the window opens another library (NAME: its file's name), and after
// VELMORA_PROBE_LOADS of them closes the window and prints its exit code,
// the emulator's complaints and how often the splash picture was still on
// screen with the window.
#include "MdiView.h"
#include "Quorvel.h"
#include "QuorvelMain.h"
#include "SplashWatch.h"
#include "StartProbe.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <memory>

int main(int argc, char** argv)
{
    StartProbe::useOffscreen();
    const int loads = qEnvironmentVariableIntValue("VELMORA_PROBE_LOADS");

    StartProbe::Instrument instrument;

    QPointer<SplashWatch> splash;
    int splashSeen = -1;
    LibrarianProgram program;
    program.midi = &instrument.midi;
    program.windowBuilt = [&](Quorvel* window) {
        splash = new SplashWatch(window);
        auto* watch = new QTimer(window);
        auto opened = std::make_shared<QSet<MdiView*>>();
        auto count = std::make_shared<int>(0);
        auto deadline = std::make_shared<QDeadlineTimer>(60000);
        QObject::connect(watch, &QTimer::timeout, window, [=, &splash, &splashSeen] {
            if (deadline->hasExpired()) {
                StartProbe::say(QStringLiteral("timeout"));
                QCoreApplication::exit(2);
                return;
            }
            for (MdiView* view : window->views()) {
                if (opened->contains(view) || view->filePath().isEmpty())
                    continue;
                opened->insert(view);
                StartProbe::say(QStringLiteral("opened ") + QFileInfo(view->filePath()).fileName());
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
    StartProbe::say(QStringLiteral("exit %1 errors %2 splash %3").arg(result).arg(instrument.mo.errors.size()).arg(splashSeen));
    return result;
}
