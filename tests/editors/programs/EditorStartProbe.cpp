// An editor program started as a user starts it, with the emulated MO on
// in-process MIDI ports in place of the platform's MIDI system: the real
// start-up (single-instance check, instrument object, ports from the
// profile, window, event loop). The editor comes from VELMORA_PROBE_EDITOR;
// the probe prints "loaded NAME in SLOT" each time the window shows a new patch that
// reached the instrument's edit buffer from a file (NAME: the patch's name,
// or the file's path for the mix, which has none; SLOT: what the patch
// selector shows), and after VELMORA_PROBE_LOADS
// of them closes the window and ends with its exit code, and how often the
// splash picture was still on screen with the window.
#include "Cortaly.h"
#include "EditorMain.h"
#include "EditorWindow.h"
#include "MidiPatchEdit.h"
#include "MidiStringEdit.h"
#include "MotifSysex.h"
#include "Regalt.h"
#include "Scenara.h"
#include "SplashWatch.h"
#include "StartProbe.h"
#include "Sonavel.h"
#include "Tambrel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>

namespace {

QString nameIn(const QList<QByteArray>& blocks)
{
    for (const QByteArray& b : blocks) {
        MotifSysex m;
        m.setBytes(b);
        if (m.hasName())
            return m.readDataText(0, 10).trimmed();
    }
    return QString();
}

} // namespace

int main(int argc, char** argv)
{
    StartProbe::useOffscreen();
    const QString editor = qEnvironmentVariable("VELMORA_PROBE_EDITOR");
    const int loads = qEnvironmentVariableIntValue("VELMORA_PROBE_LOADS");
    EditorProgram program;
    if (editor == QLatin1String("Sonavel"))
        program = Sonavel::program();
    else if (editor == QLatin1String("Tambrel"))
        program = Tambrel::program();
    else if (editor == QLatin1String("Scenara"))
        program = Scenara::program();
    else if (editor == QLatin1String("Regalt"))
        program = Regalt::program();
    else if (editor == QLatin1String("Cortaly"))
        program = Cortaly::program();
    else
        return 64;

    StartProbe::Instrument instrument;
    MoEmulator& mo = instrument.mo;
    program.midi = &instrument.midi;

    const auto createWindow = program.createWindow;
    QPointer<SplashWatch> splash;
    int splashSeen = 0;
    program.createWindow = [&](MidiDevice* device) {
        MidiEditorWindow* window = createWindow(device);
        splash = new SplashWatch(window);
        auto* editorWindow = qobject_cast<EditorWindow*>(window);
        // The instrument plays in the mode of the editor's patches, as a
        // user's does who edits one: the hand-overs need no mode question.
        if (editorWindow)
            mo.setMode(qMax(0, MoEmulator::modeOfEditBuffer(editorWindow->traits().editBuffer)));
        auto* watch = new QTimer(window);
        auto shown = std::make_shared<int>(0);
        auto deadline = std::make_shared<QDeadlineTimer>(60000);
        QObject::connect(watch, &QTimer::timeout, window, [=, &mo, &splash, &splashSeen] {
            if (deadline->hasExpired()) {
                StartProbe::say(QStringLiteral("timeout"));
                QCoreApplication::exit(2);
                return;
            }
            // A file's patch has reached the window once the instrument has
            // taken the whole transfer, has been asked for its edit buffer
            // again, and the window shows what it holds.
            const unsigned int code = editorWindow->traits().editBuffer;
            MotifSysex header, footer, request;
            header.prepareBulkHeader(code);
            footer.prepareBulkFooter(code);
            request.prepareBulkRequest(code);
            const int transfers = int(mo.received.count(footer.bytes()));
            if (transfers <= *shown || mo.received.lastIndexOf(request.bytes()) < mo.received.lastIndexOf(footer.bytes()))
                return;
            QString seen;
            Panel* selection = editorWindow->selectionPanel();
            if (MidiStringEdit* name = selection ? selection->getStringEdit(QStringLiteral("Name")) : nullptr) {
                seen = name->text().trimmed();
                if (seen != nameIn(mo.slot(code)))
                    return;
            } else {
                // "Cortaly - [path[*]]"
                seen = window->windowTitle().section(u'[', 1, 1);
                if (seen.isEmpty())
                    return;
            }
            *shown = transfers;
            // The slot the selector shows, when the window has one.
            if (MidiPatchEdit* selector = editorWindow->patchEdit())
                seen += QStringLiteral(" in ") + selector->text();
            StartProbe::say(QStringLiteral("loaded ") + seen);
            if (transfers >= loads) {
                splashSeen = splash ? splash->seen() : -1;
                window->close();
            }
        });
        if (editorWindow)
            watch->start(20);
        return window;
    };
    const int result = runEditor(argc, argv, program);
    StartProbe::say(QStringLiteral("exit %1 errors %2 splash %3").arg(result).arg(mo.errors.size()).arg(splashSeen));
    return result;
}
