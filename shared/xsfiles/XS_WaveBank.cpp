/*
 * Keeps the waveforms of a document in banks and finds them by id, by position among those with
 * data, or by name and size. Both addWave forms take the waveform over and end in file(), which
 * merges it into the one of its id or appends it to the bank the model's id table gives. With an
 * Index the search by id is a hash lookup, and addWave enters newly appended waveforms there.
 * Banks come into being through createBank(), so the bank list holds no null.
 */
#include "XS_WaveBank.h"

#include "XS_Waveform.h"

#include <new>

XS_WaveBank::XS_WaveBank(int id) : m_id(id) {}

XS_WaveBank::~XS_WaveBank()
{
    waves.clear();
}

int XS_WaveBank::count() const
{
    int n = 0;
    for (const XS_Waveform* w : waves) {
        if (w && w->hasData())
            ++n;
    }
    return n;
}

int XS_WaveBank::lastIndex() const
{
    int last = -1;
    for (int i = 0; i < waves.size(); ++i) {
        // Empty slots before the last one count here, unlike in count(): with data at positions 0
        // and 3, count() gives 2 and this gives 3.
        if (waves.at(i) && waves.at(i)->hasData())
            last = i;
    }
    return last;
}

XS_Waves::Index::Index(const XS_Waves& waves)
{
    for (const XS_WaveBank* bank : waves.m_banks) {
        for (XS_Waveform* w : bank->waves) {
            if (w && !m_waves.contains(w->id()))
                m_waves.insert(w->id(), w);
        }
    }
}

XS_Waves::XS_Waves() = default;

XS_Waves::~XS_Waves()
{
    m_banks.clear();
}

int XS_Waves::count() const
{
    int n = 0;
    for (const XS_WaveBank* bank : m_banks)
        n += bank->count();
    return n;
}

XS_Waveform* XS_Waves::getByIndex(int n) const
{
    if (n < 0)
        return nullptr;
    for (const XS_WaveBank* bank : m_banks) {
        for (XS_Waveform* w : bank->waves) {
            if (w && w->hasData() && n-- == 0)
                return w;
        }
    }
    return nullptr;
}

XS_Waveform* XS_Waves::lookupWave(int id) const
{
    for (const XS_WaveBank* bank : m_banks) {
        for (XS_Waveform* w : bank->waves) {
            if (w && w->id() == id)
                return w;
        }
    }
    return nullptr;
}

XS_WaveBank* XS_Waves::getBank(int id) const
{
    for (XS_WaveBank* bank : m_banks) {
        if (bank->id() == id)
            return bank;
    }
    return nullptr;
}

XS_WaveBank* XS_Waves::createBank(int id)
{
    if (XS_WaveBank* bank = getBank(id))
        return bank;
    auto* bank = new XS_WaveBank(id);
    m_banks.append(bank);
    return bank;
}

void XS_Waves::deleteData()
{
    for (XS_WaveBank* bank : m_banks) {
        for (XS_Waveform* w : bank->waves)
            w->deleteData();
    }
}

int XS_Waves::findSimilar(XS_Waveform* waveform, ints* excluded) const
{
    if (!waveform)
        return 0;
    const QString name = waveform->name();
    const int size = waveform->totalSize();
    for (const XS_WaveBank* bank : m_banks) {
        for (const XS_Waveform* w : bank->waves) {
            if (!w || !w->hasData() || w->name() != name || w->totalSize() != size)
                continue;
            // A waveform the banks hold can match itself, so a caller looking for another one has
            // to put its id in excluded.
            if (!excluded || !excluded->contains(w->id()))
                return w->id();
        }
    }
    return 0;
}

bool XS_Waves::holds(const XS_Waveform* waveform) const
{
    for (const XS_WaveBank* bank : m_banks) {
        if (bank->waves.contains(const_cast<XS_Waveform*>(waveform)))
            return true;
    }
    return false;
}

bool XS_Waves::addWave(const QString& model, XS_Waveform* waveform)
{
    if (!waveform)
        return false;
    // A waveform the banks already hold is in place: merging it into
    // itself and deleting it would leave the bank a dangling pointer.
    if (holds(waveform))
        return true;
    return file(model, waveform, lookupWave(waveform->id())) != nullptr;
}

XS_Waveform* XS_Waves::addWave(const QString& model, XS_Waveform* waveform, Index& index)
{
    if (!waveform)
        return nullptr;
    XS_Waveform* found = index.lookup(waveform->id());
    if (found == waveform)
        return waveform;
    XS_Waveform* holder = file(model, waveform, found);
    // When a match was found the index already points to it, and file() empties it at worst but
    // does not delete it, so the entry stays good.
    if (holder && !found)
        index.m_waves.insert(holder->id(), holder);
    return holder;
}

XS_Waveform* XS_Waves::file(const QString& model, XS_Waveform* waveform, XS_Waveform* found)
{
    if (waveform->id() == 0) {
        delete waveform;
        return nullptr;
    }
    try {
        if (found) {
            *found = *waveform;
            delete waveform;
            return found;
        }
        // An id outside the model's ranges gives bank 0, which is made and filled like the others.
        createBank(waveform->bank(model))->waves.append(waveform);
        return waveform;
    } catch (const std::bad_alloc&) {
        // The copy may have stopped half way, so the waveform found is emptied rather than left
        // with mixed contents. Its earlier contents are gone as well, and the caller gets null
        // although the slot stays.
        if (found)
            found->deleteData();
        delete waveform;
        return nullptr;
    }
}

QList<XS_Waveform*> XS_Waves::withData() const
{
    QList<XS_Waveform*> out;
    for (const XS_WaveBank* bank : m_banks) {
        for (XS_Waveform* w : bank->waves) {
            if (w && w->hasData())
                out.append(w);
        }
    }
    return out;
}
