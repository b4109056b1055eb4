// Planar sheets the modeller builds from topology tables and by trimming a plane, against OCCT's
// face on the same boundary: area, boundary length and a clean check.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GProp_GProps.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Circ.hxx>

#include "MIL/CV/MILPlanarSheets.h"
#include "MIL/CV/MIL_MODELER.h"
#include "MIL/Common/KMIL/MILEntities.h"
#include "MIL/MDLAttribDef.h"
#include "MIL/tests/MilHostBodies.h"
#include "MIL/tests/MilOcctShapes.h"
#include "MIL/tests/MilWrapperFixture.h"
#include "platform/host/ICurve.h"
#include "platform/host/IModeler.h"
#include "platform/host/geometry/BodyStore.h"

namespace milplanarsheets_test_file {
namespace {

using namespace halvory::test;
namespace requestlog = halvory::platform::requestlog;

// Serves as the closed-form reference for the disc and half disc areas, which are checked against
// a formula and not against a second OCCT face.
constexpr double kPi = 3.14159265358979323846;

// Carries a host body over to OCCT by writing it as BRep text and reading that text back, so the
// measuring below shares no code with the modeller. A null body or a failed export gives a null
// shape, which Measure turns into zeros.
TopoDS_Shape ShapeOfBody(const MDLBody& body)
{
    std::string text;
    TopoDS_Shape shape;
    if (body.IsNull() || FAILED(halvory::platform::BodyToBrepText(body.GetHostPtr(), &text))) return shape;
    std::istringstream in(text);
    BRep_Builder builder;
    BRepTools::Read(shape, in, builder);
    return shape;
}

// The defaults describe a failure: no faces, no area and not valid. A shape that could not be read
// back therefore cannot pass for a good sheet.
struct Measures {
    int faces = 0;
    double area = 0, boundary = 0;
    bool valid = false;
};

// Takes area and validity from the whole shape but the boundary from one face only. A two-sided
// sheet thus reports twice the area and a single boundary length, and ExpectLike scales its
// expectations to match.
Measures Measure(const TopoDS_Shape& shape)
{
    Measures m;
    if (shape.IsNull()) return m;
    for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) ++m.faces;
    GProp_GProps surface, linear;
    BRepGProp::SurfaceProperties(shape, surface);
    // For surface properties the mass is the area summed over the faces; for the linear properties
    // below it is the total edge length.
    m.area = surface.Mass();
    // The boundary of the first face: every sheet here has one loop.
    TopExp_Explorer face(shape, TopAbs_FACE);
    if (face.More()) {
        BRepGProp::LinearProperties(face.Current(), linear);
        m.boundary = linear.Mass();
    }
    m.valid = BRepCheck_Analyzer(shape).IsValid();
    return m;
}

// OCCT's face on a wire, the reference the sheets are held against.
Measures Reference(const TopoDS_Wire& wire)
{
    BRepBuilderAPI_MakeFace face(wire, true);
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void and this
    // one returns a value.
    EXPECT_TRUE(face.IsDone());
    return Measure(face.Face());
}

// Compares a body with the planar face OCCT builds on the given wire. For a two-sided sheet pass
// faces = 2: the 2 x 3 rectangle must then measure 12, while its boundary stays 10. The ASSERT
// leaves only this helper, so the calling test goes on after a null body.
void ExpectLike(const MDLBody& body, const TopoDS_Wire& wire, int faces = 1)
{
    ASSERT_FALSE(body.IsNull());
    const Measures made = Measure(ShapeOfBody(body)), ref = Reference(wire);
    EXPECT_EQ(made.faces, faces);
    // The tolerance is relative with a floor: for a reference area of 6 it is 7e-6, and for a very
    // small one it stays near 1e-6.
    EXPECT_NEAR(made.area, faces * ref.area, 1e-6 * (1 + ref.area));
    EXPECT_NEAR(made.boundary, ref.boundary, 1e-6 * (1 + ref.boundary));
    EXPECT_TRUE(made.valid);
}

gp_Pnt P(const mil_position& p) { return gp_Pnt(p.x, p.y, p.z); }

// Gives the arc from s to e that runs counterclockwise as seen against the axis. Swapping s and e
// gives the rest of the circle, and so another area, not the same arc reversed.
TopoDS_Edge ArcEdge(const mil_position& c, const mil_vector& axis, double r, const mil_position& s,
                    const mil_position& e)
{
    const gp_Circ circle(gp_Ax2(P(c), gp_Dir(axis.x, axis.y, axis.z)), r);
    return BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(circle, P(s), P(e), true).Value()).Edge();
}

// Each edge has to meet the wire built from the ones before it, so the edges are listed in
// boundary order. If an edge cannot be joined, asking for the wire raises an OCCT exception.
TopoDS_Wire WireOf(std::initializer_list<TopoDS_Edge> edges)
{
    BRepBuilderAPI_MakeWire wire;
    for (const TopoDS_Edge& e : edges) wire.Add(e);
    return wire.Wire();
}

TopoDS_Edge Segment(const mil_position& a, const mil_position& b) { return BRepBuilderAPI_MakeEdge(P(a), P(b)).Edge(); }

// Gives each test a real modeller held through MIL_MODELER, so the sheets are true host bodies and
// not mock answers. The holder is built on the pointer kept in real, so real has to be filled
// first and has to outlive it.
class MILPlanarSheetsTest : public MilWrapperTest {
protected:
    void SetUp() override
    {
        MilWrapperTest::SetUp();
        halvory::platform::CreateModeler(real.Put());
        holder = std::make_unique<MIL_MODELER>(real.Get());
    }
    void TearDown() override
    {
        // Injections go first: a test that stops at a failed ASSERT may leave one armed, and it
        // must not reach the calls made while cleaning up or in the next test. The holder is
        // dropped before the shared modeller is cleared, and the base class cleans up last,
        // mirroring SetUp.
        requestlog::ClearInjections();
        holder.reset();
        MIL_MODELER::ClearModeller();
        MILFreeCacheAttribs();
        MilWrapperTest::TearDown();
    }
    ComPtr<IModeler> real;
    std::unique_ptr<MIL_MODELER> holder;
};

TEST(MILSheetTables, LoopAndDiscTablesByteExact)
{
    // With n segments the tables hold 2n + 5 entities and 4n + 4 relations: 11 and 16 for three
    // segments, 7 and 8 for one. Callers size the arrays, so these counts are part of the
    // contract.
    int kinds[11], parents[16], children[16], senses[16];
    ASSERT_TRUE(BuildLoopSheetTopology(3, kinds, parents, children, senses));
    EXPECT_EQ(std::vector<int>(kinds, kinds + 11), (std::vector<int>{5, 4, 4, 3, 3, 2, 2, 2, 1, 1, 1}));
    EXPECT_EQ(std::vector<int>(parents, parents + 16),
              (std::vector<int>{0, 0, 1, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 7}));
    // Read together with the parents: entities 3 and 4 both own 5, 6 and 7, the first in forward
    // order, the second in reverse order. Then 5 owns 8 and 9, 6 owns 9 and 10, and 7 owns 10 and
    // 8, which closes the ring.
    EXPECT_EQ(std::vector<int>(children, children + 16),
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 7, 6, 5, 8, 9, 9, 10, 10, 8}));
    // The senses are set only where 3 and 4 own the shared entities: 1 for the forward walk, -1
    // for the reverse one. That lets two opposite sides use the same boundary.
    EXPECT_EQ(std::vector<int>(senses, senses + 16),
              (std::vector<int>{0, 0, 0, 0, 1, 1, 1, -1, -1, -1, 0, 0, 0, 0, 0, 0}));

    int k1[7], p1[8], c1[8], s1[8];
    ASSERT_TRUE(BuildLoopSheetTopology(1, k1, p1, c1, s1));
    EXPECT_EQ(std::vector<int>(k1, k1 + 7), (std::vector<int>{5, 4, 4, 3, 3, 2, 1}));
    EXPECT_EQ(std::vector<int>(p1, p1 + 8), (std::vector<int>{0, 0, 1, 2, 3, 4, 5, 5}));
    EXPECT_EQ(std::vector<int>(c1, c1 + 8), (std::vector<int>{1, 2, 3, 4, 5, 5, 6, 6}));  // vertex 6 to vertex 6
    EXPECT_EQ(std::vector<int>(s1, s1 + 8), (std::vector<int>{0, 0, 0, 0, 1, -1, 0, 0}));
    // A negative segment count is refused by the return value, so callers have to test it before
    // they use the arrays.
    EXPECT_FALSE(BuildLoopSheetTopology(-1, k1, p1, c1, s1));

    // The disc table is the one-segment table without entity 6 and without its two relations: a
    // full circle closes on itself and needs no vertex. Here the function also reports both
    // counts.
    int count = 0, relations = 0, dk[6], dp[6], dc[6], ds[6];
    ASSERT_TRUE(BuildDiscTopology(count, dk, relations, dp, dc, ds));
    EXPECT_EQ(count, 6);
    EXPECT_EQ(relations, 6);
    EXPECT_EQ(std::vector<int>(dk, dk + 6), (std::vector<int>{5, 4, 4, 3, 3, 2}));
    EXPECT_EQ(std::vector<int>(dp, dp + 6), (std::vector<int>{0, 0, 1, 2, 3, 4}));
    EXPECT_EQ(std::vector<int>(dc, dc + 6), (std::vector<int>{1, 2, 3, 4, 5, 5}));
    EXPECT_EQ(std::vector<int>(ds, ds + 6), (std::vector<int>{0, 0, 0, 0, 1, -1}));
}

// A point chain and the OCCT wire of the same boundary.
struct ChainCase {
    const char* name;
    std::vector<mil_position> points;
    // Entry i describes the segment from point i to the next point, and the last entry the one
    // back to point 0. In these cases 0 is a straight segment and 1 an arc.
    std::vector<int> kinds;
    // Parallel to the points, like the centres: the quarter disc has radius 2 at entry 1, for its
    // arc from (2, 0, 0) to (0, 2, 0). Entries of straight segments are only fillers.
    std::vector<double> radii;
    std::vector<mil_position> centres;
    // Builds a new wire at each call, since every case is compared twice, once per sheet form.
    // Some of these lambdas capture the test's locals by reference, so a case must not outlive the
    // test body.
    std::function<TopoDS_Wire()> wire;
};

// A quadratic B-spline from (4, 0, 0) over (2, 3, 0) to (0, 0, 0), packed as the host takes it.
struct BulgeSpline {
    int block[4] = {3, 3, 3, 0};
    // Written out in full, with each end knot repeated three times: three poles and degree 2 need
    // 3 + 2 + 1 = 6 knots.
    double knots[6] = {0, 0, 0, 1, 1, 1};
    double controls[9] = {4, 0, 0, 2, 3, 0, 0, 0, 0};
    // Builds the same curve for OCCT, which wants the distinct knots 0 and 1 with multiplicity 3
    // each in place of the repeated list. Change the knots or controls above and the fixed values
    // here have to follow.
    TopoDS_Edge Edge() const
    {
        TColgp_Array1OfPnt poles(1, 3);
        // These OCCT arrays were declared with bounds 1 to 3, hence the shift by one against the
        // packed x, y, z triples.
        for (int i = 0; i < 3; ++i) poles.SetValue(i + 1, gp_Pnt(controls[3 * i], controls[3 * i + 1], controls[3 * i + 2]));
        TColStd_Array1OfReal k(1, 2);
        k.SetValue(1, 0);
        k.SetValue(2, 1);
        TColStd_Array1OfInteger m(1, 2);
        m.SetValue(1, 3);
        m.SetValue(2, 3);
        // The new curve goes straight into an OCCT handle, which counts references and frees it,
        // so nothing has to be deleted here.
        return BRepBuilderAPI_MakeEdge(new Geom_BSplineCurve(poles, k, m, 2)).Edge();
    }
};

TEST_F(MILPlanarSheetsTest, PointChainSheetsMatchOcctFaces)
{
    const mil_vector up(0, 0, 1);
    const mil_position o(0, 0, 0);
    const std::vector<ChainCase> cases = {
        {"rectangle", {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 3, 0}}, {0, 0, 0, 0}, {0, 0, 0, 0}, {o, o, o, o},
         [] {
             BRepBuilderAPI_MakePolygon p(gp_Pnt(0, 0, 0), gp_Pnt(2, 0, 0), gp_Pnt(2, 3, 0), gp_Pnt(0, 3, 0), true);
             return p.Wire();
         }},
        {"quarter disc", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {0, 1, 0}, {0, 2, 0}, {o, o, o},
         [&] {
             return WireOf({Segment({0, 0, 0}, {2, 0, 0}), ArcEdge(o, up, 2, {2, 0, 0}, {0, 2, 0}),
                            Segment({0, 2, 0}, {0, 0, 0})});
         }},
        // The centre lies on the arc's chord: the arc turns about the sheet's normal.
        {"half disc", {{1, 0, 0}, {-1, 0, 0}}, {1, 0}, {1, 0}, {o, o},
         [&] { return WireOf({ArcEdge(o, up, 1, {1, 0, 0}, {-1, 0, 0}), Segment({-1, 0, 0}, {1, 0, 0})}); }},
    };
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = static_cast<int>(c.points.size());
        // The flag after the centres picks the form: true keeps the one face along the wanted
        // normal, false keeps both sides. No B-spline data is passed, since these cases have only
        // lines and arcs.
        const MDLBody single = holder->MakePlanarSheetFromPoints(n, c.points.data(), up, c.kinds.data(), c.radii.data(),
                                                                 c.centres.data(), true, nullptr, nullptr, nullptr,
                                                                 nullptr);
        ExpectLike(single, c.wire());
        // The face kept lies along the wanted normal; the two-sided form keeps both.
        MILEntityList faces;
        MILBody(single).AllFaces(faces);
        ASSERT_EQ(faces.GetCount(), 1);
        EXPECT_TRUE(MILFace(static_cast<IFace2*>(faces.GetAt(0))).GetPlaneNormal().value == up);
        const MDLBody both = holder->MakePlanarSheetFromPoints(n, c.points.data(), up, c.kinds.data(), c.radii.data(),
                                                               c.centres.data(), false, nullptr, nullptr, nullptr,
                                                               nullptr);
        ExpectLike(both, c.wire(), 2);
    }
    // A B-spline segment closed by a line; the normal's length does not matter.
    const BulgeSpline spline;
    const mil_position pts[2] = {{0, 0, 0}, {4, 0, 0}};
    // Segment 1 runs from (4, 0, 0) back to the origin, and the spline's controls run the same
    // way. The per-segment arrays below therefore hold null at index 0, the line, and data at
    // index 1.
    const int kinds[2] = {0, 5};
    const int* blocks[2] = {nullptr, spline.block};
    const double* knots[2] = {nullptr, spline.knots};
    const double* controls[2] = {nullptr, spline.controls};
    // Radii and centres may be null here because no segment is an arc.
    const MDLBody bulge = holder->MakePlanarSheetFromPoints(2, pts, mil_vector(0, 0, 3), kinds, nullptr, nullptr, true,
                                                            blocks, knots, controls, nullptr);
    ExpectLike(bulge, WireOf({Segment({0, 0, 0}, {4, 0, 0}), spline.Edge()}));
    // The bulge rises to 1.5, half the height of its middle control point: y = 6t(1 - t) peaks at
    // t = 0.5. With base 4 that gives 2/3 * 4 * 1.5 = 4, a check that does not depend on OCCT's
    // reference face.
    EXPECT_NEAR(Measure(ShapeOfBody(bulge)).area, 4.0, 1e-9);  // 2/3 of base times height
}

TEST_F(MILPlanarSheetsTest, PointChainEdgeCases)
{
    // A well-formed square, used for both the short normal and the missing modeller, so neither
    // refusal can be put down to the points.
    const mil_position square[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const int lines[4] = {0, 0, 0, 0};
    // A normal shorter than the tolerance.
    EXPECT_TRUE(holder->MakePlanarSheetFromPoints(4, square, mil_vector(0, 0, 5e-5), lines, nullptr, nullptr, true,
                                                  nullptr, nullptr, nullptr, nullptr)
                    .IsNull());
    // Each case spoils one thing in an otherwise plain chain. They call PointChainGeometry
    // directly, because the sheet builder would show only a null body and not what was left in the
    // outputs.
    struct Case {
        const char* name;
        std::vector<mil_position> points;
        std::vector<int> kinds;
    } cases[] = {
        {"coincident vertices of a line", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 0, 0, 0}},
        {"edge kind 2", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 2, 0}},
        {"B-spline without data", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = static_cast<int>(c.points.size());
        // The output arrays start as null so that the clean-up below can tell which entries were
        // filled before the refusal.
        ISurface* surfaces[2] = {};
        std::vector<ICurve*> curves(static_cast<size_t>(n), nullptr);
        // The value -7 occurs in no input point, so finding it afterwards shows that the first
        // coordinate was not written.
        std::vector<double> points(3 * static_cast<size_t>(n), -7.0);
        EXPECT_FALSE(PointChainGeometry(n, c.points.data(), mil_vector(0, 0, 1), c.kinds.data(), nullptr, nullptr,
                                        surfaces, curves.data(), points.data(), nullptr, nullptr, nullptr, nullptr));
        EXPECT_EQ(points[0], -7.0);  // nothing written
        // Whatever the function handed out before it gave up belongs to the caller, so surfaces
        // and curves are released even though the call failed.
        for (ISurface* s : surfaces)
            if (s) s->Release();
        for (ICurve* curve : curves)
            if (curve) curve->Release();
    }
    // Without a modeller nothing is built.
    const MIL_MODELER none(nullptr);
    EXPECT_TRUE(none.MakePlanarSheetFromPoints(4, square, mil_vector(0, 0, 1), lines, nullptr, nullptr, true, nullptr,
                                               nullptr, nullptr, nullptr)
                    .IsNull());
}

TEST_F(MILPlanarSheetsTest, OneCircleGivesTheDiscWithoutTables)
{
    // The start point is the centre moved by the radius along x, (1 + 1.5, 2, 0), and the same
    // point is passed as the chain's only vertex.
    const MILCurve circle = MakeCircle(mil_position(1, 2, 0), mil_vector(0, 0, 1), 1.5, mil_position(2.5, 2, 0));
    ASSERT_FALSE(circle.IsNull());
    ICurve* curves[1] = {circle.GetHostPtr()};
    const double points[3] = {2.5, 2, 0};
    requestlog::Scope scope;
    const MDLBody disc = holder->MakePlanarSheetFromCurves(1, curves, points, mil_z_axis);
    ASSERT_FALSE(disc.IsNull());
    // A single closed curve must take the disc path: the body exists, yet the call that builds a
    // body from topology tables was not made.
    EXPECT_FALSE(Logged("IModeler::ICreateBodyFromTopology"));
    const Measures m = Measure(ShapeOfBody(disc));
    EXPECT_EQ(m.faces, 1);
    EXPECT_NEAR(m.area, kPi * 1.5 * 1.5, 1e-6);
    EXPECT_TRUE(m.valid);
    // A line is no circle: no disc.
    const MILCurve line = MakeLineSegment(mil_position(0, 0, 0), mil_position(1, 0, 0));
    ICurve* lines[1] = {line.GetHostPtr()};
    // Calls the disc builder directly, since it has to recognise the circle itself and answer with
    // a null body for other curves.
    EXPECT_TRUE(holder->MakeDiscFromCircle(lines, mil_z_axis).IsNull());
}

// The co-edges of a face's first loop, in loop order.
std::vector<MILCoEdge> LoopCoEdges(const MILFace& face)
{
    MILEntityList loops, coedges;
    face.GetLoops(loops);
    std::vector<MILCoEdge> out;
    // A face without loops gives an empty vector, so callers assert the size before they index
    // into it.
    if (loops.GetCount() == 0) return out;
    MILLoop(static_cast<ILoop2*>(loops.GetAt(0))).GetCoEdges(coedges);
    for (int i = 0; i < coedges.GetCount(); ++i) out.emplace_back(static_cast<ICoEdge*>(coedges.GetAt(i)));
    return out;
}

// The planar face of the body whose normal is +z and that lies highest.
MILFace TopFace(IBody2* body)
{
    // Stays null when no face qualifies.
    MILFace top;
    // Lies below the height of any face used here, so the first planar face with normal +z is
    // taken and later ones have to be higher.
    double best = -1e300;
    MILEntityList faces;
    MILBody(body).AllFaces(faces);
    for (int i = 0; i < faces.GetCount(); ++i) {
        const MILFace f(static_cast<IFace2*>(faces.GetAt(i)));
        // Planarity is tested first, so the normal is asked only of planar faces; a curved side
        // has no single normal to compare.
        if (!f.IsPlanar().value || !(f.GetPlaneNormal().value == mil_z_axis)) continue;
        const double z = f.GetBox().value.z.high;
        if (z > best) {
            best = z;
            top = f;
        }
    }
    return top;
}

// The order of the indices is the order of the chain, so {0, 1, 2} and {0, 2} describe different
// paths and not just different sets.
MILEntityList ListOf(const std::vector<MILCoEdge>& coedges, std::initializer_list<int> at)
{
    MILEntityList list;
    for (int i : at) list.Add(coedges[static_cast<size_t>(i)].GetHostPtr());
    return list;
}

TopoDS_Wire Polygon(std::initializer_list<mil_position> points)
{
    BRepBuilderAPI_MakePolygon polygon;
    for (const mil_position& p : points) polygon.Add(P(p));
    // Adds the side from the last point back to the first, so callers list each corner once.
    polygon.Close();
    return polygon.Wire();
}

TEST_F(MILPlanarSheetsTest, CoEdgeChainsOfRealFaces)
{
    const ComPtr<IBody2> block = MakeBlock(10, 20, 30);
    const MILFace top = TopFace(block.Get());
    ASSERT_FALSE(top.IsNull());
    const std::vector<MILCoEdge> loop = LoopCoEdges(top);
    ASSERT_EQ(loop.size(), 4u);
    // Both read the ends in the co-edge's own direction, so in loop order the end of one is the
    // start of the next.
    auto start = [&](int i) { return loop[static_cast<size_t>(i)].GetStartPoint().value; };
    auto end = [&](int i) { return loop[static_cast<size_t>(i)].GetEndPoint().value; };
    // Lies far from the block. If plain mode used the split point after all, the area would be
    // wildly wrong.
    const mil_position none(1e6, 1e6, 1e6);

    // Plain mode: three co-edges and the segment that closes them give the whole face.
    const MDLBody whole = holder->MakePlanarSheetFromCoEdges(ListOf(loop, {0, 1, 2}), false, 0, none, true);
    // Three co-edges give four corners, and the closing segment from end(2) to start(0) is the
    // missing fourth side.
    ExpectLike(whole, Polygon({start(0), end(0), end(1), end(2)}));
    MILEntityList faces;
    MILBody(whole).AllFaces(faces);
    ASSERT_EQ(faces.GetCount(), 1);
    // The face kept lies on the chain face's own side.
    EXPECT_TRUE(MILFace(static_cast<IFace2*>(faces.GetAt(0))).GetPlaneNormal().value == mil_z_axis);
    ExpectLike(holder->MakePlanarSheetFromCoEdges(ListOf(loop, {0, 1, 2}), false, 0, none, false),
               Polygon({start(0), end(0), end(1), end(2)}), 2);

    // Split mode: the second co-edge cut at its middle, the rest of the chain after it.
    const mil_position x = loop[1].GetMidPoint().value;
    // The chain starts at x, follows the rest of co-edge 1 and all of co-edge 2, and closes back
    // to x. Co-edge 0 plays no part, so the result is a triangle with a quarter of the face's
    // area: half of one side times the other, halved.
    ExpectLike(holder->MakePlanarSheetFromCoEdges(ListOf(loop, {0, 1, 2}), true, 1, x, true),
               Polygon({x, start(2), end(2)}));

    // The whole loop leaves nothing out; co-edges that do not meet make no chain.
    ISurface* surfaces[2] = {};
    // Sized for the four co-edges and one closing segment: five curves and five points of three
    // coordinates.
    ICurve* curves[5] = {};
    double points[15] = {};
    EXPECT_FALSE(CoEdgeChainGeometry(ListOf(loop, {0, 1, 2, 3}), surfaces, curves, points, false, 0, none));
    for (ISurface* sf : surfaces)
        if (sf) sf->Release();
    mil_position v[3];
    // Co-edges 0 and 2 are opposite sides of the rectangle and share no corner. The two neighbours
    // in the next check do, and give one vertex more than there are co-edges.
    EXPECT_FALSE(CoEdgeChainVertices(v, ListOf(loop, {0, 2}), false, 0, none));
    EXPECT_TRUE(CoEdgeChainVertices(v, ListOf(loop, {0, 1}), false, 0, none));
    EXPECT_TRUE(same_point(v[0], start(0)) && same_point(v[1], end(0)) && same_point(v[2], end(1)));
}

TEST_F(MILPlanarSheetsTest, CoEdgeChainsWithArcAndSplineEdges)
{
    const mil_position o(0, 0, 0);
    const BulgeSpline spline;
    struct Case {
        const char* name;
        TopoDS_Wire wire;
        int kind;  // the recognised kind of the co-edge the chain holds
        double area;
    } cases[] = {
        {"half disc", WireOf({ArcEdge(o, mil_z_axis, 1, {1, 0, 0}, {-1, 0, 0}), Segment({-1, 0, 0}, {1, 0, 0})}), 1,
         kPi / 2},
        {"parabolic bulge", WireOf({Segment({0, 0, 0}, {4, 0, 0}), spline.Edge()}), 8, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sweeping the face by 2 along z gives a solid whose upper cap at z = 2 has the normal +z
        // that TopFace looks for.
        const TopoDS_Shape prism =
            BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(c.wire, true).Face(), gp_Vec(0, 0, 2)).Shape();
        const ComPtr<IBody2> body = BodyOfShape(prism);
        ASSERT_TRUE(body);
        const std::vector<MILCoEdge> loop = LoopCoEdges(TopFace(body.Get()));
        ASSERT_EQ(loop.size(), 2u);
        // The loop may start at either edge, so the curved one is found by its kind. If entry 0 is
        // not it, entry 1 is taken, and the next line confirms that choice.
        const int at = loop[0].RecognisedCurveKind(nullptr, nullptr) == c.kind ? 0 : 1;
        ASSERT_EQ(loop[static_cast<size_t>(at)].RecognisedCurveKind(nullptr, nullptr), c.kind);
        const MDLBody sheet =
            holder->MakePlanarSheetFromCoEdges(ListOf(loop, {at}), false, 0, mil_position(1e6, 0, 0), true);
        ASSERT_FALSE(sheet.IsNull());
        const Measures m = Measure(ShapeOfBody(sheet));
        EXPECT_EQ(m.faces, 1);
        EXPECT_NEAR(m.area, c.area, 1e-6);
        // The length shows that the closing segment is there: for the half disc, pi for the arc
        // plus 2 for the diameter.
        EXPECT_NEAR(m.boundary, Reference(c.wire).boundary, 1e-6);
        EXPECT_TRUE(m.valid);
    }
}

TEST_F(MILPlanarSheetsTest, TrimmedSheetsOfBothForms)
{
    // Lines reaching past the corners: trimming cuts them to the rectangle.
    const MILCurve lines[4] = {MakeLineSegment({-1, 0, 0}, {11, 0, 0}), MakeLineSegment({10, -1, 0}, {10, 6, 0}),
                               MakeLineSegment({11, 5, 0}, {-1, 5, 0}), MakeLineSegment({0, 6, 0}, {0, -1, 0})};
    ICurve* rect[4] = {lines[0].GetHostPtr(), lines[1].GetHostPtr(), lines[2].GetHostPtr(), lines[3].GetHostPtr()};
    // Entry i is where curve i starts on the sheet and entry i + 1 where it ends, wrapping at the
    // last. These are the true corners, not the ends of the overlong lines.
    const double corners[12] = {0, 0, 0, 10, 0, 0, 10, 5, 0, 0, 5, 0};
    const TopoDS_Wire rectWire = Polygon({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}});
    // All three forms get a normal of length 2, so they have to take its direction only.
    ExpectLike(holder->MakeTrimmedPlanarSheet(4, rect, corners, mil_vector(0, 0, 2)), rectWire);
    ExpectLike(holder->MakeTrimmedPlanarSheet2(4, rect, corners, mil_vector(0, 0, 2)), rectWire);
    ExpectLike(holder->MakeTrimmedPlanarSheetFromCopy(4, rect, corners, mil_vector(0, 0, 2)), rectWire);
    EXPECT_TRUE(holder->MakeTrimmedPlanarSheetFromCopy(4, nullptr, corners, mil_z_axis).IsNull());

    // A circle between two lines is replaced by the full circle through its start, then trimmed.
    const mil_position o(0, 0, 0);
    // The circle starts at (0, -2, 0), which is no corner of the quarter disc. The wanted arc runs
    // from (2, 0, 0) to (0, 2, 0), as the vertices below say.
    const MILCurve a = MakeLineSegment({-1, 0, 0}, {3, 0, 0}), circle = MakeCircle(o, mil_z_axis, 2, {0, -2, 0}),
                   b = MakeLineSegment({0, 3, 0}, {0, -1, 0});
    ICurve* quarter[3] = {a.GetHostPtr(), circle.GetHostPtr(), b.GetHostPtr()};
    const double qv[9] = {0, 0, 0, 2, 0, 0, 0, 2, 0};
    const TopoDS_Wire quarterWire =
        WireOf({Segment({0, 0, 0}, {2, 0, 0}), ArcEdge(o, mil_z_axis, 2, {2, 0, 0}, {0, 2, 0}), Segment({0, 2, 0}, o)});
    ExpectLike(holder->MakeTrimmedPlanarSheet(3, quarter, qv, mil_z_axis), quarterWire);
    // The full circle cannot be made: the first form fails, the second trims the given circle.
    requestlog::InjectFailure("IBody2::ICreateArc", E_FAIL, 1);
    EXPECT_TRUE(holder->MakeTrimmedPlanarSheet(3, quarter, qv, mil_z_axis).IsNull());
    // The failure is injected anew so that the second form meets it as well; the call before has
    // run against its own injection.
    requestlog::InjectFailure("IBody2::ICreateArc", E_FAIL, 1);
    ExpectLike(holder->MakeTrimmedPlanarSheet2(3, quarter, qv, mil_z_axis), quarterWire);
    requestlog::ClearInjections();

    // A sheet the check refuses is not answered.
    requestlog::InjectAnswer("IBody2::Check", 0, 1);
    EXPECT_TRUE(holder->MakeTrimmedPlanarSheet(4, rect, corners, mil_z_axis).IsNull());
    requestlog::ClearInjections();

    // One curve: a line bounds nothing, a circle gives its disc; a zero normal, nothing.
    ICurve* one[1] = {lines[0].GetHostPtr()};
    EXPECT_TRUE(holder->MakeTrimmedPlanarSheet(1, one, corners, mil_z_axis).IsNull());
    ICurve* disc[1] = {circle.GetHostPtr()};
    // With one curve the only vertex is the circle's own start point.
    const double start[3] = {0, -2, 0};
    const MDLBody discSheet = holder->MakeTrimmedPlanarSheet(1, disc, start, mil_z_axis);
    ASSERT_FALSE(discSheet.IsNull());
    EXPECT_NEAR(Measure(ShapeOfBody(discSheet)).area, 4 * kPi, 1e-6);
    EXPECT_TRUE(holder->MakeTrimmedPlanarSheet(4, rect, corners, mil_null_vector).IsNull());
    EXPECT_TRUE(holder->MakeTrimmedPlanarSheet2(4, rect, nullptr, mil_z_axis).IsNull());
}

// The host edges of a body whose ends are a and b (either way), or null.
IEdge* EdgeBetween(IBody2* body, const mil_position& a, const mil_position& b)
{
    MILEntityList edges;
    MILBody(body).AllEdges(edges);
    for (int i = 0; i < edges.GetCount(); ++i) {
        const MILEdge e(static_cast<IEdge*>(edges.GetAt(i)));
        const mil_position s = e.GetStartPoint().value, t = e.GetEndPoint().value;
        // An edge may run either way in the body, so both pairings count as a match.
        if ((same_point(s, a) && same_point(t, b)) || (same_point(s, b) && same_point(t, a)))
            return static_cast<IEdge*>(edges.GetAt(i));
    }
    // Callers do not test for null one by one; they assert the list's count or the finished sheet.
    return nullptr;
}

TEST_F(MILPlanarSheetsTest, SheetsBoundedByEdgeChains)
{
    // A rectangle whose top side has a step shorter than the tolerance, its edges scrambled.
    const mil_position c[5] = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {3.99995, 3, 0}, {0, 3, 0}};
    const ComPtr<IBody2> sheet =
        BodyOfShape(BRepBuilderAPI_MakeFace(Polygon({c[0], c[1], c[2], c[3], c[4]}), true).Face());
    ASSERT_TRUE(sheet);
    // Edge i joins corner i to corner i + 1, so index 2 is the short step and comes first. The
    // builder has to sort the chain and cope with a step at its head.
    const int order[5] = {2, 0, 4, 1, 3};
    for (bool trimmed : {false, true}) {
        SCOPED_TRACE(trimmed ? "trimmed" : "from topology");
        // Filled again on each pass, because the call edits the list it is given: five edges go in
        // and four are left.
        MILEntityList edges;
        for (int i : order) edges.Add(EdgeBetween(sheet.Get(), c[i], c[(i + 1) % 5]));
        ASSERT_EQ(edges.GetCount(), 5);
        const MDLBody made = holder->MakePlanarSheetFromEdges(edges, nullptr, 0, mil_z_axis, trimmed);
        EXPECT_EQ(edges.GetCount(), 4);  // the step is dropped
        ASSERT_FALSE(made.IsNull());
        const Measures m = Measure(ShapeOfBody(made));
        EXPECT_EQ(m.faces, 1);
        // Looser than elsewhere, because dropping the step may shift a corner by 5e-5. Over a
        // height of 3 that changes the area by about 7.5e-5, which a tolerance of 1e-6 would
        // reject.
        EXPECT_NEAR(m.area, 12.0, 1e-3);
        EXPECT_TRUE(m.valid);
    }

    // The vertices of a closed chain and of its open part.
    const mil_position t[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    const ComPtr<IBody2> triangle = BodyOfShape(BRepBuilderAPI_MakeFace(Polygon({t[0], t[1], t[2]}), true).Face());
    MILEntityList chain;
    for (int i = 0; i < 3; ++i) chain.Add(EdgeBetween(triangle.Get(), t[i], t[(i + 1) % 3]));
    mil_position v[4];
    ASSERT_TRUE(EdgeChainVertices(chain, v));
    // The vertices come back in chain order, starting at the first edge's free end, whichever way
    // each edge runs in the body.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(same_point(v[i], t[i])) << i;
    MILEntityList open;
    open.Add(static_cast<IUnknown*>(chain.GetAt(0)));
    open.Add(static_cast<IUnknown*>(chain.GetAt(1)));
    mil_position w[3];
    // Two edges of an open chain give three vertices, so the output needs room for one more than
    // the number of edges.
    ASSERT_TRUE(EdgeChainVertices(open, w));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(same_point(w[i], t[i])) << i;
    // One vertex more than a closed chain has: its closing segment ends where it starts.
    MILEntityList again(chain);
    EXPECT_TRUE(holder->MakePlanarSheetFromEdges(again, nullptr, 4, mil_z_axis, false).IsNull());
    EXPECT_FALSE(EdgeChainVertices(MILEntityList(), w));
    EXPECT_FALSE(EdgeChainVertices(open, nullptr));
}

TEST_F(MILPlanarSheetsTest, PolylinesJoinedByEdges)
{
    const ComPtr<IBody2> plate = BodyOfShape(OcctRectangleSheet());  // [0, 4] x [0, 3]
    MILEntityList side;
    // The edge at x = 4 is the link: the first polyline ends at its lower end and the last one
    // starts at its upper end.
    side.Add(EdgeBetween(plate.Get(), {4, 0, 0}, {4, 3, 0}));
    ASSERT_EQ(side.GetCount(), 1);
    const TopoDS_Wire rect = Polygon({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}});
    const mil_position first[2] = {{0, 0, 0}, {4, 0, 0}};
    // Open: the closing segment from the last point back to the first is added.
    const mil_position openLast[2] = {{4, 3, 0}, {0, 3, 0}};
    // The two counts are segments and not points: 1 and 1 for two points each, and 2 for the three
    // points of the closed form below.
    ExpectLike(holder->MakePlanarSheetFromPolylineAndEdges(side, first, openLast, 1, 1, mil_z_axis, false), rect);
    // Closed: the last polyline ends at the first point and starts where the edges end.
    const mil_position closedLast[3] = {{4, 3, 0}, {0, 3, 0}, {0, 0, 0}};
    ExpectLike(holder->MakePlanarSheetFromPolylineAndEdges(side, first, closedLast, 1, 2, mil_z_axis, true), rect);
    // A segment shorter than the tolerance ends the construction.
    const mil_position stub[2] = {{4, 3, 0}, {4, 3.00001, 0}};
    EXPECT_TRUE(holder->MakePlanarSheetFromPolylineAndEdges(side, first, stub, 1, 1, mil_z_axis, false).IsNull());
}

}  // namespace
}  // namespace milplanarsheets_test_file
