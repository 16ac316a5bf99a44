#pragma once

#include "MidiParam.h"

#include <QList>
#include <memory>

class MidiDevice;
class Sysex;

// The parts of the instrument's mix as an editor plays them with mute and
// solo. A silenced part (muted, or left out by another part's solo) holds
// volume 0 on the instrument while its own volume is kept here: every
// message to the instrument carries 0 for it, and the volume it carried is
// kept; every message from the instrument carries the kept volume. So the
// 0 reaches no copy, paste, swap, file or panel, the switches stay with
// their part whatever settings the part is given, and a volume given to a
// silenced part sounds when the part may sound again.
class MixParts
{
public:
    struct Part {
        int volume = -1;  // the part's own volume, -1 while unknown
        bool mute = false;
        bool solo = false;
        bool silenced = false;
    };

    explicit MixParts(MidiDevice* device) : m_device(device) {}

    void setCount(int n);
    int count() const { return int(m_parts.size()); }
    // Part i; an empty record for a part the mix does not have.
    const Part& part(int i) const;
    bool isSilenced(int i) const { return part(i).silenced; }

    // Sets a part's switches and silences, or gives their volumes back to,
    // the parts whose turn changes.
    void setSwitches(int i, bool mute, bool solo);
    // Every switch off: every silenced part gets its volume back.
    void cancel();

    // For a message to the instrument: a copy to send in its place, with 0
    // for the silenced parts it holds the volumes of; null when it goes as
    // it is.
    std::unique_ptr<Sysex> toInstrument(const Sysex& message);
    // For a message from the instrument: the kept volumes put in for the
    // silenced parts. A silenced part that the instrument gives a volume
    // of its own (a reset, its own panel) keeps that one and is silenced
    // again by silenceAgain().
    void fromInstrument(Sysex& message);
    void silenceAgain();
    // Whether the message being sent is one of the switches' own volumes.
    bool isSending() const { return m_sending; }

private:
    void apply();
    void send(int i, int volume);
    void findVolumes();
    // The data index of part i's volume in a message, or -1.
    int volumeIndex(const Sysex& message, int i) const;

    MidiDevice* m_device;
    QList<Part> m_parts;
    QList<MidiParam> m_volumes;
    QList<int> m_exposed;
    bool m_sending = false;
};
