/*
 * Moves instrument samples between audio files and memory through libsndfile. Both directions pass
 * through blocks of interleaved full-scale 32-bit ints, which appendSample() and sampleAt()
 * convert to and from the separate little-endian channel buffers. Reading decodes everything
 * first, then sets the format and buffers, and last takes keys, tuning and loop from the file's
 * instrument data. Writing goes to a temporary file that replaces the target once libsndfile has
 * closed it without error. Failures leave their text in m_error.
 */
#include "Sample.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sndfile.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Frames read or written at a time.
const int BlockFrames = 16384;

int clampByte(int v)
{
    return std::clamp(v, 0, 127);
}

// One 32-bit sample (libsndfile's full-scale int) as bytes of the width.
void appendSample(QByteArray& out, int value, int bytes)
{
    // Keeps the top bytes and drops the rest without rounding: 0x12345678 at two bytes becomes
    // 0x1234, stored as 34 12.
    const quint32 v = quint32(value) >> (32 - 8 * bytes);
    for (int i = 0; i < bytes; ++i)
        out.append(char(v >> (8 * i)));
}

int sampleAt(const char* p, int bytes)
{
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= quint32(quint8(p[i])) << (8 * i);
    // Shifting the bytes to the top restores full scale and the sign: 34 12 gives 0x12340000.
    return int(v << (32 - 8 * bytes));
}

// WAV stores 8-bit PCM unsigned, the other kinds signed. FLAC has no 32-bit subformat, so wider
// samples go out as 24 bits.
int subFormatFor(int major, int bits)
{
    if (bits <= 8)
        return major == SF_FORMAT_WAV ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_S8;
    if (bits <= 16)
        return SF_FORMAT_PCM_16;
    if (bits <= 24)
        return SF_FORMAT_PCM_24;
    return major == SF_FORMAT_FLAC ? SF_FORMAT_PCM_24 : SF_FORMAT_PCM_32;
}

} // namespace

Sample::Sample() = default;

// Assigning a new object also resets the error text and the tooLarge() flag, so both must be set
// after this call.
void Sample::clear()
{
    *this = Sample();
}

bool Sample::fail(const QString& text)
{
    // Copied first because text may refer to m_error, which clear() empties.
    const QString kept = text;
    clear();
    m_error = kept;
    return false;
}

bool Sample::fromFile(const QString& path, qint64 maxBytes)
{
    clear();
    // A caller may lower the limit but not raise it above MaxBytes.
    maxBytes = std::min(maxBytes, MaxBytes);
    SF_INFO info;
    // libsndfile expects a zeroed format field when it opens a file for reading.
    std::memset(&info, 0, sizeof info);
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return fail(QStringLiteral("Cannot read \"%1\": %2").arg(QFileInfo(path).fileName(), QString::fromLocal8Bit(sf_strerror(nullptr))));
    // Closes the file on every return below; the handle stays open long enough for sf_strerror()
    // and the instrument query.
    struct Closer {
        SNDFILE* f;
        ~Closer() { sf_close(f); }
    } closer{file};

    if (info.channels < 1 || info.channels > 2)
        return fail(QStringLiteral("\"%1\" has %2 channels; only mono and stereo can be used").arg(QFileInfo(path).fileName()).arg(info.channels));
    if (info.samplerate <= 0)
        return fail(QStringLiteral("\"%1\" has no sample rate").arg(QFileInfo(path).fileName()));

    const int sub = info.format & SF_FORMAT_SUBMASK;
    // Floating point is read as such (-1 to 1) and scaled here: the
    // library's own scaling to int follows the file's peak.
    const bool floating = sub == SF_FORMAT_FLOAT || sub == SF_FORMAT_DOUBLE;
    std::vector<float> floats(floating ? size_t(BlockFrames) * size_t(info.channels) : 0);
    // Unsigned 8-bit files also end up signed, since libsndfile has already centred the ints it
    // delivers.
    const int bits = (sub == SF_FORMAT_PCM_S8 || sub == SF_FORMAT_PCM_U8) ? 8 : 16;
    const int width = (bits + 7) / 8;

    // The header's frame count is not trusted: the data grows only with
    // what decodes.
    QByteArray l, r;
    std::vector<int> block(size_t(BlockFrames) * size_t(info.channels));
    for (;;) {
        const sf_count_t got = floating ? sf_readf_float(file, floats.data(), BlockFrames) : sf_readf_int(file, block.data(), BlockFrames);
        if (got <= 0)
            break;
        if (floating) {
            // 0.5 becomes 1073741824, which is 16384 at 16 bits. 1.0 would be one above INT_MAX,
            // so the clamp keeps full scale from wrapping to negative.
            for (sf_count_t i = 0; i < got * info.channels; ++i)
                block[size_t(i)] = int(std::clamp(std::llround(double(floats[size_t(i)]) * 2147483648.0), qint64(INT_MIN), qint64(INT_MAX)));
        }
        // Checked before the block is appended. Both channels grow equally, so the left size times
        // the channel count is the total.
        const qint64 channelBytes = l.size() + got * width;
        if (channelBytes > MaxChannelBytes || channelBytes * info.channels > maxBytes) {
            fail(QStringLiteral("\"%1\" is too long").arg(QFileInfo(path).fileName()));
            // Set after fail(), whose clear() would reset it.
            m_tooLarge = true;
            return false;
        }
        for (sf_count_t i = 0; i < got; ++i) {
            appendSample(l, block[size_t(i * info.channels)], width);
            if (info.channels == 2)
                appendSample(r, block[size_t(i * 2 + 1)], width);
        }
    }
    // A count of 0 or less ends the loop for the end of the data and for a decoding error alike;
    // only here are the two told apart.
    if (sf_error(file) != SF_ERR_NO_ERROR)
        return fail(QStringLiteral("\"%1\" is damaged: %2").arg(QFileInfo(path).fileName(), QString::fromLocal8Bit(sf_strerror(file))));
    if (l.isEmpty())
        return fail(QStringLiteral("\"%1\" holds no audio").arg(QFileInfo(path).fileName()));

    // Format and buffers must be set before the loop is read, because sampleLength() below depends
    // on them.
    m_sampleRate = info.samplerate;
    m_bits = bits;
    m_channels = info.channels;
    left.setBytes(l);
    right.setBytes(r);

    SF_INSTRUMENT inst;
    std::memset(&inst, 0, sizeof inst);
    // Without instrument data the defaults from clear() stay in place.
    if (sf_command(file, SFC_GET_INSTRUMENT, &inst, sizeof inst) == SF_TRUE) {
        rootKey = clampByte(inst.basenote);
        lowKey = clampByte(inst.key_lo);
        highKey = clampByte(inst.key_hi);
        lowVelocity = clampByte(inst.velocity_lo);
        highVelocity = clampByte(inst.velocity_hi);
        if (highKey < lowKey)
            std::swap(lowKey, highKey);
        if (highVelocity < lowVelocity)
            std::swap(lowVelocity, highVelocity);
        // The file counts cents around 0, the sample around 64: a detune of -50 gives 14.
        fineTune = clampByte(64 + inst.detune);
        if (inst.loop_count > 0 && inst.loops[0].mode != SF_LOOP_NONE) {
            // An alternating loop is taken as a forward one.
            loopMode = inst.loops[0].mode == SF_LOOP_BACKWARD ? Reverse : Loop;
            const quint32 frames = quint32(sampleLength());
            // Loop points past the end are pulled back to it: an end of 90000 in 48000 frames
            // becomes 48000.
            loopStart = int(std::min(inst.loops[0].start, frames));
            loopEnd = int(std::min(inst.loops[0].end, frames));
        }
    }
    return true;
}

bool Sample::toFile(const QString& path) const
{
    m_error.clear();
    // Ensures one or two channels of equal size and a width of 8 to 32 bits, which the conversion
    // below relies on.
    if (!isValid()) {
        m_error = QStringLiteral("The sample holds no audio that can be written");
        return false;
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    int major = SF_FORMAT_WAV;
    if (suffix == QLatin1String("aif") || suffix == QLatin1String("aiff"))
        major = SF_FORMAT_AIFF;
    else if (suffix == QLatin1String("flac"))
        major = SF_FORMAT_FLAC;

    SF_INFO info;
    std::memset(&info, 0, sizeof info);
    // The file's rate is a whole number, so a fraction is cut off: 22050.5 is written as 22050.
    info.samplerate = int(std::clamp(m_sampleRate, 1.0, double(INT_MAX)));
    info.channels = m_channels;
    info.format = major | subFormatFor(major, m_bits);
    if (!sf_format_check(&info)) {
        m_error = QStringLiteral("This kind of audio file cannot hold the sample");
        return false;
    }

    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        m_error = out.errorString();
        return false;
    }
    // SF_FALSE leaves the descriptor to the QSaveFile, which still needs it after sf_close().
    SNDFILE* file = sf_open_fd(int(out.handle()), SFM_WRITE, &info, SF_FALSE);
    if (!file) {
        m_error = QString::fromLocal8Bit(sf_strerror(nullptr));
        out.cancelWriting();
        return false;
    }

    if (major != SF_FORMAT_FLAC) {
        SF_INSTRUMENT inst;
        std::memset(&inst, 0, sizeof inst);
        inst.basenote = char(clampByte(rootKey));
        // Undoes the shift made on reading, within half a semitone: 74 is written as 10, 127 as 50
        // instead of 63.
        inst.detune = char(std::clamp(fineTune - 64, -50, 50));
        inst.key_lo = char(clampByte(lowKey));
        inst.key_hi = char(clampByte(highKey));
        inst.velocity_lo = char(clampByte(lowVelocity));
        inst.velocity_hi = char(clampByte(highVelocity));
        if (loopMode != NoLoop) {
            inst.loop_count = 1;
            inst.loops[0].mode = loopMode == Reverse ? SF_LOOP_BACKWARD : SF_LOOP_FORWARD;
            inst.loops[0].start = quint32(std::max(loopStart, 0));
            inst.loops[0].end = quint32(std::max(loopEnd, 0));
            inst.loops[0].count = 0;
        }
        sf_command(file, SFC_SET_INSTRUMENT, &inst, sizeof inst);
    }

    const int width = bytes();
    const int frames = sampleLength();
    const char* l = left.bytes().constData();
    const char* r = right.bytes().constData();
    std::vector<int> block(size_t(BlockFrames) * size_t(m_channels));
    bool ok = true;
    for (int done = 0; done < frames && ok;) {
        // The last block may be short: 40000 frames go out as 16384, 16384 and 7232.
        const int n = std::min(BlockFrames, frames - done);
        for (int i = 0; i < n; ++i) {
            const int f = done + i;
            block[size_t(i * m_channels)] = sampleAt(l + qsizetype(f) * width, width);
            if (m_channels == 2)
                block[size_t(i * 2 + 1)] = sampleAt(r + qsizetype(f) * width, width);
        }
        // A short write counts as a failure and ends the loop.
        ok = sf_writef_int(file, block.data(), n) == n;
        done += n;
    }
    // The text must be fetched before sf_close() frees the handle.
    if (!ok)
        m_error = QString::fromLocal8Bit(sf_strerror(file));
    // The call stands first in the condition so that the file is closed after a failed write too.
    // Closing can still fail while finishing the file, and that also prevents the commit.
    if (sf_close(file) != 0 && ok) {
        ok = false;
        m_error = QStringLiteral("The audio file could not be finished");
    }
    if (!ok) {
        out.cancelWriting();
        return false;
    }
    // Only now does the temporary file take the place of the target.
    if (!out.commit()) {
        m_error = out.errorString();
        return false;
    }
    return true;
}
