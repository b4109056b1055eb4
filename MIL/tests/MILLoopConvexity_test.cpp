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

MILFace FaceAt(IBody2* body, const mil_position& p)
{
    for (const ComPtr<IFace2>& f : FacesOf(body)) {
        const MILFace face(f.Get());
        if (distance(face.GetClosestPointOn(p).value, p) < 1e-7) return face;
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

}  // namespace
