/*
 * Puts a library view into a document window. Undo, redo and refresh are passed to the inner view,
 * while its selection count and transfer messages travel outward to the window around it. The base
 * owns the library and the view only refers to it, so the destructor has to remove the view first.
 */
#include "LibraryDocView.h"

#include "Library.h"
#include "LibraryView.h"
#include "MainWindow.h"
#include "PatchGroup.h"
#include "VoicesListView.h"

#include <QContextMenuEvent>
#include <QVBoxLayout>

LibraryDocView::LibraryDocView(Library* library, DependencyOptions* options, QWidget* parent)
    : MdiView(library, parent), m_view(new LibraryView(library, options, this))
{
    // The MdiView owns the document; the library view only shows it.
    library->setParent(nullptr);
    // The base keeps no undo steps of its own, since the overrides below ask the library view
    // instead.
    setUndoLimit(0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    connect(m_view, &LibraryView::selectionCountChanged, this, [this](int count) { sendMessage(SelectionCountMessage, count); });
    connect(m_view, &LibraryView::transferFinished, this, [this](const QString& message, bool) {
        if (MainWindow* w = MainWindow::of(this))
            w->setStatusText(message);
    });
    // In a Qt scroll area the viewport receives the mouse and context menu events, so a filter on
    // the list itself would miss them.
    m_view->patchList()->viewport()->installEventFilter(this);
    resize(720, 480);
}

LibraryDocView::~LibraryDocView()
{
    // The library view goes before the library the base deletes.
    delete m_view;
    m_view = nullptr;
}

Library* LibraryDocView::library() const
{
    return m_view ? m_view->library() : nullptr;
}

bool LibraryDocView::canUndo() const
{
    return m_view && m_view->canUndo();
}

bool LibraryDocView::canRedo() const
{
    return m_view && m_view->canRedo();
}

void LibraryDocView::undo()
{
    if (m_view)
        m_view->undo();
}

void LibraryDocView::redo()
{
    if (m_view)
        m_view->redo();
}

void LibraryDocView::refresh()
{
    if (m_view)
        m_view->refresh();
}

bool LibraryDocView::eventFilter(QObject* watched, QEvent* event)
{
    // The patch list leaves its context menu to the window, which owns the
    // patch commands.
    if (event->type() == QEvent::ContextMenu && m_view && watched == m_view->patchList()->viewport()) {
        // The event counts as handled even when no main window is found, so the list never opens a
        // menu of its own.
        if (MainWindow* w = MainWindow::of(this))
            w->runCommand(cmdPatchContextMenu);
        return true;
    }
    return MdiView::eventFilter(watched, event);
}
