#pragma once

#include "Patch.h"

// The voice copier's choices for one copy: the source voice, what to copy
// and the destination part (0-3 in a performance, 0-15 in the mix). Kept
// between runs in the profile section "VoiceCopier".
struct VoiceCopierInfo
{
    VoiceCopierInfo();

    // Writes the seven keys of the record.
    void toRegistry() const;
    // Fills the record from the profile; defaultVoice stands for a voice
    // never stored.
    void fromRegistry(Patch defaultVoice);

    Patch voice;
    // The voice's part settings, and the part's insertion switch.
    bool copyVoice = true;
    // The voice's name and category (performances only).
    bool copyName = true;
    // Reverb and chorus.
    bool copyFx = true;
    bool copyArp = true;
    // Insertion effects A and B; with copyVoice also the A/D input bit.
    bool copyInsFx = true;
    int part = 0;

    static constexpr const char* Section = "VoiceCopier";
};
