/*
 * Reads an XML file into a DOM tree and looks up elements and attributes in it. load() fills the
 * document and leaves the reason for a failure in m_error. The lookups walk the tree and report a
 * miss as a null element, an empty list or the caller's default.
 */
#include "XmlDocument.h"

#include <QFile>

int XmlElement::intAttribute(const QString& name, int def) const
{
    const QString text = QDomElement::attribute(name).trimmed();
    if (text.isEmpty())
        return def;
    bool ok = false;
    // "0x1F" loses its prefix and gives 31; "-0x10" does not start with 0x, fails as a decimal
    // number and gives def.
    const int v = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toInt(&ok, 16) : text.toInt(&ok, 10);
    return ok ? v : def;
}

QList<XmlElement> XmlElement::children(const QString& tag) const
{
    QList<XmlElement> out;
    for (QDomElement e = firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (tag.isEmpty() || e.tagName() == tag)
            out << XmlElement(e);
    }
    return out;
}

bool XmlDocument::load(const QString& path)
{
    // Drops the text of an earlier failure, so errorText() is empty after a success.
    m_error.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("Cannot open \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    QString message;
    int line = 0;
    int column = 0;
    if (!setContent(&file, &message, &line, &column)) {
        m_error = QStringLiteral("%1, line %2, column %3: %4").arg(path).arg(line).arg(column).arg(message);
        return false;
    }
    return true;
}

XmlElement XmlDocument::findElement(const QString& tag, const QString& attribute, const QString& value) const
{
    return findElement(documentElement(), tag, attribute, value);
}

XmlElement XmlDocument::findElement(const QDomNode& root, const QString& tag, const QString& attribute, const QString& value)
{
    // Depth first, without recursion: layout documents nest deeply enough.
    QDomNode node = root;
    while (!node.isNull()) {
        if (node.isElement()) {
            const QDomElement e = node.toElement();
            if (e.tagName() == tag && e.hasAttribute(attribute) && e.attribute(attribute) == value)
                return XmlElement(e);
        }
        if (node.hasChildNodes()) {
            node = node.firstChild();
            continue;
        }
        // From a leaf, climbs until a node has a next sibling, but no higher than root, so the
        // siblings of root are not searched.
        while (!node.isNull() && node != root && node.nextSibling().isNull())
            node = node.parentNode();
        if (node.isNull() || node == root)
            break;
        node = node.nextSibling();
    }
    return XmlElement();
}
