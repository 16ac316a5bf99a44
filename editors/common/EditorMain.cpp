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
    Motif motif;
    qInitResources_core();
    qInitResources_Motif();
    if (program.initResources)
        program.initResources();
    QDir::setSearchPaths(program.imagePrefix, {program.imageFolder});
    Application::showSplash(program.splash);

    // The ports chosen last time; none, or missing ones, leave the
    // instrument not connected with the reason in the status bar.
    std::unique_ptr<RtMidiBackend> platformMidi;
    MidiBackend* backend = program.midi;
    if (!backend) {
        platformMidi = std::make_unique<RtMidiBackend>(RtMidiBackend::Automatic, program.product);
        backend = platformMidi.get();
    }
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
