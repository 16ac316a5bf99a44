#pragma once

#include "LibraryFolder.h"

class MidiDevice;

// The folders of a "Vantorel Library": the instrument's user memory bank
// by bank. They add nothing to the framework's folder but their kind.
class SonavelLibrary : public LibraryFolder
{
    Q_OBJECT
public:
    using LibraryFolder::LibraryFolder;
};

class ScenaraLibrary : public LibraryFolder
{
    Q_OBJECT
public:
    using LibraryFolder::LibraryFolder;
};

class RegaltLibrary : public LibraryFolder
{
    Q_OBJECT
public:
    using LibraryFolder::LibraryFolder;
};

// A "Vantorel Library" (files "*.all"): the folders "Voices" (the banks of
// "VOICES_USER", then those of "DRUMS_USER"), "Performances" ("PERFORMANCES")
// and "Masters" ("MASTERS"), each bank a group of empty slots. The librarian
// keeps its documents of this kind, the mix editor the companion library of
// a mix file; both build it here, so the files fit either program.
class MoAll_Library : public LibraryFolder
{
    Q_OBJECT

public:
    explicit MoAll_Library(MidiDevice* device);
    ~MoAll_Library() override;

    static constexpr const char* DocumentName = "Vantorel Library";
    static constexpr const char* FileKind = "Vantorel Library Files";
    static constexpr const char* Extension = "all";
};
