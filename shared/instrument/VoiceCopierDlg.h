#pragma once

#include "Dialog.h"
#include "MidiPatchEdit.h"
#include "VoiceCopierInfo.h"

#include <QCheckBox>
#include <QComboBox>

class MidiDevice;

// The modal "Voice Copier" dialog: the source voice (normal voices and drum
// kits of the bank set "VOICES"), the destination part and what to copy.
// It starts from the choices kept in the profile and stores them back when
// the user accepts. copyTarget 1 copies into a performance (4 parts), any
// other value into the mix (16 parts); 3 also hides the name switch, which
// only a performance copy uses.
class VoiceCopierDlg : public Dialog
{
    Q_OBJECT

public:
    VoiceCopierDlg(int copyTarget, MidiDevice* device, QWidget* parent = nullptr);
    ~VoiceCopierDlg() override;

    void accept() override;

    const VoiceCopierInfo& info() const { return m_info; }
    int copyTarget() const { return m_copyTarget; }
    int partCount() const { return m_copyTarget == 1 ? 4 : 16; }

    MidiPatchEdit* voiceSelector() { return &m_voice; }
    QCheckBox* nameBox() { return &m_nameBox; }
    QCheckBox* voiceBox() { return &m_voiceBox; }
    QCheckBox* effectsBox() { return &m_effectsBox; }
    QCheckBox* insertionBox() { return &m_insertionBox; }
    QCheckBox* arpeggioBox() { return &m_arpeggioBox; }
    QComboBox* partList() { return &m_partList; }

private:
    void loadChoices();

    VoiceCopierInfo m_info;
    int m_copyTarget;
    MidiDevice* m_device;
    MidiPatchEdit m_voice;
    QCheckBox m_nameBox;
    QCheckBox m_voiceBox;
    QCheckBox m_effectsBox;
    QCheckBox m_insertionBox;
    QCheckBox m_arpeggioBox;
    QComboBox m_partList;
};

// Runs the voice copier dialog; true when the user accepted, and then info
// holds the choices. Cancelled, info and the profile stay as they were.
bool GetVoiceCopierInfo(VoiceCopierInfo& info, int copyTarget, MidiDevice* device, QWidget* parent);
