// Receiving every user voice and drum kit from the emulated MO:
//  1. over a 5-pin cable (31,250 baud), in virtual time: the total time of
//     the requests against the pure wire time of the same bytes;
//  2. at full speed over the in-process cables: bytes a second.
// Transmitting a user voice bank paced at the cable's rate, in real time:
//  3. the total time against the wire time of the bytes sent, and the
//     program's own CPU time meanwhile, with the emulated instrument taking
//     the messages at 31,250 baud and counting any that came too early.
#include "BulkDump.h"
#include "Clock.h"
#include "EmulatorRig.h"
#include "Motif.h"
#include "MotifSysex.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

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

double cpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Hands the instrument what arrives, counting the CPU time its checks take
// on this thread: that is the instrument's work, not the program's.
struct TimedInstrument : MidiInputListener {
    MoEmulator& emulator;
    double cpu = 0;
    explicit TimedInstrument(MoEmulator& e) : emulator(e) {}
    void OnLongMessage(const QByteArray& sysex) override
    {
        const double start = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        emulator.OnLongMessage(sysex);
        cpu += cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
    }
    void OnShortMessage(const MidiMessage& message) override { emulator.OnShortMessage(message); }
};

// A user voice bank, 128 voices, sent as Transmit All sends it: each
// framed by its bulk header and footer, with the link's wait after every
// message. Real time on the system clock.
int transmitBank()
{
    Motif motif;
    EmulatorRig rig(motif, nullptr);
    MoEmulator& mo = rig.emulator;
    mo.setScheduler([](qint64 us, std::function<void()> job) { QTimer::singleShot(int((us + 999) / 1000), Qt::PreciseTimer, qApp, std::move(job)); },
                    [] { return Clock::instance().nowUs(); });
    mo.setWireRate(MoEmulator::CableRate);
    TimedInstrument instrument(mo);
    rig.emulatorIn->setListener(&instrument);
    motif.setPacing(TransmitPacing::cable());

    std::vector<std::unique_ptr<PatchDump>> bank;
    for (int p = 0; p < 128; ++p) {
        std::unique_ptr<PatchDump> voice(motif.createPatchDump(Motif::NormalVoice));
        for (const QByteArray& b : MoEmulator::distinctPatch(mo.slot(0x0F00), 0x0800 + unsigned(p), 2, QStringLiteral("Bench")))
            voice->append(new MotifSysex(MotifSysex::fromBytes(b)));
        bank.push_back(std::move(voice));
    }
    const qint64 sentBefore = motif.bytesSent();
    const double cpuStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    QElapsedTimer wall;
    wall.start();
    for (int p = 0; p < 128; ++p)
        motif.patchTransmit(Patch(0x3F08, p), bank.at(size_t(p)).get(), false);
    const double total = double(wall.nsecsElapsed()) / 1e9;
    const double cpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart - instrument.cpu;
    EmulatorRig::settle();
    const qint64 bytes = motif.bytesSent() - sentBefore;
    const double wire = double(bytes) * double(TransmitPacing::CableUsPerByte) / 1e6;
    const double ratio = total / wire;
    bool whole = mo.errors.isEmpty();
    for (int p = 0; p < 128 && whole; ++p)
        whole = mo.slot(0x0800 + unsigned(p)) == MoEmulator::distinctPatch(mo.slot(0x0F00), 0x0800 + unsigned(p), 2, QStringLiteral("Bench"));
    std::printf("transmit paced at 31,250 baud, real time: USER1 (128 voices), %lld messages, %lld bytes\n", qint64(mo.received.size()), bytes);
    std::printf("  total %.3f s, wire %.3f s, ratio %.4f (target <= 1.03: %s); the program's own CPU %.3f s (%.2f %% of the run)\n", total, wire,
                ratio, ratio <= 1.03 ? "met" : "MISSED", cpu, 100.0 * cpu / total);
    std::printf("  the instrument: %s, %d input overruns, at most %d bytes waited at its input\n", whole ? "every voice arrived whole" : "VOICES LOST OR DAMAGED",
                mo.overruns(), mo.peakInputBacklog());
    for (const QString& e : mo.errors.mid(0, 5))
        std::fprintf(stderr, "  %s\n", qPrintable(e));
    return whole ? 0 : 1;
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
        // Full speed both ways: the instrument's USB port.
        motif.setPacing(TransmitPacing::usb());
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
    std::fflush(stdout);
    return transmitBank();
}
