/*
 * Pushes the busy cursor onto Qt's override stack per object and counts the live objects in
 * g_depth.
 */
#include "WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace {
int g_depth = 0;
}

WaitCursor::WaitCursor()
{
    ++g_depth;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    --g_depth;
    QGuiApplication::restoreOverrideCursor();
}

int WaitCursor::depth()
{
    return g_depth;
}
