/*
 * Shows a modal progress dialog that stays responsive by running pending events after each change
 * of position or label. The constructor notes the active window and the focused widget, then shows
 * the dialog; the destructor closes it and gives both back if they still exist and are visible. A
 * shared counter follows the dialogs alive.
 */
#include "ProgressDlg.h"
#include "Messages.h"

#include <QApplication>
#include <QCoreApplication>

namespace {
int g_open = 0;
} // namespace

ProgressDlg::ProgressDlg(const QString& title, int steps, QWidget* parent, bool cancellable)
    : QProgressDialog(QString(), QStringLiteral("Cancel"), 0, qMax(0, steps), parent)
{
    ++g_open;
    // Both are read before show(), which can move activation and focus to the dialog.
    m_previousWindow = QApplication::activeWindow();
    m_previousFocus = QApplication::focusWidget();
    if (!cancellable)
        setCancelButton(nullptr);
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);
    // Reaching the maximum would otherwise reset and hide the dialog while work may still be
    // running.
    setAutoClose(false);
    setAutoReset(false);
    setMinimumDuration(0);
    setMinimumWidth(320);
    setValue(0);
    show();
    pump();
}

ProgressDlg::~ProgressDlg()
{
    close();
    --g_open;
    if (m_previousWindow && m_previousWindow->isVisible()) {
        m_previousWindow->activateWindow();
        QApplication::setActiveWindow(m_previousWindow);
    }
    if (m_previousFocus && m_previousFocus->isVisible())
        m_previousFocus->setFocus(Qt::OtherFocusReason);
}

int ProgressDlg::openCount()
{
    return g_open;
}

void ProgressDlg::setPosition(int position)
{
    setValue(maximum() > 0 ? qBound(0, position, maximum()) : 0);
    pump();
}

void ProgressDlg::message(const QString& text)
{
    setLabelText(text);
    pump();
}

void ProgressDlg::step(int count)
{
    // At 18 of 20, a count of 5 gives 20; with a maximum of 0 the value stays 0 and the bar stays
    // busy.
    const int next = maximum() > 0 ? qMin(maximum(), value() + count) : 0;
    setValue(next);
    pump();
}

void ProgressDlg::setSteps(int steps)
{
    setMaximum(qMax(0, steps));
}

void ProgressDlg::abort(const QString& text)
{
    m_aborted = true;
    QWidget* owner = parentWidget() ? parentWidget() : this;
    const QString title = windowTitle();
    // Hidden first, so that this modal dialog does not stand in the way of the message.
    hide();
    error(owner, text, title);
    close();
}

void ProgressDlg::pump()
{
    // Event handlers run inside this call, so code that reports progress can be entered again from
    // here.
    QCoreApplication::processEvents();
}
