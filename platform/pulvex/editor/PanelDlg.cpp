/*
 * Wraps one Panel in a dialog that runs modally, or opens modeless and deletes itself on close.
 * Control passes from a static opener to a load call, which fills the panel and, only on success,
 * goes on to finish() for missing values, the window title and the buttons. Copied values and the
 * modal hook are shared by all dialogs of the process, so values copied in one dialog can be
 * pasted in a later one of the same section.
 */
#include "PanelDlg.h"
#include "MidiCtrl.h"
#include "Panel.h"
#include "WaitCursor.h"

#include <QDialogButtonBox>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

PanelDlg::ModalHook& modalHook()
{
    static PanelDlg::ModalHook hook;
    return hook;
}

// Copied values by section: the whole values of the bound parameters in
// control order.
QHash<QString, QList<int>>& clipboard()
{
    static QHash<QString, QList<int>> values;
    return values;
}

} // namespace

void PanelDlg::setModalHook(ModalHook hook)
{
    modalHook() = std::move(hook);
}

PanelDlg::PanelDlg(QWidget* parent, MidiClient* client, MidiDevice* device, bool toolWindow)
    : QDialog(parent, toolWindow ? Qt::Tool : Qt::Dialog)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    m_panel = new Panel(client, device, this);
    layout->addWidget(m_panel);
}

PanelDlg::~PanelDlg() = default;

// Load once per dialog: each successful load runs finish(), which adds another button box.
bool PanelDlg::loadSection(const QString& section, int index)
{
    if (!m_panel->loadSection(section, index))
        return false;
    finish();
    return true;
}

bool PanelDlg::loadEffect(const QString& key, unsigned int typeAddress, bool insertion, int index)
{
    if (!m_panel->loadEffectSection(key, typeAddress, insertion, index))
        return false;
    finish();
    return true;
}

void PanelDlg::finish()
{
    // Values the window does not hold (a block outside the edit buffer,
    // nothing received yet) are asked for now.
    {
        // Besides fetching values, this builds the tabs not built yet, so that copying and pasting
        // later walk the controls of every tab.
        WaitCursor busy;
        m_panel->requestUnknownValues();
    }
    QString title = m_panel->title();
    title.remove(QLatin1Char('&'));
    setWindowTitle(title);
    if (m_panel->head() && !m_panel->isSelectable())
        m_panel->head()->hide();
    // Effect dialogs may always copy their values; sections say so.
    const bool copyPaste = m_panel->isEffectPanel() || PanelLayout::flag(m_panel->sectionElement(), QStringLiteral("copypaste"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    if (copyPaste) {
        m_copy = buttons->addButton(tr("Copy"), QDialogButtonBox::ActionRole);
        m_paste = buttons->addButton(tr("Paste"), QDialogButtonBox::ActionRole);
        // Paste starts enabled when values of this section were copied earlier, in whichever
        // dialog.
        m_paste->setEnabled(clipboard().contains(m_panel->sectionName()));
        connect(m_copy, &QPushButton::clicked, this, [this] { copyValues(); });
        connect(m_paste, &QPushButton::clicked, this, [this] { pasteValues(); });
    }
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout()->addWidget(buttons);
    adjustSize();
}

void PanelDlg::copyValues()
{
    QList<int> values;
    for (MidiCtrl* c : m_panel->controls())
        for (int i = 0; c->isBound() && i < c->bindingCount(); ++i)
            values.append(c->binding(i).value);
    clipboard().insert(m_panel->sectionName(), values);
    if (m_paste)
        m_paste->setEnabled(true);
}

bool PanelDlg::pasteValues()
{
    const auto it = clipboard().constFind(m_panel->sectionName());
    if (it == clipboard().constEnd())
        return false;
    int k = 0;
    for (MidiCtrl* c : m_panel->controls()) {
        // k counts every binding, also those not sent, to stay in step with the order copyValues()
        // wrote: a disabled control with two bindings still uses up entries 0 and 1, and the next
        // control reads entry 2.
        for (int i = 0; c->isBound() && i < c->bindingCount(); ++i, ++k) {
            // A list shorter than the panel's bindings gives -1 past its end, which is skipped
            // like any negative entry.
            const int v = it->value(k, -1);
            if (v >= 0 && v != c->binding(i).value && c->isEnabled())
                c->sendValue(i, v);
        }
    }
    return true;
}

int PanelDlg::DoPanel(QWidget* parent, MidiClient* client, const QString& section, int flags, MidiDevice* device)
{
    (void)flags;
    PanelDlg dlg(parent, client, device);
    if (!dlg.loadSection(section, -1))
        return 0;
    // The hook runs after the load, on a filled dialog not yet shown; setting an empty hook brings
    // exec() back.
    if (modalHook())
        return modalHook()(&dlg);
    return dlg.exec();
}

PanelDlg* PanelDlg::openPanel(QWidget* parent, MidiClient* client, const QString& section, int index, bool toolWindow, MidiDevice* device)
{
    auto* dlg = new PanelDlg(parent, client, device, toolWindow);
    if (!dlg->loadSection(section, index)) {
        delete dlg;
        return nullptr;
    }
    // The dialog frees itself on close, so a caller that keeps the pointer needs a QPointer or the
    // like.
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->show();
    return dlg;
}

PanelDlg* PanelDlg::openEffect(QWidget* parent, MidiClient* client, const QString& key, unsigned int typeAddress, bool insertion, int index,
                               MidiDevice* device)
{
    auto* dlg = new PanelDlg(parent, client, device, false);
    if (!dlg->loadEffect(key, typeAddress, insertion, index)) {
        delete dlg;
        return nullptr;
    }
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->show();
    return dlg;
}
