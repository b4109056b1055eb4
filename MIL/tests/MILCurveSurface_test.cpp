// MILCurve, MILSurface and the face normal on OCCT bodies: kind tables, the members that
// compute something of their own, and the host handle accessors.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopoDS.hxx>

#include "MIL/CV/MDL/MDLCoEdge.h"
#include "MIL/Common/KMIL/MILEntities.h"
#include "MIL/Common/KMIL/mil_plane.h"
#include "MIL/tests/MilHostBodies.h"
#include "MIL/tests/MilOcctShapes.h"
#include "MIL/tests/MilWrapperFixture.h"

namespace milcurvesurface_test_file {
namespace {

using namespace halvory::test;
namespace requestlog = halvory::platform::requestlog;

// A box with a round hole through it: the hole's wall faces the axis.
TopoDS_Shape BlockWithHole()
{
    // The pin runs from z = -1 to z = 11 while the block spans 0 to 10. The overshoot of 1 at each
    // end keeps the pin's caps off the block's top and bottom planes, so the cut goes right
    // through without coincident faces.
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(20, 20, 10).Shape();
    const TopoDS_Shape pin = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(10, 10, -1), gp::DZ()), 3, 12).Shape();
    return BRepAlgoAPI_Cut(block, pin).Shape();
}

// A B-spline profile in the xz plane.
Handle(Geom_BSplineCurve) Profile()
{
    // Four poles of degree 3 need 4 + 3 + 1 = 8 knots, which the two end knots supply with
    // multiplicity 4 each. The curve is thus one span over [0, 1] that starts at the first pole
    // and ends at the last. All poles have x of 2 or more, so turning the profile about z never
    // touches the axis.
    TColgp_Array1OfPnt poles(1, 4);
    poles(1) = gp_Pnt(2, 0, 0);
    poles(2) = gp_Pnt(3, 0, 1);
    poles(3) = gp_Pnt(2.5, 0, 2);
    poles(4) = gp_Pnt(3.5, 0, 3);
    TColStd_Array1OfReal knots(1, 2);
    TColStd_Array1OfInteger mults(1, 2);
    knots(1) = 0;
    knots(2) = 1;
    mults(1) = mults(2) = 4;
    return new Geom_BSplineCurve(poles, knots, mults, 3);
}

// The face's curve-bearing edges as layer objects.
std::vector<MILEdge> Edges(IBody2* body)
{
    std::vector<MILEdge> out;
    for (const ComPtr<IEdge>& e : EdgesOf(body)) out.emplace_back(e.Get());
    return out;
}

// An edge whose curve is of the host kind asked for.
MILEdge EdgeOfKind(IBody2* body, int kind)
{
    // The first match wins, and a body without one gives a null edge. Each test asks the host for
    // curve kinds, so an injected answer or failure for that request has to be set up after this
    // search, or the search would use it up.
    for (const MILEdge& e : Edges(body))
        if (e.Curve().CurveType() == kind) return e;
    return MILEdge();
}

class MILCurveTest : public MilWrapperTest {};

TEST_F(MILCurveTest, KindTables)
{
    struct Row {
        int in, curve, surface;
    };
    // Columns are the host's number, then the layer's number for a curve and for a surface. Curves
    // keep 0 to 8 and anything else becomes 8. Surfaces fold 4, 5 and 6 into 4, and everything
    // outside 0 to 6 becomes 5; host kind 5, for example, is curve kind 5 but surface kind 4.
    static const Row rows[] = {
        {-1, 8, 5}, {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 4},
        {6, 6, 4},  {7, 7, 5}, {8, 8, 5}, {9, 8, 5}, {100, 8, 5},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(MILCurveKind(r.in), r.curve) << r.in;
        EXPECT_EQ(MILSurfaceKind(r.in), r.surface) << r.in;
    }

    // On real curves: a circle is 1; a host curve of no known kind (8) and a failed request
    // are 8.
    ComPtr<IBody2> cylinder = BodyOfShape(OcctCylinder());
    const MILCurve circle = Edges(cylinder.Get()).front().Curve();
    EXPECT_EQ(circle.CurveType(), 1);
    EXPECT_TRUE(circle.IsCircle());
    EXPECT_FALSE(circle.IsLine());
    EXPECT_FALSE(circle.IsBCurve());
    // The last argument is the number of requests affected. With 1, the next CurveType() call
    // consumes the injected answer, and a later call would see the real curve again.
    requestlog::InjectAnswer("ICurve::Identity", HOST_CURVE_OTHER, 1);
    EXPECT_EQ(circle.CurveType(), 8);
    requestlog::InjectFailure("ICurve::Identity", E_FAIL, 1);
    EXPECT_EQ(circle.CurveType(), 8);
    // Reported() returns the messages gathered since the last call and empties the list, as the
    // empty result two lines on shows. Only the failed request left a message; the unknown kind
    // before it did not, although both came out as 8.
    EXPECT_EQ(Reported(), Texts{"CV API Failure: [ ICurve::Identity in MDLCurve::GetType() ]"});
    EXPECT_FALSE(MILCurve().IsCircle());
    EXPECT_EQ(Reported(), Texts{});  // the host pointer is asked directly: nothing to report

    // Surfaces: an extrusion and a revolution of a free-form profile are both 4.
    const TopoDS_Edge profile = BRepBuilderAPI_MakeEdge(Profile()).Edge();
    // Sweeping a single edge gives a shape with one face, so the extrusion and the half turn each
    // carry just the surface under test.
    const TopoDS_Shape swept = BRepPrimAPI_MakePrism(profile, gp_Vec(0, 4, 0)).Shape();
    const TopoDS_Shape turned = BRepPrimAPI_MakeRevol(profile, gp::OZ(), M_PI).Shape();
    struct SurfaceRow {
        const char* name;
        TopoDS_Shape shape;
        int host, layer;
    };
    const SurfaceRow surfaces[] = {
        {"plane", OcctBox(), 0, 0},      {"cylinder", OcctCylinder(), 1, 1}, {"sphere", OcctSphere(), 2, 2},
        {"torus", OcctTorus(), 3, 3},    {"bspline", OcctBSplineSheet(), 4, 4}, {"extrusion", swept, 5, 4},
        {"revolution", turned, 6, 4},
    };
    for (const SurfaceRow& s : surfaces) {
        ComPtr<IBody2> body = BodyOfShape(s.shape);
        ASSERT_TRUE(body) << s.name;
        // The variable lives outside the loop so that it still holds the matching surface after
        // the break. If no face matches, it holds the last face's surface and the kind check below
        // fails with the row's name.
        MILSurface surface;
        for (const ComPtr<IFace2>& f : FacesOf(body.Get())) {
            int kind = -1;
            surface = MILFace(f.Get()).GetSurface();
            if (surface.GetType(kind).value && kind == s.host) break;
        }
        int kind = -1;
        surface.GetType(kind);
        EXPECT_EQ(kind, s.host) << s.name;
        EXPECT_EQ(surface.SurfaceType(), s.layer) << s.name;
        EXPECT_EQ(surface.IsOtherKind(), s.layer == 4) << s.name;
    }
    // The host answers every kind test; only a null surface fails.
    EXPECT_EQ(MILSurface().SurfaceType(), 5);
    // A null surface leaves a message here, whereas IsCircle() on a null curve left none.
    EXPECT_EQ(Reported(), Texts{"Accessing Null Entity"});
}

// The offsets straddle a tolerance of 1e-4: 0.99e-4 still counts as on the line, 2e-4 does not.
// The offset direction is the line's direction crossed with the x axis, or with the y axis when
// the line runs close to x, so that the cross product cannot shrink towards zero.
TEST_F(MILCurveTest, PointOnWithinTheLinearTolerance)
{
    ComPtr<IBody2> box = BodyOfShape(OcctBox(10, 20, 30));
    const MILEdge edge = EdgeOfKind(box.Get(), 0);
    const MILCurve line = edge.Curve();
    ASSERT_FALSE(line.IsNull());
    mil_position root;
    mil_vector direction;
    ASSERT_TRUE(line.GetLineParams(root, direction).value);
    mil_position start, end;
    ASSERT_EQ(edge.GetEndPoints(start, end), 2);
    const mil_position mid = interpolate(0.5, start, end);
    // A direction across the line.
    const mil_vector across = normalise(cross(direction, std::fabs(direction.x) < 0.9 ? mil_vector(1, 0, 0)
                                                                                      : mil_vector(0, 1, 0)));
    struct Row {
        double offset;
        bool on;
    };
    for (const Row& r : {Row{0, true}, Row{0.5e-4, true}, Row{0.99e-4, true}, Row{2e-4, false}, Row{1, false}}) {
        // Being off the curve is an ordinary answer, so the status stays OK and only the value
        // tells the two cases apart.
        const MILResult<bool> on = line.IsPointOn(mid + across * r.offset);
        EXPECT_EQ(on.status, MIL_STATUS_OK);
        EXPECT_EQ(on.value, r.on) << r.offset;
        // The closest-point query itself succeeds at every distance.
        mil_position nearest;
        double t = 0;
        EXPECT_TRUE(line.ClosestPoint(mid + across * r.offset, nearest, t));
        EXPECT_NEAR(distance(nearest, mid), 0, 1e-9);
    }
    // A failing query: false, and still status 0.
    requestlog::InjectFailure("ICurve::IGetClosestPointOn", E_FAIL, 1);
    // Here a failed query looks the same to the caller as a point off the curve. The message list
    // is the only place where the difference shows.
    const MILResult<bool> failed = line.IsPointOn(mid);
    EXPECT_EQ(failed.status, MIL_STATUS_OK);
    EXPECT_FALSE(failed.value);
    EXPECT_EQ(Reported(), Texts{"CV API Failure: [ ICurve::IGetClosestPointOn in MDLCurve::GetClosestPoint() ]"});
}

TEST_F(MILCurveTest, ParamRangeFromTwoPointsOrTheEnds)
{
    ComPtr<IBody2> box = BodyOfShape(OcctBox(10, 20, 30));
    const MILEdge edge = EdgeOfKind(box.Get(), 0);
    const MILCurve line = edge.Curve();
    double s = 0, e = 0;
    bool closed = true, periodic = true;
    ASSERT_TRUE(line.GetEndParams(s, e, closed, periodic).value);
    EXPECT_FALSE(closed);
    // The points sit at a quarter and three quarters of the parameter range, so a range built from
    // them cannot be mistaken for one built from the ends.
    const mil_position a = line.PointAt(s + 0.25 * (e - s));
    const mil_position b = line.PointAt(s + 0.75 * (e - s));

    mil_interval range;
    // Both points, given late point first: ascending all the same.
    ASSERT_TRUE(line.ParamRange(range, &b, &a));
    EXPECT_EQ(range.kind, 1);
    EXPECT_NEAR(range.low, s + 0.25 * (e - s), 1e-9);
    EXPECT_NEAR(range.high, s + 0.75 * (e - s), 1e-9);
    // One point alone: the curve's end parameters.
    for (const mil_position* only : {&a, static_cast<const mil_position*>(nullptr)}) {
        // The loop passes &a first and then null, so the second round also covers the call with no
        // points at all. The expected bounds use min and max because the range is ascending
        // whichever way round the end parameters come.
        ASSERT_TRUE(line.ParamRange(range, only, nullptr));
        EXPECT_NEAR(range.low, std::min(s, e), 1e-12);
        EXPECT_NEAR(range.high, std::max(s, e), 1e-12);
        ASSERT_TRUE(line.ParamRange(range, nullptr, only));
        EXPECT_NEAR(range.high, std::max(s, e), 1e-12);
    }
    requestlog::InjectFailure("ICurve::GetEndParams", E_FAIL, 1);
    range = mil_interval(7, 8);
    // A single point is passed on purpose, since that is the path that asks for the end parameters
    // and so meets the injected failure. The range must keep its 7. The null curve below fails
    // without a message, which is why just one is expected.
    EXPECT_FALSE(line.ParamRange(range, &a, nullptr));
    EXPECT_EQ(range.low, 7);
    EXPECT_FALSE(MILCurve().ParamRange(range, &a, &b));
    EXPECT_EQ(Reported(), Texts{"CV API Failure: [ ICurve::GetEndParams in MDLCurve::GetEndParams() ]"});

    // The end parameters are cleared before the request: a failure leaves zeros.
    requestlog::InjectFailure("ICurve::GetEndParams", E_FAIL, 1);
    // The outputs start at 5 and true, so zeros and false afterwards prove that they were written
    // despite the failure.
    s = e = 5;
    closed = periodic = true;
    EXPECT_EQ(line.GetEndParams(s, e, closed, periodic).status, MIL_STATUS_API_FAILURE);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 0);
    EXPECT_FALSE(closed || periodic);
    Reported();
}

TEST_F(MILCurveTest, WireBodyOfASegmentHasOcctsLength)
{
    const TopoDS_Edge bspline = BRepBuilderAPI_MakeEdge(Profile()).Edge();
    struct Row {
        const char* name;
        TopoDS_Shape shape;
        int kind;
        double from, to;  // fractions of the curve's parameter range
    };
    const Row rows[] = {
        {"circle", OcctCylinder(2, 5), 1, 0.1, 0.6},
        {"line", OcctBox(10, 20, 30), 0, 0.2, 0.9},
        {"bspline", bspline, 4, 0.15, 0.8},
    };
    for (const Row& r : rows) {
        ComPtr<IBody2> body = BodyOfShape(r.shape);
        ASSERT_TRUE(body) << r.name;
        const MILEdge edge = EdgeOfKind(body.Get(), r.kind);
        const MILCurve curve = edge.Curve();
        ASSERT_FALSE(curve.IsNull()) << r.name;
        double s = 0, e = 0;
        bool closed, periodic;
        ASSERT_TRUE(curve.GetEndParams(s, e, closed, periodic).value);
        // Fractions of the range keep both ends inside the curve whatever its parameters are. For
        // the circle of radius 2, going from 0.1 to 0.6 covers half a turn, a length of 2 * pi.
        const double range[2] = {s + r.from * (e - s), s + r.to * (e - s)};

        // OCCT's length of the same stretch of the edge's own curve.
        double f = 0, l = 0;
        double gap = 1;
        const mil_position mid = curve.PointAt(0.5 * (range[0] + range[1]));
        // The OCCT edge is found by position, from the middle of the segment. The gap starts at 1,
        // so the check below fails unless the search really reports a close edge.
        const TopoDS_Edge occt = NearestEdge(r.shape, mid.x, mid.y, mid.z, &gap);
        ASSERT_LT(gap, 1e-7) << r.name;
        Handle(Geom_Curve) geom = BRep_Tool::Curve(occt, f, l);
        GeomAdaptor_Curve adaptor(geom);
        // The host's parameters are passed to OCCT unchanged, so this comparison also relies on
        // both sides using the same parameterisation of the curve.
        const double expected = GCPnts_AbscissaPoint::Length(adaptor, range[0], range[1]);

        MILBody wire;
        ASSERT_TRUE(curve.MakeWireBody(range, wire)) << r.name;
        ASSERT_FALSE(wire.IsNull());
        MILEntityList edges;
        ASSERT_EQ(wire.AllEdges(edges), 1) << r.name;
        const MILEdge made(static_cast<IEdge*>(edges.GetAt(0)));
        EXPECT_NEAR(made.GetLength().value, expected, 1e-7 * expected) << r.name;
        mil_position a, b;
        ASSERT_EQ(made.GetEndPoints(a, b), 2);
        // Checking the ends in order shows that the wire runs from range[0] to range[1] and not
        // the other way, which the length alone could not tell.
        EXPECT_LT(distance(a, curve.PointAt(range[0])), 1e-7) << r.name;
        EXPECT_LT(distance(b, curve.PointAt(range[1])), 1e-7) << r.name;
        edges.RemoveAll();
    }
    EXPECT_EQ(Reported(), Texts{});

    // Failures give false and a null body.
    ComPtr<IBody2> box = BodyOfShape(OcctBox());
    const MILCurve line = EdgeOfKind(box.Get(), 0).Curve();
    const double range[2] = {0.0, 1.0};
    for (const char* request : {"ICurve::ICreateTrimmedCurve2", "ICurve::ICreateWireBody"}) {
        // The output starts as a real body, so a null afterwards shows that the failing call
        // cleared it. The two requests are the two stages of the work, trimming the curve and then
        // making the wire, and each must fail cleanly by itself.
        MILBody wire(box.Get());
        requestlog::InjectFailure(request, E_FAIL, 1);
        EXPECT_FALSE(line.MakeWireBody(range, wire)) << request;
        EXPECT_TRUE(wire.IsNull()) << request;
        EXPECT_TRUE(Logged(request));
    }
    MILBody wire(box.Get());
    EXPECT_FALSE(MILCurve().MakeWireBody(range, wire));
    EXPECT_TRUE(wire.IsNull());
    // MakeWireBody signals failure through its return value and the null body alone; neither the
    // failed requests nor the null curve left a message.
    EXPECT_EQ(Reported(), Texts{});
}

TEST_F(MILCurveTest, IntervalNegation)
{
    const double one = 1, three = 3;
    struct Row {
        const char* name;
        mil_interval in;
        int kind;
        double low, high;  // of the result, where its kind bounds it
    };
    // Kind 1 has both ends, 2 only a lower one, 3 only an upper one and 4 none. Negation swaps and
    // negates the ends, so [1, 3] becomes [-3, -1], and "at least 1" of kind 2 becomes "at most
    // -1" of kind 3. The zeros standing for missing ends are placeholders that are not compared.
    const Row rows[] = {
        {"finite", mil_interval(1, 3), 1, -3, -1},
        {"point", mil_interval(2, 2), 1, -2, -2},
        {"empty", mil_interval(), 1, 1, 0},
        {"bounded below", mil_interval(2, &one, nullptr), 3, 0, -1},
        {"bounded above", mil_interval(3, nullptr, &three), 2, -3, 0},
        {"unbounded", mil_interval(4, nullptr, nullptr), 4, 0, 0},
    };
    for (const Row& r : rows) {
        const mil_interval n = -r.in;
        EXPECT_EQ(n.kind, r.kind) << r.name;
        if (n.bounded_below()) {
            EXPECT_EQ(n.low, r.low) << r.name;
        }
        if (n.bounded_above()) {
            EXPECT_EQ(n.high, r.high) << r.name;
        }
        EXPECT_EQ(n.is_empty(), r.in.is_empty()) << r.name;
        // Empty intervals are left out here because negation returns them unchanged and there is
        // nothing to undo.
        if (!r.in.is_empty()) {
            const mil_interval back = -n;
            EXPECT_EQ(back.kind, r.in.kind) << r.name;
        }
    }
    // An empty interval with ends apart stays exactly as it was.
    mil_interval empty;
    empty.low = 5;
    empty.high = -2;
    // Swapping and negating would have given low 2 and high -5, which is empty too. Comparing the
    // exact ends is what distinguishes that from leaving the interval alone.
    const mil_interval same = -empty;
    EXPECT_EQ(same.low, 5);
    EXPECT_EQ(same.high, -2);
}

TEST_F(MILCurveTest, CopiesAndReversals)
{
    ComPtr<IBody2> body = BodyOfShape(OcctCylinder());
    const MILCurve circle = Edges(body.Get()).front().Curve();
    double s = 0, e = 0;
    bool closed, periodic;
    ASSERT_TRUE(circle.GetEndParams(s, e, closed, periodic).value);
    mil_unit_vector tangent;
    const mil_position p = circle.PointAt(s + 1.0, tangent);

    const MILCurve once = circle.GetReversed();
    const MILCurve twice = once.GetReversed();
    ASSERT_FALSE(once.IsNull());
    ASSERT_FALSE(twice.IsNull());
    // A curve reversed twice has the original's shape and direction, yet it must compare unequal.
    // Equality here is about which host object is held, not about geometry.
    EXPECT_NE(twice, circle);
    EXPECT_NE(twice, once);
    // Reversal changes which parameter belongs to a point, so s + 1.0 cannot be reused on the
    // reversed curve. The parameter is looked up from the point on each curve before the tangent
    // is taken.
    auto tangentAt = [](const MILCurve& c, const mil_position& at) {
        double t = 0;
        EXPECT_TRUE(c.ParamAt(at, t));
        mil_unit_vector d;
        c.PointAt(t, d);
        return d;
    };
    EXPECT_NEAR(dot(tangentAt(once, p), tangent), -1, 1e-9);
    EXPECT_NEAR(dot(tangentAt(twice, p), tangent), 1, 1e-9);

    const MILCurve copy = circle.GetCopy();
    ASSERT_FALSE(copy.IsNull());
    EXPECT_NE(copy, circle);
    EXPECT_NEAR(copy.GetLength(s, e).value, circle.GetLength(s, e).value, 1e-12);
    EXPECT_EQ(Reported(), Texts{});
    EXPECT_TRUE(MILCurve().GetCopy().IsNull());
    EXPECT_TRUE(MILCurve().GetReversed().IsNull());
    // One message comes from GetCopy and one from GetReversed.
    EXPECT_EQ(Reported(), Texts(2, "Accessing Null Entity"));

    // Moves: the curve an edge hands out refuses, a copy moves; the status is 0 either way.
    const mil_transform shift = mil_transform::translation(mil_vector(0, 0, 7));
    // Since the status is OK for a move, a refusal and even a null curve, callers have to read the
    // value to know whether anything moved.
    MILResult<bool> moved = circle.ApplyTransform(shift);
    EXPECT_EQ(moved.status, MIL_STATUS_OK);
    EXPECT_FALSE(moved.value);
    moved = copy.ApplyTransform(shift);
    EXPECT_EQ(moved.status, MIL_STATUS_OK);
    EXPECT_TRUE(moved.value);
    mil_position centre, moveCentre;
    // Null pointers stand for the outputs that are not wanted, here everything but the centre. The
    // difference of 7 in z also shows that moving the copy left the edge's own curve in place.
    copy.CircleParams(&moveCentre, nullptr, nullptr);
    circle.CircleParams(&centre, nullptr, nullptr);
    EXPECT_NEAR(moveCentre.z - centre.z, 7, 1e-9);
    moved = MILCurve().ApplyTransform(shift);
    EXPECT_EQ(moved.status, MIL_STATUS_OK);
    EXPECT_FALSE(moved.value);
    Reported();

    // Trimmed between parameters and between points: the same stretch.
    const MILCurve byParams = circle.TrimmedBetweenParams(s + 0.5, s + 2.0);
    // Both routes should cover 1.5 radians, which on a radius of 2 gives a length of 3. Each
    // curve's end parameters are read back first, because a trimmed curve need not start where the
    // other one does.
    const MILCurve byPoints = circle.TrimmedBetweenPoints(circle.PointAt(s + 0.5), circle.PointAt(s + 2.0));
    ASSERT_FALSE(byParams.IsNull());
    ASSERT_FALSE(byPoints.IsNull());
    double a0, a1, b0, b1;
    ASSERT_TRUE(byParams.GetEndParams(a0, a1, closed, periodic).value);
    ASSERT_TRUE(byPoints.GetEndParams(b0, b1, closed, periodic).value);
    EXPECT_NEAR(byParams.GetLength(a0, a1).value, 2 * 1.5, 1e-7);
    EXPECT_NEAR(byPoints.GetLength(b0, b1).value, 2 * 1.5, 1e-7);
    EXPECT_TRUE(MILCurve().TrimmedBetweenPoints(p, p).IsNull());
    // Trimming a null curve returns a null curve silently, unlike GetCopy and GetReversed above.
    EXPECT_EQ(Reported(), Texts{});
}

class MILSurfaceTest : public MilWrapperTest {};

// OCCT's unit normal of the face at a point of it, the face's orientation applied.
gp_Dir OcctNormal(const TopoDS_Face& face, const mil_position& p)
{
    // Projecting the point gives the (u, v) of the nearest place on the underlying surface, where
    // the first derivatives yield the normal. That normal belongs to the surface alone, so it is
    // turned round for a face marked as reversed.
    GeomAPI_ProjectPointOnSurf project(gp_Pnt(p.x, p.y, p.z), BRep_Tool::Surface(face));
    double u = 0, v = 0;
    project.LowerDistanceParameters(u, v);
    BRepLProp_SLProps props(BRepAdaptor_Surface(face), u, v, 1, 1e-9);
    gp_Dir n = props.Normal();
    if (face.Orientation() == TopAbs_REVERSED) n.Reverse();
    return n;
}

TEST_F(MILSurfaceTest, FaceNormalFollowsTheFacesOrientation)
{
    const TopoDS_Shape shape = BlockWithHole();
    ComPtr<IBody2> body = BodyOfShape(shape);
    int walls = 0;
    for (const ComPtr<IFace2>& host : FacesOf(body.Get())) {
        const MILFace face(host.Get());
        double uv[4] = {};
        ASSERT_TRUE(face.GetUVBounds(uv).value);
        // A point inside the face (the middle of the top and bottom lies in the hole).
        mil_position p;
        mil_unit_vector surfaceNormal;
        // The second try matters only for the top and bottom, which are 20 wide. Their middle is
        // on the hole's axis, while a fraction of 0.2 lands 4 from two sides, about 8.5 from the
        // axis and well clear of the radius of 3.
        for (double f : {0.5, 0.2}) {
            ASSERT_TRUE(face.GetSurface().EvalAtUVParam(uv[0] + f * (uv[1] - uv[0]), uv[2] + f * (uv[3] - uv[2]), p,
                                                        surfaceNormal).value);
            if (face.IsOnFace(p, true).value) break;
        }
        const MILResult<mil_unit_vector> n = face.GetNormalAt(p);
        ASSERT_EQ(n.status, MIL_STATUS_OK);
        double gap = 1;
        const gp_Dir occt = OcctNormal(NearestFace(shape, p.x, p.y, p.z, &gap), p);
        // Ensures that the OCCT face compared is the one the point lies on before its normal is
        // trusted as the reference.
        ASSERT_LT(gap, 1e-7);
        EXPECT_NEAR(n.value.x, occt.X(), 1e-9);
        EXPECT_NEAR(n.value.y, occt.Y(), 1e-9);
        EXPECT_NEAR(n.value.z, occt.Z(), 1e-9);
        // The surface's own normal, negated where the face runs against it.
        EXPECT_NEAR(dot(n.value, surfaceNormal), face.GetSense().value ? 1 : -1, 1e-9);
        if (face.GetSurface().SurfaceType() == 1) {
            ++walls;
            // The hole's wall faces its axis: towards (10, 10, z).
            EXPECT_GT(dot(n.value, mil_position(10, 10, p.z) - p), 0);
        } else {
            // Box faces point out of the block.
            EXPECT_GT(dot(n.value, p - mil_position(10, 10, 5)), 0);
        }
        // The face's sense read the other way round negates the normal.
        requestlog::InjectAnswer("IFace2::FaceInSurfaceSense", face.GetSense().value ? 1 : 0, 1);
        // The host's flag is the inverse of GetSense(): answering 1 where the sense is true is
        // what flips it. The sense is read as an argument, before the injection takes hold, so it
        // is the real one.
        EXPECT_NEAR(dot(face.GetNormalAt(p).value, n.value), -1, 1e-12);
    }
    // Guards against the cylinder branch being skipped: exactly one face must have been the hole's
    // wall.
    EXPECT_EQ(walls, 1);
    EXPECT_EQ(Reported(), Texts{});
}

TEST_F(MILSurfaceTest, FaceNormalOffTheSurfaceUsesTheNearestFacePoint)
{
    const TopoDS_Shape shape = BlockWithHole();
    ComPtr<IBody2> body = BodyOfShape(shape);
    for (const ComPtr<IFace2>& host : FacesOf(body.Get())) {
        const MILFace face(host.Get());
        if (face.GetSurface().SurfaceType() != 1) continue;
        // A point inside the hole, 1 off the wall: its parameters cannot be had directly.
        const mil_position off(10 + 2, 10, 4);
        // The point lies 2 from the axis and the wall 3, so the nearest wall point is (13, 10, 4),
        // where the normal towards the axis is -x. The first parameter lookup fails and leaves its
        // message, and the retry from the nearest face point supplies the result with status OK.
        const MILResult<mil_unit_vector> n = face.GetNormalAt(off);
        EXPECT_EQ(n.status, MIL_STATUS_OK);
        EXPECT_NEAR(n.value.x, -1, 1e-9);
        EXPECT_NEAR(n.value.y, 0, 1e-9);
        EXPECT_EQ(Reported(), Texts{"CV API Failure: [ ISurface::IReverseEvaluate in MDLSurface::GetParam() ]"});
        // The nearest point's parameters fail too: that failure's status, the zero vector.
        requestlog::InjectFailure("ISurface::IReverseEvaluate", E_FAIL, 2);
        // This point is on the wall, so the lookup would normally work at once. The count of 2
        // makes both the direct lookup and the retry fail, hence two messages.
        const MILResult<mil_unit_vector> failed = face.GetNormalAt(mil_position(13, 10, 4));
        EXPECT_EQ(failed.status, MIL_STATUS_API_FAILURE);
        EXPECT_EQ(failed.value, mil_null_vector);
        EXPECT_EQ(Reported().size(), 2u);
        // The evaluation fails: its status.
        requestlog::InjectFailure("ISurface::IEvaluate", E_FAIL, 1);
        EXPECT_EQ(face.GetNormalAt(mil_position(13, 10, 4)).status, MIL_STATUS_API_FAILURE);
        EXPECT_EQ(Reported(), Texts{"CV API Failure: [ ISurface::IEvaluate in MDLSurface::Evaluate() ]"});
    }
    EXPECT_EQ(MILFace().GetNormalAt(mil_position()).status, MIL_STATUS_NULL_ENTITY);
}

// The host's four outputs at a point, and the layer's weighting of them.
double Weighted(const MILSurface& s, const mil_position& p, const mil_unit_vector& t)
{
    mil_unit_vector d1, d2, n;
    double k1 = 0, k2 = 0;
    EXPECT_TRUE(s.EvalAtPos(p, d1, k1, d2, k2, n).value);
    // The weights are crossed: the component along d1 multiplies k2 and the one along d2
    // multiplies k1. For t = d1 the result is therefore k2, the curvature across t rather than
    // along it.
    const double a = dot(t, d2), b = dot(t, d1);
    return b * b * k2 + a * a * k1;
}

TEST_F(MILSurfaceTest, NormalCurvatureIsTheCurvatureAcrossTheDirection)
{
    // Cylinder of radius 2 about z: along the axis the value is the curvature round it, and
    // round it the curvature along the axis (0).
    ComPtr<IBody2> cylinder = BodyOfShape(OcctCylinder(2, 5));
    ComPtr<IBody2> torus = BodyOfShape(OcctTorus(5, 1));
    struct Row {
        const char* name;
        IBody2* body;
        int kind;
        mil_position p;
        mil_unit_vector t;
        double magnitude;
    };
    // In the oblique row the tangent plane at (0, 2, 1) is spanned by x and z, and the direction
    // has a squared component of 1/2 on each. With curvatures 1/2 and 0 that gives 1/2 * 1/2 =
    // 0.25.
    const Row rows[] = {
        {"cylinder along axis", cylinder.Get(), 1, mil_position(2, 0, 2.5), mil_z_axis, 0.5},
        {"cylinder round axis", cylinder.Get(), 1, mil_position(2, 0, 2.5), mil_y_axis, 0.0},
        {"cylinder oblique", cylinder.Get(), 1, mil_position(0, 2, 1), normalise(mil_vector(1, 0, 1)), 0.25},
        // Outer equator of the torus: round the main axis the tube's curvature (1), round the
        // tube the curvature of the equator (1/6).
        {"torus round main axis", torus.Get(), 3, mil_position(6, 0, 0), mil_y_axis, 1.0},
        {"torus round tube", torus.Get(), 3, mil_position(6, 0, 0), mil_z_axis, 1.0 / 6.0},
    };
    for (const Row& r : rows) {
        MILSurface surface;
        for (const ComPtr<IFace2>& f : FacesOf(r.body))
            if (MILFace(f.Get()).GetSurface().SurfaceType() == r.kind) surface = MILFace(f.Get()).GetSurface();
        ASSERT_FALSE(surface.IsNull()) << r.name;
        const MILResult<double> k = surface.NormalCurvature(r.p, r.t);
        EXPECT_EQ(k.status, MIL_STATUS_OK) << r.name;
        EXPECT_DOUBLE_EQ(k.value, Weighted(surface, r.p, r.t)) << r.name;
        // Only the magnitude is compared with the hand value, because the sign depends on which
        // way the surface normal points. The line above checks the sign through the host's own
        // outputs.
        EXPECT_NEAR(std::fabs(k.value), r.magnitude, 1e-9) << r.name;
    }
    ComPtr<IBody2> box = BodyOfShape(OcctBox());
    const MILSurface plane = MILFace(FacesOf(box.Get()).front().Get()).GetSurface();
    requestlog::InjectFailure("ISurface::IEvaluateAtPoint", E_FAIL, 1);
    EXPECT_EQ(plane.NormalCurvature(mil_position(), mil_x_axis).status, MIL_STATUS_API_FAILURE);
    EXPECT_EQ(Reported(), Texts{"CV API Failure: [ ISurface::IEvaluateAtPoint in MDLSurface::EvalAtPos() ]"});
}

TEST_F(MILSurfaceTest, EvaluateCopiesOnlyWhatTheHostFilled)
{
    ComPtr<IBody2> body = BodyOfShape(OcctBSplineSheet());
    const MILSurface surface = MILFace(FacesOf(body.Get()).front().Get()).GetSurface();
    struct Row {
        int nu, nv;
        bool accepted;
    };
    // The accepted rows need at most nine vectors, (nu + 1) * (nv + 1): orders (2, 2) and (0, 8)
    // both come to exactly nine. Orders (9, 0) need ten and (2, 3) twelve, and both are refused,
    // as is a negative order.
    for (const Row& r : {Row{0, 0, true}, Row{1, 0, true}, Row{1, 1, true}, Row{2, 2, true}, Row{0, 8, true},
                         Row{2, 3, false}, Row{9, 0, false}, Row{4, 5, false}, Row{-1, 0, false}}) {
        // The lower limit of 1 is for the row with nu = -1, where the product is 0 but the call
        // still needs a buffer to pass.
        const int count = std::max(1, (r.nu + 1) * (r.nv + 1));
        // Exactly the size asked for, on the heap: a copy past it is caught by the sanitizer.
        std::vector<double> caller(3 * count, -777.0);
        mil_position point(9, 9, 9);
        mil_unit_vector normal;
        const bool ok = surface.Evaluate(0.3, 0.6, r.nu, r.nv, point, caller.data(), normal);
        EXPECT_EQ(ok, r.accepted) << r.nu << "," << r.nv;
        if (!r.accepted) {
            // A refused evaluation must leave the whole buffer at its marker value, not just part
            // of it.
            for (double v : caller) EXPECT_EQ(v, -777.0);
            EXPECT_EQ(Reported(), Texts{"CV API Failure: [ ISurface::IEvaluate in MDLSurface::Evaluate() ]"});
            continue;
        }
        std::vector<mil_vector> wrapper(count);
        mil_position p;
        // The same evaluation goes through the wrapper with an array of vectors. The caller's
        // doubles must hold those vectors packed as x, y, z in the same order.
        ASSERT_TRUE(MDLSurface(surface).Evaluate(0.3, 0.6, r.nu, r.nv, p, wrapper.data(), nullptr).value);
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(caller[3 * i], wrapper[i].x);
            EXPECT_EQ(caller[3 * i + 1], wrapper[i].y);
            EXPECT_EQ(caller[3 * i + 2], wrapper[i].z);
        }
        EXPECT_EQ(point, p);
        EXPECT_NEAR(len(normal), 1, 1e-12);
    }
    // Without an array only the point and the normal come back.
    mil_position point;
    mil_unit_vector normal;
    EXPECT_TRUE(surface.Evaluate(0.5, 0.5, 1, 1, point, static_cast<double*>(nullptr), normal));
    EXPECT_EQ(Reported(), Texts{});
}

TEST_F(MILSurfaceTest, PlaneRootNormalsAndDirections)
{
    ComPtr<IBody2> body = BodyOfShape(BlockWithHole());
    for (const ComPtr<IFace2>& host : FacesOf(body.Get())) {
        const MILSurface surface = MILFace(host.Get()).GetSurface();
        // The root is asked of every face, including the hole's wall, so both the planar and the
        // refused case are covered below.
        const MILResult<mil_position> root = surface.GetPlaneRoot();
        mil_par_box range;
        ASSERT_TRUE(surface.GetUVRange(range).value);
        const double uv[2] = {range.u.mid(), range.v.mid()};
        mil_position p;
        mil_unit_vector n;
        ASSERT_TRUE(surface.EvalPointNormal(uv, p, n));
        EXPECT_NEAR(len(n), 1, 1e-12);
        mil_unit_vector atPoint;
        EXPECT_TRUE(surface.NormalAtPoint(p, atPoint).value);
        EXPECT_NEAR(dot(atPoint, n), 1, 1e-9);
        mil_unit_vector du, dv, n2;
        ASSERT_TRUE(surface.EvalAtUVParamUnitDerivs(uv[0], uv[1], p, du, dv, n2));
        EXPECT_NEAR(len(du), 1, 1e-12);
        EXPECT_NEAR(len(dv), 1, 1e-12);
        // The unit directions are perpendicular on planes and on the cylinder, so their cross
        // product has length 1. The absolute value leaves open whether it points with the normal
        // or against it.
        EXPECT_NEAR(std::fabs(dot(cross(du, dv), n)), 1, 1e-9);
        mil_unit_vector u1, v1;
        ASSERT_TRUE(surface.UDirectionAt(uv[0], uv[1], p, u1, n2));
        ASSERT_TRUE(surface.VDirectionAt(uv[0], uv[1], p, v1, n2));
        EXPECT_NEAR(dot(u1, du), 1, 1e-12);
        EXPECT_NEAR(dot(v1, dv), 1, 1e-12);
        if (surface.SurfaceType() == 0) {
            EXPECT_EQ(root.status, MIL_STATUS_OK);
            EXPECT_NEAR(dot(p - root.value, n), 0, 1e-9);  // the root lies in the plane
        } else {
            // The refusal is carried by the status and a root at the origin. It leaves no message,
            // as the empty list after the loop confirms.
            EXPECT_EQ(root.status, MIL_STATUS_WRONG_KIND);
            EXPECT_EQ(root.value, mil_position(0, 0, 0));
        }
        mil_position nearest;
        // A step of 0.5 along the normal must lead back to the same point. On the hole's wall this
        // holds in either direction, because 0.5 is less than the radius of 3 and the step cannot
        // cross the axis.
        EXPECT_TRUE(surface.ClosestPoint(p + n * 0.5, nearest));
        EXPECT_LT(distance(nearest, p), 1e-7);
    }
    // The iso-parameter curve: the host gives none here, a null curve without a report.
    EXPECT_EQ(Reported(), Texts{});
    // A failed evaluation leaves the outputs alone.
    ComPtr<IBody2> box = BodyOfShape(OcctBox());
    const MILSurface plane = MILFace(FacesOf(box.Get()).front().Get()).GetSurface();
    requestlog::InjectFailure("ISurface::IEvaluate", E_FAIL, 1);
    const double uv[2] = {0, 0};
    mil_position p(1, 2, 3);
    mil_unit_vector n = mil_x_axis;
    EXPECT_FALSE(plane.EvalPointNormal(uv, p, n));
    EXPECT_EQ(p, mil_position(1, 2, 3));
    EXPECT_EQ(n, mil_x_axis);
    Reported();
}

class MILAccessTest : public MilWrapperTest {};

TEST_F(MILAccessTest, HostHandlesAddOneReference)
{
    ComPtr<IBody2> body = BodyOfShape(OcctCylinder());
    const MILEdge edge = Edges(body.Get()).front();
    const MILFace face(FacesOf(body.Get()).front().Get());
    const MILSurface surface = face.GetSurface();
    // Taken before any handle exists, as the baseline for the counts inside the block and after
    // it.
    const ULONG edgeRefs = RefCount(edge.GetHostPtr());
    {
        const MDLEdge handle = edge.GetMDLEdge();
        EXPECT_EQ(handle.GetHostPtr(), edge.GetHostPtr());
        EXPECT_EQ(RefCount(edge.GetHostPtr()), edgeRefs + 1);
        const MDLFace faceHandle = face.GetMDLFace();
        EXPECT_EQ(faceHandle.GetHostPtr(), face.GetHostPtr());
        EXPECT_EQ(RefCount(edge.GetHostPtr()), edgeRefs + 2);  // topology counts its body's
        const ULONG surfaceRefs = RefCount(surface.GetHostPtr());
        const MDLSurface surfaceHandle = surface.GetMDLSurface();
        // The surface has its own baseline, taken just before its handle is made, as it is counted
        // separately from the edge and the face.
        EXPECT_EQ(RefCount(surface.GetHostPtr()), surfaceRefs + 1);
    }
    // Leaving the block destroys all three handles, so the count must be back at the baseline; a
    // higher one would mean a leaked reference.
    EXPECT_EQ(RefCount(edge.GetHostPtr()), edgeRefs);
    EXPECT_TRUE(MILEdge().GetMDLEdge().IsNull());
    EXPECT_TRUE(MILFace().GetMDLFace().IsNull());
    EXPECT_TRUE(MILSurface().GetMDLSurface().IsNull());
    EXPECT_EQ(Reported(), Texts{});
}

// The plain forwarders of edges, co-edges, loops and vertices against the wrappers.
TEST_F(MILAccessTest, TopologyForwardersMatchTheWrappers)
{
    for (const TopoDS_Shape& shape : {OcctFilletedBlock(), BlockWithHole(), OcctModel("occ/CrankArm.brep")}) {
        ComPtr<IBody2> body = BodyOfShape(shape);
        ASSERT_TRUE(body);
        for (const MILEdge& edge : Edges(body.Get())) {
            // The reference makes the calls below go to MDLEdge's own methods, even for names such
            // as GetLength that exist on both types with different uses. The co-edge gets the same
            // treatment with cw.
            const MDLEdge& wrapper = edge;
            mil_position a, b, c, d;
            double s = 0, e = 0, s2 = 0, e2 = 0;
            EXPECT_EQ(edge.GetStartEndParamsPos(&s, &e, &a, &b).value,
                      wrapper.GetStartEndParamsPos(&s2, &e2, &c, &d).value);
            EXPECT_EQ(a, c);
            EXPECT_EQ(s, s2);
            EXPECT_EQ(edge.GetLength().value, wrapper.GetLength().value);
            EXPECT_EQ(edge.QueryFlag(), wrapper.QueryFlag().value);
            EXPECT_EQ(edge.StartVertex(), wrapper.GetStartVertex().value.GetHostPtr());
            EXPECT_EQ(edge.EndVertex(), wrapper.GetEndVertex().value.GetHostPtr());
            // The box is empty even for a real edge, so it cannot be used as the edge's extent.
            EXPECT_TRUE(edge.GetBox().value.is_empty());
            MILFace f1, f2;
            MDLFace g1, g2;
            EXPECT_TRUE(edge.AdjFaces(f1, f2).value);
            wrapper.GetAdjFaces(g1, g2);
            EXPECT_EQ(f1, g1.GetHostPtr());
            EXPECT_EQ(f2, g2.GetHostPtr());
            EXPECT_EQ(edge.EdgeInFaceSense(f1).value, wrapper.EdgeInFaceSense(g1).value);

            const MILCoEdge coedge = edge.FirstCoEdge();
            const MDLCoEdge& cw = coedge;
            ASSERT_FALSE(coedge.IsNull());
            EXPECT_EQ(coedge.Next(), cw.GetNext().value.GetHostPtr());
            EXPECT_EQ(coedge.Previous(), cw.GetPrevious().value.GetHostPtr());
            EXPECT_EQ(coedge.Partner(), cw.GetPartner().value.GetHostPtr());
            EXPECT_EQ(coedge.PartnerFace(), cw.GetPartnerFace().value.GetHostPtr());
            EXPECT_EQ(coedge.Loop(), cw.GetLoop().value.GetHostPtr());
            EXPECT_EQ(coedge.Face(), coedge.Loop().Face());
            EXPECT_EQ(coedge.Edge(), edge);
            // A co-edge gives a null curve even though its edge has one; the geometry has to come
            // from Edge().
            EXPECT_TRUE(coedge.Curve().IsNull());
            // Start and end follow the co-edge's own direction.
            mil_position cs, ce;
            ASSERT_TRUE(coedge.GetStartEndParamsPos(nullptr, nullptr, &cs, &ce).value);
            const bool sense = coedge.GetSense().value;
            // When the co-edge runs against its edge, its start is the edge's end vertex.
            EXPECT_EQ(coedge.StartVertex(), sense ? edge.StartVertex() : edge.EndVertex());
            // Closed edges such as the rim of the hole may have no vertices, so the positions are
            // compared only where a vertex exists.
            if (!coedge.StartVertex().IsNull()) {
                EXPECT_LT(distance(coedge.StartVertex().GetPoint().value, cs), 1e-7);
                EXPECT_LT(distance(coedge.EndVertex().GetPoint().value, ce), 1e-7);
            }
            const MILLoop loop = coedge.Loop();
            EXPECT_EQ(loop.GetHostNumEdges().value, MDLLoop(loop).GetNumEdges().value);
            EXPECT_EQ(loop.FirstCoEdge(), MDLLoop(loop).GetFirstCoEdge().value.GetHostPtr());
            EXPECT_EQ(loop.Next(), MDLLoop(loop).GetNext().value.GetHostPtr());
            EXPECT_FALSE(loop.Entity().IsNull());

            const MILVertex vertex = edge.StartVertex();
            if (!vertex.IsNull()) {
                MILEntityList mine, theirs;
                EXPECT_EQ(vertex.GetEdges(mine).value, MDLVertex(vertex).GetEdges(theirs).value);
                // Two equal counts could still hide a wrong list, so the edge we came from must be
                // among those its start vertex returns.
                EXPECT_TRUE(mine.Find(edge.GetHostPtr()));
                EXPECT_EQ(vertex.GetPoint().value, MDLVertex(vertex).GetPoint().value);
                mine.RemoveAll();
                theirs.RemoveAll();
            }
        }
    }
    EXPECT_EQ(Reported(), Texts{});
    // Record forms keep the wrapper's failure.
    ComPtr<IBody2> box = BodyOfShape(OcctBox());
    const MILCoEdge coedge = Edges(box.Get()).front().FirstCoEdge();
    requestlog::InjectFailure("ICoEdge::IGetPartner", E_FAIL, 1);
    // GetPartner() returns a record with a status, so a failed request can be told from a co-edge
    // without a partner. Partner() returns only the object.
    const MILResult<MILCoEdge> partner = coedge.GetPartner();
    EXPECT_EQ(partner.status, MIL_STATUS_API_FAILURE);
    EXPECT_TRUE(partner.value.IsNull());
    requestlog::InjectFailure("ICoEdge::GetSense", E_FAIL, 1);
    // The start vertex depends on the co-edge's sense. When the sense cannot be read, its failure
    // is passed on instead of a vertex being picked by default.
    EXPECT_EQ(coedge.GetStartVertex().status, MIL_STATUS_API_FAILURE);
    EXPECT_EQ(Reported().size(), 2u);
}

TEST_F(MILAccessTest, PlaneExtensionHoldsItsCoEdge)
{
    ComPtr<IBody2> box = BodyOfShape(OcctBox());
    const MILCoEdge coedge = Edges(box.Get()).front().FirstCoEdge();
    const ULONG refs = RefCount(coedge.GetHostPtr());
    {
        const mil_plane_extension plane(coedge, mil_position(1, 2, 3), mil_z_axis);
        // The plane keeps its own reference to the co-edge for as long as it lives, and the count
        // after the block shows that it is given up again.
        EXPECT_EQ(RefCount(coedge.GetHostPtr()), refs + 1);
        EXPECT_EQ(plane.coedge, coedge);
        EXPECT_EQ(plane.flag, 0);
        EXPECT_EQ(plane.root, mil_position(1, 2, 3));
        const mil_plane& base = plane;
        // The plane goes through z = 3 with normal +z, so a point at z = 5 is 2 above it; x and y
        // do not matter.
        EXPECT_DOUBLE_EQ(SignedDistance(base, mil_position(0, 0, 5)), 2);
    }
    EXPECT_EQ(RefCount(coedge.GetHostPtr()), refs);
    const mil_plane_extension empty;
    EXPECT_TRUE(empty.coedge.IsNull());
    EXPECT_EQ(empty.flag, 0);
    EXPECT_EQ(empty.normal, mil_null_vector);
}

}  // namespace
}  // namespace milcurvesurface_test_file
