/*
 * Turns a named bank-set section into child bank groups, one appended per entry, so calling
 * addBankSet again adds further groups after them.
 */
#include "LibraryFolder.h"
#include "PatchGroup.h"

LibraryFolder::LibraryFolder(MidiDevice* device, const QString& name) : Library(device, name) {}

LibraryFolder::~LibraryFolder() = default;

int LibraryFolder::addBankSet(const QString& section)
{
    const BankSet set(m_device, section);
    for (const BankSet::Entry& e : set.banks())
        appendChild(new PatchGroup(m_device, e.name, e.bank, e.programs));
    return set.count();
}
