// The library format: any bytes as a "Vantorel Library" or a "Voice
// Library" file, and as the payload inside a well-formed header (the CRC
// would stop most changes at the door otherwise).
#include "FuzzSupport.h"

#include "Archive.h"
#include "LibraryFormat.h"
#include "LibraryKinds.h"
#include "Motif.h"
#include "PatchGroup.h"
#include "TypePatchGroup.h"
#include "VantorelLibrary.h"

#include <memory>

namespace {

// The value is the first byte of each seed, and Modes is the divisor for that of an input: 5 % 4 =
// 1 selects VoiceFile. Reordering changes what an existing corpus means.
enum Mode { VantorelFile, VoiceFile, VantorelPayload, VoicePayload, Modes };

std::unique_ptr<Library> library(bool voice)
{
    Motif* device = fuzz::device();
    if (voice)
        return std::make_unique<ZiDLib_Library>(device);
    return std::make_unique<MoAll_Library>(device);
}

QByteArray seedOf(Mode mode)
{
    Motif* device = fuzz::device();
    // The file and payload modes of one kind share a library class; the harness repeats this test
    // so that a seed is read by the class that wrote it.
    const bool voice = mode == VoiceFile || mode == VoicePayload;
    std::unique_ptr<Library> lib = library(voice);
    if (voice) {
        if (TypePatchGroup* group = lib->getTypePatchGroup(Motif::NormalVoice)) {
            for (int i = 0; i < 2; ++i) {
                // A new dump for each pass, since the group is handed the pointer. Both hold the
                // same initial voice and comment, which gives removeDuplicates a pair to work on.
                PatchDump* dump = device->createPatchDump(Motif::NormalVoice);
                dump->copyPatchDump(&device->voiceInit(), device);
                group->addPatchDump(dump, -1, QStringLiteral("comment"));
            }
        }
    } else {
        // Here the patch is copied over a dump the bank already holds, where the voice library has
        // patches added.
        if (PatchGroup* group = lib->getBankPatchGroup(0x3F08))
            group->patchDumpAt(0)->copyPatchDump(&device->voiceInit(), device);
        if (PatchGroup* group = lib->getBankPatchGroup(0x7F7F))
            group->patchDumpAt(0)->copyPatchDump(&device->masterInit(), device);
    }
    // Payload seeds hold the bare content that restoreContent reads; the file seeds below go
    // through storeDocument and loadDocument instead.
    if (mode == VantorelPayload || mode == VoicePayload)
        return QByteArray(1, char(mode)) + lib->saveContent();
    Archive ar;
    lib->storeDocument(ar);
    return QByteArray(1, char(mode)) + ar.bytes();
}

} // namespace

QList<QByteArray> fuzzSeeds()
{
    QList<QByteArray> seeds;
    for (int mode = 0; mode < Modes; ++mode)
        seeds << seedOf(Mode(mode));
    return seeds;
}

VELMORA_FUZZ_HARNESS()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const Mode mode = Mode(data[0] % Modes);
    const QByteArray rest = fuzz::bytesOf(data + 1, size - 1);
    std::unique_ptr<Library> lib = library(mode == VoiceFile || mode == VoicePayload);

    bool loaded = false;
    if (mode == VantorelFile || mode == VoiceFile) {
        Archive ar(rest);
        loaded = lib->loadDocument(ar);
    } else {
        loaded = lib->restoreContent(rest);
    }
    // Being refused is a normal outcome for most changed bytes, not a finding.
    if (!loaded)
        return 0;
    lib->totalPatchesCount();
    lib->nonEmptyPatchesCount();
    // What was loaded saves, and loads back to the same content.
    const QByteArray content = lib->saveContent();
    // The comparison is between two saves, not with the input, which may hold the same content in
    // another form. The second library must be of the same kind to read it.
    std::unique_ptr<Library> again = library(mode == VoiceFile || mode == VoicePayload);
    if (!again->restoreContent(content) || again->saveContent() != content)
        __builtin_trap();
    // These alter the library, so they run last, after its content was saved and compared.
    lib->removeDuplicates();
    lib->removeEmptyPatches();
    return 0;
}
