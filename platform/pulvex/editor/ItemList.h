#pragma once

#include <QList>
#include <QString>

class DeviceTable;
class MidiDevice;

// The choices of a control: value and text pairs from inline texts
// ("norm|soft|hard"), a section of the instrument data table, or one of the
// built-in lists ("PAN", "NOTENAME", "BankNo", "ProgramNo", "off127").
class ItemList
{
public:
    struct Item {
        int value = 0;
        QString text;
        QString group; // the group path a data-table row names ("Dr|Bass Drums")
    };

    ItemList() = default;
    // Resolves an "items" attribute. A name that is neither a built-in list
    // nor a table of the device gives an empty list (isValid() false).
    static ItemList fromSpec(const QString& spec, MidiDevice* device);
    static ItemList fromTable(DeviceTable* table);
    // The numbers min to max, at most MaxNumbers of them (a list longer
    // than any parameter's range is a damaged layout, not a choice).
    static ItemList numbers(int min, int max);
    static constexpr int MaxNumbers = 16384;
    static bool isBuiltIn(const QString& name);

    bool isValid() const { return m_valid; }
    bool isEmpty() const { return m_items.isEmpty(); }
    int count() const { return int(m_items.size()); }
    const Item& at(int i) const { return m_items.at(i); }
    // Position of the first item with that value, or -1.
    int indexOf(int value) const;
    QString textOf(int value) const;
    // The device table the texts come from (null for inline and built-in).
    DeviceTable* table() const { return m_table; }
    QString name() const { return m_name; }
    // Takes the table's current texts again (rows renamed since); false
    // when none changed.
    bool refresh();

    static QString noteName(int note);

private:
    QList<Item> m_items;
    DeviceTable* m_table = nullptr;
    QString m_name;
    bool m_valid = false;
};
