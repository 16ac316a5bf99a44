/*
 * Turns the bytes of a table file into named sections. load() reads the file and parse() cuts it
 * into lines; each line is offered first to parseRow(), which reads plain rows straight from the
 * bytes, and goes to parseLine() when that declines. Both add to m_current, the table opened by
 * the latest good section line, so both have to give the same row for the same line.
 * takeSections() then hands the tables over.
 */
#include "DataTableFile.h"

#include <QFile>

#include <limits>

bool DataTableFile::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // The sections of an earlier parse stay as they were when the file cannot be opened; only
        // the error text changes.
        m_error = file.errorString();
        return false;
    }
    return parse(file.readAll());
}

namespace {

bool parseNumber(const QString& text, bool hex, int& out)
{
    bool ok = false;
    // A sign is accepted here, unlike in plainNumber(). An empty field or a number beyond int
    // clears ok.
    out = text.trimmed().toInt(&ok, hex ? 16 : 10);
    return ok;
}

} // namespace

namespace {

// Whitespace as QString::trimmed() takes it, for a Latin-1 byte.
bool isSpace(char c)
{
    // Without the cast, a byte above 7F would be negative where char is signed and would name
    // another character.
    return QChar(uchar(c)).isSpace();
}

int digitValue(char c, bool hex)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (!hex)
        return -1;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// A number of plain digits (at most seven, so it cannot overflow), or -1.
int plainNumber(const char* begin, const char* end, bool hex)
{
    // Seven hex digits reach FFFFFFF, or 268435455, which an int holds. An empty field gives -1
    // too, so parseLine() gets to judge the line.
    if (begin == end || end - begin > 7)
        return -1;
    int v = 0;
    for (const char* p = begin; p != end; ++p) {
        const int d = digitValue(*p, hex);
        if (d < 0)
            return -1;
        v = v * (hex ? 16 : 10) + d;
    }
    return v;
}

} // namespace

bool DataTableFile::parse(const QByteArray& raw)
{
    m_sections.clear();
    m_order.clear();
    m_malformed = 0;
    m_error.clear();
    m_current.reset();
    m_skipping = false;
    m_lastGroup.clear();

    const char* const data = raw.constData();
    const qsizetype size = raw.size();
    qsizetype from = 0;
    // With "<=" the piece after a final newline counts as a line as well; it is empty, and
    // parseLine() skips it.
    while (from <= size) {
        qsizetype to = raw.indexOf('\n', from);
        if (to < 0)
            to = size;
        qsizetype end = to;
        // A carriage return left in place would count as trailing space, send the row to
        // parseLine() and end up in its text.
        if (end > from && data[end - 1] == '\r')
            --end;
        if (!parseRow(data + from, data + end))
            parseLine(QString::fromLatin1(data + from, end - from));
        from = to + 1;
    }
    m_current.reset();
    m_lastGroup.clear();
    // Malformed lines do not make the parse fail; only a text without a single usable section
    // does.
    return !m_sections.isEmpty();
}

bool DataTableFile::parseRow(const char* begin, const char* end)
{
    // Only the plain form of a row, "12=0A,7F,Group|Text", is read here;
    // everything else (and anything unusual in a row) takes the general
    // way, line by line as text.
    if (!m_current || m_skipping || begin == end || isSpace(*begin) || isSpace(end[-1]))
        return false;
    const char* eq = begin;
    while (eq != end && *eq >= '0' && *eq <= '9')
        ++eq;
    // Nine digits always fit an int, so parseLine() would take the same key for a row. The key's
    // number itself is not kept: rows stand in file order.
    if (eq == begin || eq == end || *eq != '=' || eq - begin > 9)
        return false;
    const char* fields[3];
    int parts = 0;
    fields[parts++] = eq + 1;
    for (const char* p = eq + 1; p != end; ++p)
        if (*p == ',') {
            if (parts == 3)
                return false;
            fields[parts++] = p + 1;
        }
    const bool hex = m_current->isHex();
    int numbers[2] = {0, 0};
    for (int i = 0; i + 1 < parts; ++i) {
        // The byte before the next part is the comma that ends this one. The last part is the text
        // and is not read as a number.
        numbers[i] = plainNumber(fields[i], fields[i + 1] - 1, hex);
        if (numbers[i] < 0)
            return false;
    }
    // In a hex section "12=0A,7F,Name" gives 10 * 128 + 127 = 1407. A row without fields takes its
    // position as value, 0 for the first. The sum is made in 64 bits because two large fields
    // exceed an int.
    const qint64 value = parts == 1 ? m_current->count() : parts == 2 ? numbers[0] : qint64(numbers[0]) * 128 + numbers[1];
    // parseLine() works out the same value and counts the line as malformed.
    if (value > std::numeric_limits<int>::max())
        return false;
    DeviceTable::Row row;
    if (parts > 1)
        row.fields = QList<int>(numbers, numbers + parts - 1);
    row.value = int(value);
    const char* text = fields[parts - 1];
    const char* bar = end;
    // Searched from the end, because the group path may hold bars itself: "Dr|Bass Drums|Kick"
    // splits into group "Dr|Bass Drums" and text "Kick".
    for (const char* p = end; p != text;)
        if (*--p == '|') {
            bar = p;
            break;
        }
    if (bar == end) {
        row.text = QString::fromLatin1(text, end - text);
    } else {
        row.text = QString::fromLatin1(bar + 1, end - bar - 1);
        // Rows of one group share its text.
        const QLatin1String group(text, bar - text);
        if (m_lastGroup != group)
            m_lastGroup = group;
        row.group = m_lastGroup;
    }
    m_current->addRow(std::move(row));
    return true;
}

void DataTableFile::parseLine(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(u';'))
        return;
    // Section lines are looked for before m_skipping is tested; otherwise no later section could
    // end the skipping.
    if (trimmed.startsWith(u'[')) {
        // A broken section line still ends the section before it, so
        // its keys and rows cannot land in that one.
        const QString name = trimmed.endsWith(u']') ? trimmed.mid(1, trimmed.size() - 2) : QString();
        if (name.isEmpty() || m_sections.contains(name)) {
            ++m_malformed;
            m_skipping = true;
            m_current.reset();
            return;
        }
        m_skipping = false;
        m_current = std::make_shared<DeviceTable>(name);
        m_sections.insert(name, m_current);
        m_order.append(name);
        return;
    }
    // The lines of a skipped section are not counted one by one; its section line already was.
    if (m_skipping)
        return;
    // The first "=" splits the line, so the text of a row may hold more of them. Lines before any
    // section count as malformed.
    const qsizetype eq = text.indexOf(u'=');
    if (!m_current || eq <= 0) {
        ++m_malformed;
        return;
    }
    const QString key = text.left(eq).trimmed();
    const QString rest = text.mid(eq + 1);
    bool isRow = false;
    key.toInt(&isRow);
    if (!isRow) {
        int v = 0;
        // Key values are decimal, even in a hex section.
        if (!parseNumber(rest, false, v)) {
            ++m_malformed;
            return;
        }
        // Hex= governs only the rows after it, since each row asks isHex() as it is read: a field
        // "10" means 10 before Hex=1 and 16 after it.
        if (key.compare(QLatin1String("Total"), Qt::CaseInsensitive) == 0)
            m_current->setTotal(v);
        else if (key.compare(QLatin1String("Size"), Qt::CaseInsensitive) == 0)
            m_current->setValueSize(v);
        else if (key.compare(QLatin1String("Hex"), Qt::CaseInsensitive) == 0)
            m_current->setHex(v != 0);
        else
            ++m_malformed;
        return;
    }
    // A row: value fields, then the text (which holds no comma).
    const QStringList parts = rest.split(u',');
    if (parts.size() > 3) {
        ++m_malformed;
        return;
    }
    DeviceTable::Row row;
    for (int i = 0; i + 1 < parts.size(); ++i) {
        int v = 0;
        if (!parseNumber(parts.at(i), m_current->isHex(), v)) {
            ++m_malformed;
            return;
        }
        row.fields.append(v);
    }
    // Two fields are the high and low 7-bit bytes of one value; worked
    // out wide, so that numbers too large for a value make the row
    // malformed instead of wrapping.
    qint64 value = m_current->count();
    if (row.fields.size() == 1)
        value = row.fields.at(0);
    else if (row.fields.size() == 2)
        value = qint64(row.fields.at(0)) * 128 + row.fields.at(1);
    // Fields may be negative here, hence the lower bound. 16777216 and 0 give 2147483648, one more
    // than an int holds.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        ++m_malformed;
        return;
    }
    row.value = int(value);
    const QString full = parts.last();
    const qsizetype bar = full.lastIndexOf(u'|');
    row.text = bar < 0 ? full : full.mid(bar + 1);
    row.group = bar < 0 ? QString() : full.left(bar);
    m_current->addRow(std::move(row));
}

// The pointer does not own the table: it is good only while the map here, or whoever took the
// sections, still holds it.
DeviceTable* DataTableFile::section(const QString& name) const
{
    auto it = m_sections.constFind(name);
    return it == m_sections.constEnd() ? nullptr : it->get();
}

QMap<QString, std::shared_ptr<DeviceTable>> DataTableFile::takeSections()
{
    // The names go together with the tables, so that sectionNames() and contains() agree; the
    // malformed count and the error text stay.
    m_order.clear();
    return std::exchange(m_sections, {});
}
