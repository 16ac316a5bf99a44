/*
 * Shows the start and dependency settings in a fixed-size dialog and writes them back when it is
 * accepted. The constructor copies the values into the controls, and accept() is the only place
 * that changes the settings record, so cancelling leaves it untouched. The record is held by
 * reference and must outlive the dialog.
 */
#include "PreferencesDlg.h"

#include "ColorButton.h"
#include "DialogForm.h"
#include "Helpers.h"
#include "QuorvelProperties.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>

PreferencesDlg::PreferencesDlg(Quorvel_Properties& settings) : Dialog(nullptr), m_settings(settings)
{
    setWindowTitle(QStringLiteral("Preferences"));
    const DependencyOptions& options = settings.dependencyOptions;

    m_startup = new QComboBox;
    // The list position is the stored value: 0 shows the empty environment and 3 loads the last
    // library. Reordering or inserting items would change the meaning of saved settings.
    m_startup->addItems({QStringLiteral("Show empty environment"), QStringLiteral("Create empty Vantorel Library"),
                         QStringLiteral("Create empty Voice Library"), QStringLiteral("Load last loaded library")});
    m_startup->setCurrentIndex(settings.onStart);
    m_colorize = new QCheckBox(QStringLiteral("Enable Dependency Coloring"));
    m_colorize->setChecked(options.colorize);
    m_child = new ColorButton(QStringLiteral("Child"), options.color1);
    m_parent = new ColorButton(QStringLiteral("Parent"), options.color2);
    m_both = new ColorButton(QStringLiteral("Parent/Child"), options.color3);
    // Small colour buttons of one size, as wide as their longest text needs
    // ("Parent/Child" does not fit in 40 pixels).
    QSize size(40, 19);
    // expandedTo() takes the larger width and height separately: a hint of 70 by 17 turns 40 by 19
    // into 70 by 19. All three hints are needed before any size is fixed, hence the second loop.
    for (ColorButton* b : {m_child, m_parent, m_both})
        size = size.expandedTo(b->sizeHint());
    for (ColorButton* b : {m_child, m_parent, m_both})
        b->setFixedSize(size);
    m_paste = new QComboBox;
    // Stored by position as well: 0 is Always, 1 Prompt and 2 Never.
    m_paste->addItems({QStringLiteral("Always"), QStringLiteral("Prompt"), QStringLiteral("Never")});
    m_paste->setCurrentIndex(options.pasteChildren);

    auto* startup = new DialogForm(QStringLiteral("Startup Options"), 36, 14, addHLayout(4));
    startup->addRow(QStringLiteral("When the application starts:"), m_startup, 260);

    auto* dependencies = new DialogForm(QStringLiteral("Dependency Options"), 36, 14, addHLayout(4));
    dependencies->addRow(QString(), m_colorize, -1);
    dependencies->addRow(QStringLiteral("Patch is a Child (is used by other Patches)"), m_child, -1);
    dependencies->addRow(QStringLiteral("Patch is a Parent (uses other Patches)"), m_parent, -1);
    dependencies->addRow(QStringLiteral("Patch is both Child and Parent"), m_both, -1);
    dependencies->addRow(QStringLiteral("Paste Child Patches"), m_paste, 160);

    addHButtons(1, false);
    SetFixedWindow(this);
}

void PreferencesDlg::accept()
{
    // A stored value outside the lists shows no item; it stays as it was
    // unless the user picks one.
    if (m_startup->currentIndex() >= 0)
        m_settings.onStart = m_startup->currentIndex();
    if (m_paste->currentIndex() >= 0)
        m_settings.dependencyOptions.pasteChildren = m_paste->currentIndex();
    m_settings.dependencyOptions.colorize = m_colorize->isChecked();
    m_settings.dependencyOptions.color1 = m_child->color();
    m_settings.dependencyOptions.color2 = m_parent->color();
    m_settings.dependencyOptions.color3 = m_both->color();
    // Closing comes last, so code that continues after the dialog already finds the new values.
    Dialog::accept();
}
