/*
 * Builds a row of push buttons, one per semitone, and turns each press and release into a short
 * MIDI message through play(). The buttons are stored in note order, which lets key() find one by
 * plain subtraction.
 */
#include "KeyboardDlg.h"
#include "MidiDevice.h"

#include <QHBoxLayout>
#include <QPushButton>

KeyboardDlg::KeyboardDlg(MidiDevice* device, QWidget* parent) : QDialog(parent), m_device(device)
{
    setWindowTitle(QStringLiteral("Keyboard"));
    setWindowFlag(Qt::Tool);
    auto* row = new QHBoxLayout(this);
    row->setSpacing(1);
    // Indexed by note % 12 with C at 0: note 61 gives 1, a black key.
    static const bool black[12] = {false, true, false, true, false, false, true, false, true, false, true, false};
    for (int i = 0; i < Notes; ++i) {
        const int note = FirstNote + i;
        auto* key = new QPushButton;
        key->setFixedSize(16, black[note % 12] ? 48 : 72);
        key->setStyleSheet(black[note % 12] ? QStringLiteral("background: #202020") : QStringLiteral("background: white"));
        key->setToolTip(QStringLiteral("Note %1").arg(note));
        row->addWidget(key, 0, black[note % 12] ? Qt::AlignTop : Qt::AlignBottom);
        connect(key, &QPushButton::pressed, this, [this, note] { play(note, true); });
        connect(key, &QPushButton::released, this, [this, note] { play(note, false); });
        m_keys.append(key);
    }
}

QAbstractButton* KeyboardDlg::key(int note) const
{
    // Note 36 gives index 0 and note 83 index 47; notes outside that range give null.
    const int i = note - FirstNote;
    return i >= 0 && i < m_keys.size() ? m_keys.at(i) : nullptr;
}

void KeyboardDlg::play(int note, bool on)
{
    // A release is sent as a note-on with velocity 0, which MIDI receivers take as a note-off.
    if (m_device)
        m_device->sendShort(MidiMessage::noteOn(m_channel >= 0 ? m_channel : m_device->rcvChannel(), note, on ? 100 : 0));
}
