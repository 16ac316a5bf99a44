#pragma once

#include "Patch.h"

#include <QList>
#include <QString>

class MidiDevice;

// The banks a data-table bank-set section lists, in row order, each with
// its name and program count.
class BankSet
{
public:
    struct Entry {
        unsigned short bank = 0;
        QString name;
        int programs = 0;
    };

    BankSet() = default;
    BankSet(MidiDevice* device, const QString& section);

    QString section() const { return m_section; }
    int count() const { return int(m_banks.size()); }
    bool isEmpty() const { return m_banks.isEmpty(); }
    const Entry& at(int i) const { return m_banks.at(i); }
    const QList<Entry>& banks() const { return m_banks; }
    int indexOf(unsigned short bank) const;
    bool contains(Patch patch) const;

    // The first patch of the first bank, or an invalid patch.
    Patch firstPatch() const;
    // The patch after p, across banks; invalid after the last. From an
    // invalid patch, the first.
    Patch nextPatch(Patch p) const;
    int totalPatchesCount() const;
    // Position of a patch in the whole set, or -1.
    int indexOfPatch(Patch p) const;
    Patch patchAt(int index) const;

    // Adds a bank at the end (bank sets made from a library's own banks).
    void addBank(unsigned short bank, const QString& name, int programs);

    // Programs of a bank without a program-name section.
    static constexpr int DefaultProgramCount = 128;
    // Programs a bank can hold: one program change number each.
    static constexpr int MaxPrograms = 128;

private:
    QString m_section;
    QList<Entry> m_banks;
};
