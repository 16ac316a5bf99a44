#pragma once

#include <QDialog>

class MidiDevice;
class QAbstractButton;

// An on-screen keyboard of four octaves that plays the instrument, for
// trying a sound without reaching for the keys: on the channel its window
// chose, else on the device's receive channel.
class KeyboardDlg : public QDialog
{
    Q_OBJECT

public:
    explicit KeyboardDlg(MidiDevice* device, QWidget* parent = nullptr);

    static constexpr int FirstNote = 36;
    static constexpr int Notes = 48;
    QAbstractButton* key(int note) const;
    // The channel the keys play on; -1: the device's receive channel.
    void setChannel(int channel) { m_channel = channel; }
    int channel() const { return m_channel; }

private:
    void play(int note, bool on);

    MidiDevice* m_device;
    QList<QAbstractButton*> m_keys;
    int m_channel = -1;
};
