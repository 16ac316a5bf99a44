#pragma once

#include "Containers.h"
#include "XS_Voice.h"

#include <QHash>

// The voices of one bank value (0x3F08 + n for user voice bank n, 0x3F28 for
// the user drum kits), at their program positions. It owns its voices.
class XS_VoiceBank : public VectorEx<XS_Voice*>
{
public:
    explicit XS_VoiceBank(int bank);
    ~XS_VoiceBank();

    int id() const { return m_bank; }
    // The voices that hold data.
    int count() const;

private:
    int m_bank;
};

// Every voice bank of a voice file, in the order they were made. It owns its
// banks. The voices holding data, counted through the banks in order, give
// the numbering of the file's voice items.
class XS_Voices : public VectorEx<XS_VoiceBank*>
{
public:
    // Records by id and banks by value, found in constant time while many
    // voices are added at once (a file being read). It stays right while
    // the banks change only through addVoice(voice, index).
    class Index
    {
    public:
        explicit Index(const XS_Voices& voices);

    private:
        friend class XS_Voices;
        QHash<int, XS_Voice*> m_records; // the first record of each id
        QHash<int, XS_VoiceBank*> m_banks;
    };

    XS_Voices();
    ~XS_Voices();

    XS_VoiceBank* getBank(unsigned short bank) const;
    // The bank of that value, appended when there is none.
    XS_VoiceBank* createBank(unsigned short bank);
    // The first voice of that id, empty slots included.
    XS_Voice* lookupVoice(int id) const;
    // The voice holding data at position i of the file numbering, or null.
    XS_Voice* getByIndex(int i) const;
    // The voices that hold data.
    int count() const;
    // Every voice becomes an empty slot; records, ids and banks stay.
    void deleteData();
    // Takes the voice over in every case. A record of the same id takes a
    // copy of all its fields and the voice is deleted; otherwise the voice
    // is appended to the bank of its id. A voice of id 0 is deleted. A voice
    // the banks already hold stays where it is. True when the banks took
    // the voice or its content.
    bool addVoice(XS_Voice* voice);
    // The same for a new voice (not one the banks hold), with the lookups
    // of the index. Gives the record that holds the voice's contents now
    // (the voice itself when it was appended), or null when it was deleted.
    XS_Voice* addVoice(XS_Voice* voice, Index& index);
    // The voices that hold data, in the file numbering.
    QList<XS_Voice*> withData() const;
    // True when the voice is one the banks hold.
    bool holds(const XS_Voice* voice) const;

private:
    // Files a voice the banks do not hold onto its record, or appends it
    // to the bank (made when null).
    XS_Voice* file(XS_Voice* voice, XS_Voice* record, XS_VoiceBank* bank);
};
