#include "ChoiceList.h"

#include <QFontMetrics>
#include <QFontMetricsF>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Text widths by font (QFont::key()) and text.
QHash<QString, QHash<QString, int>>& keptWidths()
{
    static QHash<QString, QHash<QString, int>> widths;
    return widths;
}

int keptWidth(QHash<QString, int>& widths, const QFontMetrics& fm, const QString& text)
{
    if (text.isEmpty())
        return 0;
    auto it = widths.constFind(text);
    if (it == widths.constEnd())
        it = widths.insert(text, fm.boundingRect(text).width());
    return *it;
}

// What a font's Latin-1 characters and pairs of them measure, each asked
// of the font when first needed and kept for the whole program (numbers
// only: no font outlives the application).
class CharacterMetrics
{
public:
    // The kept metrics of a font, measured with fm.
    static CharacterMetrics& of(const QString& key, const QFontMetricsF& fm)
    {
        static QHash<QString, std::shared_ptr<CharacterMetrics>> fonts;
        std::shared_ptr<CharacterMetrics>& kept = fonts[key];
        if (!kept)
            kept = std::make_shared<CharacterMetrics>();
        kept->m_metrics = &fm;
        return *kept;
    }

    CharacterMetrics() : m_kerning(256 * 256, std::numeric_limits<double>::quiet_NaN()) { m_known.fill(false); }

    // About what boundingRect(text).width() gives: the advances of the
    // characters as the font shapes them, each pair's kerning (what the
    // pair shaped together measures beyond its two characters), less the
    // first character's left and the last one's right bearing. What the
    // whole text's shaping does beyond pairs and the rounding of the box
    // are left out. Infinite for a text it cannot tell: characters beyond
    // printable Latin-1, a blank at either end.
    double estimate(const QString& text)
    {
        if (text.isEmpty())
            return 0;
        double width = 0;
        ushort before = 0;
        for (const QChar c : text) {
            const ushort u = c.unicode();
            if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u > 0xFF)
                return std::numeric_limits<double>::infinity();
            width += metrics(u).advance;
            if (before)
                width += kerning(before, u);
            before = u;
        }
        const ushort first = text.front().unicode();
        const ushort last = text.back().unicode();
        if (first == ' ' || first == 0xA0 || last == ' ' || last == 0xA0)
            return std::numeric_limits<double>::infinity();
        return width - metrics(first).left - metrics(last).right;
    }

    // How much wider than its estimate a text may measure (the rounding
    // of the box, with room to spare): a text more than this narrower
    // than the widest one measured is not measured.
    double slack() const { return 2 + 0.15 * m_metrics->height(); }

private:
    struct Metrics {
        double advance = 0;
        double left = 0;
        double right = 0;
    };
    const Metrics& metrics(ushort u)
    {
        if (!m_known[u]) {
            const QChar c(u);
            m_chars[u] = {m_metrics->horizontalAdvance(QString(c)), m_metrics->leftBearing(c), m_metrics->rightBearing(c)};
            m_known[u] = true;
        }
        return m_chars[u];
    }
    double kerning(ushort a, ushort b)
    {
        double& kept = m_kerning[size_t(a) << 8 | b];
        if (std::isnan(kept)) {
            const QChar pair[2] = {QChar(a), QChar(b)};
            kept = m_metrics->horizontalAdvance(QString(pair, 2)) - metrics(a).advance - metrics(b).advance;
        }
        return kept;
    }

    const QFontMetricsF* m_metrics = nullptr; // of the font, while one measures
    std::array<Metrics, 256> m_chars;
    std::array<bool, 256> m_known;
    std::vector<double> m_kerning; // by pair of Latin-1 characters; NaN: not known yet
};

// The widest of the texts, as exact as measuring each: the texts are taken
// widest estimate first, and measured until the next estimate falls short
// of the widest width found by more than what an estimate can be short.
int widestOf(const QList<const QString*>& texts, const QFont& font)
{
    if (texts.isEmpty())
        return -1;
    const QString key = font.key();
    const QFontMetricsF metrics(font);
    CharacterMetrics& chars = CharacterMetrics::of(key, metrics);
    std::vector<std::pair<double, const QString*>> order;
    order.reserve(size_t(texts.size()));
    for (const QString* t : texts)
        order.emplace_back(chars.estimate(*t), t);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    const double slack = chars.slack();
    const QFontMetrics fm(font);
    QHash<QString, int>& widths = keptWidths()[key];
    int widest = 0;
    for (const auto& [estimate, text] : order) {
        if (estimate + slack < widest)
            break;
        widest = std::max(widest, keptWidth(widths, fm, *text));
    }
    return widest;
}

} // namespace

void ChoiceList::append(const Row& row)
{
    if (row.item >= 0 && !m_rowOfItem.contains(row.item))
        m_rowOfItem.insert(row.item, int(m_rows.size()));
    if (!row.icon.isNull())
        m_hasIcons = true;
    m_rows.append(row);
    m_widest.clear();
}

int ChoiceList::widestText(const QFont& font, bool icons) const
{
    const QString key = font.key();
    auto it = m_widest.constFind(key);
    if (it == m_widest.constEnd()) {
        QList<const QString*> plain;
        QList<const QString*> withIcon;
        for (const Row& r : m_rows)
            (r.icon.isNull() ? plain : withIcon).append(&r.text);
        it = m_widest.insert(key, {widestOf(plain, font), widestOf(withIcon, font)});
    }
    return icons ? it->icons : it->plain;
}

int ChoiceList::textWidth(const QFont& font, const QString& text)
{
    return keptWidth(keptWidths()[font.key()], QFontMetrics(font), text);
}
