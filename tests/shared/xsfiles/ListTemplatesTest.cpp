/*
 * Tests the list templates for sorting, removing and moving items, and the clamping of a number to
 * a range. Records named by single letters make the resulting order readable as a string, and
 * tables of cases cover repeated and out-of-range indexes.
 */
#include "ListTemplates.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

struct Record {
    char name;
};

// Six records A-F that the test owns; the lists hold pointers to them.
struct Records {
    // The pointers lead into this array, so a list must not outlive its Records or delete its
    // elements.
    Record r[6] = {{'A'}, {'B'}, {'C'}, {'D'}, {'E'}, {'F'}};
    template <class L>
    L list()
    {
        L l;
        for (Record& x : r)
            l.append(&x);
        return l;
    }
};

template <class L>
QString names(const L& list)
{
    QString s;
    for (const Record* x : list)
        s += QLatin1Char(x->name);
    return s;
}

} // namespace

TEST(ListTemplates, SortList)
{
    ints list{3, 1, 2, 5};
    SortList(list, std::less<int>());
    EXPECT_EQ(list, (ints{1, 2, 3, 5}));
    SortList(list, std::greater<int>());
    EXPECT_EQ(list, (ints{5, 3, 2, 1}));
}

TEST(ListTemplates, RemoveItems)
{
    struct Case {
        ints indexes;
        const char* result;
    };
    // Indexes mean positions before any removal and may be unsorted: 1, 4 and 2 take out B, E and
    // C. Positions outside the list are ignored, and a repeated one counts once.
    const Case cases[] = {
        {{1, 4, 2}, "ADF"},
        {{-1, 6, 0, 99}, "BCDEF"},
        {{}, "ABCDEF"},
        {{5, 5}, "ABCDE"},
        {{0, 1, 2, 3, 4, 5}, ""},
    };
    for (const Case& c : cases) {
        Records records;
        // A list that does not own its elements, as the callers' lists of records.
        auto list = records.list<QList<Record*>>();
        ints indexes = c.indexes;
        RemoveItems(list, indexes);
        EXPECT_EQ(names(list), QLatin1String(c.result));
        EXPECT_EQ(indexes, c.indexes);
    }
}

TEST(ListTemplates, Reorganize)
{
    struct Case {
        int pos;
        ints indexes;
        const char* result;
        int newPos;
    };
    // The items move to just before pos, in the order of the indexes, and pos ends at the first of
    // them. With pos 4 and indexes 3, 1, D and B land before E; both stood before pos, so it
    // becomes 4 - 2 = 2.
    const Case cases[] = {
        {4, {1, 3}, "ACBDEF", 2},
        {4, {3, 1}, "ACDBEF", 2},
        {0, {2}, "CABDEF", 0},
        {6, {0}, "BCDEFA", 5},
        {2, {1, 2}, "ABCDEF", 1},
        {3, {}, "ABCDEF", 3},
        {5, {0, 5}, "BCDEAF", 4},
        // Input the callers never pass: repeats and positions outside the list.
        {4, {1, 1}, "ACDBEF", 3},
        {4, {-1, 9}, "ABCDEF", 4},
        {9, {0}, "BCDEFA", 5},
    };
    for (const Case& c : cases) {
        Records records;
        auto list = records.list<QList<Record*>>();
        int pos = c.pos;
        Reorganize(list, pos, c.indexes);
        EXPECT_EQ(names(list), QLatin1String(c.result)) << c.pos;
        EXPECT_EQ(pos, c.newPos) << names(list).toStdString();
    }
}

TEST(ListTemplates, WorkOnTheFrameworkListsWithoutDeleting)
{
    // An owning list: the templates must neither delete nor duplicate.
    VectorEx<Record*> list;
    for (char n : {'A', 'B', 'C', 'D'})
        list.append(new Record{n});
    int pos = 0;
    Reorganize(list, pos, ints{3, 2});
    EXPECT_EQ(names(list), QStringLiteral("DCAB"));
    // Removal only unlinks the record, so the pointer stays valid and the test must delete it.
    Record* removed = list.at(1);
    RemoveItems(list, ints{1});
    EXPECT_EQ(names(list), QStringLiteral("DAB"));
    EXPECT_EQ(removed->name, 'C');
    delete removed;

    Vector<Record*> plain;
    plain.append(list.at(0));
    RemoveItems(plain, ints{0});
    EXPECT_TRUE(plain.isEmpty());
}

TEST(ListTemplates, Limit)
{
    struct Case {
        unsigned value, minimum, maximum, result;
    };
    // With the bounds crossed (20, 10) the maximum wins. The largest unsigned value must clamp to
    // 100, not count as -1.
    const Case cases[] = {{5, 10, 20, 10}, {25, 10, 20, 20}, {15, 10, 20, 15}, {5, 20, 10, 10}, {0xFFFFFFFF, 0, 100, 100}};
    for (const Case& c : cases) {
        unsigned v = c.value;
        Limit(v, c.minimum, c.maximum);
        EXPECT_EQ(v, c.result) << c.value;
    }
}
