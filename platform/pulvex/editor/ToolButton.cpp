/*
 * Turns a click into a command id sent along the first route that is set: the button's own
 * handler, then a CommandTarget, then an invokable onCommand(int) found by name. An id below 0, as
 * before setCommand(), sends nothing.
 */
#include "ToolButton.h"
#include "ColorManager.h"

#include <QIcon>
#include <QMetaObject>

ToolButton::ToolButton(QWidget* parent) : QPushButton(parent)
{
    setAutoDefault(false);
    // A click leaves the keyboard focus in the control that had it.
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QPushButton::clicked, this, &ToolButton::onClicked);
}

void ToolButton::setCommand(QObject* target, int id)
{
    m_target = target;
    m_id = id;
}

void ToolButton::setIconName(const QString& name)
{
    setIcon(QIcon(name));
}

void ToolButton::setColorManager(ColorManager* colors)
{
    if (!colors)
        return;
    setStyleSheet(QStringLiteral("ToolButton { background: %1; color: %2; }")
                      .arg(colors->color(ColorManager::Control).name(), colors->color(ColorManager::ControlText).name()));
}

void ToolButton::onClicked()
{
    if (m_id < 0)
        return;
    if (m_handler) {
        m_handler(m_id);
        return;
    }
    if (auto* t = dynamic_cast<CommandTarget*>(m_target)) {
        t->onCommand(m_id);
        return;
    }
    if (m_target)
        QMetaObject::invokeMethod(m_target, "onCommand", Q_ARG(int, m_id));
}
