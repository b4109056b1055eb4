// Face boxes, the overlap tests and the decision procedure's cases that reach them, with the
// predicates of the engine's optimiser pass.

#include <gtest/gtest.h>

#include <algorithm>

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <Bnd_Box.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include "MIL/Common/KMIL/MILVertex.h"
#include "bodydiff/facediff/FaceDiffAttributes.h"
#include "bodydiff/facediff/tests/FaceDiffBodies.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace {

namespace requestlog = platform::requestlog;

// Face boxes, overlap predicates and pair decisions are checked on small shapes with known
// coordinates, turned into MIL bodies by Track. The predicate tests fill in a FaceDiff by hand, so
// one answer can be checked apart from the rest. The decision tests build a pair with
// MakeCandidate and let Drive run all the steps, then read result, relation and keep. State
// outlives a single pair: the options are shared with the code under test, and records left on
// edges or links on faces by one pair are seen by later pairs on the same faces.
TopoDS_Shape Rectangle(double x0, double x1, double y0, double y1)
{
    // On the XOY plane u and v are x and y, so the parameter bounds are plain coordinates and the
    // face lies at z = 0.
    return BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), x0, x1, y0, y1).Face();
}

// A face of the split sheet (0 the left half, 1 the right), reversed when asked.
TopoDS_Shape SplitHalf(int which, bool reversed)
{
    TopExp_Explorer e(SplitRectangleSheet(), TopAbs_FACE);
    std::vector<TopoDS_Face> faces;
    for (; e.More(); e.Next()) faces.push_back(TopoDS::Face(e.Current()));
    auto left = [](const TopoDS_Face& f) {
        // The box may be wider than the face by its tolerance, equally on both sides, which
        // cancels in x0 + x1: the key is twice the middle x.
        Bnd_Box box;
        BRepBndLib::Add(f, box);
        double x0, y0, z0, x1, y1, z1;
        box.Get(x0, y0, z0, x1, y1, z1);
        return x0 + x1;
    };
    // Sorting by position makes the index independent of the order in which the explorer meets the
    // faces.
    std::sort(faces.begin(), faces.end(), [&](const TopoDS_Face& a, const TopoDS_Face& b) { return left(a) < left(b); });
    // A sheet with fewer faces than expected throws here instead of reading past the end.
    TopoDS_Face f = faces.at(static_cast<size_t>(which));
    // Only the orientation flag changes, not the geometry; it makes the boundary run the other
    // way, which the "same way along the edge" case depends on.
    return reversed ? TopoDS::Face(f.Reversed()) : f;
}

// The tolerance bounds the distance between corners, not each coordinate, and is inclusive, so a
// tolerance of 0 asks for identical corners.
bool BoxNear(const mil_box& box, mil_position low, mil_position high, double tol)
{
    return distance(box.low_corner(), low) <= tol && distance(box.high_corner(), high) <= tol;
}

using FaceDiffOverlapTest = FaceDiffTest;

TEST_F(FaceDiffOverlapTest, FaceBoxes)
{
    mil_box box;
    EXPECT_TRUE(ComputeFaceBox(FaceNear(Track(BoxShape()), 5, 10, 30), box));
    EXPECT_TRUE(BoxNear(box, {0, 0, 30}, {10, 20, 30}, 1e-9));
    // Only the outer loop counts.
    EXPECT_TRUE(ComputeFaceBox(FaceNear(Track(PlateWithHole()), 1, 1, 2), box));
    EXPECT_TRUE(BoxNear(box, {0, 0, 2}, {20, 20, 2}, 1e-9));
    EXPECT_TRUE(ComputeFaceBox(FaceNear(Track(PlateWithHole()), 13, 10, 1), box));
    // Points sampled on a circle can miss its extreme x and y slightly, hence the wider tolerance.
    // Radius 3 about (10, 10) gives 7 and 13.
    EXPECT_TRUE(BoxNear(box, {7, 7, 0}, {13, 13, 2}, 1e-3));
    // The calls below must fail without writing to the box, so the last good value is kept for an
    // exact comparison.
    const mil_box untouched = box;
    EXPECT_FALSE(ComputeFaceBox(Track(BRepPrimAPI_MakeSphere(3).Shape()).GetFirstFace(), box));
    EXPECT_FALSE(ComputeFaceBox(Track(BSplineSheet()).GetFirstFace(), box));  // one loop of another kind
    EXPECT_FALSE(ComputeFaceBox(MILFace(), box));
    EXPECT_TRUE(BoxNear(box, untouched.low_corner(), untouched.high_corner(), 0));
}

TEST_F(FaceDiffOverlapTest, SamplesPerCoEdgeFollowTheLength)
{
    // Sides 2.05 (20 samples each) and 1 (16 each).
    const MILFace f = Track(Rectangle(0, 2.05, 0, 1)).GetFirstFace();
    // Recording covers the ComputeFaceBox call alone; evaluations made while the body is set up
    // would spoil the exact count.
    requestlog::Clear();
    requestlog::SetRecording(true);
    mil_box box;
    EXPECT_TRUE(ComputeFaceBox(f, box));
    requestlog::SetRecording(false);
    const std::vector<std::string> names = requestlog::Names();
    // One evaluation per sample and no more: 40 for the two long sides plus 32 for the short ones,
    // 72 in total.
    EXPECT_EQ(std::count(names.begin(), names.end(), "ICoEdge::IEvaluate"), 2 * 20 + 2 * 16);
    // Each bound of the rectangle runs along a whole side, so any sample on that side gives it and
    // the tolerance can be tight.
    EXPECT_TRUE(BoxNear(box, {0, 0, 0}, {2.05, 1, 0}, 1e-12));
}

TEST_F(FaceDiffOverlapTest, OverlapTestsOnCoplanarFaces)
{
    const MILFace whole = Track(RectangleSheet()).GetFirstFace();
    const MILFace left = Track(SplitHalf(0, false)).GetFirstFace();
    const MILFace right = Track(SplitHalf(1, false)).GetFirstFace();
    const MILFace rightReversed = Track(SplitHalf(1, true)).GetFirstFace();
    const MILFace apart = Track(Rectangle(10, 14, 0, 3)).GetFirstFace();
    const MILFace beside = Track(Rectangle(4, 8, 0, 3)).GetFirstFace();
    const MILFace holed = FaceNear(Track(PlateWithHole()), 1, 1, 2);
    const MILFace holedCopy = FaceNear(Track(PlateWithHole()), 1, 1, 2);
    struct Case {
        const char* name;
        MILFace a, b;
        bool sampled;
        bool may;
        bool corners;
    };
    // A yes from MayOverlap or CornersOverlap does not prove contact: "apart" has x from 0 to 4
    // against 10 to 14 and still passes both, while SampledOverlap rejects it. The reversed right
    // half differs from its neighbour case only in the direction of the shared edge, and that
    // alone turns MayOverlap to true.
    const Case cases[] = {
        {"half inside", whole, left, true, true, true},
        {"holed copies", holed, holedCopy, true, true, true},
        {"apart", whole, apart, false, true, true},
        // Neighbours along one edge, run opposite ways: no overlap. Run the same way: maybe.
        {"neighbours", left, right, false, false, false},
        {"same way along the edge", left, rightReversed, false, true, false},
        {"side by side", whole, beside, false, false, false},
    };
    for (const Case& c : cases) {
        FaceDiff pair(c.a, c.b);
        // Nothing has driven this pair, so its kind and boxes are set by hand. Kind 0 goes with
        // planes, and the boxes must be in place before ComputeRelation.
        pair.kind = 0;
        pair.box1 = c.a.GetBox().value;
        pair.box2 = c.b.GetBox().value;
        pair.ComputeRelation();
        EXPECT_EQ(pair.SampledOverlap(), c.sampled) << c.name;
        EXPECT_EQ(pair.MayOverlap(), c.may) << c.name;
        EXPECT_EQ(pair.CornersOverlap(), c.corners) << c.name;
    }
}

TEST_F(FaceDiffOverlapTest, CommonVerticesWithTheirCoEdges)
{
    const MILFace whole = Track(RectangleSheet()).GetFirstFace();
    const MILFace beside = Track(Rectangle(4, 8, 0, 3)).GetFirstFace();
    FaceDiff pair(whole, beside);
    MILEntityList v1, v2, c1, c2;
    EXPECT_TRUE(pair.FindCommonVertices(v1, v2, c1, c2));
    // The faces span x 0 to 4 and 4 to 8 over the same y, so they share just the corners (4, 0)
    // and (4, 3). The assertion also guards the indexing below.
    ASSERT_EQ(v1.GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        // The four lists run in parallel: index i in each belongs to the same shared corner. The
        // cast is unchecked and relies on c1 and c2 holding co-edges.
        const MILCoEdge a(static_cast<ICoEdge*>(c1.GetAt(i)));
        const MILCoEdge b(static_cast<ICoEdge*>(c2.GetAt(i)));
        EXPECT_EQ(a.Face(), whole);
        EXPECT_EQ(b.Face(), beside);
        EXPECT_NEAR(MILVertex(static_cast<IVertex*>(v1.GetAt(i))).GetPoint().value.x, 4, 1e-12);
    }
}

TEST_F(FaceDiffOverlapTest, AreaRatio)
{
    const MILFace whole = Track(RectangleSheet()).GetFirstFace();
    const MILFace shifted = Track(Rectangle(2, 6, 0, 3)).GetFirstFace();  // half of each in common
    const MILFace apart = Track(Rectangle(10, 14, 0, 3)).GetFirstFace();
    struct Case {
        double ratio;
        const MILFace* other;
        bool exceeds;
    };
    // Both faces measure 4 by 3, area 12, and share 2 by 3, area 6, so the ratio is 0.5: above
    // 0.4, below 0.6. A negative minimum switches the test off. At 0 some common area is still
    // required, since the comparison is strict and "apart" shares none.
    const Case cases[] = {
        {-1, &shifted, false}, {0, &shifted, true}, {0.4, &shifted, true},
        {0.6, &shifted, false}, {0, &apart, false},
    };
    for (const Case& c : cases) {
        GetBodyDiffOptions().minCommonAreaRatio = c.ratio;
        FaceDiff pair(whole, *c.other);
        EXPECT_EQ(pair.AreaOverlapExceeds(), c.exceeds) << c.ratio;
    }
    // A face whose area cannot be measured shares no ratio of it.
    GetBodyDiffOptions().minCommonAreaRatio = 0;
    // With the minimum at 0 this pair passed in the table above, so a false answer here comes from
    // the failed area call.
    requestlog::InjectFailure("IFace2::GetArea", E_FAIL, 1);
    EXPECT_FALSE(FaceDiff(whole, shifted).AreaOverlapExceeds());
}

TEST_F(FaceDiffOverlapTest, RelationFromLoopsAndBoxes)
{
    const MILFace holed = FaceNear(Track(PlateWithHole()), 1, 1, 2);
    const MILFace plain = Track(Rectangle(0, 20, 0, 20)).GetFirstFace();
    // These boxes are made up and do not belong to the faces, so loop counts and boxes can be
    // varied separately.
    const mil_box big(mil_position(0, 0, 0), mil_position(20, 20, 2));
    const mil_box small(mil_position(1, 1, 0), mil_position(5, 5, 2));
    const mil_box aside(mil_position(30, 0, 0), mil_position(35, 5, 2));
    struct Case {
        MILFace second;
        mil_box b1, b2;
        int relation;
        int side;
    };
    // Loop counts come first: two holed faces give SameLoopCounts although their boxes nest. With
    // unequal counts the boxes decide, and nestedSide tells which one encloses the other, 1 for
    // box1 and 2 for box2. Nesting allows touching sides, as big and small both span z 0 to 2.
    const Case cases[] = {
        {holed, big, small, FaceRelation::SameLoopCounts, 0},
        {plain, big, big, FaceRelation::EqualBoxes, 0},
        {plain, big, small, FaceRelation::Nested, 1},
        {plain, small, big, FaceRelation::Nested, 2},
        {plain, big, aside, FaceRelation::Other, 0},
    };
    for (const Case& c : cases) {
        FaceDiff pair(holed, c.second);
        pair.box1 = c.b1;
        pair.box2 = c.b2;
        pair.ComputeRelation();
        EXPECT_EQ(pair.relation, c.relation);
        EXPECT_EQ(pair.nestedSide, c.side);
    }
}

TEST_F(FaceDiffOverlapTest, DecisionsWithoutASharedLoop)
{
    struct Case {
        const char* name;
        TopoDS_Shape first, second;
        double z;  // of both faces
        double ratio;
        int result;
        int relation;
        bool keep;
    };
    // The shifted rectangle shares 1.5 by 2.5, area 3.75, with the sheet's 12 and its own 10.5,
    // about 0.31 and 0.36, so a minimum of 0.1 makes the pair Modified. With -1 the same shapes
    // end up Unrelated.
    const Case cases[] = {
        {"apart", RectangleSheet(), Rectangle(10, 14, 0, 3), 0, -1, FaceDiffResult::Unrelated, FaceRelation::NoContact,
         false},
        {"side by side", RectangleSheet(), Rectangle(4, 8, 0, 3), 0, -1, FaceDiffResult::Mismatched,
         FaceRelation::SameLoopCounts, false},
        {"shifted, area shared", RectangleSheet(), Rectangle(2.5, 6, 0.5, 3.5), 0, 0.1, FaceDiffResult::Modified,
         FaceRelation::SameLoopCounts, true},
        {"shifted, area not asked", RectangleSheet(), Rectangle(2.5, 6, 0.5, 3.5), 0, -1, FaceDiffResult::Unrelated,
         FaceRelation::NoContact, false},
        {"hole against none", PlateWithHole(), BRepPrimAPI_MakeBox(20, 20, 2).Shape(), 2, -1, FaceDiffResult::Modified,
         FaceRelation::EqualBoxes, true},
    };
    for (const Case& c : cases) {
        GetBodyDiffOptions().minCommonAreaRatio = c.ratio;
        // FaceNear takes the nearest face, so the point need not lie on it, as with the rectangle
        // starting at x = 10. For the solids, z = 2 selects the top.
        const MILFace a = FaceNear(Track(c.first), 1, 1, c.z);
        const MILFace b = FaceNear(Track(c.second), 3, 1, c.z);
        Candidate cand = MakeCandidate(a, b, false);
        // Drive returns whether the surfaces match; without that the fields checked below would
        // mean nothing.
        ASSERT_TRUE(Drive(*cand.pair)) << c.name;
        EXPECT_EQ(cand.pair->result, c.result) << c.name;
        EXPECT_EQ(cand.pair->relation, c.relation) << c.name;
        EXPECT_EQ(cand.pair->keep, c.keep) << c.name;
    }
}

TEST_F(FaceDiffOverlapTest, PairedEdgesDecideWithoutALoopSearch)
{
    const MILFace whole = Track(RectangleSheet()).GetFirstFace();
    const MILFace left = Track(SplitHalf(0, false)).GetFirstFace();
    Candidate first = MakeCandidate(whole, left, false);
    ASSERT_TRUE(Drive(*first.pair));
    EXPECT_EQ(first.pair->result, FaceDiffResult::Modified);
    EXPECT_FALSE(first.pair->edgePaired);
    // Driving the first candidate left records on the edges. A new candidate on the same faces
    // finds them and sets edgePaired, and must reach the same result by that route.
    Candidate again = MakeCandidate(whole, left, false);
    ASSERT_TRUE(Drive(*again.pair));
    EXPECT_TRUE(again.pair->edgePaired);
    EXPECT_EQ(again.pair->result, FaceDiffResult::Modified);

    const MILFace top = FaceNear(Track(BoxShape()), 5, 10, 30);
    const MILFace topCopy = FaceNear(Track(BoxShape()), 5, 10, 30);
    Candidate same = MakeCandidate(top, topCopy, false);
    ASSERT_TRUE(Drive(*same.pair));
    Candidate sameAgain = MakeCandidate(top, topCopy, false);
    ASSERT_TRUE(Drive(*sameAgain.pair));
    EXPECT_TRUE(sameAgain.pair->edgePaired);
    EXPECT_EQ(sameAgain.pair->result, FaceDiffResult::Same);
}

TEST_F(FaceDiffOverlapTest, OptimiserPredicatesOverWholeBodies)
{
    const MILBody a = Track(BoxShape());
    const MILBody b = Track(BoxShape());
    const MILBody c = Track(PlateWithHole());
    std::vector<Candidate> pairs;
    for (const MILFace& f : FacesOfBody(a)) {
        // An interior point belongs to one face only, whereas a corner or edge point would be
        // equally near several faces of the other box.
        const mil_position inside = f.GetInteriorPoint().value;
        pairs.push_back(MakeCandidate(f, FaceNear(b, inside.x, inside.y, inside.z), false));
    }
    // Until the neighbours are linked, no pair has paired neighbours.
    for (Candidate& p : pairs) {
        ASSERT_TRUE(Drive(*p.pair));
        EXPECT_EQ(p.pair->result, FaceDiffResult::Same);
    }
    // With one pair linked, the faces around it carry no pair yet, so the answer must still be no.
    pairs[0].pair->LinkToFaces();
    EXPECT_FALSE(pairs[0].pair->NeighboursPaired());
    for (size_t i = 1; i < pairs.size(); ++i) pairs[i].pair->LinkToFaces();
    for (Candidate& p : pairs) {
        EXPECT_TRUE(p.pair->NeighboursPaired());
        EXPECT_FALSE(p.pair->IsAmbiguous());
        EXPECT_FALSE(p.pair->EdgeCountsDiffer());
    }
    // A neighbour's pair that failed turns the answer.
    pairs[1].pair->result = FaceDiffResult::Mismatched;
    // Each box face borders four of the other five. Which of them touch face 1 depends on the face
    // order, so the test only asks that at least one of the others notices the failure.
    EXPECT_FALSE(pairs[0].pair->NeighboursPaired() && pairs[2].pair->NeighboursPaired() &&
                 pairs[3].pair->NeighboursPaired() && pairs[4].pair->NeighboursPaired() &&
                 pairs[5].pair->NeighboursPaired());
    // The box top has 4 edges and the plate top 5, its hole adding one. This pair is never driven,
    // so the count needs no earlier step.
    FaceDiff counts(FaceNear(a, 5, 10, 30), FaceNear(c, 1, 1, 2));
    EXPECT_TRUE(counts.EdgeCountsDiffer());
}

}  // namespace
}  // namespace halvory::test
