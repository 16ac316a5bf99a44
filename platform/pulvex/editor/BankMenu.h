#pragma once

#include "BankSet.h"
#include "Patch.h"

#include <functional>

class MidiDevice;
class QWidget;

// A pop-up menu of the patches of a bank set: one submenu per bank, its
// programs in groups of 16, the current patch checked.
class BankMenu
{
public:
    // Shows the menu at the mouse and gives the chosen patch, or an invalid
    // patch when it was dismissed. With numbersOnly the entries carry no
    // names; the device gives the names otherwise.
    static Patch getPatch(QWidget* parent, const BankSet& set, Patch current, bool numbersOnly, MidiDevice* device = nullptr);

    // Tests answer the menu instead of a user.
    using Chooser = std::function<Patch(const BankSet& set, Patch current)>;
    static void setChooser(Chooser chooser);
};
