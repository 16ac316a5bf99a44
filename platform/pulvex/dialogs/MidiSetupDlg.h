#pragma once

#include "Dialog.h"

class MidiDevice;
class QComboBox;
class QLabel;
class QSpinBox;

// Chooses the device's MIDI input and output ports and the link to the
// instrument (how fast messages may follow each other). Accepting opens the
// ports and keeps their names and the link in the profile; a port that
// cannot be opened leaves the device not connected, with the reason shown.
class MidiSetupDlg : public Dialog
{
    Q_OBJECT

public:
    explicit MidiSetupDlg(MidiDevice* device, QWidget* parent = nullptr);

    QComboBox* inputBox() const { return m_in; }
    QComboBox* outputBox() const { return m_out; }
    // The link: "MIDI cable (31,250 baud)", "USB, full speed" or "Delay
    // between messages", the last with its milliseconds.
    QComboBox* linkBox() const { return m_link; }
    QSpinBox* delayBox() const { return m_delay; }
    void accept() override;

private:
    MidiDevice* m_device;
    QComboBox* m_in;
    QComboBox* m_out;
    QComboBox* m_link;
    QSpinBox* m_delay;
    QLabel* m_state;
};
