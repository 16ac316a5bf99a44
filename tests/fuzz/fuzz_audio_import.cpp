// The audio import: any bytes as an audio file (WAV, AIFF) or as a
// multi-sample SFZ file whose regions name two small WAV files beside it,
// read as samples and imported as waveforms of a voice file.
#include "FuzzSupport.h"

#include "Sample.h"
#include "SampleFile.h"
#include "X0V_Document.h"

#include <QFile>

namespace {

// Modes is the count, used as the divisor for an input's first byte, so a new format goes before
// it. The names array in the harness follows the same order.
enum Mode { WavFile, AiffFile, SfzFile, Modes };

QByteArray audioFile(const QString& name, int frames, bool stereo, int bits)
{
    Sample s;
    s.setSampleRate(22050);
    s.setBitsPerSample(bits);
    s.setChannels(stereo ? 2 : 1);
    // Rounds up to whole bytes: 8 bits give 1 and 12 or 16 give 2, so 100 frames of 16 bits take
    // 200 bytes.
    const int width = (bits + 7) / 8;
    QByteArray left(frames * width, '\0');
    // A fixed pattern instead of random data keeps the seeds the same from run to run: 0, 37, 74
    // and so on, wrapping at byte 7 (259 becomes 3).
    for (int i = 0; i < left.size(); ++i)
        left[i] = char((i * 37) & 0xFF);
    s.left.setBytes(left);
    if (stereo)
        s.right.setBytes(left);
    s.loopMode = Sample::Loop;
    // For 100 frames the loop runs from 25 to 50, inside the sample.
    s.loopStart = frames / 4;
    s.loopEnd = frames / 2;
    const QString path = fuzz::scratchPath(name);
    s.toFile(path);
    QFile f(path);
    // On a failed open the seed shrinks to its mode byte alone.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The audio the SFZ files name.
void writeRegionAudio()
{
    static bool written = false;
    if (written)
        return;
    // Once per process is enough, as inputs are written under other names (input.wav, input.aiff,
    // input.sfz) and leave these two files alone.
    written = true;
    fuzz::writeScratch(QStringLiteral("a.wav"), audioFile(QStringLiteral("a.wav"), 64, false, 16));
    fuzz::writeScratch(QStringLiteral("b.wav"), audioFile(QStringLiteral("b.wav"), 48, true, 8));
}

} // namespace

QList<QByteArray> fuzzSeeds()
{
    QList<QByteArray> seeds;
    seeds << QByteArray(1, WavFile) + audioFile(QStringLiteral("seed.wav"), 100, false, 16);
    seeds << QByteArray(1, WavFile) + audioFile(QStringLiteral("seed8.wav"), 40, true, 8);
    seeds << QByteArray(1, AiffFile) + audioFile(QStringLiteral("seed.aiff"), 60, true, 16);
    seeds << QByteArray(1, SfzFile) + QByteArray("<control> default_path=\n<global> volume=-6\n<group> lovel=1 hivel=127\n"
                                                 "<region> sample=a.wav lokey=c3 hikey=e3 pitch_keycenter=d3 tune=-10\n"
                                                 "<region> sample=b.wav key=f#4 pan=-50 loop_mode=loop_continuous loop_start=4 loop_end=40\n"
                                                 "// a comment\n<region> sample=a.wav transpose=12 offset=8 volume=3\n");
    return seeds;
}

VELMORA_FUZZ_HARNESS()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Without a mode byte, data[0] would be read out of bounds and size - 1 would wrap around.
    if (size < 1)
        return 0;
    writeRegionAudio();
    // A first byte of 5 gives 5 % 3 = 2, an SFZ file.
    const Mode mode = Mode(data[0] % Modes);
    static const char* const names[] = {"input.wav", "input.aiff", "input.sfz"};
    const QString path = fuzz::writeScratch(QString::fromLatin1(names[mode]), fuzz::bytesOf(data + 1, size - 1));

    if (mode == SfzFile) {
        Instruments instruments;
        SampleFile::fromFile(path, instruments);
        for (const Instrument* instrument : instruments)
            for (const Sample* s : instrument->samples)
                s->isValid();
    } else {
        Sample s;
        if (s.fromFile(path))
            s.sampleLength();
    }

    // Every mode also goes through the document import, even when the direct read above failed.
    // The number passed comes from the input's length (0 to 1023), so the same input repeats the
    // same call.
    X0V_Document doc;
    doc.newDocument(0);
    if (doc.importWaveform(1, int(size % 1024), path) > 0) {
        XS_Waveform* w = doc.waves.getByIndex(0);
        if (w)
            doc.importKeybank(*w, path);
    }
    return 0;
}
