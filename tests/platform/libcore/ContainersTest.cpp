/*
 * Checks ownership in the pointer vector, the remembered order in VectorEx and replacement in Map.
 * Ownership is measured by a static count of live objects, which has to be back at 0 when the test
 * ends.
 */
#include "Containers.h"

#include <gtest/gtest.h>

namespace {
struct Tracked {
    static int alive;
    Tracked() { ++alive; }
    ~Tracked() { --alive; }
};
int Tracked::alive = 0;
} // namespace

TEST(Containers, PointerVectorOwnsItsElements)
{
    {
        Vector<Tracked*> v;
        v.append(new Tracked);
        v.append(new Tracked);
        v.append(new Tracked);
        EXPECT_EQ(Tracked::alive, 3);
        v.removeAndDelete(1);
        EXPECT_EQ(Tracked::alive, 2);
        v.clear();
        EXPECT_EQ(Tracked::alive, 0);
        // Left in on purpose: the closing brace must delete it through the destructor.
        v.append(new Tracked);
    }
    EXPECT_EQ(Tracked::alive, 0);
    static_assert(!std::is_copy_constructible_v<Vector<Tracked*>>, "an owning vector must not be copied");
    static_assert(std::is_copy_constructible_v<Vector<int>>);
}

TEST(Containers, VectorExRemembersThePreviousOrder)
{
    VectorEx<int> v;
    v << 10 << 20 << 30;
    v.moveItem(0, 2);
    EXPECT_EQ(v, (QList<int>{20, 30, 10}));
    EXPECT_EQ(v.previousIndexOf(10), 0);
    v.sortItems([](int a, int b) { return a < b; });
    EXPECT_EQ(v, (QList<int>{10, 20, 30}));
    // The order before the sort was 20, 30, 10, so 10 is reported at 2, not at its first place 0.
    EXPECT_EQ(v.previousIndexOf(10), 2);
}

TEST(Containers, MapAddAndLookup)
{
    Map<unsigned short, unsigned int> m;
    m.add(0x3F08, 0x0800);
    m.add(0x3F08, 0x0801); // replaces
    unsigned int v = 0;
    EXPECT_TRUE(m.lookup(0x3F08, v));
    EXPECT_EQ(v, 0x0801u);
    EXPECT_FALSE(m.lookup(0x3F3C, v));
    // A failed lookup leaves the output variable as it was.
    EXPECT_EQ(v, 0x0801u);
}
