/*
 * Opens an input and an output port by name and lends them to the device as a pair: if either
 * fails, both are dropped. The manager owns the ports while the device gets bare pointers, so
 * close() takes them from the device before destroying them. The names chosen last go to the
 * profile and come back through openFromProfile(), which ends in the same open().
 */
#include "MidiPortManager.h"
#include "MidiDevice.h"
#include "Profile.h"
#include "TransmitPacing.h"

const QString MidiPortManager::ProfileSection = QStringLiteral("MIDI");

MidiPortManager::MidiPortManager(MidiDevice* device, MidiBackend* backend) : m_device(device), m_backend(backend) {}

MidiPortManager::~MidiPortManager()
{
    close();
}

QStringList MidiPortManager::inputNames() const
{
    return m_backend && m_backend->isAvailable() ? m_backend->inputNames() : QStringList();
}

QStringList MidiPortManager::outputNames() const
{
    return m_backend && m_backend->isAvailable() ? m_backend->outputNames() : QStringList();
}

bool MidiPortManager::open(const QString& inputName, const QString& outputName)
{
    // The old pair goes first, while the device can still be told to let go of it.
    close();
    m_inName = inputName;
    m_outName = outputName;
    m_error.clear();
    if (!m_backend || !m_backend->isAvailable()) {
        m_error = m_backend ? QStringLiteral("No MIDI system: %1").arg(m_backend->errorString()) : QStringLiteral("No MIDI system");
    } else if (inputName.isEmpty() || outputName.isEmpty()) {
        m_error = QStringLiteral("No MIDI ports chosen");
    } else {
        m_in = m_backend->openInput(inputName);
        m_out = m_backend->openOutput(outputName);
        // When both ports fail, the output's reason is the one reported.
        if (!m_out->isOpen())
            m_error = m_out->errorString();
        else if (!m_in->isOpen())
            m_error = m_in->errorString();
        if (!m_error.isEmpty()) {
            m_in.reset();
            m_out.reset();
        }
    }
    if (m_device) {
        // Runs after a failure too: both pointers are then null, and the reason follows them.
        m_device->setPorts(m_in.get(), m_out.get());
        if (!m_error.isEmpty())
            m_device->setConnectionError(m_error);
    }
    return m_error.isEmpty();
}

void MidiPortManager::close()
{
    // Only a device that still holds this very pair is told; ports it was given from elsewhere
    // stay. With no port here the test stops early, as null would match null.
    if (m_device && (m_in || m_out) && m_device->inPort() == m_in.get() && m_device->outPort() == m_out.get())
        m_device->setPorts(nullptr, nullptr);
    m_in.reset();
    m_out.reset();
}

bool MidiPortManager::isOpen() const
{
    return m_in && m_out && m_in->isOpen() && m_out->isOpen();
}

void MidiPortManager::saveToProfile() const
{
    writeProfileString(ProfileSection, QStringLiteral("InPort"), m_inName);
    writeProfileString(ProfileSection, QStringLiteral("OutPort"), m_outName);
}

bool MidiPortManager::openFromProfile()
{
    // Pacing is set first, so it is in place when open() hands over the ports.
    if (m_device)
        m_device->setPacing(TransmitPacing::fromProfile());
    return open(readProfileString(ProfileSection, QStringLiteral("InPort")), readProfileString(ProfileSection, QStringLiteral("OutPort")));
}
