#pragma once

#include "PatchDump.h"

// A patch of a type the device makes no dump class for (or of a library
// without a device): its messages as they are, with the type it was given.
class GenericPatchDump : public PatchDump
{
public:
    explicit GenericPatchDump(int type) : m_type(type) {}
    bool init() override
    {
        clear();
        return true;
    }
    void buildInit(const QString&) override {}
    int type() const override { return m_type; }

private:
    int m_type;
};

// A new, empty dump of a type: the device's own class, else a generic one.
PatchDump* createPatchDumpFor(MidiDevice* device, int type);
// A copy of a dump (messages, name) made by the device.
PatchDump* clonePatchDump(const PatchDump* source, MidiDevice* device);
