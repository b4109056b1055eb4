/*
 * Checks the change records that a face pair carries: the four record classes keep distinct kind
 * numbers and distinct dynamic types, and a pair deletes the records in its list when it is
 * deleted itself. The deletions are seen through two subclasses whose destructors raise one shared
 * counter, so the counter has to be set to zero before each pair under test. The bodies' reference
 * counts, taken before the pair exists and again after it is gone, show that its faces are
 * released as well.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "MIL/tests/MilHostBodies.h"
#include "bodydiff/BdfFacePair.h"
#include "bodydiff/results/BdfFacepairChangeInfo.h"

namespace {

using halvory::test::ComPtr;
using halvory::test::FacesOf;
using halvory::test::MakeBlock;
using halvory::test::RefCount;

template <class T>
bool IsA(const BdfFacepairChangeInfo* record)
{
    return dynamic_cast<const T*>(record) != nullptr;
}

TEST(BdfFacepairChangeInfoTest, TheFourKinds)
{
    struct Kind {
        std::unique_ptr<BdfFacepairChangeInfo> record;
        int kind;
        bool geometry, radius, rotational, translational;
    };
    // Exactly one flag is true in each row, so the classes must be siblings: if one derived from
    // another, the cast to its base would succeed too and a second column would fail.
    Kind kinds[] = {
        {std::make_unique<BdfFacepairGeometryChange>(), 0, true, false, false, false},
        {std::make_unique<BdfFacepairRadiusChange>(), 1, false, true, false, false},
        {std::make_unique<BdfFacepairRotationalChange>(), 2, false, false, true, false},
        {std::make_unique<BdfFacepairTranslationalChange>(), 3, false, false, false, true},
    };
    for (const Kind& k : kinds) {
        EXPECT_EQ(k.record->kind, k.kind);
        EXPECT_EQ(IsA<BdfFacepairGeometryChange>(k.record.get()), k.geometry) << k.kind;
        EXPECT_EQ(IsA<BdfFacepairRadiusChange>(k.record.get()), k.radius) << k.kind;
        EXPECT_EQ(IsA<BdfFacepairRotationalChange>(k.record.get()), k.rotational) << k.kind;
        EXPECT_EQ(IsA<BdfFacepairTranslationalChange>(k.record.get()), k.translational) << k.kind;
    }
    // The creator's kind is stored as given.
    EXPECT_EQ(BdfFacepairRadiusChange(7).kind, 7);
}

// A record that counts its deletions, to see the pair delete through the base.
int g_deleted = 0;
// The override compiles only because the base destructor is virtual, and that is what lets a
// delete through a base pointer reach this counter.
class CountedRadiusChange : public BdfFacepairRadiusChange {
public:
    ~CountedRadiusChange() override { ++g_deleted; }
};
class CountedTranslationalChange : public BdfFacepairTranslationalChange {
public:
    ~CountedTranslationalChange() override { ++g_deleted; }
};

TEST(BdfFacepairChangeInfoTest, APairDeletesItsRecordsWithItself)
{
    ComPtr<IBody2> a = MakeBlock(10, 20, 30);
    ComPtr<IBody2> b = MakeBlock(10, 20, 30);
    ASSERT_TRUE(a && b);
    const ULONG baseA = RefCount(a.Get());
    const ULONG baseB = RefCount(b.Get());

    g_deleted = 0;
    auto* pair = new BdfFacePair(3);
    // The list FacesOf returns is gone at the end of the statement, so afterwards only the pair's
    // own face references remain above the base counts.
    pair->AddFace1(FacesOf(a.Get())[0].Get());
    pair->AddFace2(FacesOf(b.Get())[0].Get());
    // Radius, rotation and translation together, as one classified pair may carry them.
    pair->changes.Add(new CountedRadiusChange());
    pair->changes.Add(new BdfFacepairRotationalChange());
    pair->changes.Add(new CountedTranslationalChange());
    ASSERT_EQ(pair->changes.GetCount(), 3);
    std::vector<int> kinds;
    for (int i = 0; i < pair->changes.GetCount(); ++i) kinds.push_back(pair->changes.GetAt(i)->kind);
    EXPECT_EQ(kinds, (std::vector<int>{1, 2, 3}));

    delete pair;
    // Two of them counted; the sanitizer's leak check sees the third.
    EXPECT_EQ(g_deleted, 2);
    EXPECT_EQ(RefCount(a.Get()), baseA);
    EXPECT_EQ(RefCount(b.Get()), baseB);

    // A pair without records deletes none.
    g_deleted = 0;
    delete new BdfFacePair(1);
    EXPECT_EQ(g_deleted, 0);
}

}  // namespace
