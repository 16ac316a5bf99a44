/*
 * One dialog with two uses: a list of checkable banks, or a bank list that refills a program list
 * beside it. Rows of the bank list match the indexes of m_set, and the selection methods depend on
 * that. The static getBanks() and getPatch() build the dialog, run it through exec() or the
 * installed answerer, and read the selection only when it was accepted.
 */
#include "BankSelectDlg.h"
#include "DeviceTable.h"
#include "MidiDevice.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace {
BankSelectDlg::Answerer& answerer()
{
    static BankSelectDlg::Answerer a;
    return a;
}
} // namespace

void BankSelectDlg::setAnswerer(Answerer a)
{
    answerer() = std::move(a);
}

BankSelectDlg::BankSelectDlg(const BankSet& set, Mode mode, const QString& title, const QString& prompt, QWidget* parent, MidiDevice* device)
    : QDialog(parent), m_set(set), m_mode(mode), m_device(device)
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    if (!prompt.isEmpty())
        layout->addWidget(new QLabel(prompt, this));
    auto* lists = new QHBoxLayout;
    layout->addLayout(lists);
    m_banks = new QListWidget(this);
    for (const BankSet::Entry& e : set.banks()) {
        // Giving the list as parent appends the item, so row i is bank i of the set.
        auto* item = new QListWidgetItem(e.name, m_banks);
        if (mode == SelectBanks) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // Qt draws a check box only for an item that has a check state, so the flag alone
            // would not show one.
            item->setCheckState(Qt::Unchecked);
        }
    }
    lists->addWidget(m_banks);
    // In SelectBanks mode m_programs stays null, which selectedPatch() and selectPatch() test for.
    if (mode == SelectPatch) {
        m_programs = new QListWidget(this);
        m_programs->setMinimumWidth(180);
        lists->addWidget(m_programs);
        connect(m_banks, &QListWidget::currentRowChanged, this, &BankSelectDlg::fillPrograms);
        connect(m_programs, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
        // Comes after the connection to fillPrograms(), so that choosing the first bank also fills
        // the program list.
        if (set.count() > 0)
            m_banks->setCurrentRow(0);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void BankSelectDlg::fillPrograms(int bank)
{
    m_programs->clear();
    // The row is -1 when no bank is current; the program list then stays empty.
    if (bank < 0 || bank >= m_set.count())
        return;
    const BankSet::Entry& e = m_set.at(bank);
    DeviceTable* names = m_device ? m_device->getTable(e.name) : nullptr;
    for (int p = 0; p < e.programs; ++p) {
        // Programs count from 0 but are shown from 1 with three digits: program 4 reads "005".
        QString text = QStringLiteral("%1").arg(p + 1, 3, 10, QLatin1Char('0'));
        QString name = m_device ? m_device->userPatchName(Patch(e.bank, p)) : QString();
        // The bank's table only fills in where the user has no name for the patch; without either,
        // the number stands alone.
        if (name.isEmpty() && names)
            name = names->text(p);
        if (!name.isEmpty())
            text += QLatin1Char(' ') + name;
        m_programs->addItem(text);
    }
}

QList<unsigned short> BankSelectDlg::checkedBanks() const
{
    QList<unsigned short> out;
    // Items without a check state count as unchecked, so the result is empty in SelectPatch mode.
    for (int i = 0; i < m_banks->count() && i < m_set.count(); ++i)
        if (m_banks->item(i)->checkState() == Qt::Checked)
            out.append(m_set.at(i).bank);
    return out;
}

void BankSelectDlg::setBankChecked(int i, bool on)
{
    // item() gives null for a row outside the list, which makes such a call do nothing.
    if (QListWidgetItem* item = m_banks->item(i))
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

Patch BankSelectDlg::selectedPatch() const
{
    if (!m_programs)
        return Patch();
    const int b = m_banks->currentRow();
    const int p = m_programs->currentRow();
    // Either row is -1 when nothing is current, and both are needed to form a patch.
    if (b < 0 || b >= m_set.count() || p < 0)
        return Patch();
    return Patch(m_set.at(b).bank, p);
}

void BankSelectDlg::selectPatch(Patch patch)
{
    const int b = m_set.indexOf(patch.bank());
    if (b < 0 || !m_programs)
        return;
    // The bank must come first: changing it refills the program list, which would drop a program
    // chosen before.
    m_banks->setCurrentRow(b);
    m_programs->setCurrentRow(patch.program());
}

QList<unsigned short> BankSelectDlg::getBanks(const BankSet& set, const QString& title, const QString& prompt, QWidget* parent)
{
    BankSelectDlg dlg(set, SelectBanks, title, prompt, parent);
    const int result = answerer() ? answerer()(&dlg) : dlg.exec();
    // An empty list can mean cancelled or accepted with no bank checked; the caller cannot tell
    // them apart.
    return result == QDialog::Accepted ? dlg.checkedBanks() : QList<unsigned short>();
}

Patch BankSelectDlg::getPatch(QWidget* parent, const BankSet& set, Patch current, MidiDevice* device, const QString& title)
{
    BankSelectDlg dlg(set, SelectPatch, title.isEmpty() ? tr("Select Patch") : title, QString(), parent, device);
    // When the current patch's bank is not in the set, the first bank stays chosen.
    dlg.selectPatch(current);
    const int result = answerer() ? answerer()(&dlg) : dlg.exec();
    return result == QDialog::Accepted ? dlg.selectedPatch() : Patch();
}
