#include <gtest/gtest.h>

#include <BRepAdaptor_Surface.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "MIL/Common/KMIL/MILBody.h"
#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/tests/MilHostBodies.h"
#include "MIL/mil_tolerance.h"
#include "MIL/tests/MilOcctShapes.h"
#include "tools/geometrycheck/checks/DrtCodes.h"
#include "tools/geometrycheck/checks/DrtSliverFaceCheck.h"
#include "tools/geometrycheck/checks/tests/CheckBodies.h"
#include "tools/geometrycheck/checks/tests/CheckTest.h"

namespace sliver_tests {

using namespace halvory::test;
namespace requestlog = halvory::platform::requestlog;

DrtParameters SliverParameters(double width, int absolute = 1, int mode = 0, double modeValue = 0)
{
    DrtParameters p;
    p.SetThreshold(width);
    p.SetAbsolute(absolute);
    p.SetMode(mode);
    p.SetModeValue(modeValue);
    p.SetAreaTolerance(1e-16);
    return p;
}

// The strip rule on OCCT's own perimeter and area.
bool StripRule(const DrtParameters& p, double perimeter, double area)
{
    if (perimeter <= 0) return false;
    const double d = DrtSliverFaceAlgorithm(p).ReferenceArea(perimeter);
    return d < 0 || area < d - 1e-16;
}

struct SliverRecord {
    int face;
    double area, perimeter;
};

std::vector<SliverRecord> Slivers(const DrtResultList<DrtSliverFace>& results, const OcctMeasures& occt)
{
    std::vector<SliverRecord> found;
    for (int i = 0; i < results.GetCount(); ++i) {
        IFace2* face = nullptr;
        SliverRecord r{};
        results.GetAt(i)->GetFace(face);
        results.GetAt(i)->GetArea(r.area);
        results.GetAt(i)->GetPerimeter(r.perimeter);
        r.face = occt.FaceOf(face);
        found.push_back(r);
    }
    return found;
}

struct RuleCase {
    const char* name;
    std::function<TopoDS_Shape()> make;
    DrtParameters parameters;
    bool sliver;      // worked out by hand
    int areaRequests; // the area is asked only when the polygon does not reject the face
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class DrtSliverRuleTable : public CheckTest, public ::testing::WithParamInterface<RuleCase> {};

// One-face sheets: the verdict worked out by hand, the strip rule on OCCT's measures, and the
// record's area and perimeter against OCCT's.
TEST_P(DrtSliverRuleTable, OneFaceSheets)
{
    const RuleCase& c = GetParam();
    const TopoDS_Shape shape = c.make();
    auto body = BodyOfShape(shape);
    ASSERT_TRUE(body);
    const OcctMeasures occt(shape);
    ASSERT_EQ(occt.FaceCount(), 1);
    EXPECT_EQ(StripRule(c.parameters, occt.Perimeter(1), occt.Area(1)), c.sliver);

    DrtNameBody(MILBody(body.Get()));
    requestlog::Scope log;
    DrtResultList<DrtSliverFace> results;
    ASSERT_EQ(DrtFindSliverFaces(MILBody(body.Get()), c.parameters, results).code, 0);
    EXPECT_EQ(requestlog::Count("IFace2::GetArea"), c.areaRequests);
    const auto found = Slivers(results, occt);
    ASSERT_EQ(found.size(), c.sliver ? 1u : 0u);
    if (c.sliver) {
        EXPECT_EQ(found[0].face, 1);
        EXPECT_NEAR(found[0].area, occt.Area(1), 1e-9 * occt.Area(1));
        EXPECT_NEAR(found[0].perimeter, occt.Perimeter(1), 1e-9 * occt.Perimeter(1));
    }
    DrtClearResults(results);
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, DrtSliverRuleTable,
    ::testing::Values(
        // P 21, d 9.5, A 5.
        RuleCase{"10 x 0.5", [] { return RectangleSheet(10, 0.5); }, SliverParameters(1), true, 1},
        // d 4 below the polygon's 6: the area is never asked.
        RuleCase{"3 x 2", [] { return RectangleSheet(3, 2); }, SliverParameters(1), false, 0},
        // Half perimeter 0.7 below the width: a sliver at once.
        RuleCase{"0.3 x 0.4", [] { return RectangleSheet(0.3, 0.4); }, SliverParameters(1), true, 1},
        // Polygon 1 is not above d 1; A 1 is not below 1 - 1e-16.
        RuleCase{"1 x 1", [] { return RectangleSheet(1, 1); }, SliverParameters(1), false, 1},
        // The triangle through start, middle and three-quarter point has area 1, below d = pi - 1;
        // the vector area pi is not twice d, but the curve on the face's bound (pi) is above d.
        RuleCase{"disc r 1", [] { return PlanarDisc(1); }, SliverParameters(1), false, 0},
        // The outer square's polygon (100) would reject it; a face with a hole skips the polygon.
        // Its vector area (24.6) is below twice d 34.4: the area is asked.
        RuleCase{"square with a hole", [] { return SquareWithHole(10, 4.9); }, SliverParameters(1), true, 1},
        // A small hole: the vector area 96.9 is more than twice d 22.1, so the area is not asked.
        RuleCase{"square with a small hole", [] { return SquareWithHole(10, 1); }, SliverParameters(1), false, 0},
        // Vector area 84.8 against d 49.8: below twice d, above d by the closer bound.
        RuleCase{"square with a hole near twice d", [] { return SquareWithHole(10, 2.2); }, SliverParameters(2), false, 0},
        // Vector area 24.57 against d 23.95 (width 0.69): the closer bound is 2.6% above d.
        RuleCase{"square with a hole near d", [] { return SquareWithHole(10, 4.9); }, SliverParameters(0.69), false, 0},
        // Width a tenth of the perimeter: w 2.1, d 17.64 against A 5.
        RuleCase{"factor 10 x 0.5", [] { return RectangleSheet(10, 0.5); }, SliverParameters(0.1, 0), true, 1},
        // w 1, d 4 against the polygon's 6.
        RuleCase{"factor 3 x 2", [] { return RectangleSheet(3, 2); }, SliverParameters(0.1, 0), false, 0},
        // d = P: 10 against A 6.
        RuleCase{"mode 2", [] { return RectangleSheet(3, 2); }, SliverParameters(1, 1, 2, 1), true, 1},
        // d = P^2 / 8 pi = 3.98 against the polygon's 6.
        RuleCase{"mode 1", [] { return RectangleSheet(3, 2); }, SliverParameters(1, 1, 1, 1), false, 0}));

struct StripCase {
    const char* name;
    std::function<TopoDS_Shape()> make;
    double width;
    int slivers;  // counted by hand
};

void PrintTo(const StripCase& c, std::ostream* os) { *os << c.name; }

class DrtSliverStripTable : public CheckTest, public ::testing::WithParamInterface<StripCase> {};

// Solids with thin strips: the records against the strip rule on OCCT's measures and against
// ShapeAnalysis_CheckSmallFace's strip faces at the width.
TEST_P(DrtSliverStripTable, StripsOfSolids)
{
    const StripCase& c = GetParam();
    const TopoDS_Shape shape = c.make();
    auto body = BodyOfShape(shape);
    ASSERT_TRUE(body);
    const OcctMeasures occt(shape);
    const DrtParameters p = SliverParameters(c.width);
    const ULONG base = RefCount(body.Get());

    DrtNameBody(MILBody(body.Get()));
    DrtResultList<DrtSliverFace> results;
    ASSERT_EQ(DrtFindSliverFaces(MILBody(), p, results).code, 0);
    std::set<int> found, rule, strips;
    for (const SliverRecord& r : Slivers(results, occt)) {
        ASSERT_NE(r.face, 0);
        found.insert(r.face);
        EXPECT_NEAR(r.area, occt.Area(r.face), 1e-9 * occt.Area(r.face)) << c.name;
        EXPECT_NEAR(r.perimeter, occt.Perimeter(r.face), 1e-9 * occt.Perimeter(r.face)) << c.name;
    }
    for (int f = 1; f <= occt.FaceCount(); ++f) {
        if (StripRule(p, occt.Perimeter(f), occt.Area(f))) rule.insert(f);
        if (occt.IsStripFace(f, c.width)) strips.insert(f);
    }
    EXPECT_EQ(static_cast<int>(found.size()), c.slivers) << c.name;
    EXPECT_EQ(found, rule) << c.name;
    EXPECT_EQ(found, strips) << c.name;

    EXPECT_EQ(RefCount(body.Get()), base + 1 + results.GetCount()) << c.name;
    DrtClearResults(results);
    DrtUnnameBody(MILBody());
    EXPECT_EQ(RefCount(body.Get()), base) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Solids, DrtSliverStripTable,
    ::testing::Values(StripCase{"thin step", [] { return ShiftedBoxes(5e-5); }, 1e-3, 2},
                      StripCase{"chamfer 5e-5", [] { return ChamferedCube(5e-5); }, 1e-3, 1},
                      StripCase{"plain cube", [] { return OcctBox(10, 10, 10); }, 1e-3, 0}));

// The sample models: every record is a face of the strip rule; a face the rule gives and the
// check does not is one the polygon estimate rejects, which only a curved boundary can make
// larger than the face.
TEST(DrtSliverModels, SampleModelsFollowTheStripRule)
{
    struct Model {
        const char* file;
        double width;
    };
    for (const Model& m : {Model{"occ/CrankArm.brep", 5.0}, Model{"occ/Pump_Nut.brep", 1.0}, Model{"occ/bottle.brep", 2.0},
                           Model{"occ/Motor-c.brep", 2.0}, Model{"occ/Axis_of_bearing.brep", 2.0}}) {
        const TopoDS_Shape shape = OcctModel(m.file);
        if (shape.IsNull()) {
            GTEST_SKIP() << m.file << " cannot be read";
        }
        auto body = BodyOfShape(shape);
        ASSERT_TRUE(body) << m.file;
        const OcctMeasures occt(shape);
        const DrtParameters p = SliverParameters(m.width);
        DrtNameBody(MILBody(body.Get()));
        DrtResultList<DrtSliverFace> results;
        ASSERT_EQ(DrtFindSliverFaces(MILBody(), p, results).code, 0);
        std::set<int> found;
        for (const SliverRecord& r : Slivers(results, occt)) {
            EXPECT_NE(r.face, 0) << m.file << " area " << r.area << " perimeter " << r.perimeter;
            found.insert(r.face);
        }
        int rule = 0;
        std::vector<int> apart;
        for (int f = 1; f <= occt.FaceCount(); ++f) {
            if (!StripRule(p, occt.BoundaryPerimeter(f), occt.Area(f))) {
                EXPECT_EQ(found.count(f), 0u) << m.file << " face " << f;
                continue;
            }
            ++rule;
            if (found.count(f)) continue;
            apart.push_back(f);
            EXPECT_EQ(occt.WireCount(f), 1) << m.file << " face " << f;
            EXPECT_TRUE(occt.HasCurvedEdge(f)) << m.file << " face " << f;
        }
        EXPECT_GT(rule, 0) << m.file;
        EXPECT_EQ(static_cast<int>(found.size()) + static_cast<int>(apart.size()), rule) << m.file;
        ::testing::Test::RecordProperty(std::string(m.file) + " rejected by the polygon",
                                        static_cast<int>(apart.size()));
        DrtClearResults(results);
        DrtUnnameBody(MILBody());
    }
}

// The polygon estimate: a rectangle's corners and side middles span the rectangle; a disc's one
// edge gives the triangle through its start, middle and three-quarter point; a face with a hole
// or without a loop has none. Each co-edge's ends are asked of the host once for its start and
// middle point (the disc's once more for its three-quarter point), and the first co-edge's
// again for the normal at its start.
TEST_F(CheckTest, SliverLoopPolygonArea)
{
    struct Case {
        TopoDS_Shape shape;
        bool available;
        double area;
        int endRequests;
    };
    for (const Case& c : {Case{RectangleSheet(3, 2), true, 6, 5}, Case{PlanarDisc(1), true, 1, 3},
                          Case{SquareWithHole(10, 3), false, 0, 0}, Case{OcctSphere(1), false, 0, 0}}) {
        auto body = BodyOfShape(c.shape);
        ASSERT_TRUE(body);
        const MILFace face(FacesOf(body.Get())[0].Get());
        requestlog::Scope log;
        double area = -1;
        EXPECT_EQ(DrtLoopPolygonArea(face, area), c.available);
        if (c.available) {
            EXPECT_NEAR(area, c.area, 1e-9);
        }
        EXPECT_EQ(requestlog::Count("ICoEdge::IGetCurveParams"), c.endRequests);
    }
}

// A strip whose long side bows into it: the polygon through the side's start and middle cuts
// across the bow and so is larger than the face. It rejects the face that the strip rule on
// the true area would call a sliver.
TEST_F(CheckTest, SliverConcaveBoundaryIsRejectedByThePolygon)
{
    const TopoDS_Shape shape = ConcaveStrip(2.2, 2);
    auto body = BodyOfShape(shape);
    ASSERT_TRUE(body);
    const OcctMeasures occt(shape);
    const DrtParameters p = SliverParameters(1);
    const double d = DrtSliverFaceAlgorithm(p).ReferenceArea(occt.Perimeter(1));
    EXPECT_TRUE(StripRule(p, occt.Perimeter(1), occt.Area(1)));
    double polygon = 0;
    ASSERT_TRUE(DrtLoopPolygonArea(MILFace(FacesOf(body.Get())[0].Get()), polygon));
    EXPECT_NEAR(polygon, 22 - 10, 1e-9);  // the rectangle less the triangle under the bow's chords
    EXPECT_GT(polygon, d);
    EXPECT_LT(occt.Area(1), d);

    DrtNameBody(MILBody(body.Get()));
    DrtResultList<DrtSliverFace> results;
    ASSERT_EQ(DrtFindSliverFaces(MILBody(), p, results).code, 0);
    EXPECT_EQ(results.GetCount(), 0);
}

// The face of a shape with one face of the given kind.
TopoDS_Face FirstFace(const TopoDS_Shape& shape, GeomAbs_SurfaceType kind)
{
    for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next())
        if (BRepAdaptor_Surface(TopoDS::Face(ex.Current())).GetType() == kind) return TopoDS::Face(ex.Current());
    return {};
}

// The face with its wires run the other way round: OCCT measures its area as negative.
TopoDS_Shape WithReversedWire(const TopoDS_Shape& sheet)
{
    const TopoDS_Face face = TopoDS::Face(TopExp_Explorer(sheet, TopAbs_FACE).Current());
    TopoDS_Face turned = TopoDS::Face(face.EmptyCopied());
    BRep_Builder builder;
    for (TopExp_Explorer ex(face, TopAbs_WIRE); ex.More(); ex.Next()) builder.Add(turned, ex.Current().Reversed());
    return turned;
}

struct BoundCase {
    const char* name;
    std::function<TopoDS_Shape()> make;
    bool bounded;
    double bound;   // worked out by hand; 0: not compared
    bool closer;    // the bound from the curves on the face: the vector area, within a thousandth
    double vector;  // the vector area's length
};

void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }

class DrtSliverBoundTable : public CheckTest, public ::testing::WithParamInterface<BoundCase> {};

// The lower bound of a face's area from its boundary: the vector area's length where the
// boundary runs round the face's normals, never above OCCT's area; none where the vector area
// vanishes, the face has no loop or its loop runs the wrong way round.
TEST_P(DrtSliverBoundTable, OneFace)
{
    const BoundCase& c = GetParam();
    const TopoDS_Shape shape = c.make();
    ASSERT_FALSE(shape.IsNull());
    auto body = BodyOfShape(shape);
    ASSERT_TRUE(body);
    const auto faces = FacesOf(body.Get());
    ASSERT_EQ(faces.size(), 1u);
    const OcctMeasures occt(shape);
    const MILFace face(faces[0].Get());
    double bound = -1, closer = -1;
    ASSERT_EQ(DrtCurveOnFaceAreaBound(face, closer), c.closer);
    if (c.closer) {
        EXPECT_LE(closer, occt.Area(1));
        EXPECT_NEAR(closer, c.vector, 1e-3 * c.vector);
    }
    ASSERT_EQ(DrtBoundaryAreaBound(face, bound), c.bounded);
    if (!c.bounded) return;
    EXPECT_LE(bound, occt.Area(1));
    if (c.bound > 0) {
        EXPECT_NEAR(bound, c.bound, 2e-6 * c.bound);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faces, DrtSliverBoundTable,
    ::testing::Values(
        BoundCase{"rectangle", [] { return RectangleSheet(3, 2); }, true, 6, true, 6},
        // A flat face's vector area is its area: the hole's circle is integrated exactly.
        BoundCase{"square with a hole", [] { return SquareWithHole(10, 3); }, true, 100 - mil_pi * 9, true,
                  100 - mil_pi * 9},
        BoundCase{"disc", [] { return PlanarDisc(1); }, true, mil_pi, true, mil_pi},
        // A third of a cylinder r 2 h 5 is seen from its axis as a 2 sqrt 3 x 5 rectangle (its
        // vector area); its area 20 pi / 3, the cylinder's own bound, is above that.
        BoundCase{"third of a cylinder",
                  [] {
                      return TopoDS_Shape(
                          FirstFace(BRepPrimAPI_MakeCylinder(2, 5, 2 * mil_pi / 3).Shape(), GeomAbs_Cylinder));
                  },
                  true, 20 * mil_pi / 3, true, 10 * std::sqrt(3.0)},
        // A whole cylinder's two circles cancel in the vector area; its area, r times the
        // turn about the axis integrated over the height, is the bound.
        BoundCase{"whole cylinder",
                  [] { return TopoDS_Shape(FirstFace(BRepPrimAPI_MakeCylinder(2, 5).Shape(), GeomAbs_Cylinder)); },
                  true, 20 * mil_pi, false, 0},
        BoundCase{"third of a cylinder, inside",
                  [] {
                      return FirstFace(BRepPrimAPI_MakeCylinder(2, 5, 2 * mil_pi / 3).Shape(), GeomAbs_Cylinder)
                          .Reversed();
                  },
                  true, 20 * mil_pi / 3, true, 10 * std::sqrt(3.0)},
        BoundCase{"sphere", [] { return OcctSphere(1); }, false, 0, false, 0},
        BoundCase{"wire run the wrong way", [] { return WithReversedWire(RectangleSheet(3, 2)); }, false, 0, false,
                  0}));

// A bound asked only to clear a value ends its refinement once it does: the whole cylinder,
// whose vanishing vector area never settles, takes a fraction of the boundary's points, and
// its bound stays below the area. Asked to clear more than the face has, it is the bound
// refined as far as it goes, to the last bit.
TEST_F(CheckTest, SliverBoundEndsOnceItClearsWhatIsAsked)
{
    struct Case {
        const char* name;
        TopoDS_Shape shape;
        double enough;  // below the face's bound
        bool fewer;     // at most a tenth of the points of the whole refinement
    };
    for (const Case& c :
         {Case{"whole cylinder", FirstFace(BRepPrimAPI_MakeCylinder(2, 5).Shape(), GeomAbs_Cylinder), 1.0, true},
          Case{"square with a hole", SquareWithHole(10, 3), 1.0, false},
          Case{"third of a cylinder",
               FirstFace(BRepPrimAPI_MakeCylinder(2, 5, 2 * mil_pi / 3).Shape(), GeomAbs_Cylinder), 10.0, false}}) {
        SCOPED_TRACE(c.name);
        auto body = BodyOfShape(c.shape);
        ASSERT_TRUE(body);
        const OcctMeasures occt(c.shape);
        const MILFace face(FacesOf(body.Get())[0].Get());
        requestlog::Scope log;
        double whole = 0, above = 0, early = 0;
        ASSERT_TRUE(DrtBoundaryAreaBound(face, whole));
        const int wholeEvaluations = requestlog::Count("ICoEdge::IEvaluate");
        requestlog::Clear();
        ASSERT_TRUE(DrtBoundaryAreaBound(face, above, 2 * occt.Area(1)));
        EXPECT_EQ(above, whole);
        EXPECT_EQ(requestlog::Count("ICoEdge::IEvaluate"), wholeEvaluations);
        requestlog::Clear();
        ASSERT_TRUE(DrtBoundaryAreaBound(face, early, c.enough));
        EXPECT_GT(early, c.enough);
        EXPECT_LE(early, occt.Area(1));
        EXPECT_LE(requestlog::Count("ICoEdge::IEvaluate"), wholeEvaluations);
        if (c.fewer) {
            EXPECT_LE(10 * requestlog::Count("ICoEdge::IEvaluate"), wholeEvaluations);
        }
    }
}

// A face with a hole whose wires run the wrong way round has a negative area: the sliver rule
// keeps calling it a sliver (no polygon for two loops), as the bound leaves it to the area.
TEST_F(CheckTest, SliverFaceWithReversedWiresStaysASliver)
{
    const TopoDS_Shape shape = WithReversedWire(SquareWithHole(10, 1));
    auto body = BodyOfShape(shape);
    ASSERT_TRUE(body);
    const OcctMeasures occt(shape);
    ASSERT_LT(occt.Area(1), 0);
    DrtNameBody(MILBody(body.Get()));
    DrtResultList<DrtSliverFace> results;
    ASSERT_EQ(DrtFindSliverFaces(MILBody(), SliverParameters(1), results).code, 0);
    ASSERT_EQ(results.GetCount(), 1);
    double area = 0;
    results.GetAt(0)->GetArea(area);
    EXPECT_NEAR(area, occt.Area(1), 1e-9);
    DrtClearResults(results);
}

// Real models at several widths: the check's slivers are exactly those of the rule without
// the bound (the polygon, then the measured area), and every bound is below the face's
// measured area. A bound asked only to clear twice d clears it exactly where the bound
// refined as far as it goes does.
TEST(DrtSliverModels, BoundLeavesTheDecisionsAsTheyWere)
{
    struct Model {
        const char* file;
        std::vector<double> widths;
    };
    int decidedByBound = 0, decidedByCloser = 0, endedEarly = 0;
    for (const Model& m : {Model{"occ/CrankArm.brep", {0.1, 1.0, 5.0}}, Model{"occ/Motor-c.brep", {0.1, 2.0, 10.0}},
                           Model{"occ/hammer.brep", {0.1, 2.0}}, Model{"occ/shell1.brep", {0.1, 5.0}},
                           Model{"occ/Pump_Nut.brep", {0.5, 3.0}}}) {
        const TopoDS_Shape shape = OcctModel(m.file);
        if (shape.IsNull()) {
            GTEST_SKIP() << m.file << " cannot be read";
        }
        auto body = BodyOfShape(shape);
        ASSERT_TRUE(body) << m.file;
        const auto faces = FacesOf(body.Get());
        for (const double width : m.widths) {
            const DrtParameters p = SliverParameters(width);
            const DrtSliverFaceAlgorithm algorithm(p);
            DrtNameBody(MILBody(body.Get()));
            std::set<IFace2*> before;
            for (const auto& host : faces) {
                const MILFace face(host.Get());
                double perimeter = 0, polygon = 0, area = 0, bound = 0;
                if (!DrtMeasureFacePerimeter(face, perimeter) || perimeter <= 0) continue;
                const double d = algorithm.ReferenceArea(perimeter);
                const bool measured = DrtMeasureFaceArea(face, area);
                double early = 0;
                const bool earlyBounded = d >= 0 && DrtBoundaryAreaBound(face, early, 2 * d);
                if (earlyBounded) {
                    EXPECT_LE(early, area) << m.file << " face area " << area;
                }
                const bool bounded = DrtBoundaryAreaBound(face, bound);
                if (d >= 0) {
                    EXPECT_EQ(earlyBounded && early > 2 * d, bounded && bound > 2 * d)
                        << m.file << " face area " << area;
                    if (earlyBounded != bounded || !(early == bound)) ++endedEarly;
                }
                if (bounded) {
                    EXPECT_LE(bound, area) << m.file << " face area " << area;
                    if (bound > 2 * d) ++decidedByBound;
                    double closer = 0;
                    if (bound <= 2 * d && bound > d && DrtCurveOnFaceAreaBound(face, closer)) {
                        EXPECT_LE(closer, area) << m.file << " face area " << area;
                        if (closer > d * (1 + 1e-6)) ++decidedByCloser;
                    }
                }
                const bool sliver = d < 0 ? measured
                                          : !(DrtLoopPolygonArea(face, polygon) && polygon > d) && measured &&
                                                area < d - 1e-16;
                if (sliver) before.insert(host.Get());
            }
            DrtResultList<DrtSliverFace> results;
            ASSERT_EQ(DrtFindSliverFaces(MILBody(), p, results).code, 0);
            std::set<IFace2*> now;
            for (int i = 0; i < results.GetCount(); ++i) {
                IFace2* face = nullptr;
                results.GetAt(i)->GetFace(face);
                now.insert(face);
            }
            EXPECT_EQ(now, before) << m.file << " width " << width;
            DrtClearResults(results);
            DrtUnnameBody(MILBody());
        }
    }
    EXPECT_GT(decidedByBound, 0);
    EXPECT_GT(decidedByCloser, 0);
    EXPECT_GT(endedEarly, 0);
    ::testing::Test::RecordProperty("faces decided by the bound", decidedByBound);
    ::testing::Test::RecordProperty("faces decided by the closer bound", decidedByCloser);
    ::testing::Test::RecordProperty("bounds ended early", endedEarly);
}

// Faces without edges have no perimeter and so no width: a closed sphere or torus is no sliver
// in any mode, and its area is never asked.
TEST_F(CheckTest, SliverFacesWithoutEdgesAreNone)
{
    for (const TopoDS_Shape& shape : {OcctSphere(0.1), OcctTorus(5, 0.01)}) {
        auto body = BodyOfShape(shape);
        ASSERT_TRUE(body);
        ASSERT_TRUE(EdgesOf(body.Get()).empty());
        DrtNameBody(MILBody(body.Get()));
        requestlog::Scope log;
        DrtResultList<DrtSliverFace> results;
        for (const DrtParameters& p : {SliverParameters(1), SliverParameters(0.1, 0), SliverParameters(1, 1, 2, 1)})
            ASSERT_EQ(DrtFindSliverFaces(MILBody(), p, results).code, 0);
        EXPECT_EQ(results.GetCount(), 0);
        EXPECT_EQ(requestlog::Count("IFace2::GetArea"), 0);
        DrtUnnameBody(MILBody());
    }
}

struct SliverNote {
    int phase;
    void* pointer;
};
std::vector<SliverNote> g_sliverNotes;
int g_sliverStopAt = -1;

unsigned char NoteSliver(int phase, void* pointer)
{
    const int n = static_cast<int>(g_sliverNotes.size());
    g_sliverNotes.push_back({phase, pointer});
    return n == g_sliverStopAt ? 0 : 1;
}

class DrtSliverRunTest : public CheckTest {
protected:
    void SetUp() override
    {
        CheckTest::SetUp();
        g_sliverNotes.clear();
        g_sliverStopAt = -1;
        shape = ShiftedBoxes(5e-5);
        body = BodyOfShape(shape);
        ASSERT_TRUE(body);
        DrtSetProgressCallback(NoteSliver, nullptr);
    }
    void TearDown() override
    {
        DrtClearResults(results);
        CheckTest::TearDown();
    }

    TopoDS_Shape shape;
    ComPtr<IBody2> body;
    DrtResultList<DrtSliverFace> results;
};

// Every face announced in host order, and each record handed to the POST of its face.
TEST_F(DrtSliverRunTest, EveryFaceIsAnnouncedAndEverySliverReported)
{
    DrtNameBody(MILBody(body.Get()));
    ASSERT_EQ(DrtFindSliverFaces(MILBody(), SliverParameters(1e-3), results).code, 0);
    const auto faces = FacesOf(body.Get());
    ASSERT_EQ(g_sliverNotes.size(), 2 * faces.size());
    int records = 0;
    for (size_t i = 0; i < faces.size(); ++i) {
        EXPECT_EQ(g_sliverNotes[2 * i].phase, DrtPhaseCode(DRT_PRE_SLIVER_ANALYSIS));
        EXPECT_EQ(g_sliverNotes[2 * i].pointer, faces[i].Get());
        EXPECT_EQ(g_sliverNotes[2 * i + 1].phase, DrtPhaseCode(DRT_POST_SLIVER_ANALYSIS));
        if (!g_sliverNotes[2 * i + 1].pointer) continue;
        ASSERT_LT(records, results.GetCount());
        EXPECT_EQ(g_sliverNotes[2 * i + 1].pointer, results.GetAt(records));
        IFace2* face = nullptr;
        results.GetAt(records++)->GetFace(face);
        EXPECT_EQ(face, faces[i].Get());
    }
    EXPECT_EQ(records, 2);

    // A stop at the first announcement adds nothing; one at the first sliver's POST keeps it.
    DrtClearResults(results);
    g_sliverNotes.clear();
    g_sliverStopAt = 0;
    EXPECT_EQ(DrtFindSliverFaces(MILBody(), SliverParameters(1e-3), results).code, DrtErrorCode(Drt_ERROR_user_abort));
    EXPECT_EQ(results.GetCount(), 0);
    int firstPost = -1;
    for (size_t i = 0; i < faces.size() && firstPost < 0; ++i) {
        const int f = OcctMeasures(shape).FaceOf(faces[i].Get());
        if (OcctMeasures(shape).Area(f) < 1e-3) firstPost = static_cast<int>(2 * i + 1);
    }
    ASSERT_GE(firstPost, 0);
    g_sliverNotes.clear();
    g_sliverStopAt = firstPost;
    EXPECT_EQ(DrtFindSliverFaces(MILBody(), SliverParameters(1e-3), results).code, DrtErrorCode(Drt_ERROR_user_abort));
    EXPECT_EQ(results.GetCount(), 1);
}

// The face-list form judges the faces given, named or not.
TEST_F(DrtSliverRunTest, FaceListFormJudgesTheFacesGiven)
{
    const OcctMeasures occt(shape);
    DrtFaceList strips;
    for (const auto& face : FacesOf(body.Get()))
        if (occt.Area(occt.FaceOf(face.Get())) < 1e-3) strips.AddCounted(face.Get());
    ASSERT_EQ(strips.GetCount(), 2);
    ASSERT_EQ(DrtFindSliverFacesInFaces(strips, SliverParameters(1e-3), results).code, 0);
    EXPECT_EQ(results.GetCount(), 2);
    EXPECT_EQ(g_sliverNotes.size(), 4u);
}

// A perimeter the host cannot measure leaves the face unjudged; an area it cannot measure
// leaves it unreported.
TEST_F(DrtSliverRunTest, FailedMeasuresMakeNoRecords)
{
    DrtNameBody(MILBody(body.Get()));
    {
        requestlog::Scope log;
        requestlog::InjectFailure("IFace2::GetArea", E_FAIL, -1);
        ASSERT_EQ(DrtFindSliverFaces(MILBody(), SliverParameters(1e-3), results).code, 0);
        EXPECT_EQ(results.GetCount(), 0);
    }
    DrtUnnameBody(MILBody());
    DrtNameBody(MILBody(body.Get()));
    requestlog::Scope log;
    requestlog::InjectFailure("ICurve::GetLength", E_FAIL, -1);
    ASSERT_EQ(DrtFindSliverFaces(MILBody(), SliverParameters(1e-3), results).code, 0);
    EXPECT_EQ(results.GetCount(), 0);
    EXPECT_EQ(requestlog::Count("IFace2::GetArea"), 0);
}

// The removal pass deletes the slivers from the body it is given: run here on a copy, which
// loses the chamfer and keeps the cube's volume, while the original keeps its faces.
TEST_F(CheckTest, SliverRemovalDeletesFacesOfACopy)
{
    auto original = BodyOfShape(ChamferedCube(5e-5));
    ASSERT_TRUE(original);
    const MILBody copy = MILBody(original.Get()).Copy();
    ASSERT_TRUE(copy);
    const size_t faces = FacesOf(original.Get()).size();
    ASSERT_EQ(faces, 7u);

    DrtNameBody(copy);
    DrtResultList<DrtSliverFace> results;
    ASSERT_EQ(DrtFindSliverFaces(copy, SliverParameters(1e-3), results).code, 0);
    ASSERT_EQ(results.GetCount(), 1);
    EXPECT_EQ(DrtRemoveSliverFaces(copy, results).code, 0);
    unsigned char removed = 0;
    results.GetAt(0)->GetRemoved(removed);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(FacesOf(copy.GetHostPtr()).size(), faces - 1);
    EXPECT_NEAR(VolumeOf(copy.GetHostPtr()), 1000.0, 1e-6);
    EXPECT_EQ(FacesOf(original.Get()).size(), faces);
    DrtClearResults(results);
}

}  // namespace sliver_tests
