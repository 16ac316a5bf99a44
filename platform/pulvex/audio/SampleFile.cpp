#include "SampleFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// An instrument description is text; anything larger is not one.
const qint64 MaxSfzBytes = 4 * 1024 * 1024;
const int MaxRegions = 4096;

using Opcodes = QHash<QString, QString>;

// A key as a number or a name ("c4", "f#3", "eb2"; c4 is 60).
int keyOf(const QString& text, int def)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (ok)
        return n;
    static const QRegularExpression name(QStringLiteral("^([a-gA-G])([#b]?)(-?\\d+)$"));
    const auto m = name.match(text);
    if (!m.hasMatch())
        return def;
    static const int steps[] = {9, 11, 0, 2, 4, 5, 7}; // a b c d e f g
    qint64 key = steps[m.captured(1).toLower().at(0).unicode() - 'a'];
    if (m.captured(2) == QLatin1String("#"))
        ++key;
    else if (m.captured(2) == QLatin1String("b"))
        --key;
    // Worked out wide: an octave far outside the keyboard is clamped to
    // its end by the caller, as a number would be.
    const qint64 octave = std::clamp<qint64>(m.captured(3).toLongLong(&ok), -1000, 1000);
    if (!ok)
        return def;
    return int(key + (octave + 1) * 12);
}

int intOf(const Opcodes& op, const char* name, int def)
{
    const QString v = op.value(QLatin1String(name));
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? int(std::lround(std::clamp(d, -1e9, 1e9))) : def;
}

// The audio an instrument file names, each file decoded once: regions
// that name one file share its audio (the buffers are shared copies), and
// all the audio decoded for one instrument file stays within a budget.
class AudioCache
{
public:
    explicit AudioCache(qint64 budget) : m_left(budget) {}

    // A copy of the file's sample, or null when it cannot be read.
    Sample* sampleOf(const QString& path)
    {
        const QString key = QFileInfo(path).absoluteFilePath();
        auto it = m_samples.constFind(key);
        if (it == m_samples.constEnd()) {
            Sample s;
            if (s.fromFile(path, m_left)) {
                m_left -= s.totalSize();
            } else {
                m_exhausted = m_exhausted || s.tooLarge();
                s.clear();
            }
            it = m_samples.insert(key, s);
        }
        return it->isValid() ? new Sample(*it) : nullptr;
    }
    // A file did not fit into what was left of the budget.
    bool exhausted() const { return m_exhausted; }

private:
    QHash<QString, Sample> m_samples;
    qint64 m_left;
    bool m_exhausted = false;
};

Sample* sampleOf(const Opcodes& op, const QString& folder, AudioCache& audio)
{
    QString file = op.value(QStringLiteral("sample"));
    if (file.isEmpty())
        return nullptr;
    file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString path = QDir(folder).filePath(op.value(QStringLiteral("default_path")) + file);
    Sample* s = audio.sampleOf(path);
    if (!s)
        return nullptr;
    if (op.contains(QStringLiteral("key"))) {
        const int key = keyOf(op.value(QStringLiteral("key")), 60);
        s->lowKey = s->highKey = s->rootKey = key;
    }
    s->lowKey = std::clamp(keyOf(op.value(QStringLiteral("lokey")), s->lowKey), 0, 127);
    s->highKey = std::clamp(keyOf(op.value(QStringLiteral("hikey")), s->highKey), 0, 127);
    s->rootKey = std::clamp(keyOf(op.value(QStringLiteral("pitch_keycenter")), s->rootKey), 0, 127);
    s->lowVelocity = std::clamp(intOf(op, "lovel", s->lowVelocity), 0, 127);
    s->highVelocity = std::clamp(intOf(op, "hivel", s->highVelocity), 0, 127);
    s->coarseTune = std::clamp(64 + intOf(op, "transpose", 0), 0, 127);
    s->fineTune = std::clamp(64 + intOf(op, "tune", s->fineTune - 64), 0, 127);
    // volume in dB (0 full, -6 half), pan -100 to 100.
    const double db = std::clamp(op.value(QStringLiteral("volume"), QStringLiteral("0")).toDouble(), -144.0, 6.0);
    s->volume = std::clamp(int(std::lround(127 * std::pow(10.0, db / 20.0))), 0, 127);
    s->pan = std::clamp(int(std::lround(64 + intOf(op, "pan", 0) * 63.0 / 100.0)), 0, 127);
    const int frames = s->sampleLength();
    s->start = std::clamp(intOf(op, "offset", 0), 0, frames);
    const QString mode = op.value(QStringLiteral("loop_mode"));
    if (mode == QLatin1String("no_loop") || mode == QLatin1String("one_shot")) {
        s->loopMode = Sample::NoLoop;
    } else if (mode == QLatin1String("loop_continuous") || mode == QLatin1String("loop_sustain")) {
        s->loopMode = Sample::Loop;
    }
    if (s->loopMode != Sample::NoLoop || !mode.isEmpty()) {
        s->loopStart = std::clamp(intOf(op, "loop_start", intOf(op, "loopstart", s->loopStart)), 0, frames);
        s->loopEnd = std::clamp(intOf(op, "loop_end", intOf(op, "loopend", s->loopEnd)), 0, frames);
    }
    return s;
}

} // namespace

Instrument::~Instrument() = default;

bool SampleFile::fromFile(const QString& path, Instruments& instruments, QString* errorString, qint64 maxAudioBytes)
{
    auto fail = [errorString](const QString& text) {
        if (errorString)
            *errorString = text;
        return false;
    };
    const QFileInfo fi(path);
    if (fi.suffix().toLower() != QLatin1String("sfz"))
        return fail(QStringLiteral("\"%1\" is not an instrument file").arg(fi.fileName()));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    if (file.size() > MaxSfzBytes)
        return fail(QStringLiteral("\"%1\" is too large for an instrument file").arg(fi.fileName()));
    QString text = QString::fromUtf8(file.readAll());
    // Comments run to the end of the line.
    static const QRegularExpression comment(QStringLiteral("//[^\n]*"));
    text.remove(comment);

    // Headers and opcodes; a value runs up to the next opcode or header,
    // so sample names may hold blanks.
    static const QRegularExpression token(QStringLiteral("<(\\w+)>|(\\w+)=((?:(?!\\s+\\w+=|\\s*<).)*)"));
    auto* instrument = new Instrument(fi.completeBaseName());
    AudioCache audio(maxAudioBytes);
    Opcodes control, global, group, region;
    QString header;
    int regions = 0;
    auto flush = [&]() {
        if (header != QLatin1String("region") || regions >= MaxRegions)
            return;
        ++regions;
        Opcodes merged = control;
        for (const Opcodes* level : {&global, &group, &region})
            for (auto it = level->cbegin(); it != level->cend(); ++it)
                merged.insert(it.key(), it.value());
        if (Sample* s = sampleOf(merged, fi.absolutePath(), audio))
            instrument->samples.append(s);
    };
    auto it = token.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        if (!m.captured(1).isEmpty()) {
            flush();
            header = m.captured(1);
            if (header == QLatin1String("group") || header == QLatin1String("global"))
                group.clear();
            if (header == QLatin1String("global"))
                global.clear();
            region.clear();
            continue;
        }
        const QString key = m.captured(2);
        const QString value = m.captured(3).trimmed();
        if (header == QLatin1String("control"))
            control.insert(key, value);
        else if (header == QLatin1String("global"))
            global.insert(key, value);
        else if (header == QLatin1String("group"))
            group.insert(key, value);
        else if (header == QLatin1String("region"))
            region.insert(key, value);
    }
    flush();
    if (audio.exhausted()) {
        delete instrument;
        return fail(QStringLiteral("\"%1\" names more audio than can be imported at once (%2 MB at most)")
                        .arg(fi.fileName())
                        .arg(maxAudioBytes / (1024 * 1024)));
    }
    if (regions == 0) {
        delete instrument;
        return fail(QStringLiteral("\"%1\" holds no regions").arg(fi.fileName()));
    }
    instruments.append(instrument);
    return true;
}
