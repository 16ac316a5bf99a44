#pragma once

#include "MidiMessage.h"
#include "Patch.h"

class MidiParam;
class Panel;
class Sysex;

// Something that wants to hear what the device receives: the editor
// windows, the librarian's views.
class MidiClient
{
public:
    virtual ~MidiClient() = default;
    virtual void OnSysex(Sysex* message, MidiSource source) { (void)message; (void)source; }
    virtual void OnPatchChange(Patch patch, MidiSource source) { (void)patch; (void)source; }
    virtual void OnMidiMessage(const MidiMessage& message, MidiSource source) { (void)message; (void)source; }
    // The device sent a parameter change, or read a parameter with a
    // request: the value the instrument now holds.
    virtual void OnParameterValue(const MidiParam& param, int value) { (void)param; (void)value; }
    // Called when a panel of this client has been built from its layout
    // section, before its table-backed controls take their item texts.
    virtual void OnLoadPanel(Panel* panel) { (void)panel; }
};
