// Receiving every user voice and drum kit from the emulated MO:
//  1. over a 5-pin cable (31,250 baud), in virtual time: the total time of
//     the requests against the pure wire time of the same bytes;
//  2. at full speed over the in-process cables: bytes a second.
#include "BulkDump.h"
#include "Clock.h"
#include "EmulatorRig.h"
#include "Motif.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

QList<unsigned int> userCodes()
{
    return MoEmulator::userVoiceCodes() + MoEmulator::userDrumCodes();
}

bool receiveAll(Motif& motif, int& messages)
{
    for (unsigned int code : userCodes()) {
        BulkDump dump;
        if (!motif.syncBulkRequest(code, dump, 10000)) {
            std::fprintf(stderr, "request %04X failed\n", code);
            return false;
        }
        messages += dump.count();
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int patches = int(userCodes().size());

    {
        VirtualClock clock;
        ScopedClock scoped(&clock);
        Motif motif;
        EmulatorRig rig(motif, &clock);
        rig.emulator.setWireRate(MoEmulator::CableRate);
        int messages = 0;
        const qint64 start = clock.now();
        QElapsedTimer cpu;
        cpu.start();
        if (!receiveAll(motif, messages))
            return 1;
        // The program's own work runs beside the virtual wire time: count
        // it on top, as if none of it overlapped the cable.
        const double work = double(cpu.nsecsElapsed()) / 1e6;
        const double total = double(clock.now() - start) + work;
        const qint64 bytes = rig.emulator.bytesSent() + rig.emulator.bytesReceived();
        const double wire = double(bytes) * 1000.0 / MoEmulator::CableRate;
        const double ratio = double(total) / wire;
        std::printf("31,250 baud: %d patches (256 voices, 32 drum kits), %d messages, %lld bytes both ways\n", patches, messages, bytes);
        std::printf("  total %.3f s (of which the program's own work %.3f s), wire %.3f s, ratio %.4f (target <= 1.03: %s)\n",
                    total / 1000.0, work / 1000.0, wire / 1000.0, ratio, ratio <= 1.03 ? "met" : "MISSED");
    }

    {
        Motif motif;
        EmulatorRig rig(motif, nullptr);
        const int rounds = 5;
        int messages = 0;
        QElapsedTimer timer;
        timer.start();
        for (int r = 0; r < rounds; ++r)
            if (!receiveAll(motif, messages))
                return 1;
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        const qint64 bytes = motif.bytesReceived();
        std::printf("full speed, loopback: %d patches x %d, %d messages, %lld bytes in %.3f s: %.0f bytes/s (%.1f x a 5-pin cable)\n", patches,
                    rounds, messages, bytes, seconds, double(bytes) / seconds, double(bytes) / seconds / MoEmulator::CableRate);
    }
    return 0;
}
