/*
 * Checks the topology pass and the optimiser, which both edit a finished comparison record in
 * place. Each test fills a BdfResult with BdfCompareBodies, then hands that same record to
 * TopoDiffRun, TopoDiffBody or OptimiserRun and looks at which lists the pairs and unmatched faces
 * end up in. The comparison has to come first, since its leftovers are the input of the later
 * step. Faces are recognised by host pointer, and FreeResult closes each test.
 */
#include <functional>
#include <vector>

#include "bodydiff/engine/BodyDiff.h"
#include "bodydiff/engine/tests/EngineBodies.h"
#include "bodydiff/results/BdfFacepairChangeInfo.h"

namespace {

using namespace halvory::test;

// Keeps the order of the changes, so a comparison with an expected list also fixes the sequence in
// which they were recorded.
std::vector<int> ChangeKinds(const BdfFacePair* pair)
{
    std::vector<int> kinds;
    for (int i = 0; i < pair->changes.GetCount(); ++i) kinds.push_back(pair->changes.GetAt(i)->kind);
    return kinds;
}

// The shapes are given as functions, so they are built when a case runs and not while the cases
// are being registered.
struct TopologyCase {
    const char* name;
    std::function<TopoDS_Shape()> first;
    std::function<TopoDS_Shape()> second;
    bool acceptKindChange;
    // The one topology pair's faces (nearest to these points) and its changes; no pair when the
    // changes are empty.
    double at1[3];
    double at2[3];
    // Compared in order; an empty list also selects the branch that expects an unchanged record.
    std::vector<int> changes;
};

class TopologyTest : public EngineTest, public ::testing::WithParamInterface<TopologyCase> {};

TEST_P(TopologyTest, LeftOverFacesArePairedThroughTheirNeighbours)
{
    const TopologyCase& c = GetParam();
    const MILBody first = Make(c.first());
    const MILBody second = Make(c.second());
    const MILFace f = FaceNear(first, c.at1[0], c.at1[1], c.at1[2]);
    const MILFace g = FaceNear(second, c.at2[0], c.at2[1], c.at2[2]);
    BdfResult result;
    ASSERT_EQ(BdfCompareBodies(first.GetHostPtr(), second.GetHostPtr(), result, GetBodyDiffOptions()).code, 0);
    // The comparison leaves the two faces unmatched.
    ASSERT_TRUE(result.onlyInFirst.Find(f.GetHostPtr()));
    // Both faces must be unmatched here, or a pair found later would say nothing about the
    // topology pass.
    ASSERT_TRUE(result.onlyInSecond.Find(g.GetHostPtr()));
    // Counted before the run, because TopoDiffRun takes the faces it pairs out of these same
    // lists.
    const int only1 = result.onlyInFirst.GetCount(), only2 = result.onlyInSecond.GetCount();

    BdfTopoDiffControl settings(true, c.acceptKindChange);
    ASSERT_EQ(TopoDiffRun(result, settings).code, 0);
    if (c.changes.empty()) {
        EXPECT_EQ(result.topologyPairs.GetCount(), 0);
        EXPECT_EQ(result.onlyInFirst.GetCount(), only1);
        EXPECT_EQ(result.onlyInSecond.GetCount(), only2);
    } else {
        ASSERT_EQ(result.topologyPairs.GetCount(), 1);
        const BdfFacePair* pair = result.topologyPairs.GetAt(0);
        IFace2 *p = nullptr, *q = nullptr;
        ASSERT_EQ(pair->GetFace1(p).code, 0);
        ASSERT_EQ(pair->GetFace2(q).code, 0);
        EXPECT_EQ(p, f.GetHostPtr());
        EXPECT_EQ(q, g.GetHostPtr());
        EXPECT_EQ(pair->kind, 3);
        EXPECT_EQ(pair->subKind, 2);
        EXPECT_EQ(ChangeKinds(pair), c.changes);
        EXPECT_FALSE(result.onlyInFirst.Find(f.GetHostPtr()));
        EXPECT_FALSE(result.onlyInSecond.Find(g.GetHostPtr()));
        // Exactly one face has left the list; the lookups above would not notice others being
        // dropped with it.
        EXPECT_EQ(result.onlyInFirst.GetCount(), only1 - 1);
    }
    // Marks sit on the faces and edges of the bodies, not in the record, so both bodies are
    // searched for leftovers.
    ExpectNoMarks(first);
    ExpectNoMarks(second);
    EXPECT_TRUE(DefinitionsReleased(first));
    FreeResult(result);
}

// The points lie on the faces meant: a hole wall at x = 10 + 3 = 13 against 10 + 2.5 = 12.5, or
// 16.5 + 2.5 = 19 once moved. That moved hole spans x from 14 to 19 and the first one 7 to 13,
// hence no overlap. The last two cases differ only in acceptKindChange.
INSTANTIATE_TEST_SUITE_P(
    Bodies, TopologyTest,
    ::testing::Values(
        // The top faces' boxes do not overlap: the engine cannot pair them, their neighbours can.
        TopologyCase{"TopMovedUp", [] { return Block(30); }, [] { return Block(35); }, false, {5, 10, 30}, {5, 10, 35}, {3}},
        TopologyCase{"HoleOfAnotherRadius", [] { return PlateWithHoleOfRadius(3); },
                     [] { return PlateWithHoleOfRadius(2.5); }, false, {13, 10, 1}, {12.5, 10, 1}, {1}},
        // Moved as well, so far that the boxes no longer overlap: its axis moved (rotational) and
        // it is translated too, although other changes came first.
        TopologyCase{"HoleOfAnotherRadiusMovedAway", [] { return PlateWithHoleOfRadius(3); },
                     [] { return PlateWithHoleOfRadius(2.5, 16.5); }, false, {13, 10, 1}, {19, 10, 1}, {1, 2, 3}},
        TopologyCase{"PlaneBecameCylinderRefused", [] { return ProfilePrism(false); }, [] { return ProfilePrism(true); },
                     false, {5, 5, 30}, {5, 5, 32}, {}},
        TopologyCase{"PlaneBecameCylinderAccepted", [] { return ProfilePrism(false); }, [] { return ProfilePrism(true); },
                     true, {5, 5, 30}, {5, 5, 32}, {0}}),
    [](const ::testing::TestParamInfo<TopologyCase>& info) { return std::string(info.param.name); });

TEST_F(EngineTest, DisabledTopologyLeavesTheRecordAsItWas)
{
    const MILBody first = Make(Block(30)), second = Make(Block(35));
    BdfResult result;
    ASSERT_EQ(BdfCompareBodies(first.GetHostPtr(), second.GetHostPtr(), result, GetBodyDiffOptions()).code, 0);
    // The two flags get opposite values, so a copy that swapped them would fail the checks below.
    BdfTopoDiffControl settings(false, true);
    BdfTopoDiffControl control(settings);
    EXPECT_FALSE(control.enabled);
    EXPECT_TRUE(control.acceptKindChange);
    // A disabled control answers false, yet TopoDiffRun still reports code 0: being switched off
    // is not an error.
    EXPECT_FALSE(control.Run(result));
    EXPECT_EQ(TopoDiffRun(result, settings).code, 0);
    EXPECT_EQ(result.topologyPairs.GetCount(), 0);
    EXPECT_EQ(result.onlyInFirst.GetCount(), 1);
    EXPECT_EQ(result.onlyInSecond.GetCount(), 1);
    FreeResult(result);
}

TEST_F(EngineTest, TopologyOfABodyDefinesThroughItsFirstFace)
{
    const MILBody first = Make(Block(30)), second = Make(Block(35));
    BdfResult result;
    ASSERT_EQ(BdfCompareBodies(first.GetHostPtr(), second.GetHostPtr(), result, GetBodyDiffOptions()).code, 0);
    ASSERT_EQ(TopoDiffBody(first.GetHostPtr(), nullptr, result, BdfTopoDiffControl(true, false)).code, 0);
    // The tops at heights 30 and 35 are the only leftovers, so one pair empties the list.
    EXPECT_EQ(result.topologyPairs.GetCount(), 1);
    EXPECT_EQ(result.onlyInFirst.GetCount(), 0);
    FreeResult(result);
}

// A modified pair whose every neighbour is paired moves to the identical pairs; one that
// borders an unmatched face stays.
TEST_F(EngineTest, OptimiserPromotesPairsSurroundedByMatches)
{
    const MILBody first = Make(Block(30)), second = Make(Block(30));
    BdfResult result;
    ASSERT_EQ(BdfCompareBodies(first.GetHostPtr(), second.GetHostPtr(), result, GetBodyDiffOptions()).code, 0);
    ASSERT_EQ(result.identicalPairs.GetCount(), 6);
    // Take the pair of the top face as modified and the pair of the bottom face apart.
    const MILFace top = FaceNear(first, 5, 10, 30), bottom = FaceNear(first, 5, 10, 0);
    const MILFace wall = FaceNear(first, 0, 10, 15);
    BdfFacePair *topPair = nullptr, *bottomPair = nullptr, *side = nullptr;
    // All three pairs are looked up before any list is changed, so the loop never runs over a list
    // being edited.
    for (int i = 0; i < result.identicalPairs.GetCount(); ++i) {
        BdfFacePair* pair = result.identicalPairs.GetAt(i);
        if (pair->faces1.GetAt(0) == top.GetHostPtr()) topPair = pair;
        if (pair->faces1.GetAt(0) == bottom.GetHostPtr()) bottomPair = pair;
        if (pair->faces1.GetAt(0) == wall.GetHostPtr()) side = pair;
    }
    ASSERT_TRUE(topPair && bottomPair && side);
    // Remove does not delete the pair, which is used again right after. It leaves one list before
    // joining the other, so that only one list holds it.
    result.identicalPairs.Remove(topPair);
    topPair->SetKind(2);
    result.modifiedPairs.Add(topPair);
    // A side face paired as modified too: its neighbours include the bottom, made unmatched.
    result.identicalPairs.Remove(side);
    side->SetKind(2);
    result.modifiedPairs.Add(side);
    result.identicalPairs.Remove(bottomPair);
    // The faces are read out of the pair, so this must come before the delete; no list holds the
    // pair any more.
    result.onlyInFirst.AddCounted(bottomPair->faces1.GetAt(0));
    result.onlyInSecond.AddCounted(bottomPair->faces2.GetAt(0));
    delete bottomPair;

    // The top borders the four walls, all paired, and a wall in a modified pair counts as well.
    // The side wall touches the unmatched bottom and stays.
    ASSERT_EQ(OptimiserRun(result, GetBodyDiffOptions()).code, 0);
    ASSERT_EQ(result.modifiedPairs.GetCount(), 1);
    EXPECT_EQ(result.modifiedPairs.GetAt(0), side);
    EXPECT_TRUE(result.identicalPairs.Find(topPair));
    // Six pairs less the three taken out leaves 3, and the promoted top makes 4.
    EXPECT_EQ(result.identicalPairs.GetCount(), 4);
    ExpectNoMarks(first);
    ExpectNoMarks(second);
    FreeResult(result);
}

}  // namespace
