#include <utility>
#include <vector>

#include "bodydiff/engine/BdfEngine.h"
#include "bodydiff/engine/BodyDiff.h"
#include "bodydiff/engine/tests/EngineBodies.h"
#include "bodydiff/facediff/FaceDiff.h"
#include "bodydiff/facediff/FaceDiffAttributes.h"
#include "bodydiff/results/BdfEdgePair.h"
#include "platform/host/IEntity.h"

namespace {

using namespace halvory::test;

// The progress answers of a test: stop once at the event with the value; every event is kept.
struct Script {
    int stopCode = -1;
    int stopValue = -1;
    std::vector<std::pair<int, int>> events;
    const BdfEngine* engine = nullptr;
    // Candidates made when event 111 with watchValue came (-1 until then).
    int watchValue = -1;
    int candidatesAtWatch = -1;
};
Script g_script;

int Scripted(int code, int value)
{
    g_script.events.emplace_back(code, value);
    if (code == BDIFF_BOX_CLASHING_STAGE3_CALLBACK && value == g_script.watchValue && g_script.engine)
        g_script.candidatesAtWatch = static_cast<int>(g_script.engine->candidates.size());
    return code == g_script.stopCode && value == g_script.stopValue ? 0 : 1;
}

class EngineStageTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        g_script = Script();
        BodyDiffSetProgressCallback(Scripted);
    }
    // An engine over all faces of both bodies, with the definitions made.
    std::unique_ptr<BdfEngine> Engine(const MILBody& a, const MILBody& b)
    {
        BodyDiffBegin(a.GetFirstFace().Entity().GetHostPtr(), "BodyDiff");
        std::vector<IFace2*> f1 = HostFaces(a), f2 = HostFaces(b);
        auto engine = std::make_unique<BdfEngine>(f1.data(), static_cast<int>(f1.size()), f2.data(),
                                                  static_cast<int>(f2.size()));
        g_script.engine = engine.get();
        return engine;
    }
    static bool Sent(int code)
    {
        for (const auto& [c, v] : g_script.events)
            if (c == code) return true;
        return false;
    }
};

TEST_F(EngineStageTest, StopInStageOneLeavesNoCandidatesAndTheLaterStagesRunOnNothing)
{
    const MILBody a = Make(Block(30)), b = Make(Block(30));
    g_script.stopCode = BDIFF_BOX_CLASHING_STAGE1_CALLBACK;
    g_script.stopValue = 0;
    auto engine = Engine(a, b);
    engine->Run();
    EXPECT_EQ(engine->GetPairCount(), 0);
    EXPECT_FALSE(Sent(BDIFF_NUM_BOX_CLASHING_STAGE2_CALLBACKS));
    // The interaction stage still reports, on no pairs.
    EXPECT_TRUE(Sent(BDIFF_NUM_GEOMETRY_MATCHING_FACE_PAIRS));
    engine->Cleanup();
}

TEST_F(EngineStageTest, StopInStageThreeKeepsTheCandidatesMadeBefore)
{
    const MILBody a = Make(Block(30)), b = Make(Block(30));
    g_script.watchValue = 3;
    {
        auto full = Engine(a, b);
        const int all = full->SelectCandidates();
        ASSERT_GT(g_script.candidatesAtWatch, 0);
        ASSERT_LT(g_script.candidatesAtWatch, all);
        EXPECT_TRUE(Sent(BDIFF_NUM_BOX_CLASHING_FACE_PAIRS));
    }
    const int before = g_script.candidatesAtWatch;
    g_script = Script();
    g_script.stopCode = BDIFF_BOX_CLASHING_STAGE3_CALLBACK;
    g_script.stopValue = 3;
    auto stopped = Engine(a, b);
    EXPECT_EQ(stopped->SelectCandidates(), before);
    // Neither the end of the stage nor the candidate count is reported.
    EXPECT_FALSE(Sent(BDIFF_BOX_CLASHING_STAGE3_OVER));
    EXPECT_FALSE(Sent(BDIFF_NUM_BOX_CLASHING_FACE_PAIRS));
}

TEST_F(EngineStageTest, StopAfterTheFirstInteractionKeepsOnlyThatPair)
{
    const MILBody a = Make(Block(30)), b = Make(Block(30));
    g_script.stopCode = BDIFF_NUM_FACE_PAIR_PROCESSED_FOR_INTERACTION_TYPE;
    g_script.stopValue = 1;
    auto engine = Engine(a, b);
    EXPECT_FALSE(engine->Run());
    ASSERT_EQ(engine->GetPairCount(), 1);
    EXPECT_EQ(engine->GetPair(0)->result, FaceDiffResult::Same);
    engine->Cleanup();
}

// The top faces of a plate with a hole and of the plain plate differ by one inner loop.
TEST_F(EngineStageTest, SameLoopsOnlyDropsThePairAndLinksNoEdge)
{
    const MILBody a = Make(PlateWithHoleOfRadius(3)), b = Make(BoxShapeOf(20, 20, 2));
    const MILFace top = FaceNear(a, 5, 5, 2);
    for (const bool strict : {false, true}) {
        SCOPED_TRACE(strict ? "same loops only" : "any loops");
        GetBodyDiffOptions().compareEdges = true;
        GetBodyDiffOptions().sameLoopsOnly = strict;
        auto engine = Engine(a, b);
        EXPECT_EQ(engine->Run(), !strict);
        bool topPaired = false;
        for (int i = 0; i < engine->GetPairCount(); ++i) topPaired |= engine->GetPair(i)->face1 == top;
        EXPECT_EQ(topPaired, !strict);
        // Linking gives the hole's edges records without a partner; the strict run links none.
        int unpaired = 0;
        for (const MILFace& face : FacesOfBody(a))
            for (const int status : RecordStatuses(face)) unpaired += status == 2 ? 1 : 0;
        if (strict)
            EXPECT_EQ(unpaired, 0);
        else
            EXPECT_GT(unpaired, 0);
        engine->Cleanup();
    }
}

// The candidates looked up through the grid are those of the plain double loop, in its order.
TEST_F(EngineStageTest, ClashIndexGivesTheSameCandidatesInTheSameOrder)
{
    const MILBody a = Make(PerforatedPlate(9)), b = Make(Moved(PerforatedPlate(9), 0.05, 0, 0));
    std::vector<std::pair<IFace2*, IFace2*>> found[2];
    for (const bool indexed : {false, true}) {
        auto engine = Engine(a, b);
        engine->useClashIndex = indexed;
        engine->SelectCandidates();
        for (const FaceDiff* c : engine->candidates)
            found[indexed].emplace_back(c->face1.GetHostPtr(), c->face2.GetHostPtr());
    }
    EXPECT_GT(found[0].size(), 81u);
    EXPECT_EQ(found[0], found[1]);
}

// A face split in two against the whole face: the merged pair goes to a list of the record, and
// nothing is leaked when it is made.
TEST_F(EngineStageTest, MergedSplitFacesBecomeOnePairWithTwoFacesOnASide)
{
    const MILBody a = Make(SplitRectangleSheet()), b = Make(RectangleSheet());
    GetBodyDiffOptions().mergeSplitFaces = true;
    BdfResult result;
    std::vector<IFace2*> f1 = HostFaces(a), f2 = HostFaces(b);
    BodyDiffOptions options = GetBodyDiffOptions();
    ASSERT_EQ(BdfCompareFaces(static_cast<int>(f1.size()), f1.data(), static_cast<int>(f2.size()), f2.data(), result,
                              options)
                  .code,
              0);
    int merged = 0;
    for (const BdfFacePairList* list : {&result.identicalPairs, &result.modifiedPairs})
        for (int i = 0; i < list->GetCount(); ++i)
            if (list->GetAt(i)->faces1.GetCount() == 2) {
                ++merged;
                EXPECT_EQ(list->GetAt(i)->faces2.GetCount(), 1);
            }
    EXPECT_EQ(merged, 1);
    EXPECT_EQ(result.onlyInFirst.GetCount() + result.onlyInSecond.GetCount(), 0);
    FreeResult(result);
}

// A face pair that no list of the record takes (kind 0) is deleted, not leaked; kinds 1 and 2
// go to their lists.
TEST_F(EngineStageTest, AFacePairNoListTakesIsDeleted)
{
    const MILBody a = Make(Block(30)), b = Make(Block(30));
    auto engine = Engine(a, b);
    for (const int kind : {0, 1, 2, 3}) {
        auto* pair = new BdfFacePair(kind);
        pair->AddFace1(a.GetFirstFace().GetHostPtr());
        engine->facePairs.push_back(pair);
    }
    BdfResult result;
    engine->CollectFacePairs(result);
    EXPECT_TRUE(engine->facePairs.empty());
    EXPECT_EQ(result.identicalPairs.GetCount(), 1);
    ASSERT_EQ(result.modifiedPairs.GetCount(), 1);
    EXPECT_EQ(result.modifiedPairs.GetAt(0)->subKind, 1);
    FreeResult(result);
}

// The predicates read the marks of a record: a face in two pairs, and neighbours that are all
// paired or not.
TEST_F(EngineStageTest, FacePairPredicatesReadTheMarksOfTheRecord)
{
    const MILBody a = Make(Block(30)), b = Make(Block(30));
    BdfResult result;
    ASSERT_EQ(BdfCompareBodies(a.GetHostPtr(), b.GetHostPtr(), result, GetBodyDiffOptions()).code, 0);
    ASSERT_EQ(result.identicalPairs.GetCount(), 6);
    const MILFace top = FaceNear(a, 5, 10, 30);
    const MILFace otherTop = FaceNear(b, 5, 10, 30);
    const MILFace otherBottom = FaceNear(b, 5, 10, 0);
    // A second pair of the first body's top face, with the second body's bottom face.
    auto* extra = new BdfFacePair(2);
    extra->AddFace1(top.GetHostPtr());
    extra->AddFace2(otherBottom.GetHostPtr());
    result.modifiedPairs.Add(extra);
    BodyDiffBegin(a.GetFirstFace().Entity().GetHostPtr(), "BodyDiff");
    BdfMarkResult(result);
    const BdfFacePair* topPair = nullptr;
    for (int i = 0; i < result.identicalPairs.GetCount(); ++i)
        if (result.identicalPairs.GetAt(i)->faces2.GetAt(0) == otherTop.GetHostPtr()) topPair = result.identicalPairs.GetAt(i);
    ASSERT_NE(topPair, nullptr);
    EXPECT_TRUE(extra->IsInSeveralPairs());
    EXPECT_TRUE(topPair->IsInSeveralPairs());
    EXPECT_TRUE(topPair->IsSurroundedByMatches());
    // An unmatched neighbour (an empty mark) fails the test.
    BdfFacePair* wall = nullptr;
    for (int i = 0; i < result.identicalPairs.GetCount(); ++i)
        if (result.identicalPairs.GetAt(i)->faces1.GetAt(0) == FaceNear(a, 0, 10, 15).GetHostPtr())
            wall = result.identicalPairs.GetAt(i);
    ASSERT_NE(wall, nullptr);
    EXPECT_FALSE(wall->IsInSeveralPairs());
    BdfUnmarkResult(result);
    BdfResult only;
    only.identicalPairs.Add(wall);
    only.onlyInFirst.AddCounted(top.GetHostPtr());
    BdfMarkResult(only);
    EXPECT_FALSE(wall->IsSurroundedByMatches());
    BdfUnmarkResult(only);
    only.identicalPairs.RemoveAll();
    BdfUnmarkResult(result);
    BodyDiffEnd();
    FreeResult(result);
}

// Two sheets on one plane sharing half their area: the pair stays below the ratio and comes
// apart above it.
TEST_F(EngineStageTest, CommonAreaFilterKeepsOrSplitsAChangedPair)
{
    const MILBody a = Make(RectangleSheet()), b = Make(Moved(RectangleSheet(), 2, 0, 0));
    for (const double ratio : {0.3, 0.7}) {
        SCOPED_TRACE(ratio);
        GetBodyDiffOptions().minCommonAreaRatio = ratio;
        auto engine = Engine(a, b);
        engine->Run();
        ASSERT_EQ(engine->GetPairCount(), 1);
        ASSERT_EQ(engine->GetPair(0)->result, FaceDiffResult::Modified);
        engine->FilterByCommonArea();
        EXPECT_EQ(engine->GetPairCount(), ratio < 0.5 ? 1 : 0);
        EXPECT_EQ(engine->onlyInFirst.GetCount(), ratio < 0.5 ? 0 : 1);
        EXPECT_EQ(engine->onlyInSecond.GetCount(), ratio < 0.5 ? 0 : 1);
        engine->Cleanup();
    }
}

}  // namespace
