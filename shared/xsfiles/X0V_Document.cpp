/*
 * Loads, edits and stores a voice file in which a voice is split over the chunks EVCE and DVCE,
 * and a waveform over EWFM, EWIM, DWFM and DWIM. On loading, readChunkItem turns items into
 * records, joining the parts of one record by item position, and the chunks' own items are then
 * dropped. On storing, sizes, offsets and placeholder items are laid out first, and writeChunkItem
 * then fetches the bytes of the record at each position. Voices refer to waveforms by id, so the
 * editing methods that renumber or replace waveforms also remap the voices.
 */
#include "X0V_Document.h"

#include "Archive.h"
#include "ListTemplates.h"
#include "Messages.h"
#include "ProgressDlg.h"
#include "Sample.h"
#include "SampleFile.h"
#include "VarArgs.h"
#include "WaitCursor.h"
#include "XS_Keybank.h"
#include "XS_Voice.h"
#include "XS_Waveform.h"

#include <QDebug>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <QtMath>

#include <algorithm>
#include <memory>
#include <new>

namespace {

// The data offsets written into the entries start at this value, and each item adds its data size
// plus ItemHeadSize.
const int ChunkHeadSize = 12;
const int ItemHeadSize = 8;
const int DrumKitBank = 0x3F28;
// initSlots counts the normal banks up from here. With 32 of them the last is 0x3F27, just below
// DrumKitBank, so a larger bank count would run into the drum kits.
const int FirstVoiceBank = 0x3F08;
const int VoicesPerBank = 128;
const int DrumKits = 32;
// A waveform's keybank count is a 16-bit field of its DWFM item.
const int MaxKeybanks = 0xFFFF;

const QString EVCE = QStringLiteral("EVCE");
const QString DVCE = QStringLiteral("DVCE");
const QString EWFM = QStringLiteral("EWFM");
const QString EWIM = QStringLiteral("EWIM");
const QString DWFM = QStringLiteral("DWFM");
const QString DWIM = QStringLiteral("DWIM");

// A model not named here gets 0, and initSlots then creates no waveform slots.
int waveSlots(const QString& model)
{
    if (model == QLatin1String("Motif XS"))
        return 1024;
    if (model == QLatin1String("Motif XF"))
        return 4224;
    return 0;
}

void logOutOfMemory(const char* operation)
{
    qDebug().noquote() << VarArgs::format(QStringLiteral("Out of memory (%s)"), QString::fromLatin1(operation));
}

// Exactly 1 takes the singular, so 0 gives "0 Voices" and 1 gives "1 Voice". Without withCount the
// number still picks the word but is not printed.
QString countWord(int count, bool withCount, const char* one, const char* many)
{
    const QString word = QString::fromLatin1(count == 1 ? one : many);
    return withCount ? VarArgs::format(QStringLiteral("%d %s"), count, word) : word;
}

// Reads one item payload that starts with its u32 length. The reader must
// take exactly that many bytes, so a damaged record cannot shift the
// items behind it onto the wrong records.
template <class Reader>
void readPayload(Archive& ar, const QString& chunkId, Reader reader)
{
    // The reader takes the length field itself, so the length is only peeked at here and the
    // position set back before the reader runs. With a length of 20 at position 100, the reader
    // has to stop at 124.
    const qint64 start = ar.pos();
    const quint32 length = ar.readUINT();
    if (!ar.ok())
        return;
    // Tested before the reader runs, and in 64 bits so that a length above the range of int stays
    // a large positive number.
    if (qint64(length) > ar.remaining()) {
        ar.setError(QStringLiteral("An item of chunk \"%1\" runs past the end of the file").arg(chunkId));
        return;
    }
    ar.seek(start);
    reader();
    if (ar.ok() && ar.pos() != start + 4 + qint64(length))
        ar.setError(QStringLiteral("An item of chunk \"%1\" holds %2 bytes where its size says %3")
                        .arg(chunkId).arg(ar.pos() - start - 4).arg(length));
}

void clearItems(XS_Chunk* chunk)
{
    if (chunk)
        chunk->items.clear();
}

// Empty items, one per record with data, so that the container writes one
// item tag per record.
void layOutItems(XS_Chunk* chunk, int count)
{
    // The old items go first, so calling this again for another store does not add to the previous
    // layout.
    chunk->items.clear();
    for (int i = 0; i < count; ++i)
        chunk->items.append(new XS_Item);
    chunk->itemCount = quint32(chunk->items.size());
}

} // namespace

X0V_Document::X0V_Document(QObject* parent) : XS_Document(parent) {}

// The base destructor can no longer reach this class's version of clearDocument, so the voices and
// waveforms are cleared while this part of the object still exists.
X0V_Document::~X0V_Document()
{
    X0V_Document::clearDocument();
}

// The reading state goes as well, because its maps hold pointers to the voice and waveform
// records.
void X0V_Document::clearDocument()
{
    XS_Document::clearDocument();
    waves.deleteData();
    voices.deleteData();
    m_reading.reset();
}

// Elements that name a missing or empty waveform are repaired and reported with one warning for
// the whole document. They do not count as a failure, so the result is true either way.
bool X0V_Document::validateDocument()
{
    // One look-up table for all voices: a file may hold thousands of each.
    const XS_Waves::Index index(waves);
    const QString documentModel = model();
    bool changed = false;
    for (XS_Voice* voice : voices.withData()) {
        if (voice->removeInvalidWaveforms(documentModel, [&](int id) { return index.lookup(id); }))
            changed = true;
    }
    if (changed)
        warning(nullptr, QStringLiteral("Removed invalid waveform indexes!"), QString());
    return true;
}

// Both chunks are needed, since an entry and its data are joined by item position. With one of
// them alone the items stay as raw bytes.
bool X0V_Document::mapsVoices() const
{
    return getChunk(EVCE) && getChunk(DVCE);
}

bool X0V_Document::mapsWaves() const
{
    return getChunk(EWFM) && getChunk(EWIM) && getChunk(DWFM) && getChunk(DWIM);
}

// Creates the state on first use, so readChunkItem also works when no loadDocument call has set it
// up.
X0V_Document::Reading& X0V_Document::reading()
{
    if (!m_reading)
        m_reading = std::make_unique<Reading>(*this);
    return *m_reading;
}

bool X0V_Document::loadDocument(Archive& ar)
{
    // Item indexes pair the "EVCE" and "DVCE" items of one file; one left
    // from an earlier file would draw this file's voice data onto its slot.
    for (XS_VoiceBank* bank : voices) {
        // 0 stands for "no item", which is why readChunkItem stores the item position plus one.
        for (XS_Voice* voice : *bank)
            voice->itemIndex = 0;
    }
    m_reading = std::make_unique<Reading>(*this);

    const bool result = XS_Document::loadDocument(ar);
    // The item maps describe this one file, so they must not live on into the next load.
    m_reading.reset();
    // A waveform is spread over four chunks: with one of them missing its
    // items cannot be paired, and the voices would lose the waveforms they
    // play. Such a file is damaged, not one to open and save again.
    const bool waveChunks[] = {getChunk(EWFM) != nullptr, getChunk(EWIM) != nullptr, getChunk(DWFM) != nullptr,
                               getChunk(DWIM) != nullptr};
    // A file with none of the four waveform chunks passes. One to three of them is an error: with
    // EWFM, EWIM and DWFM present, the message names "DWIM".
    if (result && !mapsWaves() && std::find(std::begin(waveChunks), std::end(waveChunks), true) != std::end(waveChunks)) {
        const QString ids[] = {EWFM, EWIM, DWFM, DWIM};
        QStringList missing;
        for (int i = 0; i < 4; ++i) {
            if (!waveChunks[i])
                missing.append(QLatin1Char('"') + ids[i] + QLatin1Char('"'));
        }
        return damaged(QStringLiteral("the waveform chunk %1 is missing").arg(missing.join(QStringLiteral(", "))));
    }

    // The records hold the contents now; the next store lays the items out again.
    if (mapsVoices()) {
        clearItems(getChunk(EVCE));
        clearItems(getChunk(DVCE));
    }
    if (mapsWaves()) {
        for (const QString& id : {EWFM, EWIM, DWFM, DWIM})
            clearItems(getChunk(id));
    }
    return result;
}

bool X0V_Document::storeDocument(Archive& ar)
{
    // A waveform's keybank count is a 16-bit field: more would be written
    // wrapped, and the file would read back as another waveform.
    for (const XS_Waveform* waveform : waves.withData()) {
        // Checked before the chunks are laid out again, so a refused store leaves items and
        // offsets as they were.
        if (waveform->keybanks().size() > MaxKeybanks) {
            setErrorText(QStringLiteral("Waveform %1 \"%2\" has %3 keybanks; a voice file holds at most %4 keybanks a waveform.")
                             .arg(waveform->id())
                             .arg(waveform->name())
                             .arg(waveform->keybanks().size())
                             .arg(MaxKeybanks));
            return false;
        }
    }
    // Both calls must come before the base class writes: they create the items it walks through
    // and set the sizes and offsets that the entries carry.
    validateVoices();
    validateWaves();
    // The lists are taken once for the whole store, so position i means the same record in each of
    // the partner chunks. They come from the same withData() calls that the layout used, which
    // keeps items and records in step.
    m_storing = std::make_unique<Storing>(Storing{voices.withData(), waves.withData(), mapsVoices(), mapsWaves()});
    const bool result = XS_Document::storeDocument(ar);
    // Later calls of writeChunkItem go back to the live lists, as the pointers held here could
    // outlive their records.
    m_storing.reset();
    return result;
}

// The factor 0.0009765625 is 1/1024 and is applied twice, so 3145728 bytes give 3.0.
double X0V_Document::sampleSizeMB() const
{
    // 64 bits: several gigabytes of samples must not wrap.
    qint64 bytes = 0;
    for (const XS_Waveform* w : waves.withData())
        bytes += w->totalSize();
    return double(bytes) * 0.0009765625 * 0.0009765625;
}

// Rounds up, so 2.1 becomes 3 and the smallest amount of sample data shows as 1, while no samples
// at all give 0.
int X0V_Document::estimatedSizeMB() const
{
    return int(qCeil(sampleSizeMB()));
}

// EVCE and EWFM items create the records and note which item each came from; DVCE, EWIM, DWFM and
// DWIM items look their record up in those notes. An item that finds no record is handed to the
// base class.
void X0V_Document::readChunkItem(XS_Chunk* chunk, int index, Archive& ar)
{
    const QString& id = chunk->id;
    const QString model = this->model();
    Reading& r = reading();
    // Decided at the first item and kept for the rest of the load, so that items of one chunk are
    // not treated in two different ways.
    if (!r.chunksKnown) {
        r.voiceChunks = mapsVoices();
        r.waveChunks = mapsWaves();
        r.chunksKnown = true;
    }
    // A chunk whose partners are missing stays raw, so that it is written
    // back as it was read.
    const bool voiceChunk = (id == EVCE || id == DVCE) && r.voiceChunks;
    const bool waveChunk = (id == EWFM || id == EWIM || id == DWFM || id == DWIM) && r.waveChunks;

    if (voiceChunk && id == EVCE) {
        // Held by the unique_ptr until the payload has been read, so a damaged entry is deleted
        // and never reaches the voice list.
        std::unique_ptr<XS_Voice> voice(new XS_Voice(model));
        readPayload(ar, id, [&] { voice->XS_Entry::fromArchive(model, ar); });
        if (!ar.ok())
            return;
        voice->itemIndex = index + 1;
        // addVoice takes over the object and answers with the record that now holds the entry. The
        // map stores that answer, because it need not be the pointer that was passed in.
        if (XS_Voice* record = voices.addVoice(voice.release(), r.voices))
            r.voiceOfItem.insert(index + 1, record);
        return;
    }
    if (voiceChunk && id == DVCE) {
        // A record that a later item of its id took over has that item's index.
        XS_Voice* voice = r.voiceOfItem.value(index + 1);
        // Suppose the items at positions 3 and 7 share one id. Their common record ends up with
        // itemIndex 8, so the data item at position 3 (4 expected) is turned away and the one at
        // position 7 fills the record.
        if (voice && voice->itemIndex == index + 1) {
            const quint32 length = ar.readUINT();
            // Bounded by the file: a short read marks the archive.
            voice->data.setBytes(ar.readBytes(length));
            return;
        }
    } else if (waveChunk && id == EWFM) {
        std::unique_ptr<XS_Waveform> waveform(new XS_Waveform(QString()));
        readPayload(ar, id, [&] { waveform->ewfm.fromArchive(model, ar); });
        if (!ar.ok())
            return;
        XS_Waveform* target = waves.addWave(model, waveform.release(), r.waves);
        // Two items of one id: the later one's entry won the merge, so its
        // data items are the ones that belong to the waveform.
        if (target) {
            const auto earlier = r.itemOfWave.constFind(target);
            if (earlier != r.itemOfWave.constEnd())
                r.waveOfItem[*earlier] = nullptr;
            // The size before the append below is the position this item is about to get.
            r.itemOfWave.insert(target, r.waveOfItem.size());
        }
        // Appended even when null, so that the position in this list stays equal to the item's
        // position in the chunk.
        r.waveOfItem.append(target);
        return;
    } else if (waveChunk) {
        // Paired with the "EWFM" item at the same position, so an entry
        // without an id or out of slot order cannot shift the data of
        // every waveform behind it.
        if (XS_Waveform* waveform = r.waveOfItem.value(index)) {
            if (id == EWIM)
                readPayload(ar, id, [&] { waveform->ewim.fromArchive(model, ar); });
            else if (id == DWFM)
                readPayload(ar, id, [&] { waveform->dwfim.readWFM(ar); });
            else
                readPayload(ar, id, [&] { waveform->dwfim.readWIM(ar); });
            return;
        }
    }
    XS_Document::readChunkItem(chunk, index, ar);
}

// Writes the record's part that belongs to this chunk, in the form readChunkItem expects. Outside
// storeDocument there is no snapshot, and the live lists are asked instead.
void X0V_Document::writeChunkItem(XS_Chunk* chunk, int index, Archive& ar)
{
    const QString& id = chunk->id;
    const QString model = this->model();
    const bool voiceChunks = m_storing ? m_storing->voiceChunks : mapsVoices();
    const bool waveChunks = m_storing ? m_storing->waveChunks : mapsWaves();
    if ((id == EVCE || id == DVCE) && voiceChunks) {
        if (const XS_Voice* voice = m_storing ? m_storing->voices.value(index) : voices.getByIndex(index)) {
            if (id == EVCE) {
                voice->XS_Entry::toArchive(model, ar);
            } else {
                // The length goes ahead of the bytes, because readChunkItem takes it first to know
                // how many to read.
                ar.writeUINT(quint32(voice->data.size()));
                ar << voice->data;
            }
            return;
        }
    } else if ((id == EWFM || id == EWIM || id == DWFM || id == DWIM) && waveChunks) {
        if (const XS_Waveform* waveform = m_storing ? m_storing->waves.value(index) : waves.getByIndex(index)) {
            if (id == EWFM)
                waveform->ewfm.toArchive(model, ar);
            else if (id == EWIM)
                waveform->ewim.toArchive(model, ar);
            else if (id == DWFM)
                waveform->dwfim.writeWFM(ar);
            else
                waveform->dwfim.writeWIM(ar);
            return;
        }
    }
    // Without a record the item's own bytes (an empty payload for a
    // placeholder) keep the tag from standing alone.
    XS_Document::writeChunkItem(chunk, index, ar);
}

// Replaces the contents with a full set of empty slots. The model is read after setType, since it
// decides the number of voice banks and waveform slots.
void X0V_Document::initSlots(int type)
{
    setType(type);
    const QString model = this->model();

    voices.clear();
    XS_Voices::Index voiceIndex(voices);
    for (int b = 0; b < XS_Voice::MaxVoiceBanks(model); ++b) {
        for (int p = 0; p < VoicesPerBank; ++p) {
            auto* voice = new XS_Voice(model);
            // Bank b = 2 becomes 0x3F0A, and p is the position within the bank.
            voice->setPatch(Patch((unsigned short)(FirstVoiceBank + b), p));
            voices.addVoice(voice, voiceIndex);
        }
    }
    for (int p = 0; p < DrumKits; ++p) {
        auto* voice = new XS_Voice(model);
        voice->setPatch(Patch((unsigned short)DrumKitBank, p));
        voices.addVoice(voice, voiceIndex);
    }

    waves.clear();
    XS_Waves::Index waveIndex(waves);
    const int slotCount = waveSlots(model);
    // Ids start at 1, because an element with waveform 0 plays none.
    for (int id = 1; id <= slotCount; ++id) {
        auto* waveform = new XS_Waveform(QString());
        waveform->setId(id);
        waves.addWave(model, waveform, waveIndex);
    }
}

// Prepares both voice chunks for writing. Items, sizes and offsets all follow the order of
// withData(), which storeDocument must use for its snapshot too.
void X0V_Document::validateVoices()
{
    XS_Chunk* entries = getChunk(EVCE);
    XS_Chunk* data = getChunk(DVCE);
    if (!entries || !data)
        return;
    const QList<XS_Voice*> stored = voices.withData();
    layOutItems(entries, int(stored.size()));
    layOutItems(data, int(stored.size()));

    // With voices of 100 and 60 bytes the offsets are 12 and 120, since 12 + 100 + 8 = 120, and a
    // third voice would start at 188.
    qint64 position = ChunkHeadSize;
    for (XS_Voice* voice : stored) {
        voice->data_size = quint32(voice->data.size());
        voice->data_offset = quint32(position);
        position += qint64(voice->data_size) + ItemHeadSize;
        // Two bytes make one category number, the first counting sixteen: 2 and 5 give 37. A
        // negative answer from at() counts as 0.
        const int category1 = qMax(0, voice->data.at(32)) * 16 + qMax(0, voice->data.at(33));
        const int category2 = qMax(0, voice->data.at(34)) * 16 + qMax(0, voice->data.at(35));
        voice->content_name = VarArgs::format(QStringLiteral("%d:%d:%s"), category1, category2, voice->name());
    }
}

void X0V_Document::validateWaves()
{
    // Nothing is laid out unless all four chunks exist, so a partial set keeps its raw items.
    XS_Chunk* chunks[] = {getChunk(EWFM), getChunk(EWIM), getChunk(DWFM), getChunk(DWIM)};
    for (XS_Chunk* chunk : chunks) {
        if (!chunk)
            return;
    }
    const QList<XS_Waveform*> stored = waves.withData();
    for (XS_Chunk* chunk : chunks)
        layOutItems(chunk, int(stored.size()));

    // The two data chunks are separate, so each has its own running position. The DWFM size and
    // offset go into ewfm, those of DWIM into ewim.
    qint64 wfmPosition = ChunkHeadSize;
    qint64 wimPosition = ChunkHeadSize;
    for (XS_Waveform* waveform : stored) {
        int wfmSize = 0;
        int wimSize = 0;
        waveform->dwfim.calcSizes(wfmSize, wimSize);
        waveform->ewfm.data_size = quint32(wfmSize);
        waveform->ewfm.data_offset = quint32(wfmPosition);
        wfmPosition += qint64(wfmSize) + ItemHeadSize;
        waveform->ewim.data_size = quint32(wimSize);
        waveform->ewim.data_offset = quint32(wimPosition);
        wimPosition += qint64(wimSize) + ItemHeadSize;
    }
}

// Gathers the ids of all voices first and then empties each waveform that none of them names. The
// slots stay in place, so no id changes and the voices need no remapping. Returns the number
// emptied.
int X0V_Document::removeUnusedWaveforms()
{
    WaitCursor wait;
    const QString model = this->model();
    QSet<int> used;
    for (const XS_Voice* voice : voices.withData()) {
        for (int id : voice->waveforms(model))
            used.insert(id);
    }

    int removed = 0;
    for (const XS_WaveBank* bank : waves.banks()) {
        for (XS_Waveform* waveform : bank->waves) {
            if (waveform->hasData() && !used.contains(waveform->id())) {
                waveform->deleteData();
                ++removed;
            }
        }
    }
    return removed;
}

QString X0V_Document::strKeybanks(int count, bool withCount)
{
    return countWord(count, withCount, "Keybank", "Keybanks");
}

QString X0V_Document::strVoices(int count, bool withCount)
{
    return countWord(count, withCount, "Voice", "Voices");
}

QString X0V_Document::strWaveforms(int count, bool withCount)
{
    return countWord(count, withCount, "Waveform", "Waveforms");
}

// The lists run in parallel: an element playing oldIds[i] is to play newIds[i]. Both must have the
// same length.
void X0V_Document::remapAllVoices(const ints& oldIds, const ints& newIds)
{
    const QString model = this->model();
    for (XS_Voice* voice : voices.withData())
        voice->remapWaveforms(model, oldIds, newIds);
}

// Voices against the document.

bool XS_Voice::removeInvalidWaveforms(X0V_Document* document)
{
    // For a single voice each id is looked up directly, whereas validateDocument builds an index
    // and passes its own lookup to the other overload.
    if (!document)
        return false;
    return removeInvalidWaveforms(document->model(), [document](int id) { return document->waves.lookupWave(id); });
}

// Sets each element whose waveform is missing or empty to 0 and tells whether it changed any.
// Elements already at 0 are left alone and do not count as a change.
bool XS_Voice::removeInvalidWaveforms(const QString& documentModel, const std::function<const XS_Waveform*(int)>& lookup)
{
    if (!hasData())
        return false;
    bool changed = false;
    // The elements the data holds: the count itself is read from the file.
    const int count = elementsInData(documentModel);
    for (int i = 0; i < count; ++i) {
        const int id = elementWaveform(documentModel, i);
        if (id == 0)
            continue;
        const XS_Waveform* waveform = lookup(id);
        if (!waveform || !waveform->hasData()) {
            setElementWaveform(documentModel, i, 0);
            changed = true;
        }
    }
    if (changed)
        updateWaveformInfo(model);
    return changed;
}

QString XS_Voice::waveformInfo(X0V_Document* document) const
{
    if (!document)
        return {};
    const QString documentModel = document->model();
    QStringList entries;
    for (int id : waveforms(documentModel)) {
        const XS_Waveform* waveform = document->waves.lookupWave(id);
        // A reference that leads nowhere is still listed, with dashes for its name.
        const QString name = waveform && waveform->hasData() ? waveform->name() : QStringLiteral("--------");
        entries.append(VarArgs::format(QStringLiteral("%s:%d|%s"), XS_Waveform::BankNameOf(id, documentModel),
                                       XS_Waveform::NumberOf(id, documentModel), name));
    }
    // Sorted as text, so within one bank number 10 comes before number 2.
    std::sort(entries.begin(), entries.end());
    return entries.join(QLatin1Char('|'));
}

// Copies the first voice with the same packed patch into this one. When none matches it returns
// false and this voice keeps its contents.
bool XS_Voice::readPatch(X0V_Document* document, Patch patch)
{
    if (!document)
        return false;
    for (const XS_VoiceBank* bank : document->voices) {
        for (const XS_Voice* voice : *bank) {
            if (voice->patch().packed() == patch.packed()) {
                // This voice may itself be the match when it belongs to the document, and then
                // there is nothing to copy.
                if (voice != this)
                    *this = *voice;
                return true;
            }
        }
    }
    return false;
}

// Voice lists.

void X0V_Document::addVoice(XS_Voice* voice)
{
    voices.addVoice(voice);
}

bool X0V_Document::hasVoiceChunk() const
{
    return getChunk(EVCE) != nullptr;
}

// Gives each voice the id of its position, built from the low 16 bits of the bank's id. Has to run
// after any change to the order of a bank.
void X0V_Document::fixVoiceIndexes(XS_VoiceBank* bank)
{
    if (!bank)
        return;
    const unsigned short value = (unsigned short)(bank->id() & 0xFFFF);
    for (int p = 0; p < bank->size(); ++p)
        bank->at(p)->setId(int(Patch(value, p).packed()));
}

// Empties the voices but keeps their slots, so the others do not move. Waveforms they played
// remain until removeUnusedWaveforms is called.
void X0V_Document::deleteVoices(int bank, ints& positions)
{
    XS_VoiceBank* voiceBank = voices.getBank((unsigned short)(bank & 0xFFFF));
    if (!voiceBank)
        return;
    for (int p : positions) {
        XS_Voice* voice = voiceBank->value(p);
        if (voice && voice->hasData())
            voice->deleteData();
    }
}

// Moving positions 0 and 1 of a b c d e to pos 3 gives c a b d e: both leave from in front of pos,
// which drops to 1, and they are put back before d. The caller gets that 1 in pos to select the
// moved voices.
bool X0V_Document::reorganizeVoices(int bank, int& pos, ints& selected)
{
    XS_VoiceBank* voiceBank = voices.getBank((unsigned short)(bank & 0xFFFF));
    if (!voiceBank)
        return false;
    // The bank lists keep no index map for views, so every move renumbers.
    Reorganize(*voiceBank, pos, selected);
    fixVoiceIndexes(voiceBank);
    return true;
}

// Places the waveforms first, to learn their new ids, and then copies the voices over the slots
// from pos on and remaps them. sourceWaves is a copy of the list, as reused waveforms are taken
// out of it. Returns the number of voices written.
int X0V_Document::pasteVoices(int bank, int pos, const QList<XS_Voice*>& sourceVoices, QList<XS_Waveform*> sourceWaves)
{
    if (sourceVoices.isEmpty())
        return 0;
    if (pos == -1)
        pos = 0;
    const QString model = this->model();
    // The checks look at the first voice alone, so the caller has to pass voices of one model and
    // one bank type.
    const XS_Voice* first = sourceVoices.first();
    if (first->model != model) {
        error(nullptr, QStringLiteral("Model mismatch"), QStringLiteral("Paste Voices"));
        return 0;
    }
    if (first->bankType() != XS_Voice::BankType((unsigned short)(bank & 0xFFFF))) {
        error(nullptr, QStringLiteral("Type mismatch"), QStringLiteral("Paste Voices"));
        return 0;
    }

    ints reused;
    ints oldIds;
    ints newIds;
    for (int j = 0; j < sourceWaves.size(); ++j) {
        XS_Waveform* waveform = sourceWaves.at(j);
        if (!waveform->hasData())
            continue;
        // A waveform the document already has is not stored twice. If source id 5 matches id 130
        // here, the pair 5 and 130 is noted and the waveform drops out of the paste.
        if (const int found = waves.findSimilar(waveform, nullptr)) {
            reused.append(j);
            oldIds.append(waveform->id());
            newIds.append(found);
        }
    }
    // Done after the loop, because the noted positions refer to the complete list.
    RemoveItems(sourceWaves, reused);

    const int n = int(sourceWaves.size());
    const XS_WaveBank* destination = nullptr;
    for (const XS_WaveBank* candidate : waves.banks()) {
        // The new waveforms must fit in one piece behind the last used slot. In a bank of 128 with
        // lastIndex 125, two fit (127 < 128) and three do not.
        if (candidate->lastIndex() + n < candidate->waves.size()) {
            destination = candidate;
            break;
        }
    }
    // No voice has been touched yet, so giving up here leaves the document as it was.
    if (!destination) {
        warning(nullptr, QStringLiteral("Not available space to paste waveforms"), QStringLiteral("Paste Waveforms"));
        return 0;
    }

    const int d = destination->id();
    const int last = destination->lastIndex();
    const int placed = pasteWaves(d, last + 1, sourceWaves);
    for (int j = 0; j < sourceWaves.size(); ++j) {
        const XS_Waveform* waveform = sourceWaves.at(j);
        if (!waveform->hasData())
            continue;
        oldIds.append(waveform->id());
        // A waveform that found no place (memory ran out) is played by no
        // element, rather than by an empty or half-copied slot.
        newIds.append(j < placed ? XS_Waveform::MakeId(d, last + 2 + j, model) : 0);
    }

    XS_VoiceBank* voiceBank = voices.getBank((unsigned short)(bank & 0xFFFF));
    if (!voiceBank)
        return 0;
    int count = 0;
    for (int i = 0; i < sourceVoices.size(); ++i) {
        const int t = pos + i;
        // Voices that would land past the end are left out: four pasted at position 126 of a bank
        // of 128 write two.
        if (t < 0 || t >= voiceBank->size())
            continue;
        XS_Voice* target = voiceBank->at(t);
        if (target != sourceVoices.at(i))
            *target = *sourceVoices.at(i);
        // The copied elements still carry the ids of the source, so they are translated right
        // after the copy.
        target->remapWaveforms(model, oldIds, newIds);
        ++count;
    }
    // Whatever the assignments brought along, each slot ends up with the id of its own position.
    fixVoiceIndexes(voiceBank);
    return count;
}

// Returns the bank number counted from 1, so "FL1" gives 2. An empty answer gives 0, meaning no
// bank.
int X0V_Document::choseWaveBank(const QString& text)
{
    const QStringList banks{QStringLiteral("USR"), QStringLiteral("FL1"), QStringLiteral("FL2")};
    const QString answer = ChoseItem(nullptr, text, QStringLiteral("Chose destination bank"), banks, 0);
    if (answer.isEmpty())
        return 0;
    return int(banks.indexOf(answer)) + 1;
}

// Waveform lists.

bool X0V_Document::hasWaveChunk() const
{
    return getChunk(EWFM) != nullptr;
}

bool X0V_Document::addWave(XS_Waveform* waveform)
{
    return waves.addWave(model(), waveform);
}

void X0V_Document::copyWaveform(XS_Waveform& copy, const XS_Waveform& source)
{
    copy = source;
}

// Overwrites the slots from pos on and stops at the first waveform that cannot be placed. The
// result therefore always means the first so many of sourceWaves, which pasteVoices relies on when
// it pairs old and new ids.
int X0V_Document::pasteWaves(int bank, int pos, const QList<XS_Waveform*>& sourceWaves)
{
    if (sourceWaves.isEmpty())
        return 0;
    if (pos == -1)
        pos = 0;
    XS_WaveBank* waveBank = waves.getBank(bank);
    if (!waveBank)
        return 0;
    WaitCursor wait;
    const QString model = this->model();
    int placed = 0;
    for (const XS_Waveform* source : sourceWaves) {
        const int target = pos + placed;
        const int id = XS_Waveform::MakeId(bank, target + 1, model);
        if (id == 0 || target < 0 || target >= waveBank->waves.size())
            break;
        XS_Waveform* slot = waveBank->waves.at(target);
        // Copied aside first: when memory runs out the slot keeps what it held.
        XS_Waveform copy{QString()};
        try {
            copyWaveform(copy, *source);
        } catch (const std::bad_alloc&) {
            logOutOfMemory("pasteWaveforms");
            break;
        }
        // The finished copy trades places with the slot's contents, and what the slot held before
        // goes away with copy at the end of this pass.
        std::swap(slot->ewfm, copy.ewfm);
        std::swap(slot->ewim, copy.ewim);
        std::swap(slot->dwfim.pitch_offset, copy.dwfim.pitch_offset);
        slot->dwfim.keybanks.swap(copy.dwfim.keybanks);
        // Set after the swaps, so that the slot has the id of its place and not one brought over
        // from the source.
        slot->setId(id);
        ++placed;
    }
    return placed;
}

// Empties the waveforms and points voices to an equal one elsewhere if there is one. An id without
// a replacement stays in the voices until removeInvalidWaveforms sets it to 0.
void X0V_Document::deleteWaves(int bank, ints& positions)
{
    XS_WaveBank* waveBank = waves.getBank(bank);
    if (!waveBank)
        return;
    ints deleted;
    for (int p : positions) {
        const XS_Waveform* waveform = waveBank->waves.value(p);
        if (waveform && waveform->hasData())
            deleted.append(waveform->id());
    }
    ints oldIds;
    ints newIds;
    for (int id : deleted) {
        XS_Waveform* waveform = waves.lookupWave(id);
        if (!waveform || !waveform->hasData())
            continue;
        // The ids being deleted are passed along so that none of them is chosen as a replacement:
        // if 5 and 9 are alike and both go, 5 must not be mapped to 9. The search has to come
        // before deleteData, while there is still data to compare.
        if (const int similar = waves.findSimilar(waveform, &deleted)) {
            oldIds.append(id);
            newIds.append(similar);
        }
        waveform->deleteData();
    }
    remapAllVoices(oldIds, newIds);
}

// Numbers the waveforms by position and lets the voices follow. The pairs go out in a single call:
// if 3 and 4 trade places, separate calls would turn an element from 4 to 3 and then back to 4.
void X0V_Document::fixWaveIndexes(XS_WaveBank* bank)
{
    if (!bank)
        return;
    const QString model = this->model();
    ints oldIds;
    ints newIds;
    for (const XS_Waveform* waveform : bank->waves)
        oldIds.append(waveform->id());
    for (int n = 1; n <= bank->waves.size(); ++n) {
        XS_Waveform* waveform = bank->waves.at(n - 1);
        waveform->setId(XS_Waveform::MakeId(bank->id(), n, model));
        newIds.append(waveform->id());
    }
    remapAllVoices(oldIds, newIds);
}

// Moves the waveforms behind the last used slot of the other bank, either all of them or none.
bool X0V_Document::moveWaves(ints& positions, int fromBank, int toBank)
{
    XS_WaveBank* source = waves.getBank(fromBank);
    XS_WaveBank* destination = waves.getBank(toBank);
    if (!source || !destination || source == destination)
        return false;
    const int first = destination->lastIndex() + 1;
    QList<QPair<int, int>> pairs;
    for (int i = 0; i < positions.size(); ++i) {
        const int target = first + i;
        const int from = positions.at(i);
        if (target < destination->waves.size() && from >= 0 && from < source->waves.size())
            pairs.append({from, target});
    }
    // A pair is missing when the destination is full or a position lies outside the source bank.
    // This is settled before the first swap, so a refused move changes nothing.
    if (pairs.size() < positions.size()) {
        error(nullptr, QStringLiteral("Not available space in destination bank"), QStringLiteral("Move Waveforms"));
        return false;
    }
    for (const auto& [from, target] : pairs) {
        // The slots trade pointers, so both banks keep their length and the source gets an emptied
        // waveform in return.
        std::swap(source->waves[from], destination->waves[target]);
        source->waves.at(from)->deleteData();
    }
    fixWaveIndexes(source);
    // A moved waveform keeps its old id until its new bank is renumbered. If id 3 went to the slot
    // of id 200, it is this second call that takes the voices from 3 to 200.
    fixWaveIndexes(destination);
    return true;
}

// Works as reorganizeVoices does, but waveform ids are used by voices, so the renumbering also
// remaps them.
bool X0V_Document::reorganizeWaves(int bank, int& pos, ints& selected)
{
    XS_WaveBank* waveBank = waves.getBank(bank);
    if (!waveBank)
        return false;
    // As with the voices: no index map for views, so every move renumbers.
    Reorganize(waveBank->waves, pos, selected);
    fixWaveIndexes(waveBank);
    return true;
}

// Import.

void X0V_Document::fillKeybank(XS_Keybank& keybank, Sample& sample)
{
    keybank.fromSample(sample);
}

// Returns null when memory runs out, after deleting the unfinished keybank. Otherwise the caller
// owns the result until it hands it to a waveform.
XS_Keybank* X0V_Document::keybankFromSample(Sample& sample, const char* operation)
{
    auto* keybank = new XS_Keybank;
    try {
        fillKeybank(*keybank, sample);
    } catch (const std::bad_alloc&) {
        logOutOfMemory(operation);
        delete keybank;
        return nullptr;
    }
    return keybank;
}

// Returns null for a file that cannot be read, an unsupported bit depth or lack of memory, and the
// waveform is then unchanged. A keybank that is returned has already been added to the waveform.
XS_Keybank* X0V_Document::importKeybank(XS_Waveform& waveform, const QString& path)
{
    Sample sample;
    if (!sample.fromFile(path) || !sample.isValid() || !XS_Keybank::SupportedBits(sample.bits()))
        return nullptr;
    XS_Keybank* keybank = keybankFromSample(sample, "importKeybank");
    if (keybank)
        waveform.addKeybank(keybank);
    return keybank;
}

// Tries the file as a single sample first, and as a set of instruments if that yields no waveform.
// slot counts from 0. Returns the number of waveforms added.
int X0V_Document::importWaveform(int bank, int slot, const QString& path)
{
    const QString model = this->model();
    {
        // The block ends the sample's life before the second attempt loads the file again.
        Sample sample;
        if (sample.fromFile(path) && sample.isValid() && XS_Keybank::SupportedBits(sample.bits())) {
            std::unique_ptr<XS_Waveform> waveform(new XS_Waveform(QFileInfo(path).baseName()));
            if (XS_Keybank* keybank = keybankFromSample(sample, "importWaveform")) {
                waveform->addKeybank(keybank);
                waveform->setId(XS_Waveform::MakeId(bank, slot + 1, model));
                if (waveform->id() != 0)
                    return addWave(waveform.release()) ? 1 : 0;
            }
        }
    }

    Instruments instruments;
    SampleFile::fromFile(path, instruments);
    if (instruments.isEmpty())
        return 0;

    int added = 0;
    bool stopped = false;
    {
        ProgressDlg progress(QStringLiteral("Import Waveforms"), int(instruments.size()), nullptr);
        for (Instrument* instrument : instruments) {
            // The remaining instruments are still stepped through, so the progress count reaches
            // its end.
            if (stopped) {
                progress.step();
                continue;
            }
            std::unique_ptr<XS_Waveform> waveform(new XS_Waveform(instrument->name));
            progress.message(VarArgs::format(QStringLiteral("Importing '%s'..."), instrument->name));
            for (Sample* sample : instrument->samples) {
                // An unusable sample is left out while the instrument's other samples are kept.
                if (!sample->isValid() || !XS_Keybank::SupportedBits(sample->bits()))
                    continue;
                XS_Keybank* keybank = keybankFromSample(*sample, "importWaveform");
                if (!keybank) {
                    // The whole waveform is dropped, so that none is added with part of its
                    // keybanks.
                    waveform.reset();
                    stopped = true;
                    break;
                }
                waveform->addKeybank(keybank);
            }
            if (waveform && !waveform->keybanks().isEmpty()) {
                // Counts the waveforms added and not the instruments seen, so a skipped one leaves
                // no gap. From slot 10, with the second instrument skipped, the third gets number
                // 10 + 1 + 1 = 12.
                waveform->setId(XS_Waveform::MakeId(bank, slot + added + 1, model));
                if (waveform->id() != 0) {
                    if (addWave(waveform.release()))
                        ++added;
                    else
                        stopped = true;
                }
            }
            progress.step();
        }
        // The loaded instruments are let go before the warning is shown, as it may appear because
        // memory ran out.
        instruments.clear();
        if (stopped)
            warning(nullptr, QStringLiteral("Not all waveforms could be loaded"), QStringLiteral("Out of memory"));
    }
    return added;
}
