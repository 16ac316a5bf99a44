#include "QuorvelMain.h"
#include "Application.h"
#include "MainWindow.h"
#include "MidiPortManager.h"
#include "Motif.h"
#include "Quorvel.h"
#include "RtMidiBackend.h"

#include <QDir>
#include <memory>

int qInitResources_Quorvel();

QString librarianSplash()
{
    return QStringLiteral("quorvel:splash_mo.pixels");
}

int runLibrarian(int argc, char** argv, const LibrarianProgram& program)
{
    Application app(argc, argv);
    Application::readVersion(QStringLiteral("Quorvel"), QStringLiteral("Velmora"), QStringLiteral("2.8.0"));
    if (IsApplicationRunning()) {
        MainWindow::PassToInstance(Application::arg(0));
        return 0;
    }
    Motif motif;
    qInitResources_core();
    qInitResources_Motif();
    qInitResources_Quorvel();
    QDir::setSearchPaths(QStringLiteral("quorvel"), {QStringLiteral(":/Quorvel/images")});
    Application::showSplash(librarianSplash());

    // The window opens the ports chosen last time through the manager.
    std::unique_ptr<RtMidiBackend> platformMidi;
    MidiBackend* backend = program.midi;
    if (!backend) {
        platformMidi = std::make_unique<RtMidiBackend>(RtMidiBackend::Automatic, QStringLiteral("Quorvel"));
        backend = platformMidi.get();
    }
    MidiPortManager ports(&motif, backend);
    motif.setPortManager(&ports);

    int result;
    {
        Quorvel window(&motif);
        if (program.windowBuilt)
            program.windowBuilt(&window);
        window.setVisible(true);
        result = app.exec();
    }
    motif.setPortManager(nullptr);
    return result;
}
