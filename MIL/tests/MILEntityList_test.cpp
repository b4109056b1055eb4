/*
 * Checks MILEntityList, with the node chain and membership index it is tested alongside, against
 * fixed orders, a vector model, a time limit and real reference counts. The plain tests store bare
 * numbers as pointers and therefore use only the NoRef and NoRelease methods, with PlainList
 * emptying itself the same way. The tests on host bodies store real faces, whose references show
 * up in the count of the body that owns them. MILEntityListRefTest notes that count before a test
 * and compares it afterwards, so a list has to give back what it took by the time its scope ends.
 * The lists in those tests are locals for that reason.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include "MIL/MILEntityList.h"
#include "MIL/tests/MilHostBodies.h"

namespace {

using halvory::test::ComPtr;
using halvory::test::RefCount;

// Makes a pointer out of a bare number so that list contents can be compared by value. Such a
// pointer leads to no object, so a list of them must never add or release references.
void* P(std::intptr_t v) { return reinterpret_cast<void*>(v); }

// Reads through GetAt, so the result is the order the list presents, reversal included, and not
// the order in which items were added.
std::vector<std::intptr_t> Items(const MILEntityList& list)
{
    std::vector<std::intptr_t> out;
    for (int i = 0; i < list.GetCount(); ++i) out.push_back(reinterpret_cast<std::intptr_t>(list.GetAt(i)));
    return out;
}

using V = std::vector<std::intptr_t>;

// Plain lists hold numbers; they must be emptied without releasing.
struct PlainList : MILEntityList {
    using MILEntityList::MILEntityList;
    // A derived destructor runs before that of its base, so the base finds the list already empty
    // and has no bare number left to treat as a host object.
    ~PlainList() { ClearNoRelease(); }
};

// MoveCursor answers the number of steps it walked, or -1 for a position outside the chain. It
// starts from whichever of the first node, the last node and the cursor is nearest, so reading in
// order costs one step a read.
TEST(MILNodeChainTest, WalkingInOrderStepsOncePerReadAndFarJumpsStartAtAnEnd)
{
    MILNodeChain chain;
    for (int i = 0; i < 1000; ++i) chain.LinkLast(P(i));
    EXPECT_EQ(chain.MoveCursor(0), 0);  // the first node is a start
    for (int i = 1; i < 1000; ++i) ASSERT_EQ(chain.MoveCursor(i), 1) << i;
    EXPECT_EQ(chain.MoveCursor(2), 2);   // from the first node
    EXPECT_EQ(chain.MoveCursor(998), 1); // from the last node
    EXPECT_EQ(chain.MoveCursor(994), 4); // near the cursor: from the cursor
    // The cursor stands on 994, which is 494 steps away; the first node would need 500 and the
    // last 499.
    EXPECT_EQ(chain.MoveCursor(500), 494);
    EXPECT_EQ(chain.MoveCursor(1000), -1);
    EXPECT_EQ(chain.MoveCursor(-1), -1);
    chain.SetReversed(true);
    // Position 0 of the reversed chain is the node linked last. The cursor reports its place in
    // link order, so it answers 999 and not 0.
    EXPECT_EQ(chain.NodeAt(0)->item, P(999));
    EXPECT_EQ(chain.CursorChainPosition(), 999);
}

// The item added while the list is reversed goes to the end of the order being read: 3, 2, 1
// becomes 3, 2, 1, 4. Turning the list round again therefore puts 4 first, ahead of 1, 2, 3.
TEST(MILEntityListTest, ReverseFlipsOrderAndAddStillAppends)
{
    PlainList list;
    list.AddNoRef(P(1)).AddNoRef(P(2)).AddNoRef(P(3));
    list.Reverse();
    EXPECT_EQ(list.GetAt(0), P(3));
    list.AddNoRef(P(4));
    EXPECT_EQ(Items(list), (V{3, 2, 1, 4}));
    list.Reverse();
    EXPECT_EQ(Items(list), (V{4, 1, 2, 3}));
    EXPECT_EQ(list.GetAt(4), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);
}

// Valid positions run from 0 to the count, where the count itself appends. With two items, 2 gives
// 1, 2, 9, while 3 and -1 change nothing.
TEST(MILEntityListTest, InsertAtPositions)
{
    struct Case {
        bool reversed;
        int at;
        V expected;
    };
    const Case cases[] = {
        {false, 0, {9, 1, 2}}, {false, 1, {1, 9, 2}}, {false, 2, {1, 2, 9}}, {false, 3, {1, 2}}, {false, -1, {1, 2}},
        {true, 0, {9, 1, 2}},  {true, 1, {1, 9, 2}},  {true, 2, {1, 2, 9}},  {true, 3, {1, 2}},
    };
    for (const Case& c : cases) {
        // The direction is set before the first add, so 1 and 2 read in that order either way and
        // both groups of cases share the same expected results.
        PlainList list(c.reversed);
        list.AddNoRef(P(1)).AddNoRef(P(2));
        list.InsertAtNoRef(P(9), c.at);
        EXPECT_EQ(Items(list), c.expected) << c.reversed << " " << c.at;
        EXPECT_EQ(list.IsReversed(), c.reversed);
    }
}

// Drives a list and a vector side by side through 4000 random steps, once for each starting
// direction. The fixed seed gives the same steps on every run, so a failing step number can be
// reproduced.
TEST(MILEntityListTest, RandomOperationsMatchAVector)
{
    std::mt19937 rng(7);
    for (bool reversed : {false, true}) {
        PlainList list(reversed);
        V model;
        bool indexed = false;
        for (int step = 0; step < 4000; ++step) {
            const int op = static_cast<int>(rng() % 8);
            // Only 50 different values occur, the multiples of 8 from 8 to 400, so duplicates are
            // frequent and searches both hit and miss.
            const std::intptr_t value = static_cast<std::intptr_t>(rng() % 50) * 8 + 8;
            const int n = static_cast<int>(model.size());
            // An empty list would make the modulus zero, so position 0 stands in. Reading it must
            // then answer null, which the read case below expects.
            const int at = n ? static_cast<int>(rng() % static_cast<unsigned>(n)) : 0;
            switch (op) {
            case 0:
            case 1:
                list.AddNoRef(P(value));
                model.push_back(value);
                break;
            case 2: {
                // The modulus is one more than the count, so an insert may also land at the very
                // end.
                const int i = static_cast<int>(rng() % static_cast<unsigned>(n + 1));
                list.InsertAtNoRef(P(value), i);
                model.insert(model.begin() + i, value);
                break;
            }
            case 3:
                if (n) {
                    EXPECT_TRUE(list.RemoveAtNoRelease(at));
                    model.erase(model.begin() + at);
                }
                break;
            case 4: {
                // Removal by value takes the first occurrence, which is the one std::find gives,
                // and answers false when there is none.
                auto it = std::find(model.begin(), model.end(), value);
                EXPECT_EQ(list.RemoveNoRelease(P(value)), it != model.end());
                if (it != model.end()) model.erase(it);
                break;
            }
            case 5:
                if (n) {
                    EXPECT_EQ(list.PopNoRelease(), P(model.back()));
                    model.pop_back();
                }
                break;
            case 6:
                ASSERT_EQ(list.GetAt(at), n ? P(model[static_cast<size_t>(at)]) : nullptr);
                break;
            case 7:
                // A search also brings the membership index into use. The flag lets the end of the
                // run confirm that adds and removals were tried with an index present, not only on
                // a bare list.
                indexed = true;
                EXPECT_EQ(list.Find(P(value)), std::find(model.begin(), model.end(), value) != model.end()) << step;
                break;
            }
            ASSERT_EQ(list.GetCount(), static_cast<int>(model.size()));
        }
        EXPECT_TRUE(indexed);
        EXPECT_EQ(Items(list), model);
    }
}

// The index is absent until a membership question is asked, follows adds and removals from then
// on, survives emptying and goes away on clearing.
TEST(MILEntityListTest, MembershipIndexFollowsAddsAndRemovals)
{
    PlainList list;
    for (int i = 1; i <= 5; ++i) list.AddNoRef(P(8 * i));
    EXPECT_EQ(list.GetIndex(), nullptr);
    list.AddUniqueNoRef(P(8));
    ASSERT_NE(list.GetIndex(), nullptr);
    // The index is sized when it is first needed, at sixteen slots for each item held: 16 * 5 =
    // 80. Adding 8 again changes nothing, so the count stays 5.
    EXPECT_EQ(list.GetIndex()->Capacity(), 80u);
    EXPECT_EQ(list.GetCount(), 5);

    EXPECT_TRUE(list.RemoveNoRelease(P(16)));
    EXPECT_FALSE(list.Find(P(16)));
    list.AddNoRef(P(16));
    EXPECT_TRUE(list.Find(P(16)));

    // An item held twice stays a member until its last occurrence goes.
    list.AddNoRef(P(24));
    EXPECT_TRUE(list.RemoveNoRelease(P(24)));
    EXPECT_TRUE(list.Find(P(24)));
    EXPECT_EQ(list.PopNoRelease(), P(24));
    EXPECT_FALSE(list.Find(P(24)));

    list.EmptyNoRelease();
    ASSERT_NE(list.GetIndex(), nullptr);
    // Emptying keeps the index object but drops its slots, so the next add has to be able to grow
    // it from a capacity of zero.
    EXPECT_EQ(list.GetIndex()->Capacity(), 0u);
    list.AddNoRef(P(40));
    EXPECT_TRUE(list.Find(P(40)));
    list.ClearNoRelease();
    EXPECT_EQ(list.GetIndex(), nullptr);
    EXPECT_FALSE(list.Find(P(40)));
}

// Emptying a large indexed list from its end, by position, by value or as a stack, costs a
// few steps an item: the rule that the first occurrence goes needs no search from the front
// for an item held once, and the index learns at once whether a removed item is still held.
TEST(MILEntityListTest, EmptyingALargeListFromItsEndIsCheap)
{
    constexpr int kItems = 200000;
    using Clock = std::chrono::steady_clock;
    // Way 0 removes by value, way 1 by position and way 2 as a stack. The item at position n - 1
    // is 8 * n, so all three take the same item in each round.
    for (int way = 0; way < 3; ++way) {
        PlainList list;
        for (int i = 1; i <= kItems; ++i) list.AddNoRef(P(8 * i));
        ASSERT_TRUE(list.Find(P(8)));  // the index exists from here on
        const auto start = Clock::now();
        for (int n = kItems; n > 0; --n) {
            const bool removed = way == 0   ? list.RemoveNoRelease(P(8 * n))
                                 : way == 1 ? list.RemoveAtNoRelease(n - 1)
                                            : list.PopNoRelease() == P(8 * n);
            ASSERT_TRUE(removed) << way << " " << n;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_FALSE(list.Find(P(8 * kItems)));
        // The limit is loose on purpose of slow machines, yet a search from the front for each
        // item would take about 20,000,000,000 node steps in all.
        EXPECT_LT(seconds, 10.0) << "way " << way;
        // The index is no larger than the items it held at most need.
        EXPECT_LE(list.GetIndex()->Capacity(), 16u * 8 * kItems);
    }
}

// With an item held more than once the first occurrence still goes, whichever position names it.
TEST(MILEntityListTest, RemovalTakesTheFirstOccurrence)
{
    PlainList list;
    // The steps below go from 8, 16, 8, 24, 16 to 8, 8, 24, 16, then to 8, 8, 16 and finally to 8,
    // 16.
    for (std::intptr_t v : {8, 16, 8, 24, 16}) list.AddNoRef(P(v));
    ASSERT_TRUE(list.Find(P(8)));
    EXPECT_TRUE(list.RemoveNoRelease(P(16)));
    EXPECT_EQ(Items(list), (V{8, 8, 24, 16}));
    EXPECT_TRUE(list.RemoveNoRelease(P(24)));  // held once: found from the end
    EXPECT_EQ(Items(list), (V{8, 8, 16}));
    const int from = 1;
    EXPECT_TRUE(list.RemoveNoRelease(P(8), &from));
    EXPECT_EQ(Items(list), (V{8, 16}));
    EXPECT_TRUE(list.Find(P(8)));
    EXPECT_FALSE(list.Find(P(24)));
    EXPECT_FALSE(list.RemoveNoRelease(P(24)));
    // One 8 is still held, at position 0, so the index knows it. The search starts at 1, where
    // only 16 follows, so nothing may be removed.
    const int past = 1;
    EXPECT_FALSE(list.RemoveNoRelease(P(8), &past));
}

// Sort puts the item with the larger difference first, so this comparison gives descending order.
// The values used are small enough for the difference to fit an int.
int Difference(const void* a, const void* b)
{
    return static_cast<int>(reinterpret_cast<std::intptr_t>(a) - reinterpret_cast<std::intptr_t>(b));
}

// FindIf takes 0 as a match, in the manner of strcmp, so equality has to answer 0.
int Equals(const void* item, const void* value) { return item == value ? 0 : 1; }

// The position is both input and output: a search starts at it and a hit overwrites it, from 1 to
// 2 for the second 5. A miss leaves it at 3.
TEST(MILEntityListTest, SearchesFromAPosition)
{
    PlainList list;
    for (std::intptr_t v : {5, 7, 5, 9}) list.AddNoRef(P(v));
    int at = 1;
    EXPECT_TRUE(list.Find(P(5), &at));
    EXPECT_EQ(at, 2);
    at = 3;
    EXPECT_FALSE(list.Find(P(5), &at));
    EXPECT_EQ(at, 3);
    EXPECT_TRUE(list.FindIf(P(9), Equals));
    at = 0;
    EXPECT_TRUE(list.FindIf(P(7), Equals, &at));
    EXPECT_EQ(at, 1);
    const int start = 1;
    EXPECT_TRUE(list.RemoveNoRelease(P(5), &start));
    EXPECT_EQ(Items(list), (V{5, 7, 9}));
}

TEST(MILEntityListTest, SortExchangeAndArrays)
{
    PlainList list;
    list.AddNoRef(P(3)).AddNoRef(P(1)).AddNoRef(P(2));
    list.Sort(Difference);
    EXPECT_EQ(Items(list), (V{3, 2, 1}));

    PlainList many(true);
    std::mt19937 rng(3);
    V expected;
    for (int i = 0; i < 3000; ++i) {
        const std::intptr_t v = static_cast<std::intptr_t>(rng() % 1000);
        many.AddNoRef(P(v));
        expected.push_back(v);
    }
    // Both bounds belong to the sorted range. The vector's end iterator is exclusive, which is why
    // it is sorted up to 2001. Items 0 to 9 and those after 2000 keep their places.
    many.Sort(Difference, 10, 2000);
    std::sort(expected.begin() + 10, expected.begin() + 2001, std::greater<>());
    EXPECT_EQ(Items(many), expected);

    // Sorted input is the quicksort's worst order; it must not exhaust the stack.
    PlainList sorted;
    for (int i = 0; i < 20000; ++i) sorted.AddNoRef(P(i));
    sorted.Sort(Difference);
    EXPECT_EQ(sorted.GetAt(0), P(19999));

    list.Exchange(0, 2);
    EXPECT_EQ(Items(list), (V{1, 2, 3}));
    list.Exchange(0, 3);
    EXPECT_EQ(Items(list), (V{1, 2, 3}));

    // Five items are asked of a list of three. The call still answers true, and the slots it has
    // no item for keep their -1.
    void* out[6] = {P(-1), P(-1), P(-1), P(-1), P(-1), P(-1)};
    EXPECT_TRUE(list.CopyToArray(5, out));
    EXPECT_EQ(out[2], P(3));
    EXPECT_EQ(out[3], P(-1));  // never past the list's end
}

// ---- References, on real host bodies ----------------------------------------------------

class MILEntityListRefTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        body = halvory::test::MakeBlock();
        ASSERT_TRUE(body);
        faces = halvory::test::FacesOf(body.Get());
        ASSERT_EQ(faces.size(), 6u);
        // The count is read after the faces were collected, so the references held by the fixture
        // are already part of it and any difference comes from the test.
        base = RefCount(body.Get());
    }
    void TearDown() override
    {
        // The comparison has to come before the faces are dropped, since they are part of base.
        // Only after faces and body are both let go can the number of live bodies be zero.
        EXPECT_EQ(RefCount(body.Get()), base) << "references leaked or released twice";
        faces.clear();
        body.Reset();
        EXPECT_EQ(halvory::platform::LiveBodyCount(), 0);
    }
    IFace2* F(int i) const { return faces[static_cast<size_t>(i)].Get(); }

    ComPtr<IBody2> body;
    std::vector<ComPtr<IFace2>> faces;
    ULONG base = 0;
};

TEST_F(MILEntityListRefTest, AddCopyRemoveAndClearBalanceWithDuplicates)
{
    {
        MILEntityList list;
        list.Add(F(0));
        list.Add(F(0));
        list.Add(F(1));
        list.Add(nullptr);
        // The null is stored as an item but takes no reference, so four adds raise the count by
        // three.
        EXPECT_EQ(RefCount(body.Get()), base + 3);
        {
            MILEntityList copy(list);
            EXPECT_EQ(RefCount(body.Get()), base + 6);
            MILEntityList assigned;
            assigned.Add(F(2));
            assigned = copy;
            // Assignment gives up the reference on face 2 and takes three new ones, so the total
            // is 3 + 3 + 3. Assigning the list to itself must leave it there.
            EXPECT_EQ(RefCount(body.Get()), base + 9);
            assigned = assigned;
            EXPECT_EQ(RefCount(body.Get()), base + 9);
        }
        EXPECT_EQ(RefCount(body.Get()), base + 3);

        EXPECT_TRUE(list.Remove(F(0)));  // the first occurrence only
        EXPECT_EQ(list.GetAt(0), F(0));
        EXPECT_EQ(RefCount(body.Get()), base + 2);
        EXPECT_FALSE(list.Remove(F(5)));
        EXPECT_EQ(RefCount(body.Get()), base + 2);

        list.Add(F(0));  // F0, F1, null, F0
        EXPECT_TRUE(list.RemoveAt(3));  // removes the first occurrence of that item
        EXPECT_EQ(list.GetAt(0), F(1));
        EXPECT_EQ(list.GetAt(2), F(0));
        EXPECT_FALSE(list.RemoveAt(3));
        EXPECT_EQ(RefCount(body.Get()), base + 2);

        // Pop gives up the list's reference before the caller sees the pointer. The face stays
        // alive here only because the fixture holds it too.
        EXPECT_EQ(list.Pop(), F(0));
        EXPECT_EQ(RefCount(body.Get()), base + 1);
        list.RemoveAll();
        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_EQ(RefCount(body.Get()), base);
        EXPECT_EQ(list.Pop(), nullptr);

        // These two are left in the list so that its destructor has to release a duplicate;
        // TearDown sees the result.
        list.Add(F(3));
        list.Add(F(3));
    }
}

TEST_F(MILEntityListRefTest, UniqueAddsAndInsertsTakeReferencesOnlyWhenTheyAdd)
{
    MILEntityList list;
    EXPECT_TRUE(list.AddUnique(F(0)));
    EXPECT_FALSE(list.AddUnique(F(0)));
    EXPECT_EQ(RefCount(body.Get()), base + 1);
    list.InsertAt(F(1), 2);  // beyond the end: nothing
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(RefCount(body.Get()), base + 1);
    list.InsertAt(F(1), 0);
    EXPECT_EQ(list.GetAt(0), F(1));
    EXPECT_EQ(RefCount(body.Get()), base + 2);

    MILEntityList other;
    other.Add(F(2));
    other.Add(F(2));
    other.Add(F(0));
    // Of face 2, face 2 and face 0 only one face 2 is new, so the count goes from 2 to 3. The last
    // 3 in the sums is what the other list holds.
    list.AppendUnique(other);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(RefCount(body.Get()), base + 3 + 3);
    list.Append(other);
    EXPECT_EQ(list.GetCount(), 6);
    EXPECT_EQ(RefCount(body.Get()), base + 6 + 3);
    list.Append(list);  // appending a list to itself doubles it once
    EXPECT_EQ(list.GetCount(), 12);
    EXPECT_EQ(RefCount(body.Get()), base + 12 + 3);
}

// Each face written to the array carries a reference of its own for the caller to release. Three
// in the list and three handed out make base + 6.
TEST_F(MILEntityListRefTest, ToFaceArrayHandsOutCountedFaces)
{
    MILEntityList list;
    for (int i = 0; i < 3; ++i) list.Add(F(i));
    IFace2* out[4] = {};
    EXPECT_TRUE(list.ToFaceArray(3, out));
    EXPECT_EQ(out[2], F(2));
    EXPECT_EQ(RefCount(body.Get()), base + 6);
    // A refused call may have filled the first slots already, so the cleanup releases whatever is
    // not null and does not go by the answer.
    for (IFace2*& f : out)
        if (f) f->Release(), f = nullptr;
    EXPECT_FALSE(list.ToFaceArray(4, out));  // the list has no fourth item
    for (IFace2*& f : out)
        if (f) f->Release(), f = nullptr;

    auto edges = halvory::test::EdgesOf(body.Get());
    ASSERT_FALSE(edges.empty());
    list.Add(edges[0].Get());
    EXPECT_FALSE(list.ToFaceArray(4, out));  // an edge is no face
    EXPECT_EQ(out[3], nullptr);
    for (IFace2*& f : out)
        if (f) f->Release();
}

TEST(MILEntityListModelTest, UniqueListOfARealModelsFaces)
{
    ComPtr<IBody2> crank = halvory::test::LoadCrankArm();
    if (!crank) {
        GTEST_SKIP() << "CrankArm.brep is not readable here";
    }
    auto faces = halvory::test::FacesOf(crank.Get());
    ASSERT_GT(faces.size(), 20u);
    const ULONG before = RefCount(crank.Get());
    {
        MILEntityList list;
        // The second pass offers every face again and must add none, so the count equals the
        // number of faces.
        for (int pass = 0; pass < 2; ++pass)
            for (auto& f : faces) list.AddUnique(f.Get());
        EXPECT_EQ(list.GetCount(), static_cast<int>(faces.size()));
        for (auto& f : faces) EXPECT_TRUE(list.Find(f.Get()));
        for (size_t i = 0; i < faces.size(); i += 2) EXPECT_TRUE(list.Remove(faces[i].Get()));
        for (size_t i = 0; i < faces.size(); ++i) EXPECT_EQ(list.Find(faces[i].Get()), i % 2 == 1);
    }
    EXPECT_EQ(RefCount(crank.Get()), before);
}

}  // namespace
