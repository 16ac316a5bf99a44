// Starts like a program of the system: hands its argument to a running
// instance and ends with 0, or ends with 3 when it is the first instance.
// The program name comes from VELMORA_PROBE_PROGRAM, so that tests running
// side by side do not meet.
#include "Application.h"
#include "MainWindow.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    Application::readVersion(qEnvironmentVariable("VELMORA_PROBE_PROGRAM", QStringLiteral("HandoverProbe")),
                             QString(), QStringLiteral("2.8.0"));
    if (IsApplicationRunning()) {
        MainWindow::PassToInstance(Application::arg(0));
        return 0;
    }
    return 3;
}
