/*
 * Searches patch groups by name as the user types. search() fills m_found and the visible list in
 * step, so a list row is also an index into m_found. accept() relies on this to turn the current
 * row into the patch, name and number that the caller reads.
 */
#include "ParamSearchDlg.h"

#include "DialogForm.h"
#include "PatchDump.h"
#include "PatchGroup.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

ParamSearchDlg::ParamSearchDlg(MidiDevice* device, const QList<PatchGroup*>* groups, QWidget* parent)
    : Dialog(parent), m_device(device)
{
    // Only the pointers are copied, so the groups must outlive the dialog. A null list leaves
    // nothing to search.
    if (groups)
        m_groups = *groups;
    setWindowTitle(QStringLiteral("Search"));
    m_text = new QLineEdit;
    m_results = new QListWidget;
    m_results->setMinimumSize(360, 220);
    auto* form = new DialogForm(QStringLiteral("Find Patches"), 12, 8, addHLayout(4));
    form->addRow(QStringLiteral("Name contains:"), m_text, 240);
    form->addRow(QString(), m_results);
    addHButtons(1, false);
    connect(m_text, &QLineEdit::textChanged, this, [this](const QString& t) { search(t); });
    connect(m_results, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    // An empty text lists every patch that is not empty. This needs m_results, so it runs after
    // the widgets are made.
    search(QString());
}

int ParamSearchDlg::search(const QString& text)
{
    m_found.clear();
    m_results->clear();
    // Outer blanks do not count: " pad " looks for "pad", and blanks alone match everything.
    const QString wanted = text.trimmed();
    for (PatchGroup* g : m_groups) {
        for (int row = 0; row < g->count(); ++row) {
            const PatchDump* d = g->patchDumpAt(row);
            if (!d || d->isEmpty())
                continue;
            const QString name = d->name(false);
            if (!wanted.isEmpty() && !name.contains(wanted, Qt::CaseInsensitive))
                continue;
            // Both lists must grow together, or accept() would pick the wrong patch.
            m_found.append({g, row});
            m_results->addItem(QStringLiteral("%1  %2  (%3)").arg(g->numberText(row), name.trimmed(), g->name()));
        }
    }
    if (!m_found.isEmpty())
        m_results->setCurrentRow(0);
    if (buttonBox())
        if (QPushButton* ok = buttonBox()->button(QDialogButtonBox::Ok))
            ok->setEnabled(!m_found.isEmpty());
    return int(m_found.size());
}

void ParamSearchDlg::accept()
{
    const int i = m_results->currentRow();
    // With no current row the dialog stays open and the result is unchanged.
    if (i < 0 || i >= m_found.size())
        return;
    const Found& f = m_found.at(i);
    m_patch = f.group->patchAt(f.row);
    m_name = f.group->patchDumpAt(f.row)->name(false);
    // Rows count from 0, numbers from 1: row 4 gives 5.
    m_number = f.row + 1;
    Dialog::accept();
}
