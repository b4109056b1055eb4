#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <string>
#include <vector>

#include "MIL/Common/KMIL/MILEdge.h"
#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/tests/MilHostBodies.h"
#include "MIL/tests/MilOcctShapes.h"
#include "tools/geometrycheck/checks/DrtCodes.h"
#include "tools/geometrycheck/checks/DrtDiscontinuityChecks.h"
#include "tools/geometrycheck/checks/tests/CheckBodies.h"
#include "tools/geometrycheck/checks/tests/CheckTest.h"

namespace discontinuity_tests {

using namespace halvory::test;

struct KnotCase {
    const char* name;
    std::vector<double> knots;
    int order;
    std::vector<int> corners;
};

void PrintTo(const KnotCase& c, std::ostream* os) { *os << c.name; }

class DrtKnotRunTable : public ::testing::TestWithParam<KnotCase> {};

// Only an interior knot repeated exactly degree times is a corner of the control polygon.
TEST_P(DrtKnotRunTable, PositionalKnots)
{
    const KnotCase& c = GetParam();
    EXPECT_EQ(DrtPositionalKnots(c.knots.data(), static_cast<int>(c.knots.size()), c.order), c.corners);
}

INSTANTIATE_TEST_SUITE_P(
    Knots, DrtKnotRunTable,
    ::testing::Values(KnotCase{"cubic, multiplicity 2", {0, 0, 0, 0, 1, 1, 2, 2, 2, 2}, 4, {}},
                      KnotCase{"cubic, multiplicity 3", {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}, 4, {3}},
                      // A positional break is not a corner of one piece.
                      KnotCase{"cubic, multiplicity 4", {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2}, 4, {}},
                      KnotCase{"cubic, two corners", {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3}, 4, {3, 6}},
                      KnotCase{"cubic, simple knots", {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, 4, {}},
                      KnotCase{"quadratic, multiplicity 2", {0, 0, 0, 1, 1, 2, 2, 2}, 3, {2}}));

struct CurveCase {
    const char* name;
    int multiplicity;
    std::vector<gp_Pnt> poles;
    bool kink;           // worked out by hand
    bool oracleDecides;  // false where a one-sided derivative vanishes
};

void PrintTo(const CurveCase& c, std::ostream* os) { *os << c.name; }

class DrtCurveKinkTable : public CheckTest, public ::testing::WithParamInterface<CurveCase> {};

// The prism of the curve: its two copies of the curve are reported exactly when the legs at the
// knot point different ways, the two lines are passed over without a POST, and the swept face
// kinks with its curve. The edges held against OCCT's one-sided derivatives.
TEST_P(DrtCurveKinkTable, PrismOfTheCurve)
{
    const CurveCase& c = GetParam();
    const TopoDS_Shape shape = CurvePrism(CubicWithKnot(c.multiplicity, c.poles));
    auto body = BodyOfShape(shape);
    ASSERT_TRUE(body);
    const OcctMeasures occt(shape);
    DrtNameBody(MILBody(body.Get()));
    DrtResultList<DrtDiscontinuousEdge> edges;
    DrtResultList<DrtDiscontinuousFace> faces;
    ASSERT_EQ(DrtFindDiscontinuousEdges(MILBody(), edges).code, 0);
    ASSERT_EQ(DrtFindDiscontinuousFaces(MILBody(), faces).code, 0);
    EXPECT_EQ(edges.GetCount(), c.kink ? 2 : 0);
    EXPECT_EQ(faces.GetCount(), c.kink ? 1 : 0);

    std::set<int> found, oracle;
    for (int i = 0; i < edges.GetCount(); ++i) {
        IEdge* edge = nullptr;
        edges.GetAt(i)->GetEdge(edge);
        found.insert(occt.EdgeOf(edge));
    }
    int bsplines = 0;
    for (int e = 1; e <= occt.EdgeCount(); ++e) {
        bsplines += occt.IsBSplineEdge(e);
        if (occt.CurveKinks(e)) oracle.insert(e);
    }
    EXPECT_EQ(bsplines, 2);
    if (c.oracleDecides) {
        EXPECT_EQ(found, oracle);
    }
    DrtClearResults(edges);
    DrtClearResults(faces);
}

INSTANTIATE_TEST_SUITE_P(
    Curves, DrtCurveKinkTable,
    ::testing::Values(
        CurveCase{"C1 knot", 2, {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 2, 0}, {4, 1, 0}, {5, 0, 0}}, false, true},
        CurveCase{"legs straight",
                  3,
                  {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}, {5, 0, 0}, {6, 0, 0}},
                  false,
                  true},
        CurveCase{"legs bent", 3, {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 2, 0}, {5, 2, 0}, {6, 3, 0}}, true,
                  true},
        CurveCase{"legs bent by 1e-7",
                  3,
                  {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1 + 1e-7, 0}, {5, 0, 0}, {6, 0, 0}},
                  true,
                  true},
        // A cusp: the legs are parallel but point back.
        CurveCase{"legs reversed",
                  3,
                  {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {2.5, 1, 0}, {2, 2, 0}, {1, 2, 0}},
                  true,
                  true},
        // A repeated control point: the leg runs to the next distinct point.
        CurveCase{"repeated point, bent",
                  3,
                  {{0, 0, 0}, {1, 1, 0}, {3, 1, 0}, {3, 1, 0}, {4, 2, 0}, {5, 2, 0}, {6, 3, 0}},
                  true,
                  false},
        CurveCase{"repeated point, straight",
                  3,
                  {{0, 0, 0}, {1, 1, 0}, {3, 1, 0}, {3, 1, 0}, {4, 1, 0}, {5, 0, 0}, {6, 0, 0}},
                  false,
                  false}));

struct SheetCase {
    bool bent;
    bool alongV;
};

void PrintTo(const SheetCase& c, std::ostream* os)
{
    *os << (c.bent ? "bent" : "straight") << " rows, knot line in " << (c.alongV ? "v" : "u");
}

class DrtSurfaceKinkTable : public CheckTest, public ::testing::WithParamInterface<SheetCase> {};

// A free-form face with a C0 knot line is reported when its control rows bend there, as OCCT's
// one-sided derivatives across the line say.
TEST_P(DrtSurfaceKinkTable, KnotLineSheets)
{
    const SheetCase& c = GetParam();
    const TopoDS_Shape shape = KnotLineSheet(c.bent, c.alongV);
    auto body = BodyOfShape(shape);
    ASSERT_TRUE(body);
    const OcctMeasures occt(shape);
    EXPECT_EQ(occt.SurfaceKinks(1), c.bent);
    DrtNameBody(MILBody(body.Get()));
    DrtResultList<DrtDiscontinuousFace> faces;
    ASSERT_EQ(DrtFindDiscontinuousFaces(MILBody(), faces).code, 0);
    ASSERT_EQ(faces.GetCount(), c.bent ? 1 : 0);
    if (c.bent) {
        IFace2* face = nullptr;
        faces.GetAt(0)->GetFace(face);
        EXPECT_EQ(face, FacesOf(body.Get())[0].Get());
    }
    DrtClearResults(faces);
}

INSTANTIATE_TEST_SUITE_P(Surfaces, DrtSurfaceKinkTable,
                         ::testing::Values(SheetCase{false, false}, SheetCase{true, false}, SheetCase{false, true},
                                           SheetCase{true, true}));

// The kink test over the host's packed control values (weights interleaved where there are
// any) decides as the test over separate points does: a bent or straight knot line in either
// direction, with and without weights, and a row whose leg runs past a repeated point.
TEST(DrtPackedSurfaceKinks, DecidesAsOverSeparatePoints)
{
    struct Case {
        const char* name;
        bool alongV;   // the positional knot line runs in v (a u knot repeated twice)
        bool bent;     // the rows bend at it
        bool weighted; // dimension 4
        bool repeated; // the point before the line repeats the line's point
    };
    const Case cases[] = {
        {"u line, straight", false, false, false, false}, {"u line, bent", false, true, false, false},
        {"v line, straight", true, false, false, false},  {"v line, bent", true, true, false, false},
        {"u line, bent, weighted", false, true, true, false},
        {"v line, straight, weighted", true, false, true, false},
        {"v line, bent, weighted", true, true, true, false},
        {"v line, bent, repeated point, weighted", true, true, true, true},
    };
    // Cubic across the line with its knot 1 repeated three times (7 points; the curve passes
    // through point 3), quadratic with no interior knot along it (3 points).
    const std::vector<double> across = {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2};
    const std::vector<double> along = {0, 0, 0, 1, 1, 1};
    ASSERT_EQ(DrtPositionalKnots(across.data(), 11, 4), std::vector<int>{3});
    for (const Case& c : cases) {
        const int nu = c.alongV ? 7 : 3, nv = c.alongV ? 3 : 7;
        const std::vector<double>& uKnots = c.alongV ? across : along;
        const std::vector<double>& vKnots = c.alongV ? along : across;
        const int dim = c.weighted ? 4 : 3;
        std::vector<mil_position> points;
        std::vector<double> packed;
        for (int i = 0; i < nu; ++i)
            for (int j = 0; j < nv; ++j) {
                const int k = c.alongV ? i : j;  // the index across the line
                const int side = c.alongV ? j : i;
                double height = k <= 3 ? k : 3 + (c.bent ? 2.0 : 1.0) * (k - 3);
                double run = k;
                if (c.repeated && k == 2) run = 3, height = 3;
                const mil_position p(run, side, height);
                points.push_back(p);
                packed.insert(packed.end(), {p.x, p.y, p.z});
                if (c.weighted) packed.push_back(1.0 + 0.25 * ((i + j) % 3));
            }
        const bool separate = DrtSurfaceKinks(uKnots.data(), static_cast<int>(uKnots.size()), c.alongV ? 4 : 3,
                                              vKnots.data(), static_cast<int>(vKnots.size()), c.alongV ? 3 : 4,
                                              points.data(), nu, nv);
        const bool inPlace = DrtPackedSurfaceKinks(uKnots.data(), static_cast<int>(uKnots.size()), c.alongV ? 4 : 3,
                                                   vKnots.data(), static_cast<int>(vKnots.size()), c.alongV ? 3 : 4,
                                                   packed.data(), dim, nu, nv);
        EXPECT_EQ(separate, c.bent) << c.name;
        EXPECT_EQ(inPlace, separate) << c.name;
    }
    EXPECT_FALSE(DrtPackedSurfaceKinks(across.data(), 11, 4, along.data(), 6, 3, nullptr, 3, 7, 3));
}

std::vector<int> g_discontinuityPhases;

unsigned char NoteDiscontinuity(int phase, void*)
{
    g_discontinuityPhases.push_back(phase);
    return 1;
}

int CountPhase(int local)
{
    int n = 0;
    for (int phase : g_discontinuityPhases) n += phase == DrtPhaseCode(local);
    return n;
}

// Lines, circles and analytic faces are announced and passed over without a POST.
TEST_F(CheckTest, DiscontinuityAnalyticEntitiesAreSkipped)
{
    DrtSetProgressCallback(NoteDiscontinuity, nullptr);
    for (const TopoDS_Shape& shape : {OcctCylinder(2, 5), OcctBox(1, 2, 3), OcctFilletedBlock()}) {
        auto body = BodyOfShape(shape);
        ASSERT_TRUE(body);
        g_discontinuityPhases.clear();
        DrtNameBody(MILBody(body.Get()));
        DrtResultList<DrtDiscontinuousEdge> edges;
        DrtResultList<DrtDiscontinuousFace> faces;
        ASSERT_EQ(DrtFindDiscontinuousEdges(MILBody(), edges).code, 0);
        ASSERT_EQ(DrtFindDiscontinuousFaces(MILBody(), faces).code, 0);
        EXPECT_EQ(CountPhase(DRT_PRE_DISCONTINUOUS_EDGE_ANALYSIS), static_cast<int>(EdgesOf(body.Get()).size()));
        EXPECT_EQ(CountPhase(DRT_PRE_DISCONTINUOUS_FACE_ANALYSIS), static_cast<int>(FacesOf(body.Get()).size()));
        EXPECT_EQ(CountPhase(DRT_POST_DISCONTINUOUS_EDGE_ANALYSIS), 0);
        EXPECT_EQ(CountPhase(DRT_POST_DISCONTINUOUS_FACE_ANALYSIS), 0);
        EXPECT_EQ(edges.GetCount() + faces.GetCount(), 0);
    }

    // The prism's two curves and its swept face each get their POST, carrying the record.
    auto prism = BodyOfShape(CurvePrism(
        CubicWithKnot(3, {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 2, 0}, {5, 2, 0}, {6, 3, 0}})));
    ASSERT_TRUE(prism);
    g_discontinuityPhases.clear();
    DrtNameBody(MILBody(prism.Get()));
    DrtResultList<DrtDiscontinuousEdge> edges;
    DrtResultList<DrtDiscontinuousFace> faces;
    DrtFaceList list;
    list.AddCounted(FacesOf(prism.Get())[0].Get());
    ASSERT_EQ(DrtFindDiscontinuousEdgesInFaces(list, edges).code, 0);
    ASSERT_EQ(DrtFindDiscontinuousFacesInFaces(list, faces).code, 0);
    EXPECT_EQ(CountPhase(DRT_PRE_DISCONTINUOUS_EDGE_ANALYSIS), 4);
    EXPECT_EQ(CountPhase(DRT_POST_DISCONTINUOUS_EDGE_ANALYSIS), 2);
    EXPECT_EQ(CountPhase(DRT_POST_DISCONTINUOUS_FACE_ANALYSIS), 1);
    EXPECT_EQ(edges.GetCount(), 2);
    EXPECT_EQ(faces.GetCount(), 1);
    DrtClearResults(edges);
    DrtClearResults(faces);
}

// The sample models: every B-spline edge reported is one whose one-sided derivatives turn at a
// C0 knot, and every such edge is reported; a face is reported exactly where OCCT finds a knot
// line inside the face's own parameter box at which the surface turns (a kink of its surface
// outside the face is none of the face's).
TEST(DrtDiscontinuityModels, SampleModelsAgreeWithOcct)
{
    for (const char* file : {"occ/bottle.brep", "occ/CrankArm.brep", "occ/Pump_Nut.brep", "occ/Motor-c.brep",
                             "iges/hammer.iges", "step/linkrods.step"}) {
        // The edges are told apart by their middles, one search over the model's edges each: the
        // faces alone on the larger exchange files.
        const bool edgesToo = std::string(file).ends_with(".brep");
        const std::vector<TopoDS_Shape> shapes = SampleBodies(file);
        if (shapes.empty()) {
            GTEST_SKIP() << file << " cannot be read";
        }
        int reported = 0;
        for (const TopoDS_Shape& shape : shapes) {
            auto body = BodyOfShape(shape);
            ASSERT_TRUE(body) << file;
            const OcctMeasures occt(shape);
            DrtNameBody(MILBody(body.Get()));
            DrtResultList<DrtDiscontinuousEdge> edges;
            DrtResultList<DrtDiscontinuousFace> faces;
            ASSERT_EQ(DrtFindDiscontinuousEdges(MILBody(), edges).code, 0);
            ASSERT_EQ(DrtFindDiscontinuousFaces(MILBody(), faces).code, 0);
            std::set<int> found, oracle;
            for (int i = 0; i < edges.GetCount() && edgesToo; ++i) {
                IEdge* edge = nullptr;
                edges.GetAt(i)->GetEdge(edge);
                found.insert(occt.EdgeOf(edge));
            }
            for (const auto& edge : EdgesOf(body.Get())) {
                if (!edgesToo) break;
                const int e = occt.EdgeOf(edge.Get());
                if (e && occt.CurveKinks(e)) oracle.insert(e);
            }
            EXPECT_EQ(found, oracle) << file;
            // The host keeps OCCT's face order (the body is read back from the shape's text);
            // faces are told apart by it, since the loose faces of an IGES file share no edges.
            const auto hostFaces = FacesOf(body.Get());
            TopTools_IndexedMapOfShape occtFaces;
            TopExp::MapShapes(shape, TopAbs_FACE, occtFaces);
            ASSERT_EQ(static_cast<int>(hostFaces.size()), occtFaces.Extent()) << file;
            std::set<int> foundFaces, oracleFaces;
            for (int i = 0; i < faces.GetCount(); ++i) {
                IFace2* face = nullptr;
                faces.GetAt(i)->GetFace(face);
                const auto at = std::find_if(hostFaces.begin(), hostFaces.end(),
                                             [face](const auto& f) { return f.Get() == face; });
                ASSERT_NE(at, hostFaces.end()) << file;
                foundFaces.insert(static_cast<int>(at - hostFaces.begin()) + 1);
            }
            for (int f = 1; f <= occtFaces.Extent(); ++f)
                if (occt.SurfaceKinks(f)) oracleFaces.insert(f);
            EXPECT_EQ(foundFaces, oracleFaces) << file;
            reported += faces.GetCount();
            DrtClearResults(edges);
            DrtClearResults(faces);
            DrtUnnameBody(MILBody());
        }
        ::testing::Test::RecordProperty(std::string(file) + " discontinuous faces", reported);
    }
}

}  // namespace discontinuity_tests
