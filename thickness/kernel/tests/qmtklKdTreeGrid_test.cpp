// The k-d tree grid of facets on real tessellated solids: rays, nearest facets and the
// inscribed-sphere search against brute force and exact walls.
#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklKdTreeGrid.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFace.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklLibVertex.h"
#include "thickness/kernel/qmtklSphereCalculation.h"
#include "thickness/kernel/tests/KernelTestSupport.h"
#include "thickness/kernel/tests/OcctMeshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace kd_tree_grid_test {

namespace {

using namespace halvory::test;

struct Tree {
    explicit Tree(const Mesh& mesh) : body(0, nullptr)
    {
        BuildMerged(body, mesh, true);
        facets = Facets(body);
        grid = std::make_unique<qmtklKdTreeGrid>(&body, 0.0);
        for (qmtklLibFacet* f : facets)
            grid->AddFacet(f);
        grid->Finish(nullptr);
    }
    qmtklLibBody body;
    std::vector<qmtklLibFacet*> facets;
    std::unique_ptr<qmtklKdTreeGrid> grid;
};

TEST(qmtklKdTreeGrid, RaysAgreeWithBruteForce)
{
    for (const Mesh& mesh : {MeshTorus(20, 6, 0.05), MeshHousing(60, 40, 30, 2, 0.05)}) {
        Tree t(mesh);
        EXPECT_EQ(t.grid->GetKind(), 2);
        EXPECT_EQ(t.grid->IsValid(), 1);
        EXPECT_NEAR(t.grid->GetStep(), t.body.GetMeanFacetSize(), 1e-12);
        std::mt19937 rng(3);
        std::uniform_int_distribution<size_t> pick(0, t.facets.size() - 1);
        std::normal_distribution<double> gauss;
        int hits = 0;
        for (int k = 0; k < 200; ++k) {
            qmtklLibFacet* from = t.facets[pick(rng)];
            double o[3], d[3] = {gauss(rng), gauss(rng), gauss(rng)};
            from->GetCentroid(o);
            if (k % 2 == 0)
                from->GetNormal(d);
            qmtklNormalise(d);
            double nearest = 1e9, farthest = -1e9;
            for (qmtklLibFacet* f : t.facets) {
                qmtklLibVertex* const* v = f->GetVertices();
                double s;
                if (!qmtklRayTriangle(o, d, v[0]->Position(), v[1]->Position(), v[2]->Position(), f->Normal(), s))
                    continue;
                if (f != from)
                    nearest = std::min(nearest, s);
                farthest = std::max(farthest, s);
            }
            double gridNear, gridFar;
            qmtklLibFacet* a = t.grid->FindNearestHit(o, d, nullptr, gridNear, from);
            qmtklLibFacet* b = t.grid->FindFarthestHit(o, d, gridFar);
            EXPECT_NEAR(gridNear, nearest, 1e-9) << k;
            EXPECT_NEAR(gridFar, farthest, 1e-9) << k;
            EXPECT_EQ(a != nullptr, nearest < 1e9);
            EXPECT_EQ(b != nullptr, farthest > -1e9);
            hits += a != nullptr;
        }
        EXPECT_GT(hits, 100);
        // A ray from outside the root box has no start leaf.
        const double away[3] = {1e4, 0, 0}, back[3] = {-1, 0, 0};
        double d2;
        EXPECT_EQ(t.grid->FindNearestHit(away, back, nullptr, d2, nullptr), nullptr);
        EXPECT_EQ(d2, 1e9);
    }
}

TEST(qmtklKdTreeGrid, NearestFacetWithinARadius)
{
    Tree t(MeshHousing(60, 40, 30, 4, 0.05));
    std::mt19937 rng(8);
    std::uniform_real_distribution<double> x(-5, 65), y(-5, 45), z(-5, 35);
    for (int k = 0; k < 150; ++k) {
        const double c[3] = {x(rng), y(rng), z(rng)};
        double best = 1e300;
        for (qmtklLibFacet* f : t.facets) {
            qmtklLibVertex* const* v = f->GetVertices();
            best = std::min(best, qmtklPointTriangleDistance(c, v[0]->Position(), v[1]->Position(),
                                                             v[2]->Position(), nullptr));
        }
        best = std::sqrt(best);
        double radius = 12.0;
        qmtklLibFacet* found = t.grid->FindFacetNear(c, radius);
        if (best < 12.0 - 1e-5) {
            ASSERT_NE(found, nullptr) << k;
            EXPECT_NEAR(radius, best, 1e-9);
        } else {
            EXPECT_EQ(found, nullptr);
            EXPECT_EQ(radius, 12.0);
        }
    }
    // A margin above the radius answers at once without a facet.
    const double c[3] = {30, 20, 15};
    double radius = 1e-6;
    qmtklLibFacet* found = nullptr;
    EXPECT_EQ(t.grid->FindNearestWithin(c, radius, found, 1e-5), 1);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(t.grid->FindFacetNear(c, radius), nullptr);
}

TEST(qmtklKdTreeGrid, FinishShrinksLeavesToTheirFacets)
{
    qmtklLibBody body(0, nullptr);
    qmtklLibFace* face = body.AddFace(1, nullptr);
    // A big triangle that fixes the root box and a small one far from it.
    face->AddFacet(face->AddVertex(0, 0, 0, nullptr), face->AddVertex(100, 0, 0, nullptr),
                   face->AddVertex(0, 100, 100, nullptr), 1, nullptr);
    qmtklLibFacet* small = face->AddFacet(face->AddVertex(90, 90, 90, nullptr), face->AddVertex(91, 90, 90, nullptr),
                                          face->AddVertex(90, 91, 90.5, nullptr), 2, nullptr);
    qmtklKdTreeGrid grid(&body, 0.0);
    grid.AddFacet(small);
    grid.Finish(nullptr);
    double box[6];
    small->GetBox(box);
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(grid.GetNodeBox()[i], box[i]);
    // Minimum volume: the cube of the 13th root of the largest extent.
    EXPECT_NEAR(grid.GetMinimumVolume(), std::pow(100.0, 3.0 / 13), 1e-12);
}

// The inscribed sphere touching a facet at its centroid: between two parallel walls it is
// half the wall, and it never exceeds the wall.
TEST(qmtklKdTreeGrid, InscribedSphereOfKnownWalls)
{
    struct Case {
        const char* name;
        Mesh mesh;
        double wall;
        // The facets whose sphere is limited by the opposite wall only.
        bool (*clear)(const double c[3], const double n[3]);
    };
    const Case cases[] = {
        {"plate", MeshFineSlab(40, 3), 3.0,
         [](const double c[3], const double n[3]) {
             return std::fabs(n[2]) > 0.999 && c[0] > 2 && c[0] < 38 && c[1] > 2 && c[1] < 38;
         }},
        {"tube", MeshTube(20, 17.5, 10, 0.005), 2.5,
         [](const double c[3], const double n[3]) { return std::fabs(n[2]) < 1e-3 && c[2] > 2 && c[2] < 8; }},
        {"hollow_sphere", MeshHollowSphere(25, 22, 0.02), 3.0, [](const double*, const double*) { return true; }},
    };
    for (const Case& k : cases) {
        Tree t(k.mesh);
        int checked = 0;
        for (size_t i = 0; i < t.facets.size(); i += 7) {
            qmtklLibFacet* f = t.facets[i];
            if (f->IsSliver())
                continue; // the run skips these; their normals are not to be trusted
            double c[3], n[3], far[3];
            f->GetCentroid(c);
            f->GetNormal(n);
            for (int a = 0; a < 3; ++a)
                far[a] = c[a] + k.wall * n[a];
            const double r = t.grid->GetSphereRadius(nullptr, f, c, far);
            ASSERT_GT(r, 0.0) << k.name << " facet " << f->GetId();
            EXPECT_LE(2 * r, k.wall + 4 * 0.02) << k.name;
            if (k.clear(c, n)) {
                EXPECT_NEAR(2 * r, k.wall, 4 * 0.02) << k.name << " facet " << f->GetId();
                EXPECT_NE(f->GetOppositeFacet(), nullptr);
                ++checked;
            }
        }
        EXPECT_GT(checked, 5) << k.name;
        // The caches the search wrote are all back at -1.
        for (qmtklLibFacet* f : t.facets) {
            ASSERT_EQ(f->GetRayDistance(), -1.0);
            for (int a = 0; a < 3; ++a)
                ASSERT_EQ(f->GetVertices()[a]->GetValue(), -1.0);
        }
    }
}

// The tree's sphere test is exact: a sphere is empty exactly when it stays short of the nearest
// facet that is not parallel to the reference facet.
TEST(qmtklKdTreeGrid, SphereEmptinessIsExact)
{
    for (const Mesh& mesh : {MeshHousing(60, 40, 30, 4, 0.05), MeshTube(20, 17.5, 10, 0.01)}) {
        Tree t(mesh);
        int decided = 0;
        for (const SphereProbe& p : SphereProbes(t.facets, 150)) {
            EXPECT_EQ(t.grid->IsSphereEmpty(p.facet, p.start, p.centre, p.clearance - 1e-3), 1) << decided;
            EXPECT_EQ(t.grid->IsSphereEmpty(p.facet, p.start, p.centre, p.clearance + 1e-3), 0) << decided;
            ++decided;
        }
        EXPECT_EQ(decided, 150);
        // Without a reference facet every facet counts; a sphere that is not a number is not
        // known to be empty.
        const SphereProbe p = SphereProbes(t.facets, 1)[0];
        const double onFacet = 0.0;
        EXPECT_EQ(t.grid->IsSphereEmpty(nullptr, p.start, p.start, onFacet), 0);
        EXPECT_EQ(t.grid->IsSphereEmpty(p.facet, p.start, p.centre, NAN), 0);
        const double far[3] = {1e6, 1e6, 1e6};
        EXPECT_EQ(t.grid->IsSphereEmpty(p.facet, p.start, far, 10.0), 1);
    }
}

TEST(qmtklSphereCalculation, PairsOfFacets)
{
    qmtklLibBody body(0, nullptr);
    qmtklLibFace* face = body.AddFace(1, nullptr);
    auto facet = [&](double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2,
                     double z2, int id) {
        qmtklLibFacet* f = face->AddFacet(face->AddVertex(x0, y0, z0, nullptr), face->AddVertex(x1, y1, z1, nullptr),
                                          face->AddVertex(x2, y2, z2, nullptr), id, nullptr);
        f->ComputeNormal();
        return f;
    };
    // A faces up (+z) at z = 0; B at z = 4 facing down, right above A: region 0, K = t / 2.
    qmtklLibFacet* a = facet(0, 0, 0, 3, 0, 0, 0, 3, 0, 1);
    qmtklLibFacet* b = facet(-5, -5, 4, -5, 10, 4, 10, -5, 4, 2);
    ASSERT_NEAR(a->Normal()[2], 1.0, 1e-12);
    ASSERT_NEAR(b->Normal()[2], -1.0, 1e-12);
    double r = -7;
    EXPECT_TRUE(qmtklSphereCalculation(a, b).Calculate(r));
    EXPECT_NEAR(r, 2.0, 1e-12);
    EXPECT_NEAR(b->GetRayDistance(), 2.0, 1e-12);

    // A facet lying behind A's tangent plane: no candidate touches, the pair fails.
    qmtklLibFacet* behind = facet(0, 0, -1, 0, 3, -1, 3, 0, -1, 3);
    r = -7;
    EXPECT_FALSE(qmtklSphereCalculation(a, behind).Calculate(r));
    EXPECT_EQ(r, -7);
    EXPECT_EQ(behind->GetRayDistance(), -2.0);

    // The vertex and edge rules.
    const double m[3] = {0, 0, 0}, n[3] = {0, 0, 1};
    const double p[3] = {2, 0, 2};
    EXPECT_NEAR(qmtklSphereCalculation::VertexRadius(m, n, p), 2.0, 1e-12); // |w|^2 / (2 w.n) = 8 / 4
    const double flat[3] = {5, 0, 0};
    EXPECT_EQ(qmtklSphereCalculation::VertexRadius(m, n, flat), -2.0);
    const double q0[3] = {-5, 0, 3}, q1[3] = {5, 0, 3};
    EXPECT_NEAR(qmtklSphereCalculation::EdgeRadius(m, n, q0, q1), 1.5, 1e-9); // tangent at (0, 0, 3)
    const double s0[3] = {4, 0, 3}, s1[3] = {5, 0, 3};
    // The tangent point of the line lies off this short segment: its ends decide instead.
    EXPECT_EQ(qmtklSphereCalculation::EdgeRadius(m, n, s0, s1), -2.0);
}

} // namespace

} // namespace kd_tree_grid_test
