#include "ChoiceBox.h"
#include "ChoiceList.h"
#include "ColorManager.h"
#include "DeviceTable.h"
#include "Motif.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Fills a box with a list of the kind the editors show: plain items, bold
// category headings, separators and items with a picture.
void fill(QComboBox& box, bool headings, bool pictures)
{
    QPixmap cell(12, 30);
    cell.fill(Qt::red);
    auto* model = static_cast<QStandardItemModel*>(box.model());
    if (pictures)
        box.setIconSize(cell.size());
    for (int i = 0; i < 40; ++i) {
        if (headings && i % 10 == 0) {
            if (i > 0) {
                auto* line = new QStandardItem;
                line->setData(QStringLiteral("separator"), Qt::AccessibleDescriptionRole);
                model->appendRow(line);
            }
            auto* heading = new QStandardItem(QStringLiteral("Category %1 WWW").arg(i / 10));
            QFont bold = box.font();
            bold.setBold(true);
            heading->setFont(bold);
            heading->setFlags(Qt::NoItemFlags);
            model->appendRow(heading);
        }
        auto* row = new QStandardItem(QStringLiteral("Wave %1 %2").arg(i).arg(QString(i % 7, QLatin1Char('m'))));
        if (pictures && i % 3 == 0)
            row->setIcon(QIcon(cell));
        model->appendRow(row);
    }
}

// Runs the checks in a window under the editors' style sheet and in one
// without.
void inEveryStyle(const std::function<void(QWidget&, bool)>& check)
{
    for (bool styled : {false, true}) {
        QWidget window;
        ColorManager colors;
        if (styled)
            colors.apply(&window);
        check(window, styled);
    }
}

struct Case {
    const char* name;
    std::function<void(QComboBox&)> setup;
};

} // namespace

TEST(ChoiceBoxTest, MeasuresAsABoxThatAdjustsToItsContents)
{
    const Case cases[] = {
        {"empty", [](QComboBox&) {}},
        {"plain items", [](QComboBox& b) { fill(b, false, false); }},
        {"headings and separators", [](QComboBox& b) { fill(b, true, false); }},
        {"pictures", [](QComboBox& b) { fill(b, true, true); }},
        {"empty texts", [](QComboBox& b) { b.addItems({QString(), QString()}); }},
        {"larger font", [](QComboBox& b) {
             fill(b, true, false);
             QFont f = b.font();
             f.setPointSize(f.pointSize() + 5);
             b.setFont(f);
         }},
        {"an item renamed", [](QComboBox& b) {
             fill(b, false, false);
             b.sizeHint();
             b.setItemText(3, QStringLiteral("A much longer name than any other item has"));
         }},
        {"items removed", [](QComboBox& b) {
             fill(b, false, false);
             b.sizeHint();
             b.clear();
             b.addItem(QStringLiteral("x"));
         }},
        {"icon size changed", [](QComboBox& b) {
             fill(b, false, true);
             b.sizeHint();
             b.setIconSize(QSize(40, 40));
         }},
        {"minimum contents length", [](QComboBox& b) {
             fill(b, false, false);
             b.setMinimumContentsLength(60);
         }},
    };
    // Under the editors' style sheet and without one.
    inEveryStyle([&](QWidget& window, bool styled) {
        for (const Case& c : cases) {
            QComboBox qt(&window);
            qt.setSizeAdjustPolicy(QComboBox::AdjustToContents);
            ChoiceBox choice(&window);
            c.setup(qt);
            c.setup(choice);
            EXPECT_EQ(choice.sizeHint(), qt.sizeHint()) << c.name << (styled ? " styled" : "");
            EXPECT_EQ(choice.minimumSizeHint(), qt.minimumSizeHint()) << c.name << (styled ? " styled" : "");
        }
    });
}

TEST(ChoiceBoxTest, BoxesWithTheSameListMeasureEachTextOnce)
{
    QWidget window;
    ChoiceBox first(&window);
    ChoiceBox second(&window);
    fill(first, true, false);
    fill(second, true, false);
    EXPECT_EQ(first.sizeHint(), second.sizeHint());
    // What is kept is what the font measures.
    for (int i = 0; i < second.count(); ++i)
        EXPECT_EQ(second.textWidth(second.itemText(i)),
                  second.itemText(i).isEmpty() ? 0 : second.fontMetrics().boundingRect(second.itemText(i)).width())
            << i;
}

TEST(ChoiceBoxTest, ItsLayoutFollowsItsItemsAfterItIsShown)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* box = new ChoiceBox(&window);
    layout->addWidget(box);
    layout->addStretch(1);
    box->addItem(QStringLiteral("short"));
    window.resize(800, 100);
    window.show();
    QApplication::processEvents();
    const int before = box->width();
    EXPECT_EQ(before, box->sizeHint().width());
    box->addItem(QStringLiteral("a far longer item than the first one"));
    QApplication::processEvents();
    EXPECT_GT(box->width(), before);
    EXPECT_EQ(box->width(), box->sizeHint().width());
    box->setItemText(1, QStringLiteral("x"));
    QApplication::processEvents();
    EXPECT_EQ(box->width(), before);
}

namespace {

// A list's rows made the way a list control makes them: the items of a
// data-table section, numbered or not, with a heading before each group
// and a line between groups.
ChoiceList tableRows(const DeviceTable& table, int numbers, bool headings)
{
    ChoiceList list;
    QString group;
    for (int i = 0; i < table.count(); ++i) {
        if (headings && !table.group(i).isEmpty() && table.group(i) != group) {
            if (list.count() > 0)
                list.append({QString(), ChoiceList::Separator, -1, QIcon()});
            list.append({table.group(i).split(QLatin1Char('|')).join(QStringLiteral(" / ")), ChoiceList::Heading, -1, QIcon()});
            group = table.group(i);
        }
        const QString text = numbers > 0 ? QStringLiteral("%1 %2").arg(table.value(i), numbers, 10, QLatin1Char('0')).arg(table.text(i))
                                         : table.text(i);
        list.append({text, ChoiceList::Item, i, QIcon()});
    }
    return list;
}

ChoiceList textRows(const QStringList& texts, const QIcon& icon = QIcon())
{
    ChoiceList list;
    for (int i = 0; i < texts.size(); ++i)
        list.append({texts.at(i), ChoiceList::Item, i, i % 2 ? icon : QIcon()});
    return list;
}

// The same rows as a box's own items, the way the box held them before
// lists were shared.
void fillOwn(QComboBox& box, const ChoiceList& list, const QFont& headingFont, const QString& extra)
{
    auto* model = static_cast<QStandardItemModel*>(box.model());
    for (int i = 0; i < list.count(); ++i) {
        const ChoiceList::Row& r = list.row(i);
        auto* row = r.kind == ChoiceList::Separator ? new QStandardItem : new QStandardItem(r.text);
        if (r.kind == ChoiceList::Separator)
            row->setData(QStringLiteral("separator"), Qt::AccessibleDescriptionRole);
        if (r.kind == ChoiceList::Heading)
            row->setFont(headingFont);
        if (r.kind != ChoiceList::Item)
            row->setFlags(Qt::NoItemFlags);
        if (!r.icon.isNull())
            row->setIcon(r.icon);
        model->appendRow(row);
    }
    if (!extra.isEmpty()) {
        auto* row = new QStandardItem(extra);
        row->setFlags(Qt::NoItemFlags);
        model->appendRow(row);
    }
}

// Texts of nearly one width, in pairs the fonts kern, with accents,
// characters beyond Latin-1 and blanks at the ends.
QStringList awkwardTexts()
{
    QStringList texts;
    const QStringList parts = {"AV", "Ta", "WA", "fi", "To", "Yo", "LT", "ff", "r.", "y,", "Wv", "Dr", "\u00c5\u00e9", "\u00fe\u00df"};
    for (int i = 0; i < 300; ++i)
        texts << QStringLiteral("%1%2 Wave %3").arg(parts.at(i % parts.size()), parts.at((i / 7) % parts.size())).arg(i, 4, 10, QLatin1Char('0'));
    texts << QStringLiteral("  leading blanks WWWW") << QStringLiteral("trailing blanks WW   ") << QString()
          << QStringLiteral("\u0416\u0416\u0416 Cyrillic") << QStringLiteral("\u03a9\u03a9 Greek W") << QStringLiteral("\u6ce2\u5f62 WWW");
    return texts;
}

} // namespace

// A list shared by boxes measures as a box holding the same rows as its own
// items, for every long list of the instrument's data table and for texts
// chosen to be hard to tell apart, in several fonts, under the editors'
// style sheet and without, with and without a value outside the list.
TEST(ChoiceBoxTest, ASharedListMeasuresAsTheSameRowsInTheBox)
{
    Motif motif;
    struct Source {
        QString name;
        std::shared_ptr<const ChoiceList> list;
    };
    QList<Source> sources;
    for (const QString& name : motif.tableNames()) {
        const DeviceTable* table = motif.getTable(name);
        if (table->count() < ChoiceBox::SharedRowsFrom)
            continue;
        sources.append({name, std::make_shared<const ChoiceList>(tableRows(*table, 0, false))});
        sources.append({name + QStringLiteral(" numbered in groups"), std::make_shared<const ChoiceList>(tableRows(*table, 4, true))});
    }
    ASSERT_GE(sources.size(), 20);
    QPixmap cell(14, 30);
    cell.fill(Qt::blue);
    sources.append({QStringLiteral("awkward texts"), std::make_shared<const ChoiceList>(textRows(awkwardTexts()))});
    // The same letters twice, each pair kerned in one text and not in the
    // other: only the kerning tells which is wider.
    for (const auto& [a, b] : {std::pair{'A', 'V'}, {'T', 'o'}, {'W', 'a'}, {'L', 'T'}, {'Y', 'o'}, {'F', 'a'}, {'P', 'A'}, {'r', 'y'}}) {
        QStringList texts;
        for (int i = 0; i < ChoiceBox::SharedRowsFrom; ++i)
            texts << QStringLiteral("short %1").arg(i);
        const QString kerned = QString(QLatin1Char(a)) + QLatin1Char(b);
        // Alike at both ends: the ends' bearings do not tell them apart.
        const QString apart = QStringLiteral("x%1%2x").arg(QString(8, QLatin1Char(a)), QString(8, QLatin1Char(b)));
        const QString together = QStringLiteral("x%1x").arg(kerned.repeated(8));
        texts.insert(7, together);
        texts.insert(30, apart);
        texts.insert(50, together);
        sources.append({QStringLiteral("kerned ") + kerned, std::make_shared<const ChoiceList>(textRows(texts))});
    }
    sources.append({QStringLiteral("awkward texts with pictures"), std::make_shared<const ChoiceList>(textRows(awkwardTexts(), QIcon(cell)))});

    QFont larger = QApplication::font();
    larger.setPointSize(larger.pointSize() + 4);
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFont fonts[] = {QApplication::font(), larger, bold, QFont(QStringLiteral("DejaVu Serif"), 8), QFont(QStringLiteral("DejaVu Sans Condensed"), 11)};
    inEveryStyle([&](QWidget& window, bool styled) {
        for (const QFont& font : fonts) {
            for (const Source& s : sources) {
                for (const QString& extra : {QString(), QStringLiteral("16383")}) {
                    SCOPED_TRACE(qPrintable(s.name + QLatin1Char(' ') + font.key() + (styled ? " styled " : " ") + extra));
                    QComboBox own(&window);
                    own.setSizeAdjustPolicy(QComboBox::AdjustToContents);
                    own.setFont(font);
                    ChoiceBox shared(&window);
                    shared.setFont(font);
                    if (s.list->hasIcons()) {
                        own.setIconSize(cell.size());
                        shared.setIconSize(cell.size());
                    }
                    QFont heading = font;
                    heading.setBold(true);
                    fillOwn(own, *s.list, heading, extra);
                    shared.setChoices(s.list, heading);
                    shared.setExtraRow(extra);
                    ASSERT_EQ(shared.count(), own.count());
                    EXPECT_EQ(shared.sizeHint(), own.sizeHint());
                    EXPECT_EQ(shared.minimumSizeHint(), own.minimumSizeHint());
                }
            }
        }
    });
}

// The shared rows answer as the box's own items would: texts, pictures,
// headings in bold that cannot be chosen, the lines between groups, the
// row of a value outside the list; a box steps over what cannot be chosen.
TEST(ChoiceBoxTest, ASharedListShowsAndStepsAsTheSameRowsInTheBox)
{
    Motif motif;
    const auto list = std::make_shared<const ChoiceList>(tableRows(*motif.getTable(QStringLiteral("WaveList")), 4, true));
    ASSERT_GE(list->count(), ChoiceBox::SharedRowsFrom);
    QWidget window;
    QComboBox own(&window);
    ChoiceBox shared(&window);
    QFont heading = shared.font();
    heading.setBold(true);
    fillOwn(own, *list, heading, QStringLiteral("4000"));
    shared.setChoices(list, heading);
    shared.setExtraRow(QStringLiteral("4000"));
    ASSERT_EQ(shared.count(), own.count());
    const QAbstractItemModel* a = own.model();
    const QAbstractItemModel* b = shared.model();
    for (int row = 0; row < own.count(); ++row) {
        SCOPED_TRACE(row);
        const QModelIndex x = a->index(row, 0), y = b->index(row, 0);
        EXPECT_EQ(b->flags(y), a->flags(x));
        for (int role : {int(Qt::DisplayRole), int(Qt::EditRole), int(Qt::FontRole), int(Qt::AccessibleDescriptionRole), int(Qt::DecorationRole),
                         int(Qt::ToolTipRole), int(Qt::UserRole)})
            EXPECT_EQ(b->data(y, role), a->data(x, role)) << role;
    }
    // Down and up from the first item of a group go over the line and the
    // heading between; the row outside the list is never stepped to.
    for (QComboBox* box : {&own, static_cast<QComboBox*>(&shared)}) {
        QList<int> activated;
        QObject::connect(box, &QComboBox::activated, [&](int row) { activated << row; });
        int firstOfSecond = -1;
        for (int row = 1; row < list->count() && firstOfSecond < 0; ++row)
            if (list->row(row).kind == ChoiceList::Heading)
                firstOfSecond = row + 1;
        ASSERT_GT(firstOfSecond, 3);
        box->setCurrentIndex(firstOfSecond);
        QTest::keyClick(box, Qt::Key_Up);
        EXPECT_EQ(box->currentIndex(), firstOfSecond - 3);
        QTest::keyClick(box, Qt::Key_Down);
        EXPECT_EQ(box->currentIndex(), firstOfSecond);
        box->setCurrentIndex(list->count() - 1);
        QTest::keyClick(box, Qt::Key_Down);
        EXPECT_EQ(box->currentIndex(), list->count() - 1);
        EXPECT_EQ(activated, (QList<int>{firstOfSecond - 3, firstOfSecond}));
    }
}
