#include "VoiceCopierDlg.h"
#include "DialogForm.h"
#include "Helpers.h"
#include "VarArgs.h"

#include <QHBoxLayout>

VoiceCopierDlg::VoiceCopierDlg(int copyTarget, MidiDevice* device, QWidget* parent)
    : Dialog(parent), m_copyTarget(copyTarget), m_device(device), m_voice(this, device, QStringLiteral("VOICES"))
{
    // The source is only chosen here: the copy fetches it after OK. A
    // program change now would change what the instrument plays, or
    // select another performance in place of the one being edited.
    m_voice.setPicker(true);
    setWindowTitle(QStringLiteral("Voice Copier"));
    SetFixedWindow(this);

    // The form belongs to the dialog through its layout.
    auto* form = new DialogForm(QStringLiteral("Voice Copier Settings"), QStringLiteral(":/motif/images/v2p.png"), 11, addHLayout(4));
    m_voice.setMinimumSize(200, 21);
    form->addRow(QStringLiteral("Source voice:"), &m_voice, 200);
    form->addRow(QStringLiteral("Destination part:"), &m_partList, 200);
    m_partList.setMaxVisibleItems(16);
    m_nameBox.setText(QStringLiteral("Copy voice name"));
    form->addRow(QString(), &m_nameBox, 200);
    m_voiceBox.setText(QStringLiteral("Copy voice"));
    form->addRow(QString(), &m_voiceBox, 200);
    m_effectsBox.setText(QStringLiteral("Copy system effects"));
    form->addRow(QString(), &m_effectsBox, 200);
    m_insertionBox.setText(QStringLiteral("Copy insert FX to A/D Input"));
    form->addRow(QString(), &m_insertionBox, 200);
    m_arpeggioBox.setText(QStringLiteral("Copy arpeggios"));
    form->addRow(QString(), &m_arpeggioBox, 200);

    // Only a performance copy takes the voice's name; the row stays.
    if (m_copyTarget == 3)
        m_nameBox.setVisible(false);
    for (int part = 1; part <= partCount(); ++part)
        m_partList.addItem(VarArgs::format(QStringLiteral("%d"), part));

    addHButtons(1, false);
    loadChoices();
}

VoiceCopierDlg::~VoiceCopierDlg() = default;

void VoiceCopierDlg::loadChoices()
{
    const Patch first = m_voice.bankSet().firstPatch();
    m_info.fromRegistry(first);
    // A stored voice the selector does not offer, or a part this target
    // lacks (the other editor's choice, or a damaged profile), would leave
    // the copy without a valid source or part: start from the defaults.
    if (!m_voice.bankSet().contains(m_info.voice))
        m_info.voice = first;
    if (m_info.part < 0 || m_info.part >= partCount())
        m_info.part = 0;

    m_voice.setPatch(m_info.voice);
    m_partList.setCurrentIndex(m_info.part);
    m_voiceBox.setChecked(m_info.copyVoice);
    m_nameBox.setChecked(m_info.copyName);
    m_effectsBox.setChecked(m_info.copyFx);
    m_insertionBox.setChecked(m_info.copyInsFx);
    m_arpeggioBox.setChecked(m_info.copyArp);
}

void VoiceCopierDlg::accept()
{
    m_info.voice = m_voice.patch();
    m_info.part = qMax(0, m_partList.currentIndex());
    m_info.copyVoice = m_voiceBox.isChecked();
    m_info.copyName = m_nameBox.isChecked();
    m_info.copyFx = m_effectsBox.isChecked();
    m_info.copyInsFx = m_insertionBox.isChecked();
    m_info.copyArp = m_arpeggioBox.isChecked();
    m_info.toRegistry();
    QDialog::accept();
}

bool GetVoiceCopierInfo(VoiceCopierInfo& info, int copyTarget, MidiDevice* device, QWidget* parent)
{
    VoiceCopierDlg dlg(copyTarget, device, parent);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    info = dlg.info();
    return true;
}
