/*
 * Registers itself as the device's transmit monitor and shows a progress dialog while a long
 * transmission runs.
 */
#include "TransmitProgress.h"
#include "ProgressDlg.h"

TransmitProgress::TransmitProgress(MidiDevice* device, QWidget* window) : m_device(device), m_window(window)
{
    if (m_device)
        m_device->setTransmitMonitor(this);
}

TransmitProgress::~TransmitProgress()
{
    delete m_dialog;
    // Another monitor may have been installed since; that one stays.
    if (m_device && m_device->transmitMonitor() == this)
        m_device->setTransmitMonitor(nullptr);
}

void TransmitProgress::transmitStarted(int messages, qint64 wireUs)
{
    // Exactly one second still shows nothing.
    if (wireUs <= ShownAboveUs || ProgressDlg::openCount() > 0)
        return;
    m_dialog = new ProgressDlg(QStringLiteral("Transmit"), messages, m_window, false);
    m_dialog->message(QStringLiteral("Sending to the instrument (%1 s)...").arg(double(wireUs) / 1e6, 0, 'f', 1));
}

void TransmitProgress::messageSent(int sent, int)
{
    if (m_dialog)
        m_dialog->setPosition(sent);
}

void TransmitProgress::transmitFinished()
{
    // The QPointer turns null here, so a later messageSent() does nothing.
    delete m_dialog;
}
