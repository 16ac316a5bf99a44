/*
 * Checks the path from audio and instrument files to samples in memory and back, along with the
 * wave container, the output port and key names. The helpers write input files with libsndfile
 * directly, so reading is tested apart from the project's own writer. File tests work inside a
 * temporary folder, load through Sample::fromFile or SampleFile::fromFile, and compare 16-bit
 * little-endian bytes per channel. Failure cases also check what is left behind: an error text, an
 * emptied sample or list, or an untouched old file.
 */
#include "AudioDevice.h"
#include "AudioWave.h"
#include "Note.h"
#include "Sample.h"
#include "SampleFile.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstring>
#include <vector>

namespace {

// Writes an audio file with libsndfile itself, apart from the code under
// test: frames interleaved, full-scale ints.
bool writeAudio(const QString& path, int format, int channels, int rate, const std::vector<int>& interleaved,
                const SF_INSTRUMENT* inst = nullptr)
{
    // For writing, libsndfile takes rate, channels and format from this struct, and the remaining
    // fields start out as zero.
    SF_INFO info;
    std::memset(&info, 0, sizeof info);
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!f)
        return false;
    // The instrument data is handed over before any frame, so it is known when the header is
    // written. The cast is needed because sf_command takes a plain void pointer for both get and
    // set commands.
    if (inst)
        sf_command(f, SFC_SET_INSTRUMENT, const_cast<SF_INSTRUMENT*>(inst), sizeof *inst);
    // A frame holds one value for each channel, so four values in two channels are two frames.
    const sf_count_t frames = sf_count_t(interleaved.size()) / channels;
    const bool ok = sf_writef_int(f, interleaved.data(), frames) == frames;
    // sf_close stands first so that the file is closed even after a short write. Its own failure
    // counts too, as closing completes the file.
    return sf_close(f) == 0 && ok;
}

// Like writeAudio, but for float samples, where 1.0 is full scale.
bool writeFloat(const QString& path, int channels, const std::vector<float>& interleaved)
{
    SF_INFO info;
    std::memset(&info, 0, sizeof info);
    info.samplerate = 48000;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!f)
        return false;
    const sf_count_t frames = sf_count_t(interleaved.size()) / channels;
    const bool ok = sf_writef_float(f, interleaved.data(), frames) == frames;
    return sf_close(f) == 0 && ok;
}

// 16-bit sample values as full-scale ints.
std::vector<int> pcm16(std::initializer_list<int> values)
{
    // libsndfile scales ints by their top bits, so a 16-bit value belongs in the upper half: 1
    // becomes 65536, and -32768 becomes the smallest 32-bit int, which still fits.
    std::vector<int> out;
    for (int v : values)
        out.push_back(v * 65536);
    return out;
}

// Little-endian 16-bit bytes.
QByteArray le16(std::initializer_list<int> values)
{
    QByteArray out;
    // The low byte goes first: 300 becomes 2C 01 and -2 becomes FE FF.
    for (int v : values) {
        out.append(char(v & 0xFF));
        out.append(char((v >> 8) & 0xFF));
    }
    return out;
}

// GoogleTest builds a new fixture for each test, so each gets its own folder, which QTemporaryDir
// removes together with its files at the end.
class AudioFileTest : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

} // namespace

TEST(AudioFormatTest, FrameSizeAndWaveLengths)
{
    struct Case {
        int bits;
        int channels;
        int leftBytes;
        int frameSize;
        int length;
    };
    // The frame size covers one channel, so 16-bit stereo still gives 2. Bits round up to whole
    // bytes: 12 bits take 2, and 20 bytes then hold 10 samples. Zero bits must give a length of 0,
    // not a division by zero.
    const Case cases[] = {
        {16, 1, 200, 2, 100}, {16, 2, 200, 2, 100}, {8, 1, 50, 1, 50}, {12, 1, 20, 2, 10}, {24, 2, 30, 3, 10}, {0, 1, 10, 0, 0},
    };
    for (const Case& c : cases) {
        AudioWave wave;
        wave.setBitsPerSample(c.bits);
        wave.setChannels(c.channels);
        wave.left.resize(c.leftBytes);
        if (c.channels == 2)
            wave.right.resize(c.leftBytes);
        EXPECT_EQ(wave.frameSize(), c.frameSize) << c.bits;
        EXPECT_EQ(wave.sampleLength(), c.length) << c.bits;
        EXPECT_EQ(wave.totalSize(), c.leftBytes * c.channels) << c.bits;
    }
    AudioFormat f;
    EXPECT_EQ(f.sampleRate(), 44100.0);
    EXPECT_EQ(f.bits(), 16);
    EXPECT_EQ(f.printMonoStereo(), QStringLiteral("mono"));
    f.setChannels(2);
    EXPECT_EQ(f.printMonoStereo(), QStringLiteral("stereo"));
}

TEST(AudioWaveTest, ValidOnlyForConsistentChannels)
{
    struct Case {
        const char* what;
        int channels;
        int left;
        int right;
        bool valid;
    };
    // The default of 16 bits applies, so 3 bytes end in the middle of a sample. A right channel
    // must be present exactly when there are two channels, and must be as long as the left.
    const Case cases[] = {
        {"mono", 1, 4, 0, true},          {"stereo", 2, 4, 4, true},           {"empty", 1, 0, 0, false},
        {"mono with right", 1, 4, 4, false}, {"stereo without right", 2, 4, 0, false}, {"unequal", 2, 4, 2, false},
        {"half sample", 1, 3, 0, false},  {"three channels", 3, 4, 4, false},
    };
    for (const Case& c : cases) {
        AudioWave wave;
        wave.setChannels(c.channels);
        wave.left.resize(c.left);
        wave.right.resize(c.right);
        EXPECT_EQ(wave.isValid(), c.valid) << c.what;
    }
    AudioWave wave;
    wave.left.resize(4);
    // The wave is valid mono apart from its rate, so the rate alone makes it fail. reset() then
    // has to drop the audio and bring back the default rate.
    wave.setSampleRate(0);
    EXPECT_FALSE(wave.isValid());
    wave.reset();
    EXPECT_TRUE(wave.left.isEmpty());
    EXPECT_EQ(wave.sampleRate(), 44100.0);
}

TEST_F(AudioFileTest, Reads16BitWavWithLoopAndKeys)
{
    SF_INSTRUMENT inst;
    std::memset(&inst, 0, sizeof inst);
    inst.basenote = 48;
    inst.detune = 10;
    inst.key_lo = 40;
    inst.key_hi = 55;
    inst.velocity_lo = 1;
    inst.velocity_hi = 100;
    inst.loop_count = 1;
    inst.loops[0].mode = SF_LOOP_FORWARD;
    inst.loops[0].start = 1;
    inst.loops[0].end = 3;
    ASSERT_TRUE(writeAudio(path("a.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, pcm16({1, -2, 300, -32768}), &inst));

    Sample s;
    ASSERT_TRUE(s.fromFile(path("a.wav"))) << s.errorString().toStdString();
    EXPECT_TRUE(s.isValid());
    EXPECT_EQ(s.sampleRate(), 22050.0);
    EXPECT_EQ(s.bits(), 16);
    EXPECT_EQ(s.channels(), 1);
    EXPECT_EQ(s.left.bytes(), le16({1, -2, 300, -32768}));
    EXPECT_TRUE(s.right.isEmpty());
    EXPECT_EQ(s.rootKey, 48);
    // Fine tuning is stored around a centre of 64, so a detune of 10 reads as 74.
    EXPECT_EQ(s.fineTune, 74);
    EXPECT_EQ(s.loopMode, int(Sample::Loop));
    EXPECT_EQ(s.loopStart, 1);
    EXPECT_EQ(s.loopEnd, 3);
}

TEST_F(AudioFileTest, WavWithoutInstrumentDataGetsDefaults)
{
    ASSERT_TRUE(writeAudio(path("plain.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, pcm16({5, 6})));
    Sample s;
    ASSERT_TRUE(s.fromFile(path("plain.wav")));
    // With nothing in the file to go by, the sample covers the full key range, has its root at key
    // 60 and sits at the pan centre, 64.
    EXPECT_EQ(s.loopMode, int(Sample::NoLoop));
    EXPECT_EQ(s.rootKey, 60);
    EXPECT_EQ(s.lowKey, 0);
    EXPECT_EQ(s.highKey, 127);
    EXPECT_EQ(s.lowVelocity, 1);
    EXPECT_EQ(s.volume, 127);
    EXPECT_EQ(s.pan, 64);
}

TEST_F(AudioFileTest, WideAndFloatFilesArriveAs16BitPlanar)
{
    // 24-bit stereo: the low byte goes, left and right split.
    ASSERT_TRUE(writeAudio(path("w24.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 44100,
                           {0x123456 << 8, -(0x000100 << 8), 0x7FFFFF << 8, 0}));
    Sample s;
    ASSERT_TRUE(s.fromFile(path("w24.wav")));
    EXPECT_EQ(s.bits(), 16);
    EXPECT_EQ(s.channels(), 2);
    // Dropping the low byte cuts and does not round: 0x123456 becomes 0x1234, 0x7FFFFF becomes
    // 0x7FFF without overflowing, and -0x000100 becomes -1. Each frame's first value goes left,
    // the second right.
    EXPECT_EQ(s.left.bytes(), le16({0x1234, 0x7FFF}));
    EXPECT_EQ(s.right.bytes(), le16({-1, 0}));

    ASSERT_TRUE(writeFloat(path("f.wav"), 2, {0.5f, -0.5f, 0.0f, 0.25f}));
    // The same object is loaded again, so the new file must replace the rate and both channels of
    // the previous one.
    ASSERT_TRUE(s.fromFile(path("f.wav")));
    EXPECT_EQ(s.bits(), 16);
    EXPECT_EQ(s.sampleRate(), 48000.0);
    // Full scale maps to 32768, so 0.5 becomes 0x4000 and 0.25 becomes 0x2000.
    EXPECT_EQ(s.left.bytes(), le16({0x4000, 0}));
    EXPECT_EQ(s.right.bytes(), le16({-0x4000, 0x2000}));
}

TEST_F(AudioFileTest, RoundTripsEveryFileKind)
{
    Sample s;
    s.setSampleRate(32000);
    s.setChannels(2);
    // Six samples per channel leave room for the loop from 2 to 5 set below, and the two extremes,
    // 32767 and -32768, would reveal any scaling or clipping on the way.
    s.left.setBytes(le16({1, 2, 3, 4, -5, 32767}));
    s.right.setBytes(le16({-1, -2, -3, -4, 5, -32768}));
    s.rootKey = 50;
    s.lowKey = 45;
    s.highKey = 70;
    s.lowVelocity = 20;
    s.highVelocity = 90;
    s.loopMode = Sample::Loop;
    s.loopStart = 2;
    s.loopEnd = 5;

    for (const char* name : {"r.wav", "r.aiff", "r.flac"}) {
        ASSERT_TRUE(s.toFile(path(name))) << name << " " << s.errorString().toStdString();
        Sample back;
        ASSERT_TRUE(back.fromFile(path(name))) << name;
        EXPECT_EQ(back.sampleRate(), 32000.0) << name;
        EXPECT_EQ(back.left.bytes(), s.left.bytes()) << name;
        EXPECT_EQ(back.right.bytes(), s.right.bytes()) << name;
        // Only WAV carries the instrument data through libsndfile.
        if (!QString::fromLatin1(name).endsWith(QLatin1String("wav")))
            continue;
        EXPECT_EQ(back.rootKey, 50) << name;
        EXPECT_EQ(back.loopMode, int(Sample::Loop)) << name;
        EXPECT_EQ(back.loopStart, 2) << name;
        EXPECT_EQ(back.loopEnd, 5) << name;
    }

    // 8-bit mono survives as 8-bit.
    Sample eight;
    eight.setBitsPerSample(8);
    // The explicit length keeps the last byte, which is zero; without it QByteArray would stop
    // there and hold three bytes.
    eight.left.setBytes(QByteArray("\x01\x80\x7F\x00", 4));
    ASSERT_TRUE(eight.toFile(path("e.wav")));
    Sample back;
    ASSERT_TRUE(back.fromFile(path("e.wav")));
    EXPECT_EQ(back.bits(), 8);
    EXPECT_EQ(back.left.bytes(), eight.left.bytes());
}

TEST_F(AudioFileTest, WriteFailureKeepsTheOldFile)
{
    ASSERT_TRUE(writeAudio(path("keep.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, pcm16({7, 8})));
    QFile f(path("keep.wav"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The old content is kept in memory so that the file can be compared byte for byte after the
    // failed writes.
    const QByteArray before = f.readAll();
    f.close();

    Sample empty;
    // A sample without audio can't be written. The refusal must come with an error text and before
    // the existing file is replaced.
    EXPECT_FALSE(empty.toFile(path("keep.wav")));
    EXPECT_FALSE(empty.errorString().isEmpty());
    Sample wide;
    wide.setBitsPerSample(32);
    wide.left.resize(8);
    // Nothing has created this folder, so there is no place for the file to go.
    EXPECT_FALSE(wide.toFile(dir.filePath("missing/folder/x.wav")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(AudioFileTest, DamagedFilesGiveAnErrorAndAnEmptySample)
{
    ASSERT_TRUE(writeAudio(path("good.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, pcm16({1, 2, 3, 4, 5, 6, 7, 8})));
    QFile good(path("good.wav"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();

    struct Case {
        const char* name;
        QByteArray content;
    };
    QByteArray hugeHeader = bytes;
    // A data chunk claiming far more than the file holds.
    const qsizetype data = hugeHeader.indexOf("data");
    ASSERT_GT(data, 0);
    // The chunk size follows the four letters of the tag, low byte first: F0 FF FF 7F reads as
    // 0x7FFFFFF0, about 2 GB, while only 16 bytes of samples follow.
    hugeHeader[data + 4] = char(0xF0);
    hugeHeader[data + 5] = char(0xFF);
    hugeHeader[data + 6] = char(0xFF);
    hugeHeader[data + 7] = char(0x7F);
    // The last two cases cut the good file short: 20 bytes end inside the format chunk, and 44
    // bytes are a plain PCM header (12 + 24 + 8) with no samples after it.
    const Case cases[] = {
        {"empty.wav", QByteArray()},
        {"garbage.wav", QByteArray("not audio at all, not at all")},
        {"header.wav", bytes.left(20)},
        {"nodata.wav", bytes.left(44)},
    };
    for (const Case& c : cases) {
        QFile f(path(c.name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        f.close();
        Sample s;
        // Old audio is put in first, so the check for an empty channel proves that a failed load
        // clears it.
        s.left.resize(4);
        EXPECT_FALSE(s.fromFile(path(c.name))) << c.name;
        EXPECT_FALSE(s.errorString().isEmpty()) << c.name;
        EXPECT_TRUE(s.left.isEmpty()) << c.name;
    }
    // A header that overstates its data reads what is there.
    QFile f(path("huge.wav"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(hugeHeader);
    f.close();
    Sample s;
    // Refusing this file is accepted as well. If it does load, the result must be the 8 samples of
    // 2 bytes really present, not the size claimed.
    if (s.fromFile(path("huge.wav"))) {
        EXPECT_EQ(s.left.size(), 16);
    }

    EXPECT_FALSE(s.fromFile(path("does-not-exist.wav")));
}

TEST_F(AudioFileTest, SfzFileGivesOneInstrumentWithItsRegions)
{
    // The folder must exist before the WAV files are written into it, since opening a file for
    // writing doesn't create folders.
    QDir(dir.path()).mkdir(QStringLiteral("samples"));
    ASSERT_TRUE(writeAudio(path("samples/low note.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, pcm16({1, 2, 3, 4})));
    ASSERT_TRUE(writeAudio(path("samples/high.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, pcm16({1, 2, 3, 4})));
    QFile sfz(path("Piano.sfz"));
    ASSERT_TRUE(sfz.open(QIODevice::WriteOnly));
    // The text covers a path prefix for all samples, a velocity range inherited from the group, a
    // file name with a space, a region whose file doesn't exist, and keys given both as names and
    // as numbers.
    sfz.write("// a test instrument\n"
              "<control> default_path=samples/\n"
              "<group> lovel=10 hivel=100\n"
              "<region> sample=low note.wav lokey=c3 hikey=59 pitch_keycenter=55 loop_mode=loop_continuous loop_start=1 loop_end=9\n"
              "<region> sample=missing.wav key=70\n"
              "<region> sample=high.wav key=f#4 pan=-100 volume=-6.02 tune=-10 transpose=2\n");
    sfz.close();

    Instruments list;
    ASSERT_TRUE(SampleFile::fromFile(path("Piano.sfz"), list));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.at(0)->name, QStringLiteral("Piano"));
    // The region with the missing file is dropped without failing the import, so two of three
    // remain.
    ASSERT_EQ(list.at(0)->samples.size(), 2);
    const Sample* low = list.at(0)->samples.at(0);
    // Here c3 is key 48 and c4 is 60, one octave away from Note::name, which calls key 60 C3.
    EXPECT_EQ(low->lowKey, 48);
    EXPECT_EQ(low->highKey, 59);
    EXPECT_EQ(low->rootKey, 55);
    EXPECT_EQ(low->lowVelocity, 10);
    EXPECT_EQ(low->highVelocity, 100);
    EXPECT_EQ(low->loopMode, int(Sample::Loop));
    EXPECT_EQ(low->loopStart, 1);
    // loop_end=9 lies beyond the audio and is cut to its 4 frames.
    EXPECT_EQ(low->loopEnd, 4);
    const Sample* high = list.at(0)->samples.at(1);
    EXPECT_EQ(high->channels(), 2);
    // f#4 is 60 + 6 = 66. The single key opcode sets the lowest, highest and root key together.
    EXPECT_EQ(high->lowKey, 66);
    EXPECT_EQ(high->highKey, 66);
    EXPECT_EQ(high->rootKey, 66);
    // pan=-100 lands 63 steps below the centre: 64 - 63 = 1.
    EXPECT_EQ(high->pan, 1);
    // -6.02 dB is half the amplitude, and half of 127 rounds to 64.
    EXPECT_EQ(high->volume, 64);
    // Both tunings are offsets from 64: 64 - 10 = 54 and 64 + 2 = 66.
    EXPECT_EQ(high->fineTune, 54);
    EXPECT_EQ(high->coarseTune, 66);

    QString error;
    Instruments none;
    // A plain WAV file is no instrument file, so it is refused here with an error text, although
    // it loads as a sample above.
    EXPECT_FALSE(SampleFile::fromFile(path("samples/high.wav"), none, &error));
    EXPECT_FALSE(error.isEmpty());
    QFile empty(path("empty.sfz"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    // A file without any region has no instrument to give, so it fails and adds nothing to the
    // list.
    empty.write("<control> default_path=x/\n");
    empty.close();
    EXPECT_FALSE(SampleFile::fromFile(path("empty.sfz"), none));
    EXPECT_TRUE(none.isEmpty());
}

// Numbers far outside an opcode's range end at its limit, as a number
// just outside it would.
TEST_F(AudioFileTest, SfzOpcodesOutOfRangeStopAtTheirLimits)
{
    ASSERT_TRUE(writeAudio(path("a.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, pcm16({1, 2, 3, 4})));
    struct Case {
        const char* opcodes;
        int lowKey, highKey, rootKey, pan;
    };
    // Octave numbers near the int limits would overflow when multiplied by 12, yet must end at 127
    // or 0. The 20-digit octave doesn't fit 64 bits, and the region keeps low key 0 as if lokey
    // weren't given. g9 is exactly 127: 10 * 12 + 7. Without key, the root stays at 60.
    const Case cases[] = {
        {"key=c2147483647", 127, 127, 127, 64},
        {"key=c-2147483648", 0, 0, 0, 64},
        {"lokey=c99999999999999999999 hikey=g9", 0, 127, 60, 64},
        {"key=200 pan=2000000000", 127, 127, 127, 127},
        {"pan=-2000000000", 0, 127, 60, 0},
    };
    for (const Case& c : cases) {
        QFile sfz(path("Keys.sfz"));
        ASSERT_TRUE(sfz.open(QIODevice::WriteOnly | QIODevice::Truncate));
        sfz.write(QByteArray("<region> sample=a.wav ") + c.opcodes + "\n");
        sfz.close();
        Instruments list;
        ASSERT_TRUE(SampleFile::fromFile(path("Keys.sfz"), list)) << c.opcodes;
        ASSERT_EQ(list.at(0)->samples.size(), 1) << c.opcodes;
        const Sample* s = list.at(0)->samples.at(0);
        EXPECT_EQ(s->lowKey, c.lowKey) << c.opcodes;
        EXPECT_EQ(s->highKey, c.highKey) << c.opcodes;
        EXPECT_EQ(s->rootKey, c.rootKey) << c.opcodes;
        EXPECT_EQ(s->pan, c.pan) << c.opcodes;
    }
}

// The audio of an instrument file is bounded as a whole: regions that name
// one file share its audio, and distinct files may not together exceed
// what an import takes.
TEST_F(AudioFileTest, SfzAudioIsDecodedOnceAndBoundedInTotal)
{
    // 2000 mono frames of 2 bytes are 4000 bytes of audio per file, the unit for all limits below.
    std::vector<int> frames(2000, 1 << 20);
    for (const char* name : {"one.wav", "two.wav", "three.wav"})
        ASSERT_TRUE(writeAudio(path(name), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, frames));
    QByteArray shared;
    for (int i = 0; i < 1000; ++i)
        shared += "<region> sample=one.wav\n";
    QFile sfz(path("Shared.sfz"));
    ASSERT_TRUE(sfz.open(QIODevice::WriteOnly));
    sfz.write(shared);
    sfz.close();

    // 1000 regions, the audio of one 4000-byte file: well within 10000 bytes.
    Instruments list;
    ASSERT_TRUE(SampleFile::fromFile(path("Shared.sfz"), list, nullptr, 10000));
    const QList<Sample*>& samples = list.at(0)->samples;
    ASSERT_EQ(samples.size(), 1000);
    for (const Sample* s : samples) {
        EXPECT_EQ(s->left.size(), 4000);
        // This compares addresses, not contents: every sample must point to the same buffer.
        // constData() doesn't detach, so looking at it makes no copy.
        EXPECT_EQ(s->left.bytes().constData(), samples.first()->left.bytes().constData()) << "one decoded copy";
    }

    QFile three(path("Three.sfz"));
    ASSERT_TRUE(three.open(QIODevice::WriteOnly));
    three.write("<region> sample=one.wav\n<region> sample=two.wav\n<region> sample=three.wav\n<region> sample=one.wav\n");
    three.close();
    Instruments fits;
    // Three distinct files need exactly 12000 bytes, and one.wav named a second time costs
    // nothing. The limit itself is still allowed, while one byte less makes the whole import fail
    // and leaves the list empty.
    ASSERT_TRUE(SampleFile::fromFile(path("Three.sfz"), fits, nullptr, 12000));
    EXPECT_EQ(fits.at(0)->samples.size(), 4);
    QString error;
    Instruments over;
    EXPECT_FALSE(SampleFile::fromFile(path("Three.sfz"), over, &error, 11999));
    EXPECT_TRUE(over.isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("more audio than can be imported"))) << error.toStdString();

    // One file alone over the limit fails as too long, and says so.
    Sample s;
    EXPECT_FALSE(s.fromFile(path("one.wav"), 3999));
    EXPECT_TRUE(s.tooLarge());
    // Loading with the exact size succeeds and must also clear the flag left by the failed
    // attempt.
    EXPECT_TRUE(s.fromFile(path("one.wav"), 4000));
    EXPECT_FALSE(s.tooLarge());
}

TEST(AudioDeviceTest, NullPortKeepsACopyAndPlaysUntilStopped)
{
    AudioDevice device;
    ASSERT_NE(device.out(), nullptr);
    // The test relies on a new device starting with the null port; with any other port the cast
    // gives null and the test stops here.
    auto* port = dynamic_cast<NullAudioOutPort*>(device.out());
    ASSERT_NE(port, nullptr);
    EXPECT_FALSE(port->isPlaying());
    {
        // The wave is destroyed at the end of this block, so the checks after it only hold if the
        // port keeps its own copy.
        AudioWave wave;
        wave.left.setBytes(le16({1, 2}));
        port->play(wave, 1, 0, 2);
    }
    // Two samples would be over almost at once, but this port counts as playing until stop() is
    // called.
    EXPECT_TRUE(port->isPlaying());
    EXPECT_EQ(port->wave().left.bytes(), le16({1, 2}));
    EXPECT_EQ(port->start(), 1);
    EXPECT_EQ(port->loopEnd(), 2);
    port->stop();
    EXPECT_FALSE(port->isPlaying());
}

TEST(NoteTest, NamesKeys)
{
    // Octaves start at -2: 60 / 12 - 2 = 3, and 127 is 10 * 12 + 7, hence G in octave 8.
    EXPECT_EQ(Note::name(60), QStringLiteral("C3"));
    EXPECT_EQ(Note::name(0), QStringLiteral("C-2"));
    EXPECT_EQ(Note::name(127), QStringLiteral("G8"));
}
