/*
 * Works out which parts must be silent and keeps their own volumes aside. A change of switches
 * goes through apply(), which sends 0 or the kept volume for the parts affected. Messages in
 * either direction pass through toInstrument() or fromInstrument(), which learn volumes from them
 * and swap the kept volume and 0. Parts found sounding against their switches wait in m_exposed
 * until silenceAgain().
 */
#include "MixParts.h"
#include "MidiDevice.h"
#include "Sysex.h"

#include <QScopedValueRollback>

void MixParts::setCount(int n)
{
    // Parts that remain keep their switches and volumes, but the volume addresses are dropped so
    // that findVolumes() asks for them again.
    m_parts.resize(qMax(0, n));
    m_volumes.clear();
    m_exposed.clear();
}

const MixParts::Part& MixParts::part(int i) const
{
    static const Part none;
    return i >= 0 && i < m_parts.size() ? m_parts.at(i) : none;
}

void MixParts::setSwitches(int i, bool mute, bool solo)
{
    if (i < 0 || i >= m_parts.size() || (m_parts.at(i).mute == mute && m_parts.at(i).solo == solo))
        return;
    m_parts[i].mute = mute;
    m_parts[i].solo = solo;
    apply();
}

void MixParts::cancel()
{
    for (Part& p : m_parts)
        p.mute = p.solo = false;
    apply();
}

void MixParts::apply()
{
    bool anySolo = false;
    for (const Part& p : std::as_const(m_parts))
        anySolo = anySolo || p.solo;
    for (int i = 0; i < m_parts.size(); ++i) {
        Part& p = m_parts[i];
        // One solo changes the turn of the other parts, so all are worked out again. With solo on
        // the second of three parts, the first and third fall silent; a part with both switches on
        // is silent, as mute wins.
        const bool silent = p.mute || (anySolo && !p.solo);
        if (silent == p.silenced)
            continue;
        if (silent) {
            // The instrument still sounds with the part's own volume: the
            // one to give back later.
            if (p.volume < 0 && m_device)
                p.volume = m_device->syncParamRequest(m_device->partVolumeParam(i), 500);
            p.silenced = true;
            send(i, 0);
        } else {
            p.silenced = false;
            // Its volume is wanted again, so silenceAgain() must not send a 0 for it.
            m_exposed.removeAll(i);
            if (p.volume >= 0)
                send(i, p.volume);
        }
    }
}

void MixParts::send(int i, int volume)
{
    if (!m_device)
        return;
    // While this is set toInstrument() changes and learns nothing; otherwise a 0 sent here could
    // be kept as the part's own volume.
    const QScopedValueRollback sending(m_sending, true);
    m_device->setPartVolume(i, volume);
}

// Needs m_device; both callers check it first.
void MixParts::findVolumes()
{
    // The model's addresses, asked once it is built.
    for (int i = int(m_volumes.size()); i < m_parts.size(); ++i)
        m_volumes.append(m_device->partVolumeParam(i));
}

int MixParts::volumeIndex(const Sysex& message, int i) const
{
    const MidiParam& v = m_volumes.at(i);
    // The message covers its address and the data bytes after it: 0x20 bytes at 0x1000 reach
    // 0x101F. One without data still covers its own address.
    if (!v.hasAddress() || v.address() < message.address() || v.address() >= message.address() + unsigned(qMax(1, message.dataSize())))
        return -1;
    return message.getParameterPos(v);
}

std::unique_ptr<Sysex> MixParts::toInstrument(const Sysex& message)
{
    if (m_sending || !m_device || (message.kind() != Sysex::BulkDump && message.kind() != Sysex::ParameterChange))
        return nullptr;
    findVolumes();
    std::unique_ptr<Sysex> out;
    for (int i = 0; i < m_parts.size(); ++i) {
        const int at = volumeIndex(message, i);
        if (at < 0)
            continue;
        Part& p = m_parts[i];
        // Kept even while the part is silenced: a volume of 100 is remembered here and goes out as
        // 0.
        p.volume = message.dataAt(at);
        if (p.silenced && p.volume != 0) {
            // Cloned at the first volume to change; later parts in the same message share the
            // copy.
            if (!out)
                out.reset(message.clone());
            out->setDataAt(at, 0);
        }
    }
    return out;
}

void MixParts::fromInstrument(Sysex& message)
{
    if (!m_device || (message.kind() != Sysex::BulkDump && message.kind() != Sysex::ParameterChange))
        return;
    findVolumes();
    for (int i = 0; i < m_parts.size(); ++i) {
        const int at = volumeIndex(message, i);
        if (at < 0)
            continue;
        Part& p = m_parts[i];
        const int held = message.dataAt(at);
        // A 0 from a silenced part is the one sent here, so the kept volume replaces it. Anything
        // else is news: with 100 kept, a held 0 is turned into 100, while a held 80 becomes the
        // kept volume and marks the part as exposed.
        if (!p.silenced || held != 0) {
            p.volume = held;
            if (p.silenced && !m_exposed.contains(i))
                m_exposed.append(i);
        } else if (p.volume >= 0) {
            message.setDataAt(at, p.volume);
        }
    }
}

void MixParts::silenceAgain()
{
    // The list is emptied before sending, so a part exposed meanwhile goes into a new list and not
    // the one being walked.
    const QList<int> exposed = std::exchange(m_exposed, {});
    for (int i : exposed)
        if (isSilenced(i))
            send(i, 0);
}
