#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QList>

// Thin helpers over Qt's DOM for the layout and template documents.
class XmlElement : public QDomElement
{
public:
    XmlElement() = default;
    XmlElement(const QDomElement& element) : QDomElement(element) {}

    bool isValid() const { return !isNull(); }
    // The attribute's text, empty when absent.
    QString attribute(const QString& name) const { return QDomElement::attribute(name); }
    // The attribute as a number (decimal, or hexadecimal after "0x"); def
    // when absent or no number.
    int intAttribute(const QString& name, int def = 0) const;
    // The child elements in document order (of one tag when tag is set).
    QList<XmlElement> children(const QString& tag = QString()) const;
};

class XmlDocument : public QDomDocument
{
public:
    XmlDocument() = default;
    XmlDocument(const QDomDocument& document) : QDomDocument(document) {}

    // Reads a file (a resource too); false with errorText() on failure.
    bool load(const QString& path);
    QString errorText() const { return m_error; }

    // The first element in document order with the tag whose attribute has
    // the value; a null element when there is none.
    XmlElement findElement(const QString& tag, const QString& attribute, const QString& value) const;
    static XmlElement findElement(const QDomNode& root, const QString& tag, const QString& attribute, const QString& value);

private:
    QString m_error;
};
