/*
 * Runs the steps around loading and storing a document, while subclasses supply the content
 * through loadDocument() and storeDocument(). Both ways of loading pass through load(), which
 * clears the content, reads it, checks it, and clears it again on failure. The path and the
 * modified flag are updated after success, so a failed load or store leaves both as they were
 * unless a subclass changes them.
 */
#include "Document.h"
#include "Archive.h"

#include "Messages.h"

#include <QFileInfo>

Document::Document(QObject* parent) : QObject(parent) {}

Document::~Document() = default;

bool Document::loadFile(const QString& path)
{
    m_error.clear();
    Archive ar(path, Archive::Load);
    // Clearing starts in load(), so a file that cannot be opened leaves the present content in
    // place.
    if (!ar.isOpen()) {
        m_error = QStringLiteral("Cannot open \"%1\": %2").arg(path, ar.errorString());
        return false;
    }
    if (!load(ar))
        return false;
    setPath(path);
    setModified(false);
    return true;
}

bool Document::loadFromData(const QByteArray& data)
{
    m_error.clear();
    Archive ar(data);
    if (!load(ar))
        return false;
    setModified(false);
    return true;
}

bool Document::load(Archive& ar)
{
    clearDocument();
    // ar.ok() catches a read error that loadDocument() did not report, and validation runs only on
    // content that was read without one.
    if (loadDocument(ar) && ar.ok() && validateDocument())
        return true;
    // A text that the subclass set with setErrorText() is more precise and is kept.
    if (m_error.isEmpty())
        m_error = ar.ok() ? QStringLiteral("Unknown format") : QStringLiteral("The file is damaged: %1").arg(ar.errorString());
    clearDocument();
    return false;
}

bool Document::storeFile(const QString& path)
{
    m_error.clear();
    Archive ar(path, Archive::Store);
    if (!ar.isOpen()) {
        m_error = QStringLiteral("Cannot write \"%1\": %2").arg(path, ar.errorString());
        return false;
    }
    // close() is part of the store: its failure counts like one of storeDocument() and also ends
    // in cancel().
    if (!storeDocument(ar) || !ar.close()) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("Cannot write \"%1\": %2").arg(path, ar.errorString());
        ar.cancel();
        return false;
    }
    setPath(path);
    setModified(false);
    return true;
}

bool Document::newDocument(int)
{
    clearDocument();
    m_path.clear();
    setModified(false);
    return true;
}

void Document::setPath(const QString& path)
{
    if (m_path == path)
        return;
    m_path = path;
    Q_EMIT pathChanged(path);
}

QString Document::title() const
{
    return m_path.isEmpty() ? m_untitled : QFileInfo(m_path).fileName();
}

void Document::setModified(bool modified)
{
    if (m_modified == modified)
        return;
    m_modified = modified;
    Q_EMIT modifiedChanged(modified);
}

void Document::docError(QWidget* parent, const QString& boxTitle) const
{
    error(parent, m_error.isEmpty() ? QStringLiteral("Unknown error") : m_error, boxTitle.isEmpty() ? title() : boxTitle);
}
