/*
 * Brings the librarian up in the order its parts need. The application name comes first because
 * the running-instance test looks it up; the instrument, the ports and the window follow. The
 * objects live on the stack and go in reverse: window, ports, MIDI backend, instrument,
 * application.
 */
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
    // The platform's MIDI system starts while the instrument object and
    // the splash are made.
    std::future<std::unique_ptr<RtMidiBackend>> probing;
    // With a backend from the caller no probe starts and the future stays invalid, so valid() is
    // asked before get().
    if (!program.midi)
        probing = RtMidiBackend::startAutomatic(QStringLiteral("Quorvel"));
    Motif motif;
    qInitResources_core();
    qInitResources_Motif();
    qInitResources_Quorvel();
    QDir::setSearchPaths(QStringLiteral("quorvel"), {QStringLiteral(":/Quorvel/images")});
    Application::showSplash(librarianSplash());

    // The window opens the ports chosen last time through the manager.
    const std::unique_ptr<RtMidiBackend> platformMidi = probing.valid() ? probing.get() : nullptr;
    MidiBackend* backend = program.midi ? program.midi : platformMidi.get();
    MidiPortManager ports(&motif, backend);
    motif.setPortManager(&ports);

    int result;
    {
        // The inner block destroys the window while the instrument still has its port manager.
        Quorvel window(&motif);
        if (program.windowBuilt)
            program.windowBuilt(&window);
        window.setVisible(true);
        result = app.exec();
    }
    // The manager is destroyed before the instrument, which must not keep a pointer to it.
    motif.setPortManager(nullptr);
    return result;
}
