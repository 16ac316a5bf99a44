#pragma once

#include <QString>
#include <QWidget>

// A kind of document file: its kind number, the text of its file kind
// ("Voice Library Files"), the document name ("Voice Library"), the file
// extension ("vlib", without dot) and a picture.
class DocTemplate
{
public:
    DocTemplate() = default;
    DocTemplate(const QString& filter, const QString& name, const QString& extension,
                const QString& picture = QString(), int kind = 0);

    int kind() const { return m_kind; }
    QString filterText() const { return m_filter; }
    QString name() const { return m_name; }
    QString extension() const { return m_extension; }
    QString picture() const { return m_picture; }

    // The filter of the file prompts: "Voice Library Files (*.vlib)".
    QString filter() const;
    // True for a path with the kind's extension (case-insensitive).
    bool isFileValid(const QString& path) const;
    // path with the kind's extension when it has none.
    QString withExtension(const QString& path) const;

    // The prompts of the kind: a path (the save prompt's with the
    // extension) or an empty text; the folder is remembered under the key.
    QString saveFile(QWidget* parent, const QString& start, const QString& folderKey) const;
    QString openFile(QWidget* parent, const QString& start, const QString& folderKey) const;

private:
    QString m_filter;
    QString m_name;
    QString m_extension;
    QString m_picture;
    int m_kind = 0;
};
