#pragma once

#include "Dialog.h"

class MidiDevice;
class QComboBox;
class QLabel;

// Chooses the device's MIDI input and output ports. Accepting opens them
// and keeps their names in the profile; a port that cannot be opened
// leaves the device not connected, with the reason shown.
class MidiSetupDlg : public Dialog
{
    Q_OBJECT

public:
    explicit MidiSetupDlg(MidiDevice* device, QWidget* parent = nullptr);

    QComboBox* inputBox() const { return m_in; }
    QComboBox* outputBox() const { return m_out; }
    void accept() override;

private:
    MidiDevice* m_device;
    QComboBox* m_in;
    QComboBox* m_out;
    QLabel* m_state;
};
