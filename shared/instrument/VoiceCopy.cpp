// The voice copier's copy: a received voice or drum kit turned into the
// parameter changes that give one part of the performance or of the mix the
// voice's settings. A fixed list of single changes, in the order the
// instrument takes them.
#include "BulkDump.h"
#include "Motif.h"
#include "VoiceCopierInfo.h"

namespace {

// The source blocks of a normal voice (at 0x40....) or a drum kit (0x46....).
struct SourceBlocks {
    Sysex* name = nullptr;
    Sysex* common = nullptr;
    Sysex* reverb = nullptr;
    Sysex* chorus = nullptr;
    Sysex* insertionA = nullptr;
    Sysex* insertionB = nullptr;
};

// Finds the six blocks; false when one is missing or too short for the
// bytes the copy reads from it (a garbled or foreign reply).
bool findSourceBlocks(const BulkDump* dump, bool drum, SourceBlocks& s)
{
    if (!dump)
        return false;
    const unsigned int base = drum ? 0x460000 : 0x400000;
    struct Lookup {
        Sysex** block;
        unsigned int offset;
        int bytesRead;
    };
    const Lookup lookups[] = {
        {&s.name, 0x7000, drum ? 0x4A : 0x4B},
        {&s.common, 0x0000, drum ? 6 : 13},
        {&s.reverb, 0x0100, 0x24},
        {&s.chorus, 0x0200, 0x25},
        {&s.insertionA, 0x0300, 0x22},
        {&s.insertionB, 0x0400, 0x22},
    };
    for (const Lookup& l : lookups) {
        Sysex* m = dump->getSysex(base + l.offset);
        if (!m || !m->isBulkDump() || m->dataSize() < l.bytesRead)
            return false;
        *l.block = m;
    }
    return true;
}

class PartCopy
{
public:
    PartCopy(Motif* device, const SourceBlocks& source, const VoiceCopierInfo& info, int copyTarget, bool drum)
        : m_device(device), m_src(source), m_info(info), m_drum(drum)
    {
        const bool performance = copyTarget == 1;
        m_common = performance ? 0x300000 : 0x360000;
        m_part = (performance ? 0x310000 : 0x370000) + unsigned(info.part) * 0x100;
    }

    void nameGroup()
    {
        for (unsigned int o = 0; o <= 0x09; ++o)
            send(m_common + o, 1, byte(m_src.name, o));
        send(m_common + 0x0C, 1, byte(m_src.name, 0x0C));
        send(m_common + 0x0D, 1, byte(m_src.name, 0x0D));
    }

    void voiceGroup()
    {
        const Sysex* name = m_src.name;
        const Sysex* common = m_src.common;
        const unsigned int c = m_common;
        send(c + 0x34, 1, byte(name, 0x34));
        send(c + 0x35, 1, 64);
        // The performance's own offsets go to their centre.
        for (unsigned int o = 0x37; o <= 0x3D; ++o)
            send(c + o, 1, 64);
        for (unsigned int o = 0x47; o <= 0x51; ++o)
            send(c + o, 1, 64);
        for (unsigned int o = 0x40; o <= 0x44; ++o)
            send(c + o, 1, 64);
        for (unsigned int o : {0x3Eu, 0x3Fu, 0x45u, 0x46u})
            send(c + o, 1, byte(name, o));
        send(c + 0x52, 1, 127);
        send(c + 0x53, 1, 64);
        send(c + 0x54, 1, 1);
        send(c + 0x55, 1, 127);
        send(c + 0x56, 1, 127);
        // One bit per part, written whole: only the destination part keeps
        // its insertion effect; 0x80000 is the A/D input's.
        send(c + 0x60, 4, int((1u << m_info.part) | (m_info.copyInsFx ? 0x80000u : 0u)));
        for (unsigned int o : {0x00u, 0x04u, 0x08u, 0x0Cu, 0x10u})
            send(c + 0x1000 + o, 1, 64);

        const unsigned int p = m_part;
        send(p + 0x00, 1, m_info.voice.msb());
        send(p + 0x01, 1, m_info.voice.lsb());
        send(p + 0x02, 1, m_info.voice.program());
        send(p + 0x04, 1, m_drum ? 1 : byte(common, 3));
        send(p + 0x05, 1, 1);
        send(p + 0x06, 1, 127);
        send(p + 0x07, 1, 0);
        send(p + 0x08, 1, 127);
        send(p + 0x09, 1, byte(common, m_drum ? 2 : 5));
        send(p + 0x0A, 1, byte(common, m_drum ? 3 : 6));
        send(p + 0x0B, 1, 64);
        send(p + 0x0C, 1, 64);
        send(p + 0x0D, 1, 127);
        send(p + 0x0E, 1, byte(name, 0x35));
        send(p + 0x12, 1, byte(common, m_drum ? 4 : 11));
        send(p + 0x13, 1, byte(common, m_drum ? 5 : 12));
        send(p + 0x15, 1, 127);
        send(p + 0x16, 1, 64);
        send(p + 0x17, 1, byte(name, 0x47));
        send(p + 0x18, 1, byte(name, 0x48));
        send(p + 0x1A, 1, m_drum ? 0 : byte(common, 8));
        send(p + 0x1B, 1, m_drum ? 0 : byte(common, 9));
        send(p + 0x1C, 1, m_drum ? 0 : byte(common, 7));
        send(p + 0x1E, 1, 0);
        // Bit 1 follows the voice's arpeggio switch; use, control change,
        // aftertouch and pitch bend are always on.
        send(p + 0x1F, 1, (byte(name, 0x16) * 2) | 0x7D);
        send(p + 0x20, 1, 127);
        send(p + 0x21, 1, 127);
        send(p + 0x24, 1, 1);
        send(p + 0x22, 1, byte(name, 0x38));
        send(p + 0x23, 1, byte(name, 0x49));
        send(p + 0x25, 1, byte(name, 0x37));
        send(p + 0x26, 1, m_drum ? 64 : byte(name, 0x4A));
        send(p + 0x27, 1, 64);
        send(p + 0x28, 1, byte(name, 0x39));
        send(p + 0x2A, 1, byte(name, 0x3A));
        send(p + 0x2B, 1, byte(name, 0x3B));
        send(p + 0x2C, 1, byte(name, 0x3D));
        send(p + 0x2E, 2, 54);
        send(p + 0x30, 1, 64);
        send(p + 0x32, 2, 141);
        send(p + 0x34, 1, 64);
        send(p + 0x35, 1, 0);
        send(p + 0x36, 2, 231);
        send(p + 0x38, 1, 64);
    }

    void arpeggioGroup()
    {
        const Sysex* name = m_src.name;
        send(m_common + 0x11, 1, 0);
        send(m_common + 0x12, 1, 0);
        send(m_common + 0x14, 2, pair(name, 0x14));
        for (unsigned int o = 0x16; o <= 0x21; ++o)
            send(m_common + o, 1, byte(name, o));
        for (unsigned int o = 0x22; o <= 0x32; o += 2)
            send(m_common + o, 2, pair(name, o));
    }

    void effectsGroup()
    {
        const unsigned int reverb = m_common + 0x100, chorus = m_common + 0x200;
        for (unsigned int o = 0; o <= 0x20; o += 2)
            send(reverb + o, 2, pair(m_src.reverb, o));
        for (unsigned int o : {0x22u, 0x23u})
            send(reverb + o, 1, byte(m_src.reverb, o));
        for (unsigned int o = 0; o <= 0x20; o += 2)
            send(chorus + o, 2, pair(m_src.chorus, o));
        for (unsigned int o : {0x22u, 0x23u, 0x24u})
            send(chorus + o, 1, byte(m_src.chorus, o));
    }

    void insertionGroup()
    {
        for (unsigned int o = 0; o <= 0x20; o += 2)
            send(m_common + 0x300 + o, 2, pair(m_src.insertionA, o));
        for (unsigned int o = 0; o <= 0x20; o += 2)
            send(m_common + 0x400 + o, 2, pair(m_src.insertionB, o));
    }

private:
    static int byte(const Sysex* block, unsigned int offset) { return block->dataAt(int(offset)); }
    // Two source bytes as one value; the framework sends it back as the
    // same two 7-bit bytes.
    static int pair(const Sysex* block, unsigned int offset) { return (byte(block, offset) << 7) + byte(block, offset + 1); }

    void send(unsigned int address, int size, int value) { m_device->paramChange(MidiParam(address, size, false, false), value); }

    Motif* m_device;
    const SourceBlocks& m_src;
    const VoiceCopierInfo& m_info;
    bool m_drum;
    unsigned int m_common = 0;
    unsigned int m_part = 0;
};

void copyIntoPart(Motif* device, const BulkDump* dump, const VoiceCopierInfo& info, int copyTarget, bool drum)
{
    // A part the target lacks would write into a block that is no part.
    const int parts = copyTarget == 1 ? 4 : 16;
    SourceBlocks source;
    if (!findSourceBlocks(dump, drum, source) || info.part < 0 || info.part >= parts)
        return;
    PartCopy copy(device, source, info, copyTarget, drum);
    if (copyTarget == 1 && info.copyName)
        copy.nameGroup();
    if (info.copyVoice)
        copy.voiceGroup();
    if (info.copyArp)
        copy.arpeggioGroup();
    if (info.copyFx)
        copy.effectsGroup();
    // Only the ES performances and multis hold insertion effects of their
    // own; the MO's edit buffers have no block at those addresses.
    const BulkDump& target = copyTarget == 1 ? static_cast<const BulkDump&>(device->performanceInit())
                                             : static_cast<const BulkDump&>(device->mixInit());
    const unsigned int common = copyTarget == 1 ? 0x300000 : 0x360000;
    if (info.copyInsFx && target.getSysex(common + 0x300) && target.getSysex(common + 0x400))
        copy.insertionGroup();
}

} // namespace

void Motif::CopyVoiceES(BulkDump* voiceDump, VoiceCopierInfo* info, int copyTarget)
{
    if (!info)
        return;
    if (isDrumBank(info->voice.bank())) {
        CopyDrumES(voiceDump, info, copyTarget);
        return;
    }
    copyIntoPart(this, voiceDump, *info, copyTarget, false);
}

void Motif::CopyDrumES(BulkDump* drumDump, VoiceCopierInfo* info, int copyTarget)
{
    if (!info)
        return;
    if (isVoiceBank(info->voice.bank())) {
        CopyVoiceES(drumDump, info, copyTarget);
        return;
    }
    copyIntoPart(this, drumDump, *info, copyTarget, true);
}
