#pragma once

#include <QPushButton>
#include <functional>

class ColorManager;

// What a tool button's command reaches: the window's command handler.
class CommandTarget
{
public:
    virtual ~CommandTarget() = default;
    virtual void onCommand(int id) = 0;
};

// A push button that sends a command id to its window when pressed.
class ToolButton : public QPushButton
{
    Q_OBJECT

public:
    explicit ToolButton(QWidget* parent = nullptr);

    // The id goes to the target's onCommand(): a CommandTarget, or any
    // object with an invokable onCommand(int).
    void setCommand(QObject* target, int id);
    // Or to a handler of its own.
    void setHandler(std::function<void(int)> handler) { m_handler = std::move(handler); }
    int command() const { return m_id; }
    void setIconName(const QString& name);
    void setColorManager(ColorManager* colors);

private:
    void onClicked();

    QObject* m_target = nullptr;
    int m_id = -1;
    std::function<void(int)> m_handler;
};
