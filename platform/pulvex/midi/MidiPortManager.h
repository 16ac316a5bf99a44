#pragma once

#include "MidiBackend.h"

#include <QString>
#include <QStringList>
#include <memory>

class MidiDevice;

// The device's ports on a MIDI system: lists them, opens a pair by name,
// keeps the chosen names in the profile and opens them again at start.
// A port that is missing or fails leaves the device not connected, with the
// reason in its connectionError(); nothing else happens.
class MidiPortManager
{
public:
    // Neither is owned; both must outlive the manager.
    MidiPortManager(MidiDevice* device, MidiBackend* backend);
    ~MidiPortManager();

    MidiBackend* backend() const { return m_backend; }
    QStringList inputNames() const;
    QStringList outputNames() const;

    // Opens both ports and hands them to the device; true when both opened.
    bool open(const QString& inputName, const QString& outputName);
    // Takes the ports away from the device and closes them.
    void close();
    bool isOpen() const;

    // The names asked for last (even when they failed to open).
    QString inputName() const { return m_inName; }
    QString outputName() const { return m_outName; }
    QString errorString() const { return m_error; }

    // Profile section "MIDI", keys "InPort" and "OutPort".
    void saveToProfile() const;
    // Gives the device the link kept in the profile (TransmitPacing) and
    // opens the ports named there; false (device not connected, with the
    // reason) when none are named or they cannot be opened.
    bool openFromProfile();

    static const QString ProfileSection;

private:
    MidiDevice* m_device;
    MidiBackend* m_backend;
    std::unique_ptr<MidiInPort> m_in;
    std::unique_ptr<MidiOutPort> m_out;
    QString m_inName;
    QString m_outName;
    QString m_error;
};
