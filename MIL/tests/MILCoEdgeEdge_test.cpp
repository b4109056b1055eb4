// MILCoEdge, MILEdge and MILVertex on OCCT bodies: points, tangents and normals along co-edges
// against OCCT's oriented edges, the co-edge tests of two co-edges, the edge's faces and tangent
// neighbours, and the chain operations on lists of edges.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Wire.hxx>

#include "MIL/Common/KMIL/MILEntities.h"
#include "MIL/tests/MilHostBodies.h"
#include "MIL/tests/MilOcctShapes.h"
#include "MIL/tests/MilWrapperFixture.h"

namespace milcoedgeedge_test_file {
namespace {

using namespace halvory::test;
namespace requestlog = halvory::platform::requestlog;

constexpr double kTol = 1e-7;

mil_position ToMil(const gp_Pnt& p) { return mil_position(p.X(), p.Y(), p.Z()); }
mil_vector ToMil(const gp_Vec& v) { return mil_vector(v.X(), v.Y(), v.Z()); }

std::vector<MILCoEdge> CoEdgesOf(const MILFace& face)
{
    MILEntityList list;
    face.GetAllCoEdges(list);
    std::vector<MILCoEdge> out;
    for (int i = 0; i < list.GetCount(); ++i) out.emplace_back(static_cast<ICoEdge*>(list.GetAt(i)));
    return out;
}

std::vector<MILCoEdge> CoEdgesOf(IBody2* body)
{
    std::vector<MILCoEdge> out;
    for (const ComPtr<IFace2>& f : FacesOf(body))
        for (const MILCoEdge& c : CoEdgesOf(MILFace(f.Get()))) out.push_back(c);
    return out;
}

// A point inside the face, away from its edges.
bool InteriorPoint(const MILFace& face, mil_position& p)
{
    double uv[4] = {};
    if (!face.GetUVBounds(uv).value) return false;
    for (double f : {0.5, 0.3, 0.7, 0.2, 0.8, 0.1, 0.9}) {
        for (double g : {0.5, 0.3, 0.7, 0.2, 0.8}) {
            mil_unit_vector n;
            if (!face.GetSurface().EvalAtUVParam(uv[0] + f * (uv[1] - uv[0]), uv[2] + g * (uv[3] - uv[2]), p, n).value)
                continue;
            if (face.IsOnFace(p, true).value) return true;
        }
    }
    return false;
}

// OCCT's unit normal of the face at a point of it, the face's orientation applied.
gp_Dir FaceNormal(const TopoDS_Face& face, const mil_position& p)
{
    GeomAPI_ProjectPointOnSurf project(gp_Pnt(p.x, p.y, p.z), BRep_Tool::Surface(face));
    double u = 0, v = 0;
    project.LowerDistanceParameters(u, v);
    BRepLProp_SLProps props(BRepAdaptor_Surface(face), u, v, 1, 1e-9);
    gp_Dir n = props.Normal();
    if (face.Orientation() == TopAbs_REVERSED) n.Reverse();
    return n;
}

// The edge of the face, as the face uses it (orientation composed), nearest to p.
TopoDS_Edge FaceEdgeNear(const TopoDS_Face& face, const mil_position& p, double& gap)
{
    TopoDS_Edge best;
    gap = 1e300;
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
        const TopoDS_Edge edge = TopoDS::Edge(e.Current());
        if (BRep_Tool::Degenerated(edge)) continue;
        double d = 1e300;
        NearestEdge(edge, p.x, p.y, p.z, &d);
        if (d < gap) {
            gap = d;
            best = edge;
        }
    }
    return best;
}

TopoDS_Shape BlockWithRoundedUprights()
{
    const TopoDS_Shape box = OcctBox(10, 8, 4);
    BRepFilletAPI_MakeFillet fillet(box);
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(box, TopAbs_EDGE, edges);
    for (int i = 1; i <= edges.Extent(); ++i) {
        BRepAdaptor_Curve c(TopoDS::Edge(edges(i)));
        gp_Pnt a, b;
        a = c.Value(c.FirstParameter());
        b = c.Value(c.LastParameter());
        if (std::fabs(a.Z() - b.Z()) > 1) fillet.Add(2, TopoDS::Edge(edges(i)));
    }
    return fillet.Shape();
}

// A planar sheet through the points of the xy plane, its normal +z (or -z reversed).
TopoDS_Shape PolygonSheet(std::initializer_list<gp_Pnt> points, bool reversed = false)
{
    BRepBuilderAPI_MakePolygon polygon;
    for (const gp_Pnt& p : points) polygon.Add(p);
    polygon.Close();
    TopoDS_Face face = BRepBuilderAPI_MakeFace(polygon.Wire(), true).Face();
    if (reversed) face.Reverse();
    return face;
}

// A half disc of radius 2 about the origin: an arc and its diameter, a loop of two edges.
TopoDS_Shape HalfDisc()
{
    Handle(Geom_TrimmedCurve) arc = GC_MakeArcOfCircle(gp_Pnt(2, 0, 0), gp_Pnt(0, 2, 0), gp_Pnt(-2, 0, 0)).Value();
    BRepBuilderAPI_MakeWire wire(BRepBuilderAPI_MakeEdge(arc).Edge(),
                                 BRepBuilderAPI_MakeEdge(gp_Pnt(-2, 0, 0), gp_Pnt(2, 0, 0)).Edge());
    return BRepBuilderAPI_MakeFace(wire.Wire(), true).Face();
}

// The co-edge of the body that runs from a to b.
MILCoEdge CoEdgeFromTo(IBody2* body, const mil_position& a, const mil_position& b)
{
    for (const MILCoEdge& c : CoEdgesOf(body))
        if (same_point(c.GetStartPoint().value, a) && same_point(c.GetEndPoint().value, b)) return c;
    return MILCoEdge();
}

MILEdge EdgeFromTo(IBody2* body, const mil_position& a, const mil_position& b)
{
    for (const ComPtr<IEdge>& e : EdgesOf(body)) {
        const MILEdge edge(e.Get());
        mil_position s, t;
        edge.GetEndPoints(s, t);
        if ((same_point(s, a) && same_point(t, b)) || (same_point(s, b) && same_point(t, a))) return edge;
    }
    return MILEdge();
}

class MILCoEdgeTest : public MilWrapperTest {};

struct NamedShape {
    const char* name;
    TopoDS_Shape (*make)();
};

TopoDS_Shape Box() { return OcctBox(); }
TopoDS_Shape Cylinder() { return OcctCylinder(); }
TopoDS_Shape Cone() { return OcctCone(3, 1, 4); }

const NamedShape kCoEdgeShapes[] = {
    {"box", Box}, {"cylinder", Cylinder}, {"cone", Cone}, {"filleted_block", OcctFilletedBlock},
    {"rounded_uprights", BlockWithRoundedUprights}, {"half_disc", HalfDisc},
};

// Every co-edge of every face: point, unit tangent and face normal at start, middle, end and a
// quarter of the way, against OCCT's edge as the face uses it (its direction from the edge's
// orientation in the face); the ends' vertices follow the co-edge's sense.
TEST_F(MILCoEdgeTest, PointTangentAndNormalRunInTheCoEdgesDirection)
{
    for (const NamedShape& s : kCoEdgeShapes) {
        const TopoDS_Shape shape = s.make();
        ComPtr<IBody2> body = BodyOfShape(shape);
        ASSERT_TRUE(body) << s.name;
        int reversed = 0, checked = 0;
        for (const ComPtr<IFace2>& host : FacesOf(body.Get())) {
            const MILFace face(host.Get());
            mil_position inside;
            ASSERT_TRUE(InteriorPoint(face, inside)) << s.name;
            double gap = 1;
            const TopoDS_Face occtFace = NearestFace(shape, inside.x, inside.y, inside.z, &gap);
            ASSERT_LT(gap, 1e-7);
            for (const MILCoEdge& coedge : CoEdgesOf(face)) {
                double t0 = 0, t1 = 0;
                mil_position p0, p1;
                ASSERT_TRUE(coedge.GetStartEndParamsPos(&t0, &t1, &p0, &p1).value);
                const MILResult<mil_position> mid = coedge.GetMidPoint();
                ASSERT_EQ(mid.status, MIL_STATUS_OK);
                EXPECT_DOUBLE_EQ(coedge.GetMidParam().value, 0.5 * (t0 + t1));
                const TopoDS_Edge occtEdge = FaceEdgeNear(occtFace, mid.value, gap);
                ASSERT_LT(gap, 1e-7) << s.name;
                BRepAdaptor_Curve curve(occtEdge);
                const double sign = occtEdge.Orientation() == TopAbs_REVERSED ? -1.0 : 1.0;

                const struct {
                    double t;
                    MILResult<mil_position> point;
                    MILResult<mil_unit_vector> tangent, normal;
                } spots[] = {
                    {t0, coedge.GetStartPoint(), coedge.GetStartTangent(), coedge.GetStartNormal()},
                    {0.5 * (t0 + t1), mid, coedge.GetMidTangent(), coedge.GetMidNormal()},
                    {t1, coedge.GetEndPoint(), coedge.GetEndTangent(), coedge.GetEndNormal()},
                    {0.75 * t0 + 0.25 * t1, coedge.GetPointAt(0.75 * t0 + 0.25 * t1),
                     coedge.GetTangentAt(0.75 * t0 + 0.25 * t1), coedge.GetNormalAt(0.75 * t0 + 0.25 * t1)},
                };
                for (const auto& spot : spots) {
                    gp_Pnt p;
                    gp_Vec d1;
                    curve.D1(spot.t, p, d1);
                    EXPECT_EQ(spot.point.status, MIL_STATUS_OK);
                    EXPECT_LT(distance(spot.point.value, ToMil(p)), kTol) << s.name;
                    EXPECT_EQ(spot.tangent.status, MIL_STATUS_OK);
                    EXPECT_NEAR(dot(spot.tangent.value, normalise(ToMil(d1) * sign)), 1.0, 1e-9) << s.name;
                    EXPECT_EQ(spot.normal.status, MIL_STATUS_OK);
                    const gp_Dir n = FaceNormal(occtFace, spot.point.value);
                    EXPECT_NEAR(dot(spot.normal.value, mil_vector(n.X(), n.Y(), n.Z())), 1.0, 1e-6) << s.name;
                }

                // The ends' vertices: the edge's own ends, exchanged when the co-edge runs
                // against its edge; the start point is the start vertex's point.
                const MILEdge edge = coedge.Edge();
                const bool along = coedge.GetSense().value;
                if (!along) ++reversed;
                EXPECT_EQ(along, occtEdge.Orientation() == TopAbs_FORWARD);
                const MILVertex start = coedge.StartVertex();
                if (!start.IsNull()) {
                    EXPECT_EQ(start, along ? edge.StartVertex() : edge.EndVertex());
                    EXPECT_EQ(coedge.EndVertex(), along ? edge.EndVertex() : edge.StartVertex());
                    EXPECT_LT(distance(start.GetPoint().value, p0), kTol);
                }
                EXPECT_NEAR(coedge.EdgeLength(), edge.GetLength().value, 1e-12);
                EXPECT_NEAR(coedge.CurveLength(edge.GetEndParam().value), edge.GetLength().value, 1e-9);
                EXPECT_EQ(coedge.SenseInFace(face), along == edge.EdgeInFaceSense(face).value);

                // The surface parameters of a co-edge point evaluate back to the point.
                mil_par_pos uv;
                ASSERT_TRUE(coedge.SurfaceParamAt(0.5 * (t0 + t1), uv).value);
                mil_position back;
                mil_unit_vector n;
                face.GetSurface().EvalAtUVParam(uv.u, uv.v, back, n);
                EXPECT_LT(distance(back, mid.value), 1e-6);
                ++checked;
            }
        }
        EXPECT_GT(checked, 0) << s.name;
        if (shape.ShapeType() != TopAbs_FACE) {
            EXPECT_GT(reversed, 0) << s.name;
        }
    }
    EXPECT_EQ(Reported(), Texts{});
}

// hammer.brep's edges stand off their faces by up to their tolerance, so the surface alone
// refuses many of their points. A co-edge's normal is had at the face's own parameters of the
// co-edge, from the edge's curve on the face, with no search on the surface; it agrees with the
// face's normal at the co-edge's point, which the face places through its nearest point. Where
// the host gives no such parameters the point is placed on the face.
TEST_F(MILCoEdgeTest, NormalsAlongToleranceEdgesNeedNoSearchOnTheSurface)
{
    ComPtr<IBody2> body = BodyOfShape(OcctModel("occ/hammer.brep"));
    ASSERT_TRUE(body);
    const std::vector<MILCoEdge> coedges = CoEdgesOf(body.Get());
    ASSERT_GT(coedges.size(), 100u);
    std::vector<mil_unit_vector> normals;
    {
        requestlog::Scope log;
        for (const MILCoEdge& coedge : coedges) {
            const MILResult<mil_unit_vector> n = coedge.GetMidNormal();
            ASSERT_EQ(n.status, MIL_STATUS_OK);
            normals.push_back(n.value);
        }
        const std::vector<std::string> names = requestlog::Names();
        EXPECT_EQ(std::count(names.begin(), names.end(), "ISurface::IReverseEvaluate"), 0);
        EXPECT_EQ(std::count(names.begin(), names.end(), "IFace2::IGetClosestPointOn"), 0);
        EXPECT_EQ(std::count(names.begin(), names.end(), "ICoEdge::IGetSurfaceParams"),
                  static_cast<long>(coedges.size()));
    }
    int offSurface = 0;
    for (size_t i = 0; i < coedges.size(); ++i) {
        const MILFace face = coedges[i].Face();
        const mil_position mid = coedges[i].GetMidPoint().value;
        double uv[2];
        if (!face.GetSurface().GetParam(mid, uv).ok()) ++offSurface;
        const MILResult<mil_unit_vector> atPoint = face.GetNormalAt(mid);
        ASSERT_EQ(atPoint.status, MIL_STATUS_OK) << "co-edge " << i;
        EXPECT_NEAR(dot(atPoint.value, normals[i]), 1.0, 1e-6) << "co-edge " << i;
    }
    EXPECT_GT(offSurface, 10);
    Reported();

    // Without the curve on the face, the same normals through the point.
    requestlog::InjectFailure("ICoEdge::IGetSurfaceParams", E_FAIL);
    for (size_t i = 0; i < coedges.size(); ++i) {
        const MILResult<mil_unit_vector> n = coedges[i].GetMidNormal();
        ASSERT_EQ(n.status, MIL_STATUS_OK) << "co-edge " << i;
        EXPECT_NEAR(dot(n.value, normals[i]), 1.0, 1e-6) << "co-edge " << i;
    }
    requestlog::ClearInjections();
    Reported();
}

TEST_F(MILCoEdgeTest, CircleMidPointIsHalfWayRoundAndCircleOfEdgeGivesItsCentre)
{
    ComPtr<IBody2> body = BodyOfShape(OcctCylinder(2, 5));
    int circles = 0;
    for (const MILCoEdge& coedge : CoEdgesOf(body.Get())) {
        mil_position centre(9, 9, 9);
        double radius = 0;
        ASSERT_EQ(coedge.CircleOfEdge(&centre, &radius), 1);
        EXPECT_NEAR(radius, 2, 1e-12);
        const mil_position start = coedge.GetStartPoint().value;
        const mil_position mid = coedge.GetMidPoint().value;
        EXPECT_NEAR(centre.x, 0, 1e-12);
        EXPECT_NEAR(centre.z, start.z, 1e-12);
        // Opposite the start across the centre, not the centre itself.
        EXPECT_LT(distance(mid, centre + (centre - start)), kTol);
        ++circles;
    }
    EXPECT_EQ(circles, 4);  // two circles, each used by the wall and a cap

    ComPtr<IBody2> box = BodyOfShape(OcctBox());
    const MILCoEdge line = CoEdgesOf(box.Get()).front();
    EXPECT_EQ(line.CircleOfEdge(nullptr, nullptr), 0);
    requestlog::InjectFailure("ICurve::Identity", E_FAIL, 1);
    EXPECT_EQ(line.CircleOfEdge(nullptr, nullptr), 8);
    Reported();
}

TEST_F(MILCoEdgeTest, FailuresLeaveClearedValuesAndNullCoEdgesReport)
{
    ComPtr<IBody2> body = BodyOfShape(OcctBox());
    const MILCoEdge coedge = CoEdgesOf(body.Get()).front();
    requestlog::InjectFailure("ICoEdge::IEvaluate", E_FAIL, 1);
    const MILResult<mil_unit_vector> tangent = coedge.GetMidTangent();
    EXPECT_EQ(tangent.status, MIL_STATUS_API_FAILURE);
    EXPECT_EQ(len(tangent.value), 0.0);
    requestlog::InjectFailure("ICoEdge::IEvaluate", E_FAIL, 1);
    mil_position p(5, 5, 5);
    EXPECT_EQ(coedge.PointAt(0, &p, nullptr, nullptr).status, MIL_STATUS_API_FAILURE);
    EXPECT_EQ(p.x, 5);
    // A failing face normal becomes the status; the point is still given.
    requestlog::InjectFailure("IFace2::IGetSurface", E_FAIL, 1);
    mil_unit_vector n;
    const MILResult<bool> at = coedge.PointAt(coedge.GetMidParam().value, &p, nullptr, &n);
    EXPECT_NE(at.status, MIL_STATUS_OK);
    EXPECT_FALSE(at.value);
    EXPECT_NE(p.x, 5);
    // The normal's surface is null after the failed request: the wrapper reports that too (once:
    // the point's surface parameters came from the edge's curve on the face).
    EXPECT_EQ(Reported(), (Texts{"CV API Failure: [ ICoEdge::IEvaluate in MDLCoEdge::GetParamInfo() ]",
                                 "CV API Failure: [ ICoEdge::IEvaluate in MDLCoEdge::GetParamInfo() ]",
                                 "CV API Failure: [ IFace::IGetSurface in MDLFace::GetSurface() ]",
                                 "Accessing Null Entity"}));

    mil_par_pos uv(7, 7);
    EXPECT_EQ(MILCoEdge().SurfaceParamAt(0, uv).status, MIL_STATUS_NULL_ENTITY);
    EXPECT_EQ(uv.u, 7);
    EXPECT_EQ(Reported(), Texts{"Accessing Null Entity"});
    EXPECT_EQ(MILCoEdge().EdgeLength(), 0.0);
    EXPECT_FALSE(MILCoEdge().SenseInFace(MILFace()));
    EXPECT_EQ(MILCoEdge().CircleOfEdge(nullptr, nullptr), 8);
    Reported();
}

// ExtremePointsAlong on a box edge of 10 along x and on a circle of radius 2: the chord rule
// picks the end along dir as highest and the start against it as lowest; across dir both stay
// at the start; on the circle the samples farthest either way.
TEST_F(MILCoEdgeTest, ExtremePointsAlongATable)
{
    ComPtr<IBody2> box = BodyOfShape(OcctBox(10, 20, 30));
    const MILCoEdge line = CoEdgeFromTo(box.Get(), mil_position(0, 0, 0), mil_position(10, 0, 0));
    ASSERT_FALSE(line.IsNull());
    const mil_position a(0, 0, 0), b(10, 0, 0);
    const struct {
        mil_unit_vector dir;
        mil_position highest, lowest;
    } lines[] = {
        {mil_unit_vector(1, 0, 0), b, a},
        {mil_unit_vector(-1, 0, 0), a, b},
        {mil_unit_vector(0, 1, 0), a, a},
        {mil_unit_vector(0, 0, -1), a, a},
        {mil_unit_vector(1, 1, 0), b, a},
    };
    for (const auto& c : lines) {
        mil_position high(9, 9, 9), low(9, 9, 9);
        ASSERT_TRUE(line.ExtremePointsAlong(c.dir, high, low).value);
        EXPECT_LT(distance(high, c.highest), kTol) << c.dir.x << " " << c.dir.y << " " << c.dir.z;
        EXPECT_LT(distance(low, c.lowest), kTol) << c.dir.x << " " << c.dir.y << " " << c.dir.z;
    }

    ComPtr<IBody2> cylinder = BodyOfShape(OcctCylinder(2, 5));
    for (const MILCoEdge& circle : CoEdgesOf(cylinder.Get())) {
        for (const mil_unit_vector& dir : {mil_unit_vector(1, 0, 0), mil_unit_vector(1, 2, 0)}) {
            double t0 = 0, t1 = 0;
            circle.GetStartEndParamsPos(&t0, &t1, nullptr, nullptr);
            double most = -1e9, least = 1e9;
            for (int i = 0; i <= 20; ++i) {
                const double h = dot(circle.GetPointAt(t0 + (t1 - t0) / 20 * i).value - mil_position(), dir);
                most = std::max(most, h);
                least = std::min(least, h);
            }
            mil_position high, low;
            ASSERT_TRUE(circle.ExtremePointsAlong(dir, high, low).value);
            EXPECT_NEAR(dot(high - mil_position(), dir), most, 1e-9);
            EXPECT_NEAR(dot(low - mil_position(), dir), least, 1e-9);
        }
    }
    mil_position high, low;
    requestlog::InjectFailure("ICoEdge::IEvaluate", E_FAIL, 1);
    EXPECT_EQ(line.ExtremePointsAlong(mil_unit_vector(1, 0, 0), high, low).status, MIL_STATUS_API_FAILURE);
    EXPECT_EQ(Reported().size(), 1u);
}

// Two co-edges at a common end: collinear ones head to tail and head to head are tangent,
// at a right angle or apart they are not.
TEST_F(MILCoEdgeTest, TangentAtCommonEndATable)
{
    // Bottom edge split at (2, 0): two collinear co-edges in one loop, normal +z.
    ComPtr<IBody2> split = BodyOfShape(PolygonSheet({gp_Pnt(0, 0, 0), gp_Pnt(2, 0, 0), gp_Pnt(4, 0, 0),
                                                     gp_Pnt(4, 2, 0), gp_Pnt(0, 2, 0)}));
    // A sheet to the right, its normal -z: its bottom co-edge runs from (6, 0) back to (4, 0).
    ComPtr<IBody2> right = BodyOfShape(PolygonSheet({gp_Pnt(4, 0, 0), gp_Pnt(6, 0, 0), gp_Pnt(6, 2, 0),
                                                     gp_Pnt(4, 2, 0)}, true));
    const MILCoEdge first = CoEdgeFromTo(split.Get(), mil_position(0, 0, 0), mil_position(2, 0, 0));
    const MILCoEdge second = CoEdgeFromTo(split.Get(), mil_position(2, 0, 0), mil_position(4, 0, 0));
    const MILCoEdge upright = CoEdgeFromTo(split.Get(), mil_position(4, 0, 0), mil_position(4, 2, 0));
    const MILCoEdge headOn = CoEdgeFromTo(right.Get(), mil_position(6, 0, 0), mil_position(4, 0, 0));
    ASSERT_FALSE(first.IsNull());
    ASSERT_FALSE(second.IsNull());
    ASSERT_FALSE(upright.IsNull());
    ASSERT_FALSE(headOn.IsNull());
    const struct {
        const char* name;
        const MILCoEdge& p;
        const MILCoEdge& q;
        bool tangent;
    } cases[] = {
        {"head to tail", first, second, true}, {"tail to head", second, first, true},
        {"head to head", second, headOn, true}, {"right angle", second, upright, false},
        {"apart", first, upright, false},       {"apart, head to head", first, headOn, false},
    };
    for (const auto& c : cases) EXPECT_EQ(TangentAtCommonEnd(c.p, c.q), c.tangent) << c.name;
    EXPECT_FALSE(TangentAtCommonEnd(first, MILCoEdge()));
    Reported();
}

TEST_F(MILCoEdgeTest, ClosesWithATable)
{
    ComPtr<IBody2> disc = BodyOfShape(HalfDisc());
    const std::vector<MILCoEdge> halves = CoEdgesOf(MILFace(FacesOf(disc.Get()).front().Get()));
    ASSERT_EQ(halves.size(), 2u);
    ComPtr<IBody2> cylinder = BodyOfShape(OcctCylinder());
    const MILCoEdge circle = CoEdgesOf(cylinder.Get()).front();
    ComPtr<IBody2> box = BodyOfShape(OcctBox());
    const MILCoEdge side = CoEdgesOf(box.Get()).front();
    const struct {
        const char* name;
        const MILCoEdge& p;
        const MILCoEdge& q;
        bool closes;
    } cases[] = {
        {"arc with diameter", halves[0], halves[1], true}, {"diameter with arc", halves[1], halves[0], true},
        {"closed circle with itself", circle, circle, true}, {"open edge with itself", side, side, false},
        {"with the next", side, side.Next(), false},       {"with its partner", side, side.Partner(), true},
    };
    for (const auto& c : cases) EXPECT_EQ(ClosesWith(c.p, c.q), c.closes) << c.name;
    mil_position common;
    // A closed pair shares both ends: the start of p is answered.
    const MILEdge arc = halves[0].Edge(), diameter = halves[1].Edge();
    ASSERT_TRUE(EdgesShareEnd(arc, diameter, &common));
    EXPECT_LT(distance(common, arc.GetStartPoint().value), kTol);
    ASSERT_TRUE(EdgesShareEnd(diameter, arc, &common));
    EXPECT_LT(distance(common, diameter.GetStartPoint().value), kTol);
    EXPECT_EQ(Reported(), Texts{});
}

class MILEdgeTest : public MilWrapperTest {};

// Edge lists as chains: a scrambled open chain, a closed triangle, one closed edge and a loose
// edge, by EdgesShareEnd, IsChain and OrderAsChain.
TEST_F(MILEdgeTest, ChainsATable)
{
    const mil_position A(0, 0, 0), B(2, 0, 0), C(4, 1, 0), D(5, 3, 0), E(0, 3, 0);
    ComPtr<IBody2> pentagon = BodyOfShape(PolygonSheet({gp_Pnt(0, 0, 0), gp_Pnt(2, 0, 0), gp_Pnt(4, 1, 0),
                                                        gp_Pnt(5, 3, 0), gp_Pnt(0, 3, 0)}));
    ComPtr<IBody2> triangle = BodyOfShape(PolygonSheet({gp_Pnt(0, 0, 5), gp_Pnt(3, 0, 5), gp_Pnt(0, 3, 5)}));
    ComPtr<IBody2> cylinder = BodyOfShape(OcctCylinder());
    const MILEdge ab = EdgeFromTo(pentagon.Get(), A, B), bc = EdgeFromTo(pentagon.Get(), B, C),
                  cd = EdgeFromTo(pentagon.Get(), C, D), de = EdgeFromTo(pentagon.Get(), D, E);
    ASSERT_FALSE(ab.IsNull() || bc.IsNull() || cd.IsNull() || de.IsNull());
    const std::vector<ComPtr<IEdge>> tri = EdgesOf(triangle.Get());
    ASSERT_EQ(tri.size(), 3u);
    MILEdge circle;
    for (const ComPtr<IEdge>& e : EdgesOf(cylinder.Get())) circle = MILEdge(e.Get());

    EXPECT_TRUE(EdgesShareEnd(bc, ab, nullptr));
    EXPECT_FALSE(EdgesShareEnd(ab, cd, nullptr));
    mil_position at;
    ASSERT_TRUE(EdgesShareEnd(cd, bc, &at));
    EXPECT_LT(distance(at, C), kTol);

    const struct {
        const char* name;
        std::vector<IEdge*> edges;
        bool chain, closed, ordered;
        // The ordered chain's two far ends, when it is an open chain.
        std::vector<mil_position> ends;
    } cases[] = {
        {"scrambled open chain", {bc.GetHostPtr(), cd.GetHostPtr(), ab.GetHostPtr(), de.GetHostPtr()}, false, false,
         true, {A, E}},
        {"open chain in order", {ab.GetHostPtr(), bc.GetHostPtr(), cd.GetHostPtr()}, true, false, true, {A, D}},
        {"middle first", {bc.GetHostPtr(), ab.GetHostPtr(), cd.GetHostPtr()}, false, false, true, {A, D}},
        {"closed triangle", {tri[0].Get(), tri[1].Get(), tri[2].Get()}, true, true, true, {}},
        {"one closed edge", {circle.GetHostPtr()}, true, true, true, {}},
        {"one open edge", {ab.GetHostPtr()}, true, false, true, {A, B}},
        {"a loose edge", {ab.GetHostPtr(), bc.GetHostPtr(), tri[0].Get()}, false, false, false, {}},
        {"loose edge first", {tri[0].Get(), ab.GetHostPtr(), bc.GetHostPtr()}, false, false, false, {}},
        {"empty", {}, false, false, false, {}},
    };
    for (const auto& c : cases) {
        MILEntityList list;
        for (IEdge* e : c.edges) list.Add(e);
        bool closed = !c.closed;
        EXPECT_EQ(IsChain(list, closed), c.chain) << c.name;
        if (c.chain) {
            EXPECT_EQ(closed, c.closed) << c.name;
        }
        MILEntityList ordered;
        EXPECT_EQ(OrderAsChain(list, ordered), c.ordered) << c.name;
        if (!c.ordered) continue;
        ASSERT_EQ(ordered.GetCount(), list.GetCount()) << c.name;
        bool orderedClosed = false;
        EXPECT_TRUE(IsChain(ordered, orderedClosed)) << c.name;
        EXPECT_EQ(orderedClosed, c.closed) << c.name;
        if (c.ends.empty()) continue;
        // The free ends of the first and last edges are the chain's ends.
        const MILEdge head(static_cast<IEdge*>(ordered.GetAt(0)));
        const MILEdge tail(static_cast<IEdge*>(ordered.GetAt(ordered.GetCount() - 1)));
        auto hasEnd = [](const MILEdge& e, const mil_position& p) {
            return same_point(e.GetStartPoint().value, p) || same_point(e.GetEndPoint().value, p);
        };
        EXPECT_TRUE((hasEnd(head, c.ends[0]) && hasEnd(tail, c.ends[1])) ||
                    (hasEnd(head, c.ends[1]) && hasEnd(tail, c.ends[0])))
            << c.name;
    }
    EXPECT_EQ(Reported(), Texts{});
}

// Two edges: closed when they run between the same two points, whichever way round.
TEST_F(MILEdgeTest, TwoEdgeChainsAreClosedWhenBothEndsMeet)
{
    ComPtr<IBody2> disc = BodyOfShape(HalfDisc());
    const std::vector<ComPtr<IEdge>> edges = EdgesOf(disc.Get());
    ASSERT_EQ(edges.size(), 2u);
    MILEntityList list;
    list.Add(edges[0].Get());
    list.Add(edges[1].Get());
    bool closed = false;
    EXPECT_TRUE(IsChain(list, closed));
    EXPECT_TRUE(closed);
    MILEntityList ordered;
    EXPECT_TRUE(OrderAsChain(list, ordered));
    EXPECT_EQ(ordered.GetCount(), 2);
}

TEST_F(MILEdgeTest, FacesAtAVertexAndOfAnEdge)
{
    // A sheet's corner: its face and the null face of its boundary edges, each once.
    ComPtr<IBody2> sheet = BodyOfShape(OcctRectangleSheet());
    const MILFace face(FacesOf(sheet.Get()).front().Get());
    const MILEdge bottom = EdgeFromTo(sheet.Get(), mil_position(0, 0, 0), mil_position(4, 0, 0));
    ASSERT_FALSE(bottom.IsNull());
    const MILVertex corner = bottom.StartVertex();
    MILEntityList faces;
    const MILResult<int> found = corner.GetFaces(faces);
    EXPECT_EQ(found.status, MIL_STATUS_OK);
    EXPECT_EQ(found.value, 2);
    EXPECT_TRUE(faces.Find(face.GetHostPtr()));
    EXPECT_TRUE(faces.Find(nullptr));

    // A box's corner: its three faces; each edge's co-edges give its two faces.
    ComPtr<IBody2> box = BodyOfShape(OcctBox());
    for (const ComPtr<IEdge>& e : EdgesOf(box.Get())) {
        const MILEdge edge(e.Get());
        MILEntityList atCorner, ofEdge;
        EXPECT_EQ(edge.StartVertex().GetFaces(atCorner).value, 3);
        EXPECT_FALSE(atCorner.Find(nullptr));
        EXPECT_TRUE(edge.GetFaces(ofEdge));
        ASSERT_EQ(ofEdge.GetCount(), 2);
        MILFace f1, f2;
        edge.GetAdjFaces(f1, f2);
        EXPECT_TRUE(ofEdge.Find(f1.GetHostPtr()));
        EXPECT_TRUE(ofEdge.Find(f2.GetHostPtr()));
        EXPECT_LT(distance(edge.GetMidPoint().value, edge.FirstCoEdge().GetMidPoint().value), 1e-12);
    }
    requestlog::InjectFailure("IEdge::IGetTwoAdjacentFaces2", E_FAIL, 1);
    MILEntityList list;
    EXPECT_EQ(corner.GetFaces(list).status, MIL_STATUS_API_FAILURE);
    EXPECT_EQ(Reported().size(), 1u);
}

// The edges next to an edge in its faces' loops with parallel tangents where they meet, against
// the same question put to OCCT's wires.
TEST_F(MILEdgeTest, TangentNeighboursAgreeWithOcctsWires)
{
    // Rounded uprights: each arc of the top and bottom runs on tangentially into two lines.
    // Every edge filleted: lines and arcs meet at right angles only.
    const struct {
        TopoDS_Shape (*make)();
        int withNeighbours;
    } blocks[] = {{BlockWithRoundedUprights, 16}, {OcctFilletedBlock, 0}};
    for (const auto& block : blocks) {
        const TopoDS_Shape shape = block.make();
        ComPtr<IBody2> body = BodyOfShape(shape);
        TopTools_IndexedMapOfShape occtEdges;
        TopExp::MapShapes(shape, TopAbs_EDGE, occtEdges);
        // OCCT: per edge, the edges that follow or precede it in a wire with a parallel tangent
        // at the vertex between them.
        std::vector<std::set<int>> expected(static_cast<size_t>(occtEdges.Extent()) + 1);
        for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next()) {
            for (TopExp_Explorer w(f.Current(), TopAbs_WIRE); w.More(); w.Next()) {
                std::vector<TopoDS_Edge> ring;
                for (BRepTools_WireExplorer x(TopoDS::Wire(w.Current()), TopoDS::Face(f.Current())); x.More(); x.Next())
                    if (!BRep_Tool::Degenerated(x.Current())) ring.push_back(x.Current());
                for (size_t i = 0; i < ring.size(); ++i) {
                    const TopoDS_Edge& a = ring[i];
                    const TopoDS_Edge& b = ring[(i + 1) % ring.size()];
                    if (a.IsSame(b)) continue;
                    const TopoDS_Vertex v = TopExp::LastVertex(a, true);
                    gp_Pnt p;
                    gp_Vec ta, tb;
                    BRepAdaptor_Curve(a).D1(BRep_Tool::Parameter(v, a), p, ta);
                    BRepAdaptor_Curve(b).D1(BRep_Tool::Parameter(v, b), p, tb);
                    if (!ta.IsParallel(tb, 1e-4)) continue;
                    expected[static_cast<size_t>(occtEdges.FindIndex(a))].insert(occtEdges.FindIndex(b));
                    expected[static_cast<size_t>(occtEdges.FindIndex(b))].insert(occtEdges.FindIndex(a));
                }
            }
        }
        std::map<const void*, int> indexOf;
        auto occtIndex = [&](const MILEdge& e) {
            auto known = indexOf.find(e.GetHostPtr());
            if (known != indexOf.end()) return known->second;
            mil_position mid = e.GetMidPoint().value;
            double gap = 1;
            const TopoDS_Edge near = NearestEdge(shape, mid.x, mid.y, mid.z, &gap);
            return indexOf[e.GetHostPtr()] = gap < 1e-7 ? occtEdges.FindIndex(near) : 0;
        };
        int withNeighbours = 0;
        for (const ComPtr<IEdge>& host : EdgesOf(body.Get())) {
            const MILEdge edge(host.Get());
            MILEntityList neighbours;
            ASSERT_TRUE(edge.GetTangentNeighbours(neighbours));
            std::set<int> got;
            for (int i = 0; i < neighbours.GetCount(); ++i)
                got.insert(occtIndex(MILEdge(static_cast<IEdge*>(neighbours.GetAt(i)))));
            EXPECT_EQ(static_cast<int>(got.size()), neighbours.GetCount());
            EXPECT_EQ(got, expected[static_cast<size_t>(occtIndex(edge))]);
            withNeighbours += got.empty() ? 0 : 1;
        }
        EXPECT_EQ(withNeighbours, block.withNeighbours);
    }
    MILEntityList list;
    EXPECT_FALSE(MILEdge().GetTangentNeighbours(list));
    ComPtr<IBody2> box = BodyOfShape(OcctBox());
    requestlog::InjectFailure("IEdge::EnumCoEdges", E_FAIL, 1);
    EXPECT_FALSE(MILEdge(EdgesOf(box.Get()).front().Get()).GetTangentNeighbours(list));
    EXPECT_EQ(Reported().size(), 1u);
}

TEST_F(MILEdgeTest, EndsParametersAndCurveKindsOfTheHost)
{
    ComPtr<IBody2> box = BodyOfShape(OcctBox(10, 20, 30));
    ComPtr<IBody2> cylinder = BodyOfShape(OcctCylinder());
    const MILEdge line(EdgesOf(box.Get()).front().Get());
    const MILEdge circle(EdgesOf(cylinder.Get()).front().Get());
    double t0 = 0, t1 = 0;
    mil_position p0, p1;
    ASSERT_TRUE(line.GetStartEndParamsPos(&t0, &t1, &p0, &p1).value);
    EXPECT_EQ(line.GetStartParam().value, t0);
    EXPECT_EQ(line.GetEndParam().value, t1);
    EXPECT_EQ(line.GetStartPoint().value, p0);
    EXPECT_EQ(line.GetEndPoint().value, p1);
    EXPECT_TRUE(SameCurveType(line, MILEdge(EdgesOf(box.Get()).back().Get())));
    EXPECT_FALSE(SameCurveType(line, circle));
    requestlog::InjectFailure("IEdge::IGetCurveParams", E_FAIL, 1);
    const MILResult<double> failed = line.GetEndParam();
    EXPECT_EQ(failed.status, MIL_STATUS_API_FAILURE);
    EXPECT_EQ(Reported().size(), 1u);
}

}  // namespace
}  // namespace milcoedgeedge_test_file
