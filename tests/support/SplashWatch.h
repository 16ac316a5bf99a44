#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QSplashScreen>
#include <QTimer>
#include <QWidget>

// Watches a main window for the splash picture still being on screen once
// the window is: when the window is shown, at its first paints, and at the
// next turns of the event loop.
class SplashWatch : public QObject
{
public:
    explicit SplashWatch(QWidget* window) : QObject(window) { window->installEventFilter(this); }
    // Times the splash was seen on screen with the window.
    int seen() const { return m_seen; }

    static bool splashOnScreen()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QSplashScreen*>(w) && w->isVisible())
                return true;
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show || (event->type() == QEvent::Paint && m_paints++ < 3)) {
            // Once the window's own handling of the event is done.
            QTimer::singleShot(0, this, [this] { look(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void look()
    {
        if (splashOnScreen())
            ++m_seen;
    }
    int m_seen = 0;
    int m_paints = 0;
};
