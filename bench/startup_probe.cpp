// Loaded into a program by bench_startup (through LD_PRELOAD), so that the
// program itself stays as it is: notes the moment its main window has been
// painted and its event loop is about to wait for the first time after
// that, writes that moment (CLOCK_MONOTONIC, nanoseconds) to the file named
// by VELMORA_STARTUP_PROBE and ends the process at once.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

class StartupProbe : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_shown && event->type() == QEvent::Paint) {
            auto* window = qobject_cast<QMainWindow*>(watched);
            if (window && window->isWindow()) {
                m_shown = true;
                connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, &StartupProbe::idle,
                        Qt::DirectConnection);
            }
        }
        return false;
    }

private:
    static void idle()
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (const char* path = std::getenv("VELMORA_STARTUP_PROBE")) {
            if (FILE* f = std::fopen(path, "w")) {
                std::fprintf(f, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
                std::fclose(f);
            }
        }
        // What the program does after this (its tear-down) is not start-up.
        std::_Exit(0);
    }

    bool m_shown = false;
};

void install()
{
    QCoreApplication::instance()->installEventFilter(new StartupProbe);
}

// Runs when the program's application object is made.
const bool registered = [] {
    qAddPreRoutine(install);
    return true;
}();

} // namespace
