// The topology queries of faces on OCCT bodies: valid loops sorted into outer and inner, the
// co-edges, vertices and neighbours, co-edges shared with a neighbour, a cone's apex loop, the
// convexity of the outer loop and points inside faces (held against OCCT's face classifier).

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Circ.hxx>

#include "MIL/Common/KMIL/MILEntities.h"
#include "MIL/MILEntityList.h"
#include "bodydiff/recognition/tests/RecognitionFaces.h"
#include "bodydiff/recognition/tests/RecognitionState.h"
#include "platform/win/RequestLog.h"

namespace facetopology_test_file {
namespace {

using namespace halvory::test;
using halvory::com::ComPtr;
namespace requestlog = halvory::platform::requestlog;

// Builds small OCCT solids, turns each into a body with ShapeBody, picks a face by a point known
// to lie on it, and holds the face's topology answers against counts worked out from the shape.
// FacesOfBody walks the body's faces and FaceThrough chooses among them, so nearly every test
// starts from these two. Interior points take another path: ExpectInteriorPoints returns to the
// OCCT shape and lets its classifier judge them. Some tests arm failures in requestlog, which is
// state shared across calls, so a face must be picked before a failure that would disturb the
// picking is armed.
constexpr double kPiHere = 3.14159265358979;

class FaceTopologyTest : public RecognitionStateTest {
protected:
    // Two tests end with a failure still armed, so it is cleared here or it would leak into the
    // next test. Clearing comes before the base teardown so that calls made there do not hit the
    // injected failure.
    void TearDown() override
    {
        requestlog::ClearInjections();
        RecognitionStateTest::TearDown();
    }
};

std::vector<MILFace> FacesOfBody(IBody2* body)
{
    std::vector<MILFace> out;
    for (MILFace f = MILBody(body).GetFirstFace(); !f.IsNull(); f = f.GetNext()) out.push_back(f);
    return out;
}

// Returns the first face in body order whose closest point to p is within 1e-7 of p, or a null
// face when none is. A point on an edge or corner would match several faces and the body order
// would decide, so callers give points away from the edges that separate two faces.
MILFace FaceThrough(IBody2* body, const mil_position& p)
{
    for (const MILFace& f : FacesOfBody(body))
        if (distance(f.GetClosestPointOn(p).value, p) < 1e-7) return f;
    return MILFace();
}

// The cutter starts at z = -1 and is 4 high, so it reaches z = 3 and sticks out by 1 on both sides
// of the plate, which spans z = 0 to 2. No cutter face coincides with a plate face, and the hole
// goes right through. The result has seven faces: the six of the box and the wall of the hole.
TopoDS_Shape DrilledPlate()
{
    return BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(10, 10, 2).Shape(),
                           BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 5, -1), gp_Dir(0, 0, 1)), 2, 4).Shape())
        .Shape();
}

// Extrudes a polygon given in z = 0 by 1, so its bottom face lies at z = 0 and its top at z = 1.
// The points must follow the outline in order; Close adds the edge from the last point back to the
// first, which must not be repeated.
TopoDS_Shape Prism(std::initializer_list<gp_Pnt> outline)
{
    BRepBuilderAPI_MakePolygon polygon;
    for (const gp_Pnt& p : outline) polygon.Add(p);
    polygon.Close();
    return BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(polygon.Wire()).Face(), gp_Vec(0, 0, 1)).Shape();
}

// A half disc of radius 3 in z = 0 extruded by 1: its bottom and top faces have two edges.
TopoDS_Shape HalfDisc()
{
    // The arc runs from (3, 0, 0) through (0, 3, 0) to (-3, 0, 0) and the chord leads back, so the
    // two edges meet at both ends and close the wire. The disc occupies y from 0 to 3, which is
    // why (0, 1, 1) is a point on its top face.
    const TopoDS_Edge arc =
        BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(gp_Pnt(3, 0, 0), gp_Pnt(0, 3, 0), gp_Pnt(-3, 0, 0)).Value()).Edge();
    const TopoDS_Edge chord = BRepBuilderAPI_MakeEdge(gp_Pnt(-3, 0, 0), gp_Pnt(3, 0, 0)).Edge();
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakeWire(arc, chord).Wire()).Face();
    return BRepPrimAPI_MakePrism(face, gp_Vec(0, 0, 1)).Shape();
}

TEST_F(FaceTopologyTest, LoopsSortedIntoOuterAndInner)
{
    ComPtr<IBody2> plate = ShapeBody(DrilledPlate());
    // The point (1, 1) is about 5.7 from the hole's axis at (5, 5), well outside its radius of 2,
    // so it lies on the material of the top face.
    const MILFace top = FaceThrough(plate.Get(), {1, 1, 2});
    ASSERT_FALSE(top.IsNull());
    EXPECT_EQ(top.GetNumLoops().value, 2);
    EXPECT_EQ(top.GetNumOuterLoops().value, 1);
    EXPECT_EQ(top.GetNumInnerLoops().value, 1);
    MILEntityList outer, inner;
    EXPECT_EQ(top.GetOuterAndInnerLoops(&outer, &inner).value, 2);
    // The return value counts the loops handed out, not those the face has: with neither list
    // given it is 0, although the face has two loops.
    EXPECT_EQ(top.GetOuterAndInnerLoops(nullptr, nullptr).value, 0);
    const MILLoop outerLoop = top.GetOuterLoop().value;
    EXPECT_EQ(outerLoop, static_cast<ILoop2*>(outer.GetAt(0)));
    EXPECT_EQ(top.GetOuterLoopHandle(), outerLoop);
    EXPECT_EQ(top.GetFirstValidLoop(), top.GetFirstLoop());

    MILEntityList edges;
    EXPECT_EQ(top.GetOuterLoopEdges(edges).value, 4);
    MILEntityList outerCoEdges, innerCoEdges, all;
    const int sum = top.GetOuterAndInnerCoEdges(&outerCoEdges, &innerCoEdges).value;
    EXPECT_EQ(outerCoEdges.GetCount(), 4);
    // The rectangle surely has four co-edges, but the hole's circle may arrive as one edge or be
    // split, so only a lower bound is set for the inner side.
    EXPECT_GE(innerCoEdges.GetCount(), 1);
    EXPECT_EQ(sum, outerCoEdges.GetCount() + innerCoEdges.GetCount());
    EXPECT_EQ(top.GetCoEdges(all).value, sum);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(all.GetAt(i), outerCoEdges.GetAt(i)) << "outer loops first";

    MILEntityList neighbours, outerFaces, innerFaces, vertices;
    // Four side walls meet the outer loop and the wall of the hole meets the inner one, so there
    // are 5 neighbours, split 4 and 1 by the kind of loop.
    EXPECT_EQ(top.GetAdjacentFaces(neighbours).value, 5);
    EXPECT_EQ(top.GetAdjacentFacesByLoopKind(&outerFaces, &innerFaces).value, 5);
    EXPECT_EQ(outerFaces.GetCount(), 4);
    EXPECT_EQ(innerFaces.GetCount(), 1);
    top.GetVertices(vertices);
    EXPECT_GE(vertices.GetCount(), 4);
    EXPECT_LE(vertices.GetCount(), 5) << "corners, and a vertex on the hole when its circle has one";

    // A cylinder between planes: both end loops are outer.
    ComPtr<IBody2> cylinder = ShapeBody(BRepPrimAPI_MakeCylinder(2, 5).Shape());
    // The point is halfway up the side, 2.5 from either end disc, so only the curved face can
    // match.
    const MILFace side = FaceThrough(cylinder.Get(), {2, 0, 2.5});
    EXPECT_EQ(side.GetNumOuterLoops().value, 2);
    EXPECT_EQ(side.GetNumInnerLoops().value, 0);
    EXPECT_FALSE(side.GetOuterLoop().value.IsNull());
}

// Compares the top of a box with each of its other five faces: four side walls share exactly one
// edge with it, the opposite face none. The list, the single search, the index and the adjacency
// query must agree on every pair.
TEST_F(FaceTopologyTest, SharedCoEdgesWithNeighboursAndOthers)
{
    ComPtr<IBody2> box = ShapeBody(BRepPrimAPI_MakeBox(10, 10, 10).Shape());
    const MILFace top = FaceThrough(box.Get(), {5, 5, 10}), bottom = FaceThrough(box.Get(), {5, 5, 0});
    MILEntityList topCoEdges;
    top.GetCoEdges(topCoEdges);
    int neighbours = 0;
    for (const MILFace& f : FacesOfBody(box.Get())) {
        if (f == top) continue;
        MILEntityList shared;
        // True means that the loops could be walked to the end, not that something was found: the
        // opposite face also gives true, with an empty list. A null face or a broken walk gives
        // false.
        EXPECT_TRUE(top.GetCoEdgesSharedWith(f, shared));
        // Declared inside the loop so that it is null again for each face; otherwise the loop
        // found for a side wall would hide a wrong write for the opposite face.
        MILLoop loop;
        const MILCoEdge found = top.FindCoEdgeSharedWith(f, &loop);
        const int index = top.GetCoEdgeIndexSharedWith(f);
        if (f == bottom) {
            EXPECT_EQ(shared.GetCount(), 0);
            EXPECT_TRUE(found.IsNull());
            EXPECT_TRUE(loop.IsNull()) << "written only when found";
            EXPECT_EQ(index, -1);
            EXPECT_FALSE(top.IsAdjacentTo(f));
            continue;
        }
        ++neighbours;
        ASSERT_EQ(shared.GetCount(), 1);
        EXPECT_EQ(found, static_cast<ICoEdge*>(shared.GetAt(0)));
        EXPECT_EQ(loop, top.GetOuterLoop().value);
        // Stops the test before a -1 could be used as a list position. The index counts in the
        // order of GetCoEdges, which the next check relies on.
        ASSERT_GE(index, 0);
        EXPECT_EQ(topCoEdges.GetAt(index), shared.GetAt(0));
        EXPECT_TRUE(top.IsAdjacentTo(f));
        EXPECT_EQ(top.GetCoEdgeOfEdge(found.Edge()), found);
        // Looking up the same edge from the neighbour must give the other co-edge on that edge,
        // the partner, since each of the two faces has its own.
        EXPECT_EQ(f.GetCoEdgeOfEdge(found.Edge()), found.Partner());
    }
    EXPECT_EQ(neighbours, 4);
    MILEntityList none;
    EXPECT_FALSE(top.GetCoEdgesSharedWith(MILFace(), none));
    EXPECT_TRUE(top.FindCoEdgeSharedWith(MILFace(), nullptr).IsNull());
    EXPECT_EQ(top.GetCoEdgeIndexSharedWith(MILFace()), -1);
    // The edge between the top and the wall at y = 0 does not border the bottom face, so the
    // lookup there finds nothing.
    EXPECT_TRUE(bottom.GetCoEdgeOfEdge(top.FindCoEdgeSharedWith(FaceThrough(box.Get(), {5, 0, 5}), nullptr).Edge())
                    .IsNull());

    // Walks the host breaks off end instead of going round.
    const MILFace side = FaceThrough(box.Get(), {5, 0, 5});
    // With the step to the next co-edge failing, the walk cannot come back to its start. The query
    // must then report false, so that a partial list is not taken for a complete one.
    requestlog::InjectFailure("ICoEdge::IGetNext");
    MILEntityList broken;
    EXPECT_FALSE(top.GetCoEdgesSharedWith(FaceThrough(box.Get(), {0, 5, 5}), broken));
    // The co-edge failure is removed before the plate is built and its face picked, so that the
    // next check is affected by the loop failure alone.
    requestlog::ClearInjections();
    ComPtr<IBody2> plate = ShapeBody(DrilledPlate());
    const MILFace drilled = FaceThrough(plate.Get(), {1, 1, 2});
    // Only the first loop of the drilled face can now be reached. That is enough for the outer
    // loop, while the search for a face of another body still ends with -1. The failure stays
    // armed until TearDown.
    requestlog::InjectFailure("ILoop2::IGetNext");
    EXPECT_FALSE(drilled.GetOuterLoop().value.IsNull()) << "the first loop is outer";
    EXPECT_EQ(drilled.GetCoEdgeIndexSharedWith(side), -1);
}

TEST_F(FaceTopologyTest, ConeApexLoopsAndOuterLoopConvexity)
{
    const gp_Ax2 frame(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
    // Base radius 3 at z = 0 narrowing to 0 at height 4 puts the apex at (0, 0, 4), the value
    // expected below.
    ComPtr<IBody2> cone = ShapeBody(BRepPrimAPI_MakeCone(frame, 3, 0, 4).Shape());
    MILFace coneFace;
    for (const MILFace& f : FacesOfBody(cone.Get()))
        if (f.GetSurface().SurfaceType() == 1) coneFace = f;
    ASSERT_FALSE(coneFace.IsNull());
    // Starts away from any expected answer, so a query that reports success without writing the
    // apex fails the distance check.
    mil_position apex(9, 9, 9);
    MILLoop apexLoop, baseLoop;
    const MILResult<bool> found = coneFace.GetConeApexLoops(apex, &apexLoop, &baseLoop);
    EXPECT_EQ(found.status, MIL_STATUS_OK);
    ASSERT_TRUE(found.value);
    EXPECT_LT(distance(apex, mil_position(0, 0, 4)), 1e-6);
    EXPECT_TRUE(apexLoop.IsDegenerate().value);
    EXPECT_FALSE(baseLoop.IsDegenerate().value);
    EXPECT_TRUE(coneFace.IsOuterLoopConvex());

    ComPtr<IBody2> cylinder = ShapeBody(BRepPrimAPI_MakeCylinder(2, 5).Shape());
    const MILFace side = FaceThrough(cylinder.Get(), {2, 0, 2.5});
    MILLoop untouched;
    // On a face that is no cone the outputs follow different rules: the apex is reset to the
    // origin, replacing the (0, 0, 4) left by the earlier call, while the loop is not written. The
    // base loop argument may be null.
    EXPECT_FALSE(side.GetConeApexLoops(apex, &untouched, nullptr).value);
    EXPECT_EQ(apex, mil_position()) << "the apex starts at the origin";
    EXPECT_TRUE(untouched.IsNull());

    // One case of the convexity table: the shape, a point that selects the face to ask, and the
    // expected answer. The name only labels a failure.
    struct Row {
        const char* name;
        TopoDS_Shape shape;
        mil_position on;
        bool convex;
    };
    // The L turns the wrong way at (2, 2): arriving along (-4, 0) and leaving along (0, 3) gives a
    // cross product of -12, while the corner at (6, 0) gives 6 * 2 = 12. The rows "underneath" ask
    // the bottom face, whose outward normal points the other way, so the sense of a turn has to be
    // judged relative to the face. The half disc covers a loop with only two corners, one of its
    // edges curved.
    const Row rows[] = {
        {"rectangle", BRepPrimAPI_MakeBox(4, 3, 1).Shape(), {2, 1.5, 1}, true},
        {"rectangle underneath", BRepPrimAPI_MakeBox(4, 3, 1).Shape(), {2, 1.5, 0}, true},
        {"L", Prism({gp_Pnt(0, 0, 0), gp_Pnt(6, 0, 0), gp_Pnt(6, 2, 0), gp_Pnt(2, 2, 0), gp_Pnt(2, 5, 0), gp_Pnt(0, 5, 0)}),
         {1, 1, 1}, false},
        {"L underneath",
         Prism({gp_Pnt(0, 0, 0), gp_Pnt(6, 0, 0), gp_Pnt(6, 2, 0), gp_Pnt(2, 2, 0), gp_Pnt(2, 5, 0), gp_Pnt(0, 5, 0)}),
         {1, 1, 0}, false},
        {"hexagon", Prism({gp_Pnt(2, 0, 0), gp_Pnt(1, 1.7, 0), gp_Pnt(-1, 1.7, 0), gp_Pnt(-2, 0, 0), gp_Pnt(-1, -1.7, 0), gp_Pnt(1, -1.7, 0)}),
         {0, 0, 1}, true},
        {"two edges", HalfDisc(), {0, 1, 1}, true},
    };
    for (const Row& r : rows) {
        ComPtr<IBody2> body = ShapeBody(r.shape);
        const MILFace face = FaceThrough(body.Get(), r.on);
        ASSERT_FALSE(face.IsNull()) << r.name;
        EXPECT_EQ(face.IsOuterLoopConvex(), r.convex) << r.name;
    }
}

// Every face of the shape gives a point that OCCT classifies inside the face it lies on.
void ExpectInteriorPoints(const TopoDS_Shape& shape, const std::string& name)
{
    ComPtr<IBody2> body = ShapeBody(shape);
    // An ASSERT in this helper leaves only the helper, so the calling test goes on with its next
    // shape.
    ASSERT_TRUE(body) << name;
    int faces = 0;
    for (const MILFace& face : FacesOfBody(body.Get())) {
        ++faces;
        const MILResult<mil_position> p = face.GetInteriorPoint();
        ASSERT_EQ(p.status, MIL_STATUS_OK) << name << " face " << faces;
        const gp_Pnt q(p.value.x, p.value.y, p.value.z);
        // Nothing links a face of the body to its OCCT original, so the original is found again by
        // searching the shape for what lies nearest to the point.
        BRepExtrema_DistShapeShape nearest(BRepBuilderAPI_MakeVertex(q).Vertex(), shape);
        ASSERT_TRUE(nearest.IsDone()) << name;
        EXPECT_LT(nearest.Value(), 1e-7) << name << " face " << faces;
        bool inside = false;
        // The nearest place may be reported with several supports. Edges and vertices are skipped,
        // and the classifier must say IN rather than ON, so a point on a face's boundary does not
        // pass.
        for (int s = 1; s <= nearest.NbSolution(); ++s) {
            const TopoDS_Shape support = nearest.SupportOnShape2(s);
            if (support.ShapeType() != TopAbs_FACE) continue;
            BRepClass_FaceClassifier classifier(TopoDS::Face(support), q, 1e-7);
            inside = inside || classifier.State() == TopAbs_IN;
        }
        EXPECT_TRUE(inside) << name << " face " << faces << " at " << q.X() << " " << q.Y() << " " << q.Z();
    }
    // Without this, a body with no faces would pass, because the loop above would check nothing.
    EXPECT_GT(faces, 0) << name;
}

// Reads a sample model from the OCCT data directory of the system. The result of Read is not
// examined here; a file that cannot be read leaves the shape null, and the caller tests for that.
TopoDS_Shape Model(const char* file)
{
    TopoDS_Shape shape;
    BRep_Builder builder;
    BRepTools::Read(shape, (std::string("/usr/share/opencascade/data/occ/") + file).c_str(), builder);
    return shape;
}

TEST_F(FaceTopologyTest, InteriorPointsLieInsideTheirFaces)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
    BRepFilletAPI_MakeFillet fillet(box);
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(box, TopAbs_EDGE, edges);
    // The map holds each of the box's 12 edges once, whereas an explorer would meet each twice,
    // once per adjoining face. Its indices start at 1. Rounding all edges by 1.5 leaves flat
    // squares of side 7 joined by curved strips and corner patches.
    for (int i = 1; i <= edges.Extent(); ++i) fillet.Add(1.5, TopoDS::Edge(edges(i)));
    ExpectInteriorPoints(box, "box");
    ExpectInteriorPoints(fillet.Shape(), "filleted block");
    ExpectInteriorPoints(BRepPrimAPI_MakeCylinder(2, 5).Shape(), "cylinder");
    ExpectInteriorPoints(BRepPrimAPI_MakeCone(3, 0, 4).Shape(), "cone");
    // Sphere and torus are closed surfaces whose faces have no neighbours to border on, so a point
    // cannot be derived from ordinary boundary edges alone.
    ExpectInteriorPoints(BRepPrimAPI_MakeSphere(2).Shape(), "sphere");
    ExpectInteriorPoints(BRepPrimAPI_MakeTorus(5, 1).Shape(), "torus");
    // The middle of the drilled top, (5, 5), lies in the hole, so simply taking the centre of a
    // face would fail here.
    ExpectInteriorPoints(DrilledPlate(), "drilled plate");
    ExpectInteriorPoints(HalfDisc(), "half disc");
    for (const char* file : {"CrankArm.brep", "Pump_Nut.brep", "bottle.brep"}) {
        const TopoDS_Shape model = Model(file);
        ASSERT_FALSE(model.IsNull()) << file;
        ExpectInteriorPoints(model, file);
    }
}

TEST_F(FaceTopologyTest, InteriorPointFallsBackToParameterRings)
{
    // A washer's thin ring face and a disc: the disc has one edge, so no pair of edges, and its
    // point is the centre of its parameter box (ring 0).
    const TopoDS_Shape washer = BRepAlgoAPI_Cut(BRepPrimAPI_MakeCylinder(10, 1).Shape(),
                                                BRepPrimAPI_MakeCylinder(9.9, 1).Shape())
                                    .Shape();
    // The ring is only 0.1 wide, between radii 9.9 and 10, and the centre of its outline is empty,
    // so few candidate points land on material.
    ExpectInteriorPoints(washer, "washer");
    ComPtr<IBody2> disc = ShapeBody(BRepPrimAPI_MakeCylinder(3, 1).Shape());
    const MILFace top = FaceThrough(disc.Get(), {0, 0, 1});
    double box[4];
    // The bounds come as low and high u, then low and high v, which is why entries 0 and 1 are
    // averaged for u and 2 and 3 for v below.
    ASSERT_TRUE(top.GetUVBounds(box).value);
    mil_position centre;
    mil_unit_vector normal;
    ASSERT_TRUE(top.GetSurface().EvalAtUVParam((box[0] + box[1]) / 2, (box[2] + box[3]) / 2, centre, normal).value);
    const MILResult<mil_position> p = top.GetInteriorPoint();
    EXPECT_EQ(p.status, MIL_STATUS_OK);
    EXPECT_LT(distance(p.value, centre), 1e-9);

    // A face no tested point lies on.
    requestlog::InjectFailure("IFace2::IGetClosestPointOn");
    // The face was picked before the failure was armed, because FaceThrough asks for closest
    // points too. With no candidate confirmed, the query must return an error status instead of an
    // unchecked point.
    EXPECT_EQ(top.GetInteriorPoint().status, MIL_STATUS_WRONG_KIND);
}

}  // namespace
}  // namespace facetopology_test_file
