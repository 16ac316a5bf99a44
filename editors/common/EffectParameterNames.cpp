#include "EffectParameterNames.h"
#include "DeviceTable.h"
#include "MidiDevice.h"
#include "VarArgs.h"

namespace EffectParameterNames {

namespace {
constexpr int TypeRequestTimeout = 500;
// Includes nest; a template that includes itself must not hang the editor.
constexpr int MaxIncludeDepth = 16;

void collect(const QDomDocument& xml, const QDomElement& element, QStringList* names, int depth)
{
    if (element.isNull() || !names || depth > MaxIncludeDepth)
        return;
    QString header;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("include")) {
            collect(xml, findElement(xml, QStringLiteral("template"), QStringLiteral("name"), child.attribute(QStringLiteral("template"))), names,
                depth + 1);
        } else if (tag == QLatin1String("header")) {
            header = child.attribute(QStringLiteral("title"));
        } else {
            bool ok = false;
            const int n = child.attribute(QStringLiteral("index")).toInt(&ok) - 1;
            if (!ok || n < 0 || n >= names->size())
                continue;
            const QString title = child.attribute(QStringLiteral("title"));
            (*names)[n] = header.isEmpty() ? title : header + u':' + title;
        }
    }
}
} // namespace

QDomElement findElement(const QDomDocument& xml, const QString& tag, const QString& attribute, const QString& value)
{
    const QDomNodeList list = xml.elementsByTagName(tag);
    for (int i = 0; i < list.size(); ++i) {
        const QDomElement e = list.at(i).toElement();
        if (e.attribute(attribute) == value)
            return e;
    }
    return QDomElement();
}

QString effectKey(int v)
{
    const int type = ((v >> 7) << 8) | (v & 0x7F);
    return VarArgs::format(QStringLiteral("%04X"), type);
}

void loadElementParams(const QDomDocument& xml, const QDomElement& element, QStringList* names)
{
    collect(xml, element, names, 0);
}

void changeTableTexts(MidiDevice* device, const QString& table, unsigned int address, const QString& prefix, int first, int count)
{
    if (!device)
        return;
    const int v = device->syncParamRequest(MidiParam(address, 2, false, false), TypeRequestTimeout);
    if (v < 0)
        return;
    const QDomDocument& xml = device->xml();
    const QDomElement section = findElement(xml, QStringLiteral("section"), QStringLiteral("value"), effectKey(v));
    if (section.isNull())
        return;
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
