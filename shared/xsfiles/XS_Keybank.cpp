/*
 * Holds one sample zone with its sample data and moves it between an archive, a Sample and text
 * for display. An archive holds the fixed-size record first and the sample data second, and the
 * order matters: the channel count in the record decides whether a right channel is read.
 * fromSample() rebuilds the zone from the defaults and ends in validateKeybank(), which derives
 * the length and start words from the buffers. Loading from an archive skips that step, so the
 * fields stay as the file gave them. setBits() and setFormat() keep the format code and the sample
 * width in step.
 */
#include "XS_Keybank.h"

#include "Archive.h"
#include "AudioDevice.h"
#include "ListTemplates.h"
#include "Note.h"
#include "Sample.h"
#include "VarArgs.h"

#include <algorithm>
#include <limits>

namespace {

// Start word of the left wave; validateKeybank() counts the right wave's start on from it.
const quint32 WaveStartL = 0x40000000;
const quint32 ReserveL = 0xC00A9A34;
// Added to the left word to give the right one: 0xC00A9A34 + 32 = 0xC00A9A54.
const quint32 ReserveStep = 32;
// Stands in reserve_R when the right buffer is empty.
const quint32 NoRightReserve = 0xFFFFFFFF;

// Reads a byte count, then that many bytes. When the count itself cannot be read, the buffer keeps
// what it held; when the count is larger than the rest of the file, the archive is marked as
// failed and the buffer is emptied.
void readChannel(Archive& ar, Buffer& buffer)
{
    const quint32 count = ar.readUINT();
    if (!ar.ok())
        return;
    // The count is widened to 64 bits, so one of 0x80000000 or more stays a large positive number
    // in the comparison. With 1200 bytes left, a count of 5000 stops here.
    if (qint64(count) > ar.remaining()) {
        ar.setError(QStringLiteral("The sample data of a keybank runs past the end of the file"));
        buffer.reset();
        return;
    }
    buffer.setBytes(ar.readBytes(count));
}

// Mirrors readChannel(). An empty buffer still writes its count of 0, so a reader that expects
// this channel finds the four bytes it needs.
void writeChannel(Archive& ar, const Buffer& buffer)
{
    ar.writeUINT(quint32(buffer.size()));
    ar << buffer;
}

} // namespace

XS_Keybank::XS_Keybank()
{
    // The fields have no initialisers in the class, so this call gives them their first values.
    reset();
}

// The buffers go with the wave, right before left.
XS_Keybank::~XS_Keybank() = default;

// A field added to the class needs a line here, because the constructor and fromSample() both rely
// on this method for the starting values.
void XS_Keybank::reset()
{
    note_lo = 0;
    note_hi = 127;
    velo_lo = 1;
    velo_hi = 127;
    volume = 127;
    pan = 64;
    byte_6 = 0;
    pitch_fixed = 0;
    note_center = 60;
    tune_coarse = 64;
    tune_fine = 64;
    loop_tune = 0;
    loop_fraction = 0;
    format = Bits16;
    play_mode = PlayOneShot;
    LPC_coef = 0;
    pitch_up_limit = 0;
    WXC_wave_loop = 0;
    dummy_FF = 0xFF;
    WXC_z1 = WXC_z2 = WXC_z3 = 0;
    WXC_coef1 = WXC_coef2 = WXC_coef3 = 0;
    sample_start = loop_start = loop_end = sample_length = 0;
    wave_start_L = wave_start_R = reserve_L = reserve_R = 0;
    AudioWave::reset();
}

// Sets the width first and then looks for the matching format code. A width other than 16, 12 or 8
// has no code, and format keeps the value it had.
void XS_Keybank::setBits(int bits)
{
    setBitsPerSample(bits);
    switch (bits) {
    case 16:
        format = Bits16;
        break;
    case 12:
        format = Bits12;
        break;
    case 8:
        format = Bits8;
        break;
    default:
        break;
    }
}

// The reverse of setBits(), starting from the code. LPC shares the 8-bit width with Bits8; WXC and
// numbers without a name fall to 16 bits, while format itself keeps the number given.
void XS_Keybank::setFormat(Format f)
{
    format = f;
    switch (f) {
    case Bits12:
        setBitsPerSample(12);
        break;
    case Bits8:
    case LPC:
        setBitsPerSample(8);
        break;
    default:
        setBitsPerSample(16);
        break;
    }
}

bool XS_Keybank::SupportedBits(int)
{
    return true;
}

// Needs the sample data and the sample width in place, since the values are worked out from them.
// The length comes first because the loop end and the three limits below depend on it.
void XS_Keybank::validateKeybank()
{
    sample_length = quint32(sampleLength());
    // A loop end of 0 counts as not set and becomes the end of the sample.
    if (loop_end == 0)
        loop_end = sample_length;
    wave_start_L = WaveStartL;
    reserve_L = ReserveL;
    if (!right.isEmpty()) {
        const int frame = frameSize();
        // The right wave starts where the left one ends, counted in frames: 2000 bytes on the left
        // with a frame size of 2 give 0x40000000 + 1000 = 0x400003E8. A frame size of 0 adds
        // nothing, which avoids a division by zero.
        wave_start_R = wave_start_L + (frame > 0 ? quint32(left.size() / frame) : 0);
        reserve_R = reserve_L + ReserveStep;
    } else {
        wave_start_R = 0;
        reserve_R = NoRightReserve;
    }
    // Keeps the positions inside the sample: with a length of 1000, a loop end of 1200 becomes
    // 1000. A position equal to the length is allowed.
    Limit(sample_start, quint32(0), sample_length);
    Limit(loop_start, quint32(0), sample_length);
    Limit(loop_end, quint32(0), sample_length);
}

// Works as a toggle on the device's output port, so true means either started or stopped. Without
// a device or an output port it gives false.
bool XS_Keybank::play(AudioDevice* device)
{
    // isCompressed() is true for each format number above Bits8, so a keybank whose format has no
    // name is refused here as well.
    if (isCompressed() || !device || !device->out())
        return false;
    AudioOutPort* port = device->out();
    // The port is asked, not the keybank: if another sound is playing on it, this call stops that
    // sound and starts nothing.
    if (port->isPlaying()) {
        port->stop();
        return true;
    }
    // Only a looped keybank passes its own positions. The other modes, PlayReverse included, start
    // at frame 0 with -1 in place of both loop points.
    if (play_mode == PlayLoop)
        port->play(*this, int(sample_start), int(loop_start), int(loop_end));
    else
        port->play(*this, 0, -1, -1);
    return true;
}

// Starts from reset(), so whatever the keybank held before is lost and fields that a Sample does
// not supply get their defaults.
void XS_Keybank::fromSample(Sample& sample)
{
    reset();
    if (sample.loopMode != 0) {
        play_mode = PlayLoop;
        loop_start = quint32(sample.loopStart);
        loop_end = quint32(sample.loopEnd);
    } else {
        play_mode = PlayOneShot;
    }
    note_center = quint8(sample.rootKey);
    note_hi = quint8(sample.highKey);
    note_lo = quint8(sample.lowKey);
    velo_hi = quint8(sample.highVelocity);
    velo_lo = quint8(sample.lowVelocity);
    // Keeps the lowest velocity at 1, the same lower end that reset() sets.
    if (velo_lo == 0)
        velo_lo = 1;
    volume = quint8(sample.volume);
    pan = quint8(sample.pan);
    tune_coarse = quint8(sample.coarseTune);
    tune_fine = quint8(sample.fineTune);
    // The class has its own setFormat() and format, which hide those of the audio format, so the
    // base has to be named. The whole audio format is taken over first; setBits() then finds the
    // format code for its width.
    AudioFormat::setFormat(sample.format());
    setBits(sample.bits());
    left = sample.left;
    right = sample.right;
    // Comes last because it measures the buffers and the width set just above.
    validateKeybank();
}

// Copies the zone out without changing it. The positions are handed over as they stand, so after
// loading from an archive they may not fit the sample data unless validateKeybank() was called.
void XS_Keybank::toSample(Sample& sample)
{
    sample.AudioFormat::setFormat(AudioFormat::format());
    sample.left = left;
    sample.right = right;
    sample.rootKey = note_center;
    sample.highKey = note_hi;
    sample.lowKey = note_lo;
    sample.highVelocity = velo_hi;
    sample.lowVelocity = velo_lo;
    sample.volume = volume;
    sample.pan = pan;
    switch (play_mode) {
    case PlayOneShot:
        sample.loopMode = Sample::NoLoop;
        break;
    case PlayLoop:
        sample.loopMode = Sample::Loop;
        break;
    case PlayReverse:
        sample.loopMode = Sample::Reverse;
        break;
    // A play mode without a name leaves the sample's loop mode as it was.
    default:
        break;
    }
    sample.start = int(sample_start);
    sample.loopStart = int(loop_start);
    sample.loopEnd = int(loop_end);
    sample.coarseTune = tune_coarse;
    sample.fineTune = tune_fine;
}

// Goes through a temporary Sample, so the keybank itself stays unchanged.
void XS_Keybank::exportKeybank(const QString& path)
{
    Sample sample;
    toSample(sample);
    sample.toFile(path);
}

// Reads the fields strictly in file order: 20 single bytes, 6 words and 9 four-byte values, 20 +
// 12 + 36 = 68 bytes. storeWFM() has to keep the same order and widths.
void XS_Keybank::loadWFM(Archive& ar)
{
    note_lo = ar.readBYTE();
    note_hi = ar.readBYTE();
    velo_lo = ar.readBYTE();
    velo_hi = ar.readBYTE();
    volume = ar.readBYTE();
    pan = ar.readBYTE();
    byte_6 = ar.readBYTE();
    pitch_fixed = ar.readBYTE();
    note_center = ar.readBYTE();
    tune_coarse = ar.readBYTE();
    tune_fine = ar.readBYTE();
    setChannels(ar.readBYTE());
    loop_tune = ar.readBYTE();
    loop_fraction = ar.readBYTE();
    // Goes through setFormat() so that the sample width follows the code; a plain assignment would
    // leave the width of the former format.
    setFormat(Format(ar.readBYTE()));
    play_mode = ar.readBYTE();
    LPC_coef = ar.readBYTE();
    pitch_up_limit = ar.readBYTE();
    WXC_wave_loop = ar.readBYTE();
    dummy_FF = ar.readBYTE();
    WXC_z1 = ar.readWORD();
    WXC_z2 = ar.readWORD();
    WXC_z3 = ar.readWORD();
    WXC_coef1 = ar.readWORD();
    WXC_coef2 = ar.readWORD();
    WXC_coef3 = ar.readWORD();
    setSampleRate(ar.readValueR(4));
    sample_start = ar.readValueR(4);
    loop_start = ar.readValueR(4);
    loop_end = ar.readValueR(4);
    sample_length = ar.readValueR(4);
    wave_start_L = ar.readValueR(4);
    wave_start_R = ar.readValueR(4);
    reserve_L = ar.readValueR(4);
    reserve_R = ar.readValueR(4);
}

// Writes the same 68 bytes in the order loadWFM() reads them. The stored length and start words
// are written as they are, so call validateKeybank() first if the sample data has changed.
void XS_Keybank::storeWFM(Archive& ar)
{
    ar.writeBYTE(note_lo);
    ar.writeBYTE(note_hi);
    ar.writeBYTE(velo_lo);
    ar.writeBYTE(velo_hi);
    ar.writeBYTE(volume);
    ar.writeBYTE(pan);
    ar.writeBYTE(byte_6);
    ar.writeBYTE(pitch_fixed);
    ar.writeBYTE(note_center);
    ar.writeBYTE(tune_coarse);
    ar.writeBYTE(tune_fine);
    // Right data is written whenever there is some; the record must then
    // say two channels, or a reader would take it for the next keybank's.
    ar.writeBYTE(quint8(!right.isEmpty() && m_channels < 2 ? 2 : m_channels));
    ar.writeBYTE(loop_tune);
    ar.writeBYTE(loop_fraction);
    ar.writeBYTE(quint8(getFormat()));
    ar.writeBYTE(play_mode);
    ar.writeBYTE(LPC_coef);
    ar.writeBYTE(pitch_up_limit);
    ar.writeBYTE(WXC_wave_loop);
    ar.writeBYTE(dummy_FF);
    ar.writeWORD(WXC_z1);
    ar.writeWORD(WXC_z2);
    ar.writeWORD(WXC_z3);
    ar.writeWORD(WXC_coef1);
    ar.writeWORD(WXC_coef2);
    ar.writeWORD(WXC_coef3);
    // The rate is a double. Converting one outside the range of quint32 is undefined in C++, so it
    // is limited first; the conversion then drops the fraction, and 44100.7 is written as 44100.
    const double rate = std::clamp(m_sampleRate, 0.0, double(std::numeric_limits<quint32>::max()));
    ar.writeValueR(quint32(rate), 4);
    ar.writeValueR(sample_start, 4);
    ar.writeValueR(loop_start, 4);
    ar.writeValueR(loop_end, 4);
    ar.writeValueR(sample_length, 4);
    ar.writeValueR(wave_start_L, 4);
    ar.writeValueR(wave_start_R, 4);
    ar.writeValueR(reserve_L, 4);
    ar.writeValueR(reserve_R, 4);
}

void XS_Keybank::loadWIM(Archive& ar)
{
    // Counts are bounded by the bytes left, so a damaged count cannot
    // allocate more than the file holds.
    readChannel(ar, left);
    if (m_channels > 1)
        readChannel(ar, right);
}

void XS_Keybank::storeWIM(Archive& ar)
{
    writeChannel(ar, left);
    if (isStereoData())
        writeChannel(ar, right);
}

// Neither step returns a result, so the caller has to look at the archive's state afterwards.
void XS_Keybank::fromArchive(Archive& ar)
{
    loadWFM(ar);
    loadWIM(ar);
}

void XS_Keybank::toArchive(Archive& ar)
{
    storeWFM(ar);
    storeWIM(ar);
}

QString XS_Keybank::printPlayMode() const
{
    switch (play_mode) {
    case PlayLoop:
        return QStringLiteral("loop");
    case PlayOneShot:
        return QStringLiteral("one shot");
    case PlayReverse:
        return QStringLiteral("reverse");
    default:
        return VarArgs::format(QStringLiteral("%d"), int(play_mode));
    }
}

QString XS_Keybank::printFormat() const
{
    switch (format) {
    case Bits16:
        return QStringLiteral("16bit");
    case Bits12:
        return QStringLiteral("12bit");
    case Bits8:
        return QStringLiteral("8bit");
    case LPC:
        return QStringLiteral("LPC");
    case WXC:
        return QStringLiteral("WXC");
    default:
        return VarArgs::format(QStringLiteral("%d"), format);
    }
}

QString XS_Keybank::printType() const
{
    return VarArgs::format(QStringLiteral("%d Hz  %s  %s"), m_sampleRate, printFormat(), printMonoStereo());
}

// Puts the stored length next to the one computed from the buffers, which shows whether the record
// and its data agree.
QString XS_Keybank::toString() const
{
    QString text;
    text += VarArgs::format(QStringLiteral("%s\n"), printType());
    text += VarArgs::format(QStringLiteral("frame_size: %d\n"), frameSize());
    text += VarArgs::format(QStringLiteral("sample_start: %d\n"), sample_start);
    text += VarArgs::format(QStringLiteral("loop_start: %d\n"), loop_start);
    text += VarArgs::format(QStringLiteral("loop_end: %d\n"), loop_end);
    text += VarArgs::format(QStringLiteral("L size: %d (%s)\n"), left.size(), left.toString(8));
    text += VarArgs::format(QStringLiteral("R size: %d (%s)\n"), right.size(), right.toString(8));
    text += VarArgs::format(QStringLiteral("sample_length: %d\n"), sample_length);
    text += VarArgs::format(QStringLiteral("calc_sample_length: %d\n"), sampleLength());
    // 0 when both lengths agree. The subtraction is unsigned and wraps: a stored length of 100
    // against 101 computed frames gives 0xFFFFFFFF.
    text += VarArgs::format(QStringLiteral("Check: %d\n"), quint32(sample_length - quint32(sampleLength())));
    return text;
}

// Starts with the text of toString(), so the loop positions and lengths appear twice.
QString XS_Keybank::info() const
{
    const int sampleBytes = bytes();
    // Measures each channel by itself, so channels of unequal length show up: 2000 bytes at 2
    // bytes per sample give 1000. A sample size of 0 gives 0 instead of a division by zero.
    auto lengthOf = [sampleBytes](const Buffer& b) { return sampleBytes > 0 ? b.size() / sampleBytes : 0; };
    QString text = toString() + QStringLiteral("\n\n");
    text += VarArgs::format(QStringLiteral("note_lo: %d\n"), uint(note_lo));
    text += VarArgs::format(QStringLiteral("note_hi: %d\n"), uint(note_hi));
    text += VarArgs::format(QStringLiteral("velo_lo: %d\n"), uint(velo_lo));
    text += VarArgs::format(QStringLiteral("velo_hi: %d\n"), uint(velo_hi));
    text += VarArgs::format(QStringLiteral("volume: %d\n"), uint(volume));
    text += VarArgs::format(QStringLiteral("pan: %d\n"), uint(pan));
    text += VarArgs::format(QStringLiteral("pitch_fixed: %d\n"), uint(pitch_fixed));
    text += VarArgs::format(QStringLiteral("note_center: %d %s\n"), uint(note_center), Note::name(note_center));
    text += VarArgs::format(QStringLiteral("tune_coarse: %d\n"), uint(tune_coarse));
    text += VarArgs::format(QStringLiteral("tune_fine: %d\n"), uint(tune_fine));
    text += VarArgs::format(QStringLiteral("channels: %d\n"), channels());
    text += VarArgs::format(QStringLiteral("loop_tune: %d\n"), uint(loop_tune));
    text += VarArgs::format(QStringLiteral("loop_fraction: %d\n"), uint(loop_fraction));
    text += VarArgs::format(QStringLiteral("format: %d\n"), format);
    text += VarArgs::format(QStringLiteral("play_mode: %d\n"), uint(play_mode));
    text += VarArgs::format(QStringLiteral("LPC_coef: %d\n"), uint(LPC_coef));
    text += VarArgs::format(QStringLiteral("pitch_up_limit: %d\n"), uint(pitch_up_limit));
    text += VarArgs::format(QStringLiteral("WXC_wave_loop: %d\n"), uint(WXC_wave_loop));
    text += VarArgs::format(QStringLiteral("dummy_FF: %d\n"), uint(dummy_FF));
    text += VarArgs::format(QStringLiteral("WXC_z1: %d\n"), uint(WXC_z1));
    text += VarArgs::format(QStringLiteral("WXC_z2: %d\n"), uint(WXC_z2));
    text += VarArgs::format(QStringLiteral("WXC_z3: %d\n"), uint(WXC_z3));
    text += VarArgs::format(QStringLiteral("WXC_coef1: %d\n"), uint(WXC_coef1));
    text += VarArgs::format(QStringLiteral("WXC_coef2: %d\n"), uint(WXC_coef2));
    text += VarArgs::format(QStringLiteral("WXC_coef3: %d\n"), uint(WXC_coef3));
    text += VarArgs::format(QStringLiteral("sample_rate: %d\n"), m_sampleRate);
    text += VarArgs::format(QStringLiteral("sample_start: %d\n"), sample_start);
    text += VarArgs::format(QStringLiteral("loop_start: %d\n"), loop_start);
    text += VarArgs::format(QStringLiteral("loop_end: %d\n"), loop_end);
    text += VarArgs::format(QStringLiteral("sample_length: %d\n"), sample_length);
    text += VarArgs::format(QStringLiteral("calc_sample_length: %d\n"), sampleLength());
    text += VarArgs::format(QStringLiteral("## calc_sample_length_L: %d\n"), lengthOf(left));
    text += VarArgs::format(QStringLiteral("## calc_sample_length_R: %d\n"), lengthOf(right));
    text += VarArgs::format(QStringLiteral("wave_start_L: %d %08X\n"), wave_start_L, wave_start_L);
    text += VarArgs::format(QStringLiteral("wave_start_R: %d %08X\n"), wave_start_R, wave_start_R);
    text += VarArgs::format(QStringLiteral("reserve_L: %d %08X\n"), reserve_L, reserve_L);
    text += VarArgs::format(QStringLiteral("reserve_R: %d %08X\n"), reserve_R, reserve_R);
    return text;
}
