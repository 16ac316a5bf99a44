/*
 * Builds the file prompts of one document kind and keeps saved paths in line with its extension.
 * The extension is stored without a leading dot, and the filter, the path check and the completion
 * of a path rely on that form. A path from the save prompt goes through withExtension(), while one
 * from the open prompt is returned as it was chosen.
 */
#include "DocTemplate.h"
#include "Messages.h"

#include <QFileInfo>

DocTemplate::DocTemplate(const QString& filter, const QString& name, const QString& extension, const QString& picture, int kind)
    : m_filter(filter), m_name(name), m_extension(extension.startsWith(u'.') ? extension.mid(1) : extension),
      m_picture(picture), m_kind(kind)
{
}

QString DocTemplate::filter() const
{
    if (m_extension.isEmpty())
        return m_filter;
    return QStringLiteral("%1 (*.%2)").arg(m_filter, m_extension);
}

bool DocTemplate::isFileValid(const QString& path) const
{
    if (path.isEmpty() || m_extension.isEmpty())
        return false;
    return QFileInfo(path).suffix().compare(m_extension, Qt::CaseInsensitive) == 0;
}

QString DocTemplate::withExtension(const QString& path) const
{
    if (path.isEmpty() || m_extension.isEmpty() || isFileValid(path))
        return path;
    // The extension is appended and replaces nothing: with "vlib", "a.txt" becomes "a.txt.vlib".
    return path + u'.' + m_extension;
}

QString DocTemplate::saveFile(QWidget* parent, const QString& start, const QString& folderKey) const
{
    const QString path = PromptFileSave(parent, filter(), QStringLiteral("Save %1").arg(m_name), start, folderKey);
    // An empty path stays empty here, so callers can still test for it.
    return withExtension(path);
}

QString DocTemplate::openFile(QWidget* parent, const QString& start, const QString& folderKey) const
{
    return PromptFileOpen(parent, filter(), QStringLiteral("Open %1").arg(m_name), start, folderKey);
}
