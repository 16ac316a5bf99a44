/*
 * Renames control destination rows after the parameters of the insertion effect in use.
 * changeTableTexts asks the instrument for the effect type, finds that type's section in the
 * device's XML and has loadElementParams fill a list of names, which it then writes to the table.
 * The table is touched last, so a step that fails leaves it as it was.
 */
#include "EffectParameterNames.h"
#include "DeviceTable.h"
#include "MidiDevice.h"
#include "PanelLayout.h"
#include "VarArgs.h"

#include <QMap>

namespace EffectParameterNames {

namespace {
constexpr int TypeRequestTimeout = 500;
} // namespace

void loadElementParams(const QDomDocument& xml, const QDomElement& element, QStringList* names)
{
    if (element.isNull() || !names)
        return;
    // A header names the controls after it in its own section or inclusion only.
    QMap<int, QString> headers;
    for (const PanelLayout::Item& item : PanelLayout::expandedItems(xml, element)) {
        const QDomElement& child = item.element;
        if (child.tagName() == QLatin1String("header")) {
            headers[item.scope] = child.attribute(QStringLiteral("title"));
            continue;
        }
        bool ok = false;
        // The XML counts from 1 and the list from 0, so index 16 fills entry 15. A missing or
        // non-numeric index, or one past the list's size, is skipped.
        const int n = child.attribute(QStringLiteral("index")).toInt(&ok) - 1;
        if (!ok || n < 0 || n >= names->size())
            continue;
        const QString title = child.attribute(QStringLiteral("title"));
        const QString header = headers.value(item.scope);
        (*names)[n] = header.isEmpty() ? title : header + u':' + title;
    }
}

void changeTableTexts(MidiDevice* device, const QString& table, unsigned int address, const QString& prefix, int first, int count)
{
    if (!device)
        return;
    const int v = device->syncParamRequest(MidiParam(address, 2, false, false), TypeRequestTimeout);
    if (v < 0)
        return;
    const QDomDocument& xml = device->xml();
    const QDomElement section = PanelLayout::findEffectSection(xml, PanelLayout::effectKey(v));
    if (section.isNull())
        return;
    // The list needs its full size beforehand, as its size is the limit for indexes. Entries still
    // empty afterwards become Pn below.
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QString();
    loadElementParams(xml, section, &names);
    DeviceTable* rows = device->getTable(table);
    if (!rows)
        return;
    for (int i = 0; i < count; ++i) {
        const QString text = names.at(i).isEmpty() ? VarArgs::format(QStringLiteral("%s-P%d"), prefix, i + 1)
                                                   : VarArgs::format(QStringLiteral("%s-%s"), prefix, names.at(i));
        rows->setText(first + i, text);
    }
}

} // namespace EffectParameterNames
