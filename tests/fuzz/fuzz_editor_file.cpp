// Editor files: any bytes as a file opened in one of the five editors,
// connected to the emulated MO on the virtual clock. Whatever a file holds,
// opening it must leave the instrument's user memory as it was: an editor
// file only ever reaches the edit buffer.
#include "FuzzSupport.h"

#include "Cortaly.h"
#include "EmulatorRig.h"
#include "Motif.h"
#include "MotifSysex.h"
#include "Regalt.h"
#include "Scenara.h"
#include "Sonavel.h"
#include "Tambrel.h"

#include <QMap>

#include <memory>

namespace {

struct Editor {
    MidiEditorWindow* window;
    const char* extension;
    unsigned int editBuffer;
};

struct Rig {
    Rig()
    {
        Clock::setInstance(&clock);
        rig = std::make_unique<EmulatorRig>(*fuzz::device(), &clock);
        MidiDevice* d = fuzz::device();
        voice = std::make_unique<Sonavel>(d);
        drum = std::make_unique<Tambrel>(d);
        performance = std::make_unique<Scenara>(d);
        mix = std::make_unique<Cortaly>(d);
        master = std::make_unique<Regalt>(d);
        editors = {{voice.get(), "voi", 0x0F00}, {drum.get(), "drm", 0x2F00}, {performance.get(), "prf", 0x4F00},
                   {mix.get(), "mix", 0x5F00}, {master.get(), "mst", 0x7F00}};
        EmulatorRig::settle();
    }

    // Every user slot of the emulated instrument, and what was stored.
    QMap<unsigned int, QList<QByteArray>> userMemory() const
    {
        QMap<unsigned int, QList<QByteArray>> memory;
        for (unsigned int first : {0x0800u, 0x0900u, 0x2800u, 0x4000u, 0x4100u, 0x7000u})
            for (unsigned int code = first; code < first + 0x100; ++code)
                if (rig->emulator.hasSlot(code))
                    memory.insert(code, rig->emulator.slot(code));
        return memory;
    }

    VirtualClock clock;
    std::unique_ptr<EmulatorRig> rig;
    std::unique_ptr<Sonavel> voice;
    std::unique_ptr<Tambrel> drum;
    std::unique_ptr<Scenara> performance;
    std::unique_ptr<Cortaly> mix;
    std::unique_ptr<Regalt> master;
    QList<Editor> editors;
};

// Never destroyed, like the application: windows must not outlive it.
Rig& rig()
{
    static Rig* r = new Rig;
    return *r;
}

QByteArray file(const BulkDump& patch, unsigned int code)
{
    MotifSysex header;
    header.prepareBulkHeader(code);
    MotifSysex footer;
    footer.prepareBulkFooter(code);
    return header.bytes() + patch.toBytes() + footer.bytes();
}

} // namespace

QList<QByteArray> fuzzSeeds()
{
    Motif* m = fuzz::device();
    // The first byte chooses the editor.
    return {QByteArray(1, 0) + file(m->voiceInit(), 0x0F00), QByteArray(1, 1) + file(m->drumInit(), 0x2F00),
            QByteArray(1, 2) + file(m->performanceInit(), 0x4F00), QByteArray(1, 3) + file(m->mixInit(), 0x5F00),
            QByteArray(1, 4) + file(m->masterInit(), 0x7F00)};
}

VELMORA_FUZZ_HARNESS()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    Rig& r = rig();
    const Editor& editor = r.editors.at(data[0] % r.editors.size());
    const QString path =
        fuzz::writeScratch(QStringLiteral("input.%1").arg(QLatin1String(editor.extension)), fuzz::bytesOf(data + 1, size - 1));

    const QMap<unsigned int, QList<QByteArray>> before = r.userMemory();
    const int stores = r.rig->emulator.storeCount();
    // The instrument plays in the editor's mode, so that it answers the
    // receive that follows the file.
    r.rig->emulator.setMode(qMax(0, MoEmulator::modeOfEditBuffer(editor.editBuffer)));
    editor.window->openFile(path);
    EmulatorRig::settle();
    if (r.rig->emulator.storeCount() != stores || r.userMemory() != before)
        __builtin_trap();
    return 0;
}
