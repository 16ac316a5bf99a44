#pragma once

#include "Containers.h"

#include <QHash>
#include <QString>

class XS_Waveform;

// One waveform bank of a document (1 "USR", 2 "FL1", 3 "FL2"; 0 for ids
// outside the model's table). A waveform's list position is its slot.
// The bank owns its waveforms, empty slots included.
class XS_WaveBank
{
public:
    explicit XS_WaveBank(int id);
    ~XS_WaveBank();

    XS_WaveBank(const XS_WaveBank&) = delete;
    XS_WaveBank& operator=(const XS_WaveBank&) = delete;

    int id() const { return m_id; }
    // Waveforms with data.
    int count() const;
    // Position of the last waveform with data, or -1.
    int lastIndex() const;

    VectorEx<XS_Waveform*> waves;

private:
    int m_id;
};

// The waveform banks of a document, in the order they were created.
class XS_Waves
{
public:
    // Waveforms by id, found in constant time while many are added at once
    // (a file being read). It stays right while the banks change only
    // through addWave(model, waveform, index).
    class Index
    {
    public:
        explicit Index(const XS_Waves& waves);
        // The first waveform of that id, or null.
        XS_Waveform* lookup(int id) const { return m_waves.value(id); }

    private:
        friend class XS_Waves;
        QHash<int, XS_Waveform*> m_waves;
    };

    XS_Waves();
    ~XS_Waves();

    XS_Waves(const XS_Waves&) = delete;
    XS_Waves& operator=(const XS_Waves&) = delete;

    // Waveforms with data in every bank.
    int count() const;
    // The n-th waveform with data, bank by bank, or null.
    XS_Waveform* getByIndex(int n) const;
    // The first waveform of that id, with data or not, or null.
    XS_Waveform* lookupWave(int id) const;
    XS_WaveBank* getBank(int id) const;
    XS_WaveBank* createBank(int id);
    // Deletes every bank with its waveforms.
    void clear() { m_banks.clear(); }
    // Empties every waveform; the slots stay.
    void deleteData();
    // The id of the first waveform with data of the same name and total
    // size whose id is not excluded, or 0.
    int findSimilar(XS_Waveform* waveform, ints* excluded) const;
    // Adds the waveform to the bank of its id, or merges it into the one
    // of its id. Takes the waveform over in every case: a waveform that is
    // not kept is deleted. False for id 0 or when memory runs out.
    bool addWave(const QString& model, XS_Waveform* waveform);
    // The same for a new waveform (not one the banks hold), with the
    // lookups of the index. Gives the waveform that holds its contents now
    // (itself when it was appended), or null when the banks kept nothing.
    XS_Waveform* addWave(const QString& model, XS_Waveform* waveform, Index& index);
    // The waveforms with data, in the file numbering.
    QList<XS_Waveform*> withData() const;

    const VectorEx<XS_WaveBank*>& banks() const { return m_banks; }

private:
    bool holds(const XS_Waveform* waveform) const;
    // Merges a waveform the banks do not hold into the one found, or
    // appends it to the bank of its id.
    XS_Waveform* file(const QString& model, XS_Waveform* waveform, XS_Waveform* found);

    VectorEx<XS_WaveBank*> m_banks;
};
