/*
 * Keeps one patch, m_patch, in step with a bank list, a program box and, when bound, three
 * parameter values. User input goes through onUserPick() to changePatch(), which stores the patch
 * with setPatch(), sends it the way the control is set up and then emits the signals. Values
 * coming from the bindings enter through bindingUpdated() and are only displayed. Both ways end in
 * refresh(), which sets the widgets from m_patch; programs count from 0 inside and from 1 on
 * screen.
 */
#include "MidiPatchEdit.h"
#include "DeviceTable.h"
#include "MidiDevice.h"
#include "MidiEdit.h"
#include "Panel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

MidiPatchEdit::MidiPatchEdit(QWidget* parent, MidiDevice* device, const QString& bankSet)
    : MidiCtrl(PatchKind, nullptr, parent), m_device(device), m_bankSetName(bankSet)
{
    build();
}

MidiPatchEdit::MidiPatchEdit(Panel* panel, const QString& bankSet, QWidget* parent)
    : MidiCtrl(PatchKind, panel, parent), m_bankSetName(bankSet)
{
    build();
}

// The device given to the constructor wins; a selector built on a panel has none of its own and
// uses the inherited device().
MidiDevice* MidiPatchEdit::patchDevice() const
{
    return m_device ? m_device : device();
}

void MidiPatchEdit::build()
{
    // Without a device the bank set stays empty, and so does the bank list.
    if (MidiDevice* d = patchDevice())
        m_banks = BankSet(d, m_bankSetName);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_label = new QLabel(this);
    layout->addWidget(m_label);
    m_bank = new QComboBox(this);
    for (const BankSet::Entry& e : m_banks.banks())
        m_bank->addItem(e.name);
    layout->addWidget(m_bank);
    m_program = new ValueSpinBox(this);
    m_program->setRange(1, 128);
    // Typing 128 reports one value when the entry is finished, instead of selecting 1, 12 and 128
    // in turn.
    m_program->setKeyboardTracking(false);
    layout->addWidget(m_program);
    m_name = new QLabel(this);
    m_name->setMinimumWidth(90);
    layout->addWidget(m_name, 1);
    connect(m_bank, &QComboBox::activated, this, [this](int) { onUserPick(); });
    connect(m_program, &QSpinBox::valueChanged, this, [this](int) { onUserPick(); });
    doRefresh();
}

void MidiPatchEdit::setShowNames(bool show)
{
    m_names = show;
    m_name->setVisible(show);
}

// A user patch name goes before the table named after the bank. The result is empty when neither
// exists.
QString MidiPatchEdit::programName(Patch p) const
{
    MidiDevice* d = patchDevice();
    if (!d || !p.isValid())
        return QString();
    const QString user = d->userPatchName(p);
    if (!user.isEmpty())
        return user;
    if (DeviceTable* t = d->getTable(d->bankName(p.bank())))
        return t->text(p.program());
    return QString();
}

QString MidiPatchEdit::text() const
{
    if (!m_patch.isValid())
        return QString();
    // Program 4 of a bank named USR reads "USR:005".
    QString t = QStringLiteral("%1:%2").arg(bankText(m_patch.bank())).arg(m_patch.program() + 1, 3, 10, QLatin1Char('0'));
    if (m_names && m_banks.indexOf(m_patch.bank()) >= 0) {
        const QString n = programName(m_patch);
        if (!n.isEmpty())
            t += QLatin1Char(' ') + n;
    }
    return t;
}

QString MidiPatchEdit::bankText(unsigned short bank) const
{
    const int i = m_banks.indexOf(bank);
    // The high byte is the MSB and the low byte the LSB, so 0x3F02 reads "63/2".
    return i >= 0 ? m_banks.at(i).name : QStringLiteral("%1/%2").arg(bank >> 8).arg(bank & 0xFF);
}

void MidiPatchEdit::refresh()
{
    int i = m_patch.isValid() ? m_banks.indexOf(m_patch.bank()) : -1;
    // A patch known to lie outside the set (a master's performance still
    // pointing at a voice bank) is shown as it is, under a bank entry of
    // its own that cannot be picked.
    const bool foreign = m_patch.isValid() && i < 0;
    // An entry left from an earlier foreign patch goes first, so that list indexes match those of
    // m_banks again.
    while (m_bank->count() > m_banks.count())
        m_bank->removeItem(m_bank->count() - 1);
    if (foreign) {
        m_bank->addItem(bankText(m_patch.bank()));
        i = m_bank->count() - 1;
    }
    m_bank->setCurrentIndex(i);
    if (i >= 0) {
        // The range has to be set before the value, or the spin box would clamp the new program to
        // the previous bank's limits.
        m_program->setRange(1, foreign ? 128 : qMax(1, m_banks.at(i).programs));
        m_program->setValue(m_patch.program() + 1);
    }
    // No patch shown: neither a bank nor a number.
    m_program->setBlank(i < 0);
    m_name->setText(m_names && !foreign ? programName(m_patch) : QString());
}

// An invalid patch gives m_value -1 and leaves the binding values as they are.
void MidiPatchEdit::setPatch(Patch patch)
{
    m_patch = patch;
    m_value = patch.isValid() ? int(patch.packed()) : -1;
    if (m_bindings.size() == 3 && patch.isValid()) {
        setBindingValue(0, patch.msb());
        setBindingValue(1, patch.lsb());
        setBindingValue(2, patch.program());
    }
    doRefresh();
}

// The previous patch is kept as the old value for valueChanged() and to restore the display when
// there is no way to send.
void MidiPatchEdit::changePatch(Patch patch, bool send)
{
    const Patch previous = m_patch;
    // Bound to parameters whose values are not known: nothing is sent.
    if (send && !m_picker && !isLocal() && !isKnown()) {
        // The user has already moved the widgets, so they are set back to m_patch.
        doRefresh();
        return;
    }
    setPatch(patch);
    if (!send || !patch.isValid())
        return;
    if (m_picker) {
        // Taken as the user's choice, nothing more.
    } else if (isBound()) {
        sendBinding(0, patch.msb());
        sendBinding(1, patch.lsb());
        sendBinding(2, patch.program());
    } else if (isLocal()) {
        if (MidiDevice* d = patchDevice())
            d->patchChange(patch);
    } else {
        // Neither a picker, bound nor local: the choice is taken back and no signal is emitted.
        setPatch(previous);
        return;
    }
    emit patchChanged(patch);
    emit valueChanged(this, m_value, previous.isValid() ? int(previous.packed()) : -1);
}

void MidiPatchEdit::onUserPick()
{
    // The spin box also reports values set by refresh(); without this test they would be taken as
    // the user's and sent.
    if (isRefreshing())
        return;
    const int i = m_bank->currentIndex();
    // A foreign entry sits at index m_banks.count(), just past the set, and is turned down here.
    if (i < 0 || i >= m_banks.count()) {
        // Only another bank of the set is a choice.
        doRefresh();
        return;
    }
    // The number may still come from a larger bank: 100 shown, moved to a bank of 64 programs,
    // becomes program 63, shown as 64.
    const int program = qBound(0, m_program->value() - 1, qMax(0, m_banks.at(i).programs - 1));
    const Patch p(m_banks.at(i).bank, program);
    if (p == m_patch)
        return;
    changePatch(p, true);
}

// The patch changes only when bank MSB, LSB and program are all known; until then the last one
// stays on display.
void MidiPatchEdit::bindingUpdated(int)
{
    if (m_bindings.size() < 3)
        return;
    const int msb = m_bindings.at(0).value, lsb = m_bindings.at(1).value, program = m_bindings.at(2).value;
    if (msb < 0 || lsb < 0 || program < 0)
        return;
    m_patch = Patch(msb, lsb, program);
    m_value = int(m_patch.packed());
    doRefresh();
}

// The program name is looked up again on each refresh, while the bank list stays as build() filled
// it.
void MidiPatchEdit::updateDisplay()
{
    doRefresh();
}
