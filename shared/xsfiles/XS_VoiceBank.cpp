/*
 * Files voices into banks by their bank value and finds them again by id or by position among the
 * voices that hold data. Both addVoice forms take the voice over and end in file(), which deletes
 * it, copies it onto the record of its id or appends it to a bank. The plain form walks the banks
 * at each call, while the other looks in an Index and has to enter there what it appends.
 */
#include "XS_VoiceBank.h"

XS_VoiceBank::XS_VoiceBank(int bank) : m_bank(bank) {}

// The owning list deletes the voices.
XS_VoiceBank::~XS_VoiceBank() = default;

int XS_VoiceBank::count() const
{
    int n = 0;
    for (const XS_Voice* voice : *this) {
        if (voice && voice->hasData())
            ++n;
    }
    return n;
}

XS_Voices::Index::Index(const XS_Voices& voices)
{
    for (XS_VoiceBank* b : voices) {
        if (!b)
            continue;
        m_banks.insert(b->id(), b);
        for (XS_Voice* voice : *b) {
            // The first record of an id wins, so the index finds the same one as lookupVoice().
            if (voice && !m_records.contains(voice->id()))
                m_records.insert(voice->id(), voice);
        }
    }
}

XS_Voices::XS_Voices() = default;

// The owning list deletes the banks, and they their voices.
XS_Voices::~XS_Voices() = default;

XS_VoiceBank* XS_Voices::getBank(unsigned short bank) const
{
    for (XS_VoiceBank* b : *this) {
        if (b && b->id() == int(bank))
            return b;
    }
    return nullptr;
}

XS_VoiceBank* XS_Voices::createBank(unsigned short bank)
{
    if (XS_VoiceBank* b = getBank(bank))
        return b;
    auto* b = new XS_VoiceBank(bank);
    append(b);
    return b;
}

XS_Voice* XS_Voices::lookupVoice(int id) const
{
    for (const XS_VoiceBank* b : *this) {
        if (!b)
            continue;
        for (XS_Voice* voice : *b) {
            if (voice && voice->id() == id)
                return voice;
        }
    }
    return nullptr;
}

XS_Voice* XS_Voices::getByIndex(int i) const
{
    if (i < 0)
        return nullptr;
    for (const XS_VoiceBank* b : *this) {
        if (!b)
            continue;
        for (XS_Voice* voice : *b) {
            // i is counted down only at a voice with data, because && stops before it at an empty
            // slot. With slots data, empty, data, position 1 passes the first, skips the second
            // and gives the third.
            if (voice && voice->hasData() && i-- == 0)
                return voice;
        }
    }
    return nullptr;
}

int XS_Voices::count() const
{
    int n = 0;
    for (const XS_VoiceBank* b : *this) {
        if (b)
            n += b->count();
    }
    return n;
}

void XS_Voices::deleteData()
{
    for (XS_VoiceBank* b : *this) {
        if (!b)
            continue;
        for (XS_Voice* voice : *b) {
            if (voice)
                voice->deleteData();
        }
    }
}

bool XS_Voices::holds(const XS_Voice* voice) const
{
    for (const XS_VoiceBank* b : *this) {
        if (b && b->contains(const_cast<XS_Voice*>(voice)))
            return true;
    }
    return false;
}

bool XS_Voices::addVoice(XS_Voice* voice)
{
    if (!voice)
        return false;
    // Copying a held voice onto a record and deleting it would leave the
    // bank with a dangling pointer.
    if (holds(voice))
        return false;
    return file(voice, lookupVoice(voice->id()), nullptr) != nullptr;
}

XS_Voice* XS_Voices::addVoice(XS_Voice* voice, Index& index)
{
    if (!voice)
        return nullptr;
    const int id = voice->id();
    XS_Voice* record = index.m_records.value(id);
    if (record == voice)
        return voice;
    XS_VoiceBank* bank = index.m_banks.value(voice->bank());
    // The bank is made here and not left to file(), so that the index learns of it too. An id of 0
    // is left out because file() deletes that voice, which would leave an empty new bank behind.
    if (!record && !bank && id != 0) {
        bank = new XS_VoiceBank(voice->bank());
        append(bank);
        index.m_banks.insert(bank->id(), bank);
    }
    XS_Voice* holder = file(voice, record, bank);
    if (holder && !record)
        index.m_records.insert(id, holder);
    return holder;
}

XS_Voice* XS_Voices::file(XS_Voice* voice, XS_Voice* record, XS_VoiceBank* bank)
{
    if (voice->id() == 0) {
        delete voice;
        return nullptr;
    }
    if (record) {
        *record = *voice;
        // The record keeps its address and its place in the bank, while the caller's pointer is
        // dead from here on.
        delete voice;
        return record;
    }
    if (!bank)
        bank = createBank(voice->bank());
    bank->append(voice);
    return voice;
}

QList<XS_Voice*> XS_Voices::withData() const
{
    QList<XS_Voice*> out;
    for (const XS_VoiceBank* b : *this) {
        if (!b)
            continue;
        for (XS_Voice* voice : *b) {
            if (voice && voice->hasData())
                out.append(voice);
        }
    }
    return out;
}
