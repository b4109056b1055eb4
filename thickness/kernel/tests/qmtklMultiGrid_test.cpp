// The multi grid: its members, the member a sphere test runs on, and its sphere radius against
// the uniform grid's on OCCT solids with known walls.
#include "thickness/kernel/qmtklGrid.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklMultiGrid.h"
#include "thickness/kernel/qmtklParameters.h"
#include "thickness/kernel/qmtklUniformGrid.h"
#include "thickness/kernel/tests/KernelTestSupport.h"
#include "thickness/kernel/tests/OcctMeshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace multi_grid_test {

namespace {

using namespace halvory::test;

std::vector<double> MemberSizes(const qmtklMultiGrid& grid)
{
    std::vector<double> sizes;
    for (int i = 0; i < grid.GetMemberCount(); ++i)
        sizes.push_back(grid.GetMember(i)->GetCellSize());
    return sizes;
}

TEST(qmtklMultiGrid, MembersGrowUntilTheyCoverTheBody)
{
    struct Case {
        const char* name;
        double dx, dy, dz;
        double size;
        std::vector<double> cells; // the members' cell sizes, finest first
    };
    // A member's cells are capped at 200000 (size cbrt(volume / 200000)): for the 100 x 10 x 2
    // body that is cbrt(0.01).
    const double capped = std::cbrt(100.0 * 10 * 2 / 200000);
    const Case cases[] = {
        {"extent 100", 100, 10, 2, 1.0, {1, 2, 8, 64, 1024}},
        {"extent 8", 8, 4, 2, 1.0, {1, 2, 8}},
        {"capped", 100, 10, 2, 0.1, {capped, capped, 0.8, 6.4, 102.4}},
        {"extent not above the size", 8, 4, 2, 10.0, {}},
        {"size 0", 8, 4, 2, 0.0, {}},
        {"size below 0", 8, 4, 2, -1.0, {}},
    };
    for (const Case& k : cases) {
        qmtklLibBody body(0, nullptr);
        BuildMerged(body, MeshBox(k.dx, k.dy, k.dz, 0.5), true);
        qmtklMultiGrid grid(&body, k.size);
        const std::vector<double> sizes = MemberSizes(grid);
        ASSERT_EQ(sizes.size(), k.cells.size()) << k.name;
        for (size_t i = 0; i < sizes.size(); ++i)
            EXPECT_NEAR(sizes[i], k.cells[i], 1e-9 * k.cells[i]) << k.name << " member " << i;
        EXPECT_EQ(grid.GetKind(), 3);
        EXPECT_EQ(grid.IsValid(), 1) << k.name;
    }
    qmtklMultiGrid none(nullptr, 1.0);
    EXPECT_EQ(none.GetMemberCount(), 0);
    EXPECT_EQ(none.IsValid(), 1);
}

TEST(qmtklMultiGrid, TheFactoryMakesIt)
{
    qmtklLibBody body(0, nullptr);
    BuildMerged(body, MeshBox(20, 10, 5, 0.5), true);
    qmtklGrid* grid = qmtklCreateGrid(&body, 1.0, 3);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetKind(), 3);
    EXPECT_EQ(static_cast<qmtklMultiGrid*>(grid)->GetMemberCount(), 4); // 1, 2, 8, 64
    qmtklDeleteGrid(grid);
    EXPECT_EQ(grid, nullptr);
}

TEST(qmtklMultiGrid, MemberForARadius)
{
    qmtklLibBody body(0, nullptr);
    BuildMerged(body, MeshBox(20, 10, 5, 0.5), true);
    qmtklMultiGrid grid(&body, 1.0);
    ASSERT_EQ(MemberSizes(grid), (std::vector<double>{1, 2, 8, 64}));
    struct Case {
        double radius;
        int member;
    };
    const Case cases[] = {
        {10, 1},   // scores 5, 0, 3.75, 4.84
        {5, 0},    // five cells of 1: score 0
        {40, 2},   // five cells of 8
        {0, 0},    // every score 5: the first keeps the choice
        {7.5, 1},  // scores 2.5, 1.25, 4.06, 4.88
        {1e6, 3},  // far beyond: the coarsest
        {NAN, -1}, // scores nowhere
    };
    for (const Case& k : cases)
        EXPECT_EQ(grid.ChooseMember(k.radius), k.member) << k.radius;
}

TEST(qmtklMultiGrid, WithoutMembersNothingIsHitAndEverySphereIsEmpty)
{
    qmtklLibBody body(0, nullptr);
    BuildMerged(body, MeshBox(8, 4, 2, 0.5), true);
    qmtklMultiGrid grid(&body, 10.0);
    ASSERT_EQ(grid.GetMemberCount(), 0);
    const std::vector<qmtklLibFacet*> facets = Facets(body);
    for (qmtklLibFacet* f : facets)
        grid.AddFacet(f);
    grid.Finish(nullptr);
    const double o[3] = {4, 2, 1}, d[3] = {0, 0, 1};
    double d2 = 0;
    EXPECT_EQ(grid.FindNearestHit(o, d, nullptr, d2, nullptr), nullptr);
    EXPECT_EQ(d2, 1e9);
    EXPECT_EQ(grid.IsSphereEmpty(facets[0], o, o, 100.0), 1);
}

// Ray queries go to the finest member and agree with brute force.
TEST(qmtklMultiGrid, RaysAgreeWithBruteForce)
{
    qmtklLibBody body(0, nullptr);
    BuildMerged(body, MeshHousing(60, 40, 30, 4, 0.05), true);
    const std::vector<qmtklLibFacet*> facets = Facets(body);
    qmtklMultiGrid grid(&body, 1.1 * body.GetMeanFacetSize());
    ASSERT_GT(grid.GetMemberCount(), 1);
    for (qmtklLibFacet* f : facets)
        grid.AddFacet(f);
    for (size_t i = 0; i < facets.size(); i += 7) {
        double o[3], n[3];
        facets[i]->GetCentroid(o);
        facets[i]->GetNormal(n);
        double expected = 0, got = 0;
        qmtklLibFacet* brute = BruteNearest(facets, o, n, facets[i], expected);
        qmtklLibFacet* hit = grid.FindNearestHit(o, n, nullptr, got, facets[i]);
        ASSERT_EQ(hit, brute) << i;
        EXPECT_EQ(got, expected) << i;
    }
    // A radius that is not a number scores on no member and is not known to be empty.
    double c[3];
    facets[0]->GetCentroid(c);
    EXPECT_EQ(grid.IsSphereEmpty(facets[0], c, c, NAN), 0);
}

struct Wall {
    const char* name;
    Mesh (*make)();
    double wall;
    bool (*clear)(const double c[3], const double n[3]);
};

const Wall kWalls[] = {
    {"plate", [] { return MeshFineSlab(30, 3); }, 3.0,
     [](const double c[3], const double n[3]) {
         return std::fabs(n[2]) > 0.999 && c[0] > 3 && c[0] < 27 && c[1] > 3 && c[1] < 27;
     }},
    {"tube", [] { return MeshTube(20, 17.5, 10, 0.01); }, 2.5,
     [](const double c[3], const double n[3]) { return std::fabs(n[2]) < 1e-3 && c[2] > 3 && c[2] < 7; }},
};

// The bisection of the sphere radius on the multi grid (which changes member as the radius
// shrinks) finds the walls the uniform grid finds.
TEST(qmtklMultiGrid, SphereRadiusAgreesWithTheUniformGrid)
{
    qmtklParameters params;
    qmtklInitParameters(&params);
    for (const Wall& w : kWalls) {
        qmtklLibBody body(0, nullptr);
        BuildMerged(body, w.make(), true);
        const std::vector<qmtklLibFacet*> facets = Facets(body);
        const double size = 1.1 * body.GetMeanFacetSize();
        qmtklMultiGrid multi(&body, size);
        qmtklUniformGrid uniform(&body, size);
        ASSERT_GT(multi.GetMemberCount(), 1) << w.name;
        for (qmtklLibFacet* f : facets) {
            multi.AddFacet(f);
            uniform.AddFacet(f);
        }
        int checked = 0;
        for (size_t i = 0; i < facets.size() && checked < 60; ++i) {
            qmtklLibFacet* f = facets[i];
            double c[3], n[3];
            f->GetCentroid(c);
            f->GetNormal(n);
            if (!w.clear(c, n))
                continue;
            ++checked;
            // From the facet to twice the wall beyond it: the bisection has to come back.
            double endMulti[3], endUniform[3];
            for (int a = 0; a < 3; ++a)
                endMulti[a] = endUniform[a] = c[a] + 2 * w.wall * n[a];
            const double rMulti = multi.GetSphereRadius(&params, f, c, endMulti);
            const double rUniform = uniform.GetSphereRadius(&params, f, c, endUniform);
            EXPECT_NEAR(rMulti, rUniform, 2 * params.tolerance) << w.name << " facet " << f->GetId();
            EXPECT_NEAR(rMulti, w.wall / 2, 2 * params.tolerance + 0.02) << w.name << " facet " << f->GetId();
        }
        EXPECT_EQ(checked, 60) << w.name;
    }
}

} // namespace

} // namespace multi_grid_test
