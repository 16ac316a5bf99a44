#pragma once

#include <QVariant>

#include <QList>

class ColorManager;
class MidiCtrl;
class MidiDevice;
class Panel;

// Messages the panels send to the window that owns them.
enum PanelMessage {
    // A selectable page's head was clicked: first value the panel, second
    // true when selected, false when deselected.
    PanelSelectedMessage = 4201,
    // The user asked for a panel's context menu: first value the panel.
    PanelContextMenuMessage = 4203,
};

// The window side of the panels: the panels are built on the window's
// MidiClient, and when that client is also a PanelOwner they reach the
// device, the colours and the window's message handler through it.
class PanelOwner
{
public:
    virtual ~PanelOwner() = default;
    virtual MidiDevice* panelDevice() const = 0;
    // A message from a panel (PanelSelectedMessage, PanelContextMenuMessage);
    // a window hands it to its onMessage().
    virtual void onPanelMessage(int message, const QVariant& first, const QVariant& second)
    {
        (void)message;
        (void)first;
        (void)second;
    }
    virtual ColorManager* panelColors() const { return nullptr; }
    // Controls of a panel have been built: they take the values the owner
    // already knows. Late: a tab built on its first show, after the panel,
    // which takes too what the owner saw meanwhile of parameters it keeps
    // no block of, as it would have had it been built with the panel.
    virtual void fillControls(Panel* panel, const QList<MidiCtrl*>& controls, bool late)
    {
        (void)panel;
        (void)controls;
        (void)late;
    }
};
