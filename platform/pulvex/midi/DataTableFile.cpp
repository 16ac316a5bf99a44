#include "DataTableFile.h"

#include <QFile>

#include <limits>

bool DataTableFile::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = file.errorString();
        return false;
    }
    return parse(file.readAll());
}

namespace {

bool parseNumber(const QString& text, bool hex, int& out)
{
    bool ok = false;
    out = text.trimmed().toInt(&ok, hex ? 16 : 10);
    return ok;
}

} // namespace

bool DataTableFile::parse(const QByteArray& raw)
{
    m_sections.clear();
    m_order.clear();
    m_malformed = 0;
    m_error.clear();
    std::shared_ptr<DeviceTable> current;
    bool skipping = false; // inside a repeated or broken section

    const QList<QByteArray> lines = raw.split('\n');
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QString text = QString::fromLatin1(line);
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u';'))
            continue;
        if (trimmed.startsWith(u'[')) {
            // A broken section line still ends the section before it, so
            // its keys and rows cannot land in that one.
            const QString name = trimmed.endsWith(u']') ? trimmed.mid(1, trimmed.size() - 2) : QString();
            if (name.isEmpty() || m_sections.contains(name)) {
                ++m_malformed;
                skipping = true;
                current.reset();
                continue;
            }
            skipping = false;
            current = std::make_shared<DeviceTable>(name);
            m_sections.insert(name, current);
            m_order.append(name);
            continue;
        }
        if (skipping)
            continue;
        const qsizetype eq = text.indexOf(u'=');
        if (!current || eq <= 0) {
            ++m_malformed;
            continue;
        }
        const QString key = text.left(eq).trimmed();
        const QString rest = text.mid(eq + 1);
        bool isRow = false;
        key.toInt(&isRow);
        if (!isRow) {
            int v = 0;
            if (!parseNumber(rest, false, v)) {
                ++m_malformed;
                continue;
            }
            if (key.compare(QLatin1String("Total"), Qt::CaseInsensitive) == 0)
                current->setTotal(v);
            else if (key.compare(QLatin1String("Size"), Qt::CaseInsensitive) == 0)
                current->setValueSize(v);
            else if (key.compare(QLatin1String("Hex"), Qt::CaseInsensitive) == 0)
                current->setHex(v != 0);
            else
                ++m_malformed;
            continue;
        }
        // A row: value fields, then the text (which holds no comma).
        const QStringList parts = rest.split(u',');
        if (parts.size() > 3) {
            ++m_malformed;
            continue;
        }
        DeviceTable::Row row;
        bool ok = true;
        for (int i = 0; i + 1 < parts.size(); ++i) {
            int v = 0;
            if (!parseNumber(parts.at(i), current->isHex(), v)) {
                ok = false;
                break;
            }
            row.fields.append(v);
        }
        if (!ok) {
            ++m_malformed;
            continue;
        }
        // Two fields are the high and low 7-bit bytes of one value; worked
        // out wide, so that numbers too large for a value make the row
        // malformed instead of wrapping.
        qint64 value = current->count();
        if (row.fields.size() == 1)
            value = row.fields.at(0);
        else if (row.fields.size() == 2)
            value = qint64(row.fields.at(0)) * 128 + row.fields.at(1);
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
            ++m_malformed;
            continue;
        }
        row.value = int(value);
        const QString full = parts.last();
        const qsizetype bar = full.lastIndexOf(u'|');
        row.text = bar < 0 ? full : full.mid(bar + 1);
        row.group = bar < 0 ? QString() : full.left(bar);
        current->addRow(row);
    }
    return !m_sections.isEmpty();
}

DeviceTable* DataTableFile::section(const QString& name) const
{
    auto it = m_sections.constFind(name);
    return it == m_sections.constEnd() ? nullptr : it->get();
}

QMap<QString, std::shared_ptr<DeviceTable>> DataTableFile::takeSections()
{
    m_order.clear();
    return std::exchange(m_sections, {});
}
