#include "EditorMain.h"
#include "Application.h"
#include "MainWindow.h"
#include "MidiEditorWindow.h"
#include "MidiPortManager.h"
#include "Motif.h"
#include "RtMidiBackend.h"

#include <QDir>
#include <memory>

int runEditor(int argc, char** argv, const EditorProgram& program)
{
    Application app(argc, argv);
    Application::readVersion(program.product, QStringLiteral("Velmora"), QStringLiteral("2.8.0"));
    if (IsApplicationRunning()) {
        MainWindow::PassToInstance(Application::arg(0));
        return 0;
    }
    // The platform's MIDI system starts while the instrument object and
    // the splash are made.
    std::future<std::unique_ptr<RtMidiBackend>> probing;
    if (!program.midi)
        probing = RtMidiBackend::startAutomatic(program.product);
    Motif motif;
    qInitResources_core();
    qInitResources_Motif();
    if (program.initResources)
        program.initResources();
    QDir::setSearchPaths(program.imagePrefix, {program.imageFolder});
    Application::showSplash(program.splash);

    // The ports chosen last time; none, or missing ones, leave the
    // instrument not connected with the reason in the status bar.
    const std::unique_ptr<RtMidiBackend> platformMidi = probing.valid() ? probing.get() : nullptr;
    MidiBackend* backend = program.midi ? program.midi : platformMidi.get();
    MidiPortManager ports(&motif, backend);
    motif.setPortManager(&ports);
    ports.openFromProfile();

    int result;
    {
        std::unique_ptr<MidiEditorWindow> window(program.createWindow(&motif));
        window->setVisible(true);
        result = app.exec();
    }
    motif.setPortManager(nullptr);
    return result;
}
