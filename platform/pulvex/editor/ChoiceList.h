#pragma once

#include <QFont>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>

class QFontMetrics;

// The rows a list control offers: its items, each with the position of the
// item it stands for, the category headings and the lines between
// categories. Made once and shared by every control that offers the same
// list (a wave list of thousands of rows, one control per element), and
// measured once per font for all of them.
class ChoiceList
{
public:
    enum Kind { Item, Heading, Separator };
    struct Row {
        QString text;
        Kind kind = Item;
        int item = -1; // the item's position; -1 for headings and lines
        QIcon icon;
    };

    void append(const Row& row);
    int count() const { return int(m_rows.size()); }
    const Row& row(int i) const { return m_rows.at(i); }
    // The row of an item, or -1; the item of a row, or -1 (a heading, a
    // line, no row).
    int rowOfItem(int item) const { return m_rowOfItem.value(item, -1); }
    int itemOfRow(int row) const { return row >= 0 && row < m_rows.size() ? m_rows.at(row).item : -1; }
    bool hasIcons() const { return m_hasIcons; }

    // The widest text, as QFontMetrics(font).boundingRect(text).width()
    // measures it, among the rows with an icon (icons true) or those
    // without; -1 when there is no such row. Measured once per font.
    int widestText(const QFont& font, bool icons) const;

    // The width boundingRect(text) gives in the font, each text measured
    // once per font for the whole program (0 for an empty text).
    static int textWidth(const QFont& font, const QString& text);

private:
    QList<Row> m_rows;
    QHash<int, int> m_rowOfItem;
    bool m_hasIcons = false;
    struct Widest {
        int plain = -1;
        int icons = -1;
    };
    mutable QHash<QString, Widest> m_widest; // by QFont::key()
};
