#include "ChoiceBox.h"
#include "ColorManager.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPixmap>
#include <QStandardItemModel>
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
    for (bool styled : {false, true}) {
        QWidget window;
        ColorManager colors;
        if (styled)
            colors.apply(&window);
        for (const Case& c : cases) {
            QComboBox qt(&window);
            qt.setSizeAdjustPolicy(QComboBox::AdjustToContents);
            ChoiceBox choice(&window);
            c.setup(qt);
            c.setup(choice);
            EXPECT_EQ(choice.sizeHint(), qt.sizeHint()) << c.name << (styled ? " styled" : "");
            EXPECT_EQ(choice.minimumSizeHint(), qt.minimumSizeHint()) << c.name << (styled ? " styled" : "");
        }
    }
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
