// The short forms of the face queries and the face operations on OCCT bodies: the centre of the
// parameter box, the nearest co-edge, faces around a loop, neighbours, coplanar faces and the
// extrusion of a planar face with a hole.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepGProp.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TopoDS.hxx>

#include "MIL/Common/KMIL/MILEntities.h"
#include "MIL/MILEntityList.h"
#include "MIL/tests/MilHostBodies.h"
#include "MIL/tests/MilOcctShapes.h"
#include "MIL/tests/MilRefusingFace.h"
#include "MIL/tests/MilWrapperFixture.h"

namespace milfaceoperations_test_file {
namespace {

using namespace halvory::test;
namespace requestlog = halvory::platform::requestlog;

// Each test may arm failures or answers in the request log under the name of a host request, then
// check what the wrapper returns when that request goes wrong. This fixture keeps such an
// injection from outliving its test.
class MILFaceOperationsTest : public MilWrapperTest {
protected:
    void TearDown() override
    {
        // An ASSERT that returns early skips the ClearInjections calls written in the test body,
        // so leftovers are dropped here, before the base class tears down.
        requestlog::ClearInjections();
        MilWrapperTest::TearDown();
    }
};

// Picks a face by a point on it: the first face whose closest point lies within 1e-7 of p. Choose
// p inside a face, because on a shared edge several faces match and the enumeration order decides.
// With no match the result is a null MILFace, so a wrong point shows up as failing queries rather
// than as an error here.
MILFace FaceOn(IBody2* body, const mil_position& p)
{
    for (const ComPtr<IFace2>& f : FacesOf(body)) {
        const MILFace face(f.Get());
        if (distance(face.GetClosestPointOn(p).value, p) < 1e-7) return face;
    }
    return MILFace();
}

// A 10 x 10 x 2 plate with a hole of radius 2 through its middle. The cutter runs from z = -1 to z
// = 3, one unit past both sides, so none of its end faces coincides with the plate's top or
// bottom. The result has seven faces: four sides, top, bottom and the hole's wall.
TopoDS_Shape HolePlate()
{
    return BRepAlgoAPI_Cut(OcctBox(10, 10, 2),
                           BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 5, -1), gp_Dir(0, 0, 1)), 2, 4).Shape())
        .Shape();
}

// Each row runs one query twice, first normally and then with one host request failing, and
// compares a single number each time. The numbers are chosen so that success, failure and a wrong
// output can be told apart.
TEST_F(MILFaceOperationsTest, ShortFormsAnswerTheQueryOrTheirFailureValue)
{
    ComPtr<IBody2> box = BodyOfShape(OcctBox(10, 10, 10));
    const MILFace top = FaceOn(box.Get(), {5, 5, 10}), side = FaceOn(box.Get(), {5, 0, 5});
    ComPtr<IBody2> cylinder = BodyOfShape(OcctCylinder(2, 5)), sphere = BodyOfShape(OcctSphere(3)),
                   torus = BodyOfShape(OcctTorus(5, 1));
    const MILFace tube = FaceOn(cylinder.Get(), {2, 0, 2}), ball = FaceOn(sphere.Get(), {3, 0, 0}),
                  ring = FaceOn(torus.Get(), {6, 0, 0});
    const mil_vector none;
    // One query reduced to a double: value is expected when the host answers, failure when the
    // request named by failing does not. The lambdas capture the faces by reference, so the rows
    // must not outlive them.
    struct Row {
        const char* name;
        std::function<double()> query;
        double value;
        const char* failing;
        double failure;
    };
    const std::vector<Row> rows = {
        {"SurfaceType", [&] { return double(top.SurfaceType()); }, 0, "IFace2::IGetSurface", 5},
        {"SurfaceKind kind",
         [&] {
             int kind = -1;
             bool recognised = true;
             // Adding 10 marks a false return while still showing the kind that was written. The
             // plane gives 0, and the failing case gives 10 + 5 = 15, that is false with kind 5.
             return top.SurfaceKind(kind, recognised) ? double(kind) : 10.0 + kind;
         },
         0, "IFace2::IGetSurface", 15},
        {"SurfaceParams",
         [&] {
             int kind = -1;
             bool recognised = false;
             mil_position root;
             mil_vector axis;
             double r = 0, s = 0;
             // The sign of the axis is dropped because either direction along z is accepted. An
             // absolute value cannot be -1, so -1 stands for a false return.
             return top.SurfaceParams(kind, recognised, root, axis, r, s) ? std::fabs(axis.z) : -1.0;
         },
         1, "IFace2::IGetSurface", -1},
        {"Surface", [&] { return double(!top.Surface().IsNull()); }, 1, "IFace2::IGetSurface", 0},
        {"Body", [&] { return double(top.Body() == box.Get()); }, 1, "IFace2::IGetBody", 0},
        {"SheetBody", [&] { return double(!top.SheetBody().IsNull()); }, 1, "IFace2::ICreateSheetBody", 0},
        {"FirstValidLoop", [&] { return double(!top.FirstValidLoop().IsNull()); }, 1, "IFace2::IGetFirstLoop", 0},
        {"NumEdges",
         [&] {
             MILEntityList l;
             return double(top.NumEdges(l));
         },
         4, "IFace2::GetEdges", 0},
        {"NumVertices",
         [&] {
             MILEntityList l;
             return double(top.NumVertices(l));
         },
         4, "IFace2::GetEdges", 0},
        {"CoEdges", [&] { return double(top.CoEdges(nullptr)); }, 4, "IFace2::EnumLoops", 0},
        {"CoEdgesSharedWith", [&] { return double(top.CoEdgesSharedWith(side).GetCount()); }, 1, "ICoEdge::IGetNext", 0},
        {"AdjacentFacesByLoopKind",
         [&] {
             // The expected 44 holds two results: 4 as the return value in the tens and 4 entries
             // in the list in the units.
             MILEntityList all;
             return double(top.AdjacentFacesByLoopKind(all, nullptr, nullptr) * 10 + all.GetCount());
         },
         44, "IFace2::EnumLoops", 0},
        {"UVBounds",
         [&] {
             double uv[4] = {};
             // The first two values are the range of u, which is 10 wide on this 10 x 10 face.
             return top.UVBounds(uv) ? uv[1] - uv[0] : -1.0;
         },
         10, "IFace2::IGetUVBounds", -1},
        {"ConeEnds",
         [&] {
             mil_position p, q;
             double a = -1, b = -1;
             return tube.ConeEnds(p, a, q, b) ? a + b : -1.0;
         },
         4, "IBody2::GetExtremePoint", -1},
        {"SphereCaps",
         [&] {
             mil_position p, q;
             // Starting a and b at -1 keeps values left unwritten from passing as real ones. For
             // the sphere of radius 3 the caps lie at z = 3 and z = -3, hence the expected
             // difference of 6.
             double a = -1, b = -1;
             return ball.SphereCaps(mil_vector(0, 0, 1), p, a, q, b) ? p.z - q.z : -1.0;
         },
         6, "IFace2::IGetClosestPointOn", -1},
        {"TorusEnds",
         [&] {
             mil_position p, q;
             double a = -1, b = -1;
             return ring.TorusEnds(p, a, q, b) ? a + b : -1.0;
         },
         10, "IFace2::IGetClosestPointOn", -1},
        {"FaceExtreme",
         [&] {
             // The preset 9 shows that a failed query leaves the point alone: the false branch
             // returns -p.z, so the expected -9 holds only if p.z is still 9.
             mil_position p(9, 9, 9);
             return tube.FaceExtreme(mil_vector(0, 0, 1), none, none, p) ? p.z : -p.z;
         },
         5, "IBody2::GetExtremePoint", -9},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.query(), r.value) << r.name;
        // The failure is armed after the normal run and cleared before the next row, otherwise it
        // could spoil the normal run of a later row that uses the same request.
        requestlog::InjectFailure(r.failing);
        EXPECT_EQ(r.query(), r.failure) << r.name << " with " << r.failing << " failing";
        requestlog::ClearInjections();
    }
    Reported();

    // A list given to CoEdges is replaced by the co-edges.
    MILEntityList list;
    // The side face is put in first so that replacing differs from appending: appending would give
    // five entries, and the face would still be found.
    list.Add(side.GetHostPtr());
    EXPECT_EQ(top.CoEdges(&list), 4);
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_FALSE(list.Find(side.GetHostPtr()));
    // The short form must agree with the long one on a shared edge. Top and bottom of a box share
    // no edge, which gives -1 rather than an index.
    EXPECT_EQ(top.CoEdgeIndexSharedWith(side), top.GetCoEdgeIndexSharedWith(side));
    EXPECT_EQ(top.CoEdgeIndexSharedWith(FaceOn(box.Get(), {5, 5, 0})), -1);
}

// The plate's hole sits exactly at the centre of the top face's parameter box, so one face serves
// to separate evaluating the surface from testing the trimmed face, and to give two loops.
TEST_F(MILFaceOperationsTest, CentrePointsLoopsAndNearestCoEdge)
{
    ComPtr<IBody2> plate = BodyOfShape(HolePlate());
    const MILFace top = FaceOn(plate.Get(), {1, 1, 2});
    ASSERT_FALSE(top.IsNull());
    double u = -1, v = -1;
    mil_position centre;
    mil_unit_vector normal;
    // The evaluation ignores trimming: it succeeds at (5, 5, 2) although that point lies in the
    // hole. A caller that needs a point on the face has to test u and v with IsUVPointOnFace as
    // well.
    ASSERT_TRUE(top.EvalAtUVCentre(u, v, centre, normal));
    EXPECT_LT(distance(centre, mil_position(5, 5, 2)), 1e-9);
    // Only the direction of the line is checked, as the normal may point up or down.
    EXPECT_NEAR(std::fabs(normal.z), 1, 1e-12);
    EXPECT_FALSE(top.IsUVPointOnFace(u, v)) << "the centre is in the hole";
    double box[4];
    ASSERT_TRUE(top.UVBounds(box));
    // box holds the u range in 0 and 1 and the v range in 2 and 3, so this is half a unit in from
    // a corner, far from the hole of radius 2 in the middle.
    EXPECT_TRUE(top.IsUVPointOnFace(box[0] + 0.5, box[2] + 0.5));
    EXPECT_TRUE(top.IsUVPointOnFace(box[0], box[2])) << "edges count";
    requestlog::InjectFailure("ISurface::IEvaluate");
    EXPECT_FALSE(top.EvalAtUVCentre(u, v, centre, normal)) << "a centre that could not be evaluated";
    requestlog::ClearInjections();
    Reported();

    int count = -1;
    // The caller owns the array and frees it with delete[]. Its order is that of GetFirstLoop
    // followed by Next, and the count of 2 is the outer loop plus the hole.
    MILLoop* loops = top.LoopArray(count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(loops[0], top.GetFirstLoop());
    EXPECT_EQ(loops[1], top.GetFirstLoop().Next());
    delete[] loops;
    requestlog::InjectFailure("IFace2::EnumLoops");
    loops = top.LoopArray(count);
    // count still held 2 from the call before, so 0 proves that it is written on failure too. The
    // returned pointer may be passed to delete[] in this case as well.
    EXPECT_EQ(count, 0);
    delete[] loops;
    requestlog::ClearInjections();
    Reported();

    // Nearest co-edge: a clear winner, and two edges within the linear tolerance of each other
    // where the one walked first stays.
    ComPtr<IBody2> block = BodyOfShape(OcctBox(10, 10, 10));
    const MILFace roof = FaceOn(block.Get(), {5, 5, 10});
    // The point is 1 from the edge on x = 0, 3 from the one on y = 0, and 7 and 9 from the other
    // two, so the answer does not depend on the order of the walk.
    const MILCoEdge nearX0 = roof.ClosestCoEdge(mil_position(1, 3, 10));
    mil_position s, e;
    ASSERT_EQ(nearX0.Edge().GetEndPoints(s, e), 2);
    EXPECT_NEAR(s.x, 0, 1e-12);
    EXPECT_NEAR(e.x, 0, 1e-12);
    MILEntityList walk;
    roof.GetCoEdges(walk);
    // The position in the walk of whichever comes first, the edge on x = 0 or the one on y = 0. It
    // is looked up rather than assumed, since the starting edge of a loop is the host's choice.
    int firstOfTwo = -1;
    for (int i = 0; i < walk.GetCount() && firstOfTwo < 0; ++i) {
        const MILCoEdge c(static_cast<ICoEdge*>(walk.GetAt(i)));
        c.Edge().GetEndPoints(s, e);
        if ((std::fabs(s.x) < 1e-12 && std::fabs(e.x) < 1e-12) || (std::fabs(s.y) < 1e-12 && std::fabs(e.y) < 1e-12))
            firstOfTwo = i;
    }
    ASSERT_GE(firstOfTwo, 0);
    // Each point is 1 from one of the two edges and 1.00005 from the other, and the second point
    // swaps them. The same co-edge must win both times, so in one of the two cases the winner is
    // the edge farther away by 0.00005: a later edge has to be nearer by more than the tolerance
    // to replace an earlier one.
    for (const mil_position& p : {mil_position(1, 1.00005, 10), mil_position(1.00005, 1, 10)})
        EXPECT_EQ(roof.ClosestCoEdge(p), static_cast<ICoEdge*>(walk.GetAt(firstOfTwo)));
}

TEST_F(MILFaceOperationsTest, NeighboursAroundLoopsAndCoplanarFaces)
{
    ComPtr<IBody2> block = BodyOfShape(OcctBox(10, 10, 10));
    const MILFace top = FaceOn(block.Get(), {5, 5, 10}), bottom = FaceOn(block.Get(), {5, 5, 0}),
                  side = FaceOn(block.Get(), {5, 0, 5});
    // Both ways of walking give the same four sides on a plain box, because the three faces at a
    // top corner are the top itself and two sides. The face asked is left out of its own result.
    for (bool viaVertices : {false, true}) {
        MILEntityList around;
        EXPECT_EQ(top.FacesAroundLoop(top.GetOuterLoop().value, around, viaVertices), 4) << viaVertices;
        EXPECT_FALSE(around.Find(top.GetHostPtr()));
        EXPECT_FALSE(around.Find(bottom.GetHostPtr()));
        EXPECT_TRUE(top.IsNeighbour(side, viaVertices));
        EXPECT_FALSE(top.IsNeighbour(bottom, viaVertices));
    }
    MILEntityList kept;
    // The list is filled beforehand to show what happens to old entries. With a null loop the
    // answer is 1, the entry already there, so the return value is the length of the list and not
    // the number added. A null face answers 0.
    kept.Add(bottom.GetHostPtr());
    EXPECT_EQ(top.FacesAroundLoop(MILLoop(), kept, true), 1);
    EXPECT_EQ(MILFace().FacesAroundLoop(top.GetOuterLoop().value, kept, true), 0);

    // A face that touches the top loop only at a corner: a small block standing on the corner.
    ComPtr<IBody2> corner = BodyOfShape(
        BRepAlgoAPI_Fuse(OcctBox(10, 10, 10), BRepPrimAPI_MakeBox(gp_Pnt(10, 10, 0), gp_Pnt(12, 12, 10)).Shape()).Shape());
    const MILFace roof = FaceOn(corner.Get(), {5, 5, 10});
    ASSERT_FALSE(roof.IsNull());
    MILEntityList byEdges, byVertices;
    const int edgeCount = roof.FacesAroundLoop(roof.GetOuterLoop().value, byEdges, false);
    const int vertexCount = roof.FacesAroundLoop(roof.GetOuterLoop().value, byVertices, true);
    // Only the edges' own start vertices are visited, so the corner counts when an edge of the
    // loop starts there.
    EXPECT_GE(vertexCount, edgeCount);
    const MILFace small = FaceOn(corner.Get(), {11, 11, 10});
    ASSERT_FALSE(small.IsNull());
    EXPECT_FALSE(byEdges.Find(small.GetHostPtr()));
    // Works out from the loop whether the corner can be found. GetEndPoints follows the edge's own
    // direction, not that of the loop, so both edges meeting at the corner may end there, and then
    // the vertex walk does not visit it.
    bool startsAtCorner = false;
    MILEntityList loopCoEdges;
    roof.GetOuterLoop().value.GetCoEdges(loopCoEdges);
    for (int i = 0; i < loopCoEdges.GetCount(); ++i) {
        mil_position s, e;
        MILCoEdge(static_cast<ICoEdge*>(loopCoEdges.GetAt(i))).Edge().GetEndPoints(s, e);
        startsAtCorner = startsAtCorner || same_point(s, mil_position(10, 10, 10));
    }
    EXPECT_EQ(byVertices.Find(small.GetHostPtr()), startsAtCorner);
    // This expectation is fixed, whatever startsAtCorner turned out to be, unlike the one for the
    // list above.
    EXPECT_TRUE(roof.IsNeighbour(small, true));
    EXPECT_FALSE(roof.IsNeighbour(small, false));

    // Coplanar: the slab's top and bottom are parallel but apart; split tops are coplanar, and so
    // are faces of two bodies that face each other on the same plane.
    EXPECT_FALSE(top.IsCoplanarWith(bottom));
    EXPECT_FALSE(top.IsCoplanarWith(side));
    EXPECT_TRUE(top.IsCoplanarWith(top));
    EXPECT_TRUE(roof.IsCoplanarWith(small));
    ComPtr<IBody2> above = BodyOfShape(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 10), gp_Pnt(10, 10, 20)).Shape());
    // The lower face of the upper block looks down while top looks up, so opposite normals on one
    // plane still count as coplanar.
    EXPECT_TRUE(top.IsCoplanarWith(FaceOn(above.Get(), {5, 5, 10})));
    ComPtr<IBody2> cylinder = BodyOfShape(OcctCylinder(2, 5));
    // A curved face and a null face answer false instead of failing.
    EXPECT_FALSE(top.IsCoplanarWith(FaceOn(cylinder.Get(), {2, 0, 2})));
    EXPECT_FALSE(top.IsCoplanarWith(MILFace()));
}

// Compares the extruded body with OCCT's prism of the same face by volume, then checks the length
// rule and the inputs that are refused.
TEST_F(MILFaceOperationsTest, ExtrudedFaceKeepsItsHole)
{
    const TopoDS_Shape plateShape = HolePlate();
    ComPtr<IBody2> plate = BodyOfShape(plateShape);
    const MILFace top = FaceOn(plate.Get(), {1, 1, 2});
    ASSERT_FALSE(top.IsNull());
    MILBody body;
    ASSERT_TRUE(top.ExtrudeFace(mil_vector(0, 0, 1), 3, body));
    ASSERT_FALSE(body.IsNull());
    // OCCT's prism of the same face.
    GProp_GProps props;
    BRepGProp::VolumeProperties(
        BRepPrimAPI_MakePrism(TopoDS::Face(NearestFace(plateShape, 1, 1, 2)), gp_Vec(0, 0, 3)).Shape(), props);
    // The tolerance scales with the volume, which is about 262.3 here. The next check ties OCCT's
    // own figure to the formula, so the two results cannot agree on a prism that lost its hole.
    EXPECT_NEAR(VolumeOf(body.GetHostPtr()), props.Mass(), 1e-9 * props.Mass());
    EXPECT_NEAR(props.Mass(), (100 - 4 * M_PI) * 3, 1e-6);
    // The hole runs through: the axis of the hole is outside the new body.
    const MILFace wall = FaceOn(body.GetHostPtr(), {5, 7, 3.5});
    EXPECT_FALSE(wall.IsNull()) << "the hole's wall in the extruded body";

    ComPtr<IBody2> block = BodyOfShape(OcctBox(4, 3, 2));
    const MILFace roof = FaceOn(block.Get(), {2, 1.5, 2});
    // The distance multiplies the vector as given, without making it a unit vector: 2 x 1.5 = 3
    // high, so the volume is 4 x 3 x 3 = 36. The body from the first extrusion is replaced.
    ASSERT_TRUE(roof.ExtrudeFace(mil_vector(0, 0, 2), 1.5, body)) << "only an outer loop";
    EXPECT_NEAR(VolumeOf(body.GetHostPtr()), 4 * 3 * 3, 1e-9);

    // One body goes through the refused cases in turn. It is checked for null after the first, a
    // curved face; a zero direction, a null face and a failing loop request follow.
    MILBody untouched;
    ComPtr<IBody2> cylinder = BodyOfShape(OcctCylinder(2, 5));
    EXPECT_FALSE(FaceOn(cylinder.Get(), {2, 0, 2}).ExtrudeFace(mil_vector(0, 0, 1), 1, untouched));
    EXPECT_TRUE(untouched.IsNull());
    EXPECT_FALSE(roof.ExtrudeFace(mil_vector(0, 0, 0), 1, untouched));
    EXPECT_FALSE(MILFace().ExtrudeFace(mil_vector(0, 0, 1), 1, untouched));
    requestlog::InjectFailure("IFace2::EnumLoops");
    EXPECT_FALSE(roof.ExtrudeFace(mil_vector(0, 0, 1), 1, untouched)) << "no loop";
    requestlog::ClearInjections();
    Reported();
}

// OCCT's B-spline form of a face's surface over the face's parameter box (the B-spline of a
// B-spline face as it is), made non-periodic as the host answers every B-spline.
Handle(Geom_BSplineSurface) OcctBSplineOfFace(const TopoDS_Face& face)
{
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    Handle(Geom_BSplineSurface) b = Handle(Geom_BSplineSurface)::DownCast(surface);
    // The cast gives null for a surface that is not a B-spline. A plane is unbounded and cannot be
    // converted as it stands, so the surface is first trimmed to the face's parameter box.
    if (b.IsNull()) {
        double u0, u1, v0, v1;
        BRepTools::UVBounds(face, u0, u1, v0, v1);
        b = GeomConvert::SurfaceToBSplineSurface(new Geom_RectangularTrimmedSurface(surface, u0, u1, v0, v1));
    }
    // The calls below change the surface in place. Without the copy, a B-spline taken straight
    // from the face could be altered inside the shape that the test compares against.
    b = Handle(Geom_BSplineSurface)::DownCast(b->Copy());
    // Dropping periodicity changes the numbers of poles and knots, so it has to come before any
    // count is read.
    if (b->IsUPeriodic()) b->SetUNotPeriodic();
    if (b->IsVPeriodic()) b->SetVNotPeriodic();
    return b;
}

// OCCT's conversion serves as the reference for the copied arrays, and the copied arrays then
// serve as the reference for the packed data. The shapes cover surfaces with and without weights.
TEST_F(MILFaceOperationsTest, BSplineDataOfFacesMatchesOcctsConversion)
{
    struct Case {
        const char* name;
        TopoDS_Shape shape;
        gp_Pnt near;
        // 3 for points without weights, 4 when each point carries a weight as well.
        int dimension;
    };
    const TopoDS_Shape sheet = OcctBSplineSheet();
    // The point is evaluated on the sheet rather than typed in, since FaceOn accepts only points
    // within 1e-7 of a face. The rough position is enough for NearestFace.
    const gp_Pnt onSheet = BRep_Tool::Surface(NearestFace(sheet, 1, 1, 0.5))->Value(0.4, 0.6);
    const Case cases[] = {
        {"plane", OcctBox(4, 3, 2), gp_Pnt(2, 1.5, 2), 3},
        {"cylinder", OcctCylinder(2, 5), gp_Pnt(2, 0, 2), 4},
        {"cone", OcctCone(3, 1, 4), gp_Pnt(2, 0, 2), 4},
        {"sphere", OcctSphere(2), gp_Pnt(0, 0, 2), 4},
        {"B-spline", sheet, onSheet, 3},
    };
    for (const Case& c : cases) {
        ComPtr<IBody2> body = BodyOfShape(c.shape);
        const TopoDS_Face occtFace = NearestFace(c.shape, c.near.X(), c.near.Y(), c.near.Z());
        const MILFace face = FaceOn(body.Get(), mil_position(c.near.X(), c.near.Y(), c.near.Z()));
        ASSERT_FALSE(face.IsNull()) << c.name;
        const Handle(Geom_BSplineSurface) b = OcctBSplineOfFace(occtFace);
        // The periodic flags start at -1 so that the 0 expected below must have been written by
        // the call.
        int uo = 0, vo = 0, nu = 0, nv = 0, up = -1, vp = -1, dim = 0;
        double *uk = nullptr, *vk = nullptr, *w = nullptr;
        mil_position* pts = nullptr;
        ASSERT_TRUE(face.GetBSurfParamsInFace(uo, vo, nu, nv, up, vp, dim, uk, vk, pts, w)) << c.name;
        // The caller owns the four arrays. They are handed to unique_ptr at once, because each
        // ASSERT below can leave the function early.
        const std::unique_ptr<double[]> ownU(uk), ownV(vk), ownW(w);
        const std::unique_ptr<mil_position[]> ownPoints(pts);
        EXPECT_EQ(dim, c.dimension) << c.name;
        EXPECT_EQ(w != nullptr, dim == 4) << c.name;
        EXPECT_EQ(up, 0) << c.name;
        EXPECT_EQ(vp, 0) << c.name;
        // These counts must match before going on, since they bound the loops and the OCCT arrays
        // below.
        ASSERT_EQ(uo, b->UDegree() + 1) << c.name;
        ASSERT_EQ(vo, b->VDegree() + 1) << c.name;
        ASSERT_EQ(nu, b->NbUPoles()) << c.name;
        ASSERT_EQ(nv, b->NbVPoles()) << c.name;
        // A full knot sequence has as many entries as poles plus order, with repeated knots
        // written out: 2 poles of order 2 need 4. OCCT arrays start at 1, hence the i + 1 and j +
        // 1 below.
        TColStd_Array1OfReal uKnots(1, nu + uo), vKnots(1, nv + vo);
        b->UKnotSequence(uKnots);
        b->VKnotSequence(vKnots);
        double worst = 0;
        for (int i = 0; i < nu + uo; ++i) worst = std::max(worst, std::fabs(uk[i] - uKnots(i + 1)));
        for (int j = 0; j < nv + vo; ++j) worst = std::max(worst, std::fabs(vk[j] - vKnots(j + 1)));
        for (int i = 0; i < nu; ++i)
            for (int j = 0; j < nv; ++j) {
                const gp_Pnt p = b->Pole(i + 1, j + 1);
                // v runs fastest: with nv = 2, the pole i = 1, j = 0 is at index 2. OCCT's Pole is
                // the plain point, not multiplied by its weight, so the host's points are expected
                // in that form too.
                const mil_position& q = pts[i * nv + j];
                worst = std::max(worst, p.Distance(gp_Pnt(q.x, q.y, q.z)));
                if (w) worst = std::max(worst, std::fabs(w[i * nv + j] - b->Weight(i + 1, j + 1)));
            }
        EXPECT_LT(worst, 1e-12) << c.name;
        // The packed data in place holds the same values as the copied arrays, to the bit.
        MDLBSurfData data;
        ASSERT_TRUE(face.GetBSurfDataInFace(data)) << c.name;
        // The arrays are compared by length next, so a wrong count has to stop the test here.
        ASSERT_TRUE(data.uOrder == uo && data.vOrder == vo && data.uCount == nu && data.vCount == nv &&
                    data.uPeriodic == up && data.vPeriodic == vp && data.dimension == dim)
            << c.name;
        ASSERT_EQ(data.uKnotCount, nu + uo) << c.name;
        ASSERT_EQ(data.vKnotCount, nv + vo) << c.name;
        EXPECT_TRUE(std::equal(uk, uk + nu + uo, data.uKnots)) << c.name;
        EXPECT_TRUE(std::equal(vk, vk + nv + vo, data.vKnots)) << c.name;
        int differing = 0;
        for (int k = 0; k < nu * nv; ++k) {
            // The packed points lie one after another with dim values each: x, y, z and, for
            // dimension 4, the weight. Point k therefore starts at k x dim.
            const double* v = data.points + static_cast<size_t>(k) * dim;
            differing += v[0] != pts[k].x || v[1] != pts[k].y || v[2] != pts[k].z || (w && v[3] != w[k]);
        }
        EXPECT_EQ(differing, 0) << c.name;
    }
}

// A data array whose header counts do not fit the size answered is refused before anything is
// allocated; a box that cannot be read, or a failing data request, gives false as well. The
// outputs keep their values and the arrays stay null.
TEST_F(MILFaceOperationsTest, BSplineDataThatCannotBeHadIsRefused)
{
    ComPtr<IBody2> body = BodyOfShape(OcctCylinder(2, 5));
    const MILFace face = FaceOn(body.Get(), {2, 0, 2});
    ASSERT_FALSE(face.IsNull());
    struct Case {
        const char* request;
        bool answer;  // an injected answer (the size) rather than a failure
        double value;
    };
    // The first three rows answer the size request with values that cannot be right for this
    // cylinder, two too small and one negative. The others make one request on the way to the data
    // fail.
    const Case cases[] = {
        {"ISurface::IGetBSurfParamsSize", true, 10},
        {"ISurface::IGetBSurfParamsSize", true, 3},
        {"ISurface::IGetBSurfParamsSize", true, -5},
        {"ISurface::IGetBSurfParamsSize", false, 0},
        {"ISurface::IGetBSurfParams", false, 0},
        {"IFace2::IGetUVBounds", false, 0},
        {"IFace2::IGetSurface", false, 0},
    };
    for (const Case& c : cases) {
        if (c.answer)
            requestlog::InjectAnswer(c.request, c.value, 1);
        else
            requestlog::InjectFailure(c.request, E_FAIL, 1);
        // The sevens are markers: a refused call that had already stored part of its results would
        // change them.
        int uo = 7, vo = 7, nu = 7, nv = 7, up = 7, vp = 7, dim = 7;
        double *uk = nullptr, *vk = nullptr, *w = nullptr;
        mil_position* pts = nullptr;
        EXPECT_FALSE(face.GetBSurfParamsInFace(uo, vo, nu, nv, up, vp, dim, uk, vk, pts, w))
            << c.request << " " << c.value;
        EXPECT_TRUE(uk == nullptr && vk == nullptr && pts == nullptr && w == nullptr) << c.request;
        EXPECT_TRUE(uo == 7 && nu == 7 && nv == 7 && dim == 7) << c.request;
        requestlog::ClearInjections();
        Reported();
        // The injection was cleared after the copying form, so it is armed again to put the
        // in-place form through the same fault.
        if (c.answer)
            requestlog::InjectAnswer(c.request, c.value, 1);
        else
            requestlog::InjectFailure(c.request, E_FAIL, 1);
        MDLBSurfData data;
        EXPECT_FALSE(face.GetBSurfDataInFace(data)) << c.request << " " << c.value;
        // A refused read must not leave pointers into data that is not there, so the pointers are
        // checked along with a count.
        EXPECT_TRUE(!data.values && !data.uKnots && !data.vKnots && !data.points && data.uCount == 0)
            << c.request;
        // A failing size request is reported under the in-place read's own name.
        if (!c.answer && std::string(c.request) == "ISurface::IGetBSurfParamsSize") {
            const std::vector<std::string> reported = Reported();
            EXPECT_TRUE(std::any_of(reported.begin(), reported.end(), [](const std::string& r) {
                return r.find("ISurface::IGetBSurfParamsSize in MDLSurface::GetBSurfDataInBox()") != std::string::npos;
            })) << (reported.empty() ? "nothing reported" : reported.front());
        }
        requestlog::ClearInjections();
    }
    Reported();
    int uo, vo, nu, nv, up, vp, dim;
    double *uk = nullptr, *vk = nullptr, *w = nullptr;
    mil_position* pts = nullptr;
    EXPECT_FALSE(MILFace().GetBSurfParamsInFace(uo, vo, nu, nv, up, vp, dim, uk, vk, pts, w));
    MDLBSurfData data;
    EXPECT_FALSE(MILFace().GetBSurfDataInFace(data));
    Reported();
}

// Builds a header value of the trim data: two 32-bit integers in the bits of one double, which is
// not to be used as a number. The cast through uint32_t matters for a negative low half: without
// it, the sign bits of -3 in TrimPack(-3, 1) would spread over the high half and destroy the 1.
double TrimPack(std::int32_t low, std::int32_t high)
{
    const std::uint64_t bits = static_cast<std::uint32_t>(low) | (static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// A face whose trim-curve array is scripted.
class ScriptedTrimFace : public MilRefusingFace {
public:
    explicit ScriptedTrimFace(std::vector<double> values) : m_values(std::move(values)) {}
    HRESULT IGetTrimCurves(VARIANT_BOOL, VARIANT* curves) override
    {
        // A new array is made for each call, because the receiver owns the VARIANT and destroys
        // the array when clearing it.
        SAFEARRAY* array = SafeArrayCreateVector(VT_R8, 0, static_cast<ULONG>(m_values.size()));
        void* data = nullptr;
        SafeArrayAccessData(array, &data);
        std::copy(m_values.begin(), m_values.end(), static_cast<double*>(data));
        SafeArrayUnaccessData(array);
        // The type has to name an array of doubles: VariantClear relies on it to free parray, and
        // readers to interpret the data.
        curves->vt = VT_ARRAY | VT_R8;
        curves->parray = array;
        return S_OK;
    }

private:
    std::vector<double> m_values;
};

// Checks the trim helpers against what the host says directly for each face of the plate, and adds
// up loops and curves to compare with a count by hand.
TEST_F(MILFaceOperationsTest, TrimDataOfRealFaces)
{
    ComPtr<IBody2> body = BodyOfShape(HolePlate());
    int faces = 0, totalLoops = 0, totalCurves = 0;
    for (const ComPtr<IFace2>& f : FacesOf(body.Get())) {
        const MILFace face(f.Get());
        ++faces;
        VARIANT host;
        VariantInit(&host);
        ASSERT_EQ(f->IGetTrimCurves(1, &host), S_OK);
        // The size must be read before VariantClear, which destroys the array.
        const long hostSize = static_cast<long>(host.parray->rgsabound[0].cElements);
        VariantClear(&host);
        double* values = nullptr;
        const int tail = face.TrimDataTail(values);
        ASSERT_NE(values, nullptr);
        // The face's sense from the host: the tail says whether the face runs against its surface.
        VARIANT_BOOL opposite = 0;
        ASSERT_EQ(f->FaceInSurfaceSense(&opposite), S_OK);
        EXPECT_EQ(tail, opposite ? 1 : 0);
        std::uint64_t bits;
        // The first value holds two integers, the number of loops in the low half and the number
        // of curves in the high half. memcpy reads the bits without converting the double.
        std::memcpy(&bits, &values[0], sizeof bits);
        const int loops = static_cast<int>(bits & 0xffffffffu), curves = static_cast<int>(bits >> 32);
        // The modeller's boundaries: the hole's side keeps its seam (two circles and the seam
        // twice), the top and bottom their hole.
        totalLoops += loops;
        totalCurves += curves;
        delete[] values;
        values = nullptr;
        // The last value of the array states the array's own length, so it must equal the size
        // counted from the host. This call makes a second array, which is freed separately.
        EXPECT_EQ(face.TrimDataLastValue(values), hostSize);
        ASSERT_NE(values, nullptr);
        delete[] values;
        // The log scope opens after the other queries so that the count below is about
        // TouchTrimData, which must ask the host exactly once.
        requestlog::Scope scope;
        EXPECT_EQ(face.TouchTrimData(), S_OK);
        long asked = 0;
        for (const std::string& n : requestlog::Names()) asked += n == "IFace2::IGetTrimCurves";
        EXPECT_EQ(asked, 1);
    }
    EXPECT_EQ(faces, 7);
    // Four sides with one loop each, top and bottom with two each, and one for the hole's wall: 4
    // + 4 + 1.
    EXPECT_EQ(totalLoops, 9);
    // 4 sides of 4 lines, top and bottom 4 lines and the circle, the hole 2 circles and the seam twice.
    EXPECT_EQ(totalCurves, 4 * 4 + 2 * (4 + 1) + 4);
    // A failed query: 0 and nothing made.
    const MILFace face = FaceOn(body.Get(), {0, 5, 1});
    // Two failures are armed, one for each of the two queries that follow.
    requestlog::InjectFailure("IFace2::IGetTrimCurves", E_FAIL, 2);
    // A pointer that is not null and must not be followed. It shows that the failed call itself
    // sets the output to null.
    double* values = reinterpret_cast<double*>(1);
    EXPECT_EQ(face.TrimDataTail(values), 0);
    EXPECT_EQ(values, nullptr);
    values = reinterpret_cast<double*>(1);
    EXPECT_EQ(face.TrimDataLastValue(values), 0);
    EXPECT_EQ(values, nullptr);
    Reported();
    double* none = nullptr;
    EXPECT_EQ(MILFace().TrimDataTail(none), 0);
    Reported();
}

// Headers whose counts do not fit the array are refused before anything is read past it or
// allocated; a header that fits answers its tail and last values.
TEST_F(MILFaceOperationsTest, TrimDataHeadersMustFitTheArray)
{
    // One loop of one line from (0, 0) to (1, 0): order 2, dimension 2, two control points.
    const std::vector<double> curves = {TrimPack(1, 1), TrimPack(1, 1), TrimPack(2, 2), TrimPack(0, 2), 0, 0, 1, 1,
                                        0, 0, 1, 0, TrimPack(1, 0)};
    // The surface record: a bilinear patch, orders 2 and 2, 2 x 2 points of dimension 3.
    std::vector<double> surface = {TrimPack(2, 2), TrimPack(2, 2), TrimPack(0, 0), TrimPack(3, 0), 0, 0, 1, 1, 0, 0, 1, 1};
    for (int i = 0; i < 12; ++i) surface.push_back(i);
    std::vector<double> full = curves;
    full.insert(full.end(), surface.begin(), surface.end());
    // The closing length counts itself: 13 + 24 = 37 values are present, so it states 38.
    full.push_back(TrimPack(static_cast<std::int32_t>(full.size() + 1), 0));
    // The array is taken by value, so each case changes a copy and full stays intact for the next.
    auto with = [](std::vector<double> v, size_t at, double value) {
        v[at] = value;
        return v;
    };
    auto shortened = [](std::vector<double> v, size_t by) {
        v.resize(v.size() - by);
        return v;
    };
    struct Case {
        const char* name;
        std::vector<double> values;
        // The two answers are separate because TrimDataTail needs the curve part to fit, while
        // TrimDataLastValue needs the surface record too. A damaged surface record therefore gives
        // 1 and 0.
        int tail, last;  // answers; 0 means refused
    };
    // Some counts are large enough to overflow 32-bit arithmetic: 0x7fffffff points of two
    // coordinates, or 100000 x 100000 surface points. Index 3 holds the control point count in its
    // high half, and curves.size() + 1 is the second header of the surface record, with its two
    // point counts.
    const Case cases[] = {
        {"fits", full, 1, static_cast<int>(full.size())},
        {"one value", {TrimPack(0, 0)}, 0, 0},
        {"more curves than values", with(full, 0, TrimPack(1, 1000000)), 0, 0},
        {"negative loop count", with(full, 0, TrimPack(-3, 1)), 0, 0},
        {"huge control point count", with(full, 3, TrimPack(0, 0x7fffffff)), 0, 0},
        {"dimension 5", with(full, 2, TrimPack(2, 5)), 0, 0},
        {"order 0", with(full, 2, TrimPack(0, 2)), 0, 0},
        {"surface record cut short", shortened(full, 3), 1, 0},
        {"surface counts too large", with(full, curves.size() + 1, TrimPack(100000, 100000)), 1, 0},
        {"curves only", curves, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Attach takes over the reference that new created. A plain assignment would add another,
        // and the face would not be released at the end of the round.
        ComPtr<ScriptedTrimFace> scripted = ComPtr<ScriptedTrimFace>::Attach(new ScriptedTrimFace(c.values));
        const MILFace face(static_cast<IFace2*>(scripted.Get()));
        double* values = nullptr;
        EXPECT_EQ(face.TrimDataTail(values), c.tail);
        EXPECT_EQ(values != nullptr, c.tail != 0);
        if (values) {
            // Index 4 is the first knot, so the returned array keeps the layout of the host's
            // array, headers included.
            EXPECT_EQ(values[4], 0.0);
        }
        delete[] values;
        values = nullptr;
        EXPECT_EQ(face.TrimDataLastValue(values), c.last);
        EXPECT_EQ(values != nullptr, c.last != 0);
        if (values) {
            // The value before the closing length is the last surface coordinate, 11, which shows
            // that the copy reaches to the end.
            EXPECT_EQ(values[c.values.size() - 2], 11.0);
        }
        delete[] values;
        // This call succeeds for the refused headers too, as its result depends on the host's
        // answer and not on the counts inside.
        EXPECT_EQ(face.TouchTrimData(), S_OK);
    }
}

}  // namespace
}  // namespace milfaceoperations_test_file
