#pragma once

#include <QPoint>
#include <functional>

class QWidget;
class DeviceTable;

// A pop-up menu of a table's rows, grouped by the rows' group paths, with
// the current row checked.
class ParamMenu
{
public:
    // Shows the menu at a screen position and gives the chosen row, or -1
    // when it was dismissed. first and last limit the rows offered (last -1:
    // to the end).
    static int getValue(QWidget* parent, QPoint pos, DeviceTable* table, int current, int first = 0, int last = -1);

    // Tests answer the menu instead of a user: the chooser gets the table
    // and the current row and gives the row to choose, or -1.
    using Chooser = std::function<int(DeviceTable* table, int current)>;
    static void setChooser(Chooser chooser);
};
