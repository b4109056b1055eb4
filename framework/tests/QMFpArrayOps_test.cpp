/*
 * Exercises a growable array from outside, through its size, capacity, grow step and slots. Most
 * tests store addresses into one static block, which serve as distinct values and are never
 * dereferenced. Ordinary tests let Add trigger growth, while the last two call Grow directly to
 * reach capacities that would be costly to fill. Slots beyond the count are expected to be zero
 * after construction, removal and copying.
 */
#include "framework/QMFpArray.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <vector>

namespace {

int g_items[64];

TEST(QMFpArrayOps, NewArrayHasTenZeroedSlots)
{
    QMFpArray<int*> a;
    EXPECT_EQ(a.GetSize(), 0);
    EXPECT_EQ(a.GetCapacity(), 10);
    EXPECT_EQ(a.GetGrowStep(), 1);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(*a.ElementAt(i), nullptr);
}

// Each growth adds the current step to the capacity and then replaces the step: 10 + 1 = 11 leaves
// step 4, and 11 + 4 = 15 follows.
TEST(QMFpArrayOps, CapacityFollowsTheGrowthRule)
{
    QMFpArray<int*> a;
    const std::vector<int> expected = {10, 11, 15, 22, 32, 44, 58, 74, 93};
    // Seeded with the starting capacity, so the loop records a value only when an Add has changed
    // it.
    std::vector<int> seen = {a.GetCapacity()};
    for (int i = 0; i < 93; ++i) {
        EXPECT_EQ(a.Add(&g_items[i % 64]), i + 1);
        if (a.GetCapacity() != seen.back())
            seen.push_back(a.GetCapacity());
        // Ten Adds fill the first buffer. The eleventh grows it by only one slot, so the twelfth
        // has to grow it again.
        if (i == 10) { // the eleventh Add
            EXPECT_EQ(a.GetCapacity(), 11);
            EXPECT_EQ(a.GetGrowStep(), 4);
        }
        if (i == 11) {
            EXPECT_EQ(a.GetCapacity(), 15);
        }
    }
    EXPECT_EQ(seen, expected);
    // The block has 64 entries, so items 64 to 92 repeat the addresses of items 0 to 28.
    for (int i = 0; i < 93; ++i)
        ASSERT_EQ(a[i], &g_items[i % 64]) << i;
}

TEST(QMFpArrayOps, RemoveAllReturnsToTenSlotsAndStepOne)
{
    QMFpArray<int*> grown;
    // Twelve items force two growths, 10 to 11 to 15, so RemoveAll has to undo both the capacity
    // and the step.
    for (int i = 0; i < 12; ++i)
        grown.Add(&g_items[i]);
    ASSERT_EQ(grown.GetCapacity(), 15);
    grown.RemoveAll();
    EXPECT_EQ(grown.GetCapacity(), 10);
    EXPECT_EQ(grown.GetGrowStep(), 1);
    EXPECT_EQ(grown.GetSize(), 0);

    // This array never grew, so its capacity proves nothing; the check that matters is that the
    // used slot was cleared.
    QMFpArray<int*> small;
    small.Add(&g_items[0]);
    small.RemoveAll();
    EXPECT_EQ(small.GetCapacity(), 10);
    EXPECT_EQ(*small.ElementAt(0), nullptr);
}

TEST(QMFpArrayOps, RemoveTakesOnlyTheFirstOccurrence)
{
    QMFpArray<int*> a;
    int* p = &g_items[1];
    a.Add(&g_items[0]);
    a.Add(p);
    a.Add(&g_items[2]);
    a.Add(p);
    // p sits at 1 and 3. Removing index 1 shifts the later items down, so the second p ends at
    // index 2.
    EXPECT_TRUE(a.Remove(p));
    ASSERT_EQ(a.GetSize(), 3);
    EXPECT_EQ(a[0], &g_items[0]);
    EXPECT_EQ(a[1], &g_items[2]);
    EXPECT_EQ(a[2], p);
    EXPECT_EQ(*a.ElementAt(3), nullptr); // the freed slot beyond the count is zero again
    EXPECT_FALSE(a.Remove(&g_items[9]));
    QMFpArray<int*> empty;
    EXPECT_FALSE(empty.Remove(p));
}

TEST(QMFpArrayOps, RemoveAtChecksTheIndex)
{
    QMFpArray<int*> a;
    a.Add(&g_items[0]);
    a.Add(&g_items[1]);
    EXPECT_FALSE(a.RemoveAt(2));
    EXPECT_FALSE(a.RemoveAt(-1));
    EXPECT_TRUE(a.RemoveAt(0));
    ASSERT_EQ(a.GetSize(), 1);
    EXPECT_EQ(a[0], &g_items[1]);
}

// The key must stay the first member, because RemoveByKey is given no offset and matches on the
// start of the object pointed to.
struct Keyed {
    const void* key;
    int payload;
};

TEST(QMFpArrayOps, RemoveByKeyComparesTheLeadingField)
{
    Keyed a{&g_items[5], 1}, b{&g_items[6], 2}, c{&g_items[5], 3};
    QMFpArray<Keyed*> list;
    list.Add(&a);
    list.Add(&b);
    list.Add(&c);
    // a and c share this key; only a, the earlier one, goes, and b and c keep their order.
    EXPECT_TRUE(list.RemoveByKey(&g_items[5]));
    ASSERT_EQ(list.GetSize(), 2);
    EXPECT_EQ(list[0], &b);
    EXPECT_EQ(list[1], &c);
    EXPECT_FALSE(list.RemoveByKey(&g_items[7]));
}

TEST(QMFpArrayOps, CopyKeepsCapacityStepAndPointers)
{
    QMFpArray<int*> a;
    for (int i = 0; i < 12; ++i)
        a.Add(&g_items[i]);
    QMFpArray<int*> b(a);
    QMFpArray<int*> c;
    c = a;
    // Copy construction and assignment must agree, including the spare room: 12 items in 15 slots,
    // with slot 12 zero.
    for (const QMFpArray<int*>* copy : {&b, &c}) {
        EXPECT_EQ(copy->GetSize(), 12);
        EXPECT_EQ(copy->GetCapacity(), 15);
        EXPECT_EQ(copy->GetGrowStep(), a.GetGrowStep());
        EXPECT_EQ((*copy)[11], &g_items[11]);
        EXPECT_EQ(*copy->ElementAt(12), nullptr);
    }
    c = c; // self-assignment keeps the items
    EXPECT_EQ(c[0], &g_items[0]);
}

struct IntPair {
    int first, second;
};

TEST(QMFpArrayOps, HoldsPairsAndFindsWithAPredicate)
{
    QMFpArray<IntPair> pairs;
    for (int i = 0; i < 30; ++i)
        pairs.Add({i, 100 + i});
    // The second member differs from the stored 117, so a match shows that the predicate alone
    // decides equality, with 0 meaning equal.
    const IntPair key{17, 0};
    auto byFirst = [](const void* a, const void* b) {
        return static_cast<const IntPair*>(a)->first - static_cast<const IntPair*>(b)->first;
    };
    IntPair* found = pairs.Find(key, byFirst);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->second, 117);
    EXPECT_EQ(pairs.Find({99, 0}, byFirst), nullptr);
    EXPECT_TRUE(pairs.RemoveAt(0));
    EXPECT_EQ(pairs[0].first, 1);
}

TEST(QMFpArrayOps, GrowthKeepsCapacityAndStepPositive)
{
    // Drive the step through many growths without the memory: the array is grown by hand.
    QMFpArray<char*> a(1, 1);
    for (int i = 0; i < 200; ++i) {
        // Grow advances capacity and step but leaves the returned buffer to the caller, who frees
        // it. The capacity therefore runs ahead of the array's real storage, and no element may be
        // added in this test.
        char** buffer = a.Grow();
        if (!buffer)
            break;
        std::free(buffer);
        ASSERT_GT(a.GetGrowStep(), 0);
        ASSERT_GT(a.GetCapacity(), 0);
        if (a.GetCapacity() > (1 << 21))
            break; // beyond this the test would allocate for real
    }
    // Also fails if the loop ended early on a null buffer, since the capacity would then have
    // stopped short.
    EXPECT_GT(a.GetCapacity(), 1 << 20);
}

} // namespace

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizedArray = true;
#else
constexpr bool kSanitizedArray = false;
#endif

TEST(QMFpArrayOps, CapacityStopsAtIntMaxInsteadOfWrapping)
{
    if (kSanitizedArray) {
        GTEST_SKIP() << "two 2 GB buffers are more than the sanitizer build should map";
    }
    // calloc of this size maps untouched zero pages: cheap until written.
    QMFpArray<char> a(INT_MAX - 2, 1000);
    // A capacity other than the one requested is taken to mean that the allocation failed, which
    // skips the test.
    if (a.GetCapacity() != INT_MAX - 2) {
        GTEST_SKIP() << "no address space for the buffer";
    }
    // INT_MAX - 2 plus the step of 1000 would overflow an int, so growth can gain only two slots.
    char* grown = a.Grow();
    ASSERT_NE(grown, nullptr);
    std::free(grown);
    EXPECT_EQ(a.GetCapacity(), INT_MAX); // clamped, not wrapped to a negative number
    EXPECT_GT(a.GetGrowStep(), 0);
    EXPECT_EQ(a.Grow(), nullptr); // nothing beyond INT_MAX
    EXPECT_EQ(a.GetCapacity(), INT_MAX);
}

} // namespace
