#pragma once

#include "DeviceTable.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>

// The parsed text of an instrument data table: sections in square
// brackets, key lines (Total=, Size=, Hex=) and numbered rows of
// comma-separated value fields followed by a text.
//
// The parser is tolerant: comments (";") and blank lines are skipped,
// malformed lines are ignored and counted, a repeated section name keeps
// the first section.
class DataTableFile
{
public:
    bool load(const QString& path);
    bool parse(const QByteArray& text);

    QStringList sectionNames() const { return m_order; }
    int sectionCount() const { return int(m_order.size()); }
    bool contains(const QString& section) const { return m_sections.contains(section); }
    // The section, or null.
    DeviceTable* section(const QString& name) const;
    int malformedLines() const { return m_malformed; }
    QString errorString() const { return m_error; }

    // Takes the sections out (the file is empty afterwards).
    QMap<QString, std::shared_ptr<DeviceTable>> takeSections();

private:
    // A row line in its plain form, read straight from the bytes; false
    // leaves the line to parseLine.
    bool parseRow(const char* begin, const char* end);
    // Any line, read as text.
    void parseLine(const QString& text);

    QMap<QString, std::shared_ptr<DeviceTable>> m_sections;
    QStringList m_order;
    int m_malformed = 0;
    QString m_error;
    // While parsing: the section rows go into (null: none or skipped).
    std::shared_ptr<DeviceTable> m_current;
    bool m_skipping = false; // inside a repeated or broken section
    QString m_lastGroup;
};
