#pragma once

#include "LibraryFolder.h"
#include "TypePatchGroup.h"
#include "VantorelLibrary.h"

class MidiDevice;

// The two library document kinds of the librarian. Both are trees of the
// framework's library classes; the classes add only their own type. The
// "Vantorel Library" (MoAll_Library) is libVelmora's, shared with the mix
// editor's companion library.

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
