/*
 * Builds nested menus from a bank set, waits in exec() for the user's choice and turns the chosen
 * action's data back into a patch. An installed chooser replaces the whole menu, so nothing is
 * built or shown then.
 */
#include "BankMenu.h"
#include "DeviceTable.h"
#include "MidiDevice.h"

#include <QCursor>
#include <QMenu>

namespace {
BankMenu::Chooser& chooser()
{
    // Created on first use, so it does not depend on the order in which static objects are
    // initialised.
    static BankMenu::Chooser c;
    return c;
}
} // namespace

void BankMenu::setChooser(Chooser c)
{
    chooser() = std::move(c);
}

Patch BankMenu::getPatch(QWidget* parent, const BankSet& set, Patch current, bool numbersOnly, MidiDevice* device)
{
    if (chooser())
        return chooser()(set, current);
    QMenu menu(parent);
    for (const BankSet::Entry& bank : set.banks()) {
        QMenu* bankMenu = menu.addMenu(bank.name);
        DeviceTable* names = device && !numbersOnly ? device->getTable(bank.name) : nullptr;
        for (int first = 0; first < bank.programs; first += 16) {
            // A bank of 20 programs gets the submenus "1 - 16" and "17 - 20"; one of 16 or fewer
            // lists them directly in the bank's menu.
            QMenu* group = bank.programs > 16 ? bankMenu->addMenu(QStringLiteral("%1 - %2").arg(first + 1).arg(qMin(first + 16, bank.programs)))
                                              : bankMenu;
            for (int p = first; p < qMin(first + 16, bank.programs); ++p) {
                const Patch patch(bank.bank, p);
                QString text = QStringLiteral("%1").arg(p + 1, 3, 10, QLatin1Char('0'));
                if (!numbersOnly && device) {
                    QString name = device->userPatchName(patch);
                    // The user's name for the patch comes first, the bank's table second.
                    if (name.isEmpty() && names)
                        name = names->text(p);
                    if (!name.isEmpty())
                        text += QLatin1Char(' ') + name;
                }
                QAction* a = group->addAction(text);
                a->setData(patch.packed());
                a->setCheckable(true);
                a->setChecked(patch == current);
            }
        }
    }
    QAction* chosen = menu.exec(QCursor::pos());
    // exec() gives null when the menu is dismissed.
    return chosen ? Patch::fromPacked(chosen->data().toUInt()) : Patch();
}
