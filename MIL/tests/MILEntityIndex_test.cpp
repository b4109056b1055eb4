#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>

#include "MIL/MILEntityIndex.h"

namespace {

int g_nodeMark;
const void* const kNode = &g_nodeMark;

TEST(MILEntityIndexTest, NewIndexHasSixteenSlotsPerItem)
{
    for (std::uint64_t n : {0u, 1u, 7u, 100u}) {
        MILEntityIndex index(n);
        EXPECT_EQ(index.Capacity(), 16 * n);
        EXPECT_EQ(index.Count(), n);
        EXPECT_FALSE(index.Contains(0));
        EXPECT_FALSE(index.MarkDeleted(0));
    }
}

TEST(MILEntityIndexTest, ProbeWalkVisitsEverySlotOfEveryCapacityReached)
{
    std::set<std::uint64_t> capacities = {8, 64, 512};
    for (std::uint64_t n = 1; n <= 64; ++n) {
        capacities.insert(16 * n);
        capacities.insert(128 * n);
    }
    for (std::uint64_t capacity : capacities) {
        // An index of that capacity: 16 n directly, powers of 8 by growing an empty one.
        MILEntityIndex index(capacity % 16 == 0 ? capacity / 16 : 0);
        while (index.Capacity() < capacity) index.Insert(kNode, index.Capacity());
        ASSERT_EQ(index.Capacity(), capacity);
        std::set<std::uint64_t> seen;
        std::uint64_t slot = index.StartSlot(12345);
        for (std::uint64_t i = 0; i < capacity; ++i) {
            seen.insert(slot);
            slot = (slot + index.Step()) % capacity;
        }
        EXPECT_EQ(seen.size(), capacity) << capacity;
    }
}

TEST(MILEntityIndexTest, InsertFindDeleteAndGrow)
{
    MILEntityIndex index;
    for (std::uint64_t key = 8; key < 8 * 3000; key += 8) index.Insert(kNode, key);
    EXPECT_GE(index.Capacity(), 2 * index.Count());
    for (std::uint64_t key = 8; key < 8 * 3000; key += 8) ASSERT_TRUE(index.Contains(key)) << key;
    EXPECT_FALSE(index.Contains(4));
    for (std::uint64_t key = 8; key < 8 * 3000; key += 16) ASSERT_TRUE(index.MarkDeleted(key));
    for (std::uint64_t key = 8; key < 8 * 3000; key += 8) EXPECT_EQ(index.Contains(key), key % 16 != 8) << key;
    EXPECT_FALSE(index.MarkDeleted(8));
    const std::uint64_t count = index.Count();
    index.Insert(kNode, 8);
    EXPECT_TRUE(index.Contains(8));
    EXPECT_EQ(index.Count(), count + 1);  // deletion never lowered it
    index.Clear();
    EXPECT_EQ(index.Capacity(), 0u);
    EXPECT_FALSE(index.Contains(16));
}

TEST(MILEntityIndexTest, AKeyInsertedTwiceLivesInOneSlot)
{
    MILEntityIndex index(2);
    // Keys with the same start slot, so that deleted slots lie on the second key's walk.
    const std::uint64_t a = 320, b = 320 + 32 * 10;
    index.Insert(kNode, a);
    index.Insert(kNode, b);
    ASSERT_TRUE(index.MarkDeleted(a));
    index.Insert(kNode, b);  // the deleted slot of a comes first on b's walk
    ASSERT_TRUE(index.MarkDeleted(b));
    EXPECT_FALSE(index.Contains(b));
}

// A list that keeps a few items while a million come and go: the index's size follows the
// live keys, not the turnover.
TEST(MILEntityIndexTest, SizeFollowsTheLiveKeysNotTheTurnover)
{
    MILEntityIndex index;
    std::uint64_t widest = 0;
    for (std::uint64_t key = 8; key < 8 * 1000000; key += 8) {
        index.Insert(kNode, key);
        if (key > 8 * 10) {
            ASSERT_TRUE(index.MarkDeleted(key - 8 * 10)) << key;
        }
        widest = std::max(widest, index.Capacity());
    }
    EXPECT_EQ(index.Live(), 10u);
    EXPECT_LE(widest, 512u);
    EXPECT_LE(index.Count(), index.Capacity() / 2);
    for (std::uint64_t key = 8 * 999990; key < 8 * 1000000; key += 8) EXPECT_TRUE(index.Contains(key)) << key;
    EXPECT_FALSE(index.Contains(8 * 999989));
    EXPECT_FALSE(index.Contains(8));
}

}  // namespace
