#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class Archive;
class QWidget;

// A document kept in a file. Subclasses read and write their content
// through an Archive; loadFile() and storeFile() do the file handling:
// a store writes a temporary file that replaces the old one only when the
// whole store succeeded, so a failed save never loses the old file.
class Document : public QObject
{
    Q_OBJECT

public:
    explicit Document(QObject* parent = nullptr);
    ~Document() override;

    // Reads the file into the document. On failure the document is
    // cleared and errorText() says why.
    virtual bool loadFile(const QString& path);
    // Reads the bytes of a file into the document, as loadFile() does; the
    // document's path stays as it is.
    bool loadFromData(const QByteArray& data);
    // Writes the document to the file.
    virtual bool storeFile(const QString& path);
    // Empties the content.
    virtual void clearDocument() {}
    // Sets up a new document of a kind (the document template's number).
    virtual bool newDocument(int kind);
    // Checks the content after a load; false rejects the file.
    virtual bool validateDocument() { return true; }
    virtual bool loadDocument(Archive& ar) = 0;
    virtual bool storeDocument(Archive& ar) = 0;
    // Rough size of the content in memory, for warnings on huge files.
    virtual int estimatedSizeMB() const { return 0; }

    QString path() const { return m_path; }
    void setPath(const QString& path);
    // The file name without folder, or the untitled name.
    QString title() const;
    void setUntitledName(const QString& name) { m_untitled = name; }
    bool isUntitled() const { return m_path.isEmpty(); }

    bool isModified() const { return m_modified; }
    void setModified(bool modified = true);

    QString errorText() const { return m_error; }
    void setErrorText(const QString& text) { m_error = text; }
    // Shows the error text of the last failed load or store to the user,
    // in a box with the title (the document's title when empty).
    void docError(QWidget* parent = nullptr, const QString& boxTitle = QString()) const;

Q_SIGNALS:
    void modifiedChanged(bool modified);
    void pathChanged(const QString& path);

private:
    // Reads the archive into the document; on failure clears it.
    bool load(Archive& ar);

    QString m_path;
    QString m_untitled = QStringLiteral("Untitled");
    QString m_error;
    bool m_modified = false;
};
