#pragma once

#include "AudioWave.h"

#include <QString>

class Archive;
class AudioDevice;
class Sample;

// One sample zone of a user waveform: key and velocity range, root key,
// tuning, level, pan, loop and sample format, as the 68-byte keybank
// record holds them, with the sample data of the left and right channel.
// The record's channel count and sample rate live in the audio format.
class XS_Keybank : public AudioWave
{
public:
    // Int-wide: a record may name any byte, and a format the instrument
    // has no name for is kept (and printed) as its number.
    enum Format : int { Bits16 = 0, Bits12 = 1, Bits8 = 2, LPC = 3, WXC = 4 };
    enum PlayMode { PlayLoop = 0, PlayOneShot = 1, PlayReverse = 2 };

    static const int RecordSize = 68;

    XS_Keybank();
    ~XS_Keybank();

    XS_Keybank(const XS_Keybank&) = default;
    XS_Keybank& operator=(const XS_Keybank&) = default;

    // The values of a new keybank, then the audio framework's defaults.
    void reset();

    // The width, and the format of the widths 16, 12 and 8.
    void setBits(int bits);
    // The format, and the width that goes with it.
    void setFormat(Format format);
    Format getFormat() const { return Format(format); }
    static bool SupportedBits(int bits);
    bool isCompressed() const { return format > Bits8; }

    int sampleSize() const { return totalSize(); }
    // sampleLength() of the wave: frames of the left channel.

    // Makes the length, the positions and the fixed words agree with the
    // sample data.
    void validateKeybank();

    // Starts or, while the device plays, stops auditioning. False for a
    // compressed keybank, which cannot be played.
    bool play(AudioDevice* device);

    void fromSample(Sample& sample);
    void toSample(Sample& sample);
    // Writes the keybank as an audio file (see Sample::toFile).
    void exportKeybank(const QString& path);

    // The 68-byte record.
    void loadWFM(Archive& ar);
    void storeWFM(Archive& ar);
    // The sample data: u32 byte count and bytes for the left channel, and
    // for the right channel of a stereo keybank.
    void loadWIM(Archive& ar);
    void storeWIM(Archive& ar);
    void fromArchive(Archive& ar);
    void toArchive(Archive& ar);

    // Whether the sample data has a right channel in a file: the record
    // says two channels or the right buffer holds data. Reader and writer
    // both go by it, so a keybank always reads back as it was written.
    bool isStereoData() const { return m_channels > 1 || !right.isEmpty(); }

    QString printPlayMode() const;
    QString printFormat() const;
    QString printType() const;
    QString toString() const;
    QString info() const;

    quint8 note_lo;
    quint8 note_hi;
    quint8 velo_lo;
    quint8 velo_hi;
    quint8 volume;
    quint8 pan;
    // Byte 6 of the record, not interpreted; written back as read.
    quint8 byte_6;
    quint8 pitch_fixed;
    quint8 note_center;
    quint8 tune_coarse;
    quint8 tune_fine;
    quint8 loop_tune;
    quint8 loop_fraction;
    quint8 play_mode;
    quint8 LPC_coef;
    quint8 pitch_up_limit;
    quint8 WXC_wave_loop;
    quint8 dummy_FF;
    quint16 WXC_z1;
    quint16 WXC_z2;
    quint16 WXC_z3;
    quint16 WXC_coef1;
    quint16 WXC_coef2;
    quint16 WXC_coef3;
    quint32 sample_start;
    quint32 loop_start;
    quint32 loop_end;
    quint32 sample_length;
    quint32 wave_start_L;
    quint32 wave_start_R;
    quint32 reserve_L;
    quint32 reserve_R;
    int format;
};
