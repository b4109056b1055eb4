// Loop and edge matching on real faces: the curve tests, single-edge, multi-edge and apex
// loops, the start-point search, overlapping edges and the pairing of the remaining edges.

#include <gtest/gtest.h>

#include <algorithm>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <gp_Elips.hxx>

#include "bodydiff/facediff/FaceDiffAttributes.h"
#include "bodydiff/facediff/tests/FaceDiffBodies.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace {

namespace requestlog = platform::requestlog;

// Measures from the point to each edge's closest point and keeps the smallest distance, the first
// edge winning a tie. Corners are therefore poor probes, since several edges meet there at
// distance 0; the box's bottom edge along x is asked for at its middle, (5, 0, 0).
MILEdge EdgeNear(const MILBody& body, double x, double y, double z)
{
    MILEntityList edges;
    body.AllEdges(edges);
    MILEdge best;
    double bestDistance = 1e300;
    for (int i = 0; i < edges.GetCount(); ++i) {
        const MILEdge e(static_cast<IEdge*>(edges.GetAt(i)));
        mil_position nearest;
        double t = 0;
        e.GetClosestPointOn(mil_position(x, y, z), nearest, t);
        const double d = distance(nearest, mil_position(x, y, z));
        if (d < bestDistance) {
            bestDistance = d;
            best = e;
        }
    }
    return best;
}

TopoDS_Shape EllipticPrism(double major, double minor)
{
    // gp_Elips raises an exception when major is smaller than minor, so the arguments can't be
    // swapped to turn the ellipse.
    const gp_Elips ellipse(gp_Ax2(gp_Pnt(0, 0, 0), gp::DZ()), major, minor);
    const TopoDS_Wire wire = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(ellipse).Edge()).Wire();
    return BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(wire).Face(), gp_Vec(0, 0, 3)).Shape();
}

// A rectangle sheet [0, 4] x [0, 3] with edges along its boundary, except the bottom edge
// running from (4, 0) to (0, 0) when reverseBottom.
TopoDS_Shape HandMadeRectangle(bool reverseBottom)
{
    BRepBuilderAPI_MakeWire wire;
    // Both variants cover the same points; only the direction of the bottom edge's curve differs.
    // The edges are added in an order where each touches the wire built so far, which MakeWire
    // needs to connect them.
    wire.Add(reverseBottom ? BRepBuilderAPI_MakeEdge(gp_Pnt(4, 0, 0), gp_Pnt(0, 0, 0)).Edge()
                           : BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(4, 0, 0)).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(4, 0, 0), gp_Pnt(4, 3, 0)).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(4, 3, 0), gp_Pnt(0, 3, 0)).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 3, 0), gp_Pnt(0, 0, 0)).Edge());
    return BRepBuilderAPI_MakeFace(wire.Wire()).Face();
}

// The rectangle [0, 4] x [0, 3] with its bottom side made of two edges meeting at (2, 0).
TopoDS_Shape RectangleWithSplitBottom()
{
    BRepBuilderAPI_MakePolygon polygon;
    for (const gp_Pnt& p : {gp_Pnt(0, 0, 0), gp_Pnt(2, 0, 0), gp_Pnt(4, 0, 0), gp_Pnt(4, 3, 0), gp_Pnt(0, 3, 0)})
        polygon.Add(p);
    // Closing adds the fifth edge, from (0, 3) back to (0, 0); the five points alone give an open
    // wire of four edges.
    polygon.Close();
    return BRepBuilderAPI_MakeFace(polygon.Wire()).Face();
}

// Picks a loop by its number of edges, outer loops before inner ones, so despite the name it also
// returns holes. On the top of PlateWithHole a count of 4 gives the outer boundary and 1 the hole;
// on a cone 0 gives the apex loop. Of several loops with the same count the first is returned, and
// a null loop when none fits.
MILLoop FirstOuterLoop(const MILFace& face, int edges)
{
    MILEntityList outer, inner;
    face.GetOuterAndInnerLoops(&outer, &inner);
    outer.Append(inner);
    for (int i = 0; i < outer.GetCount(); ++i) {
        const MILLoop loop(static_cast<ILoop2*>(outer.GetAt(i)));
        if (loop.GetNumEdges().value == edges) return loop;
    }
    return MILLoop();
}

// Lists the statuses in the order the records were attached. An edge without an attribute and one
// with an empty list both give an empty vector, so an empty result only says that no record is
// there.
std::vector<int> Statuses(const MILEdge& edge)
{
    std::vector<int> s;
    if (const EDGEDIFF_ATTRIBUTE* a = GetEdgeDiffAttrib(edge))
        for (int i = 0; i < a->items.GetCount(); ++i) s.push_back(static_cast<EdgeDiffRecord*>(a->items.GetAt(i))->status);
    return s;
}

using FaceDiffLoopsTest = FaceDiffTest;

TEST_F(FaceDiffLoopsTest, CurveTests)
{
    const MILBody box = Track(BoxShape());
    const MILEdge xEdge = EdgeNear(box, 5, 0, 0);
    struct Case {
        const char* name;
        MILEdge other;
        bool lines;
        bool circles;
    };
    // The shifted box has its edge over x in [5, 15] on the line that carries xEdge over [0, 10].
    // Starting elsewhere on the same line must still count as a match.
    const MILEdge along = EdgeNear(Track(Moved(BoxShape(), 5, 0, 0)), 10, 0, 0);
    // An offset of 0.001 has to be enough to tell two parallel lines apart, which bounds the
    // tolerance LinesMatch may use.
    const MILEdge apart = EdgeNear(Track(Moved(BoxShape(), 0, 1e-3, 0)), 5, 1e-3, 0);
    const MILEdge across = EdgeNear(box, 0, 10, 0);
    const Case lineCases[] = {
        {"same line, other root", along, true, false},
        {"parallel, apart", apart, false, false},
        {"perpendicular", across, false, false},
        {"itself", xEdge, true, false},
    };
    for (const Case& c : lineCases) {
        EXPECT_EQ(LinesMatch(xEdge, c.other), c.lines) << c.name;
        EXPECT_EQ(CirclesMatch(xEdge, c.other), c.circles) << c.name;
    }
    // The hole has radius 3 about (10, 10), so (13, 10) lies on its rim: z = 2 selects the top
    // circle and z = 0 the bottom one.
    const MILEdge hole = EdgeNear(Track(PlateWithHole()), 13, 10, 2);
    const MILEdge holeCopy = EdgeNear(Track(PlateWithHole()), 13, 10, 2);
    const MILEdge holeBottom = EdgeNear(Track(PlateWithHole()), 13, 10, 0);
    EXPECT_TRUE(CirclesMatch(hole, holeCopy));
    EXPECT_FALSE(CirclesMatch(hole, holeBottom));  // another centre
    EXPECT_FALSE(LinesMatch(hole, holeCopy));
    EXPECT_FALSE(CirclesMatch(hole, xEdge));
    const MILEdge ellipse = EdgeNear(Track(EllipticPrism(4, 2)), 4, 0, 3);
    const MILEdge ellipseCopy = EdgeNear(Track(EllipticPrism(4, 2)), 4, 0, 3);
    // The minor axis and the centre stay the same, so the refusal below rests on the major axis
    // alone, 4.01 against 4.
    const MILEdge wider = EdgeNear(Track(EllipticPrism(4.01, 2)), 4.01, 0, 3);
    EXPECT_TRUE(EllipsesMatch(ellipse, ellipseCopy));
    EXPECT_FALSE(EllipsesMatch(ellipse, wider));
    EXPECT_FALSE(EllipsesMatch(ellipse, hole));
}

TEST_F(FaceDiffLoopsTest, SingleEdgeLoops)
{
    const MILFace top = FaceNear(Track(PlateWithHole()), 1, 1, 2);
    const MILFace topCopy = FaceNear(Track(PlateWithHole()), 1, 1, 2);
    // The outer boundary of this face has four edges, so asking for one edge singles out the hole.
    const MILLoop hole = FirstOuterLoop(top, 1);
    const MILLoop holeCopy = FirstOuterLoop(topCopy, 1);
    ASSERT_FALSE(hole.IsNull());
    ASSERT_FALSE(holeCopy.IsNull());

    FaceDiffTol tolerant(top, topCopy);
    // The pair is built directly instead of through MakeCandidate, so its kind has to be set by
    // hand.
    tolerant.kind = 0;
    // The tolerant variant declines this kind of loop even for identical circles, and must leave
    // no record behind when it does.
    EXPECT_FALSE(tolerant.MatchSingleEdgeLoops(hole, holeCopy));
    EXPECT_TRUE(Statuses(hole.FirstCoEdge().Edge()).empty());

    FaceDiff pair(top, topCopy);
    pair.kind = 0;
    EXPECT_TRUE(pair.MatchSingleEdgeLoops(hole, holeCopy));
    // A match does three things at once: it returns true, attaches one record with status 0 to
    // both edges, and marks both faces as resolved.
    EXPECT_EQ(Statuses(hole.FirstCoEdge().Edge()), std::vector<int>{0});
    EXPECT_EQ(Statuses(holeCopy.FirstCoEdge().Edge()), std::vector<int>{0});
    EXPECT_TRUE(GetEdgeResolvedAttrib(top));
    EXPECT_TRUE(GetEdgeResolvedAttrib(topCopy));
    // Edges already paired with each other match without a curve being read, and nothing new
    // is recorded.
    requestlog::InjectFailure("ICurve::get_ICircleParams");
    EXPECT_TRUE(pair.MatchSingleEdgeLoops(hole, holeCopy));
    EXPECT_EQ(Statuses(hole.FirstCoEdge().Edge()).size(), 1u);
    // The injected failure must go before the next case, which does have to read the circles.
    requestlog::ClearInjections();

    // An edge paired already (with the copy) against an unpaired one: the curves decide.
    const MILFace third = FaceNear(Track(PlateWithHole()), 1, 1, 2);
    FaceDiff other(top, third);
    other.kind = 0;
    EXPECT_TRUE(other.MatchSingleEdgeLoops(hole, FirstOuterLoop(third, 1)));
    // The hole edge keeps its record from the first copy and gains one for the third plate, so an
    // edge can carry records of several pairs.
    EXPECT_EQ(Statuses(hole.FirstCoEdge().Edge()), (std::vector<int>{0, 0}));
    // Shifting by 0.001 in x moves the circle's centre to (10.001, 10) and keeps its radius, so
    // the centre alone must cause the refusal.
    const MILFace offAxis = FaceNear(Track(Moved(PlateWithHole(), 1e-3, 0, 0)), 1, 1, 2);
    FaceDiff apart(top, offAxis);
    apart.kind = 0;
    EXPECT_FALSE(apart.MatchSingleEdgeLoops(hole, FirstOuterLoop(offAxis, 1)));
}

TEST_F(FaceDiffLoopsTest, ApexLoops)
{
    // The radius shrinks from 3 at z = 0 to nothing at z = 4, so halfway up it is 1.5 and the
    // probe (1.5, 0, 2) lies on the slanted face.
    auto cone = [] { return BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(0, 0, 0), gp::DZ()), 3, 0, 4).Shape(); };
    const MILFace a = FaceNear(Track(cone()), 1.5, 0, 2);
    const MILFace b = FaceNear(Track(cone()), 1.5, 0, 2);
    const MILFace lifted = FaceNear(Track(Moved(cone(), 0, 0, 1e-3)), 1.5, 0, 2);
    const MILLoop apexA = FirstOuterLoop(a, 0);
    ASSERT_FALSE(apexA.IsNull());
    FaceDiff pair(a, b);
    pair.kind = 1;
    EXPECT_TRUE(pair.MatchDegenerateLoops(apexA, FirstOuterLoop(b, 0)));
    // Lifting the cone puts its apex at z = 4.001; apex loops have no edges to compare, and this
    // small shift must already separate them.
    EXPECT_FALSE(pair.MatchDegenerateLoops(apexA, FirstOuterLoop(lifted, 0)));
    // A cone's apex loop never starts a co-edge pair.
    MILCoEdge c1, c2;
    EXPECT_FALSE(pair.FindCoEdgePair(apexA, FirstOuterLoop(b, 1), c1, c2));
    // The search refuses outputs that are already set, so success here also shows that the failed
    // call before it left c1 and c2 null.
    EXPECT_TRUE(pair.FindCoEdgePair(FirstOuterLoop(a, 1), FirstOuterLoop(b, 1), c1, c2));
    // The whole cones are the same face.
    pair.ComputeRelation();
    // Compare follows ComputeRelation here in the same order as in the fixture's Drive.
    EXPECT_EQ(pair.Compare(), FaceDiffResult::Same);
}

TEST_F(FaceDiffLoopsTest, MultiEdgeLoopsNeedAStartPairWithBothEnds)
{
    // Both loops start at (0, 0) along the bottom.
    const MILFace whole = Track(HandMadeRectangle(false)).GetFirstFace();
    const MILFace split = Track(RectangleWithSplitBottom()).GetFirstFace();
    const MILFace copy = Track(RectangleSheet()).GetFirstFace();
    // The plain and the tolerant pair must agree on all of these results.
    for (bool tolerant : {false, true}) {
        std::unique_ptr<FaceDiff> pair = tolerant ? std::make_unique<FaceDiffTol>(whole, split)
                                                  : std::make_unique<FaceDiff>(whole, split);
        pair->kind = 0;
        // The bottom edges both leave (0, 0), but one ends at (4, 0) and the other at (2, 0), so
        // no pair shares both ends and the loops can't be walked together.
        EXPECT_FALSE(pair->MatchMultiEdgeLoops(FirstOuterLoop(whole, 4), FirstOuterLoop(split, 5)));
        // The first pair starting together at (0, 0) ends apart: found, without outputs.
        MILCoEdge c1, c2;
        EXPECT_TRUE(pair->FindCoEdgePair(FirstOuterLoop(whole, 4), FirstOuterLoop(split, 5), c1, c2));
        EXPECT_TRUE(c1.IsNull());
        EXPECT_TRUE(c2.IsNull());
        // Set outputs end the search at once.
        MILCoEdge s1 = FirstOuterLoop(whole, 4).FirstCoEdge();
        // The outputs double as input: they must be null on entry for a search to take place.
        MILCoEdge s2 = FirstOuterLoop(split, 5).FirstCoEdge();
        EXPECT_FALSE(pair->FindCoEdgePair(FirstOuterLoop(whole, 4), FirstOuterLoop(split, 5), s1, s2));
    }
    FaceDiffTol pair(whole, copy);
    pair.kind = 0;
    EXPECT_TRUE(pair.MatchMultiEdgeLoops(FirstOuterLoop(whole, 4), FirstOuterLoop(copy, 4)));
    MILEntityList edges;
    whole.GetEdges(edges);
    // The comparison is exact, so a single 0 on each edge also shows that the refused attempts
    // above left no records on this face.
    for (int i = 0; i < edges.GetCount(); ++i)
        EXPECT_EQ(Statuses(MILEdge(static_cast<IEdge*>(edges.GetAt(i)))), std::vector<int>{0});
}

TEST_F(FaceDiffLoopsTest, RemainingEdgesOfAModifiedPair)
{
    const MILFace whole = Track(HandMadeRectangle(false)).GetFirstFace();
    const MILFace reversed = Track(HandMadeRectangle(true)).GetFirstFace();
    const MILFace split = Track(RectangleWithSplitBottom()).GetFirstFace();

    FaceDiff notModified(whole, reversed);
    // The result is set by hand in place of a Compare run. With Same, RecordEdgePairs must return
    // false and attach nothing.
    notModified.result = FaceDiffResult::Same;
    EXPECT_FALSE(notModified.RecordEdgePairs());
    EXPECT_TRUE(Statuses(EdgeNear(whole.GetBody(), 2, 0, 0)).empty());

    // An edge reversed against its counterpart gets status 1, the others 0.
    FaceDiff pair(whole, reversed);
    pair.result = FaceDiffResult::Modified;
    EXPECT_TRUE(pair.RecordEdgePairs());
    EXPECT_EQ(Statuses(EdgeNear(whole.GetBody(), 2, 0, 0)), std::vector<int>{1});
    EXPECT_EQ(Statuses(EdgeNear(reversed.GetBody(), 2, 0, 0)), std::vector<int>{1});
    // These probes lie on the right, top and left sides, away from the corners where two edges
    // would be equally near.
    for (const mil_position& p : {mil_position(4, 1, 0), mil_position(2, 3, 0), mil_position(0, 1, 0)})
        EXPECT_EQ(Statuses(EdgeNear(whole.GetBody(), p.x, p.y, p.z)), std::vector<int>{0});

    // Against the split bottom: the whole bottom edge takes a record from each half, each half
    // one record.
    FaceDiff halves(FaceNear(Track(RectangleSheet()), 1, 1, 0), split);
    // A fresh sheet is used because the edges of the first rectangle already carry records from
    // the pair above, which would upset the exact lists expected below.
    halves.result = FaceDiffResult::Modified;
    EXPECT_TRUE(halves.RecordEdgePairs());
    EXPECT_EQ(Statuses(EdgeNear(halves.face1.GetBody(), 2, 0, 0)), (std::vector<int>{1, 1}));
    // The halves are probed at their middles, x = 1 and x = 3, since both of them contain (2, 0,
    // 0).
    EXPECT_EQ(Statuses(EdgeNear(split.GetBody(), 1, 0, 0)), std::vector<int>{1});
    EXPECT_EQ(Statuses(EdgeNear(split.GetBody(), 3, 0, 0)), std::vector<int>{1});
}

TEST_F(FaceDiffLoopsTest, OverlappingEdgesAndStrictTopology)
{
    const MILFace top = FaceNear(Track(BoxShape()), 5, 10, 30);
    // The shift along x separates the sides running in y by 0.001, while the sides running in x
    // stay on the lines y = 0 and y = 20 and still overlap from x = 0.001 to 10.
    const MILFace moved = FaceNear(Track(Moved(BoxShape(), 1e-3, 0, 0)), 5, 10, 30);
    for (bool strict : {false, true}) {
        // The option is shared by the whole process and is not reset here; TearDown puts the saved
        // options back.
        GetBodyDiffOptions().sameLoopsOnly = strict;
        FaceDiff pair(top, moved);
        pair.kind = 0;
        pair.ComputeRelation();
        // Declared inside the loop so that each round starts with null outputs, without which the
        // search would not run.
        MILCoEdge c1, c2;
        mil_position shared;
        EXPECT_EQ(pair.FindOverlappingEdges(c1, c2, shared), !strict);
        if (!strict) {
            EXPECT_FALSE(c1.IsNull());
            // The shared point has to lie on both edges returned, not merely near one of them.
            EXPECT_TRUE(c1.Edge().IsPointOn(shared).value);
            EXPECT_TRUE(c2.Edge().IsPointOn(shared).value);
            // Outputs set already: nothing more is searched.
            EXPECT_FALSE(pair.FindOverlappingEdgesInLoops(FirstOuterLoop(top, 4), FirstOuterLoop(moved, 4), c1, c2,
                                                          shared));
        }
    }
}

}  // namespace
}  // namespace halvory::test
