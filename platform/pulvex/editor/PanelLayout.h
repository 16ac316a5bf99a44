#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QString>

// Reading the panel layouts and effect templates: numbers, addresses with
// their iteration placeholders, section look-ups and template includes.
class PanelLayout
{
public:
    // The name of the effect templates' root section.
    static QString effectsSectionName() { return QStringLiteral("Effects Parameters"); }

    // A decimal number or a "0x" hexadecimal one; def when there is none.
    static int number(const QString& text, int def = 0, bool* ok = nullptr);
    static int intAttribute(const QDomElement& e, const QString& name, int def = 0);
    static bool flag(const QDomElement& e, const QString& name);

    // "xx" becomes the index as two upper-case hex digits, a single "x" one
    // hex digit. Without an index (-1) the text is left as it is.
    static QString substitute(const QString& text, int index);
    // A parameter address: six hex digits after substitution, else
    // MidiParam::NoAddress (absent, unknown or unresolved).
    static unsigned int address(const QString& text, int index);
    // A "bit" or "part" field: substituted and read as hexadecimal.
    static int hexField(const QString& text, int index, int def = -1);
    // A page title: "xx" becomes index + 1 in decimal.
    static QString pageTitle(const QString& title, int index);
    // The unit an iterated section shows, from its "type": "Element 2" for
    // index 1; a drum key by its note ("Key C1": the index plus the
    // section's "offset"). Empty without a type or an index.
    static QString unitName(const QDomElement& section, int index);
    // The caption of a section shown for an index: its title, and for a
    // dialog of one unit the unit ("Pitch Envelope - Element 2").
    static QString sectionTitle(const QDomElement& section, int index);

    // The first element of that tag whose attribute has that value.
    static QDomElement findElement(const QDomDocument& doc, const QString& tag, const QString& attribute, const QString& value);
    // A layout section by name ("Voice:Common").
    static QDomElement findSection(const QDomDocument& doc, const QString& name);
    // The effect section of a type: "value" is MSB and LSB as four
    // upper-case hex digits.
    static QDomElement findEffectSection(const QDomDocument& doc, const QString& key);
    static QDomElement findTemplate(const QDomDocument& doc, const QString& name);
    // The key of an effect type held as one value MSB × 128 + LSB.
    static QString effectKey(int typeValue);

    // One child of an expanded section or template, with the inclusion it
    // stands in: 0 for the section's own children, and a number of its own
    // for each inclusion of a template (one template included twice gives
    // two), so that what a header starts can end with its inclusion.
    struct Item {
        QDomElement element;
        int scope = 0;
    };
    // The children of a section or template with every "include" replaced by
    // the template's content, recursively (a template that includes itself
    // ends the recursion).
    static QList<Item> expandedItems(const QDomDocument& doc, const QDomElement& e);
    static QList<QDomElement> expandedChildren(const QDomDocument& doc, const QDomElement& e);

private:
    static void expand(const QDomDocument& doc, const QDomElement& e, QList<Item>& out, int scope, int& scopes, int depth);
};
