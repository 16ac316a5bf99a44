#pragma once

#include "Library.h"

// A folder of a library tree: bank groups of whole bank sets, type groups
// and further folders.
class LibraryFolder : public Library
{
    Q_OBJECT

public:
    LibraryFolder(MidiDevice* device, const QString& name);
    ~LibraryFolder() override;

    // Appends one bank group per bank of a bank-set section of the device's
    // data table, in the section's order, each with one empty slot per
    // program of the bank. Gives the number of groups added.
    int addBankSet(const QString& section);
};
