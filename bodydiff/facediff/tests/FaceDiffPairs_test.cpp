// Candidate pairs on real bodies driven as the engine drives them: surfaces, relation,
// decision, edge records and face links.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>

#include "bodydiff/facediff/FaceDiffAttributes.h"
#include "bodydiff/facediff/tests/FaceDiffBodies.h"

namespace halvory::test {
namespace {

// Each table row names two bodies, a point to pick a face on each, and the outcome expected once
// the pair has been driven. The test first compares Drive's answer on the surfaces and stops there
// when they do not match. Otherwise it goes on to relation, result and keep, then the records left
// on the first face's edges, and for kept pairs the links stored on both faces.
struct PairCase {
    const char* name;
    // Functions rather than shapes, so that bodies are built inside the running test and not while
    // the static table is initialised.
    std::function<TopoDS_Shape()> first;
    std::function<TopoDS_Shape()> second;
    mil_position at1;  // a point nearest the face of the first body
    mil_position at2;
    // Tolerant turns Same into Modified even for identical faces, as the two PlateHoleTop rows
    // show, while the edge records stay 0.
    bool tolerant;
    bool orientation;
    // When false, the expectations that follow are not compared and hold only fillers.
    bool surfaces;  // SurfacesMatch
    int relation;   // after Compare
    int result;
    bool keep;
    std::vector<int> statuses;  // records on the first face's edges, sorted
};

// Moving the box by 1e-3 in x slides the top within its own plane, so the surfaces match but the
// face is Modified with no edge records; the same move along z separates the planes. In the split
// rows one side of the sheet coincides with a side of the half (0), two are covered in part (1,
// 1), and the fourth has no record: three statuses for four edges.
const PairCase kPairs[] = {
    {"BoxCopyTop", BoxShape, BoxShape, {5, 10, 30}, {5, 10, 30}, false, true, true, FaceRelation::SameLoopCounts,
     FaceDiffResult::Same, true, {0, 0, 0, 0}},
    {"BoxMovedBy1e-5", BoxShape, [] { return Moved(BoxShape(), 1e-5, 1e-5, 1e-5); }, {5, 10, 30}, {5, 10, 30}, false, true,
     true, FaceRelation::SameLoopCounts, FaceDiffResult::Same, true, {0, 0, 0, 0}},
    {"BoxMovedBy1e-3AcrossTop", BoxShape, [] { return Moved(BoxShape(), 1e-3, 0, 0); }, {5, 10, 30}, {5, 10, 30}, false,
     true, true, FaceRelation::SameLoopCounts, FaceDiffResult::Modified, true, {}},
    {"BoxMovedBy1e-3AlongNormal", BoxShape, [] { return Moved(BoxShape(), 0, 0, 1e-3); }, {5, 10, 30}, {5, 10, 30}, false,
     true, false, 0, 0, false, {}},
    {"BoxMovedBy1e-3SideFace", BoxShape, [] { return Moved(BoxShape(), 1e-3, 0, 0); }, {10, 10, 15}, {10, 10, 15}, false,
     true, false, 0, 0, false, {}},
    {"PlateHoleTop", PlateWithHole, PlateWithHole, {1, 1, 2}, {1, 1, 2}, false, true, true,
     FaceRelation::SameLoopCounts, FaceDiffResult::Same, true, {0, 0, 0, 0, 0}},
    {"PlateHoleWall", PlateWithHole, PlateWithHole, {13, 10, 1}, {13, 10, 1}, false, true, true,
     FaceRelation::SameLoopCounts, FaceDiffResult::Same, true, {0, 0}},
    {"PlateHoleTopTolerant", PlateWithHole, PlateWithHole, {1, 1, 2}, {1, 1, 2}, true, true, true,
     FaceRelation::SameLoopCounts, FaceDiffResult::Modified, true, {0, 0, 0, 0, 0}},
    {"HoleAndBossOriented", PlateWithHole, BossOnPlateAxis, {13, 10, 1}, {13, 10, 4}, false, true, false, 0, 0,
     false, {}},
    {"HoleAndBossUnoriented", PlateWithHole, BossOnPlateAxis, {13, 10, 1}, {13, 10, 4}, false, false, true,
     FaceRelation::SameLoopCounts, FaceDiffResult::Modified, true, {0}},
    {"TwoSpheres", [] { return BRepPrimAPI_MakeSphere(gp_Pnt(1, 2, 3), 4).Shape(); },
     [] { return BRepPrimAPI_MakeSphere(gp_Pnt(1, 2, 3), 4).Shape(); }, {5, 2, 3}, {5, 2, 3}, false, true, true,
     FaceRelation::SameLoopCounts, FaceDiffResult::Same, true, {}},
    {"SplitFaceLeft", RectangleSheet, SplitRectangleSheet, {1, 1, 0}, {1, 1, 0}, false, true, true,
     FaceRelation::SameLoopCounts, FaceDiffResult::Modified, true, {0, 1, 1}},
    {"SplitFaceRight", RectangleSheet, SplitRectangleSheet, {3, 1, 0}, {3, 1, 0}, false, true, true,
     FaceRelation::SameLoopCounts, FaceDiffResult::Modified, true, {0, 1, 1}},
    {"BSplineCopy", BSplineSheet, BSplineSheet, {2, 1.5, 0.5}, {2, 1.5, 0.5}, false, true, true,
     FaceRelation::SameLoopCounts, FaceDiffResult::Same, true, {0, 0, 0, 0}},
    {"BSplineOffset", BSplineSheet, [] { return Moved(BSplineSheet(), 0, 0, 1e-3); }, {2, 1.5, 0.5},
     {2, 1.5, 0.5}, false, true, false, 0, 0, false, {}},
};

// FaceDiffTest already brings the gtest base class, so only the parameter interface is added;
// TestWithParam would bring in a second one.
class FaceDiffPairsTest : public FaceDiffTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(FaceDiffPairsTest, DrivenAsTheEngineDrivesIt)
{
    const PairCase& c = GetParam();
    // The option has to be set before Drive, whose surface test depends on it: hole and boss walls
    // match only when orientation is ignored.
    GetBodyDiffOptions().checkOrientation = c.orientation;
    const MILBody b1 = Track(c.first());
    const MILBody b2 = Track(c.second());
    const MILFace f1 = FaceNear(b1, c.at1.x, c.at1.y, c.at1.z);
    const MILFace f2 = FaceNear(b2, c.at2.x, c.at2.y, c.at2.z);
    ASSERT_FALSE(f1.IsNull());
    ASSERT_FALSE(f2.IsNull());
    Candidate cand = MakeCandidate(f1, f2, c.tolerant);
    const bool surfaces = Drive(*cand.pair);
    ASSERT_EQ(surfaces, c.surfaces);
    if (!surfaces) return;
    EXPECT_EQ(cand.pair->relation, c.relation);
    EXPECT_EQ(cand.pair->result, c.result);
    EXPECT_EQ(cand.pair->keep, c.keep);
    std::vector<int> statuses = RecordStatuses(f1);
    // Edge order around the face is not part of the expectation, so both sides are compared
    // sorted.
    std::sort(statuses.begin(), statuses.end());
    EXPECT_EQ(statuses, c.statuses);
    if (c.keep) {
        EXPECT_TRUE(cand.pair->LinkToFaces());
        ASSERT_NE(GetFaceDiffAttrib(f1), nullptr);
        // The bodies are new for each row, so the link sits at index 0. Both faces must refer to
        // this very pair object, not to equal ones.
        EXPECT_EQ(GetFaceDiffAttrib(f1)->At(0), cand.pair.get());
        EXPECT_EQ(GetFaceDiffAttrib(f2)->At(0), cand.pair.get());
    }
}

INSTANTIATE_TEST_SUITE_P(Bodies, FaceDiffPairsTest, ::testing::ValuesIn(kPairs),
                         [](const ::testing::TestParamInfo<PairCase>& info) {
                             std::string name = info.param.name;
                             // Hyphens are not allowed in gtest parameter names, so
                             // "BoxMovedBy1e-5" is registered as "BoxMovedBy1e_5". Names must stay
                             // unique after the replacement.
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
}  // namespace halvory::test
