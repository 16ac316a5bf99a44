/*
 * Shows the device's ports and link pacing for editing. The constructor fills the boxes from the
 * device, and accept() writes them back, pacing first and ports second. Without a device the port
 * boxes stay empty and accept() only closes the dialog.
 */
#include "MidiSetupDlg.h"
#include "DialogForm.h"
#include "MidiDevice.h"
#include "MidiPortManager.h"
#include "TransmitPacing.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

MidiSetupDlg::MidiSetupDlg(MidiDevice* device, QWidget* parent) : Dialog(parent), m_device(device)
{
    setWindowTitle(QStringLiteral("MIDI Setup"));
    auto* form = new DialogForm(QString(), 8, 6, nullptr);
    m_in = new QComboBox;
    m_out = new QComboBox;
    m_state = new QLabel;
    m_state->setWordWrap(true);
    form->addRow(QStringLiteral("MIDI &input:"), m_in, 260);
    form->addRow(QStringLiteral("MIDI &output:"), m_out, 260);
    const TransmitPacing pacing = device ? device->pacing() : TransmitPacing();
    // The row index is used as the mode number, so modeNames() has to follow the order of the Mode
    // enum.
    m_link = form->addComboBox(QStringLiteral("&Link:"), TransmitPacing::modeNames(), int(pacing.mode()), 260);
    // The box starts at 1, so a pacing with delay 0 shows as 1.
    m_delay = form->addSpinBox(QStringLiteral("&Delay (ms):"), 1, TransmitPacing::MaxDelayMs, qMax(1, pacing.delayMs()), 80);
    m_delay->setEnabled(pacing.mode() == TransmitPacing::Delay);
    connect(m_link, &QComboBox::currentIndexChanged, this, [this](int i) { m_delay->setEnabled(i == TransmitPacing::Delay); });
    form->addRow(QString(), m_state, 260);
    addHLayout()->addWidget(form);
    addHButtons(1);

    MidiPortManager* ports = device ? device->portManager() : nullptr;
    if (ports) {
        m_in->addItems(ports->inputNames());
        m_out->addItems(ports->outputNames());
        m_in->setCurrentText(ports->inputName());
        m_out->setCurrentText(ports->outputName());
    }
    m_state->setText(!device ? QString()
                     : device->isConnected() ? QStringLiteral("Connected") : device->connectionError());
}

void MidiSetupDlg::accept()
{
    if (m_device) {
        // The index is -1 when no row is current; the bound turns that into mode 0.
        const TransmitPacing pacing(TransmitPacing::Mode(qBound(0, m_link->currentIndex(), int(TransmitPacing::Delay))), m_delay->value());
        // The pacing is applied and stored whether or not the ports open afterwards.
        m_device->setPacing(pacing);
        pacing.toProfile();
    }
    MidiPortManager* ports = m_device ? m_device->portManager() : nullptr;
    // An empty name in either box skips the opening and leaves the present connection alone.
    if (ports && !m_in->currentText().isEmpty() && !m_out->currentText().isEmpty()) {
        // The names are saved only after a successful open, so a failed choice does not replace
        // the stored one.
        if (ports->open(m_in->currentText(), m_out->currentText()))
            ports->saveToProfile();
        else
            m_state->setText(m_device->connectionError());
    }
    Dialog::accept();
}
