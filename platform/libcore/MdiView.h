#pragma once

#include <QByteArrayList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

class Document;
class DocTemplate;
class MdiParent;
class QMdiSubWindow;

// The view of one document inside a multi-document window. The view owns
// its document. Save and Save As write through the document's storeFile()
// (a temporary file renamed into place); closing asks whether to save a
// modified document. Undo keeps snapshots of the document (its stored
// bytes): undoCheck() takes one when the content changed.
class MdiView : public QWidget
{
    Q_OBJECT

public:
    explicit MdiView(Document* document, QWidget* parent = nullptr);
    ~MdiView() override;

    Document* document() const { return m_document; }
    // The kind number of the view's document template (-1 before the
    // window registered the view).
    int documentType() const { return m_type; }
    const DocTemplate* docTemplate() const;
    MdiParent* parentWindow() const;
    QMdiSubWindow* subWindow() const;

    QString filePath() const;
    void setFilePath(const QString& path);
    QString title() const;
    // The document changed since it was opened or saved (the document's
    // own mark, or the view's window mark).
    bool isModified() const;
    void setModified(bool modified = true);

    // Saves to the file path; a document without a usable path (untitled,
    // not absolute, or without the kind's extension) goes to saveAs().
    virtual bool save();
    virtual bool saveAs();
    // Writes the document to path; reports a failure (the old file stays).
    virtual bool saveFile(const QString& path);
    // Asks to save a modified document: true when the view may close.
    virtual bool mayClose();
    // Closes the view (asking first); false when the user kept it open.
    bool close();

    virtual bool canUndo() const;
    virtual bool canRedo() const;
    virtual void undo();
    virtual void redo();
    // Takes an undo snapshot when the content changed since the last one.
    virtual void undoCheck();
    // Forgets the undo history and takes the content as the new start.
    void resetUndo();
    // 0 keeps no snapshots (no undo).
    void setUndoLimit(int steps) { m_undoLimit = qMax(0, steps); }

    // Redraws the view from its document (after undo, redo or a load).
    virtual void refresh() {}
    // Hands a message to the window's onMessage().
    void sendMessage(int id, const QVariant& a = QVariant(), const QVariant& b = QVariant());

    // Set by the window when it takes the view in.
    void setDocumentType(int type) { m_type = type; }
    void setParentWindow(MdiParent* window) { m_window = window; }

private:
    QByteArray snapshot() const;
    void restore(const QByteArray& bytes);
    void updateTitle();

    Document* m_document;
    QPointer<MdiParent> m_window;
    int m_type = -1;
    QByteArrayList m_undo;
    int m_undoIndex = -1;
    int m_savedIndex = -1;
    int m_undoLimit = 32;
};
