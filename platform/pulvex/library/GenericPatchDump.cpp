/*
 * Asks the device for a dump and falls back to a generic one, so only cloning a null source gives
 * null; copyDump fills the clone.
 */
#include "GenericPatchDump.h"
#include "MidiDevice.h"

PatchDump* createPatchDumpFor(MidiDevice* device, int type)
{
    PatchDump* dump = device ? device->createPatchDump(type) : nullptr;
    return dump ? dump : new GenericPatchDump(type);
}

PatchDump* clonePatchDump(const PatchDump* source, MidiDevice* device)
{
    if (!source)
        return nullptr;
    PatchDump* copy = createPatchDumpFor(device, source->type());
    copy->copyDump(source, device);
    return copy;
}
