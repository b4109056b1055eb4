// Curve recognition on real edges: OCCT lines, circle arcs, ellipses and parabolas made B-spline
// edges, curves that are none of them, a zero-length edge and every B-spline edge of the OCCT
// sample models. Parameters are checked against the construction and the edges' own points.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <BRepAdaptor_Curve.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_OffsetCurve.hxx>
#include <Geom_Parabola.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Ax2.hxx>

#include "MIL/Common/KMIL/MILEdge.h"
#include "bodydiff/recognition/CurveRecognition.h"
#include "bodydiff/recognition/FittingNumerics.h"
#include "bodydiff/recognition/SimGeom.h"
#include "bodydiff/recognition/tests/RecognitionChecks.h"
#include "bodydiff/recognition/tests/RecognitionEdges.h"
#include "bodydiff/recognition/tests/RecognitionFaces.h"
#include "bodydiff/recognition/tests/RecognitionState.h"
#include "platform/win/RequestLog.h"

namespace {

using namespace halvory::test;

void ExpectSamePoint(const mil_position& actual, const gp_Pnt& expected, const std::string& what)
{
    ExpectClose(actual.x, expected.X(), what + " x");
    ExpectClose(actual.y, expected.Y(), what + " y");
    ExpectClose(actual.z, expected.Z(), what + " z");
}

// ToText hands over a char array that the caller must free with delete[], which this holder does
// when the test leaves its scope, also after a failed assertion. The check is an EXPECT because a
// fatal assertion cannot return from a constructor.
struct CurveText {
    char* text = nullptr;
    explicit CurveText(const CSimGeomCurve& curve) { EXPECT_EQ(curve.ToText(&text), 1); }
    ~CurveText() { delete[] text; }
};

// Tilted and away from the origin, so that a dropped or swapped coordinate shows. The x direction
// is already perpendicular to the normal (1 - 1 + 0 = 0), so gp_Ax2 keeps it as given.
const gp_Ax2 kCurveFrame(gp_Pnt(1, -2, 3), gp_Dir(1, 1, 2), gp_Dir(1, -1, 0));

// The B-spline of a circle or ellipse has the same shape but does not run at the speed of the
// angle. Tests therefore take expected points from the converted curve at its own parameters, not
// from the conic they started with.
Handle(Geom_Curve) CurveBSpline(const Handle(Geom_Curve)& curve, double t0, double t1)
{
    return GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(curve, t0, t1));
}

// The body and edge of the last Recognise call stay in the fixture, so a test can go on asking
// about the same edge, with other arguments or with failures injected.
class CurveRecognitionTest : public RecognitionStateTest {
protected:
    // Recognises the single edge of the curve's body over its own bounds.
    int Recognise(const Handle(Geom_Curve)& curve, std::unique_ptr<CSimGeomCurve>& out, int build = 1)
    {
        body = CurveBody(curve, curve->FirstParameter(), curve->LastParameter());
        EXPECT_TRUE(body);
        const auto edges = BodyEdges(body.Get());
        EXPECT_EQ(edges.size(), 1u);
        // The size check above does not stop the test, so an empty list falls back to a default
        // edge instead of reading past the end.
        edge = edges.empty() ? MILEdge() : MILEdge(edges[0].Get());
        CSimGeomCurve* raw = nullptr;
        const int kind = RecogniseCurve(edge, build, &raw);
        // Takes ownership of the new curve and frees the one from an earlier call. When nothing
        // was built raw is still null and out ends up empty, which the tests for no result rely
        // on.
        out.reset(raw);
        return kind;
    }

    halvory::com::ComPtr<IBody2> body;
    MILEdge edge;
};

TEST_F(CurveRecognitionTest, StraightEdgesAreLinear)
{
    const gp_Pnt p(1, 2, 3);
    const gp_Dir d(1, -2, 0.5);
    // A line made B-spline, and a cubic whose poles lie on the line unevenly spaced.
    TColgp_Array1OfPnt poles(1, 5);
    // Distances along the line. They only increase, so the curve never turns back, and since its
    // points are weighted means of the poles it stays on the line while its speed varies.
    const double at[5] = {0.0, 0.3, 2.5, 2.9, 7.0};
    for (int i = 0; i < 5; ++i) poles.SetValue(i + 1, p.Translated(gp_Vec(d) * at[i]));
    TColStd_Array1OfReal knots(1, 3);
    knots.SetValue(1, 0.0);
    knots.SetValue(2, 0.4);
    knots.SetValue(3, 1.0);
    TColStd_Array1OfInteger mults(1, 3);
    // Four equal knots at each end (degree 3 plus 1) make the curve start and end at its outer
    // poles. The multiplicities add up to 9, which is 5 poles + 3 + 1 as a B-spline requires.
    mults.SetValue(1, 4);
    mults.SetValue(2, 1);
    mults.SetValue(3, 4);
    const Handle(Geom_Curve) curves[] = {CurveBSpline(new Geom_Line(p, d), 0.0, 7.0),
                                         new Geom_BSplineCurve(poles, knots, mults, 3)};
    for (const Handle(Geom_Curve)& curve : curves) {
        std::unique_ptr<CSimGeomCurve> c;
        ASSERT_EQ(Recognise(curve, c), SIM_CURVE_LINEAR);
        ASSERT_TRUE(c);
        mil_position root, start, end, mid;
        mil_vector direction;
        static_cast<CSimGeomLinearCurve&>(*c).GetData(root, direction, start, end, mid);
        // The root may be any point of the line, so only its distance from the line is checked.
        // The direction is checked with its sign: it has to run from start to end.
        EXPECT_NEAR(PointLineDistance(root, Pos(p), Vec(d)), 0.0, 1e-9);
        EXPECT_NEAR(dot(direction, Vec(d)), 1.0, 1e-12);
        const double t0 = curve->FirstParameter(), t1 = curve->LastParameter();
        ExpectSamePoint(start, curve->Value(t0), "start");
        ExpectSamePoint(end, curve->Value(t1), "end");
        // The middle is the one in parameter, not in length. On the uneven cubic the parameter 0.5
        // lies about 2.18 along the line, while half the length would be 3.5.
        ExpectSamePoint(mid, curve->Value((t0 + t1) / 2), "mid");
        CurveText text(*c);
        mil_position r;
        mil_vector v;
        // Reads the text back; one coordinate of the root and one of the direction are compared
        // with what GetData gave.
        ASSERT_EQ(ReadLinearText(text.text, r, v), 1) << text.text;
        EXPECT_EQ(ReadCurveKind(text.text), SIM_CURVE_LINEAR);
        ExpectClose(r.x, root.x, "text root");
        ExpectClose(v.y, direction.y, "text direction");
    }
}

TEST_F(CurveRecognitionTest, CircleArcsAreCircularWithTheRadiusToTheStart)
{
    for (double degrees : {10.0, 45.0, 90.0, 180.0, 270.0, 350.0}) {
        SCOPED_TRACE(degrees);
        const double radius = 4.0;
        // Starting at 0.3 rad keeps the first point off the frame's x direction, so a radial
        // vector simply taken from the frame would fail below. For 90 degrees the arc runs from
        // 0.3 to about 1.87.
        const Handle(Geom_Curve) arc = CurveBSpline(new Geom_Circle(kCurveFrame, radius), 0.3, 0.3 + degrees * kPi / 180);
        std::unique_ptr<CSimGeomCurve> c;
        ASSERT_EQ(Recognise(arc, c), SIM_CURVE_CIRCULAR);
        mil_position centre, start, end, mid;
        mil_vector radial, axis;
        static_cast<CSimGeomCircularCurve&>(*c).GetData(centre, radial, axis, start, end, mid);
        ExpectSamePoint(centre, kCurveFrame.Location(), "centre");
        // The axis may point to either side of the circle's plane, hence the absolute value.
        EXPECT_NEAR(std::fabs(dot(axis, Vec(kCurveFrame.Direction()))), 1.0, 1e-9);
        // The radial vector runs to the first sample, the start of the edge.
        const gp_Pnt first = arc->Value(arc->FirstParameter());
        // Fixes both the length and the direction of the radial vector: added to the centre it has
        // to land on the first point.
        ExpectSamePoint(centre + radial, first, "radial");
        ExpectSamePoint(start, first, "start");
        ExpectSamePoint(end, arc->Value(arc->LastParameter()), "end");
        CurveText text(*c);
        mil_position tc;
        mil_vector ta;
        double tr = 0;
        ASSERT_EQ(ReadCircularText(text.text, tc, ta, tr), 1) << text.text;
        // The text carries the radius as a number, where GetData gives it as the length of the
        // radial vector.
        ExpectClose(tr, radius, "text radius");
        ExpectClose(tc.z, 3.0, "text centre");
        EXPECT_NEAR(std::fabs(dot(ta, Vec(kCurveFrame.Direction()))), 1.0, 1e-9);
    }
}

TEST_F(CurveRecognitionTest, OtherCurvesAreNone)
{
    // An arc with one pole moved by 2% of the radius, and a twisted curve.
    Handle(Geom_BSplineCurve) bent = Handle(Geom_BSplineCurve)::DownCast(CurveBSpline(new Geom_Circle(kCurveFrame, 4.0), 0, 2));
    // DownCast gives a null handle for any other curve type, and the lines below dereference it.
    ASSERT_FALSE(bent.IsNull());
    // Poles are numbered from 1, so with 5 poles this picks the third.
    const int middle = (bent->NbPoles() + 1) / 2;
    // Only an inner pole moves, so the ends of the arc stay on the circle and the deviation has to
    // be noticed between them.
    bent->SetPole(middle, bent->Pole(middle).Translated(gp_Vec(kCurveFrame.XDirection()) * 0.08));
    TColgp_Array1OfPnt twisted(1, 6);
    // The height grows with the square of i while y follows a sine, so the points lie in no common
    // plane.
    for (int i = 1; i <= 6; ++i) twisted.SetValue(i, gp_Pnt(i, std::sin(i), 0.1 * i * i));
    struct Case {
        const char* name;
        Handle(Geom_Curve) curve;
    };
    // The ellipses and the parabola count as none here because their switches are off; the next
    // test gets their own kinds for such curves once the switches are on.
    const Case cases[] = {
        {"ellipse", CurveBSpline(new Geom_Ellipse(kCurveFrame, 5.0, 2.0), 0.0, 2 * kPi)},
        {"ellipse arc", CurveBSpline(new Geom_Ellipse(kCurveFrame, 5.0, 2.0), 0.5, 2.5)},
        {"parabola arc", CurveBSpline(new Geom_Parabola(kCurveFrame, 1.5), -3.0, 3.0)},
        {"bent arc", bent},
        {"twisted", Handle(Geom_Curve)(GeomAPI_PointsToBSpline(twisted).Curve())},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CSimGeomCurve> out;
        EXPECT_EQ(Recognise(c.curve, out), SIM_CURVE_NONE) << c.name;
        EXPECT_FALSE(out) << c.name;
    }
}

// Turns the ellipse and parabola switches on for one scope.
struct ConicSwitches {
    ConicSwitches(bool ellipse, bool parabola) { SetCurveRecognitionSwitches(ellipse, parabola); }
    // Switches both off rather than restoring what was set before, so these scopes are not meant
    // to be nested. As a destructor it also runs when a failed assertion leaves the test early.
    ~ConicSwitches() { SetCurveRecognitionSwitches(false, false); }
};

TEST_F(CurveRecognitionTest, EllipsesAndParabolasOnlyWithTheirSwitches)
{
    // The tests that expect none for ellipses and parabolas depend on both switches being off at
    // the start.
    EXPECT_FALSE(EllipseRecognitionOn());
    EXPECT_FALSE(ParabolaRecognitionOn());
    const Handle(Geom_Curve) ellipse = CurveBSpline(new Geom_Ellipse(kCurveFrame, 5.0, 2.0), 0.5, 2.5);
    const Handle(Geom_Curve) parabola = CurveBSpline(new Geom_Parabola(kCurveFrame, 1.5), -1.0, 4.0);
    std::unique_ptr<CSimGeomCurve> c;
    {
        ConicSwitches on(true, false);
        ASSERT_EQ(Recognise(ellipse, c), SIM_CURVE_ELLIPTICAL);
        mil_position centre, start, end, mid;
        mil_vector semiAxis, normal;
        double ratio = 0;
        static_cast<CSimGeomEllipticalCurve&>(*c).GetData(centre, semiAxis, normal, ratio, start, end, mid);
        EXPECT_LT(distance(centre, Pos(kCurveFrame.Location())), 1e-9);
        EXPECT_NEAR(std::fabs(dot(normal, Vec(kCurveFrame.Direction()))), 1.0, 1e-9);
        // The semi-axis may be either of the two, with ratio as the other one over it: 5 with 0.4
        // and 2 with 2.5 describe the same ellipse. Taking the larger and the smaller accepts
        // both.
        const double a = len(semiAxis);
        EXPECT_NEAR(std::max(a, a * ratio), 5.0, 1e-9);
        EXPECT_NEAR(std::min(a, a * ratio), 2.0, 1e-9);
        ExpectSamePoint(start, ellipse->Value(ellipse->FirstParameter()), "start");
        ExpectSamePoint(mid, ellipse->Value((ellipse->FirstParameter() + ellipse->LastParameter()) / 2), "mid");
        CurveText text(*c);
        mil_position tc;
        mil_vector ts, tn;
        double tr = 0;
        ASSERT_EQ(ReadEllipticalText(text.text, tc, ts, tn, tr), 1) << text.text;
        ExpectClose(tc.y, centre.y, "text centre");
        ExpectClose(ts.x, semiAxis.x, "text semi-axis");
        ExpectClose(tn.z, normal.z, "text normal");
        ExpectClose(tr, ratio, "text ratio");
        EXPECT_EQ(Recognise(parabola, c), SIM_CURVE_NONE);
        // A circle is also an ellipse of ratio 1, yet it keeps its own kind while the ellipse
        // switch is on.
        EXPECT_EQ(Recognise(CurveBSpline(new Geom_Circle(kCurveFrame, 5.0), 0, 2), c), SIM_CURVE_CIRCULAR);
    }
    {
        // The parabola fit comes after the ellipse fit has failed on the same samples and still
        // finds the parabola where the edge lies.
        ConicSwitches on(true, true);
        ASSERT_EQ(Recognise(parabola, c), SIM_CURVE_PARABOLIC);
        mil_position axisPoint, vertex, start, end;
        mil_vector normal;
        static_cast<CSimGeomParabolicCurve&>(*c).GetData(axisPoint, vertex, normal, start, end);
        EXPECT_LT(distance(vertex, Pos(kCurveFrame.Location())), 1e-9);
        // The length of the cross product is the sine of the angle between the two, so this checks
        // the line of the axis but accepts either sense.
        EXPECT_LT(len(cross(normalise(axisPoint - vertex), Vec(kCurveFrame.XDirection()))), 1e-9);
        ExpectSamePoint(end, parabola->Value(parabola->LastParameter()), "end");
        CurveText text(*c);
        // The text of a parabola carries no parameters, so there is nothing to read back as there
        // is for the other kinds.
        EXPECT_STREQ(text.text, "4");
        EXPECT_EQ(Recognise(ellipse, c), SIM_CURVE_ELLIPTICAL);
    }
    // Both scopes have ended, so the same two curves are none again.
    EXPECT_EQ(Recognise(ellipse, c), SIM_CURVE_NONE);
    EXPECT_EQ(Recognise(parabola, c), SIM_CURVE_NONE);
}

TEST_F(CurveRecognitionTest, BuildFlagAndNullEdge)
{
    const Handle(Geom_Curve) arc = CurveBSpline(new Geom_Circle(kCurveFrame, 2.0), 0, 1);
    // Only a build flag of exactly 1 produces a curve object; other values still return the kind
    // but leave the output empty.
    for (int build : {0, 2, -1}) {
        std::unique_ptr<CSimGeomCurve> c;
        EXPECT_EQ(Recognise(arc, c, build), SIM_CURVE_CIRCULAR) << build;
        EXPECT_FALSE(c) << build;
    }
    // Without a place for the object the kind is still returned. The edge is the arc left by the
    // last Recognise call.
    EXPECT_EQ(RecogniseCurve(edge, 1, nullptr), SIM_CURVE_CIRCULAR);
    // A value that is not null and is never dereferenced. Had it started as null, the check below
    // would pass even if the call left the output untouched.
    CSimGeomCurve* out = reinterpret_cast<CSimGeomCurve*>(1);
    EXPECT_EQ(RecogniseCurve(MILEdge(), 1, &out), SIM_CURVE_NONE);
    EXPECT_EQ(out, nullptr);
}

TEST_F(CurveRecognitionTest, ZeroLengthEdgeIsNone)
{
    // An edge whose start and end parameters are equal: twenty samples of one point.
    TopoDS_Edge e;
    BRep_Builder builder;
    builder.MakeEdge(e, new Geom_Line(gp_Pnt(1, 1, 1), gp_Dir(0, 0, 1)), 1e-7);
    // Both ends at parameter 2 put the whole edge at the point (1, 1, 3).
    builder.Range(e, 2.0, 2.0);
    body = ShapeBody(e);
    ASSERT_TRUE(body);
    const auto edges = BodyEdges(body.Get());
    ASSERT_EQ(edges.size(), 1u);
    edge = MILEdge(edges[0].Get());
    // Started with different values, so the equality below can only come from what the host
    // reported.
    double t0 = 0, t1 = 1;
    ASSERT_TRUE(edge.GetStartEndParamsPos(&t0, &t1, nullptr, nullptr).ok());
    ASSERT_EQ(t0, t1);
    CSimGeomCurve* out = nullptr;
    EXPECT_EQ(RecogniseCurve(edge, 1, &out), SIM_CURVE_NONE);
    EXPECT_EQ(out, nullptr);
}

TEST_F(CurveRecognitionTest, RefusedEvaluationIsNone)
{
    namespace requestlog = halvory::platform::requestlog;
    std::unique_ptr<CSimGeomCurve> c;
    // Shows that the edge is recognised when nothing fails, so the two refusals below come from
    // the injected failures.
    ASSERT_EQ(Recognise(CurveBSpline(new Geom_Line(gp_Pnt(0, 0, 0), gp_Dir(1, 1, 0)), 0, 5), c), SIM_CURVE_LINEAR);
    for (const char* request : {"IEdge::IGetCurveParams", "IEdge::IEvaluate"}) {
        requestlog::Scope scope;
        requestlog::InjectFailure(request, E_FAIL, 1);
        CSimGeomCurve* out = nullptr;
        EXPECT_EQ(RecogniseCurve(edge, 1, &out), SIM_CURVE_NONE) << request;
        EXPECT_EQ(out, nullptr);
    }
    // After the injection scopes have ended the same edge is a line again, so a refused call
    // leaves nothing behind that spoils a later one.
    EXPECT_EQ(RecogniseCurve(edge, 0, nullptr), SIM_CURVE_LINEAR);
}

// A straight edge along the x axis that the host cannot evaluate at one sample: the offset of
// a quintic running as (t - 1/2)^5, whose derivatives up to the third vanish at t = 1/2, so the
// offset has no direction there. Over [0, 19/16] the ninth sample falls exactly on 1/2; left at
// the origin, it would still lie on the line.
TEST_F(CurveRecognitionTest, EdgeWithAnUnevaluableSampleIsNone)
{
    // Poles of 100 (t - 1/2)^5 over [0, 19/16]. Pole i multiplies i factors taken at the far end,
    // 19/16 - 1/2 = 11/16, by 5 - i factors taken at the start, -1/2. So x runs from 100 *
    // (-1/2)^5 = -3.125 to about 15.36. The y of 2 is what the offset takes away again.
    TColgp_Array1OfPnt poles(1, 6);
    for (int i = 0; i < 6; ++i)
        poles.SetValue(i + 1, gp_Pnt(100 * std::pow(11.0 / 16, i) * std::pow(-0.5, 5 - i), 2, 0));
    TColStd_Array1OfReal knots(1, 2);
    TColStd_Array1OfInteger mults(1, 2);
    knots.SetValue(1, 0.0);
    // Twenty samples make nineteen steps of exactly 1/16, so the ninth lies at 8/16. All these
    // values are exact in binary, which is why the sample hits 1/2 without rounding.
    knots.SetValue(2, 19.0 / 16);
    mults.Init(6);
    // The offset runs along tangent x normal, here (1, 0, 0) x (0, 0, 1) = (0, -1, 0), so a
    // distance of 2 brings the curve from y = 2 down to the x axis.
    const Handle(Geom_Curve) offset =
        new Geom_OffsetCurve(new Geom_BSplineCurve(poles, knots, mults, 5), 2.0, gp_Dir(0, 0, 1));
    std::unique_ptr<CSimGeomCurve> c;
    // Has to come before the checks on edge, because it is this call that sets it.
    const int kind = Recognise(offset, c);
    mil_position p;
    // Confirms the premise: the host refuses 1/2 and accepts the next sample at 9/16. Without this
    // the test could pass for another reason.
    ASSERT_FALSE(edge.GetParamInfo(0.5, &p, nullptr).value);
    ASSERT_TRUE(edge.GetParamInfo(0.5625, &p, nullptr).value);
    EXPECT_NEAR(p.y, 0.0, 1e-12);
    EXPECT_EQ(kind, SIM_CURVE_NONE);
    EXPECT_FALSE(c);
    // The same line evaluable everywhere is linear.
    EXPECT_EQ(Recognise(CurveBSpline(new Geom_Line(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)), -3.125, 15.3), c),
              SIM_CURVE_LINEAR);
}

// Every B-spline edge of the OCCT sample models: the kinds are tallied, and every line or circle
// found passes through OCCT's own points of the edge within the tolerance.
TEST_F(CurveRecognitionTest, SampleModelEdges)
{
    const std::filesystem::path folder = "/usr/share/opencascade/data/occ";
    if (!std::filesystem::exists(folder)) {
        GTEST_SKIP() << folder << " is not installed";
    }
    std::map<int, int> tally;
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".brep") continue;
        SCOPED_TRACE(entry.path().filename().string());
        TopoDS_Shape shape;
        BRep_Builder builder;
        if (!BRepTools::Read(shape, entry.path().c_str(), builder)) continue;
        // The map holds an edge once however many faces share it, so no edge is tallied twice. Its
        // indices start at 1.
        TopTools_IndexedMapOfShape all;
        TopExp::MapShapes(shape, TopAbs_EDGE, all);
        std::vector<TopoDS_Edge> splines;
        TopoDS_Compound compound;
        builder.MakeCompound(compound);
        for (int i = 1; i <= all.Extent(); ++i) {
            const TopoDS_Edge& e = TopoDS::Edge(all(i));
            double t0 = 0, t1 = 0;
            Handle(Geom_Curve) curve = BRep_Tool::Curve(e, t0, t1);
            // An edge may have no curve in space, and a degenerated edge, as at the pole of a
            // sphere, has shrunk to a point.
            if (curve.IsNull() || BRep_Tool::Degenerated(e)) continue;
            // A trimmed curve is unwrapped first, because the type test below is exact and would
            // otherwise miss a B-spline inside it.
            if (auto trimmed = Handle(Geom_TrimmedCurve)::DownCast(curve)) curve = trimmed->BasisCurve();
            if (curve->DynamicType() != STANDARD_TYPE(Geom_BSplineCurve)) continue;
            // The list and the compound are filled in the same order, since the loop below pairs
            // host edge i with spline i.
            splines.push_back(e);
            builder.Add(compound, e);
        }
        if (splines.empty()) continue;
        body = ShapeBody(compound);
        ASSERT_TRUE(body);
        const auto edges = BodyEdges(body.Get());
        ASSERT_EQ(edges.size(), splines.size());
        for (size_t i = 0; i < edges.size(); ++i) {
            const MILEdge host(edges[i].Get());
            BRepAdaptor_Curve occt(splines[i]);
            mil_position start;
            ASSERT_TRUE(host.GetStartEndParamsPos(nullptr, nullptr, &start, nullptr).ok());
            // Verifies that pairing: if the host listed the edges in another order, the
            // comparisons below would measure one edge against another.
            ASSERT_LT(distance(start, Pos(occt.Value(occt.FirstParameter()))), 1e-9) << i;
            CSimGeomCurve* raw = nullptr;
            const int kind = RecogniseCurve(host, 1, &raw);
            // Owned before the next assertion, which may return from the test.
            std::unique_ptr<CSimGeomCurve> c(raw);
            ++tally[kind];
            if (kind != SIM_CURVE_LINEAR && kind != SIM_CURVE_CIRCULAR) continue;
            ASSERT_TRUE(c);
            ++checked;
            const double t0 = occt.FirstParameter(), t1 = occt.LastParameter();
            mil_position a, b, m;
            if (kind == SIM_CURVE_LINEAR) {
                mil_position root;
                mil_vector d;
                static_cast<CSimGeomLinearCurve&>(*c).GetData(root, d, a, b, m);
                // The allowance grows with the edge: for one of length 50 a point may lie 0.05 off
                // the line.
                const double length = distance(a, b);
                // 101 points, far denser than the twenty samples, so a bulge between samples would
                // be found.
                for (int k = 0; k <= 100; ++k) {
                    const mil_position p = Pos(occt.Value(t0 + (t1 - t0) * k / 100));
                    EXPECT_LE(PointLineDistance(p, root, d), 1e-3 * length) << i << " at " << k;
                }
            } else {
                mil_position centre;
                mil_vector radial, axis;
                static_cast<CSimGeomCircularCurve&>(*c).GetData(centre, radial, axis, a, b, m);
                const double r = len(radial);
                for (int k = 0; k <= 100; ++k) {
                    const mil_position p = Pos(occt.Value(t0 + (t1 - t0) * k / 100));
                    // The distance from the centre alone would accept any curve on a sphere, so
                    // the height above the circle's plane is checked as well. Both limits scale
                    // with the radius: 0.02 for a radius of 20.
                    EXPECT_LE(std::fabs(distance(p, centre) - r), 1e-3 * r) << i << " at " << k;
                    EXPECT_LE(std::fabs(dot(p - centre, axis)), 1e-3 * r) << i << " at " << k;
                }
            }
        }
    }
    for (const auto& [kind, count] : tally) std::printf("kind %d: %d edges\n", kind, count);
    // Guards against an empty success: the models must have given at least one edge that is
    // refused and one line or circle whose points were compared.
    EXPECT_GT(tally[SIM_CURVE_NONE], 0);
    EXPECT_GT(checked, 0);
}

}  // namespace
