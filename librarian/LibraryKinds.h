#pragma once

#include "LibraryFolder.h"
#include "TypePatchGroup.h"

class MidiDevice;

// The two library document kinds of the librarian. Both are trees of the
// framework's library classes; the classes add only their own type.

// A "Vantorel Library": the instrument's user memory bank by bank.
class MoAll_Library : public LibraryFolder
{
    Q_OBJECT

public:
    explicit MoAll_Library(MidiDevice* device);
};

// The folders of a "Vantorel Library".
class SonavelLibrary : public LibraryFolder
{
    Q_OBJECT

public:
    SonavelLibrary(MidiDevice* device, const QString& name) : LibraryFolder(device, name) {}
};

class ScenaraLibrary : public LibraryFolder
{
    Q_OBJECT

public:
    ScenaraLibrary(MidiDevice* device, const QString& name) : LibraryFolder(device, name) {}
};

class RegaltLibrary : public LibraryFolder
{
    Q_OBJECT

public:
    RegaltLibrary(MidiDevice* device, const QString& name) : LibraryFolder(device, name) {}
};

// A "Voice Library": free-length lists of normal voices and drum kits.
class ZiDLib_Library : public LibraryFolder
{
    Q_OBJECT

public:
    // The root with its two empty lists.
    explicit ZiDLib_Library(MidiDevice* device);
};

// The normal-voice list of a "Voice Library". Older files stored the group
// as "Voices".
class NormalVoiceGroup : public TypePatchGroup
{
    Q_OBJECT

public:
    NormalVoiceGroup(MidiDevice* device, const QString& name);
    void onLoadName() override;
};
