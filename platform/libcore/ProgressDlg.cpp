#include "ProgressDlg.h"
#include "Messages.h"

#include <QCoreApplication>

ProgressDlg::ProgressDlg(const QString& title, int steps, QWidget* parent)
    : QProgressDialog(QString(), QStringLiteral("Cancel"), 0, qMax(0, steps), parent)
{
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);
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
}

void ProgressDlg::message(const QString& text)
{
    setLabelText(text);
    pump();
}

void ProgressDlg::step(int count)
{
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
    hide();
    error(owner, text, title);
    close();
}

void ProgressDlg::pump()
{
    QCoreApplication::processEvents();
}
