// The planar mesher: its local operations judged on the whole mesh before and after, the
// constrained triangulation of a table of regions, and the interior refinement.
#include "thickness/kernel/qmmshTriangulation2d.h"
#include "thickness/kernel/tests/PlanarMeshChecks.h"
#include "thickness/kernel/tests/TextFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace triangulation_2d_test {

using namespace halvory::test;

namespace {

// The unit square as two triangles sharing the diagonal (0,0)-(1,1).
struct SquareMesh {
    SquareMesh()
    {
        p[0] = mesh.GetOrCreatePoint(0, 0);
        p[1] = mesh.GetOrCreatePoint(1, 0);
        p[2] = mesh.GetOrCreatePoint(1, 1);
        p[3] = mesh.GetOrCreatePoint(0, 1);
        lower = mesh.CreateTriangle(p[0], p[1], p[2]);
        upper = mesh.CreateTriangle(p[0], p[2], p[3]);
        LinkAll(mesh);
    }
    qmmshTriangulation2d mesh;
    qmmshPoint2d* p[4];
    qmmshTriangle2d* lower;
    qmmshTriangle2d* upper;
};

// A fan of triangles (centre, ring[i], ring[i+1]) round a closed counter-clockwise ring.
struct FanMesh {
    FanMesh(std::pair<double, double> c, const Polygon& ring)
    {
        centre = mesh.GetOrCreatePoint(c.first, c.second);
        for (const auto& [x, y] : ring)
            around.push_back(mesh.GetOrCreatePoint(x, y));
        for (size_t i = 0; i < around.size(); ++i)
            mesh.CreateTriangle(centre, around[i], around[(i + 1) % around.size()]);
        LinkAll(mesh);
    }
    qmmshTriangulation2d mesh;
    qmmshPoint2d* centre;
    std::vector<qmmshPoint2d*> around;
};

} // namespace

TEST(qmmshPoint2d, SamenessNearnessAndOrientation)
{
    const qmmshPoint2d p(1, 2);
    struct Case {
        double dx, dy;
        int same, near;
    } cases[] = {
        {0, 0, 1, 1},           {0.9e-5, -0.9e-5, 1, 1}, {1.1e-5, 0, 0, 1},
        {0, -1.1e-5, 0, 1},     {3.1e-3, 0, 0, 1},       {3.2e-3, 0, 0, 0},
        {2.3e-3, 2.3e-3, 0, 0}, // 3.25e-3 apart: beyond the square root of 1e-5
    };
    for (const Case& c : cases) {
        const qmmshPoint2d q(1 + c.dx, 2 + c.dy);
        EXPECT_EQ(p.IsSame(q), c.same) << c.dx << "," << c.dy;
        EXPECT_EQ(p.IsSame(static_cast<const qmtklEntity*>(&q)), c.same);
        EXPECT_EQ(p.IsNear(q), c.near) << c.dx << "," << c.dy;
    }
    const qmmshPoint2d a(2, 2), b(1, 3);
    EXPECT_DOUBLE_EQ(p.SignedArea(a, b), 0.5);
    EXPECT_DOUBLE_EQ(p.SignedArea(b, a), -0.5);
    EXPECT_NEAR(p.MaxAngle(a, b), 90.0, 1e-9);
    double box[6];
    p.GetBox(box);
    EXPECT_EQ(box[0], 1);
    EXPECT_EQ(box[4], 2);
    const double around[6] = {0.99999, 1.99999, -1, 1.00001, 2.00001, 1};
    EXPECT_TRUE(p.OverlapsBox(around));
    const double beside[6] = {1.00002, 1.9, -1, 2, 3, 1};
    EXPECT_FALSE(p.OverlapsBox(beside));
}

TEST(qmmshPoint2d, TrianglesGoInAfterTheCursorAndLeaveByVertexSet)
{
    SquareMesh s;
    qmmshPoint2d* p0 = s.p[0];
    // Both triangles use p0; CreateTriangle added lower, then upper after it.
    ASSERT_EQ(p0->triangles.Count(), 2);
    EXPECT_EQ(p0->triangles.GoTo(0), s.lower);
    EXPECT_EQ(p0->triangles.GoTo(1), s.upper);
    // A triangle added now goes in after wherever the last walk left the cursor.
    qmmshTriangle2d extra(p0, s.p[1], s.p[3]);
    p0->triangles.Rewind();
    p0->AddTriangle(&extra);
    EXPECT_EQ(p0->triangles.GoTo(1), &extra);
    EXPECT_EQ(p0->triangles.GoTo(2), s.upper);
    // Removal matches the vertex set, so another object on the same three points is enough.
    qmmshTriangle2d twin(s.p[1], s.p[3], p0);
    p0->RemoveTriangle(&twin);
    EXPECT_EQ(qmmshListItems(p0->triangles), (std::vector<qmmshTriangle2d*>{s.lower, s.upper}));
    extra.SetVertices(nullptr, nullptr, nullptr);
    twin.SetVertices(nullptr, nullptr, nullptr);
}

TEST(qmmshTriangle2d, IndicesBordersValidityAndCandidates)
{
    SquareMesh s;
    qmmshTriangle2d* t = s.lower;
    EXPECT_EQ(t->VertexIndex(s.p[2]), 2);
    EXPECT_EQ(t->VertexIndex(s.p[3]), -1);
    EXPECT_EQ(t->NeighbourIndex(s.upper), 1);
    EXPECT_EQ(t->NeighbourIndex(nullptr), 0);
    EXPECT_EQ(t->FirstBorderEdge(s.p[0]), 2);
    EXPECT_EQ(t->FirstBorderEdge(s.p[1]), 0);
    EXPECT_TRUE(t->IsValid());
    EXPECT_FALSE(t->HasEnclosurePoint());
    double cx, cy;
    t->Centroid(cx, cy);
    EXPECT_DOUBLE_EQ(cx, 2.0 / 3);
    EXPECT_DOUBLE_EQ(cy, 1.0 / 3);
    t->ReplaceNeighbour(s.lower, s.upper); // not a neighbour: nothing
    EXPECT_EQ(t->neighbours[0], nullptr);
    const qmmshPoint2d shifted0(0.000001, 0), shifted1(1, 0.000001), shifted2(1.000001, 1);
    qmmshPoint2d a(0.000001, 0), b(1, 0.000001), c(1.000001, 1);
    qmmshTriangle2d same(&b, &c, &a);
    EXPECT_TRUE(t->IsSame(&same));
    same.SetVertices(nullptr, nullptr, nullptr);
    qmmshPoint2d x(0, 0), y(1, 0), z(2, 2e-6);
    qmmshTriangle2d flat(&x, &y, &z);
    EXPECT_FALSE(flat.IsValid()); // twice the area is 2e-6
    qmmshPoint2d e(0.5, 0.5), f(0.5, 0.5);
    flat.AddCandidate(&e);
    flat.AddCandidate(&f);
    qmtklList<qmmshPoint2d> copy;
    flat.CopyCandidates(copy);
    EXPECT_EQ(copy.Count(), 1); // f coincides with e
    flat.RemoveCandidate(&f);
    EXPECT_EQ(qmmshListItems(flat.candidates), std::vector<qmmshPoint2d*>{&e});
    flat.SetVertices(nullptr, nullptr, nullptr);
}

// One local operation on a fresh mesh, accepted or refused. Accepted operations must keep the
// invariants and the area; refused ones must leave the mesh exactly as it was.
TEST(qmmshTriangulation2d, LocalOperationsChangeTheMeshWholeOrNotAtAll)
{
    struct Case {
        const char* name;
        std::function<int(SquareMesh&)> op;
        int accepted;
        int triangles; // after an accepted operation
    };
    auto insert = [](double x, double y, int guard) {
        return [=](SquareMesh& s) {
            qmmshPoint2d* p = s.mesh.GetOrCreatePoint(x, y);
            double b0, b1, b2;
            qmmshTriangle2d* t = s.mesh.Locate(*p, b0, b1, b2);
            return t ? s.mesh.InsertPoint(t, p, b0, b1, b2, guard) : 0;
        };
    };
    // A point within 1e-5 of a vertex is that vertex to the point list: these probes stay
    // outside it, and a refusal leaves nothing pointing at them.
    auto probe = [](double x, double y) {
        return [=](SquareMesh& s) {
            qmmshPoint2d p(x, y);
            double b0, b1, b2;
            qmmshTriangle2d* t = s.mesh.Locate(p, b0, b1, b2);
            return t ? s.mesh.InsertPoint(t, &p, b0, b1, b2, 0) : 0;
        };
    };
    auto onDiagonal = [&](double s, int guard) { return insert(s, s, guard); };
    const Case cases[] = {
        {"inside one triangle: 1 -> 3", insert(0.7, 0.2, 0), 1, 4},
        {"on the shared edge: both split, 2 -> 4", onDiagonal(0.5, 0), 1, 4},
        {"on a border edge: one split", insert(0.5, 0.0, 0), 1, 3},
        {"on the shared edge near its end", onDiagonal(1e-4, 0), 1, 4},
        {"on a vertex", probe(1.0, 0.0), 0, 0},
        {"within 1e-12 of the edge's start", probe(5e-13, 5e-13), 0, 0},
        {"within 1e-12 of the edge's end", probe(1 - 5e-13, 1 - 5e-13), 0, 0},
        {"on a border edge within 1e-12 of its end", probe(1 - 4e-13, 0), 0, 0},
        {"guarded, between boundary points",
         [&](SquareMesh& s) {
             s.p[0]->isBoundary = s.p[2]->isBoundary = 1;
             return onDiagonal(0.5, 1)(s);
         },
         0, 0},
        {"guarded, one end not on the boundary",
         [&](SquareMesh& s) {
             s.p[0]->isBoundary = 1;
             return onDiagonal(0.5, 1)(s);
         },
         1, 4},
        {"a triangle split onto a vertex", [](SquareMesh& s) { return s.mesh.SplitTriangle(s.lower, s.p[1]); }, 0, 0},
        {"flip of the diagonal", [](SquareMesh& s) { return s.mesh.Flip(s.lower, s.upper); }, 1, 2},
        {"flip to a square's other diagonal is no better",
         [](SquareMesh& s) { return s.mesh.FlipIfBetter(s.lower, s.upper); }, 0, 0},
    };
    for (const Case& c : cases) {
        SquareMesh s;
        // Points made by the operation itself are part of "before" only when it is refused.
        const std::string before = Picture(s.mesh);
        const int result = c.op(s);
        EXPECT_EQ(result, c.accepted) << c.name;
        ExpectConsistent(s.mesh, c.name);
        EXPECT_NEAR(MeshArea(s.mesh), 1.0, 1e-12) << c.name;
        if (c.accepted) {
            EXPECT_EQ(s.mesh.GetTriangles().Count(), c.triangles) << c.name;
        } else {
            // A refused insertion may have listed its point; the triangles must be untouched.
            std::string after = Picture(s.mesh);
            after = after.substr(0, after.find("\nP") + 1);
            EXPECT_EQ(after, before.substr(0, before.find("\nP") + 1)) << c.name;
        }
    }
}

TEST(qmmshTriangulation2d, FlipsAreRefusedUnlessBothNewTrianglesHaveArea)
{
    struct Case {
        const char* name;
        Polygon quad; // a, b, c, d: triangles (a, b, c) and (a, c, d), diagonal a-c
        int accepted;
    } cases[] = {
        {"convex", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 1},
        {"reflex at a", {{0.5, 0}, {0, -1}, {1, 0}, {0, 1}}, 0},
        {"new diagonal through a", {{0, 0}, {1, -1}, {2, 0}, {-1, 1}}, 0},
        // Flipping gives (b, d, a) of area 2 x the offset of a: at most 1e-5 is refused.
        {"new triangle of area 0.8e-5", {{-4e-6, -4e-6}, {1, -1}, {3, 1}, {-1, 1}}, 0},
        {"new triangle of area 2e-5", {{-1e-5, -1e-5}, {1, -1}, {3, 1}, {-1, 1}}, 1},
    };
    for (const Case& c : cases) {
        qmmshTriangulation2d mesh;
        std::vector<qmmshPoint2d*> p;
        for (const auto& [x, y] : c.quad)
            p.push_back(mesh.GetOrCreatePoint(x, y));
        qmmshTriangle2d* t = mesh.CreateTriangle(p[0], p[1], p[2]);
        qmmshTriangle2d* n = mesh.CreateTriangle(p[0], p[2], p[3]);
        LinkAll(mesh);
        const double area = MeshArea(mesh);
        const std::string before = Picture(mesh);
        EXPECT_EQ(mesh.Flip(t, n), c.accepted) << c.name;
        if (!c.accepted) {
            EXPECT_EQ(Picture(mesh), before) << c.name;
            continue;
        }
        ExpectConsistent(mesh, c.name);
        EXPECT_NEAR(MeshArea(mesh), area, 1e-12) << c.name;
        qmmshTriangle2d *left, *right;
        EXPECT_TRUE(mesh.FindEdge(p[1], p[3], left, right)) << c.name;
        EXPECT_FALSE(mesh.FindEdge(p[0], p[2], left, right)) << c.name;
    }
}

TEST(qmmshTriangulation2d, FlipsOnlyAcrossASharedEdge)
{
    FanMesh f({0, 0}, {{1, 0}, {0.5, 0.8}, {-0.5, 0.8}, {-1, 0}, {-0.5, -0.8}, {0.5, -0.8}});
    const std::vector<qmmshTriangle2d*> t = qmmshListItems(f.mesh.GetTriangles());
    const std::string before = Picture(f.mesh);
    EXPECT_EQ(f.mesh.Flip(t[0], t[3]), 0); // opposite sides of the fan
    EXPECT_EQ(f.mesh.Flip(t[0], nullptr), 0);
    EXPECT_EQ(f.mesh.FlipIfBetter(t[0], t[3]), 0);
    EXPECT_EQ(Picture(f.mesh), before);
}

TEST(qmmshTriangulation2d, FlipIfBetterLowersTheLargestAngle)
{
    // A thin pair whose diagonal is the long way across: flipping replaces a 170-degree angle.
    qmmshTriangulation2d mesh;
    qmmshPoint2d* a = mesh.GetOrCreatePoint(0, 0);
    qmmshPoint2d* b = mesh.GetOrCreatePoint(1, -0.1);
    qmmshPoint2d* c = mesh.GetOrCreatePoint(2, 0);
    qmmshPoint2d* d = mesh.GetOrCreatePoint(1, 0.1);
    qmmshTriangle2d* t = mesh.CreateTriangle(a, b, c);
    qmmshTriangle2d* n = mesh.CreateTriangle(a, c, d);
    LinkAll(mesh);
    const double before = LargestAngle(mesh);
    EXPECT_EQ(mesh.FlipIfBetter(t, n), 1);
    EXPECT_LT(LargestAngle(mesh), before);
    ExpectConsistent(mesh, "better flip");
    // The other way is now worse: no flip back.
    EXPECT_EQ(mesh.FlipIfBetter(t, n), 0);
}

TEST(qmmshTriangulation2d, LocateSkipsFlatTrianglesAndToleratesTenToTheMinusTen)
{
    qmmshTriangulation2d mesh;
    qmmshPoint2d* a = mesh.GetOrCreatePoint(0, 0);
    qmmshPoint2d* b = mesh.GetOrCreatePoint(1, 0);
    qmmshPoint2d* c = mesh.GetOrCreatePoint(0, 1);
    qmmshPoint2d* m = mesh.GetOrCreatePoint(2, 0);
    qmmshTriangle2d* flat = mesh.CreateTriangle(a, b, m); // zero area, listed first
    qmmshTriangle2d* t = mesh.CreateTriangle(a, b, c);
    struct Case {
        double x, y;
        qmmshTriangle2d* found;
    } cases[] = {
        {0.5, 0.0, t},       // on the flat triangle's line: skipped, the real one takes it
        {0.25, 0.25, t},     {0.5, -5e-11, t}, {0.5, -2e-10, nullptr},
        {0.5, 0.5 + 4e-11, t}, {0.5, 0.5 + 2e-10, nullptr}, {-1, -1, nullptr},
    };
    for (const Case& k : cases) {
        const qmmshPoint2d p(k.x, k.y);
        double b0 = -9, b1 = -9, b2 = -9;
        EXPECT_EQ(mesh.Locate(p, b0, b1, b2), k.found) << k.x << "," << k.y;
        if (k.found) {
            EXPECT_NEAR(b0 * 0 + b1 * 1 + b2 * 0, k.x, 1e-12);
            EXPECT_NEAR(b2, k.y, 1e-12);
            EXPECT_NEAR(b0 + b1 + b2, 1.0, 1e-15);
        }
    }
    (void)flat;
}

TEST(qmmshTriangulation2d, GetOrCreatePointReturnsTheListedPointWithinTenToTheMinusFive)
{
    qmmshTriangulation2d mesh;
    qmmshPoint2d* a = mesh.GetOrCreatePoint(1, 1);
    EXPECT_EQ(mesh.GetOrCreatePoint(1 + 0.9e-5, 1 - 0.9e-5), a);
    qmmshPoint2d* b = mesh.GetOrCreatePoint(1 + 1.1e-5, 1);
    EXPECT_NE(b, a);
    EXPECT_EQ(mesh.GetPoints().Count(), 2);
    EXPECT_EQ(mesh.GetPoints().GoTo(1), b); // appended
}

TEST(qmmshTriangulation2d, FindEdgeNamesTheTriangleOnEachSide)
{
    SquareMesh s;
    qmmshTriangle2d *left, *right;
    ASSERT_TRUE(s.mesh.FindEdge(s.p[0], s.p[2], left, right));
    EXPECT_EQ(left, s.upper); // p0 -> p2 runs counter-clockwise in upper
    EXPECT_EQ(right, s.lower);
    ASSERT_TRUE(s.mesh.FindEdge(s.p[2], s.p[0], left, right));
    EXPECT_EQ(left, s.lower);
    EXPECT_EQ(right, s.upper);
    ASSERT_TRUE(s.mesh.FindEdge(s.p[1], s.p[0], left, right));
    EXPECT_EQ(left, nullptr); // the border side
    EXPECT_EQ(right, s.lower);
    EXPECT_FALSE(s.mesh.FindEdge(s.p[1], s.p[3], left, right));
}

TEST(qmmshTriangulation2d, CollapseMergesAPointOrRefusesToTurnATriangleOver)
{
    const Polygon hexagon = {{1, 0}, {0.5, 0.8}, {-0.5, 0.8}, {-1, 0}, {-0.5, -0.8}, {0.5, -0.8}};
    {
        FanMesh f({0, 0}, hexagon);
        const double area = MeshArea(f.mesh);
        EXPECT_EQ(f.mesh.Collapse(f.centre, f.around[0], 0), 1);
        ExpectConsistent(f.mesh, "hexagon collapse");
        EXPECT_EQ(f.mesh.GetTriangles().Count(), 4);
        EXPECT_EQ(f.mesh.GetPoints().Count(), 6); // the centre is gone
        EXPECT_NEAR(MeshArea(f.mesh), area, 1e-12);
    }
    {
        FanMesh f({0, 0}, hexagon);
        EXPECT_EQ(f.mesh.Collapse(f.centre, f.around[0], 1), 1);
        EXPECT_EQ(f.mesh.GetPoints().Count(), 7); // kept, without triangles
        EXPECT_EQ(f.centre->triangles.Count(), 0);
    }
    struct Refusal {
        const char* name;
        Polygon ring;
        std::pair<double, double> centre;
        int into;
    } refusals[] = {
        // (p, u, w) with u = (0.5, -1), w = (0.5, -0.1) turns over once p moves to q = (1, 0).
        {"turns a triangle over", {{0.5, -1}, {0.5, -0.1}, {1, 0}, {0, 1}, {-1, 0}}, {0, 0}, 2},
        {"into a coincident point", {{1, 0}, {0, 1}, {-1, 0}, {0, -1}}, {0, 0}, -1},
    };
    for (const Refusal& r : refusals) {
        FanMesh f(r.centre, r.ring);
        qmmshPoint2d* q = r.into >= 0 ? f.around[size_t(r.into)] : f.centre;
        const std::string before = Picture(f.mesh);
        EXPECT_EQ(f.mesh.Collapse(f.centre, q, 0), 0) << r.name;
        EXPECT_EQ(Picture(f.mesh), before) << r.name;
    }
}

TEST(qmmshTriangulation2d, RemovingTrianglesFreesPointsLeftWithoutOne)
{
    SquareMesh s;
    const std::vector<double> xy = {0, 0, 1, 0, 1, 1, 0, 1};
    s.mesh.RemoveTriangle(s.upper);
    ExpectConsistent(s.mesh, "one removed");
    EXPECT_EQ(s.mesh.GetPoints().Count(), 3); // p3 had no other triangle
    EXPECT_EQ(s.lower->neighbours[1], nullptr);
    s.mesh.RemoveTriangle(s.lower);
    EXPECT_EQ(s.mesh.GetPoints().Count(), 0);
    EXPECT_EQ(s.mesh.GetTriangles().Count(), 0);
}

// ---- constrained triangulation ---------------------------------------------------------------

TEST(qmmshTriangulation2d, GradedParametersKeepTheStepAndWidenTheMiddle)
{
    struct Case {
        double spacings; // segment length in spacings
        std::vector<double> inner;
    } cases[] = {
        {1.5, {}},
        {2.0, {}},
        {2.5, {0.5}},
        {3.0, {1.0 / 3, 0.5, 2.0 / 3}},
        {4.0, {0.25, 0.5, 0.75}},
        {10.0, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9}},
        {10.5, {1 / 10.5, 2 / 10.5, 3 / 10.5, 4 / 10.5, 0.5, 1 - 4 / 10.5, 1 - 3 / 10.5, 1 - 2 / 10.5, 1 - 1 / 10.5}},
    };
    for (const Case& c : cases) {
        const std::vector<double> t = qmmshTriangulation2d::GradedParameters(1 / c.spacings, 1 / c.spacings);
        if (c.inner.empty()) {
            EXPECT_TRUE(t.empty()) << c.spacings;
            continue;
        }
        ASSERT_EQ(t.size(), c.inner.size() + 2) << c.spacings;
        EXPECT_EQ(t.front(), 0.0);
        EXPECT_EQ(t.back(), 1.0);
        for (size_t i = 0; i < c.inner.size(); ++i)
            EXPECT_NEAR(t[i + 1], c.inner[i], 1e-12) << c.spacings << " #" << i;
    }
    EXPECT_TRUE(qmmshTriangulation2d::GradedParameters(0, 0).empty()); // no step: nothing, not a hang
}

namespace {

struct Region {
    const char* name;
    Polygon outer;
    std::vector<Polygon> holes;
    double minimumSpacing = 0; // keeps the finely drawn regions to a few hundred points
};

// The region as drawn (outer counter-clockwise, holes clockwise or not), with its area.
double RegionArea(const Region& r)
{
    double area = std::fabs(ShoelaceArea(r.outer));
    for (const Polygon& h : r.holes)
        area -= std::fabs(ShoelaceArea(h));
    return area;
}

Polygon Circle(double cx, double cy, double radius, int n, bool clockwise = false)
{
    Polygon out;
    for (int i = 0; i < n; ++i) {
        const double a = (clockwise ? -1 : 1) * 2 * M_PI * i / n;
        out.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
    }
    return out;
}

std::vector<Region> Regions()
{
    Polygon comb = {{0, 0}, {10, 0}, {10, 6}};
    for (int tooth = 4; tooth >= 0; --tooth) {
        const double x = 2.0 * tooth;
        comb.push_back({x + 1.5, 6});
        comb.push_back({x + 1.5, 2});
        comb.push_back({x + 0.5, 2});
        comb.push_back({x + 0.5, 6});
    }
    comb.push_back({0, 6});
    // Remove the duplicate corner (10, 6) / (9.5, 6) overlap: the last tooth starts at 9.5.
    return {
        {"square given clockwise", {{0, 0}, {0, 4}, {4, 4}, {4, 0}}, {}},
        {"square with a hole given counter-clockwise", {{0, 0}, {6, 0}, {6, 6}, {0, 6}}, {{{2, 2}, {4, 2}, {4, 4}, {2, 4}}}},
        {"L", {{0, 0}, {6, 0}, {6, 2}, {2, 2}, {2, 6}, {0, 6}}, {}},
        {"comb", comb, {}},
        {"disc with one hole", Circle(0, 0, 5, 40), {Circle(1, 0, 2, 24, true)}, 0.4},
        {"plate with three holes",
         {{0, 0}, {12, 0}, {12, 5}, {0, 5}},
         {Circle(2.5, 2.5, 1, 16, true), {{5, 1}, {5, 4}, {7, 4}, {7, 1}}, Circle(9.5, 2.5, 1.2, 20)}},
        {"collinear and near-duplicate points",
         {{0, 0}, {2, 0}, {4, 0}, {4, 0.001}, {4, 4}, {4 + 1e-6, 4}, {2, 4}, {0, 4}, {0, 2}},
         {}},
        {"thin sliver", {{0, 0}, {10, 0}, {10, 0.2}, {0, 0.2}}, {}},
    };
}

// The loops' segments as the mesh should carry them: every segment between consecutive loop
// points, outer and holes. Refinement moves the loop lists inwards: take them before.
using Segments = std::vector<std::pair<qmmshPoint2d*, qmmshPoint2d*>>;
Segments LoopSegments(qmmshTriangulation2d& mesh)
{
    Segments out;
    auto add = [&out](qmtklList<qmmshPoint2d>& loop) {
        const std::vector<qmmshPoint2d*> pts = qmmshListItems(loop);
        for (size_t i = 0; i < pts.size(); ++i)
            out.push_back({pts[i], pts[(i + 1) % pts.size()]});
    };
    add(mesh.GetOuterLoop());
    for (int i = 0; i < mesh.GetHoleCount(); ++i)
        add(mesh.GetHoleLoop(i));
    return out;
}

void Build(qmmshTriangulation2d& mesh, const Region& r)
{
    const std::vector<double> xy = Flat(r.outer);
    mesh.SetOuterLoop(xy.data(), int(r.outer.size()));
    mesh.SetHoleCount(int(r.holes.size()));
    for (size_t i = 0; i < r.holes.size(); ++i) {
        const std::vector<double> h = Flat(r.holes[i]);
        mesh.SetHoleLoop(h.data(), int(r.holes[i].size()), int(i));
    }
}

// Every triangle inside the region; the area the region's; V - E + F = 1 - holes; the border
// of the mesh exactly the loops' segments, each one edge or, where a hole's segment was
// restored by inserting points, a chain of edges through points that lie on it.
void ExpectRegionMesh(qmmshTriangulation2d& mesh, const Region& r, const std::string& where,
                      const Segments& segments)
{
    ExpectConsistent(mesh, where);
    EXPECT_NEAR(MeshArea(mesh), RegionArea(r), 1e-9 * RegionArea(r)) << where;
    std::set<qmmshPoint2d*> used;
    std::set<std::pair<qmmshPoint2d*, qmmshPoint2d*>> edges;
    std::map<qmmshPoint2d*, std::vector<qmmshPoint2d*>> border; // directed, region on the left
    for (qmmshTriangle2d* t : qmmshListItems(mesh.GetTriangles())) {
        double cx, cy;
        t->Centroid(cx, cy);
        EXPECT_TRUE(InsidePolygon(r.outer, cx, cy)) << where << ": a triangle outside at " << cx << "," << cy;
        for (const Polygon& h : r.holes)
            EXPECT_FALSE(InsidePolygon(h, cx, cy)) << where << ": a triangle over a hole at " << cx << "," << cy;
        for (int i = 0; i < 3; ++i) {
            qmmshPoint2d* a = t->vertices[(i + 1) % 3];
            qmmshPoint2d* b = t->vertices[(i + 2) % 3];
            used.insert(t->vertices[i]);
            edges.insert({std::min(a, b), std::max(a, b)});
            if (!t->neighbours[i])
                border[a].push_back(b);
        }
    }
    const long euler = long(used.size()) - long(edges.size()) + mesh.GetTriangles().Count();
    EXPECT_EQ(euler, 1 - long(r.holes.size())) << where;
    size_t borderEdges = 0;
    for (const auto& [a, next] : border)
        borderEdges += next.size();
    size_t walked = 0;
    for (const auto& [p, q] : segments) {
        // Follow the border from p while it stays on the segment p-q.
        qmmshPoint2d* at = p;
        for (int guard = 0; at != q && guard < 1000; ++guard) {
            qmmshPoint2d* step = nullptr;
            for (qmmshPoint2d* n : border[at])
                if (SegmentDistance(n->x, n->y, {p->x, p->y}, {q->x, q->y}) < 1e-9 && (n == q || !n->isBoundary))
                    step = n;
            if (!step)
                break;
            ++walked;
            at = step;
        }
        EXPECT_EQ(at, q) << where << ": the segment (" << p->x << "," << p->y << ")-(" << q->x << "," << q->y
                         << ") is not on the border";
    }
    EXPECT_EQ(walked, borderEdges) << where << ": border edges that belong to no loop segment";
    // Loop points are the drawn points or lie on a drawn segment.
    for (const auto& [p, q] : segments) {
        double best = 1e300;
        auto scan = [&](const Polygon& poly) {
            for (size_t i = 0; i < poly.size(); ++i)
                best = std::min(best, SegmentDistance(p->x, p->y, poly[i], poly[(i + 1) % poly.size()]));
        };
        scan(r.outer);
        for (const Polygon& h : r.holes)
            scan(h);
        EXPECT_LT(best, 1e-9) << where << ": a loop point off the drawn loops";
    }
}

void ExpectRegionMesh(qmmshTriangulation2d& mesh, const Region& r, const std::string& where)
{
    ExpectRegionMesh(mesh, r, where, LoopSegments(mesh));
}

} // namespace

TEST(qmmshTriangulation2d, TriangulatesEveryRegionOfTheTableConformingToItsLoops)
{
    for (const Region& r : Regions()) {
        qmmshTriangulation2d mesh;
        Build(mesh, r);
        ASSERT_EQ(mesh.Triangulate(0.1, r.minimumSpacing), 0) << r.name;
        EXPECT_GT(mesh.GetTriangles().Count(), 0) << r.name;
        ExpectRegionMesh(mesh, r, r.name);
        // The boundary alone: every point of the mesh lies on the drawn loops.
        for (qmmshPoint2d* p : qmmshListItems(mesh.GetPoints())) {
            bool on = false;
            auto scan = [&](const Polygon& poly) {
                for (size_t i = 0; i < poly.size(); ++i)
                    on = on || SegmentDistance(p->x, p->y, poly[i], poly[(i + 1) % poly.size()]) < 1e-9;
            };
            scan(r.outer);
            for (const Polygon& h : r.holes)
                scan(h);
            EXPECT_TRUE(on) << r.name << ": an interior point at " << p->x << "," << p->y;
        }
    }
}

TEST(qmmshTriangulation2d, OrientsOuterCounterClockwiseAndHolesClockwise)
{
    qmmshTriangulation2d mesh;
    const Region r = Regions()[1];
    const std::vector<double> outerCw = Flat({{0, 0}, {0, 6}, {6, 6}, {6, 0}});
    mesh.SetOuterLoop(outerCw.data(), 4);
    mesh.SetHoleCount(1);
    const std::vector<double> holeCcw = Flat(r.holes[0]);
    mesh.SetHoleLoop(holeCcw.data(), 4, 0);
    double n[3];
    ASSERT_TRUE(mesh.LoopNormal(mesh.GetOuterLoop(), n));
    EXPECT_EQ(n[2], 1.0);
    ASSERT_TRUE(mesh.LoopNormal(mesh.GetHoleLoop(0), n));
    EXPECT_EQ(n[2], -1.0);
    EXPECT_EQ(mesh.GetOuterLoop().GoTo(0)->x, 6.0); // reversed: (6, 0), (6, 6), ...
    EXPECT_EQ(mesh.SetHoleLoop(holeCcw.data(), 4, 1), 0); // no such hole: refused
    // A finely divided circle turns by less than 10 degrees at every corner: its sense comes
    // from its area, so it is not turned round.
    for (bool clockwise : {false, true}) {
        qmmshTriangulation2d fine;
        const std::vector<double> xy = Flat(Circle(0, 0, 10, 400, clockwise));
        fine.SetOuterLoop(xy.data(), 400);
        ASSERT_TRUE(fine.LoopNormal(fine.GetOuterLoop(), n));
        EXPECT_EQ(n[2], 1.0) << clockwise;
        Polygon kept;
        for (qmmshPoint2d* p : qmmshListItems(fine.GetOuterLoop()))
            kept.push_back({p->x, p->y});
        EXPECT_GT(ShoelaceArea(kept), 0) << clockwise;
    }
}

TEST(qmmshTriangulation2d, CleaningDropsStraightAndNearDuplicatePoints)
{
    struct Case {
        const char* name;
        Polygon loop;
        size_t kept;
    } cases[] = {
        {"a point exactly on its neighbours' line", {{0, 0}, {2, 0}, {4, 0}, {4, 4}, {0, 4}}, 4},
        {"half a degree off straight", {{0, 0}, {2, -0.0087}, {4, 0}, {4, 4}, {0, 4}}, 4},
        {"two degrees off straight", {{0, 0}, {2, -0.035}, {4, 0}, {4, 4}, {0, 4}}, 5},
        {"two points 0.003 apart", {{0, 0}, {4, 0}, {4.003, 0.0001}, {4, 4}, {0, 4}}, 4},
        {"last point next to the first", {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0.002, 0.001}}, 4},
        {"two points 0.0035 apart", {{0, 0}, {4, 0}, {4.0025, 0.0025}, {4, 4}, {0, 4}}, 5},
    };
    for (const Case& c : cases) {
        qmmshTriangulation2d mesh;
        const std::vector<double> xy = Flat(c.loop);
        mesh.SetOuterLoop(xy.data(), int(c.loop.size()));
        mesh.RemoveDegenerate(mesh.GetOuterLoop());
        EXPECT_EQ(size_t(mesh.GetOuterLoop().Count()), c.kept) << c.name;
        EXPECT_EQ(mesh.GetPoints().Count(), mesh.GetOuterLoop().Count()) << c.name;
    }
    // Points within 1e-5 never reach the loop at all.
    qmmshTriangulation2d mesh;
    const std::vector<double> xy = Flat({{0, 0}, {4, 0}, {4 + 5e-6, 0}, {4, 4}, {0, 4}});
    mesh.SetOuterLoop(xy.data(), 5);
    EXPECT_EQ(mesh.GetOuterLoop().Count(), 4);
}

TEST(qmmshTriangulation2d, SpacingRuleAlongTheSides)
{
    // A square of side 12 meshed at spacing 12 / k: each side gets the points the graded
    // parameters give, and nothing else.
    struct Case {
        double k;
        std::vector<double> onSide; // fractions of a side
    } cases[] = {
        {2.0, {}}, {2.5, {0.5}}, {3.0, {1.0 / 3, 0.5, 2.0 / 3}}, {4.0, {0.25, 0.5, 0.75}},
    };
    for (const Case& c : cases) {
        qmmshTriangulation2d mesh;
        const std::vector<double> xy = Flat({{0, 0}, {12, 0}, {12, 12}, {0, 12}});
        mesh.SetOuterLoop(xy.data(), 4);
        ASSERT_EQ(mesh.Triangulate(0.0, 12.0 / c.k), 0);
        std::vector<double> bottom;
        for (qmmshPoint2d* p : qmmshListItems(mesh.GetOuterLoop()))
            if (p->y == 0 && p->x > 0 && p->x < 12)
                bottom.push_back(p->x / 12);
        std::sort(bottom.begin(), bottom.end());
        ASSERT_EQ(bottom.size(), c.onSide.size()) << c.k;
        for (size_t i = 0; i < bottom.size(); ++i)
            EXPECT_NEAR(bottom[i], c.onSide[i], 1e-12) << c.k;
        EXPECT_EQ(size_t(mesh.GetOuterLoop().Count()), 4 + 4 * c.onSide.size()) << c.k;
        ExpectRegionMesh(mesh, {"square", {{0, 0}, {12, 0}, {12, 12}, {0, 12}}, {}}, "spacing");
    }
    // The larger of factor x longest side and the minimum wins; it is written back.
    qmmshTriangulation2d mesh;
    const std::vector<double> xy = Flat({{0, 0}, {10, 0}, {10, 1}, {0, 1}});
    mesh.SetOuterLoop(xy.data(), 4);
    double spacing = 0.1;
    mesh.PrepareBoundary(spacing, 0.4);
    EXPECT_EQ(spacing, 1.0);
    spacing = 0.1;
    qmmshTriangulation2d other;
    other.SetOuterLoop(xy.data(), 4);
    other.PrepareBoundary(spacing, 2.5);
    EXPECT_EQ(spacing, 2.5);
    // Boundary spacing is the mean of the two segments at a point.
    const std::vector<qmmshPoint2d*> loop = qmmshListItems(other.GetOuterLoop());
    for (qmmshPoint2d* p : loop)
        if (p->x == 10 && p->y == 0) {
            EXPECT_DOUBLE_EQ(p->spacing, (2.5 + 1.0) / 2); // side of 4 spacings: points 2.5 apart
        }
}

TEST(qmmshTriangulation2d, SmallTrianglesAndEmptyInputBuildNothing)
{
    qmmshTriangulation2d tri;
    const std::vector<double> xy = Flat({{0, 0}, {1, 0}, {0, 1}});
    tri.SetOuterLoop(xy.data(), 3);
    EXPECT_EQ(tri.Triangulate(0.1, 5.0), 0); // sides below the spacing: three points stay three
    EXPECT_EQ(tri.GetTriangles().Count(), 0);
    qmmshTriangulation2d empty;
    EXPECT_EQ(empty.Triangulate(0.1, 1.0), 0);
    empty.SetHoleCount(2);
    EXPECT_EQ(empty.Triangulate(0.1, 1.0), 0);
    EXPECT_EQ(empty.GetTriangles().Count(), 0);
}

TEST(qmmshTriangulation2d, AnEdgeThroughAPointCannotBeRestoredByFlips)
{
    // The centre of the square splits the diagonal: p0 - p2 would run through it.
    SquareMesh s;
    qmmshPoint2d* centre = s.mesh.GetOrCreatePoint(0.5, 0.5);
    double b0, b1, b2;
    qmmshTriangle2d* holder = s.mesh.Locate(*centre, b0, b1, b2);
    ASSERT_EQ(s.mesh.InsertPoint(holder, centre, b0, b1, b2, 0), 1);
    EXPECT_EQ(s.mesh.RestoreEdgeByFlips(s.p[0], s.p[2]), qmmshTriangulation2d::kEdgeNotRestored);
    ExpectConsistent(s.mesh, "after the failed restore");
    EXPECT_NEAR(MeshArea(s.mesh), 1.0, 1e-12);
    // Without the point in the way the same flips find the edge.
    SquareMesh t;
    ASSERT_EQ(t.mesh.Flip(t.lower, t.upper), 1);
    EXPECT_EQ(t.mesh.RestoreEdgeByFlips(t.p[0], t.p[2]), 0);
    qmmshTriangle2d *left, *right;
    EXPECT_TRUE(t.mesh.FindEdge(t.p[0], t.p[2], left, right));
    ExpectConsistent(t.mesh, "restored");
}

TEST(qmmshTriangulation2d, AnUnrestorableEdgeClearsTheMeshWhichStaysUsable)
{
    // The middle point of the left side goes to the front of the loop: it is in the mesh
    // before the segment from (0, 4) to (0, 0) has to pass through it.
    struct Through : qmmshTriangulation2d {
        void PrepareBoundary(double& spacing, double minimumSpacing) override
        {
            qmmshTriangulation2d::PrepareBoundary(spacing, minimumSpacing);
            if (!breakLoop)
                return;
            for (qmmshPoint2d* p : qmmshListItems(GetOuterLoop()))
                if (p->x == 0 && p->y == 2) {
                    GetOuterLoop().FindPointer(p);
                    GetOuterLoop().RemoveCurrent();
                    GetOuterLoop().Rewind();
                    GetOuterLoop().InsertBefore(p);
                }
        }
        bool breakLoop = true;
    };
    Through mesh;
    const Region square = {"square", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {}};
    Build(mesh, square);
    EXPECT_EQ(mesh.Triangulate(0.0, 1.6), qmmshTriangulation2d::kEdgeNotRestored);
    EXPECT_EQ(mesh.GetTriangles().Count(), 0);
    EXPECT_EQ(mesh.GetPoints().Count(), 0);
    EXPECT_EQ(mesh.GetOuterLoop().Count(), 0);
    mesh.breakLoop = false;
    Build(mesh, square);
    ASSERT_EQ(mesh.Triangulate(0.0, 1.6), 0);
    ExpectRegionMesh(mesh, square, "reused");
    qmmshTriangulation2d fresh;
    Build(fresh, square);
    ASSERT_EQ(fresh.Triangulate(0.0, 1.6), 0);
    EXPECT_EQ(mesh.GetTriangles().Count(), fresh.GetTriangles().Count());
}

TEST(qmmshTriangulation2d, WritesTheTrianglesAsAsciiStl)
{
    SquareMesh s;
    const std::string path = (std::filesystem::temp_directory_path() / "qmmsh_square.stl").string();
    s.mesh.WriteStl(path.c_str());
    const std::string facet = "\tfacet normal 0.000000 0.000000 1.000000\n\t\touter loop\n";
    EXPECT_EQ(ReadAll(path), "solid \n" + facet +
                                  "\t\t\tvertex 0.000000 0.000000 0.000000\n"
                                  "\t\t\tvertex 1.000000 0.000000 0.000000\n"
                                  "\t\t\tvertex 1.000000 1.000000 0.000000\n"
                                  "\t\tendloop\n\tendfacet\n" +
                                  facet +
                                  "\t\t\tvertex 0.000000 0.000000 0.000000\n"
                                  "\t\t\tvertex 1.000000 1.000000 0.000000\n"
                                  "\t\t\tvertex 0.000000 1.000000 0.000000\n"
                                  "\t\tendloop\n\tendfacet\n"
                                  "endsolid \n");
    std::filesystem::remove(path);
    s.mesh.WriteStl("/nonexistent-folder/x.stl"); // cannot open: nothing, no crash
}

// ---- refinement ------------------------------------------------------------------------------

TEST(qmmshTriangulation2d, RefinementFillsEveryRegionFromTheLoopsInwards)
{
    for (const Region& r : Regions()) {
        qmmshTriangulation2d mesh;
        Build(mesh, r);
        ASSERT_EQ(mesh.Triangulate(0.1, r.minimumSpacing), 0) << r.name;
        const std::vector<qmmshPoint2d*> listed = qmmshListItems(mesh.GetPoints());
        const std::set<qmmshPoint2d*> before(listed.begin(), listed.end());
        const Segments segments = LoopSegments(mesh);
        const int boundaryPoints = mesh.GetPoints().Count();
        const double angleBefore = LargestAngle(mesh);
        mesh.Refine();
        ExpectRegionMesh(mesh, r, std::string(r.name) + " refined", segments);
        int interior = 0;
        for (qmmshPoint2d* p : qmmshListItems(mesh.GetPoints())) {
            if (before.count(p))
                continue;
            ++interior;
            EXPECT_TRUE(InsidePolygon(r.outer, p->x, p->y)) << r.name;
            for (const Polygon& h : r.holes)
                EXPECT_FALSE(InsidePolygon(h, p->x, p->y)) << r.name;
        }
        EXPECT_EQ(mesh.GetPoints().Count(), boundaryPoints + interior);
        if (std::string(r.name) != "thin sliver") {
            EXPECT_GT(interior, 0) << r.name;
        }
        EXPECT_LE(LargestAngle(mesh), angleBefore + 1e-9) << r.name;
    }
}

TEST(qmmshTriangulation2d, ARegionOfThreePointsGetsNoInteriorPoints)
{
    qmmshTriangulation2d mesh;
    const std::vector<double> xy = Flat({{0, 0}, {10, 0}, {0, 10}});
    mesh.SetOuterLoop(xy.data(), 3);
    mesh.SetHoleCount(1); // builds even with three points
    ASSERT_EQ(mesh.Triangulate(0.1, 100.0), 0);
    ASSERT_EQ(mesh.GetTriangles().Count(), 1);
    mesh.Refine();
    EXPECT_EQ(mesh.GetPoints().Count(), 3);
    EXPECT_EQ(mesh.GetTriangles().Count(), 1);
}

TEST(qmmshTriangulation2d, FlipPassesNeverRaiseTheLargestAngle)
{
    // Boundary-only meshes are full of long thin triangles; each pass may only improve them.
    for (const Region& r : Regions()) {
        qmmshTriangulation2d mesh;
        Build(mesh, r);
        ASSERT_EQ(mesh.Triangulate(0.1, r.minimumSpacing), 0);
        double worst = LargestAngle(mesh);
        for (int pass = 0; pass < 20; ++pass) {
            const int flipped = mesh.FlipPass(qmmshListItems(mesh.GetTriangles()));
            const double now = LargestAngle(mesh);
            EXPECT_LE(now, worst + 1e-9) << r.name << " pass " << pass;
            worst = now;
            ExpectConsistent(mesh, r.name);
            if (!flipped)
                break;
        }
    }
}

namespace {

// A mesh of the square 0..8 meshed from its corners only, so that (2, 2) and (6, 6) lie in
// different triangles and candidates can be put where a test wants them.
struct CandidateMesh {
    CandidateMesh()
    {
        const std::vector<double> xy = Flat({{0, 0}, {8, 0}, {8, 8}, {0, 8}});
        mesh.SetOuterLoop(xy.data(), 4);
        mesh.Triangulate(0.0, 100.0);
    }
    qmmshPoint2d* Add(double x, double y, double spacing)
    {
        auto* p = new qmmshPoint2d(x, y);
        p->spacing = spacing;
        double b0, b1, b2;
        qmmshTriangle2d* t = mesh.Locate(*p, b0, b1, b2);
        EXPECT_NE(t, nullptr);
        t->AddCandidate(p);
        mesh.GetOuterNext().ToLast();
        mesh.GetOuterNext().InsertAfter(p);
        return p;
    }
    std::vector<std::pair<double, double>> Survivors()
    {
        std::vector<std::pair<double, double>> out;
        for (qmmshPoint2d* p : qmmshListItems(mesh.GetOuterNext()))
            out.push_back({p->x, p->y});
        return out;
    }
    qmmshTriangulation2d mesh;
};

} // namespace

TEST(qmmshTriangulation2d, ThinningDropsTheLargerSpacingOfACrowdedPair)
{
    // Two triangles: (0,0)-(8,0)-(8,8) holds (6, 2), the other (2, 6).
    struct Case {
        const char* name;
        std::vector<std::array<double, 3>> candidates; // x, y, spacing, in insertion order
        std::vector<std::pair<double, double>> survivors;
    } cases[] = {
        {"same triangle, apart", {{{5, 1, 1}}, {{6, 1, 1}}}, {{5, 1}, {6, 1}}},
        {"same triangle, crowded: larger spacing goes", {{{5, 1, 2}}, {{6, 1, 1}}}, {{6, 1}}},
        {"same triangle, crowded the other way", {{{5, 1, 1}}, {{6, 1, 2}}}, {{5, 1}}},
        {"same triangle, tie: the first goes", {{{5, 1, 2}}, {{6, 1, 2}}}, {{6, 1}}},
        {"exactly 0.7 x spacing apart: kept", {{{5, 1, 1}}, {{5.7, 1, 1}}}, {{5, 1}, {5.7, 1}}},
        {"neighbours, crowded: larger spacing goes", {{{4.2, 3.5, 1}}, {{3.5, 4.2, 2}}}, {{4.2, 3.5}}},
        {"neighbours, crowded, tie: the first triangle's goes", {{{4.2, 3.5, 2}}, {{3.5, 4.2, 2}}}, {{3.5, 4.2}}},
        // (5, 2) loses to (5, 1.2) but goes on with spacing 2, under which (6, 2) at distance 1
        // crowds it and has the smaller spacing: (6, 2) stays.
        {"a marked point keeps its spacing to the end of its round",
         {{{5, 2, 2}}, {{5, 1.2, 1}}, {{6, 2, 1.5}}},
         {{5, 1.2}, {6, 2}}},
    };
    for (const Case& c : cases) {
        CandidateMesh m;
        for (const auto& p : c.candidates)
            m.Add(p[0], p[1], p[2]);
        m.mesh.ThinCandidates();
        EXPECT_EQ(m.Survivors(), c.survivors) << c.name;
        int waiting = 0;
        for (qmmshTriangle2d* t : qmmshListItems(m.mesh.GetTriangles()))
            waiting += t->candidates.Count();
        EXPECT_EQ(size_t(waiting), c.survivors.size()) << c.name;
        m.mesh.InsertCandidates();
        ExpectConsistent(m.mesh, c.name);
    }
}

TEST(qmmshTriangulation2d, InsertionRefusesLayerPointsOnEdgesBetweenBoundaryPoints)
{
    CandidateMesh m;
    // (4, 4) lies on the diagonal between two corners of the loop: the guard refuses it.
    m.Add(4, 4, 1);
    m.Add(6, 1, 1);
    const int before = m.mesh.GetPoints().Count();
    m.mesh.InsertCandidates();
    EXPECT_EQ(m.mesh.GetPoints().Count(), before + 1);
    EXPECT_EQ(m.Survivors(), (std::vector<std::pair<double, double>>{{6, 1}}));
    ExpectConsistent(m.mesh, "guarded insertion");
}

// ---- repairs and checks beyond the build -----------------------------------------------------

namespace {

// The region's loops prepared as Triangulate prepares them and their points inserted into the
// enclosure one by one, no loop segment restored: the segments cross the mesh's edges.
void InsertLoopPointsOnly(qmmshTriangulation2d& mesh, const Region& r)
{
    Build(mesh, r);
    double spacing = 0.1;
    mesh.PrepareBoundary(spacing, r.minimumSpacing);
    mesh.BuildEnclosure();
    auto insert = [&mesh](qmtklList<qmmshPoint2d>& loop) {
        for (qmmshPoint2d* p : qmmshListItems(loop)) {
            double b0, b1, b2;
            qmmshTriangle2d* t = mesh.Locate(*p, b0, b1, b2);
            ASSERT_NE(t, nullptr);
            ASSERT_EQ(mesh.InsertPoint(t, p, b0, b1, b2, 0), 1);
        }
    };
    insert(mesh.GetOuterLoop());
    for (int i = 0; i < mesh.GetHoleCount(); ++i)
        insert(mesh.GetHoleLoop(i));
}

double Orient(const qmmshPoint2d& a, const qmmshPoint2d& b, const qmmshPoint2d& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Brute force: the segments that cross some triangle, by a proper crossing of one of its
// edges or by their midpoint strictly inside it.
size_t SegmentsThroughTriangles(qmmshTriangulation2d& mesh, const Segments& segments)
{
    const double eps = 1e-12;
    size_t through = 0;
    for (const auto& [p, q] : segments) {
        bool crosses = false;
        const qmmshPoint2d mid((p->x + q->x) / 2, (p->y + q->y) / 2);
        for (qmmshTriangle2d* t : qmmshListItems(mesh.GetTriangles())) {
            const qmmshPoint2d* v[3] = {t->vertices[0], t->vertices[1], t->vertices[2]};
            bool inside = true;
            for (int i = 0; i < 3; ++i) {
                const qmmshPoint2d& u = *v[i];
                const qmmshPoint2d& w = *v[(i + 1) % 3];
                inside = inside && Orient(u, w, mid) > eps;
                const double s1 = Orient(*p, *q, u), s2 = Orient(*p, *q, w);
                const double s3 = Orient(u, w, *p), s4 = Orient(u, w, *q);
                if (((s1 > eps && s2 < -eps) || (s1 < -eps && s2 > eps)) &&
                    ((s3 > eps && s4 < -eps) || (s3 < -eps && s4 > eps)))
                    crosses = true;
            }
            crosses = crosses || inside;
        }
        through += crosses;
    }
    return through;
}

} // namespace

TEST(qmmshTriangulation2d, RestoringAllEdgesMakesEveryLoopSegmentAChainOfEdges)
{
    for (const Region& r : Regions()) {
        qmmshTriangulation2d mesh;
        InsertLoopPointsOnly(mesh, r);
        const Segments drawn = LoopSegments(mesh);
        const size_t crossedBefore = SegmentsThroughTriangles(mesh, drawn);
        const int loopPointsBefore = int(drawn.size());
        ASSERT_EQ(mesh.RestoreAllEdges(), 0) << r.name;
        ExpectConsistent(mesh, r.name);
        const Segments restored = LoopSegments(mesh);
        // Every segment of the loops is now an edge, and no triangle lies across one.
        for (const auto& [p, q] : restored) {
            qmmshTriangle2d *left, *right;
            EXPECT_TRUE(mesh.FindEdge(p, q, left, right)) << r.name << " (" << p->x << "," << p->y << ")";
        }
        EXPECT_EQ(SegmentsThroughTriangles(mesh, restored), 0u) << r.name;
        EXPECT_EQ(SegmentsThroughTriangles(mesh, drawn), 0u) << r.name;
        // The points put into the loops are exactly the new ones, each on its drawn segment.
        int added = 0;
        for (const auto& [p, q] : restored)
            if (!p->isBoundary) {
                ++added;
                double best = 1e300;
                for (const auto& [a, b] : drawn)
                    best = std::min(best, SegmentDistance(p->x, p->y, {a->x, a->y}, {b->x, b->y}));
                EXPECT_LT(best, 1e-9) << r.name;
            }
        EXPECT_EQ(int(restored.size()), loopPointsBefore + added) << r.name;
        if (std::string(r.name) == "comb") {
            EXPECT_GT(crossedBefore, 0u) << "the comb's teeth cross the enclosure's triangles";
        }
        // The outside removed, what is left is the region, bordered by the restored loops.
        mesh.RemoveExterior();
        ExpectRegionMesh(mesh, r, std::string(r.name) + " restored", restored);
    }
}

TEST(qmmshTriangulation2d, InsertCrossingSplitsTheFirstEdgeTheSegmentMeets)
{
    struct Case {
        const char* name;
        qmmshPoint2d a, b;
        bool inserted;
        double x, y; // the new point
    };
    // The lower triangle of the unit square is (0,0) (1,0) (1,1): its edges v0v1 (bottom),
    // v1v2 (right), v2v0 (the diagonal).
    const Case cases[] = {
        {"across the diagonal", {0.8, 0.2}, {0.2, 0.8}, true, 0.5, 0.5},
        {"across the bottom first, though it also meets the diagonal", {0.25, -1}, {0.25, 2}, true, 0.25, 0},
        {"across the right side", {0.5, 0.25}, {2, 0.25}, true, 1, 0.25},
        {"through a corner only: the split is refused", {0.5, -0.5}, {1.5, 0.5}, false, 0, 0},
        {"beside the triangle", {2, 2}, {3, 3}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SquareMesh s;
        const std::string before = Picture(s.mesh);
        qmmshPoint2d* p = s.mesh.InsertCrossing(s.lower, c.a, c.b);
        ExpectConsistent(s.mesh, c.name);
        EXPECT_NEAR(MeshArea(s.mesh), 1.0, 1e-12) << c.name;
        if (!c.inserted) {
            EXPECT_EQ(p, nullptr) << c.name;
            EXPECT_EQ(Picture(s.mesh), before) << c.name << ": a refusal changed the mesh";
            // Still usable: the diagonal can be crossed afterwards.
            double b0, b1, b2;
            qmmshTriangle2d* lower = s.mesh.Locate(qmmshPoint2d(0.9, 0.1), b0, b1, b2);
            ASSERT_NE(s.mesh.InsertCrossing(lower, {0.8, 0.2}, {0.2, 0.8}), nullptr) << c.name;
            EXPECT_EQ(s.mesh.GetTriangles().Count(), 4) << c.name;
            continue;
        }
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_NEAR(p->x, c.x, 1e-12) << c.name;
        EXPECT_NEAR(p->y, c.y, 1e-12) << c.name;
        // A split diagonal takes both triangles along; a border side only the lower one.
        EXPECT_EQ(s.mesh.GetTriangles().Count(), c.x == c.y ? 4 : 3) << c.name;
        EXPECT_EQ(p->triangles.Count(), c.x == c.y ? 4 : 2) << c.name;
    }
}

TEST(qmmshTriangulation2d, CollapsesOntoTheBorderAndAlongTheLoops)
{
    // A fan round the centre of a hexagon: the centre has no border edge, a ring point has.
    Polygon ring = Circle(0, 0, 2, 6);
    {
        FanMesh fan({0, 0}, ring);
        const std::string before = Picture(fan.mesh);
        EXPECT_EQ(fan.mesh.CollapseToBorder(fan.centre), 0);
        EXPECT_EQ(Picture(fan.mesh), before) << "an inner point has no border edge: nothing changes";
        qmmshPoint2d* ringPoint = fan.around[2];
        // Its first border edge joins it to a ring neighbour: that is where it goes.
        EXPECT_EQ(fan.mesh.CollapseToBorder(ringPoint), 1);
        ExpectConsistent(fan.mesh, "collapsed to the border");
        EXPECT_EQ(fan.mesh.GetTriangles().Count(), 5);
        EXPECT_EQ(fan.mesh.GetPoints().Count(), 6);
        for (qmmshPoint2d* p : qmmshListItems(fan.mesh.GetPoints()))
            EXPECT_NE(p, ringPoint);
    }
    // Restored loops carry the inserted points; collapsing them along the loops leaves the
    // boundary points only, and the mesh valid.
    for (const Region& r : Regions()) {
        qmmshTriangulation2d mesh;
        InsertLoopPointsOnly(mesh, r);
        ASSERT_EQ(mesh.RestoreAllEdges(), 0) << r.name;
        int inner = 0;
        for (const auto& [p, q] : LoopSegments(mesh))
            inner += !p->isBoundary;
        const int collapsed = mesh.CollapseInnerLoopPoints();
        ExpectConsistent(mesh, r.name);
        int left = 0;
        for (const auto& [p, q] : LoopSegments(mesh))
            left += !p->isBoundary;
        EXPECT_EQ(collapsed + left, inner) << r.name;
        EXPECT_EQ(mesh.CheckTriangles(), 1) << r.name;
        if (std::string(r.name) == "comb") {
            EXPECT_GT(collapsed, 0);
        }
    }
}

TEST(qmmshTriangulation2d, DropsListedPointsOutsideTheRegion)
{
    qmmshTriangulation2d mesh;
    Build(mesh, Regions()[1]); // 6 x 6 with a hole from 2 to 4
    struct Case {
        double x, y;
        bool kept;
    } cases[] = {{1, 1, true}, {5, 3, true}, {3, 3, false}, {7, 3, false}, {-1, -1, false}, {3, 1.5, true}};
    std::vector<std::unique_ptr<qmmshPoint2d>> owned;
    qmtklList<qmmshPoint2d> list;
    for (const Case& c : cases) {
        owned.push_back(std::make_unique<qmmshPoint2d>(c.x, c.y));
        list.ToLast();
        list.InsertAfter(owned.back().get());
    }
    EXPECT_EQ(mesh.DropOutsidePoints(list), 3);
    std::vector<qmmshPoint2d*> expected;
    for (size_t i = 0; i < std::size(cases); ++i)
        if (cases[i].kept)
            expected.push_back(owned[i].get());
    EXPECT_EQ(qmmshListItems(list), expected);
    list.Clear();
}

TEST(qmmshTriangulation2d, CheckTrianglesLooksAtEveryTriangle)
{
    qmmshTriangulation2d empty;
    EXPECT_EQ(empty.CheckTriangles(), 1);
    SquareMesh s;
    EXPECT_EQ(s.mesh.CheckTriangles(), 1);
    // A flat triangle first, a good one last: the check fails whichever one is bad.
    qmmshTriangulation2d mixed;
    qmmshPoint2d* a = mixed.GetOrCreatePoint(0, 0);
    qmmshPoint2d* b = mixed.GetOrCreatePoint(1, 0);
    qmmshPoint2d* c = mixed.GetOrCreatePoint(2, 0);
    qmmshPoint2d* d = mixed.GetOrCreatePoint(1, 1);
    mixed.CreateTriangle(a, b, c);
    mixed.CreateTriangle(a, b, d);
    EXPECT_EQ(mixed.CheckTriangles(), 0);
    qmmshTriangulation2d mixedLast;
    a = mixedLast.GetOrCreatePoint(0, 0);
    b = mixedLast.GetOrCreatePoint(1, 0);
    c = mixedLast.GetOrCreatePoint(2, 0);
    d = mixedLast.GetOrCreatePoint(1, 1);
    mixedLast.CreateTriangle(a, b, d);
    mixedLast.CreateTriangle(a, b, c);
    EXPECT_EQ(mixedLast.CheckTriangles(), 0);
}

TEST(qmmshTriangulation2d, EnclosurePairsAreFlippedUntilNoneIsLeft)
{
    for (const Region& r : Regions()) {
        qmmshTriangulation2d mesh;
        InsertLoopPointsOnly(mesh, r);
        const double area = MeshArea(mesh);
        auto enclosureEdges = [&mesh] {
            int n = 0;
            for (qmmshTriangle2d* t : qmmshListItems(mesh.GetTriangles()))
                for (int i = 0; i < 3; ++i)
                    n += t->vertices[(i + 1) % 3]->isEnclosurePoint + t->vertices[(i + 2) % 3]->isEnclosurePoint;
            return n;
        };
        const int before = enclosureEdges();
        EXPECT_EQ(mesh.FlipEnclosurePairs(), mesh.GetTriangles().Count()) << r.name;
        ExpectConsistent(mesh, r.name);
        EXPECT_NEAR(MeshArea(mesh), area, 1e-9 * area) << r.name;
        EXPECT_LT(enclosureEdges(), before) << r.name;
        // No pair is left that a flip would take: each remaining one is not convex.
        for (qmmshTriangle2d* t : qmmshListItems(mesh.GetTriangles()))
            for (int i = 0; i < 3; ++i) {
                qmmshTriangle2d* n = t->neighbours[i];
                if (!n)
                    continue;
                const qmmshPoint2d* p = t->vertices[i];
                const qmmshPoint2d* p2 = t->vertices[(i + 1) % 3];
                const qmmshPoint2d* p3 = t->vertices[(i + 2) % 3];
                const qmmshPoint2d* p4 = n->vertices[n->NeighbourIndex(t)];
                if (p2->isEnclosurePoint + p3->isEnclosurePoint != 1 || p->isEnclosurePoint || p4->isEnclosurePoint)
                    continue;
                EXPECT_FALSE(p->SignedArea(*p2, *p4) > 1e-5 && p->SignedArea(*p4, *p3) > 1e-5)
                    << r.name << ": a flippable enclosure pair is left";
            }
    }
}

TEST(qmmshTriangulation2d, StraightnessWithinAToleranceInDegrees)
{
    struct Case {
        double angle; // at q, degrees
        double tolerance;
        int straight;
    } cases[] = {{180, 1, 1}, {179.5, 1, 1}, {178, 1, 0}, {178, 3, 1}, {90, 89, 0}, {90, 90.5, 1}};
    const qmmshPoint2d q(1, 1);
    for (const Case& c : cases) {
        const double a = c.angle * M_PI / 180;
        const qmmshPoint2d p(1 - 2, 1), r(1 + 2 * std::cos(M_PI - a), 1 + 2 * std::sin(M_PI - a));
        EXPECT_EQ(qmmshTriangulation2d::IsStraight(p, q, r, c.tolerance), c.straight) << c.angle << "/" << c.tolerance;
        EXPECT_EQ(qmmshTriangulation2d::IsStraight(r, q, p, c.tolerance), c.straight) << c.angle << "/" << c.tolerance;
    }
}

} // namespace triangulation_2d_test
