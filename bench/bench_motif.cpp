// How long building the instrument object takes: data table, effect
// templates and every initial patch. Prints the median of many builds.
#include "Motif.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    // Must come before the application object, which picks its platform as it is made. A platform
    // already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 51;
    std::vector<double> ms;
    ms.reserve(runs);
    int blocks = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        Motif motif;
        // Taken while the object is still alive, so that its destruction is not timed.
        ms.push_back(t.nsecsElapsed() / 1e6);
        blocks = motif.voiceInit().count() + motif.drumInit().count() + motif.performanceInit().count() + motif.mixInit().count()
            + motif.masterInit().count();
    }
    std::sort(ms.begin(), ms.end());
    // The section count comes from one more Motif, built after the timed runs. With the default 51
    // runs the median is the sorted entry 25.
    std::printf("building Motif: median %.2f ms, min %.2f ms, max %.2f ms over %d runs (%d initial blocks, %lld data-table sections)\n",
        ms[ms.size() / 2], ms.front(), ms.back(), runs, blocks, static_cast<long long>(Motif().tableNames().size()));
    std::printf("target: median under 10 ms\n");
    return 0;
}
