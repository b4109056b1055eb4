/*
 * Checks qmtklList as a list of pointers with one cursor: Index and Current report where it
 * stands, insertion and removal work from it, and searching moves it. The elements are Tagged
 * objects held by the tests themselves and entered by address, so the list has to leave their
 * lifetime alone. Tags reads a whole list back through GoTo for comparison with the expected
 * order. An empty list reports index -1 and a null Current.
 */
#include "thickness/kernel/qmtklEntity.h"
#include "thickness/kernel/qmtklList.h"

#include <gtest/gtest.h>

#include <vector>

namespace list_test {

namespace {

// A minimal entity whose IsSame compares a tag, so that equal-but-distinct objects exist.
struct Tagged : qmtklEntity {
    explicit Tagged(int t) : tag(t) {}
    int IsSame(const qmtklEntity* other) const override
    {
        // Identity comes first, then tags. The cast is unchecked, so other must point to a Tagged.
        return other == this || static_cast<const Tagged*>(other)->tag == tag;
    }
    int OverlapsBox(const double[6]) const override { return 0; }
    double GetValue() const override { return tag; }
    void GetBox(double box[6]) const override { std::fill(box, box + 6, 0.0); }
    int tag;
};

// Walks with GoTo, which moves the list's cursor: afterwards the last element is current, so a
// test that cares about the position must set it again or check it beforehand.
std::vector<int> Tags(qmtklList<Tagged>& list)
{
    std::vector<int> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list.GoTo(i)->tag);
    return out;
}

TEST(qmtklList, InsertAfterIntoEmptyListAndAppending)
{
    qmtklList<Tagged> list;
    EXPECT_TRUE(list.AtEnd());
    EXPECT_EQ(list.Index(), -1);
    Tagged a(1), b(2), c(3);
    list.InsertAfter(&a);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Index(), 0);
    // InsertAfter works from the cursor, so going to the last node first turns it into an append.
    list.ToLast();
    list.InsertAfter(&b);
    list.ToLast();
    list.InsertAfter(&c);
    EXPECT_EQ(Tags(list), (std::vector<int>{1, 2, 3}));
    list.Rewind();
    Tagged d(0);
    list.InsertBefore(&d);
    EXPECT_EQ(list.Index(), 0);
    EXPECT_EQ(list.Current(), &d);
    EXPECT_EQ(Tags(list), (std::vector<int>{0, 1, 2, 3}));
}

TEST(qmtklList, RemoveCurrentMovesToNextOrPrevious)
{
    qmtklList<Tagged> list;
    Tagged a(1), b(2), c(3);
    for (Tagged* t : {&a, &b, &c}) {
        list.ToLast();
        list.InsertAfter(t);
    }
    list.GoTo(1);
    list.RemoveCurrent();
    EXPECT_EQ(list.Current(), &c);
    EXPECT_EQ(list.Index(), 1);
    list.RemoveCurrent(); // the last node: previous becomes current
    EXPECT_EQ(list.Current(), &a);
    EXPECT_EQ(list.Index(), 0);
    list.RemoveCurrent();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Index(), -1);
    EXPECT_EQ(list.Current(), nullptr);
    list.RemoveCurrent(); // nothing on an empty list
    EXPECT_EQ(list.GoTo(0), nullptr);
}

TEST(qmtklList, GoToClampsAndWalksBothWays)
{
    qmtklList<Tagged> list;
    std::vector<Tagged> items;
    items.reserve(6);
    for (int i = 0; i < 6; ++i)
        items.emplace_back(i);
    // Addresses are taken only after the vector is full, so no reallocation can leave the list
    // with stale pointers.
    for (Tagged& t : items) {
        list.ToLast();
        list.InsertAfter(&t);
    }
    EXPECT_EQ(list.GoTo(-5)->tag, 0);
    // Past the end clamps to the last of six, so 9 gives index 5, as -5 gave 0; the next two calls
    // go back to 2 and forward to 4.
    EXPECT_EQ(list.GoTo(6 + 3)->tag, 5);
    EXPECT_EQ(list.Index(), 5);
    EXPECT_EQ(list.GoTo(2)->tag, 2);
    EXPECT_EQ(list.GoTo(4)->tag, 4);
    list.Previous();
    EXPECT_EQ(list.Current()->tag, 3);
    list.Rewind();
    list.Previous(); // stays on the first
    EXPECT_EQ(list.Index(), 0);
    list.ToLast();
    list.Next(); // stays on the last
    EXPECT_TRUE(list.AtEnd());
    EXPECT_EQ(list.Current()->tag, 5);
}

TEST(qmtklList, FindUsesIsSameAndFindPointerIdentity)
{
    qmtklList<Tagged> list;
    Tagged a(7), b(8), twin(8);
    for (Tagged* t : {&a, &b, &twin}) {
        list.ToLast();
        list.InsertAfter(t);
    }
    Tagged probe(8);
    ASSERT_EQ(list.Find(&probe), 1);
    EXPECT_EQ(list.Current(), &b); // the first equal element
    EXPECT_EQ(list.Index(), 1);
    // Identity skips b, although its tag is 8 too, and moves the cursor to index 2.
    ASSERT_EQ(list.FindPointer(&twin), 1);
    EXPECT_EQ(list.Index(), 2);
    Tagged missing(99);
    EXPECT_EQ(list.Find(&missing), 0);
    EXPECT_EQ(list.FindPointer(&probe), 0);
    EXPECT_EQ(list.Count(), 3);
}

TEST(qmtklList, ReverseAndClear)
{
    qmtklList<Tagged> list;
    std::vector<Tagged> items;
    items.reserve(4);
    for (int i = 0; i < 4; ++i)
        items.emplace_back(i);
    for (Tagged& t : items) {
        list.ToLast();
        list.InsertAfter(&t);
    }
    list.Reverse();
    EXPECT_EQ(list.Index(), 0);
    EXPECT_EQ(Tags(list), (std::vector<int>{3, 2, 1, 0}));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Index(), -1);
    list.Reverse(); // harmless on an empty list
    EXPECT_EQ(list.Count(), 0);
}

} // namespace

} // namespace list_test
