// The curve kind of edges with recognition of free-form edge curves and its cache on the edge,
// the line, circle and ellipse parameters read from it, and the co-edge members that ask the
// recognition, on OCCT edges made B-spline.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Elips.hxx>

#include "MIL/Common/KMIL/MILEntities.h"
#include "MIL/MDLAttribDef.h"
#include "MIL/tests/MilAttribFixture.h"
#include "MIL/tests/MilHostBodies.h"
#include "MIL/tests/MilOcctShapes.h"
#include "MIL/tests/MilWrapperFixture.h"
#include "bodydiff/recognition/CurveRecognition.h"

namespace miledgecurvekind_test_file {
namespace {

using namespace halvory::test;
namespace requestlog = halvory::platform::requestlog;

// The curve is cut to [t0, t1] first because a Geom_Line is unbounded and the conversion needs a
// finite range. The result has the shape of the line, circle or ellipse but the type of a
// B-spline, so its real kind can be found only by recognition.
Handle(Geom_Curve) AsBSplineCurve(const Handle(Geom_Curve)& curve, double t0, double t1)
{
    return GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(curve, t0, t1));
}

// A cubic through four points that lie on no line, circle or ellipse.
Handle(Geom_Curve) WavyCurve()
{
    // These are control points: the curve meets the first and the last and is merely pulled
    // towards the middle two.
    TColgp_Array1OfPnt poles(1, 4);
    poles(1) = gp_Pnt(0, 0, 0);
    poles(2) = gp_Pnt(1, 2, 0);
    poles(3) = gp_Pnt(2, -2, 1);
    poles(4) = gp_Pnt(3, 0, 0);
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = 0;
    knots(2) = 1;
    TColStd_Array1OfInteger mults(1, 2);
    // Multiplicity 4 at both ends clamps a cubic with a single span. The sum 4 + 4 must equal
    // poles + degree + 1, here 4 + 3 + 1 = 8, or the Geom_BSplineCurve constructor throws.
    mults(1) = mults(2) = 4;
    return new Geom_BSplineCurve(poles, knots, mults, 3);
}

// Gives every test its own attribute prefix and holds the bodies its edges belong to. The bodies
// are members, so they are released only after TearDown has freed the cached attributes and the
// prefix.
class MILEdgeCurveKindTest : public MilWrapperTest {
protected:
    void SetUp() override
    {
        MilWrapperTest::SetUp();
        prefix = FreshPrefix();
        MILSetAttribPrefix(prefix.c_str());
    }
    void TearDown() override
    {
        MILFreeCacheAttribs();
        MILFreeAttribPrefix();
        MilWrapperTest::TearDown();
    }
    // The one edge of a body made of the curve.
    MILEdge EdgeOf(const Handle(Geom_Curve)& curve)
    {
        // Any edge count other than one yields a null handle instead of an arbitrary edge.
        bodies.push_back(BodyOfShape(BRepBuilderAPI_MakeEdge(curve).Edge()));
        const auto edges = EdgesOf(bodies.back().Get());
        return edges.size() == 1 ? MILEdge(edges.front().Get()) : MILEdge();
    }
    // The returned pointer is borrowed; the reference stays in the vector. Later additions may
    // move the vector's elements but not the bodies, so earlier pointers remain valid.
    IBody2* Keep(const TopoDS_Shape& shape)
    {
        bodies.push_back(BodyOfShape(shape));
        return bodies.back().Get();
    }
    static std::string CachedText(const MILEdge& edge)
    {
        char* text = MILGetCurveAttribText(edge.Entity());
        const std::string s = text ? text : "<none>";
        delete[] text;
        return s;
    }
    // Recognition evaluates points on the edge, so this request in the log shows that it ran. The
    // log accumulates; clear it first to ask about later calls only.
    static bool Sampled() { return Logged("IEdge::IEvaluate"); }

    std::string prefix;
    std::vector<ComPtr<IBody2>> bodies;
};

TEST_F(MILEdgeCurveKindTest, StraightBSplineEdgeIsRecognisedOnceAsALine)
{
    const MILEdge edge = EdgeOf(AsBSplineCurve(new Geom_Line(gp_Pnt(1, 2, 3), gp_Dir(1, 1, 0)), 0, 5));
    ASSERT_FALSE(edge.IsNull());
    int kind = -1;
    MILResult<bool> type = edge.GetCurveType(kind, true);
    EXPECT_EQ(type.status, MIL_STATUS_OK);
    EXPECT_TRUE(type.value);
    EXPECT_EQ(kind, 0);
    EXPECT_TRUE(Sampled());
    const std::string text = CachedText(edge);
    // The leading number of the text is one above the kind: 1 for a line (kind 0), 2 for a circle
    // (kind 1), 3 for an ellipse (kind 2). 0 means that nothing fitted.
    EXPECT_EQ(text.substr(0, 2), "1 ");

    // Later calls read the text; the parameters come from it.
    requestlog::Clear();
    EXPECT_EQ(edge.CurveType(), 0);
    mil_position root;
    mil_vector direction;
    ASSERT_TRUE(edge.GetLineParams(root, direction).value);
    EXPECT_FALSE(Sampled());
    // The root may be any point of the line, so the test is that its offset from a known point is
    // parallel to the direction, which makes the cross product vanish.
    EXPECT_LT(len(cross(root - mil_position(1, 2, 3), mil_vector(1, 1, 0))), 1e-3);
    // The absolute value accepts either sense of the direction.
    EXPECT_NEAR(std::fabs(dot(normalise(direction), normalise(mil_vector(1, 1, 0)))), 1, 1e-6);
    // What the text says is what is read.
    MILSetCurveAttribText("1 7 8 9 0 0 1", edge.Entity());
    // The planted text places the line at (7, 8, 9) along (0, 0, 1), nowhere near the real edge,
    // so 9 and 1 can have come only from the text.
    ASSERT_TRUE(edge.GetLineParams(root, direction).value);
    EXPECT_EQ(root.z, 9);
    EXPECT_EQ(direction.z, 1);
    EXPECT_FALSE(Sampled());
    mil_position centre;
    mil_vector axis;
    double radius = 0;
    EXPECT_EQ(edge.GetCircleParams(centre, axis, radius).status, MIL_STATUS_WRONG_KIND);
    EXPECT_EQ(Reported(), Texts{});
}

TEST_F(MILEdgeCurveKindTest, EdgeFittingNothingKeepsTheNoneTextAndItsHostKind)
{
    const MILEdge edge = EdgeOf(WavyCurve());
    int kind = -1;
    MILResult<bool> type = edge.GetCurveType(kind, true);
    EXPECT_EQ(type.status, MIL_STATUS_OK);
    EXPECT_FALSE(type.value);
    EXPECT_EQ(kind, 4);
    // The negative result is stored too; without it each later query would sample the edge again.
    EXPECT_EQ(CachedText(edge), "0");
    requestlog::Clear();
    EXPECT_EQ(edge.CurveType(), 4);
    EXPECT_FALSE(edge.GetCurveType(kind, false).value);
    EXPECT_FALSE(Sampled());
    mil_position root;
    mil_vector direction;
    EXPECT_EQ(edge.GetLineParams(root, direction).status, MIL_STATUS_WRONG_KIND);
    EXPECT_EQ(Reported(), Texts{});
}

// An ellipse is the host's kind 2 without recognition; asked as a circle it is recognised and
// is no circle.
TEST_F(MILEdgeCurveKindTest, EllipseEdgeIsKindTwoUnrecognised)
{
    const MILEdge edge = EdgeOf(new Geom_Ellipse(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 4, 2));
    int kind = -1;
    const MILResult<bool> type = edge.GetCurveType(kind, true);
    EXPECT_FALSE(type.value);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(edge.CurveType(), 2);
    // The host's own answer is enough for an ellipse, so neither the cached text nor the
    // recognition is consulted.
    EXPECT_FALSE(Logged("IEntity::IGetStringAttribute"));
    EXPECT_FALSE(Sampled());
    mil_position centre;
    double major = 0, minor = 0;
    mil_vector majorAxis, minorAxis;
    ASSERT_TRUE(edge.GetEllipseParams(centre, major, majorAxis, minor, minorAxis).value);
    EXPECT_NEAR(major, 4, 1e-9);
    EXPECT_NEAR(minor, 2, 1e-9);

    mil_vector axis;
    double radius = 0;
    // The circle query does go on to recognition. The ellipse fit is not switched on here, so
    // nothing fits and "0" is written, although the host calls the edge an ellipse.
    EXPECT_EQ(edge.GetCircleParams(centre, axis, radius).status, MIL_STATUS_WRONG_KIND);
    EXPECT_TRUE(Sampled());
    EXPECT_EQ(CachedText(edge), "0");
    EXPECT_EQ(Reported(), Texts{});
}

// An elliptical text: the major axis is its second vector, the minor axis that vector crossed
// with the first, the minor radius the major one times the ratio.
TEST_F(MILEdgeCurveKindTest, EllipseParametersFromAnEllipticalText)
{
    // The wavy edge fits no ellipse, so the values below can come only from the text: centre (1,
    // 2, 3), first vector (0, 0, 1), major axis (4, 0, 0) and ratio 0.5, giving a minor radius of
    // 4 * 0.5 = 2.
    const MILEdge edge = EdgeOf(WavyCurve());
    MILSetCurveAttribText("3 1 2 3 0 0 1 4 0 0 0.5", edge.Entity());
    int kind = -1;
    EXPECT_TRUE(edge.GetCurveType(kind, true).value);
    EXPECT_EQ(kind, 2);
    mil_position centre;
    double major = 0, minor = 0;
    mil_vector majorAxis, minorAxis;
    ASSERT_TRUE(edge.GetEllipseParams(centre, major, majorAxis, minor, minorAxis).value);
    EXPECT_EQ(centre.z, 3);
    EXPECT_EQ(major, 4);
    EXPECT_EQ(minor, 2);
    EXPECT_EQ(majorAxis.x, 4);
    EXPECT_EQ(minorAxis.y, -4);  // (4, 0, 0) x (0, 0, 1)
    EXPECT_EQ(minorAxis.x, 0);
    EXPECT_FALSE(Sampled());
    // Texts that do not parse count as none: recognised again, the none text written.
    for (const char* bad : {"3 1 2 3", "1 junk", "x"}) {
        MILSetCurveAttribText(bad, edge.Entity());
        // Cleared on each pass, so that sampling for one bad text cannot count for the next.
        requestlog::Clear();
        EXPECT_FALSE(edge.GetCurveType(kind, true).value) << bad;
        EXPECT_EQ(kind, 4) << bad;
        EXPECT_TRUE(Sampled()) << bad;
        EXPECT_EQ(CachedText(edge), "0") << bad;
    }
}

// With the ellipse fit switched on, a B-spline ellipse is recognised: its parameters read from
// the text the recognition wrote are the ellipse's own.
TEST_F(MILEdgeCurveKindTest, RecognisedEllipseGivesItsAxesAndRadii)
{
    SetCurveRecognitionSwitches(true, false);
    const gp_Ax2 frame(gp_Pnt(1, 2, 3), gp_Dir(0, 0, 1), gp_Dir(1, 1, 0));
    const MILEdge edge = EdgeOf(AsBSplineCurve(new Geom_Ellipse(frame, 4, 2), 0.3, 5.0));
    int kind = -1;
    const MILResult<bool> type = edge.GetCurveType(kind, true);
    // Switched back before the first ASSERT, which would leave the test early and keep the fit on
    // for the tests after it. The reads below need no switch, as they use the stored text.
    SetCurveRecognitionSwitches(false, false);
    EXPECT_TRUE(type.value);
    ASSERT_EQ(kind, 2);
    EXPECT_EQ(CachedText(edge).substr(0, 2), "3 ");
    mil_position centre;
    double major = 0, minor = 0;
    mil_vector majorAxis, minorAxis;
    ASSERT_TRUE(edge.GetEllipseParams(centre, major, majorAxis, minor, minorAxis).value);
    EXPECT_LT(distance(centre, mil_position(1, 2, 3)), 1e-3);
    EXPECT_NEAR(major, 4, 4e-3);
    EXPECT_NEAR(minor, 2, 2e-3);
    // The major axis vector carries the radius as its length, so callers wanting a direction must
    // normalise it.
    EXPECT_NEAR(len(majorAxis), major, 1e-12);  // not normalised
    EXPECT_NEAR(std::fabs(dot(normalise(majorAxis), normalise(mil_vector(1, 1, 0)))), 1, 1e-6);
    EXPECT_NEAR(std::fabs(dot(normalise(minorAxis), normalise(mil_vector(-1, 1, 0)))), 1, 1e-6);
    mil_vector axis;
    double radius = 0;
    EXPECT_EQ(edge.GetCircleParams(centre, axis, radius).status, MIL_STATUS_WRONG_KIND);
    EXPECT_EQ(Reported(), Texts{});
}

TEST_F(MILEdgeCurveKindTest, CircularBSplineEdgesGiveTheirCircle)
{
    // An open arc of 3.8 radians, so the centre and radius must be fitted without a closed curve.
    const MILEdge edge =
        EdgeOf(AsBSplineCurve(new Geom_Circle(gp_Ax2(gp_Pnt(1, 1, 0), gp_Dir(0, 0, 1)), 2.5), 0.2, 4.0));
    int kind = -1;
    EXPECT_TRUE(edge.GetCurveType(kind, false).value);
    EXPECT_EQ(kind, 1);
    mil_position centre;
    mil_vector axis;
    double radius = 0;
    ASSERT_TRUE(edge.GetCircleParams(centre, axis, radius).value);
    EXPECT_NEAR(radius, 2.5, 2.5e-3);
    EXPECT_LT(distance(centre, mil_position(1, 1, 0)), 1e-3);
    EXPECT_NEAR(std::fabs(normalise(axis).z), 1, 1e-6);
    EXPECT_EQ(Reported(), Texts{});
}

// The co-edge members: a fresh recognition each time, the cache of the edge not touched; and
// the cached kind with the circle's centre and radius.
TEST_F(MILEdgeCurveKindTest, CoEdgeRecognitionAndSameLineDirection)
{
    // The conversion turns the edges of both solids into B-splines, so the host alone no longer
    // reports lines or circles.
    IBody2* cylinder = Keep(BRepBuilderAPI_NurbsConvert(OcctCylinder(2, 5)).Shape());
    IBody2* box = Keep(BRepBuilderAPI_NurbsConvert(OcctBox(10, 20, 30)).Shape());
    std::vector<MILCoEdge> circles, lines;
    for (IBody2* body : {cylinder, box})
        for (const ComPtr<IFace2>& f : FacesOf(body)) {
            MILEntityList list;
            MILFace(f.Get()).GetAllCoEdges(list);
            for (int i = 0; i < list.GetCount(); ++i)
                (body == cylinder ? circles : lines).emplace_back(static_cast<ICoEdge*>(list.GetAt(i)));
        }
    ASSERT_FALSE(circles.empty());
    // Six faces with four co-edges each: every one of the box's 12 edges is counted twice, once
    // from each neighbouring face.
    ASSERT_EQ(lines.size(), 24u);
    for (const MILCoEdge& c : circles) {
        mil_position centre;
        mil_vector radial;
        ASSERT_EQ(c.RecognisedCurveKind(&centre, &radial), 1);
        // The radial vector is not a unit vector; its length is the radius. Only x and y of the
        // centre are checked, since the circles lie at different heights.
        EXPECT_NEAR(len(radial), 2, 2e-3);
        EXPECT_NEAR(std::hypot(centre.x, centre.y), 0, 1e-3);
        EXPECT_EQ(CachedText(c.Edge()), "<none>");
    }
    for (const MILCoEdge& c : circles) {
        mil_position centre;
        double radius = 0;
        ASSERT_EQ(c.CircleOfEdgeRecognised(&centre, &radius), 1);
        EXPECT_NEAR(radius, 2, 2e-3);
        EXPECT_EQ(CachedText(c.Edge()).substr(0, 2), "2 ");
        // The unrecognised query keeps giving the host's kind even now that the edge has a circle
        // text.
        EXPECT_EQ(c.CircleOfEdge(nullptr, nullptr), 4);  // the host's B-spline
    }
    const MILCoEdge& along = lines[0];
    mil_unit_vector d0 = normalise(along.GetEndPoint().value - along.GetStartPoint().value);
    int parallel = 0, across = 0;
    for (const MILCoEdge& other : lines) {
        const mil_vector d = other.GetEndPoint().value - other.GetStartPoint().value;
        // Opposite senses count as the same direction. In a box, 4 of the 12 edges are parallel to
        // any given one, itself included, so 8 co-edges should match and 16 should not.
        const bool same = std::fabs(dot(d0, normalise(d))) > 1 - 1e-9;
        EXPECT_EQ(SameLineDirection(along, other), same);
        (same ? parallel : across) += 1;
        EXPECT_EQ(other.RecognisedCurveKind(nullptr, nullptr), 0);
    }
    EXPECT_GT(parallel, 1);
    EXPECT_GT(across, 1);
    // A circle in either position gives false, so both orders are tried.
    EXPECT_FALSE(SameLineDirection(along, circles.front()));
    EXPECT_FALSE(SameLineDirection(circles.front(), along));
    // 8 is the kind given when there is no curve to ask, as for a null handle; both output
    // pointers may be null.
    EXPECT_EQ(MILCoEdge().RecognisedCurveKind(nullptr, nullptr), 8);
    EXPECT_EQ(MILCoEdge().CircleOfEdgeRecognised(nullptr, nullptr), 8);
    Reported();
}

// When the host keeps no attribute text, a recognised edge still gives its parameters, from a
// fresh recognition.
TEST_F(MILEdgeCurveKindTest, WithoutCachedTextsParametersComeFromAFreshRecognition)
{
    const MILEdge edge = EdgeOf(AsBSplineCurve(new Geom_Line(gp_Pnt(1, 2, 3), gp_Dir(0, 1, 0)), 0, 5));
    // Injected without a count and lifted only at the end of the test, so that the parameter query
    // also runs with the failure in place.
    requestlog::InjectFailure("IEntity::IDefineStringAttribute");
    int kind = -1;
    EXPECT_TRUE(edge.GetCurveType(kind, true).value);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(CachedText(edge), "<none>");
    mil_position root(0, 0, 0);
    mil_vector direction(0, 0, 0);
    ASSERT_TRUE(edge.GetLineParams(root, direction).value);
    EXPECT_NEAR(std::fabs(normalise(direction).y), 1, 1e-6);
    // The line runs along y through x = 1, so x is the same wherever on it the root lies; y is
    // left unchecked.
    EXPECT_NEAR(root.x, 1, 1e-3);
    requestlog::ClearInjections();
}

TEST_F(MILEdgeCurveKindTest, HostFailuresEndTheKindQuery)
{
    const MILEdge edge = EdgeOf(WavyCurve());
    int kind = -1;
    // Each injection covers one call, so it is armed again before every query. The three failed
    // queries leave one report each, three in all.
    requestlog::InjectFailure("ICurve::Identity", E_FAIL, 1);
    const MILResult<bool> type = edge.GetCurveType(kind, true);
    EXPECT_EQ(type.status, MIL_STATUS_API_FAILURE);
    EXPECT_EQ(kind, 8);
    requestlog::InjectFailure("ICurve::Identity", E_FAIL, 1);
    EXPECT_EQ(edge.CurveType(), 8);
    requestlog::InjectFailure("ICurve::Identity", E_FAIL, 1);
    mil_position root;
    mil_vector direction;
    EXPECT_EQ(edge.GetLineParams(root, direction).status, MIL_STATUS_API_FAILURE);
    EXPECT_EQ(Reported().size(), 3u);
    // A host failure is not stored as "0", so the edge is not marked as fitting nothing and a
    // later query can still recognise it.
    EXPECT_EQ(CachedText(edge), "<none>");
    EXPECT_EQ(MILEdge().CurveType(), 8);
    Reported();
}

}  // namespace
}  // namespace miledgecurvekind_test_file
