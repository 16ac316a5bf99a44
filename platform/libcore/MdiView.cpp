/*
 * Joins one document to a widget in a multi-document window and carries its saving, closing and
 * undo. save() and saveAs() end in saveFile(), which writes first and only then updates the path,
 * title and modified mark. Undo is a list of stored document bytes with one index for the current
 * content and one for the saved content: resetUndo() starts the list, undoCheck() extends it after
 * an edit, and undo() and redo() move along it through restore().
 */
#include "MdiView.h"
#include "Archive.h"
#include "DocTemplate.h"
#include "Document.h"
#include "MdiParent.h"
#include "Helpers.h"
#include "MainWindow.h"
#include "Messages.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiSubWindow>

namespace {
const QString documentFolderKey = QStringLiteral("DocumentFolder");
}

MdiView::MdiView(Document* document, QWidget* parent) : QWidget(parent), m_document(document)
{
    if (m_document) {
        // The destructor deletes the document, so it must not keep a QObject parent that would
        // delete it too.
        m_document->setParent(nullptr);
        connect(m_document, &Document::modifiedChanged, this, [this](bool modified) { setWindowModified(modified); });
        connect(m_document, &Document::pathChanged, this, [this] { updateTitle(); });
    }
    updateTitle();
}

MdiView::~MdiView()
{
    delete m_document;
}

const DocTemplate* MdiView::docTemplate() const
{
    return m_window ? m_window->docTemplate(m_type) : nullptr;
}

MdiParent* MdiView::parentWindow() const
{
    return m_window;
}

QMdiSubWindow* MdiView::subWindow() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
            return sub;
    }
    return nullptr;
}

QString MdiView::filePath() const
{
    return m_document ? m_document->path() : QString();
}

void MdiView::setFilePath(const QString& path)
{
    if (m_document)
        m_document->setPath(path);
    updateTitle();
}

QString MdiView::title() const
{
    return m_document ? m_document->title() : windowTitle();
}

bool MdiView::isModified() const
{
    return isWindowModified() || (m_document && m_document->isModified());
}

void MdiView::setModified(bool modified)
{
    if (m_document)
        m_document->setModified(modified);
    setWindowModified(modified);
}

void MdiView::updateTitle()
{
    // Qt shows [*] as an asterisk while the window is modified and hides it otherwise, so a
    // changed mark needs no new title.
    setWindowTitle(title() + QStringLiteral("[*]"));
}

bool MdiView::save()
{
    const QString path = filePath();
    const DocTemplate* kind = docTemplate();
    // A path that came from an import (a bare name, or one without the
    // kind's extension) is no place to save: ask instead.
    const bool usable = !path.isEmpty() && QFileInfo(path).isAbsolute() && (!kind || kind->extension().isEmpty() || kind->isFileValid(path));
    if (!usable)
        return saveAs();
    return saveFile(path);
}

bool MdiView::saveAs()
{
    const DocTemplate* kind = docTemplate();
    // Propose the current file, or the document's name in the remembered
    // folder (an imported document has a bare name without extension).
    QString start = filePath();
    if (start.isEmpty() || !QFileInfo(start).isAbsolute()) {
        QString name = start.isEmpty() ? title() : QFileInfo(start).fileName();
        // The name has no folder here; the prompt puts it into the folder remembered under
        // documentFolderKey.
        start = kind ? kind->withExtension(MakeValidFilename(name)) : MakeValidFilename(name);
    }
    const QString filter = kind && !kind->extension().isEmpty() ? kind->filter() : QStringLiteral("All Files (*)");
    QString path = PromptFileSave(m_window ? static_cast<QWidget*>(m_window) : this, filter, QStringLiteral("Save As"), start,
                                  documentFolderKey);
    if (path.isEmpty())
        return false;
    if (kind)
        path = kind->withExtension(path);
    return saveFile(path);
}

bool MdiView::saveFile(const QString& path)
{
    if (!m_document || path.isEmpty())
        return false;
    QWidget* owner = m_window ? static_cast<QWidget*>(m_window) : this;
    if (!m_document->storeFile(path)) {
        m_document->docError(owner);
        return false;
    }
    // Absolute, because save() sends a relative path to saveAs(). It is set before storeMRU(),
    // which gets it back through filePath().
    setFilePath(QFileInfo(path).absoluteFilePath());
    setModified(false);
    m_savedIndex = m_undoIndex;
    if (m_window)
        m_window->storeMRU(filePath());
    return true;
}

bool MdiView::mayClose()
{
    if (!isModified())
        return true;
    QWidget* owner = m_window ? static_cast<QWidget*>(m_window) : this;
    // 2 is save and 3 is discard; anything else keeps the view open. A save that fails or is
    // cancelled gives false, so it also stops the closing.
    switch (promptSave(owner, filePath().isEmpty() ? title() : filePath(), QString())) {
    case 2:
        return save();
    case 3:
        return true;
    default:
        return false;
    }
}

bool MdiView::close()
{
    // Inside a subwindow its close event decides, and mayClose() is not called here.
    if (QMdiSubWindow* sub = subWindow())
        return sub->close();
    if (!mayClose())
        return false;
    return QWidget::close();
}

bool MdiView::canUndo() const
{
    return m_undoIndex > 0;
}

bool MdiView::canRedo() const
{
    return m_undoIndex >= 0 && m_undoIndex < m_undo.size() - 1;
}

void MdiView::undo()
{
    if (!canUndo())
        return;
    --m_undoIndex;
    restore(m_undo[m_undoIndex]);
}

void MdiView::redo()
{
    if (!canRedo())
        return;
    ++m_undoIndex;
    restore(m_undo[m_undoIndex]);
}

void MdiView::undoCheck()
{
    if (m_undoLimit <= 0 || !m_document)
        return;
    const QByteArray now = snapshot();
    if (m_undoIndex >= 0 && m_undo[m_undoIndex] == now)
        return;
    // A new edit after undo drops the redo branch. With snapshots 0 to 3, the current one 1 and
    // the saved one 3, entries 2 and 3 go, the saved index becomes -1 and the new snapshot gets
    // index 2.
    while (m_undo.size() > m_undoIndex + 1)
        m_undo.removeLast();
    if (m_savedIndex > m_undoIndex)
        m_savedIndex = -1;
    m_undo << now;
    m_undoIndex = int(m_undo.size()) - 1;
    // One entry more than the limit stays, as the current content takes one: a limit of 32 keeps
    // 33 snapshots. Both indexes shift with the list; a saved index of 0 becomes -1, which no
    // later undo step can match.
    while (m_undo.size() > m_undoLimit + 1) {
        m_undo.removeFirst();
        --m_undoIndex;
        if (m_savedIndex >= 0)
            --m_savedIndex;
    }
}

void MdiView::resetUndo()
{
    m_undo.clear();
    m_undoIndex = m_savedIndex = -1;
    if (m_undoLimit <= 0 || !m_document)
        return;
    m_undo << snapshot();
    m_undoIndex = m_savedIndex = 0;
}

QByteArray MdiView::snapshot() const
{
    Archive ar;
    if (!m_document->storeDocument(ar))
        return QByteArray();
    return ar.bytes();
}

void MdiView::restore(const QByteArray& bytes)
{
    Archive ar(bytes);
    m_document->clearDocument();
    m_document->loadDocument(ar);
    // The caller has already moved m_undoIndex. The mark is set after the load, so it replaces
    // whatever clearing and loading did to it.
    const bool modified = m_undoIndex != m_savedIndex;
    m_document->setModified(modified);
    setWindowModified(modified);
    refresh();
}

void MdiView::sendMessage(int id, const QVariant& a, const QVariant& b)
{
    if (MainWindow* window = m_window ? m_window.data() : MainWindow::of(this))
        window->onMessage(id, a, b);
}
