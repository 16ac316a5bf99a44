/*
 * Connects a panel to its owner window. The client is tested for being a PanelOwner, and through
 * that interface the panel obtains its device and delivers its messages, context menu requests
 * among them.
 */
#include "AbstractPanel.h"
#include "MidiClient.h"

#include <QContextMenuEvent>
#include <QLayout>

AbstractPanel::AbstractPanel(MidiClient* client, MidiDevice* device, QWidget* parent)
    : QFrame(parent), m_client(client), m_device(device)
{
}

MidiDevice* AbstractPanel::device() const
{
    // Asked late: a window builds its panels while it is being built.
    if (!m_device)
        if (PanelOwner* o = owner())
            m_device = o->panelDevice();
    // Once found, the device is kept and the owner is not asked again.
    return m_device;
}

AbstractPanel::~AbstractPanel() = default;

PanelOwner* AbstractPanel::owner() const
{
    // Gives null when there is no client or it is not a PanelOwner, so callers test the result.
    return dynamic_cast<PanelOwner*>(m_client);
}

void AbstractPanel::setMargins(int left, int top, int right, int bottom)
{
    if (!layout())
        return;
    // Starting from the present margins keeps the sides given as -1.
    QMargins m = layout()->contentsMargins();
    if (left >= 0)
        m.setLeft(left);
    if (top >= 0)
        m.setTop(top);
    if (right >= 0)
        m.setRight(right);
    if (bottom >= 0)
        m.setBottom(bottom);
    layout()->setContentsMargins(m);
    adjustSize();
}

void AbstractPanel::sendMessage(int message, const QVariant& first, const QVariant& second)
{
    if (PanelOwner* o = owner())
        o->onPanelMessage(message, first, second);
}

QVariant AbstractPanel::toVariant(AbstractPanel* panel)
{
    // The cast back in fromVariant() is only valid because both sides use AbstractPanel* exactly.
    return QVariant::fromValue(static_cast<void*>(panel));
}

AbstractPanel* AbstractPanel::fromVariant(const QVariant& value)
{
    return static_cast<AbstractPanel*>(value.value<void*>());
}

void AbstractPanel::contextMenuEvent(QContextMenuEvent* event)
{
    sendMessage(PanelContextMenuMessage, toVariant(this));
    event->accept();
}
