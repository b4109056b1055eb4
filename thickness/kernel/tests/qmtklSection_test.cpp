// Plane sections of tessellated solids: the section faces' loops against OCCT's exact section
// (BRepAlgoAPI_Section lengths, the area of the solid's common part with the plane), their
// nesting into faces and holes, and their orientation.
#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFace.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklLoop.h"
#include "thickness/kernel/qmtklSectionBuilder.h"
#include "thickness/kernel/qmtklSectionFace.h"
#include "thickness/kernel/tests/KernelTestSupport.h"
#include "thickness/kernel/tests/OcctMeshes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace section_test {

namespace {

using namespace halvory::test;

double Perimeter(const qmtklLoop& loop)
{
    const auto& p = loop.GetPoints();
    double sum = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const qmtklLoopPoint& a = p[i];
        const qmtklLoopPoint& b = p[(i + 1) % p.size()];
        sum += std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    }
    return sum;
}

struct SectionCase {
    const char* name;
    Mesh (*make)();
    bool faceByFace; // as the tool feeds the host tessellation, else shared vertices
    double point[3];
    double normal[3];
    int faces;
    std::vector<int> ids;   // section face ids in order
    std::vector<int> holes; // holes per face
    double tolerance;       // relative, from the chord deflection of the curved walls
};

void PrintTo(const SectionCase& c, std::ostream* os)
{
    *os << c.name;
}

const SectionCase kCases[] = {
    {"box_tilted", [] { return MeshBox(40, 30, 20, 0.1); }, true, {20, 15, 10}, {0.3, -0.2, 1}, 1, {0}, {0}, 1e-9},
    {"housing_across", [] { return MeshHousing(60, 40, 30, 4, 0.1); }, true, {0, 0, 15}, {0, 0, 1}, 1, {0}, {1},
     1e-9},
    {"housing_upright", [] { return MeshHousing(60, 40, 30, 4, 0.1); }, false, {30, 0, 0}, {1, 0, 0}, 1, {0}, {0},
     1e-9},
    {"tube", [] { return MeshTube(20, 17.5, 10, 0.005); }, true, {0, 0, 4.3}, {0, 0, 1}, 1, {0}, {1}, 2e-3},
    {"tube_lengthwise", [] { return MeshTube(20, 17.5, 10, 0.005); }, false, {0, 0, 0}, {0, 1, 0}, 2, {0, 1},
     {0, 0}, 2e-3},
    {"hollow_sphere", [] { return MeshHollowSphere(25, 22, 0.02); }, true, {0, 0, 3}, {0, 0, 1}, 1, {0}, {1}, 5e-3},
    {"torus_through_axis", [] { return MeshTorus(20, 6, 0.02); }, false, {0, 0, 0}, {0, 1, 0}, 2, {0, 1}, {0, 0},
     5e-3},
    // A ring with an island in its hole: the island is a second face, numbered 0 again.
    {"nested_tubes", [] { return MeshNestedTubes(0.01); }, true, {0, 0, 5}, {0, 0, 1}, 2, {0, 0}, {1, 1}, 3e-3},
};

class Section : public ::testing::TestWithParam<SectionCase> {};

TEST_P(Section, MatchesTheExactSection)
{
    const SectionCase& c = GetParam();
    const Mesh mesh = c.make();
    qmtklLibBody body(0, nullptr);
    if (c.faceByFace)
        BuildFaceByFace(body, mesh, true);
    else
        BuildMerged(body, mesh, true);
    body.BuildRayGrid();
    double n[3] = {c.normal[0], c.normal[1], c.normal[2]};
    ASSERT_EQ(body.Section(c.point, n), 0);
    EXPECT_NEAR(qmtklLength(n), 1.0, 1e-12); // normalised in place
    ASSERT_EQ(body.GetSectionFaceCount(), c.faces);

    qmtklPlaneAxes frame;
    frame.Set(n, c.point);
    double length = 0, area = 0;
    for (int i = 0; i < body.GetSectionFaceCount(); ++i) {
        qmtklSectionFace* face = body.GetSectionFace(i);
        EXPECT_EQ(face->GetId(), c.ids[size_t(i)]);
        EXPECT_EQ(face->GetInnerLoopCount(), c.holes[size_t(i)]);
        double fn[3];
        face->GetPlaneNormal(fn);
        EXPECT_NEAR(qmtklDot3(fn, n), 1.0, 1e-12);
        const qmtklLoop* outer = face->GetOuterLoop();
        ASSERT_NE(outer, nullptr);
        ASSERT_GE(outer->GetPointCount(), 3);
        // Outer boundaries run clockwise about the normal, holes counter-clockwise.
        EXPECT_LT(outer->SignedArea(frame), 0);
        length += Perimeter(*outer);
        area += qmtklLoopArea(*outer, n);
        for (int h = 0; h < face->GetInnerLoopCount(); ++h) {
            const qmtklLoop* hole = face->GetInnerLoop(h);
            EXPECT_GT(hole->SignedArea(frame), 0);
            EXPECT_TRUE(outer->Contains(*hole));
            length += Perimeter(*hole);
            area -= qmtklLoopArea(*hole, n);
        }
        std::vector<const qmtklLoop*> loops{outer};
        for (int h = 0; h < face->GetInnerLoopCount(); ++h)
            loops.push_back(face->GetInnerLoop(h));
        for (const qmtklLoop* loop : loops)
            for (const qmtklLoopPoint& p : loop->GetPoints()) {
                const double q[3] = {p.x - c.point[0], p.y - c.point[1], p.z - c.point[2]};
                ASSERT_NEAR(qmtklDot3(q, n), 0.0, 1e-6); // in the plane
            }
        // The points come back through the face's copies as well.
        std::vector<double> xyz(size_t(3 * face->GetOuterLoopPointCount()));
        face->GetOuterLoopPoints(xyz.data());
        EXPECT_EQ(xyz[0], outer->FirstPoint().x);
    }
    const ExactSection exact = SectionOf(mesh, c.point, n);
    ASSERT_GT(exact.length, 0);
    EXPECT_NEAR(length, exact.length, c.tolerance * exact.length + 1e-6) << c.name;
    EXPECT_NEAR(area, exact.area, 2 * c.tolerance * exact.area + 1e-6) << c.name;

    // A second cut adds its faces after the first ones, also when a thickness run has left
    // its flags on every facet; the cut leaves the flags alone.
    for (qmtklLibFacet* f : Facets(body))
        f->SetVisited(1);
    double again[3] = {c.normal[0], c.normal[1], c.normal[2]};
    ASSERT_EQ(body.Section(c.point, again), 0);
    EXPECT_EQ(body.GetSectionFaceCount(), 2 * c.faces);
    for (qmtklLibFacet* f : Facets(body))
        ASSERT_EQ(f->GetVisited(), 1);
}

INSTANTIATE_TEST_SUITE_P(Occt, Section, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(qmtklLibBody, SectionNeedsAGridThatCuts)
{
    qmtklLibBody body(0, nullptr);
    BuildMerged(body, MeshBox(10, 10, 10, 0.1), true);
    const double p[3] = {5, 5, 5};
    double n[3] = {0, 0, 1};
    EXPECT_EQ(body.Section(p, n), -1); // no current grid
    body.SelectGrid(1.0, 0);
    EXPECT_EQ(body.Section(p, n), -1); // the uniform grid cannot cut
    EXPECT_EQ(body.GetSectionFaceCount(), 0);
    // A plane that misses the body: no faces, and success.
    body.BuildRayGrid();
    const double far[3] = {0, 0, 50};
    EXPECT_EQ(body.Section(far, n), 0);
    EXPECT_EQ(body.GetSectionFaceCount(), 0);
    // A zero normal gives no plane: refused like a grid that cannot cut, nothing added,
    // while a very short one is still a direction.
    double none[3] = {0, 0, 0};
    EXPECT_EQ(body.Section(p, none), -1);
    EXPECT_EQ(body.GetSectionFaceCount(), 0);
    double tiny[3] = {0, 0, 1e-14};
    EXPECT_EQ(body.Section(p, tiny), 0);
    EXPECT_EQ(tiny[2], 1.0);
    EXPECT_EQ(body.GetSectionFaceCount(), 1);
    body.DeleteSectionFaces();

    qmtklSectionFace* face = body.AddSectionFace();
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->GetId(), 0);
    EXPECT_EQ(body.AddSectionFace()->GetId(), 1);
    double fn[3];
    face->GetPlaneNormal(fn);
    EXPECT_EQ(fn[0], 1.0);
    EXPECT_EQ(face->GetOuterLoop(), nullptr);
    EXPECT_EQ(face->GetOuterLoopPointCount(), 0);
    EXPECT_EQ(face->GetInnerLoop(0), nullptr);
    EXPECT_EQ(face->GetInnerLoopPointCount(3), 0);
    EXPECT_EQ(face->IsFinerThan(0.5), 0);
    EXPECT_EQ(face->GetSpacing(), -1.0);
    EXPECT_EQ(face->CountBodyFacets(), body.GetFacetCount());
    EXPECT_EQ(face->CountSectionFacets(), 0);
}

TEST(qmtklLoopList, NestingOfSquares)
{
    // Three nested squares and one beside them, in the plane z = 0.
    auto square = [](double x, double y, double s) {
        auto* loop = new qmtklLoop;
        loop->AddPoint(x, y, 0);
        loop->AddPoint(x + s, y, 0);
        loop->AddPoint(x + s, y + s, 0);
        loop->AddPoint(x, y + s, 0);
        loop->closed = 1;
        return loop;
    };
    qmtklLoopList list;
    qmtklLoop* middle = square(2, 2, 6);
    qmtklLoop* outer = square(0, 0, 10);
    qmtklLoop* inner = square(4, 4, 2);
    qmtklLoop* beside = square(20, 0, 3);
    for (qmtklLoop* l : {middle, outer, inner, beside})
        list.Add(l);
    const double n[3] = {0, 0, 1}, o[3] = {0, 0, 0};
    list.BuildNesting(n, o);
    EXPECT_EQ(middle->GetParent(), outer);
    EXPECT_EQ(inner->GetParent(), middle);
    EXPECT_EQ(outer->GetParent(), nullptr);
    EXPECT_EQ(beside->GetParent(), nullptr);
    EXPECT_EQ(outer->GetChildLoops()->Count(), 1);
    EXPECT_EQ(middle->id, 0);
    EXPECT_EQ(beside->id, 3);
    QMFpArray<qmtklLoop*> top;
    list.CollectTopLevel(top);
    ASSERT_EQ(top.GetSize(), 2);
    EXPECT_EQ(top[0], outer);
    // Contains refuses a loop with a larger box without testing points.
    EXPECT_EQ(inner->Contains(*outer), 0);
    list.DeleteAll();
    EXPECT_EQ(list.Count(), 0);
}

TEST(qmtklLoop, PointsSimplificationAndOrientation)
{
    qmtklLoop loop;
    loop.AddPoint(0, 0, 0);
    EXPECT_EQ(loop.AddPointUnique(5e-6, 0, 0), 0); // within 1e-5 of the first
    EXPECT_EQ(loop.AddPointUnique(1, 0, 0), 1);
    // A box grows when the first point is the largest in some coordinate.
    qmtklLoop grow;
    grow.AddPoint(5, 5, 5);
    grow.AddPoint(1, 2, 3);
    double box[6];
    grow.GetBox(box);
    EXPECT_EQ(box[0], 1.0);
    EXPECT_EQ(box[3], 5.0);

    // A square with extra points along its sides: Simplify drops points inside straight runs
    // and keeps the corners and the area.
    qmtklLoop square;
    const double pts[][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}};
    for (const auto& p : pts)
        square.AddPoint(p[0], p[1], 0);
    square.closed = 1;
    square.Simplify(1e-3);
    EXPECT_LT(square.GetPointCount(), 8);
    EXPECT_GE(square.GetPointCount(), 4);
    for (const double* corner : {pts[2], pts[4], pts[6]}) {
        const double c[3] = {corner[0], corner[1], 0};
        EXPECT_TRUE(square.HasPoint(c));
    }
    // Fewer than four points are left alone.
    qmtklLoop triangle;
    for (const auto& p : {pts[0], pts[1], pts[2]})
        triangle.AddPoint(p[0], p[1], 0);
    triangle.Simplify(1e-3);
    EXPECT_EQ(triangle.GetPointCount(), 3);
    EXPECT_FALSE(qmtklIsCollinearLoop(square));
    const double n[3] = {0, 0, 1};
    EXPECT_NEAR(qmtklLoopArea(square, n), 4.0, 1e-12);
    qmtklPlaneAxes frame;
    const double o[3] = {0, 0, 0};
    frame.Set(n, o);
    square.OrientInner(n);
    EXPECT_GT(square.SignedArea(frame), 0);
    square.OrientOuter(n);
    EXPECT_LT(square.SignedArea(frame), 0);

    qmtklLoop line;
    for (int i = 0; i < 3; ++i)
        line.AddPoint(i, 0, 0);
    EXPECT_TRUE(qmtklIsCollinearLoop(line));
    EXPECT_FALSE(qmtklIsCollinearLoop(qmtklLoop()));

    // A spike: the path doubles back at (3, 1).
    qmtklLoop spiky;
    const double s[][2] = {{0, 0}, {2, 0}, {2, 1}, {3, 1}, {2, 1.0001}, {2, 2}, {0, 2}};
    for (const auto& p : s)
        spiky.AddPoint(p[0], p[1], 0);
    qmtklRemoveSpikes(spiky);
    for (const qmtklLoopPoint& p : spiky.GetPoints())
        EXPECT_FALSE(p.x == 3.0 && p.y == 1.0);
}

TEST(qmtklSectionBuilder, LoopsTouch)
{
    using Pts = std::vector<std::array<double, 3>>;
    auto loopOf = [](const Pts& pts) {
        auto loop = std::make_unique<qmtklLoop>();
        for (const auto& p : pts)
            loop->AddPoint(p[0], p[1], p[2]);
        return loop;
    };
    const Pts square = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    struct Case {
        const char* name;
        Pts other;
        bool touch;
    } cases[] = {
        {"at a corner", {{4, 4, 0}, {6, 4, 0}, {6, 6, 0}, {4, 6, 0}}, true},
        {"at a corner within 2e-5", {{4 + 1.5e-5, 4, 0}, {6, 4, 0}, {6, 6, 0}}, true},
        {"3e-5 from a corner", {{4 + 3e-5, 4, 0}, {6, 4, 0}, {6, 6, 0}}, false},
        {"along an edge", {{4, 0, 0}, {8, 0, 0}, {8, 4, 0}, {4, 4, 0}}, true},
        {"nested", {{1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}}, false},
        {"apart", {{10, 0, 0}, {12, 0, 0}, {12, 2, 0}}, false},
        // Ends that meet belong to a chain that goes on: a shared end alone is no touch.
        {"a chain going on from the last point", {{0, 4, 0}, {-2, 6, 0}, {-4, 6, 0}}, false},
        {"a chain going on that also shares two more points", {{0, 4, 0}, {4, 4, 0}, {4, 0, 0}, {9, 9, 0}}, true},
    };
    const std::unique_ptr<qmtklLoop> a = loopOf(square);
    for (const Case& c : cases) {
        const std::unique_ptr<qmtklLoop> b = loopOf(c.other);
        EXPECT_EQ(qmtklLoopsTouch(*a, *b), c.touch) << c.name;
    }
    EXPECT_FALSE(qmtklLoopsTouch(*a, qmtklLoop()));
}

} // namespace

} // namespace section_test
