#pragma once

#include <QDialog>

class MidiDevice;
class QAbstractButton;

// An on-screen keyboard of four octaves that plays the instrument on its
// receive channel, for trying a sound without reaching for the keys.
class KeyboardDlg : public QDialog
{
    Q_OBJECT

public:
    explicit KeyboardDlg(MidiDevice* device, QWidget* parent = nullptr);

    static constexpr int FirstNote = 36;
    static constexpr int Notes = 48;
    QAbstractButton* key(int note) const;

private:
    void play(int note, bool on);

    MidiDevice* m_device;
    QList<QAbstractButton*> m_keys;
};
