/*
 * Holds the curve wrapper against OCCT. A parameterized test takes the edge curves of several
 * shapes, finds the OCCT edge lying under each one and compares points, derivatives, lengths and
 * the data particular to each kind of curve. The remaining tests mostly work on one circle of a
 * cylinder, plus a rational B-spline made by the host's modeller, and cover injected failures,
 * null handles, trimming, orientation and transforms. Reported() is emptied by reading it, so each
 * check of it covers the calls since the previous one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <BRepAdaptor_Curve.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopoDS_Edge.hxx>

#include "MIL/CV/MDL/MDLCurve.h"
#include "MIL/CV/MDL/MDLEdge.h"
#include "MIL/MILOption.h"
#include "MIL/tests/MilHostBodies.h"
#include "MIL/tests/MilOcctShapes.h"
#include "MIL/tests/MilWrapperFixture.h"
#include "platform/host/IModeler.h"
#include "platform/host/geometry/BodyStore.h"

namespace {

using namespace halvory::test;
namespace requestlog = halvory::platform::requestlog;

// For values that should agree up to rounding. Lengths, derivatives and closest points get wider
// limits where they are compared.
constexpr double kTol = 1e-7;

// A row of the shape table: the name ends up in the test name, and the function builds the shape
// when the test runs.
struct ShapeCase {
    const char* name;
    TopoDS_Shape (*make)();
};

TopoDS_Shape Box() { return OcctBox(); }
TopoDS_Shape Cylinder() { return OcctCylinder(); }
TopoDS_Shape Cone() { return OcctCone(); }
TopoDS_Shape CrankArm() { return OcctModel("occ/CrankArm.brep"); }

const ShapeCase kShapes[] = {
    {"box", Box},
    {"cylinder", Cylinder},
    {"cone", Cone},
    {"filleted_block", OcctFilletedBlock},
    {"elliptic_prism", OcctEllipticPrism},
    {"bspline_sheet", OcctBSplineSheet},
    {"crank_arm", CrankArm},
};

// Translates OCCT's curve type into the kind that MDLCurve::GetType gives. B-spline and Bezier
// curves share kind 4. The -1 matches none of the kinds, so a curve type not foreseen here fails
// the comparison.
int KindOf(const BRepAdaptor_Curve& c)
{
    switch (c.GetType()) {
    case GeomAbs_Line: return 0;
    case GeomAbs_Circle: return 1;
    case GeomAbs_Ellipse: return 2;
    case GeomAbs_BSplineCurve:
    case GeomAbs_BezierCurve: return 4;
    default: return -1;
    }
}

class MDLCurveShapes : public MilWrapperTest, public ::testing::WithParamInterface<ShapeCase> {};

// Every edge curve of the shape, held against the OCCT edge under its middle point.
TEST_P(MDLCurveShapes, ValuesMatchOcct)
{
    const TopoDS_Shape shape = GetParam().make();
    ASSERT_FALSE(shape.IsNull());
    ComPtr<IBody2> body = BodyOfShape(shape);
    ASSERT_TRUE(body);
    const auto edges = EdgesOf(body.Get());
    ASSERT_FALSE(edges.empty());
    for (const auto& hostEdge : edges) {
        MDLCurve curve = MDLEdge(hostEdge.Get()).GetCurve().value;
        ASSERT_FALSE(curve.IsNull());
        double t0 = 0, t1 = 0;
        bool closed = false, periodic = false;
        ASSERT_EQ(curve.GetEndParams(t0, t1, closed, periodic).status, MIL_STATUS_OK);
        // The middle lies away from the vertices, where several edges meet and the search for the
        // nearest edge could pick the wrong one.
        const double mid = 0.5 * (t0 + t1);
        mil_position p;
        mil_unit_vector tangent;
        MILResult<bool> at = curve.Evaluate(mid, p, tangent);
        ASSERT_TRUE(at.ok() && at.value);

        // Starts above the limit, so the assertion below fails if the search leaves it unset.
        double distance = 1;
        // Host edge and OCCT edge are paired by position: the nearest edge must pass through the
        // point, not merely close to it.
        const TopoDS_Edge edge = NearestEdge(shape, p.x, p.y, p.z, &distance);
        ASSERT_LT(distance, 1e-6);
        BRepAdaptor_Curve occt(edge);
        // The host curve keeps OCCT's parameter: same point and derivative at the same value.
        gp_Pnt q;
        gp_Vec d1;
        occt.D1(mid, q, d1);
        EXPECT_NEAR(p.x, q.X(), kTol);
        EXPECT_NEAR(p.y, q.Y(), kTol);
        EXPECT_NEAR(p.z, q.Z(), kTol);
        // The tangent is compared with OCCT's raw derivative, so its length is not 1 in general:
        // on a circle of radius 2 it is 2.
        EXPECT_NEAR(tangent.x, d1.X(), 1e-6);
        EXPECT_NEAR(tangent.y, d1.Y(), 1e-6);
        EXPECT_NEAR(tangent.z, d1.Z(), 1e-6);
        EXPECT_NEAR(t0, occt.FirstParameter(), kTol);
        EXPECT_NEAR(t1, occt.LastParameter(), kTol);

        MILResult<double> length = curve.GetLength(t0, t1);
        EXPECT_EQ(length.status, MIL_STATUS_OK);
        // OCCT integrates the length over the adaptor's whole range, which the two checks above
        // have shown to be t0 to t1.
        EXPECT_NEAR(length.value, GCPnts_AbscissaPoint::Length(occt, 1e-10), 1e-6);

        int kind = -1;
        EXPECT_TRUE(curve.GetType(kind).value);
        EXPECT_EQ(kind, KindOf(occt)) << GetParam().name;
        if (kind == 0) {
            mil_position root;
            mil_vector direction;
            EXPECT_TRUE(curve.GetLineParams(root, direction).value);
            const gp_Lin line = occt.Line();
            // A line can be given by any of its points, so the root is only required to lie on it,
            // not to equal OCCT's own origin.
            EXPECT_LT(line.Distance(gp_Pnt(root.x, root.y, root.z)), kTol);
            // The absolute dot product accepts either direction along the line. A result of 1 also
            // requires the direction to have unit length.
            EXPECT_NEAR(std::fabs(direction.x * line.Direction().X() + direction.y * line.Direction().Y() +
                                  direction.z * line.Direction().Z()),
                        1.0, kTol);
        } else if (kind == 1) {
            mil_position centre;
            mil_vector axis;
            double radius = 0;
            EXPECT_TRUE(curve.GetCircleParams(centre, axis, radius).value);
            const gp_Circ circle = occt.Circle();
            EXPECT_NEAR(radius, circle.Radius(), kTol);
            EXPECT_LT(circle.Location().Distance(gp_Pnt(centre.x, centre.y, centre.z)), kTol);
        } else if (kind == 2) {
            mil_position centre;
            mil_vector a1, a2;
            double r1 = 0, r2 = 0;
            EXPECT_TRUE(curve.GetEllipseParams(centre, r1, a1, r2, a2).value);
            const gp_Elips ellipse = occt.Ellipse();
            EXPECT_NEAR(r1, ellipse.MajorRadius(), kTol);
            EXPECT_NEAR(r2, ellipse.MinorRadius(), kTol);
            // An axis and its opposite describe the same ellipse, so the sign is ignored here too.
            EXPECT_NEAR(std::fabs(a1.x * ellipse.XAxis().Direction().X() + a1.y * ellipse.XAxis().Direction().Y() +
                                  a1.z * ellipse.XAxis().Direction().Z()),
                        1.0, kTol);
        } else if (kind == 4 && occt.GetType() == GeomAbs_BSplineCurve) {
            int* header = nullptr;
            double* knots = nullptr;
            double* controls = nullptr;
            // The call allocates the three arrays and the caller owns them, hence the delete[]
            // calls at the end of this branch.
            ASSERT_TRUE(curve.GetBCurveParams(header, knots, controls).value);
            Handle(Geom_BSplineCurve) bs = occt.BSpline();
            // A rational curve stores a weight after each point's x, y and z, making four values
            // per control point.
            const int dimension = bs->IsRational() ? 4 : 3;
            EXPECT_EQ(header[0], dimension);
            // The header holds the order, which is the degree plus one: a cubic has 4 here.
            EXPECT_EQ(header[1], bs->Degree() + 1);
            EXPECT_EQ(header[2], bs->NbPoles());
            EXPECT_EQ(knots[0], bs->KnotSequence().Value(bs->KnotSequence().Lower()));
            const gp_Pnt last = bs->Pole(bs->NbPoles());
            // Control points are packed one after another. With six points of four values, the
            // last one starts at index 4 * 5 = 20.
            const double* lastValues = controls + dimension * (bs->NbPoles() - 1);
            EXPECT_NEAR(lastValues[0], last.X(), kTol);
            EXPECT_NEAR(lastValues[2], last.Z(), kTol);
            delete[] header;
            delete[] knots;
            delete[] controls;
        }

        // The nearest curve point to a point pushed off the middle is the middle itself.
        const gp_Vec side = d1.Magnitude() > 0 ? gp_Vec(d1).Crossed(gp_Vec(0.3, 0.5, 0.7)) : gp_Vec(0, 0, 0);
        if (side.Magnitude() > 1e-3) {
            // Normalising first makes the push exactly 0.01 long, whatever the size of the
            // derivative.
            const gp_Vec push = side.Normalized() * 0.01;
            mil_position closest;
            double param = 0;
            ASSERT_TRUE(curve.GetClosestPoint(mil_position(p.x + push.X(), p.y + push.Y(), p.z + push.Z()), closest, &param).value);
            EXPECT_NEAR(closest.x, p.x, 1e-5);
            EXPECT_NEAR(closest.y, p.y, 1e-5);
            EXPECT_NEAR(closest.z, p.z, 1e-5);
            // The parameter is optional: a null pointer must still give success.
            EXPECT_TRUE(curve.GetClosestParam(p, nullptr).value);
        }
    }
    EXPECT_EQ(Reported(), Texts{});
}

INSTANTIATE_TEST_SUITE_P(Bodies, MDLCurveShapes, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

class MDLCurveTest : public MilWrapperTest {
protected:
    void SetUp() override
    {
        MilWrapperTest::SetUp();
        body = BodyOfShape(OcctCylinder());
        ASSERT_TRUE(body);
        for (const auto& e : EdgesOf(body.Get())) {
            MDLCurve c = MDLEdge(e.Get()).GetCurve().value;
            int kind = -1;
            c.GetType(kind);
            // A later circle replaces an earlier one, so the last circular edge found is kept. The
            // handle outlives the vector of edges it came from.
            if (kind == 1) circle = c;
        }
        ASSERT_FALSE(circle.IsNull());
        // Texts left over from the search are dropped, so each test starts with none.
        Reported();
    }
    ComPtr<IBody2> body;
    MDLCurve circle;
};

TEST_F(MDLCurveTest, FailingRequestsReportTheirTexts)
{
    struct Case {
        const char* request;
        const char* text;
        // The table takes only calls that return MILResult<bool>. GetLength, Copy and Reverse
        // return other types and are tested after it.
        MILResult<bool> (*call)(const MDLCurve&);
    };
    static const Case cases[] = {
        {"ICurve::get_ILineParams", "CV API Failure: [ ICurve::get_ILineParams in MDLCurve::GetLineParams() ]",
         [](const MDLCurve& c) { mil_position p; mil_vector d; return c.GetLineParams(p, d); }},
        {"ICurve::get_ICircleParams", "CV API Failure: [ ICurve::get_ICircleParams in MDLCurve::GetCircleParams() ]",
         [](const MDLCurve& c) { mil_position p; mil_vector d; double r; return c.GetCircleParams(p, d, r); }},
        {"ICurve::IGetEllipseParams", "CV API Failure: [ ICurve::IGetEllipseParamsin MDLCurve::GetEllipseParams() ]",
         [](const MDLCurve& c) { mil_position p; mil_vector a, b; double r, s; return c.GetEllipseParams(p, r, a, s, b); }},
        {"ICurve::IGetBCurveParamsSize", "CV API Failure: [ ICurve::IGetBCurveParamsSize in MDLCurve::GetBCurveParams() ]",
         [](const MDLCurve& c) { int* h; double *k, *v; return c.GetBCurveParams(h, k, v); }},
        {"ICurve::IGetBCurveParams", "CV API Failure: [ ICurve::IGetBCurveParams in MDLCurve::GetBCurveParams() ]",
         [](const MDLCurve& c) { int* h; double *k, *v; return c.GetBCurveParams(h, k, v); }},
        {"ICurve::Identity", "CV API Failure: [ ICurve::Identity in MDLCurve::GetType() ]",
         [](const MDLCurve& c) { int k; return c.GetType(k); }},
        {"ICurve::IEvaluate", "CV API Failure: [ ICurve::IEvaluate in MDLCurve::Evaluate() ]",
         [](const MDLCurve& c) { mil_position p; mil_unit_vector t; return c.Evaluate(0.5, p, t); }},
        {"ICurve::IEvaluate", "CV API Failure: [ ICurve::IEvaluate in MDLCurve::Evaluate() ]",
         [](const MDLCurve& c) { mil_position p; mil_vector d[2]; return c.Evaluate(0.5, 1, p, d, nullptr); }},
        {"ICurve::IGetClosestPointOn", "CV API Failure: [ ICurve::IGetClosestPointOn in MDLCurve::GetClosestPoint() ]",
         [](const MDLCurve& c) { double t; return c.GetClosestParam(mil_position(), &t); }},
        {"ICurve::GetEndParams", "CV API Failure: [ ICurve::GetEndParams in MDLCurve::GetEndParams() ]",
         [](const MDLCurve& c) { double a, b; bool f, g; return c.GetEndParams(a, b, f, g); }},
    };
    for (const Case& c : cases) {
        requestlog::InjectFailure(c.request, E_FAIL, 1);
        // The circle serves even for line and ellipse requests, because the injected failure
        // answers before the kind of curve matters.
        MILResult<bool> r = c.call(circle);
        EXPECT_EQ(r.status, MIL_STATUS_API_FAILURE) << c.request;
        EXPECT_FALSE(r.value) << c.request;
        EXPECT_EQ(Reported(), Texts{c.text}) << c.request;
    }
    requestlog::InjectFailure("ICurve::GetLength", E_FAIL, 1);
    MILResult<double> length = circle.GetLength(0, 1);
    EXPECT_EQ(length.status, MIL_STATUS_API_FAILURE);
    EXPECT_EQ(length.value, 0.0);
    requestlog::InjectFailure("ICurve::ICopy", E_FAIL, 1);
    EXPECT_TRUE(circle.Copy().value.IsNull());
    requestlog::InjectFailure("ICurve::IReverseCurve", E_FAIL, 1);
    MILResult<MDLCurve> reversed = circle.Reverse();
    EXPECT_EQ(reversed.status, MIL_STATUS_API_FAILURE);
    // The three texts are read together and must stand in the order of the calls.
    EXPECT_EQ(Reported(), (Texts{"CV API Failure: [ ICurve::GetLength in MDLCurve::GetLength() ]",
                                 "CV API Failure: [ ICurve::ICopy in MDLCurve::Copy() ]",
                                 "CV API Failure: [ ICurve::IReverseCurve in MDLCurve::Reverse() ]"}));
    // Host curves carry no attributes: the entity request fails with its own text.
    EXPECT_EQ(circle.GetEntity().status, MIL_STATUS_API_FAILURE);
    EXPECT_EQ(Reported(), Texts{"CV API Failure: [ ICurve::QueryInterface in MDLCurve::GetEntity() ]"});
}

TEST_F(MDLCurveTest, NullCurveReportsEveryCall)
{
    const MDLCurve null;
    mil_position p;
    mil_vector v;
    mil_unit_vector t;
    double a = 0, b = 0;
    bool f = false, g = false;
    // Starts at a value that is no kind, and the array pointer below starts null, to show further
    // down that a null curve leaves its outputs alone.
    int kind = -1;
    int* h = nullptr;
    double *k = nullptr, *c = nullptr;
    const int statuses[] = {
        null.GetEntity().status,         null.GetLineParams(p, v).status,       null.GetCircleParams(p, v, a).status,
        null.GetEllipseParams(p, a, v, b, v).status, null.GetBCurveParams(h, k, c).status, null.GetLength(0, 1).status,
        null.GetType(kind).status,       null.GetTrimmedBaseType(kind).status,  null.Copy().status,
        null.Reverse().status,           null.Evaluate(0, 1, p, nullptr, &t).status, null.Evaluate(0, p, t).status,
        null.GetClosestPoint(p, p, &a).status, null.GetClosestParam(p, &a).status, null.GetEndParams(a, b, f, g).status,
        null.Trim(0, 1).status,
    };
    for (int s : statuses) EXPECT_EQ(s, MIL_STATUS_NULL_ENTITY);
    EXPECT_EQ(kind, -1);
    EXPECT_EQ(h, nullptr);
    const Texts texts = Reported();
    // One message for each of the 16 calls; a call that reported twice, or not at all, would
    // change the number.
    EXPECT_EQ(texts.size(), std::size(statuses));
    for (const std::string& text : texts) EXPECT_EQ(text, "Accessing Null Entity");
}

TEST_F(MDLCurveTest, IdentitiesMapToKinds)
{
    struct Case {
        double identity;
        int kind;
    };
    // The kinds do not simply follow the numbers: 3007 and 42 both give 8, while 3008 gives 6.
    const Case cases[] = {{3001, 0}, {3002, 1}, {3003, 2}, {3004, 3}, {3005, 4}, {3006, 5}, {3007, 8}, {3008, 6}, {42, 8}};
    for (const Case& c : cases) {
        requestlog::InjectAnswer("ICurve::Identity", c.identity, 1);
        int kind = -1;
        EXPECT_TRUE(circle.GetType(kind).value);
        EXPECT_EQ(kind, c.kind) << c.identity;
    }
    // A trimmed curve is told by the host's shape tests; none answering true leaves kind 7.
    requestlog::InjectAnswer("ICurve::Identity", 3009, 1);
    int kind = -1;
    EXPECT_TRUE(circle.GetType(kind).value);
    // The curve underneath is still the circle, so the host's own circle test answers true and the
    // kind is 1.
    EXPECT_EQ(kind, 1);
    requestlog::InjectAnswer("ICurve::Identity", 3009, 1);
    // Turning that one answer to false leaves no shape test that fits.
    requestlog::InjectAnswer("ICurve::IsCircle", 0, 1);
    EXPECT_TRUE(circle.GetType(kind).value);
    EXPECT_EQ(kind, 7);
    EXPECT_EQ(Reported(), Texts{});
}

TEST_F(MDLCurveTest, TrimCopyReverseAndOrientationSwitch)
{
    double t0 = 0, t1 = 0;
    bool closed = false, periodic = false;
    ASSERT_TRUE(circle.GetEndParams(t0, t1, closed, periodic).value);
    EXPECT_TRUE(closed);
    MDLCurve trimmed = circle.Trim(0.5, 2.0).value;
    ASSERT_FALSE(trimmed.IsNull());
    int kind = -1;
    EXPECT_TRUE(trimmed.GetType(kind).value);
    EXPECT_EQ(kind, 1);
    // The trimmed curve keeps the circle's parameter, an angle, so the range 0.5 to 2.0 spans 1.5
    // radians and the arc is 3 long.
    EXPECT_NEAR(trimmed.GetLength(0.5, 2.0).value, 2 * 1.5, 1e-7);  // radius 2

    MDLCurve copy = circle.Copy().value;
    ASSERT_FALSE(copy.IsNull());
    // The copy is a host object of its own, so the handles differ although the geometry is the
    // same.
    EXPECT_NE(copy, circle);
    MDLCurve reversed = circle.Reverse().value;
    ASSERT_FALSE(reversed.IsNull());
    mil_position p, q;
    mil_unit_vector forward, backward;
    circle.Evaluate(1.0, 0, p, nullptr, &forward);
    double param = 0;
    // The reversed curve has its own parameter, so the value 1.0 may lie elsewhere on it. The
    // point is looked up first, and the tangents are then compared at the same place.
    reversed.GetClosestPoint(p, q, &param);
    reversed.Evaluate(param, 0, q, nullptr, &backward);
    EXPECT_NEAR(forward.x, -backward.x, 1e-6);
    EXPECT_NEAR(forward.y, -backward.y, 1e-6);

    // Switch 3 off reads every curve the other way round.
    mil_vector derivatives[3] = {mil_vector(9, 9, 9), mil_vector(9, 9, 9), mil_vector(9, 9, 9)};
    mil_position point;
    mil_unit_vector tangent;
    ASSERT_TRUE(circle.Evaluate(1.0, 1, point, derivatives, &tangent).value);
    // Saved before the switch is turned, because the same array is filled again below.
    const mil_vector kept = derivatives[1];
    EXPECT_EQ(derivatives[2].x, 9.0);  // the host gives no second derivative
    ASSERT_TRUE(MILSetOption(3, 0));
    ASSERT_TRUE(circle.Evaluate(1.0, 1, point, derivatives, &tangent).value);
    // Only the direction of reading changes: the first derivative is the saved one with its sign
    // turned.
    EXPECT_EQ(derivatives[1].x, -kept.x);
    EXPECT_NEAR(tangent.x, forward.x * -1, 1e-12);
    mil_unit_vector asGiven;
    circle.Evaluate(1.0, point, asGiven);
    // This overload hands out the derivative as it is, so it is compared with the saved derivative
    // and not with the earlier tangent.
    EXPECT_NEAR(asGiven.x, -kept.x, 1e-12);
    EXPECT_EQ(Reported(), Texts{});
}

// A rational B-spline of order 4 with 6 control points (dimension 4) made by the host's
// modeller: 10 knots and 24 control values come back, and the curve is OCCT's curve of the
// same data.
TEST_F(MDLCurveTest, RationalBSplineGivesItsKnotsAndWeightedPoints)
{
    const std::int32_t header[4] = {4, 4, 6, 0};
    // Six points plus order 4 make 10 knots. The end values stand four times, once per order, so
    // the curve begins and ends at its outer control points.
    const double knots[10] = {0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
    double values[24];
    TColgp_Array1OfPnt poles(1, 6);
    TColStd_Array1OfReal weights(1, 6);
    for (int i = 0; i < 6; ++i) {
        // For i = 3 this gives the point (3, 2, 1.5) with weight 1.75.
        const gp_Pnt pole(i, (i % 2) * 2.0, 0.5 * i);
        const double weight = 1.0 + 0.25 * i;
        // OCCT's arrays count from 1, the host's from 0.
        poles.SetValue(i + 1, pole);
        weights.SetValue(i + 1, weight);
        // The coordinates go in as they are, not multiplied by the weight, and must come back the
        // same way.
        const double record[4] = {pole.X(), pole.Y(), pole.Z(), weight};
        std::copy(record, record + 4, values + 4 * i);
    }
    // OCCT wants each knot once with its multiplicity: 0, 1, 2, 3 with 4, 1, 1, 4, which adds up
    // to the same 10 knots.
    TColStd_Array1OfReal unique(1, 4);
    TColStd_Array1OfInteger multiplicities(1, 4);
    const double u[4] = {0, 1, 2, 3};
    const int m[4] = {4, 1, 1, 4};
    for (int i = 0; i < 4; ++i) {
        unique.SetValue(i + 1, u[i]);
        multiplicities.SetValue(i + 1, m[i]);
    }
    // The last argument is the degree, 3, while the host's header gives the order, 4.
    const Handle(Geom_BSplineCurve) occt = new Geom_BSplineCurve(poles, weights, unique, multiplicities, 3);

    ComPtr<IModeler> modeler;
    ASSERT_EQ(halvory::platform::CreateModeler(modeler.Put()), S_OK);
    ComPtr<ICurve> host;
    ASSERT_EQ(modeler->ICreateBsplineCurve(header, knots, values, host.Put()), S_OK);
    const MDLCurve curve(host.Get());
    int kind = -1;
    ASSERT_TRUE(curve.GetType(kind).value);
    EXPECT_EQ(kind, 4);

    int* got = nullptr;
    double* gotKnots = nullptr;
    double* gotValues = nullptr;
    ASSERT_TRUE(curve.GetBCurveParams(got, gotKnots, gotValues).value);
    EXPECT_EQ(std::vector<int>(got, got + 4), (std::vector<int>{4, 4, 6, 0}));
    EXPECT_EQ(std::vector<double>(gotKnots, gotKnots + 10), std::vector<double>(knots, knots + 10));
    for (int i = 0; i < 24; ++i) EXPECT_NEAR(gotValues[i], values[i], 1e-12) << i;
    delete[] got;
    delete[] gotKnots;
    delete[] gotValues;

    // Both ends and one value inside each of the three knot spans.
    for (double t : {0.0, 0.4, 1.5, 2.9, 3.0}) {
        mil_position point;
        mil_unit_vector tangent;
        ASSERT_TRUE(curve.Evaluate(t, point, tangent).value);
        gp_Pnt p;
        gp_Vec d1;
        occt->D1(t, p, d1);
        EXPECT_LT(distance(point, mil_position(p.X(), p.Y(), p.Z())), 1e-12) << t;
        EXPECT_NEAR(tangent.x, d1.X(), 1e-9) << t;  // as the host gives it, not normalised
        EXPECT_NEAR(tangent.z, d1.Z(), 1e-9) << t;
    }
    EXPECT_NEAR(curve.GetLength(0, 3).value, GCPnts_AbscissaPoint::Length(GeomAdaptor_Curve(occt), 1e-12), 1e-9);

    // No trimmed copy from the host: a null curve with status 0, unreported.
    halvory::platform::requestlog::InjectFailure("ICurve::ICreateTrimmedCurve", E_FAIL, 1);
    MILResult<MDLCurve> trimmed = curve.Trim(0.5, 2.5);
    EXPECT_EQ(trimmed.status, MIL_STATUS_OK);
    EXPECT_TRUE(trimmed.value.IsNull());
    EXPECT_EQ(Reported(), Texts{});
}

TEST_F(MDLCurveTest, EvaluateWithoutDerivativesFillsOnlyThePoint)
{
    mil_vector derivatives[2] = {mil_vector(9, 9, 9), mil_vector(9, 9, 9)};
    mil_position point;
    ASSERT_TRUE(circle.Evaluate(0.0, 0, point, derivatives, nullptr).value);
    // At order 0 the first entry receives the point itself, and the entry for the first derivative
    // keeps its nine.
    EXPECT_EQ(derivatives[0].x, point.x);
    EXPECT_EQ(derivatives[1].x, 9.0);
}

// A free curve moves in place exactly as the layer's own transform moves its points.
TEST_F(MDLCurveTest, TransformMovesAFreeCurveLikeTheLayersTransform)
{
    MDLCurve copy = circle.Copy().value;
    ASSERT_FALSE(copy.IsNull());
    mil_transform move = mil_transform::rotation(0.7, mil_vector(0.2, 0.3, 1.0));
    const mil_transform shift = mil_transform::translation(mil_vector(1, -2, 3.5));
    // The expected points go through this same combined transform, so the test does not depend on
    // which part is applied first.
    move.compose_with(&shift);
    const double params[] = {0.0, 0.9, 2.5, 4.0};
    mil_position before[4];
    mil_unit_vector tangent;
    // Taken before the move, as the curve is changed in place and its old points cannot be asked
    // for afterwards.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(copy.Evaluate(params[i], before[i], tangent).value);
    mil_position centre;
    mil_vector axis;
    double radius = 0;
    ASSERT_TRUE(copy.GetCircleParams(centre, axis, radius).value);

    MILResult<bool> moved = copy.Transform(&move);
    EXPECT_EQ(moved.status, MIL_STATUS_OK);
    // Checked apart from the status, because a refused move also has status OK and shows only in
    // this value.
    ASSERT_TRUE(moved.value);
    for (int i = 0; i < 4; ++i) {
        mil_position after;
        ASSERT_TRUE(copy.Evaluate(params[i], after, tangent).value);
        // The move must keep the parameter: the same value has to lead to the moved image of the
        // same point.
        EXPECT_LT(distance(after, apply_to_position(before[i], &move)), 1e-9) << params[i];
    }
    mil_position movedCentre;
    double movedRadius = 0;
    ASSERT_TRUE(copy.GetCircleParams(movedCentre, axis, movedRadius).value);
    EXPECT_LT(distance(movedCentre, apply_to_position(centre, &move)), 1e-9);
    EXPECT_NEAR(movedRadius, radius, 1e-12);
    // The curve the edge handed out stayed where it was.
    mil_position edgePoint;
    // The copy was evaluated at this parameter before it moved, when it still coincided with the
    // circle, so its old point serves as the reference.
    ASSERT_TRUE(circle.Evaluate(params[1], edgePoint, tangent).value);
    EXPECT_LT(distance(edgePoint, before[1]), 1e-12);

    // A null transform is the identity; a scaling by 2 doubles the radius.
    EXPECT_TRUE(copy.Transform(nullptr).value);
    const mil_transform twice = mil_transform::scaling(2.0);
    ASSERT_TRUE(copy.Transform(&twice).value);
    ASSERT_TRUE(copy.GetCircleParams(movedCentre, axis, movedRadius).value);
    // The radius was read before the first move. Rotation, shift and the null transform leave it
    // alone, so 2 becomes 4.
    EXPECT_NEAR(movedRadius, 2 * radius, 1e-9);
    EXPECT_EQ(Reported(), Texts{});
}

// Every way the move can be refused gives false with status 0 and no report; the curve stays.
TEST_F(MDLCurveTest, TransformRefusalsAreFalseAndUnreported)
{
    MDLCurve copy = circle.Copy().value;
    ASSERT_FALSE(copy.IsNull());
    const mil_transform shift = mil_transform::translation(mil_vector(5, 0, 0));
    // Scaling by zero would collapse the curve into a point.
    const mil_transform flat = mil_transform::scaling(0.0);
    struct Case {
        const char* what;
        const MDLCurve* curve;
        const mil_transform* transform;
        const char* failing;  // request made to fail, or null
    };
    // S_FALSE is a success code in COM, so a test for failure alone would take those two refusals
    // for completed moves.
    const Case cases[] = {
        {"no transform data", &copy, &shift, "ICurve::QueryInterface"},
        {"data refused", &copy, &shift, "IMathTransform::SetArrayData"},
        {"degenerate data (S_FALSE)", &copy, &flat, nullptr},
        {"move failed", &copy, &shift, "ICurve::ApplyTransform"},
        {"the edge's own curve (S_FALSE)", &circle, &shift, nullptr},
    };
    mil_position start;
    mil_unit_vector tangent;
    ASSERT_TRUE(copy.Evaluate(0.3, start, tangent).value);
    for (const Case& c : cases) {
        if (c.failing) requestlog::InjectFailure(c.failing, E_FAIL, 1);
        MILResult<bool> r = c.curve->Transform(c.transform);
        EXPECT_EQ(r.status, MIL_STATUS_OK) << c.what;
        EXPECT_FALSE(r.value) << c.what;
        // Removes an injection that was not used up, which would otherwise disturb the evaluation
        // below.
        requestlog::ClearInjections();
        mil_position now;
        ASSERT_TRUE(c.curve->Evaluate(0.3, now, tangent).value);
        // The circle and its copy coincide, so one starting point serves for all rows. It also
        // shows that no earlier row has moved the copy.
        EXPECT_LT(distance(now, start), 1e-12) << c.what;
    }
    EXPECT_EQ(Reported(), Texts{});
    const MDLCurve null;
    EXPECT_EQ(null.Transform(&shift).status, MIL_STATUS_NULL_ENTITY);
    EXPECT_EQ(Reported(), Texts{"Accessing Null Entity"});
}

// A size answer that disagrees with the data: the host fills only the array it is given, and
// header counts that do not fit that array are refused, never read past.
TEST_F(MDLCurveTest, BSplineHeaderLargerThanTheAnsweredSizeIsRefused)
{
    long size = 0;
    ASSERT_EQ(circle.GetHostPtr()->IGetBCurveParamsSize(1, &size), S_OK);
    // Keeps the row that is one too small clear of the rows for 3 and 1, so they stay different
    // cases.
    ASSERT_GT(size, 4);
    // The same text as for a failing IGetBCurveParams, although here only the answer about the
    // size was altered.
    const char* refused = "CV API Failure: [ ICurve::IGetBCurveParams in MDLCurve::GetBCurveParams() ]";
    struct Case {
        double size;
        bool ok;
    };
    // One value short is already refused, as are sizes far too small, while five spare values do
    // no harm.
    const Case cases[] = {{double(size - 1), false}, {3, false}, {1, false}, {double(size + 5), true}};
    for (const Case& c : cases) {
        requestlog::InjectAnswer("ICurve::IGetBCurveParamsSize", c.size, 1);
        int* header = nullptr;
        double* knots = nullptr;
        double* controls = nullptr;
        MILResult<bool> r = circle.GetBCurveParams(header, knots, controls);
        EXPECT_EQ(r.value, c.ok) << c.size;
        EXPECT_EQ(r.status, c.ok ? MIL_STATUS_OK : MIL_STATUS_API_FAILURE) << c.size;
        // Both sides are truth values: the header must stay null exactly when the call is refused.
        EXPECT_EQ(header == nullptr, !c.ok) << c.size;
        EXPECT_EQ(Reported(), c.ok ? Texts{} : Texts{refused}) << c.size;
        // Deleting a null pointer does nothing, so the refused rows need no special case.
        delete[] header;
        delete[] knots;
        delete[] controls;
    }
}

}  // namespace
