/*
 * Searches layout XML for sections and templates, splices includes into flat item lists, and turns
 * attribute text into numbers, addresses and titles. The functions keep no state between calls;
 * what depends on a page is worked out from the index passed in, where a negative index means
 * none. Text that can't be parsed gives the caller's default or MidiParam::NoAddress, and a failed
 * search gives a null element, so callers must test for these.
 */
#include "PanelLayout.h"
#include "ItemList.h"
#include "MidiParam.h"

// Only a 0x prefix, after an optional minus, makes the text hexadecimal: "0x1F" gives 31, "-0x10"
// gives -16, and "010" is decimal 10. Text that doesn't parse gives def and sets ok to false.
int PanelLayout::number(const QString& text, int def, bool* ok)
{
    const QString t = text.trimmed();
    bool good = false;
    int v = 0;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) || t.startsWith(QLatin1String("-0x"), Qt::CaseInsensitive)) {
        const bool negative = t.startsWith(QLatin1Char('-'));
        v = t.mid(negative ? 3 : 2).toInt(&good, 16);
        if (negative)
            v = -v;
    } else {
        v = t.toInt(&good, 10);
    }
    if (ok)
        *ok = good;
    return good ? v : def;
}

int PanelLayout::intAttribute(const QDomElement& e, const QString& name, int def)
{
    return e.hasAttribute(name) ? number(e.attribute(name), def) : def;
}

bool PanelLayout::flag(const QDomElement& e, const QString& name)
{
    return intAttribute(e, name, 0) != 0;
}

QString PanelLayout::substitute(const QString& text, int index)
{
    if (index < 0)
        return text;
    QString out = text;
    // The pair goes first, since the single x below would otherwise take each half of it. With
    // index 10, "xx" becomes "0A" and a lone "x" becomes "A".
    out.replace(QLatin1String("xx"), QStringLiteral("%1").arg(index & 0xFF, 2, 16, QLatin1Char('0')).toUpper());
    if (out.contains(QLatin1Char('x')))
        out.replace(QLatin1Char('x'), QString::number(index & 0xF, 16).toUpper());
    return out;
}

unsigned int PanelLayout::address(const QString& text, int index)
{
    const QString a = substitute(text.trimmed(), index);
    if (a.size() != 6)
        return MidiParam::NoAddress;
    bool ok = false;
    // Without an index the placeholders are still in the text, so "08xx01" fails to convert and
    // gives NoAddress.
    const unsigned int v = a.toUInt(&ok, 16);
    if (!ok)
        return MidiParam::NoAddress;
    MidiParam p(v);
    return p.hasAddress() ? v : MidiParam::NoAddress;
}

// The text is hexadecimal even without a prefix, so "10" gives 16, unlike in number().
int PanelLayout::hexField(const QString& text, int index, int def)
{
    if (text.trimmed().isEmpty())
        return def;
    bool ok = false;
    const int v = substitute(text.trimmed(), index).toInt(&ok, 16);
    return ok ? v : def;
}

QString PanelLayout::pageTitle(const QString& title, int index)
{
    if (index < 0 || !title.contains(QLatin1String("xx")))
        return title;
    QString t = title;
    t.replace(QLatin1String("xx"), QString::number(index + 1));
    return t;
}

QString PanelLayout::unitName(const QDomElement& section, int index)
{
    const QString type = section.attribute(QStringLiteral("type"));
    if (type.isEmpty() || index < 0)
        return QString();
    // A key's index is shifted by the section's offset before it is named; other units count from
    // 1, so index 0 of type "Part" is "Part 1".
    if (type == QLatin1String("Key"))
        return type + QLatin1Char(' ') + ItemList::noteName(index + intAttribute(section, QStringLiteral("offset"), 0));
    return type + QLatin1Char(' ') + QString::number(index + 1);
}

QString PanelLayout::sectionTitle(const QDomElement& section, int index)
{
    const QString title = section.attribute(QStringLiteral("title"));
    // A page shows its number in its head instead.
    if (title.contains(QLatin1String("xx")))
        return pageTitle(title, index);
    const QString unit = unitName(section, index);
    if (unit.isEmpty())
        return title;
    return title.isEmpty() ? unit : title + QStringLiteral(" - ") + unit;
}

// Depth first: a match inside an earlier sibling wins over a later sibling. hasAttribute() matters
// when value is empty, as attribute() also gives an empty string for a missing attribute.
static QDomElement findIn(const QDomElement& parent, const QString& tag, const QString& attribute, const QString& value)
{
    for (QDomElement c = parent.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        if (c.tagName() == tag && c.attribute(attribute) == value && c.hasAttribute(attribute))
            return c;
        QDomElement found = findIn(c, tag, attribute, value);
        if (!found.isNull())
            return found;
    }
    return QDomElement();
}

QDomElement PanelLayout::findElement(const QDomDocument& doc, const QString& tag, const QString& attribute, const QString& value)
{
    const QDomElement root = doc.documentElement();
    if (root.isNull())
        return root;
    if (root.tagName() == tag && root.attribute(attribute) == value && root.hasAttribute(attribute))
        return root;
    return findIn(root, tag, attribute, value);
}

QDomElement PanelLayout::findSection(const QDomDocument& doc, const QString& name)
{
    return findElement(doc, QStringLiteral("section"), QStringLiteral("name"), name);
}

QDomElement PanelLayout::findEffectSection(const QDomDocument& doc, const QString& key)
{
    return findElement(doc, QStringLiteral("section"), QStringLiteral("value"), key);
}

QDomElement PanelLayout::findTemplate(const QDomDocument& doc, const QString& name)
{
    return findElement(doc, QStringLiteral("template"), QStringLiteral("name"), name);
}

// Writes the two 7-bit halves of the value as two hex digits each: 128 splits into 1 and 0, giving
// "0100".
QString PanelLayout::effectKey(int typeValue)
{
    if (typeValue < 0)
        return QString();
    const int msb = (typeValue >> 7) & 0x7F;
    const int lsb = typeValue & 0x7F;
    return QStringLiteral("%1%2").arg(msb, 2, 16, QLatin1Char('0')).arg(lsb, 2, 16, QLatin1Char('0')).toUpper();
}

QList<PanelLayout::Item> PanelLayout::expandedItems(const QDomDocument& doc, const QDomElement& e)
{
    QList<Item> out;
    int scopes = 0;
    expand(doc, e, out, 0, scopes, 0);
    return out;
}

QList<QDomElement> PanelLayout::expandedChildren(const QDomDocument& doc, const QDomElement& e)
{
    QList<QDomElement> out;
    for (const Item& item : expandedItems(doc, e))
        out.append(item.element);
    return out;
}

// Each include gets the next scope number, while the elements around it keep theirs: a, an include
// holding b, then c come out with scopes 0, 1, 0. The counter is shared by the whole recursion, so
// a template included twice gets two scopes. Includes inside a child element stay as they are.
void PanelLayout::expand(const QDomDocument& doc, const QDomElement& e, QList<Item>& out, int scope, int& scopes, int depth)
{
    // Templates nest three levels in the instrument's files; a deeper chain
    // can only be a loop.
    if (depth > 8)
        return;
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        if (c.tagName() == QLatin1String("include")) {
            const QDomElement t = findTemplate(doc, c.attribute(QStringLiteral("template")));
            // An unknown template adds nothing and uses up no scope number.
            if (!t.isNull())
                expand(doc, t, out, ++scopes, scopes, depth + 1);
        } else {
            out.append({c, scope});
        }
    }
}
