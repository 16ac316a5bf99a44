/*
 * Finds rows by walking the table from the start, and answers a position outside it with an empty
 * text or no change.
 */
#include "DeviceTable.h"

QString DeviceTable::fullText(int i) const
{
    if (!valid(i))
        return QString();
    const Row& r = m_rows.at(i);
    return r.group.isEmpty() ? r.text : r.group + u'|' + r.text;
}

QStringList DeviceTable::texts() const
{
    QStringList out;
    out.reserve(m_rows.size());
    for (const Row& r : m_rows)
        out.append(r.text);
    return out;
}

int DeviceTable::indexOf(int value) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).value == value)
            return i;
    return -1;
}

// Item texts go first through the whole table, so a later row with that item text wins over an
// earlier one whose full text matches. The second pass finds "Ap|Ap:A.PIANO", whose item text is
// only "Ap:A.PIANO".
int DeviceTable::indexOf(const QString& text) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).text == text)
            return i;
    for (int i = 0; i < m_rows.size(); ++i)
        if (fullText(i) == text)
            return i;
    return -1;
}

void DeviceTable::setText(int i, const QString& text)
{
    if (valid(i))
        m_rows[i].text = text;
}

void DeviceTable::addRow(int value, const QString& text, const QString& group)
{
    Row r;
    r.value = value;
    r.text = text;
    r.group = group;
    m_rows.append(r);
}
