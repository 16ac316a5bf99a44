/*
 * Builds a nested pop-up menu from a table's rows, waits for the user and returns the chosen row.
 * Each action carries its row number, so the result does not depend on where the action sits in
 * the submenus. A chooser, when set, answers before any menu is built.
 */
#include "ParamMenu.h"
#include "DeviceTable.h"

#include <QAction>
#include <QMap>
#include <QMenu>

namespace {
ParamMenu::Chooser g_chooser;
}

void ParamMenu::setChooser(Chooser chooser)
{
    g_chooser = std::move(chooser);
}

int ParamMenu::getValue(QWidget* parent, QPoint pos, DeviceTable* table, int current, int first, int last)
{
    if (!table || table->isEmpty())
        return -1;
    if (g_chooser)
        return g_chooser(table, current);
    if (last < 0 || last >= table->count())
        last = table->count() - 1;
    QMenu menu(parent);
    QMap<QString, QMenu*> groups;
    for (int i = qMax(0, first); i <= last; ++i) {
        QMenu* into = &menu;
        const QString group = table->group(i);
        if (!group.isEmpty()) {
            QString path;
            for (const QString& part : group.split(u'|')) {
                // A group "A|B" gives the keys "A" and then "A|B", so equal names under different
                // parents stay separate menus.
                const QString key = path.isEmpty() ? part : path + u'|' + part;
                QMenu*& sub = groups[key];
                if (!sub)
                    sub = into->addMenu(part);
                into = sub;
                path = key;
            }
        }
        QAction* a = into->addAction(table->text(i));
        a->setData(i);
        a->setCheckable(true);
        a->setChecked(i == current);
    }
    QAction* chosen = menu.exec(pos);
    return chosen ? chosen->data().toInt() : -1;
}
