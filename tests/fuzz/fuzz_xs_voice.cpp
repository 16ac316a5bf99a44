// The XS voice files: any bytes as a voice file, loaded into a document
// with the slots of its model and into a bare one, then what a user does
// with a loaded file: look at it, clean it up and save it again.
#include "FuzzSupport.h"

#include "Archive.h"
#include "X0V_Document.h"
#include "XS_Keybank.h"
#include "XS_Voice.h"
#include "XS_Waveform.h"

#include <QFile>

namespace {

XS_Waveform* waveform(const QString& name, int id, int keybanks, bool stereo)
{
    auto* w = new XS_Waveform(name);
    w->setId(id);
    for (int k = 0; k < keybanks; ++k) {
        auto* keybank = new XS_Keybank;
        keybank->left.setBytes(QByteArray(64 + 16 * k, char('a' + k)));
        if (stereo) {
            keybank->setChannels(2);
            keybank->right.setBytes(QByteArray(64 + 16 * k, char('A' + k)));
        }
        keybank->note_lo = keybank->note_hi = keybank->note_center = quint8(60 + k);
        w->addKeybank(keybank);
    }
    return w;
}

QByteArray file(int type, bool drumKit)
{
    X0V_Document doc;
    doc.initSlots(type);
    doc.newDocument(type);
    const QString model = doc.model();
    for (int p = 0; p < 2; ++p) {
        XS_Voice* voice = doc.voices.lookupVoice(int(Patch(0x3F08, p).packed()));
        if (!voice || !voice->initVoice())
            continue;
        voice->setId(voice->id());
        voice->setName(QStringLiteral("Voice %1").arg(p));
        voice->setElementWaveform(model, 0, 1 + p);
        voice->updateWaveformInfo(model);
    }
    if (drumKit) {
        XS_Voice* kit = doc.voices.lookupVoice(int(Patch(0x3F28, 0).packed()));
        if (kit && kit->initDrumKit()) {
            kit->setId(kit->id());
            kit->setElementWaveform(model, 3, 2);
        }
    }
    doc.addWave(waveform(QStringLiteral("Bass"), 1, 2, false));
    doc.addWave(waveform(QStringLiteral("Pad"), 2, 1, true));
    Archive ar;
    doc.storeDocument(ar);
    return ar.bytes();
}

} // namespace

QList<QByteArray> fuzzSeeds()
{
    return {file(0, true), file(6, false), file(2, false)};
}

VELMORA_FUZZ_HARNESS()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);

    X0V_Document doc;
    // Every other input into the slots of a model, as an editor sets a
    // document up before opening (the set-up costs more than most loads).
    if (size % 2 == 0)
        doc.initSlots(size > 20 && data[20] == '2' ? 6 : 0);
    if (!doc.loadFile(fuzz::writeScratch(QStringLiteral("input.x0v"), bytes)))
        return 0;
    const QString model = doc.model();
    for (int i = 0; XS_Voice* voice = doc.voices.getByIndex(i); ++i) {
        if (i >= 16)
            break;
        voice->name();
        voice->waveformInfo(&doc);
        voice->waveforms(model);
        voice->getCategory1();
    }
    for (int i = 0; XS_Waveform* w = doc.waves.getByIndex(i); ++i) {
        if (i >= 16)
            break;
        w->name();
        w->hasSlices();
        for (const XS_Keybank* k : w->keybanks())
            k->toString();
    }
    doc.estimatedSizeMB();
    doc.removeUnusedWaveforms();

    // What was loaded saves, and the saved file loads again.
    Archive out;
    if (!doc.storeDocument(out))
        return 0;
    X0V_Document again;
    Archive in(out.bytes());
    if (!again.loadDocument(in))
        __builtin_trap();
    return 0;
}
