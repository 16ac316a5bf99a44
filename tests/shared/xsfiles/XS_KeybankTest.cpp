/*
 * Pins how XS_Keybank stores, converts, plays and prints itself. A keybank has two parts in an
 * archive: a 68-byte record, handled by storeWFM and loadWFM, and counted blocks of sample data,
 * handled by storeWIM and loadWIM. The record has to be loaded first, since its channel count
 * tells whether a right block follows. Small byte helpers build the expected data without using
 * the class, and RecordingPort takes the place of real audio output so that play can be checked by
 * the values it passes on.
 */
#include "Archive.h"
#include "AudioDevice.h"
#include "Sample.h"
#include "TestSupport.h"
#include "XS_Keybank.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Record bytes built by hand: u16 big-endian, u32 little-endian.
QByteArray be16(quint16 v)
{
    // Starting from an empty QByteArray makes each plus append a byte; two chars alone would be
    // added as integers. 0x0102 gives 01 02.
    return QByteArray() + char(v >> 8) + char(v);
}

QByteArray le32(quint32 v)
{
    QByteArray b;
    // Lowest byte first: 44100 is 0xAC44 and becomes 44 AC 00 00.
    for (int i = 0; i < 4; ++i)
        b.append(char(v >> (8 * i)));
    return b;
}

// Used for the byte counts in front of sample data, which are big-endian, unlike the 32-bit
// numbers inside the record.
QByteArray be32(quint32 v)
{
    return QByteArray() + char(v >> 24) + char(v >> 16) + char(v >> 8) + char(v);
}

// A record with a different value in every field.
QByteArray distinctRecord(quint8 channels)
{
    QByteArray r;
    // Offset 11 is the channel count and offset 14 the format, here 1 for 12 bit. Other bytes hold
    // their offset plus 10, so play_mode at offset 15 reads as 25.
    for (int i = 0; i < 20; ++i)
        r.append(char(i == 11 ? channels : (i == 14 ? 1 : 10 + i)));
    // The words run from 0x0102 to 0x5657, each with two different bytes, so a swapped byte order
    // would show.
    for (int i = 0; i < 6; ++i)
        r.append(be16(quint16(0x0102 + 0x1111 * i)));
    r.append(le32(44100));
    for (int i = 0; i < 8; ++i)
        r.append(le32(0x01020304u + 0x10101010u * quint32(i)));
    return r;
}

// An output port that makes no sound: it counts the calls and keeps the arguments of the last
// play. Its members are public so that a test can also set the playing state by hand.
class RecordingPort : public AudioOutPort
{
public:
    bool isPlaying() const override { return playing; }
    void play(const AudioWave& wave, int s, int ls, int le) override
    {
        ++plays;
        played = wave;
        start = s;
        loopStart = ls;
        loopEnd = le;
        playing = true;
    }
    void stop() override
    {
        ++stops;
        playing = false;
    }
    bool playing = false;
    int plays = 0;
    int stops = 0;
    AudioWave played;
    int start = 0, loopStart = 0, loopEnd = 0;
};

Sample monoSample(int frames)
{
    Sample s;
    s.setSampleRate(44100);
    // Two bytes a frame, so 100 frames need 200 bytes.
    s.left.resize(frames * 2);
    return s;
}

} // namespace

TEST(XS_KeybankTest, NewKeybankHoldsTheDefaults)
{
    XS_Keybank k;
    EXPECT_EQ(k.note_lo, 0);
    EXPECT_EQ(k.note_hi, 127);
    EXPECT_EQ(k.velo_lo, 1);
    EXPECT_EQ(k.velo_hi, 127);
    EXPECT_EQ(k.volume, 127);
    EXPECT_EQ(k.pan, 64);
    EXPECT_EQ(k.note_center, 60);
    EXPECT_EQ(k.tune_coarse, 64);
    EXPECT_EQ(k.tune_fine, 64);
    EXPECT_EQ(k.play_mode, 1);
    EXPECT_EQ(k.dummy_FF, 255);
    EXPECT_EQ(k.getFormat(), XS_Keybank::Bits16);
    EXPECT_EQ(k.loop_end, 0u);
    EXPECT_EQ(k.reserve_R, 0u);
    EXPECT_FALSE(k.isCompressed());
    EXPECT_EQ(k.printPlayMode(), QStringLiteral("one shot"));
    EXPECT_EQ(k.printFormat(), QStringLiteral("16bit"));

    // The record of a new keybank, byte for byte.
    Archive ar;
    k.storeWFM(ar);
    // The 20 single bytes in record order: 3C at offset 8 is note_center 60, 01 at 11 the channel
    // count, 00 at 14 the 16-bit format, 01 at 15 the one-shot mode and FF at 19 dummy_FF.
    QByteArray expected = hexBytes("00 7F 01 7F 7F 40 00 00 3C 40 40 01 00 00 00 01 00 00 00 FF");
    expected.append(QByteArray(12, '\0'));
    expected.append(le32(44100));
    expected.append(QByteArray(32, '\0'));
    EXPECT_EQ(ar.bytes(), expected);
}

TEST(XS_KeybankTest, FormatsAndBitDepths)
{
    struct Case {
        int format;
        int bits;
        bool compressed;
        const char* text;
    };
    // Formats 0 to 2 are plain data; the higher numbers tried count as compressed. LPC reports 8
    // bits, and the rest of those report 16, including 7 and 9, which print as bare numbers.
    const Case cases[] = {
        {0, 16, false, "16bit"}, {1, 12, false, "12bit"}, {2, 8, false, "8bit"}, {3, 8, true, "LPC"},
        {4, 16, true, "WXC"},    {7, 16, true, "7"},      {9, 16, true, "9"},
    };
    for (const Case& c : cases) {
        XS_Keybank k;
        k.setFormat(XS_Keybank::Format(c.format));
        EXPECT_EQ(k.bits(), c.bits) << c.format;
        EXPECT_EQ(k.isCompressed(), c.compressed) << c.format;
        EXPECT_EQ(k.printFormat(), QString::fromLatin1(c.text)) << c.format;
    }
    XS_Keybank k;
    k.setFormat(XS_Keybank::LPC);
    // Depth and format are held apart: setting 24 bits changes the depth and leaves the format at
    // LPC, while 12 bits moves the format to Bits12. getFormat alone therefore doesn't tell the
    // depth.
    k.setBits(24);
    EXPECT_EQ(k.bits(), 24);
    EXPECT_EQ(k.getFormat(), XS_Keybank::LPC);
    k.setBits(12);
    EXPECT_EQ(k.getFormat(), XS_Keybank::Bits12);
    EXPECT_TRUE(XS_Keybank::SupportedBits(24));
    k.play_mode = 5;
    EXPECT_EQ(k.printPlayMode(), QStringLiteral("5"));
    k.play_mode = 2;
    EXPECT_EQ(k.printPlayMode(), QStringLiteral("reverse"));
}

// A format byte the instrument has no name for is a format of its own:
// kept, printed as its number, taken as compressed and written back.
TEST(XS_KeybankTest, UnnamedFormatBytesLoadAndStoreAsTheyAre)
{
    // 200 and 255 are negative in a signed char, so a sign extension while loading would show up
    // here.
    for (int byte : {5, 8, 127, 200, 255}) {
        QByteArray record = distinctRecord(1);
        record[14] = char(byte);
        Archive in(record);
        XS_Keybank k;
        k.loadWFM(in);
        EXPECT_EQ(int(k.getFormat()), byte);
        EXPECT_EQ(k.printFormat(), QString::number(byte));
        EXPECT_TRUE(k.isCompressed());
        EXPECT_EQ(k.bits(), 16);
        Archive out;
        k.storeWFM(out);
        EXPECT_EQ(quint8(out.bytes().at(14)), byte);
    }
}

TEST(XS_KeybankTest, RecordHoldsBothByteOrders)
{
    const QByteArray record = distinctRecord(1);
    Archive in(record);
    XS_Keybank k;
    k.loadWFM(in);
    EXPECT_TRUE(in.ok());
    // 20 single bytes, six 16-bit words, the sample rate and eight 32-bit words: 20 + 12 + 4 + 32
    // = 68.
    EXPECT_EQ(in.pos(), 68);
    EXPECT_EQ(k.note_lo, 10);
    EXPECT_EQ(k.byte_6, 16);
    EXPECT_EQ(k.tune_fine, 20);
    EXPECT_EQ(k.channels(), 1);
    EXPECT_EQ(k.getFormat(), XS_Keybank::Bits12);
    EXPECT_EQ(k.bits(), 12);
    EXPECT_EQ(k.play_mode, 25);
    EXPECT_EQ(k.dummy_FF, 29);
    EXPECT_EQ(k.WXC_z1, 0x0102);
    EXPECT_EQ(k.WXC_coef3, 0x0102 + 0x1111 * 5);
    EXPECT_EQ(k.sampleRate(), 44100.0);
    EXPECT_EQ(k.sample_start, 0x01020304u);
    EXPECT_EQ(k.reserve_R, 0x01020304u + 0x10101010u * 7);

    Archive out;
    k.storeWFM(out);
    EXPECT_EQ(out.bytes(), record);
}

TEST(XS_KeybankTest, SampleRateIsWrittenAsAWholeNumber)
{
    XS_Keybank k;
    k.setSampleRate(22050.75);
    Archive out;
    k.storeWFM(out);
    // The rate sits at offset 32, behind the single bytes and the 16-bit words. Its fraction is
    // cut off, not rounded, and a negative rate is written as 0.
    EXPECT_EQ(out.bytes().mid(32, 4), le32(22050));
    k.setSampleRate(-5);
    Archive neg;
    k.storeWFM(neg);
    EXPECT_EQ(neg.bytes().mid(32, 4), le32(0));
}

TEST(XS_KeybankTest, SampleDataMonoAndStereo)
{
    XS_Keybank k;
    k.left.setBytes(QByteArray("\x01\x02\x03\x04", 4));
    Archive mono;
    k.storeWIM(mono);
    // One channel without right data writes a single block, with no empty right block after it.
    EXPECT_EQ(mono.bytes(), be32(4) + QByteArray("\x01\x02\x03\x04", 4));

    k.setChannels(2);
    k.right.setBytes(QByteArray("\x05\x06", 2));
    Archive stereo;
    k.toArchive(stereo);
    const QByteArray bytes = stereo.bytes();
    // The record, then a count and data for each side. The sides differ in length here, 4 and 2
    // bytes, which shows that each block is counted by its own data in bytes.
    EXPECT_EQ(bytes.size(), 68 + 4 + 4 + 4 + 2);
    EXPECT_EQ(bytes.mid(68), be32(4) + QByteArray("\x01\x02\x03\x04", 4) + be32(2) + QByteArray("\x05\x06", 2));

    Archive in(bytes);
    XS_Keybank back;
    back.fromArchive(in);
    EXPECT_TRUE(in.ok());
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(back.left.bytes(), k.left.bytes());
    EXPECT_EQ(back.right.bytes(), k.right.bytes());
}

TEST(XS_KeybankTest, RightDataAndChannelCountNeverDisagreeInAFile)
{
    // Two channels with no right data still write an empty right block,
    // and right data of a one-channel keybank makes the record say two:
    // either way the next keybank reads where it was written.
    XS_Keybank noRight;
    noRight.setChannels(2);
    noRight.left.setBytes(QByteArray(2, 'a'));
    XS_Keybank onlyFlagMono;
    onlyFlagMono.left.setBytes(QByteArray(2, 'b'));
    onlyFlagMono.right.setBytes(QByteArray(2, 'c'));
    XS_Keybank after;
    after.left.setBytes(QByteArray(2, 'd'));

    Archive out;
    // The records of the three keybanks come first and their data after them, unlike toArchive,
    // which puts a keybank's data right behind its record. One block too many or too few would
    // shift the data of the keybanks that follow.
    for (XS_Keybank* k : {&noRight, &onlyFlagMono, &after})
        k->storeWFM(out);
    for (XS_Keybank* k : {&noRight, &onlyFlagMono, &after})
        k->storeWIM(out);
    Archive in(out.bytes());
    XS_Keybank read[3];
    for (XS_Keybank& k : read)
        k.loadWFM(in);
    for (XS_Keybank& k : read)
        k.loadWIM(in);
    EXPECT_TRUE(in.ok());
    EXPECT_TRUE(in.atEnd());
    // This keybank was never set to two channels; its right side comes back because its record was
    // written as stereo.
    EXPECT_EQ(read[1].right.bytes(), QByteArray(2, 'c'));
    EXPECT_EQ(read[2].left.bytes(), QByteArray(2, 'd'));
}

// The count 0x7FFFFFF0 is still positive as a signed int, so a check for negative counts alone
// wouldn't stop it. The bound has to come from the bytes left.
TEST(XS_KeybankTest, DamagedSampleDataIsBounded)
{
    // A count far past the end reads nothing and marks the archive.
    Archive in(be32(0x7FFFFFF0) + QByteArray(8, 'x'));
    XS_Keybank k;
    k.loadWIM(in);
    EXPECT_FALSE(in.ok());
    EXPECT_TRUE(k.left.isEmpty());

    // 30 bytes end inside the record, after the fifth of its six 16-bit words.
    Archive shortRecord(distinctRecord(2).left(30));
    k.loadWFM(shortRecord);
    EXPECT_FALSE(shortRecord.ok());
}

// Loop modes are numbered differently on the two sides: 0 in a Sample is one shot, which is play
// mode 1, and 1 is loop, which is play mode 0. Reverse turns into loop. A one shot gets the whole
// sample as its loop range, loop points past the end are pulled back to the length, and a low
// velocity of 0 is raised to 1.
TEST(XS_KeybankTest, FromSampleSetsFixedWordsAndClamps)
{
    struct Case {
        const char* what;
        bool stereo;
        int loopMode;
        int loopStart;
        int loopEnd;
        int lowVelocity;
        quint8 playMode;
        quint32 expectLoopStart;
        quint32 expectLoopEnd;
        quint8 expectVeloLo;
    };
    const Case cases[] = {
        {"mono one shot", false, 0, 3, 7, 0, 1, 0, 100, 1},
        {"looped", false, 1, 10, 50, 20, 0, 10, 50, 20},
        {"loop past the end", false, 1, 500, 900, 5, 0, 100, 100, 5},
        {"reverse becomes loop", true, 2, 1, 2, 1, 0, 1, 2, 1},
    };
    for (const Case& c : cases) {
        Sample s = monoSample(100);
        if (c.stereo) {
            s.setChannels(2);
            s.right.resize(200);
        }
        s.loopMode = c.loopMode;
        s.loopStart = c.loopStart;
        s.loopEnd = c.loopEnd;
        s.lowVelocity = c.lowVelocity;
        // The start isn't taken over: sample_start is expected to be 0 in each case.
        s.start = 40;
        s.rootKey = 0x130; // low 8 bits: 0x30
        XS_Keybank k;
        k.fromSample(s);
        EXPECT_EQ(k.play_mode, c.playMode) << c.what;
        EXPECT_EQ(k.loop_start, c.expectLoopStart) << c.what;
        EXPECT_EQ(k.loop_end, c.expectLoopEnd) << c.what;
        EXPECT_EQ(k.velo_lo, c.expectVeloLo) << c.what;
        EXPECT_EQ(k.sample_start, 0u) << c.what;
        EXPECT_EQ(k.note_center, 0x30) << c.what;
        EXPECT_EQ(k.sample_length, 100u) << c.what;
        EXPECT_EQ(k.wave_start_L, 0x40000000u) << c.what;
        EXPECT_EQ(k.reserve_L, 0xC00A9A34u) << c.what;
        // In stereo the right wave starts where the left one ends, counted in frames: 0x40000000
        // plus 100. In mono it stays 0.
        EXPECT_EQ(k.wave_start_R, c.stereo ? 0x40000000u + 100 : 0u) << c.what;
        EXPECT_EQ(k.reserve_R, c.stereo ? 0xC00A9A54u : 0xFFFFFFFFu) << c.what;
        // Check is the stored length minus the one worked out from the data, so it must be 0 right
        // after a conversion.
        EXPECT_TRUE(k.toString().contains(QStringLiteral("Check: 0\n"))) << c.what;
    }

    Sample deep = monoSample(10);
    deep.setBitsPerSample(24);
    // Ten frames of three bytes. Counting two bytes a frame would give a length of 15 instead of
    // 10.
    deep.left.resize(30);
    XS_Keybank k;
    k.fromSample(deep);
    EXPECT_EQ(k.bits(), 24);
    EXPECT_EQ(k.getFormat(), XS_Keybank::Bits16);
    EXPECT_EQ(k.sample_length, 10u);
}

TEST(XS_KeybankTest, ToSampleAndBackLosesOnlyTheStart)
{
    XS_Keybank k;
    Sample s = monoSample(20);
    s.loopMode = Sample::Loop;
    s.loopStart = 2;
    s.loopEnd = 18;
    s.pan = 10;
    k.fromSample(s);
    // Set after fromSample, which would put the start back to 0.
    k.sample_start = 5;
    k.play_mode = XS_Keybank::PlayReverse;

    Sample out;
    k.toSample(out);
    EXPECT_EQ(out.loopMode, int(Sample::Reverse));
    EXPECT_EQ(out.start, 5);
    EXPECT_EQ(out.pan, 10);
    EXPECT_EQ(out.left.size(), 40);
    XS_Keybank back;
    // The way back drops the start of 5 and also turns reverse into loop; the loop points survive.
    back.fromSample(out);
    EXPECT_EQ(back.sample_start, 0u);
    EXPECT_EQ(back.play_mode, XS_Keybank::PlayLoop);
    EXPECT_EQ(back.loop_start, 2u);
    EXPECT_EQ(back.loop_end, 18u);

    // An unknown play mode leaves the sample's loop mode alone.
    k.play_mode = 9;
    out.loopMode = Sample::Loop;
    k.toSample(out);
    EXPECT_EQ(out.loopMode, int(Sample::Loop));
}

TEST(XS_KeybankTest, ExportWritesAnAudioFile)
{
    QTemporaryDir dir;
    XS_Keybank k;
    Sample s = monoSample(4);
    // The length is passed because the data holds zero bytes, and a QByteArray made from the
    // literal alone would end at the first of them.
    s.left.setBytes(QByteArray("\x01\x00\x02\x00\x03\x00\x04\x00", 8));
    s.loopMode = Sample::Loop;
    s.loopStart = 1;
    s.loopEnd = 3;
    k.fromSample(s);
    // The loop points go through the file unchanged, so 1 and 3 must come back without being off
    // by one. The temporary directory removes the file at the end of the test.
    k.exportKeybank(dir.filePath(QStringLiteral("k.wav")));
    Sample read;
    ASSERT_TRUE(read.fromFile(dir.filePath(QStringLiteral("k.wav"))));
    EXPECT_EQ(read.left.bytes(), s.left.bytes());
    EXPECT_EQ(read.loopStart, 1);
    EXPECT_EQ(read.loopEnd, 3);
}

TEST(XS_KeybankTest, PlayTogglesAndRefusesCompressedData)
{
    auto owned = std::make_unique<RecordingPort>();
    // Taken before the move. The device then owns the port, and moving the unique_ptr doesn't move
    // the object, so the pointer stays usable while the device holds it.
    RecordingPort* port = owned.get();
    AudioDevice device(std::move(owned));

    XS_Keybank k;
    k.left.resize(8);
    k.sample_start = 1;
    k.loop_start = 2;
    k.loop_end = 3;
    k.play_mode = XS_Keybank::PlayLoop;
    EXPECT_TRUE(k.play(&device));
    EXPECT_EQ(port->plays, 1);
    EXPECT_EQ(port->start, 1);
    EXPECT_EQ(port->loopStart, 2);
    EXPECT_EQ(port->loopEnd, 3);
    // A second call while the port is playing stops it and starts nothing, yet still returns true.
    EXPECT_TRUE(k.play(&device));
    EXPECT_EQ(port->stops, 1);
    EXPECT_EQ(port->plays, 1);

    // One shot and reverse pass a start of 0 and -1 for both loop points, although the keybank
    // still holds 1, 2 and 3.
    for (int mode : {1, 2}) {
        k.play_mode = quint8(mode);
        EXPECT_TRUE(k.play(&device));
        EXPECT_EQ(port->start, 0);
        EXPECT_EQ(port->loopStart, -1);
        EXPECT_EQ(port->loopEnd, -1);
        // Without this the next call to play would find the port busy and stop it instead of
        // starting.
        port->stop();
    }

    for (auto f : {XS_Keybank::LPC, XS_Keybank::WXC}) {
        k.setFormat(f);
        const int plays = port->plays;
        // Compressed data is refused before the toggle: play returns false and a sound already
        // running goes on.
        port->playing = true;
        EXPECT_FALSE(k.play(&device));
        EXPECT_EQ(port->plays, plays);
        EXPECT_TRUE(port->playing);
    }
    EXPECT_FALSE(XS_Keybank().play(nullptr));
}

TEST(XS_KeybankTest, TextsListEveryField)
{
    XS_Keybank k;
    // The sample is destroyed at the end of this statement, so the texts below need the keybank to
    // keep hold of the data itself.
    k.fromSample(*std::make_unique<Sample>(monoSample(3)));
    const QString text = k.toString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("44100 Hz  16bit  mono\nframe_size: 2\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("L size: 6 (00 00 00 00 00 00)\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("R size: 0 ()\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("sample_length: 3\ncalc_sample_length: 3\nCheck: 0\n")));
    EXPECT_EQ(text.count(QLatin1Char('\n')), 10);

    const QString info = k.info();
    EXPECT_TRUE(info.startsWith(text + QStringLiteral("\n\nnote_lo: 0\n")));
    // The text's 10 lines, two line breaks and 37 field lines. A field added to info changes this
    // count.
    EXPECT_EQ(info.count(QLatin1Char('\n')), 10 + 2 + 37);
    EXPECT_TRUE(info.contains(QStringLiteral("note_center: 60 C3\n")));
    EXPECT_TRUE(info.contains(QStringLiteral("## calc_sample_length_R: 0\n")));
    EXPECT_TRUE(info.contains(QStringLiteral("wave_start_L: 1073741824 40000000\n")));
    // 32-bit values are printed in decimal and then in hex. This one is what fromSample sets for a
    // mono sample.
    EXPECT_TRUE(info.contains(QStringLiteral("reserve_R: 4294967295 FFFFFFFF\n")));

    // A keybank from a file shows how far its stored length is off.
    k.sample_length = 5;
    EXPECT_TRUE(k.toString().contains(QStringLiteral("Check: 2\n")));
    k.sample_length = 1;
    EXPECT_TRUE(k.toString().contains(QStringLiteral("Check: 4294967294\n")));
}
