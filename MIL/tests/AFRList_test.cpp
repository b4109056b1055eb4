/*
 * Drives AFRList through two instantiations, one holding plain pointers and one holding face
 * interfaces. The plain list covers order, lookup, removal by position and by value, and the cost
 * of emptying from the end. The face list is checked through the reference count of the body the
 * faces belong to: a reference taken on a face shows up there, so the steps compare that count
 * with the value taken before the list existed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "MIL/AFRList.h"
#include "MIL/tests/MilHostBodies.h"

namespace afrlist_test_file {
namespace {

using halvory::test::ComPtr;
using halvory::test::RefCount;
using FaceList = AFRList<IFace2*, 1, 1, voidkey<IFace2*>>;
using PlainList = AFRList<void*, 0, 1, voidkey<void*>>;

// The values serve as identities and are not dereferenced, so small integers will do.
void* P(std::intptr_t v) { return reinterpret_cast<void*>(v); }

TEST(AFRListTest, PlainListLinksFindsAndPops)
{
    PlainList list;
    for (std::intptr_t v : {10, 20, 30, 20}) list.AddCounted(P(v));
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.GetAt(1), P(20));
    EXPECT_EQ(list.GetAt(4), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);
    EXPECT_TRUE(list.Find(P(30)));
    EXPECT_FALSE(list.Find(P(40)));
    // Takes out the first 20 and leaves 10, 30, 20. The Pop below returns the other 20, and only
    // then does Find stop seeing the value.
    EXPECT_TRUE(list.RemoveAt(1));
    EXPECT_TRUE(list.Find(P(20)));  // still held at the last position
    EXPECT_EQ(list.Pop(), P(20));
    EXPECT_FALSE(list.Find(P(20)));
    // Position 2 is one past the end of what is left, 10 and 30.
    EXPECT_FALSE(list.RemoveAt(2));
    EXPECT_TRUE(list.Remove(P(10)));
    EXPECT_EQ(list.GetAt(0), P(30));
    list.RemoveAll();
    EXPECT_EQ(list.Pop(), nullptr);
    EXPECT_FALSE(list.Find(P(30)));
}

// Emptying a large list from its end costs a few steps an item, and the index stays bounded
// by the items it held; with duplicates the first occurrence goes.
TEST(AFRListTest, EmptyingALargeListFromItsEndIsCheap)
{
    // Walking from the head for each removal would add up to about n * n / 2 steps, 2e10 here, and
    // run into the time limit below.
    constexpr int kItems = 200000;
    using Clock = std::chrono::steady_clock;
    for (bool byValue : {false, true}) {
        PlainList list;
        for (int i = 1; i <= kItems; ++i) list.Add(P(8 * i));
        const auto start = Clock::now();
        for (int n = kItems; n > 0; --n)
            ASSERT_TRUE(byValue ? list.Remove(P(8 * n)) : list.RemoveAt(n - 1)) << n;
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 10.0) << byValue;
        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_FALSE(list.Find(P(8)));
    }
    PlainList list;
    for (std::intptr_t v : {8, 16, 8}) list.Add(P(v));
    EXPECT_TRUE(list.Remove(P(8)));
    EXPECT_EQ(list.GetAt(0), P(16));
    EXPECT_EQ(list.GetAt(1), P(8));
    EXPECT_TRUE(list.Find(P(8)));
    EXPECT_TRUE(list.Remove(P(8)));
    EXPECT_FALSE(list.Find(P(8)));
    list.RemoveAll();
}

TEST(AFRListTest, CountedListOwnsOneReferencePerItem)
{
    ComPtr<IBody2> body = halvory::test::MakeBlock();
    ASSERT_TRUE(body);
    auto faces = halvory::test::FacesOf(body.Get());
    ASSERT_EQ(faces.size(), 6u);
    const ULONG base = RefCount(body.Get());
    {
        FaceList list;
        list.AddCounted(faces[0].Get());
        list.AddCounted(faces[0].Get());
        list.AddCounted(faces[1].Get());
        faces[2]->AddRef();
        list.Add(faces[2].Get());  // hands over the reference taken just above
        EXPECT_EQ(RefCount(body.Get()), base + 4);
        {
            FaceList copy(list);
            EXPECT_EQ(RefCount(body.Get()), base + 8);
            FaceList other;
            other.AddCounted(faces[3].Get());
            other = copy;
            other = other;
            // Assignment releases the one face other held and takes four, giving 4 + 4 + 4.
            // Assigning the list to itself must leave its items and their references as they were.
            EXPECT_EQ(RefCount(body.Get()), base + 12);
            other.Append(list);
            EXPECT_EQ(other.GetCount(), 8);
            EXPECT_EQ(RefCount(body.Get()), base + 16);
        }
        EXPECT_EQ(RefCount(body.Get()), base + 4);
        // Pop gives up the list's reference, so the returned pointer stays valid here because
        // faces[2] still holds the face.
        EXPECT_EQ(list.Pop(), faces[2].Get());
        EXPECT_EQ(RefCount(body.Get()), base + 3);
        EXPECT_TRUE(list.Remove(faces[0].Get()));
        EXPECT_TRUE(list.Find(faces[0].Get()));
        EXPECT_EQ(RefCount(body.Get()), base + 2);
        // Position 0 now holds the second entry of faces[0], so this removal takes the last one.
        EXPECT_TRUE(list.RemoveAt(0));
        EXPECT_FALSE(list.Find(faces[0].Get()));
        EXPECT_EQ(RefCount(body.Get()), base + 1);
        list.AddCounted(faces[4].Get());
        // A null item carries no reference. The destructor has to cope with it and still release
        // faces[1] and faces[4].
        list.AddCounted(nullptr);
    }
    EXPECT_EQ(RefCount(body.Get()), base);
}

}  // namespace
}  // namespace afrlist_test_file
