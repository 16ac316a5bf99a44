/*
 * Builds the value and text pairs a control offers, from a spec string, a number range or a device
 * table, and looks them up by value. A spec is tried as inline texts, then as a built-in name,
 * then as a table of the device, so a built-in name hides a table of the same name. A list from a
 * table copies the texts but keeps the table's pointer without owning it; refresh() reads through
 * it, so the table must still exist then.
 */
#include "ItemList.h"
#include "DeviceTable.h"
#include "MidiDevice.h"

#include <QStringList>

// Octaves count from -2: 0 is C-2, 60 is C3, 127 is G8. A number outside 0 to 127 comes back as
// plain digits.
QString ItemList::noteName(int note)
{
    static const char* names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    if (note < 0 || note > 127)
        return QString::number(note);
    return QString::fromLatin1(names[note % 12]) + QString::number(note / 12 - 2);
}

// These names have to match the branches of fromSpec(), which compares them itself.
bool ItemList::isBuiltIn(const QString& name)
{
    static const QStringList builtIn = {QStringLiteral("PAN"), QStringLiteral("NOTENAME"), QStringLiteral("BankNo"),
                                        QStringLiteral("ProgramNo"), QStringLiteral("off127")};
    return builtIn.contains(name);
}

ItemList ItemList::numbers(int min, int max)
{
    ItemList l;
    l.m_valid = true;
    // Counted wide: max may be the largest int, where v + 1 would wrap.
    const qint64 last = qMin<qint64>(max, qint64(min) + MaxNumbers - 1);
    // With min 0 and max 20000 the last number is 16383; with max below min the list is empty yet
    // valid.
    for (qint64 v = min; v <= last; ++v)
        l.m_items.append({int(v), QString::number(v), {}});
    return l;
}

ItemList ItemList::fromTable(DeviceTable* table)
{
    ItemList l;
    if (!table)
        return l;
    l.m_valid = true;
    l.m_table = table;
    l.m_name = table->name();
    for (int i = 0; i < table->count(); ++i)
        l.m_items.append({table->value(i), table->text(i), table->group(i)});
    return l;
}

ItemList ItemList::fromSpec(const QString& spec, MidiDevice* device)
{
    ItemList l;
    if (spec.isEmpty())
        return l;
    if (spec.contains(QLatin1Char('|'))) {
        l.m_valid = true;
        const QStringList texts = spec.split(QLatin1Char('|'));
        // The value is the position, so an empty text between two bars still takes a number.
        for (int i = 0; i < texts.size(); ++i)
            l.m_items.append({i, texts.at(i), {}});
        return l;
    }
    l.m_name = spec;
    if (spec == QLatin1String("PAN")) {
        l.m_valid = true;
        for (int v = 0; v < 128; ++v) {
            // 0 gives L64, 64 gives C, 127 gives R63.
            QString t = v < 64 ? QStringLiteral("L%1").arg(64 - v) : v == 64 ? QStringLiteral("C") : QStringLiteral("R%1").arg(v - 64);
            l.m_items.append({v, t, {}});
        }
    } else if (spec == QLatin1String("NOTENAME")) {
        l.m_valid = true;
        for (int v = 0; v < 128; ++v)
            l.m_items.append({v, noteName(v), {}});
    } else if (spec == QLatin1String("BankNo")) {
        l.m_valid = true;
        for (int v = 0; v < 128; ++v)
            l.m_items.append({v, QString::number(v), {}});
    } else if (spec == QLatin1String("ProgramNo")) {
        l.m_valid = true;
        for (int v = 0; v < 128; ++v)
            l.m_items.append({v, QString::number(v + 1), {}});
    } else if (spec == QLatin1String("off127")) {
        l.m_valid = true;
        l.m_items.append({0, QStringLiteral("off"), {}});
        for (int v = 1; v < 128; ++v)
            l.m_items.append({v, QString::number(v), {}});
    } else if (device) {
        if (DeviceTable* t = device->getTable(spec))
            return fromTable(t);
    }
    // An unresolved name ends here: the list is empty and invalid but keeps the name.
    return l;
}

int ItemList::indexOf(int value) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items.at(i).value == value)
            return i;
    return -1;
}

QString ItemList::textOf(int value) const
{
    const int i = indexOf(value);
    return i < 0 ? QString() : m_items.at(i).text;
}

bool ItemList::refresh()
{
    if (!m_table)
        return false;
    bool changed = false;
    // Matched by position up to the shorter of the two: rows added to the table since are not
    // taken, and values and groups stay.
    for (int i = 0; i < m_items.size() && i < m_table->count(); ++i) {
        const QString& text = m_table->row(i).text;
        if (m_items.at(i).text != text) {
            m_items[i].text = text;
            changed = true;
        }
    }
    return changed;
}
