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

namespace {

using namespace halvory::test;
namespace requestlog = halvory::platform::requestlog;

constexpr double kPi = 3.14159265358979323846;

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

struct Measures {
    int faces = 0;
    double area = 0, boundary = 0;
    bool valid = false;
};

Measures Measure(const TopoDS_Shape& shape)
{
    Measures m;
    if (shape.IsNull()) return m;
    for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) ++m.faces;
    GProp_GProps surface, linear;
    BRepGProp::SurfaceProperties(shape, surface);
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
    EXPECT_TRUE(face.IsDone());
    return Measure(face.Face());
}

void ExpectLike(const MDLBody& body, const TopoDS_Wire& wire, int faces = 1)
{
    ASSERT_FALSE(body.IsNull());
    const Measures made = Measure(ShapeOfBody(body)), ref = Reference(wire);
    EXPECT_EQ(made.faces, faces);
    EXPECT_NEAR(made.area, faces * ref.area, 1e-6 * (1 + ref.area));
    EXPECT_NEAR(made.boundary, ref.boundary, 1e-6 * (1 + ref.boundary));
    EXPECT_TRUE(made.valid);
}

gp_Pnt P(const mil_position& p) { return gp_Pnt(p.x, p.y, p.z); }

TopoDS_Edge ArcEdge(const mil_position& c, const mil_vector& axis, double r, const mil_position& s,
                    const mil_position& e)
{
    const gp_Circ circle(gp_Ax2(P(c), gp_Dir(axis.x, axis.y, axis.z)), r);
    return BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(circle, P(s), P(e), true).Value()).Edge();
}

TopoDS_Wire WireOf(std::initializer_list<TopoDS_Edge> edges)
{
    BRepBuilderAPI_MakeWire wire;
    for (const TopoDS_Edge& e : edges) wire.Add(e);
    return wire.Wire();
}

TopoDS_Edge Segment(const mil_position& a, const mil_position& b) { return BRepBuilderAPI_MakeEdge(P(a), P(b)).Edge(); }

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
    int kinds[11], parents[16], children[16], senses[16];
    ASSERT_TRUE(BuildLoopSheetTopology(3, kinds, parents, children, senses));
    EXPECT_EQ(std::vector<int>(kinds, kinds + 11), (std::vector<int>{5, 4, 4, 3, 3, 2, 2, 2, 1, 1, 1}));
    EXPECT_EQ(std::vector<int>(parents, parents + 16),
              (std::vector<int>{0, 0, 1, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 7}));
    EXPECT_EQ(std::vector<int>(children, children + 16),
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 7, 6, 5, 8, 9, 9, 10, 10, 8}));
    EXPECT_EQ(std::vector<int>(senses, senses + 16),
              (std::vector<int>{0, 0, 0, 0, 1, 1, 1, -1, -1, -1, 0, 0, 0, 0, 0, 0}));

    int k1[7], p1[8], c1[8], s1[8];
    ASSERT_TRUE(BuildLoopSheetTopology(1, k1, p1, c1, s1));
    EXPECT_EQ(std::vector<int>(k1, k1 + 7), (std::vector<int>{5, 4, 4, 3, 3, 2, 1}));
    EXPECT_EQ(std::vector<int>(p1, p1 + 8), (std::vector<int>{0, 0, 1, 2, 3, 4, 5, 5}));
    EXPECT_EQ(std::vector<int>(c1, c1 + 8), (std::vector<int>{1, 2, 3, 4, 5, 5, 6, 6}));  // vertex 6 to vertex 6
    EXPECT_EQ(std::vector<int>(s1, s1 + 8), (std::vector<int>{0, 0, 0, 0, 1, -1, 0, 0}));
    EXPECT_FALSE(BuildLoopSheetTopology(-1, k1, p1, c1, s1));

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
    std::vector<int> kinds;
    std::vector<double> radii;
    std::vector<mil_position> centres;
    std::function<TopoDS_Wire()> wire;
};

// A quadratic B-spline from (4, 0, 0) over (2, 3, 0) to (0, 0, 0), packed as the host takes it.
struct BulgeSpline {
    int block[4] = {3, 3, 3, 0};
    double knots[6] = {0, 0, 0, 1, 1, 1};
    double controls[9] = {4, 0, 0, 2, 3, 0, 0, 0, 0};
    TopoDS_Edge Edge() const
    {
        TColgp_Array1OfPnt poles(1, 3);
        for (int i = 0; i < 3; ++i) poles.SetValue(i + 1, gp_Pnt(controls[3 * i], controls[3 * i + 1], controls[3 * i + 2]));
        TColStd_Array1OfReal k(1, 2);
        k.SetValue(1, 0);
        k.SetValue(2, 1);
        TColStd_Array1OfInteger m(1, 2);
        m.SetValue(1, 3);
        m.SetValue(2, 3);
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
    const int kinds[2] = {0, 5};
    const int* blocks[2] = {nullptr, spline.block};
    const double* knots[2] = {nullptr, spline.knots};
    const double* controls[2] = {nullptr, spline.controls};
    const MDLBody bulge = holder->MakePlanarSheetFromPoints(2, pts, mil_vector(0, 0, 3), kinds, nullptr, nullptr, true,
                                                            blocks, knots, controls, nullptr);
    ExpectLike(bulge, WireOf({Segment({0, 0, 0}, {4, 0, 0}), spline.Edge()}));
    EXPECT_NEAR(Measure(ShapeOfBody(bulge)).area, 4.0, 1e-9);  // 2/3 of base times height
}

TEST_F(MILPlanarSheetsTest, PointChainEdgeCases)
{
    const mil_position square[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const int lines[4] = {0, 0, 0, 0};
    // A normal shorter than the tolerance.
    EXPECT_TRUE(holder->MakePlanarSheetFromPoints(4, square, mil_vector(0, 0, 5e-5), lines, nullptr, nullptr, true,
                                                  nullptr, nullptr, nullptr, nullptr)
                    .IsNull());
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
        ISurface* surfaces[2] = {};
        std::vector<ICurve*> curves(static_cast<size_t>(n), nullptr);
        std::vector<double> points(3 * static_cast<size_t>(n), -7.0);
        EXPECT_FALSE(PointChainGeometry(n, c.points.data(), mil_vector(0, 0, 1), c.kinds.data(), nullptr, nullptr,
                                        surfaces, curves.data(), points.data(), nullptr, nullptr, nullptr, nullptr));
        EXPECT_EQ(points[0], -7.0);  // nothing written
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
    const MILCurve circle = MakeCircle(mil_position(1, 2, 0), mil_vector(0, 0, 1), 1.5, mil_position(2.5, 2, 0));
    ASSERT_FALSE(circle.IsNull());
    ICurve* curves[1] = {circle.GetHostPtr()};
    const double points[3] = {2.5, 2, 0};
    requestlog::Scope scope;
    const MDLBody disc = holder->MakePlanarSheetFromCurves(1, curves, points, mil_z_axis);
    ASSERT_FALSE(disc.IsNull());
    EXPECT_FALSE(Logged("IModeler::ICreateBodyFromTopology"));
    const Measures m = Measure(ShapeOfBody(disc));
    EXPECT_EQ(m.faces, 1);
    EXPECT_NEAR(m.area, kPi * 1.5 * 1.5, 1e-6);
    EXPECT_TRUE(m.valid);
    // A line is no circle: no disc.
    const MILCurve line = MakeLineSegment(mil_position(0, 0, 0), mil_position(1, 0, 0));
    ICurve* lines[1] = {line.GetHostPtr()};
    EXPECT_TRUE(holder->MakeDiscFromCircle(lines, mil_z_axis).IsNull());
}

}  // namespace
