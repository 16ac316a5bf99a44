/*
 * Shows a control's value as a check box and turns the user's clicks into changes of 1 or 0, while
 * refresh() draws the value back.
 */
#include "MidiCheckBox.h"

#include <QCheckBox>
#include <QHBoxLayout>

MidiCheckBox::MidiCheckBox(Panel* panel, QWidget* parent) : MidiCtrl(CheckKind, panel, parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_box = new QCheckBox(this);
    layout->addWidget(m_box);
    connect(m_box, &QCheckBox::clicked, this, [this](bool on) {
        if (!isRefreshing())
            changeValue(on ? 1 : 0);
    });
    // Needs m_box, so it comes last.
    doRefresh();
}

bool MidiCheckBox::isChecked() const
{
    return m_value > 0;
}

void MidiCheckBox::setText(const QString& text)
{
    m_box->setText(text);
}

QString MidiCheckBox::text() const
{
    return m_box->text();
}

void MidiCheckBox::refresh()
{
    // A switch whose value is not known shows neither state.
    const bool unknown = !isLocal() && m_value < 0;
    // Switched off again once the value is known, or clicks would cycle through the partial state.
    m_box->setTristate(unknown);
    m_box->setCheckState(unknown ? Qt::PartiallyChecked : m_value > 0 ? Qt::Checked : Qt::Unchecked);
}
