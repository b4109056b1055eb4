// MILLoop on OCCT bodies (which loops count, winding round an axis, a cone loop's apex, the
// walks and the extrusion) and the convexity of edges seen from their co-edges: cube edges,
// pockets, fillets, split faces, folded sheets and sheet boundaries.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <GProp_GProps.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Cone.hxx>
#include <gp_Pln.hxx>

#include "MIL/Common/KMIL/MILEntities.h"
#include "MIL/tests/MilHostBodies.h"
#include "MIL/tests/MilOcctShapes.h"
#include "MIL/tests/MilWrapperFixture.h"

namespace milloopconvexity_test_file {
namespace {

using namespace halvory::test;
namespace requestlog = halvory::platform::requestlog;

constexpr double kHalfTurn = 3.14159265358979;

class MILLoopTest : public MilWrapperTest {};

std::vector<MILLoop> LoopsOf(const MILFace& face)
{
    MILEntityList list;
    face.GetAllLoops(list);
    std::vector<MILLoop> out;
    for (int i = 0; i < list.GetCount(); ++i) out.emplace_back(static_cast<ILoop2*>(list.GetAt(i)));
    return out;
}

// The face of the body whose surface kind (MILFace::GetSurfaceKind) is kind and whose box
// holds the point, else the first face of that kind.
MILFace FaceOfKind(IBody2* body, int kind, const mil_position* near = nullptr)
{
    MILFace found;
    for (const ComPtr<IFace2>& f : FacesOf(body)) {
        const MILFace face(f.Get());
        int k = 7;
        bool recognised = false;
        face.GetSurfaceKind(k, recognised);
        if (k != kind) continue;
        if (!near) return face;
        if (distance(face.GetClosestPointOn(*near).value, *near) < 1e-6) return face;
    }
    return found;
}

// The first face through p other than besides (a folded sheet has two faces through a point).
MILFace FaceAt(IBody2* body, const mil_position& p, const MILFace& besides = MILFace())
{
    for (const ComPtr<IFace2>& f : FacesOf(body)) {
        const MILFace face(f.Get());
        if (face != besides && distance(face.GetClosestPointOn(p).value, p) < 1e-7) return face;
    }
    return MILFace();
}

int CoEdgeEvaluations()
{
    int n = 0;
    for (const std::string& name : requestlog::Names()) n += name == "ICoEdge::IEvaluate";
    return n;
}

TEST_F(MILLoopTest, WhichLoopsCountOnConesAndCylinders)
{
    // A cone to a point: the apex loop has no co-edges, yet marks the apex.
    ComPtr<IBody2> cone = BodyOfShape(OcctCone(3, 0, 4));
    const MILFace coneFace = FaceOfKind(cone.Get(), 1);
    ASSERT_FALSE(coneFace.IsNull());
    int pointLoops = 0;
    for (const MILLoop& loop : LoopsOf(coneFace)) {
        if (!loop.FirstCoEdge().IsNull()) continue;
        ++pointLoops;
        EXPECT_EQ(loop.IsSkippable().status, MIL_STATUS_OK);
        EXPECT_FALSE(loop.IsSkippable().value);
        EXPECT_TRUE(loop.IsDegenerate().value);
        EXPECT_TRUE(loop.IsExternal().value);
        EXPECT_TRUE(loop.WindsRoundAxis().value);
        EXPECT_EQ(loop.GetNumEdges().value, 0);
        MILEntityList coedges;
        EXPECT_EQ(loop.GetCoEdges(coedges).value, 0);
        EXPECT_EQ(coedges.GetCount(), 0);
    }
    EXPECT_EQ(pointLoops, 1);

    // Both ends of a cylinder between its planes count as external, whatever the host says.
    ComPtr<IBody2> cylinder = BodyOfShape(OcctCylinder(2, 5));
    const MILFace side = FaceOfKind(cylinder.Get(), 1);
    const std::vector<MILLoop> ends = LoopsOf(side);
    ASSERT_EQ(ends.size(), 2u);
    for (const MILLoop& loop : ends) {
        EXPECT_TRUE(loop.IsExternal().value);
        EXPECT_TRUE(loop.WindsRoundAxis().value);
        EXPECT_FALSE(loop.IsDegenerate().value);
        EXPECT_FALSE(loop.IsSkippable().value);
        EXPECT_EQ(loop.GetNumEdges().value, 1);
        EXPECT_TRUE(loop.IsClosedWithin(1e-6).value);
    }

    // A round hole through the side does not run round the axis: it stays inner.
    TopoDS_Shape drilled = BRepAlgoAPI_Cut(
        OcctCylinder(5, 20), BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(-10, 0, 10), gp_Dir(1, 0, 0)), 1, 20).Shape());
    ComPtr<IBody2> body = BodyOfShape(drilled);
    const mil_position onSide(0, 5, 2);
    const MILFace wall = FaceOfKind(body.Get(), 1, &onSide);
    ASSERT_FALSE(wall.IsNull());
    int holes = 0;
    for (const MILLoop& loop : LoopsOf(wall)) {
        if (MDLLoop(loop).IsExternal().value) continue;
        const bool round = loop.WindsRoundAxis().value;
        if (round) continue;  // an end circle the host lists as inner
        ++holes;
        EXPECT_FALSE(loop.IsExternal().value);
        EXPECT_TRUE(loop.IsClosedWithin(1e-6).value);
    }
    EXPECT_EQ(holes, 2) << "the hole crosses the wall twice";
}

// A cylinder of radius 2 and height 5 whose end circles are four quarter arcs each: the prism of
// four arcs, its four side faces merged into one.
TopoDS_Shape CylinderOfQuarterArcs()
{
    BRepBuilderAPI_MakeWire wire;
    for (int q = 0; q < 4; ++q) {
        const double a0 = q * kHalfTurn / 2, a1 = (q + 1) * kHalfTurn / 2;
        wire.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(gp_Pnt(2 * std::cos(a0), 2 * std::sin(a0), 0),
                                                            gp_Pnt(2 * std::cos((a0 + a1) / 2), 2 * std::sin((a0 + a1) / 2), 0),
                                                            gp_Pnt(2 * std::cos(a1), 2 * std::sin(a1), 0))
                                             .Value())
                     .Edge());
    }
    const TopoDS_Shape prism = BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(wire.Wire()).Face(), gp_Vec(0, 0, 5)).Shape();
    ShapeUpgrade_UnifySameDomain unify(prism, false, true, false);
    unify.Build();
    return unify.Shape();
}

TEST_F(MILLoopTest, WindingSamplesTenPointsOnOneEdgeAndFourOnEach)
{
    struct Row {
        const char* name;
        TopoDS_Shape shape;
        int edges;
        int samples;
    };
    const Row rows[] = {{"one closed circle", OcctCylinder(2, 5), 1, 10},
                        {"four quarter arcs", CylinderOfQuarterArcs(), 4, 16}};
    for (const Row& r : rows) {
        ComPtr<IBody2> body = BodyOfShape(r.shape);
        const MILFace side = FaceOfKind(body.Get(), 1);
        ASSERT_FALSE(side.IsNull()) << r.name;
        const std::vector<MILLoop> loops = LoopsOf(side);
        ASSERT_EQ(loops.size(), 2u) << r.name;
        for (const MILLoop& loop : loops) {
            EXPECT_EQ(loop.GetNumEdges().value, r.edges) << r.name;
            requestlog::Clear();
            EXPECT_TRUE(loop.WindsRoundAxis().value) << r.name;
            EXPECT_EQ(CoEdgeEvaluations(), r.samples) << r.name;
            EXPECT_TRUE(loop.IsExternal().value) << r.name;
        }
    }
}

TEST_F(MILLoopTest, ConeApexOnTheNarrowSide)
{
    // Half angle 30 degrees, base radius 10; cut short at radius 4 so the apex is no vertex.
    const double h = 6 / std::tan(kHalfTurn / 6);
    const gp_Ax2 frame(gp_Pnt(1, 2, 3), gp_Dir(0, 0, 1));
    BRepPrimAPI_MakeCone maker(frame, 10, 4, h);
    // Narrowing along the frame: OCCT takes that as a negative half angle.
    const gp_Cone occt(gp_Ax3(frame), -kHalfTurn / 6, 10);
    ComPtr<IBody2> body = BodyOfShape(maker.Shape());
    const MILFace side = FaceOfKind(body.Get(), 1);
    ASSERT_FALSE(side.IsNull());
    const std::vector<MILLoop> loops = LoopsOf(side);
    ASSERT_EQ(loops.size(), 2u);
    for (const MILLoop& loop : loops) {
        mil_position apex(9, 9, 9);
        const MILResult<bool> found = loop.GetConeApex(apex);
        EXPECT_EQ(found.status, MIL_STATUS_OK);
        ASSERT_TRUE(found.value);
        const gp_Pnt expected = occt.Apex();
        EXPECT_LT(distance(apex, mil_position(expected.X(), expected.Y(), expected.Z())), 1e-6);
        EXPECT_NEAR(apex.z - 3, 10 / std::tan(kHalfTurn / 6), 1e-6) << "10 / tan 30 above the base";
    }
    // Turned upside down the apex follows.
    gp_Trsf flip;
    flip.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)), kHalfTurn);
    ComPtr<IBody2> flipped = BodyOfShape(BRepBuilderAPI_Transform(maker.Shape(), flip).Shape());
    const MILFace under = FaceOfKind(flipped.Get(), 1);
    mil_position apex;
    ASSERT_TRUE(LoopsOf(under).front().GetConeApex(apex).value);
    gp_Pnt expected = occt.Apex().Transformed(flip);
    EXPECT_LT(distance(apex, mil_position(expected.X(), expected.Y(), expected.Z())), 1e-6);

    ComPtr<IBody2> cylinder = BodyOfShape(OcctCylinder(2, 5));
    mil_position none(9, 9, 9);
    const MILResult<bool> onCylinder = LoopsOf(FaceOfKind(cylinder.Get(), 1)).front().GetConeApex(none);
    EXPECT_EQ(onCylinder.status, MIL_STATUS_OK);
    EXPECT_FALSE(onCylinder.value);
    EXPECT_FALSE(MILLoop().GetConeApex(none).value);
}

TEST_F(MILLoopTest, ExtrudedLoopHasAreaTimesDistance)
{
    // The top of an L-shaped plate, extruded upwards, against OCCT's prism of the same face.
    BRepBuilderAPI_MakePolygon outline;
    for (const gp_Pnt& p : {gp_Pnt(0, 0, 1), gp_Pnt(6, 0, 1), gp_Pnt(6, 2, 1), gp_Pnt(2, 2, 1), gp_Pnt(2, 5, 1), gp_Pnt(0, 5, 1)})
        outline.Add(p);
    outline.Close();
    const TopoDS_Face lFace = BRepBuilderAPI_MakeFace(outline.Wire()).Face();
    ComPtr<IBody2> plate = BodyOfShape(BRepPrimAPI_MakePrism(lFace, gp_Vec(0, 0, -1)).Shape());
    const MILFace top = FaceAt(plate.Get(), mil_position(1, 1, 1));
    ASSERT_FALSE(top.IsNull());
    const MILLoop outer = LoopsOf(top).front();
    GProp_GProps props;
    BRepGProp::VolumeProperties(BRepPrimAPI_MakePrism(lFace, gp_Vec(0, 0, 2.5)).Shape(), props);
    for (double sign : {1.0, -1.0}) {
        MILFace caps[2];
        const MILBody body = outer.Extrude(mil_vector(0, 0, sign), 2.5, caps);
        ASSERT_FALSE(body.IsNull());
        EXPECT_NEAR(VolumeOf(body.GetHostPtr()), props.Mass(), 1e-6);
        EXPECT_NEAR(props.Mass(), 18 * 2.5, 1e-9);
        EXPECT_FALSE(caps[0].IsNull());
        EXPECT_FALSE(caps[1].IsNull());
        EXPECT_NE(caps[0], caps[1]);
    }
    requestlog::InjectFailure("ILoop2::IExtrude", E_FAIL, 1);
    MILFace untouched[2];
    EXPECT_TRUE(outer.Extrude(mil_vector(0, 0, 1), 1, untouched).IsNull());
    EXPECT_TRUE(untouched[0].IsNull());
    EXPECT_TRUE(MILLoop().Extrude(mil_vector(0, 0, 1), 1).IsNull());
}

TEST_F(MILLoopTest, NullLoopsAndBrokenWalks)
{
    const MILLoop none;
    const MILResult<bool> skippable = none.IsSkippable();
    EXPECT_EQ(skippable.status, MIL_STATUS_NULL_ENTITY);
    EXPECT_EQ(Reported(), Texts{"Accessing Null Entity"});
    const MILResult<bool> degenerate = none.IsDegenerate();
    EXPECT_EQ(degenerate.status, MIL_STATUS_OK);
    EXPECT_FALSE(degenerate.value);
    EXPECT_TRUE(Reported().empty());
    EXPECT_TRUE(none.NextLoop().IsNull());

    // A face with a hole: the walk to the next loop and along the co-edges ends where the host
    // stops answering.
    ComPtr<IBody2> drilled = BodyOfShape(BRepAlgoAPI_Cut(
        OcctBox(10, 10, 2), BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 5, -1), gp_Dir(0, 0, 1)), 2, 4).Shape()));
    const MILFace top = FaceAt(drilled.Get(), mil_position(1, 1, 2));
    ASSERT_FALSE(top.IsNull());
    const std::vector<MILLoop> loops = LoopsOf(top);
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_EQ(loops[0].NextLoop(), loops[1]);
    EXPECT_TRUE(loops[1].NextLoop().IsNull());
    requestlog::InjectFailure("ILoop2::IGetNext");
    EXPECT_TRUE(loops[0].NextLoop().IsNull());
    requestlog::ClearInjections();

    MILEntityList coedges;
    EXPECT_EQ(loops[0].GetCoEdges(coedges).value, 4);
    EXPECT_EQ(coedges.GetCount(), 4);
    MILEntityList faces;
    EXPECT_TRUE(loops[0].GetAdjacentFaces(faces).value);
    EXPECT_EQ(faces.GetCount(), 4);
    requestlog::InjectFailure("ICoEdge::IGetNext");
    MILEntityList broken;
    EXPECT_EQ(loops[0].GetCoEdges(broken).value, 4) << "the count, not the co-edges added";
    EXPECT_EQ(broken.GetCount(), 1);
    requestlog::ClearInjections();
    Reported();
}

// The co-edge of the face through p whose partner face runs through q.
MILCoEdge CoEdgeBetween(IBody2* body, const mil_position& p, const mil_position& q)
{
    const MILFace from = FaceAt(body, p), to = FaceAt(body, q, from);
    if (from.IsNull() || to.IsNull()) return MILCoEdge();
    return from.FindCoEdgeSharedWith(to, nullptr);
}

TopoDS_Shape Pocketed()
{
    return BRepAlgoAPI_Cut(OcctBox(10, 10, 10), BRepPrimAPI_MakeBox(gp_Pnt(3, 3, 5), gp_Pnt(7, 7, 11)).Shape()).Shape();
}

TopoDS_Shape ConvexFillet()
{
    const TopoDS_Shape box = OcctBox(10, 10, 10);
    BRepFilletAPI_MakeFillet fillet(box);
    fillet.Add(2, NearestEdge(box, 5, 0, 10));
    return fillet.Shape();
}

// An L-block whose inner (concave) edge along x at y = 3, z = 5 is rounded with radius 1.
TopoDS_Shape ConcaveFillet()
{
    const TopoDS_Shape l =
        BRepAlgoAPI_Cut(OcctBox(10, 10, 10), BRepPrimAPI_MakeBox(gp_Pnt(-1, 3, 5), gp_Pnt(11, 11, 11)).Shape()).Shape();
    BRepFilletAPI_MakeFillet fillet(l);
    fillet.Add(1, NearestEdge(l, 5, 3, 5));
    return fillet.Shape();
}

// A prism along z whose profile runs along y = 0 from x = -4 to 0 and then on an arc of radius 1
// that bends down (a convex join, the curvature 1 across it) but starts turned up by kink
// radians: the top plane and the arc face meet in a slight concave crease. The band round the
// tangent case is sqrt((1 + 0) / 2 * 1e-8), about 7.07e-5, wide.
TopoDS_Shape KinkedRound(double kink)
{
    const gp_Pnt centre(std::sin(kink), -std::cos(kink), 0);
    const double start = kHalfTurn / 2 + kink;
    auto onArc = [&](double a) { return gp_Pnt(centre.X() + std::cos(a), centre.Y() + std::sin(a), 0); };
    const gp_Pnt a(-4, 0, 0), b(0, 0, 0), c = onArc(0), d(c.X(), -3, 0), e(-4, -3, 0);
    BRepBuilderAPI_MakeWire wire;
    wire.Add(BRepBuilderAPI_MakeEdge(a, b).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(b, onArc(start / 2), c).Value()).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(c, d).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(d, e).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(e, a).Edge());
    return BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(wire.Wire(), true).Face(), gp_Vec(0, 0, 2)).Shape();
}

// A point of KinkedRound's arc face, half way up the prism.
mil_position KinkedRoundArcPoint(double kink)
{
    return {std::sin(kink) + std::sqrt(0.5), std::sqrt(0.5) - std::cos(kink), 1};
}

TopoDS_Shape SplitTop()
{
    return BRepAlgoAPI_Fuse(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(5, 10, 10)).Shape(),
                            BRepPrimAPI_MakeBox(gp_Pnt(5, 0, 0), gp_Pnt(10, 10, 10)).Shape())
        .Shape();
}

TopoDS_Face Polygon(std::initializer_list<gp_Pnt> points)
{
    BRepBuilderAPI_MakePolygon polygon;
    for (const gp_Pnt& p : points) polygon.Add(p);
    polygon.Close();
    return BRepBuilderAPI_MakeFace(polygon.Wire()).Face();
}

// A sheet of the unit square at z = 0 and a second face sewn to it along its edge x = 0 that
// turns back over it (above > 0) or under it (above < 0): a quarter cylinder of radius 1, or
// (above = 0) a flat triangle lying on the square.
TopoDS_Shape FoldedSheet(double above)
{
    const TopoDS_Face square = Polygon({gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0), gp_Pnt(1, 1, 0), gp_Pnt(0, 1, 0)});
    TopoDS_Face back;
    if (above == 0) {
        back = Polygon({gp_Pnt(0, 0, 0), gp_Pnt(0, 1, 0), gp_Pnt(0.6, 0.5, 0)});
    } else {
        const gp_Dir x(0, 0, above > 0 ? -1 : 1);
        Handle(Geom_CylindricalSurface) cylinder =
            new Geom_CylindricalSurface(gp_Ax3(gp_Pnt(0, 0, above), gp_Dir(0, 1, 0), x), 1);
        // u = 0 is the origin; the quarter towards +x lies at negative u above, positive below.
        back = above > 0 ? BRepBuilderAPI_MakeFace(cylinder, -kHalfTurn / 2, 0, 0, 1, 1e-7).Face()
                         : BRepBuilderAPI_MakeFace(cylinder, 0, kHalfTurn / 2, 0, 1, 1e-7).Face();
    }
    BRepBuilderAPI_Sewing sewing(1e-6);
    sewing.Add(square);
    sewing.Add(back);
    sewing.Perform();
    return sewing.SewedShape();
}

class MILConvexityTest : public MilWrapperTest {};

TEST_F(MILConvexityTest, KindAndAngleOnRealBodies)
{
    const double folded = kHalfTurn;
    struct Row {
        const char* name;
        TopoDS_Shape shape;
        mil_position from, to;
        int kind;
        double angle;
    };
    const Row rows[] = {
        {"cube edge from the top", OcctBox(10, 10, 10), {5, 5, 10}, {5, 0, 5}, 0, kHalfTurn / 2},
        {"cube edge from the side", OcctBox(10, 10, 10), {5, 0, 5}, {5, 5, 10}, 0, kHalfTurn / 2},
        {"pocket floor to wall", Pocketed(), {5, 5, 5}, {3, 5, 7}, 1, 3 * kHalfTurn / 2},
        {"pocket wall to floor", Pocketed(), {3, 5, 7}, {5, 5, 5}, 1, 3 * kHalfTurn / 2},
        {"pocket rim", Pocketed(), {1, 1, 10}, {3, 5, 7}, 0, kHalfTurn / 2},
        {"top to convex fillet", ConvexFillet(), {5, 5, 10}, {5, 2 - std::sqrt(2.0), 8 + std::sqrt(2.0)}, 2, 0},
        {"convex fillet to top", ConvexFillet(), {5, 2 - std::sqrt(2.0), 8 + std::sqrt(2.0)}, {5, 5, 10}, 2, 0},
        {"convex fillet to side", ConvexFillet(), {5, 2 - std::sqrt(2.0), 8 + std::sqrt(2.0)}, {5, 0, 5}, 2, 0},
        {"floor to concave fillet", ConcaveFillet(), {5, 7, 5}, {5, 4 - std::sqrt(0.5), 6 - std::sqrt(0.5)}, 3, 0},
        {"concave fillet to wall", ConcaveFillet(), {5, 4 - std::sqrt(0.5), 6 - std::sqrt(0.5)}, {5, 3, 8}, 3, 0},
        {"split coplanar tops", SplitTop(), {2.5, 5, 10}, {7.5, 5, 10}, 4, 0},
        {"planes folded back", FoldedSheet(0), {0.8, 0.2, 0}, {0.3, 0.5, 0}, 7, folded},
        // A crease within the curvature's band is a smooth join the curvature decides; beyond
        // it the normals decide.
        {"crease within the band", KinkedRound(5e-5), {-2, 0, 1}, KinkedRoundArcPoint(5e-5), 2, 0},
        {"crease beyond the band", KinkedRound(9e-5), {-2, 0, 1}, KinkedRoundArcPoint(9e-5), 1,
         2 * kHalfTurn - 9e-5},
    };
    for (const Row& r : rows) {
        ComPtr<IBody2> body = BodyOfShape(r.shape);
        ASSERT_TRUE(body) << r.name;
        const MILCoEdge coedge = CoEdgeBetween(body.Get(), r.from, r.to);
        ASSERT_FALSE(coedge.IsNull()) << r.name;
        for (int where = 0; where < 3; ++where) {
            int kind = -1;
            double angle = -1;
            const MILResult<bool> at = where == 0   ? coedge.ConvexityAtStart(kind, angle)
                                       : where == 1 ? coedge.ConvexityAtMid(kind, angle)
                                                    : coedge.ConvexityAtEnd(kind, angle);
            EXPECT_EQ(at.status, MIL_STATUS_OK) << r.name << " " << where;
            EXPECT_TRUE(at.value) << r.name << " " << where;
            EXPECT_EQ(kind, r.kind) << r.name << " " << where;
            EXPECT_NEAR(angle, r.angle, 1e-6) << r.name << " " << where;
        }
        double angle = -1;
        EXPECT_EQ(coedge.MidConvexity(&angle), r.kind) << r.name;
        EXPECT_EQ(coedge.StartConvexity(), r.kind) << r.name;
        EXPECT_EQ(coedge.EndConvexity(), r.kind) << r.name;
        // The face's convexity towards its neighbour: kinds 0 and 2 convex, 1 and 3 not, any
        // other kind leaves the caller's value.
        const MILFace from = FaceAt(body.Get(), r.from);
        for (bool seed : {false, true}) {
            bool convex = seed;
            EXPECT_TRUE(from.ConvexityTowards(FaceAt(body.Get(), r.to, from), convex)) << r.name;
            EXPECT_EQ(convex, r.kind == 0 || r.kind == 2 ? true : r.kind == 1 || r.kind == 3 ? false : seed) << r.name;
        }
        const std::vector<std::string> reported = Reported();
        EXPECT_TRUE(reported.empty()) << r.name << ": " << (reported.empty() ? "" : reported.front());
    }
}

TEST_F(MILConvexityTest, FoldsWithACurvedFaceGoByTheirMeanCurvature)
{
    for (double above : {1.0, -1.0}) {
        ComPtr<IBody2> body = BodyOfShape(FoldedSheet(above));
        const mil_position onBack(std::sqrt(0.5), 0.5, above * (1 - std::sqrt(0.5)));
        const MILCoEdge coedge = CoEdgeBetween(body.Get(), mil_position(0.5, 0.5, 0), onBack);
        ASSERT_FALSE(coedge.IsNull()) << above;
        // The curved face bends away from its normal (folded convex, 6) when that normal points
        // away from the cylinder's axis, else towards it (5).
        const MILFace back = FaceAt(body.Get(), onBack);
        const mil_vector outwards = onBack - mil_position(0, 0.5, above);
        const bool convex = dot(back.GetNormalAt(onBack).value, outwards) > 0;
        int kind = -1;
        double angle = -1;
        ASSERT_TRUE(coedge.ConvexityAtMid(kind, angle).value);
        EXPECT_EQ(kind, convex ? 6 : 5) << above;
        EXPECT_NEAR(angle, kHalfTurn, 1e-6) << above;
        EXPECT_EQ(coedge.Partner().MidConvexity(), convex ? 6 : 5) << above;
    }
}

TEST_F(MILConvexityTest, SheetBoundariesHaveNoPartner)
{
    ComPtr<IBody2> sheet = BodyOfShape(OcctRectangleSheet());
    int seen = 0;
    for (const ComPtr<IFace2>& f : FacesOf(sheet.Get())) {
        MILEntityList coedges;
        MILFace(f.Get()).GetAllCoEdges(coedges);
        for (int i = 0; i < coedges.GetCount(); ++i) {
            const MILCoEdge c(static_cast<ICoEdge*>(coedges.GetAt(i)));
            int kind = -1;
            double angle = -1;
            requestlog::Clear();
            const MILResult<bool> mid = c.ConvexityAtMid(kind, angle);
            EXPECT_EQ(mid.status, MIL_STATUS_OK);
            EXPECT_FALSE(mid.value);
            EXPECT_EQ(kind, 8);
            EXPECT_EQ(angle, 0.0);
            EXPECT_EQ(CoEdgeEvaluations(), 0) << "nothing classified";
            EXPECT_EQ(c.StartConvexity(), 8);
            EXPECT_EQ(c.EndConvexity(), 8);
            ++seen;
        }
    }
    EXPECT_EQ(seen, 4);
}

TEST_F(MILConvexityTest, ConcaveEdgesAtVerticesAndFacesTowardsNeighbours)
{
    ComPtr<IBody2> block = BodyOfShape(OcctBox(10, 10, 10));
    const MILCoEdge cubeEdge = CoEdgeBetween(block.Get(), {5, 5, 10}, {5, 0, 5});
    for (bool atEnd : {false, true}) {
        int answer = -1;
        const MILResult<bool> r = cubeEdge.VertexHasConcaveEdge(atEnd, answer);
        EXPECT_EQ(r.status, MIL_STATUS_OK);
        EXPECT_TRUE(r.value);
        EXPECT_EQ(answer, 0);
        EXPECT_EQ(cubeEdge.ConcaveEdgeAtVertex(atEnd), 0);
    }
    ComPtr<IBody2> pocket = BodyOfShape(Pocketed());
    const MILCoEdge floorEdge = CoEdgeBetween(pocket.Get(), {5, 5, 5}, {3, 5, 7});
    const MILCoEdge rimEdge = CoEdgeBetween(pocket.Get(), {1, 1, 10}, {3, 5, 7});
    for (bool atEnd : {false, true}) {
        int answer = -1;
        EXPECT_TRUE(floorEdge.VertexHasConcaveEdge(atEnd, answer).value);
        EXPECT_EQ(answer, 1) << "the pocket's corner";
        // The rim's corners meet the concave vertical edges of the pocket too.
        EXPECT_EQ(rimEdge.ConcaveEdgeAtVertex(atEnd), 1);
    }
    int untouched = 9;
    EXPECT_EQ(MILCoEdge().VertexHasConcaveEdge(true, untouched).status, MIL_STATUS_NULL_ENTITY);
    EXPECT_EQ(Reported(), Texts{"Accessing Null Entity"});

    const MILFace top = FaceAt(block.Get(), {5, 5, 10}), bottom = FaceAt(block.Get(), {5, 5, 0}),
                  side = FaceAt(block.Get(), {5, 0, 5});
    for (bool start : {false, true}) {
        bool convex = start;
        EXPECT_FALSE(top.ConvexityTowards(bottom, convex));
        EXPECT_EQ(convex, start) << "left as it was";
    }
    bool convex = false;
    EXPECT_TRUE(top.ConvexityTowards(side, convex));
    EXPECT_TRUE(convex);
    convex = true;
    EXPECT_TRUE(FaceAt(pocket.Get(), {5, 5, 5}).ConvexityTowards(FaceAt(pocket.Get(), {3, 5, 7}), convex));
    EXPECT_FALSE(convex);
    ComPtr<IBody2> split = BodyOfShape(SplitTop());
    for (bool start : {false, true}) {
        convex = start;
        EXPECT_TRUE(FaceAt(split.Get(), {2.5, 5, 10}).ConvexityTowards(FaceAt(split.Get(), {7.5, 5, 10}), convex));
        EXPECT_EQ(convex, start) << "flat: left as it was";
    }
    // Smooth joins count by their curvature: towards a convex fillet (kind 2) convex, towards a
    // concave one (kind 3) not.
    ComPtr<IBody2> rounded = BodyOfShape(ConvexFillet());
    convex = false;
    EXPECT_TRUE(FaceAt(rounded.Get(), {5, 5, 10})
                    .ConvexityTowards(FaceAt(rounded.Get(), {5, 2 - std::sqrt(2.0), 8 + std::sqrt(2.0)}), convex));
    EXPECT_TRUE(convex);
    ComPtr<IBody2> hollow = BodyOfShape(ConcaveFillet());
    convex = true;
    EXPECT_TRUE(FaceAt(hollow.Get(), {5, 7, 5})
                    .ConvexityTowards(FaceAt(hollow.Get(), {5, 4 - std::sqrt(0.5), 6 - std::sqrt(0.5)}), convex));
    EXPECT_FALSE(convex);
}

TEST_F(MILConvexityTest, ConcaveInnerLoops)
{
    // A boss on a plate sits in a concave loop of the plate's top; a pocket's opening does not.
    ComPtr<IBody2> boss = BodyOfShape(
        BRepAlgoAPI_Fuse(OcctBox(10, 10, 2), BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 5, 1), gp_Dir(0, 0, 1)), 2, 4).Shape())
            .Shape());
    const MILFace plate = FaceAt(boss.Get(), {1, 1, 2});
    ASSERT_FALSE(plate.IsNull());
    MILEntityList loops;
    plate.GetConcaveInnerLoops(loops);
    ASSERT_EQ(loops.GetCount(), 1);
    EXPECT_FALSE(MILLoop(static_cast<ILoop2*>(loops.GetAt(0))).IsExternal().value);
    plate.GetConcaveInnerLoops(loops);
    EXPECT_EQ(loops.GetCount(), 1) << "added once";

    ComPtr<IBody2> pocket = BodyOfShape(Pocketed());
    MILEntityList none;
    FaceAt(pocket.Get(), {1, 1, 10}).GetConcaveInnerLoops(none);
    EXPECT_EQ(none.GetCount(), 0);
    MILFace().GetConcaveInnerLoops(none);
    EXPECT_EQ(none.GetCount(), 0);
}

}  // namespace
}  // namespace milloopconvexity_test_file
