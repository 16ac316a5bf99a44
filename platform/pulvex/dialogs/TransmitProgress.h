#pragma once

#include "MidiDevice.h"
#include "ProgressDlg.h"

#include <QPointer>

class QWidget;

// Shows the progress of a long transmission: one that takes more than a
// second at the device's pacing (a drum kit over a 5-pin cable takes
// nearly three). The window that owns it installs it on its device; every
// send of a patch then reports to it. A transmission is one patch and is
// never cut inside, so this dialog has no Cancel; a transfer of several
// patches shows its own dialog, with Cancel, and this one stays away then.
class TransmitProgress : public MidiDevice::TransmitMonitor
{
public:
    TransmitProgress(MidiDevice* device, QWidget* window);
    ~TransmitProgress() override;
    TransmitProgress(const TransmitProgress&) = delete;
    TransmitProgress& operator=(const TransmitProgress&) = delete;

    // The dialog of the transmission running now, or null.
    ProgressDlg* dialog() const { return m_dialog; }

    void transmitStarted(int messages, qint64 wireUs) override;
    void messageSent(int sent, int messages) override;
    void transmitFinished() override;

    static constexpr qint64 ShownAboveUs = 1000 * 1000;

private:
    MidiDevice* m_device;
    QPointer<QWidget> m_window;
    QPointer<ProgressDlg> m_dialog;
};
