/*
 * Holds a waveform as two entry records, which share id and name, and a list of keybanks with
 * their sample data. An archive takes them in the order EWFM, EWIM, DWFM, DWIM, and reading must
 * keep it, because readWIM() fills the keybanks that readWFM() has made. Ids are translated to
 * bank and number through one table of ranges. The slice methods treat keybanks on neighbouring
 * keys as pieces of one recording. deleteData() clears the fields hasData() looks at, so an
 * emptied waveform counts as one without data.
 */
#include "XS_Waveform.h"

#include "Archive.h"
#include "AudioDevice.h"
#include "Helpers.h"
#include "ListTemplates.h"
#include "VarArgs.h"

#include <QDebug>

#include <limits>
#include <memory>
#include <new>

namespace {

const int CountSize = 2;
const char* const NewWaveformName = "New Waveform";
const QString StandAloneModel = QStringLiteral("Motif XF");

// A run of ids for one bank of a model: number n in the bank has id n + offset, with n from 1 to
// count.
struct IdRange {
    const char* model;
    int bank;
    int count;
    int offset;
};

// Each offset is the sum of the counts before it for that model, as 128 + 2048 = 2176, so a
// changed count moves the offsets after it.
const IdRange IdRanges[] = {
    {"Motif XS", 1, 1024, 0},
    {"Motif XF", 1, 128, 0},
    {"Motif XF", 2, 2048, 128},
    {"Motif XF", 3, 2048, 2176},
};

const IdRange* rangeOfId(int id, const QString& model)
{
    for (const IdRange& r : IdRanges) {
        // The offset itself is outside the range, so id 0 belongs to no bank; for the Motif XF,
        // 128 is the last id of bank 1 and 129 the first of bank 2.
        if (model == QLatin1String(r.model) && id > r.offset && id <= r.offset + r.count)
            return &r;
    }
    return nullptr;
}

// A keybank and its sample data, nothing shared.
XS_Keybank* copyOf(const XS_Keybank& keybank)
{
    std::unique_ptr<XS_Keybank> copy(new XS_Keybank);
    *copy = keybank;
    return copy.release();
}

} // namespace

XS_DWFIM::XS_DWFIM() = default;

XS_DWFIM::XS_DWFIM(const XS_DWFIM& other)
{
    *this = other;
}

XS_DWFIM& XS_DWFIM::operator=(const XS_DWFIM& other)
{
    // Resetting first would delete the keybanks to be copied.
    if (this == &other)
        return *this;
    reset();
    pitch_offset = other.pitch_offset;
    for (const XS_Keybank* keybank : other.keybanks)
        keybanks.append(copyOf(*keybank));
    return *this;
}

XS_DWFIM::~XS_DWFIM() = default;

void XS_DWFIM::reset()
{
    keybanks.clear();
}

void XS_DWFIM::readWFM(Archive& ar)
{
    reset();
    ar.readInt();
    const int count = int(ar.readValueR(CountSize));
    pitch_offset = int(ar.readValueR(CountSize));
    if (!ar.ok())
        return;
    // Checked before the loop, so a damaged count cannot make it create keybanks for records that
    // are not there. The product is taken in 64 bits so that it cannot wrap.
    if (qint64(count) * XS_Keybank::RecordSize > ar.remaining()) {
        ar.setError(QStringLiteral("A waveform claims %1 keybanks, more than the file holds").arg(count));
        return;
    }
    for (int i = 0; i < count; ++i) {
        auto* keybank = new XS_Keybank;
        keybank->loadWFM(ar);
        keybanks.append(keybank);
    }
}

void XS_DWFIM::writeWFM(Archive& ar) const
{
    // The count is a 16-bit field: more would be written wrapped.
    if (keybanks.size() > 0xFFFF)
        ar.setError(QStringLiteral("A waveform has %1 keybanks, more than a file can hold").arg(keybanks.size()));
    ar.willPutSize();
    ar.writeValueR(quint32(keybanks.size()), CountSize);
    ar.writeValueR(quint32(pitch_offset), CountSize);
    for (XS_Keybank* keybank : keybanks)
        keybank->storeWFM(ar);
    ar.putSize();
}

int XS_DWFIM::readWIM(Archive& ar)
{
    ar.readInt();
    ar.readUINT();
    // The stored size and sample count are not used: the keybanks decide what is read, so
    // readWFM() must have run first. After an error the remaining keybanks are left as they were,
    // yet the result still counts them.
    for (XS_Keybank* keybank : keybanks) {
        if (!ar.ok())
            break;
        keybank->loadWIM(ar);
    }
    return sampleCount();
}

void XS_DWFIM::writeWIM(Archive& ar) const
{
    ar.willPutSize();
    ar.writeUINT(quint32(sampleCount()));
    for (XS_Keybank* keybank : keybanks)
        keybank->storeWIM(ar);
    ar.putSize();
}

void XS_DWFIM::calcSizes(int& wfmSize, int& wimSize) const
{
    // Summed wide and held at the largest int: a store refuses what no
    // 32-bit size can hold, and the sum must not wrap on the way.
    qint64 wfm = 4 + qint64(XS_Keybank::RecordSize) * keybanks.size();
    // Each sample takes 4 bytes besides its data, after 4 for the sample count. One stereo keybank
    // with 1000 bytes a side gives 4 + 1004 + 1004 = 2012.
    qint64 wim = 4;
    for (const XS_Keybank* keybank : keybanks) {
        wim += 4 + keybank->left.size();
        if (keybank->isStereoData())
            wim += 4 + keybank->right.size();
    }
    wfmSize = int(qMin<qint64>(wfm, std::numeric_limits<int>::max()));
    wimSize = int(qMin<qint64>(wim, std::numeric_limits<int>::max()));
}

int XS_DWFIM::sampleCount() const
{
    int count = 0;
    for (const XS_Keybank* keybank : keybanks)
        count += keybank->isStereoData() ? 2 : 1;
    return count;
}

QString XS_DWFIM::toString() const
{
    int wfm = 0;
    int wim = 0;
    calcSizes(wfm, wim);
    QString text;
    text += VarArgs::format(QStringLiteral("pitch_offset: %d\n"), pitch_offset);
    text += VarArgs::format(QStringLiteral("keybank_count: %d\n"), keybankCount());
    text += VarArgs::format(QStringLiteral("sample_count: %d\n"), sampleCount());
    text += VarArgs::format(QStringLiteral("DWFM size: %d\n"), wfm);
    text += VarArgs::format(QStringLiteral("DWIM size: %d\n"), wim);
    return text;
}

XS_Waveform::XS_Waveform(const QString& name)
{
    setName(name);
}

XS_Waveform::XS_Waveform(const QString& name, int bank, int number, const QString& model) : XS_Waveform(name)
{
    // Outside the model's table MakeId() gives 0, and XS_Waves deletes a waveform of id 0 instead
    // of keeping it.
    setId(MakeId(bank, number, model));
}

XS_Waveform::~XS_Waveform()
{
    deleteData();
}

void XS_Waveform::create()
{
    setName(QLatin1String(NewWaveformName));
    // A size of 4 is what calcSizes() gives without keybanks, and being non-zero it makes
    // hasData() true for the new waveform.
    ewfm.data_size = 4;
    ewim.data_size = 4;
}

void XS_Waveform::setName(const QString& name)
{
    ewfm.content_name = name;
    ewim.content_name = name;
}

QString XS_Waveform::name() const
{
    const QString& stored = ewfm.content_name;
    const qsizetype colon = stored.indexOf(QLatin1Char(':'));
    // One to three digits before the first colon are a prefix; "1234:Bass" and "Pad:Hi" come back
    // whole.
    if (colon >= 1 && colon <= 3 && AllDigits(stored.left(colon)))
        return stored.mid(colon + 1);
    return stored;
}

void XS_Waveform::setId(int id)
{
    ewfm.content_number = quint32(id);
    ewfm.filename = VarArgs::format(QStringLiteral("%04d-Waveform.wfm"), id);
    ewim.content_number = quint32(id);
    ewim.filename = VarArgs::format(QStringLiteral("%04d-Waveform.wim"), id);
}

int XS_Waveform::MakeId(int bank, int number, const QString& model)
{
    for (const IdRange& r : IdRanges) {
        if (model == QLatin1String(r.model) && bank == r.bank)
            return number >= 1 && number <= r.count ? number + r.offset : 0;
    }
    return 0;
}

int XS_Waveform::BankOf(int id, const QString& model)
{
    const IdRange* r = rangeOfId(id, model);
    return r ? r->bank : 0;
}

int XS_Waveform::NumberOf(int id, const QString& model)
{
    const IdRange* r = rangeOfId(id, model);
    return r ? id - r->offset : 0;
}

QString XS_Waveform::BankName(int bank, const QString& model)
{
    const bool xs = model == QLatin1String("Motif XS");
    const bool xf = model == QLatin1String("Motif XF");
    if (bank == 1 && (xs || xf))
        return QStringLiteral("USR");
    if (xf && bank == 2)
        return QStringLiteral("FL1");
    if (xf && bank == 3)
        return QStringLiteral("FL2");
    return VarArgs::format(QStringLiteral("%d"), bank);
}

QString XS_Waveform::BankNameOf(int id, const QString& model)
{
    return BankName(BankOf(id, model), model);
}

void XS_Waveform::addKeybank(XS_Keybank* keybank)
{
    keybanks().append(keybank);
    // name() is asked and not the stored text, so a bare prefix such as "12:" also counts as no
    // name.
    if (name().isEmpty())
        setName(QLatin1String(NewWaveformName));
}

bool XS_Waveform::pasteKeybanks(int pos, const Vector<XS_Keybank*>& source, X0V_Document*)
{
    // The copies are made before the list is touched, so a failed copy leaves the waveform
    // unchanged and source may even be its own keybank list.
    QList<XS_Keybank*> copies;
    for (const XS_Keybank* keybank : source) {
        auto* copy = new XS_Keybank;
        try {
            *copy = *keybank;
            copies.append(copy);
        } catch (const std::bad_alloc&) {
            qDebug().noquote() << VarArgs::format(QStringLiteral("Out of memory (%s)"), QStringLiteral("pasteKeybanks"));
            delete copy;
        }
    }
    if (copies.size() < source.size()) {
        qDeleteAll(copies);
        return false;
    }
    pos = int(qBound(qsizetype(0), qsizetype(pos), keybanks().size()));
    for (qsizetype i = 0; i < copies.size(); ++i)
        keybanks().insert(pos + i, copies.at(i));
    if (!copies.isEmpty() && name().isEmpty())
        setName(QLatin1String(NewWaveformName));
    return true;
}

void XS_Waveform::deleteKeybanks(ints& positions, X0V_Document*)
{
    ints done;
    for (int i : positions) {
        if (i < 0 || i >= keybanks().size() || done.contains(i))
            continue;
        done.append(i);
        delete keybanks().at(i);
        // Positions refer to the list as it was, so the entries are only nulled here and taken out
        // together at the end. done keeps a repeated position from being handled twice.
        keybanks()[i] = nullptr;
    }
    RemoveItems(keybanks(), done);
}

bool XS_Waveform::reorganizeKeybanks(int& pos, ints& selected)
{
    // The list keeps no index map, so nobody asks which keybank went where.
    Reorganize(keybanks(), pos, selected);
    return true;
}

void XS_Waveform::CreateSlices(const Vector<XS_Keybank*>& list, int note)
{
    if (list.isEmpty())
        return;
    if (note < 0)
        note = list.first()->note_center;
    for (XS_Keybank* keybank : list) {
        keybank->note_center = quint8(note);
        keybank->note_lo = quint8(note);
        keybank->note_hi = quint8(note);
        // After key 127 the run goes on at 0: four keybanks from 126 get 126, 127, 0 and 1.
        note = (note + 1) % 128;
    }
}

bool XS_Waveform::hasSlices() const
{
    const auto& list = keybanks();
    if (list.size() < 2)
        return false;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const XS_Keybank* k = list.at(i);
        if (k->note_lo != k->note_hi)
            return false;
        if (i > 0) {
            const int previous = list.at(i - 1)->note_hi;
            // Neighbours must lie one key apart, up or down: 60, 61, 62 and 62, 61, 60 pass, 60,
            // 62 does not.
            if (k->note_lo != previous + 1 && k->note_hi != previous - 1)
                return false;
        }
    }
    return true;
}

void XS_Waveform::playSlices(AudioDevice* device)
{
    if (!hasSlices() || !device || !device->out())
        return;
    const auto& list = keybanks();
    // Played at the first slice's rate and width, so the slices sound as recorded.
    AudioWave wave(static_cast<const AudioFormat&>(*list.first()));
    // hasSlices() has made sure of two keybanks, so the first two can tell the direction. A
    // falling list 62, 61, 60 is read from its end.
    const bool rising = list.at(0)->note_hi <= list.at(1)->note_hi;
    for (qsizetype n = 0; n < list.size(); ++n) {
        const XS_Keybank* k = list.at(rising ? n : list.size() - 1 - n);
        wave.left.append(k->left.bytes());
        wave.right.append(k->right.bytes());
    }
    device->out()->play(wave, 0, -1, -1);
}

int XS_Waveform::sampleSizeOf(int i) const
{
    const XS_Keybank* k = keybanks().value(i);
    return k ? k->sampleSize() : 0;
}

int XS_Waveform::totalSize() const
{
    // Summed in 64 bits and held at the largest int, so waveforms beyond that compare as equal in
    // size in findSimilar().
    qint64 total = 0;
    for (int i = 0; i < keybanks().size(); ++i)
        total += sampleSizeOf(i);
    return int(qMin(total, qint64(std::numeric_limits<int>::max())));
}

bool XS_Waveform::hasData() const
{
    // An entry with a size or an offset counts even without keybanks; the name, id and pitch
    // offset do not.
    return ewfm.data_size != 0 || ewfm.data_offset != 0 || ewim.data_size != 0 || ewim.data_offset != 0 || !keybanks().isEmpty();
}

void XS_Waveform::deleteData()
{
    setName(QString());
    ewfm.data_size = ewfm.data_offset = 0;
    ewim.data_size = ewim.data_offset = 0;
    dwfim.reset();
}

void XS_Waveform::toArchive(Archive& ar)
{
    ewfm.toArchive(StandAloneModel, ar);
    ewim.toArchive(StandAloneModel, ar);
    dwfim.writeWFM(ar);
    dwfim.writeWIM(ar);
}

void XS_Waveform::fromArchive(Archive& ar)
{
    ewfm.fromArchive(StandAloneModel, ar);
    ewim.fromArchive(StandAloneModel, ar);
    dwfim.readWFM(ar);
    dwfim.readWIM(ar);
}

QString XS_Waveform::info() const
{
    return QStringLiteral("EWFM\n") + ewfm.toString() + QStringLiteral("\n") + QStringLiteral("EWIM\n") + ewim.toString() + QStringLiteral("\n")
        + QStringLiteral("DWFM - DWIM\n") + dwfim.toString() + QStringLiteral("\n");
}
