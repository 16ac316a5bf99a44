#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// One section of an instrument data table: its declared keys and its rows
// in file order, each with a value, a text, and the group path the text
// names before its last "|".
class DeviceTable
{
public:
    struct Row {
        int value = 0;
        QString text;        // the item's own text (after the last "|")
        QString group;       // the group path ("Dr|Bass Drums"), or empty
        QList<int> fields;   // the raw value fields as written
    };

    DeviceTable() = default;
    explicit DeviceTable(const QString& name) : m_name(name) {}

    QString name() const { return m_name; }
    // The section's "Total=" (-1 when it has none).
    int total() const { return m_total; }
    // The section's "Size=" (0 when it has none).
    int valueSize() const { return m_size; }
    bool isHex() const { return m_hex; }
    void setTotal(int total) { m_total = total; }
    void setValueSize(int size) { m_size = size; }
    void setHex(bool hex) { m_hex = hex; }

    int count() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const Row& row(int i) const { return m_rows.at(i); }
    // Value and texts of a row; -1 and empty texts outside the table.
    int value(int i) const { return valid(i) ? m_rows.at(i).value : -1; }
    QString text(int i) const { return valid(i) ? m_rows.at(i).text : QString(); }
    QString group(int i) const { return valid(i) ? m_rows.at(i).group : QString(); }
    // Group path and text as written in the file ("Ap|Ap:A.PIANO").
    QString fullText(int i) const;
    QStringList texts() const;

    // Position of the first row with that value, or -1.
    int indexOf(int value) const;
    // Position of the first row with that item text (or full text), or -1.
    int indexOf(const QString& text) const;

    void setText(int i, const QString& text);
    void addRow(const Row& row) { m_rows.append(row); }
    void addRow(Row&& row) { m_rows.append(std::move(row)); }
    void addRow(int value, const QString& text, const QString& group = QString());

private:
    bool valid(int i) const { return i >= 0 && i < m_rows.size(); }

    QString m_name;
    int m_total = -1;
    int m_size = 0;
    bool m_hex = false;
    QList<Row> m_rows;
};

// Rows move in memory as they are (their texts and fields are references).
Q_DECLARE_TYPEINFO(DeviceTable::Row, Q_RELOCATABLE_TYPE);
