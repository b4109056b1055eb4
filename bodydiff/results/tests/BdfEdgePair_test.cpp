#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "MIL/MILError.h"
#include "MIL/tests/MilHostBodies.h"
#include "bodydiff/BdfFacePair.h"
#include "bodydiff/BodyDiffOptions.h"
#include "bodydiff/results/BdfEdgePair.h"

namespace {

using halvory::test::ComPtr;
using halvory::test::EdgesOf;
using halvory::test::MakeBlock;
using halvory::test::RefCount;

IEdge* const kUntouched = reinterpret_cast<IEdge*>(0x5a5a);

// The general error as the comparison's users see it: code 1 of the "BDF" table.
void ExpectGeneralError(const Outcome& o, const std::string& what)
{
    EXPECT_EQ(o.code, BDF_ERROR_general_error) << what;
    const MILErrorModule* module = MILErrorModuleOf(o.code);
    ASSERT_NE(module, nullptr) << what;
    EXPECT_STREQ(module->Name(), "BDF") << what;
    EXPECT_EQ(module->Code(1), o.code) << what;
    EXPECT_STREQ(o.ErrorEntry().name, "BDF_ERROR_general_error") << what;
}

// A pair as the topology comparison fills it: edges of the first block on the first side, of
// the second block on the second; side -1 is never set.
struct EdgePairCase {
    const char* name;
    int kind;
    int side;
    std::vector<int> first;   // indices into the first block's edges, in the order added
    std::vector<int> second;  // indices into the second block's edges
    bool kindOk;
};

void PrintTo(const EdgePairCase& c, std::ostream* out) { *out << c.name; }

const EdgePairCase kCases[] = {
    {"SameEdges", 1, -1, {0}, {0}, true},
    {"PartialMatch", 2, -1, {3}, {5}, true},
    {"OnlyInFirst", 3, 2, {4}, {}, true},
    {"OnlyInSecond", 3, 3, {}, {7}, true},
    {"TwoEdgesInFirstList", 2, -1, {1, 6}, {2}, true},
    {"OneBodyOnlyWithoutSide", 3, -1, {2}, {}, false},
    // The same edge twice: held, and released, twice.
    {"EdgeAddedTwice", 2, -1, {8, 8}, {8}, true},
};

class BdfEdgePairTest : public ::testing::TestWithParam<EdgePairCase> {};

TEST_P(BdfEdgePairTest, TheTenOperations)
{
    const EdgePairCase& c = GetParam();
    ComPtr<IBody2> a = MakeBlock(10, 20, 30);
    ComPtr<IBody2> b = MakeBlock(10, 20, 31);
    ASSERT_TRUE(a && b);
    const std::vector<ComPtr<IEdge>> edgesA = EdgesOf(a.Get());
    const std::vector<ComPtr<IEdge>> edgesB = EdgesOf(b.Get());
    ASSERT_EQ(edgesA.size(), 12u);
    ASSERT_EQ(edgesB.size(), 12u);
    // Every edge answers its body's count.
    const ULONG baseA = RefCount(a.Get());
    const ULONG baseB = RefCount(b.Get());
    const ULONG nFirst = static_cast<ULONG>(c.first.size());
    const ULONG nSecond = static_cast<ULONG>(c.second.size());

    auto* pair = new BdfEdgePair(c.kind, 0);
    for (int i : c.first) EXPECT_EQ(pair->AddFirstEdge(edgesA[i].Get()).code, 0);
    for (int i : c.second) EXPECT_EQ(pair->AddSecondEdge(edgesB[i].Get()).code, 0);
    if (c.side >= 0) {
        EXPECT_EQ(pair->SetSide(c.side).code, 0);
    }
    EXPECT_EQ(RefCount(a.Get()), baseA + nFirst);
    EXPECT_EQ(RefCount(b.Get()), baseB + nSecond);

    // Twice, to see that reading changes nothing.
    for (int round = 0; round < 2; ++round) {
        int kind = -7;
        const Outcome o = pair->GetKind(kind);
        EXPECT_EQ(kind, c.kind);
        if (c.kindOk) {
            EXPECT_EQ(o.code, 0);
        } else {
            ExpectGeneralError(o, "GetKind");
        }
    }

    bool flag = true;
    EXPECT_EQ(pair->GetFlag(flag).code, 0);
    EXPECT_FALSE(flag);
    int value = -7;
    flag = true;
    EXPECT_EQ(pair->GetValue(value, flag).code, 0);
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(flag);

    struct Side {
        const char* name;
        const std::vector<int>& indices;
        const std::vector<ComPtr<IEdge>>& edges;
        IBody2* body;
        ULONG base;
        Outcome (BdfEdgePair::*single)(IEdge*&) const;
        Outcome (BdfEdgePair::*all)(BdfEdgeList&) const;
    };
    const Side sides[] = {
        {"first", c.first, edgesA, a.Get(), baseA + nFirst, &BdfEdgePair::GetFirstEdge, &BdfEdgePair::GetFirstEdges},
        {"second", c.second, edgesB, b.Get(), baseB + nSecond, &BdfEdgePair::GetSecondEdge,
         &BdfEdgePair::GetSecondEdges},
    };
    for (const Side& s : sides) {
        IEdge* edge = kUntouched;
        const Outcome one = (pair->*s.single)(edge);
        if (s.indices.size() == 1) {
            EXPECT_EQ(one.code, 0) << s.name;
            EXPECT_EQ(edge, s.edges[s.indices[0]].Get()) << s.name;
        } else {
            ExpectGeneralError(one, std::string("single ") + s.name);
            EXPECT_EQ(edge, kUntouched) << s.name;
        }
        EXPECT_EQ(RefCount(s.body), s.base) << s.name << ": a single edge comes without a reference";

        // Into a list that holds something already: appended after it, one reference each.
        BdfEdgeList list;
        list.AddCounted(s.edges[11].Get());
        const Outcome many = (pair->*s.all)(list);
        if (s.indices.empty()) {
            ExpectGeneralError(many, std::string("list ") + s.name);
            EXPECT_EQ(list.GetCount(), 1) << s.name;
        } else {
            EXPECT_EQ(many.code, 0) << s.name;
            ASSERT_EQ(list.GetCount(), static_cast<int>(s.indices.size()) + 1) << s.name;
            for (std::size_t i = 0; i < s.indices.size(); ++i)
                EXPECT_EQ(list.GetAt(static_cast<int>(i) + 1), s.edges[s.indices[i]].Get()) << s.name << " " << i;
        }
        EXPECT_EQ(RefCount(s.body), s.base + static_cast<ULONG>(list.GetCount())) << s.name;
        list.RemoveAll();
        EXPECT_EQ(RefCount(s.body), s.base) << s.name;
    }

    delete pair;
    EXPECT_EQ(RefCount(a.Get()), baseA);
    EXPECT_EQ(RefCount(b.Get()), baseB);
}

INSTANTIATE_TEST_SUITE_P(Cases, BdfEdgePairTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EdgePairCase>& info) { return std::string(info.param.name); });

TEST(BdfEdgePairRulesTest, SideValueNullEdgesAndResultLists)
{
    ComPtr<IBody2> a = MakeBlock();
    ASSERT_TRUE(a);
    const std::vector<ComPtr<IEdge>> edges = EdgesOf(a.Get());
    ASSERT_FALSE(edges.empty());
    const ULONG base = RefCount(a.Get());

    BdfEdgePair pair(3, 5);
    EXPECT_EQ(pair.side, 0);
    int value = 0;
    bool flag = true;
    pair.GetValue(value, flag);
    EXPECT_EQ(value, 5);
    EXPECT_FALSE(flag);

    // A null edge would reach the comparison's users as an edge; it is refused.
    ExpectGeneralError(pair.AddFirstEdge(nullptr), "null first");
    ExpectGeneralError(pair.AddSecondEdge(nullptr), "null second");
    EXPECT_EQ(pair.firstEdges.GetCount(), 0);
    EXPECT_EQ(pair.secondEdges.GetCount(), 0);

    // The kind needs a side only for an edge of one body.
    int kind = 0;
    ExpectGeneralError(pair.GetKind(kind), "no side");
    EXPECT_EQ(pair.SetSide(3).code, 0);
    EXPECT_EQ(pair.GetKind(kind).code, 0);
    EXPECT_EQ(pair.side, 3);

    // The result record's lists only point to pairs; their owner deletes them.
    {
        BdfResult result;
        auto* same = new BdfEdgePair(1, 0);
        same->AddFirstEdge(edges[0].Get());
        same->AddSecondEdge(edges[0].Get());
        result.identicalEdgePairs.Add(same);
        EXPECT_EQ(RefCount(a.Get()), base + 2);
        for (int i = 0; i < result.identicalEdgePairs.GetCount(); ++i) delete result.identicalEdgePairs.GetAt(i);
        result.identicalEdgePairs.RemoveAll();
    }
    EXPECT_EQ(RefCount(a.Get()), base);
}

}  // namespace
