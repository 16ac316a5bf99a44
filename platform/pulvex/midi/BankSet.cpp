/*
 * Builds a list of banks from the two-field rows of a device table and treats their programs as
 * one long run, bank after bank. Positions and steps are worked out from the program counts on
 * each call, so addBank() has nothing else to update. A bank with no programs stays in the list,
 * but walks and positions pass over it.
 */
#include "BankSet.h"
#include "MidiDevice.h"

// A null device or a section without a table leaves the set empty, with only its section name
// kept.
BankSet::BankSet(MidiDevice* device, const QString& section) : m_section(section)
{
    const DeviceTable* table = device ? device->getTable(section) : nullptr;
    if (!table)
        return;
    for (int i = 0; i < table->count(); ++i) {
        const DeviceTable::Row& row = table->row(i);
        if (row.fields.size() != 2)
            continue;
        Entry e;
        e.bank = Bank(row.fields.at(0), row.fields.at(1)).value();
        e.name = row.text;
        // Whatever a table's Total says.
        e.programs = qBound(0, device->programCount(e.name), MaxPrograms);
        m_banks.append(e);
    }
}

int BankSet::indexOf(unsigned short bank) const
{
    for (int i = 0; i < m_banks.size(); ++i)
        if (m_banks.at(i).bank == bank)
            return i;
    return -1;
}

bool BankSet::contains(Patch patch) const
{
    const int b = indexOf(patch.bank());
    return patch.isValid() && b >= 0 && patch.program() < m_banks.at(b).programs;
}

Patch BankSet::firstPatch() const
{
    for (const Entry& e : m_banks)
        if (e.programs > 0)
            return Patch(e.bank, 0);
    return Patch();
}

Patch BankSet::nextPatch(Patch p) const
{
    // A walk starts from no patch.
    if (!p.isValid())
        return firstPatch();
    int b = indexOf(p.bank());
    if (b < 0 || !p.isValid())
        return Patch();
    // In a bank of 128 programs, program 127 fails this test (128 < 128), so the walk goes on to
    // program 0 of the next bank that has programs.
    if (p.program() + 1 < m_banks.at(b).programs)
        return Patch(p.bank(), p.program() + 1);
    for (++b; b < m_banks.size(); ++b)
        if (m_banks.at(b).programs > 0)
            return Patch(m_banks.at(b).bank, 0);
    return Patch();
}

int BankSet::totalPatchesCount() const
{
    int n = 0;
    for (const Entry& e : m_banks)
        n += e.programs;
    return n;
}

int BankSet::indexOfPatch(Patch p) const
{
    int n = 0;
    for (const Entry& e : m_banks) {
        if (e.bank == p.bank() && p.isValid() && p.program() < e.programs)
            return n + p.program();
        n += e.programs;
    }
    return -1;
}

// Undoes indexOfPatch(): with banks of 128 and 64 programs, index 133 loses 128 at the first bank
// and gives program 5 of the second.
Patch BankSet::patchAt(int index) const
{
    if (index < 0)
        return Patch();
    for (const Entry& e : m_banks) {
        if (index < e.programs)
            return Patch(e.bank, index);
        index -= e.programs;
    }
    return Patch();
}

void BankSet::addBank(unsigned short bank, const QString& name, int programs)
{
    Entry e;
    e.bank = bank;
    e.name = name;
    e.programs = qBound(0, programs, MaxPrograms);
    m_banks.append(e);
}
