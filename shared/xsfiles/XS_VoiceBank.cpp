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
    const int id = voice->id();
    if (id == 0) {
        delete voice;
        return false;
    }
    if (XS_Voice* record = lookupVoice(id)) {
        *record = *voice;
        delete voice;
        return true;
    }
    createBank(voice->bank())->append(voice);
    return true;
}
