#pragma once

#include "Containers.h"
#include "Sample.h"

#include <QString>

// A named instrument of a multi-sample file: its samples in file order.
// The instrument owns its samples.
class Instrument
{
public:
    explicit Instrument(const QString& name = QString()) : name(name) {}
    ~Instrument();

    Instrument(const Instrument&) = delete;
    Instrument& operator=(const Instrument&) = delete;

    QString name;
    Vector<Sample*> samples;
};

// Instruments read from a file; the list deletes its instruments.
class Instruments : public Vector<Instrument*>
{
};

// Multi-sample instrument files. Reads SFZ files: each file is one
// instrument named after the file, each <region> one sample, with the
// opcodes sample, lokey, hikey, key, pitch_keycenter, lovel, hivel,
// transpose, tune, volume, pan, offset, loop_mode, loop_start and
// loop_end (settings of <control>, <global> and <group> carry into the
// regions after them). A region whose audio cannot be read is left out.
class SampleFile
{
public:
    // Appends the instruments of the file to instruments. Gives false, with
    // errorString, when the file is not an instrument file it reads, or
    // when the audio its regions name would take more than maxAudioBytes
    // (each audio file counts once, however many regions name it).
    static bool fromFile(const QString& path, Instruments& instruments, QString* errorString = nullptr,
                         qint64 maxAudioBytes = MaxAudioBytes);
    static constexpr qint64 MaxAudioBytes = qint64(1024) * 1024 * 1024;
};
