#include "Application.h"
#include "MainWindow.h"
#include "MidiPortManager.h"
#include "Motif.h"
#include "Quorvel.h"
#include "RtMidiBackend.h"

#include <QDir>

int qInitResources_Quorvel();

int main(int argc, char** argv)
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
    Application::showSplash(QStringLiteral("quorvel:splash_mo.png"));

    // The window opens the ports chosen last time through the manager.
    RtMidiBackend backend(RtMidiBackend::Automatic, QStringLiteral("Quorvel"));
    MidiPortManager ports(&motif, &backend);
    motif.setPortManager(&ports);

    int result;
    {
        Quorvel window(&motif);
        window.setVisible(true);
        result = app.exec();
    }
    motif.setPortManager(nullptr);
    return result;
}
