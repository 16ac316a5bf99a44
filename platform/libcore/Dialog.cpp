/*
 * Builds a dialog as a column of rows with at most one button row, kept below the rows that
 * addHLayout() adds. The buttons lead to accept(), reject() or apply(), and exec() first offers
 * the dialog to ModalHook, running the real modal loop only when the hook gives no answer.
 */
#include "Dialog.h"
#include "Messages.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

Dialog::Dialog(QWidget* parent) : QDialog(parent), m_main(new QVBoxLayout(this))
{
    m_main->setContentsMargins(10, 10, 10, 10);
    m_main->setSpacing(8);
}

Dialog::~Dialog() = default;

QHBoxLayout* Dialog::addHLayout(int spacing)
{
    auto* layout = new QHBoxLayout;
    layout->setSpacing(spacing);
    // The button row stays last.
    const int at = m_buttons ? m_main->indexOf(m_buttons) : -1;
    // Inserting at the button row's own index pushes that row down by one.
    if (at >= 0)
        m_main->insertLayout(at, layout);
    else
        m_main->addLayout(layout);
    return layout;
}

QDialogButtonBox* Dialog::addHButtons(int buttons, bool withApply)
{
    // A second call gives the existing row and ignores its arguments.
    if (m_buttons)
        return m_buttons;
    QDialogButtonBox::StandardButtons set;
    switch (buttons) {
    case 0: set = QDialogButtonBox::Close; break;
    case 2: set = QDialogButtonBox::Yes | QDialogButtonBox::No; break;
    default: set = QDialogButtonBox::Ok | QDialogButtonBox::Cancel; break;
    }
    if (withApply)
        set |= QDialogButtonBox::Apply;
    m_buttons = new QDialogButtonBox(set, this);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    if (QPushButton* close = m_buttons->button(QDialogButtonBox::Close))
        connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Apply triggers neither accepted nor rejected, so it needs its own connection; the dialog
    // stays open.
    if (QPushButton* applyButton = m_buttons->button(QDialogButtonBox::Apply))
        connect(applyButton, &QPushButton::clicked, this, [this] { apply(); });
    m_main->addWidget(m_buttons);
    return m_buttons;
}

int Dialog::exec()
{
    ModalQuestion q;
    q.kind = ModalKind::Dialog;
    q.parent = parentWidget();
    q.title = windowTitle();
    q.dialog = this;
    ModalAnswer a;
    if (!ModalHook::answer(q, a))
        return QDialog::exec();
    // Through accept() and reject(), so that the dialog takes its values as
    // it would for a click.
    if (a.code == QDialog::Accepted)
        accept();
    else
        reject();
    // The code comes from what accept() or reject() set, so an override that refuses to close also
    // decides what the caller sees.
    return result();
}
