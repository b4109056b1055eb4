// The two-level grid and its cells on real tessellated solids: the same rays give the same
// answers as the uniform grid and as a brute-force search.
#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklGrid.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFace.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklLibVertex.h"
#include "thickness/kernel/qmtklTwoLevelGrid.h"
#include "thickness/kernel/qmtklUniformGrid.h"
#include "thickness/kernel/tests/KernelTestSupport.h"
#include "thickness/kernel/tests/OcctMeshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

namespace two_level_grid_test {

namespace {

using namespace halvory::test;

void Fill(qmtklGrid& grid, const std::vector<qmtklLibFacet*>& facets)
{
    for (qmtklLibFacet* f : facets)
        grid.AddFacet(f);
    grid.Finish(nullptr);
}

TEST(qmtklTwoLevelCell, SubdividesAtTheThresholdAndHandsOverItsFacets)
{
    qmtklLibBody body(0, nullptr);
    BuildMerged(body, MeshBox(4, 4, 4, 0.1));
    qmtklTwoLevelGrid owner(&body, 1.0);
    const std::vector<qmtklLibFacet*> facets = Facets(body);
    const double box[6] = {0, 0, 0, 4, 4, 4};

    qmtklTwoLevelCell fresh(0, 0, 0, &owner);
    EXPECT_EQ(fresh.GetCount(), 0);
    EXPECT_TRUE(fresh.IsEmpty());
    EXPECT_FALSE(fresh.HasNestedGrid());
    EXPECT_EQ(fresh.GetOwnerGrid(), &owner);
    EXPECT_FALSE(fresh.Subdivide(&owner, 1, box, 1.0)); // below the threshold: nothing changes

    struct Case {
        int facets;
        int threshold;
        bool subdivides;
    };
    const Case cases[] = {{3, 3, true}, {2, 3, false}, {1, 1, true}, {12, 5, true}};
    for (const Case& c : cases) {
        qmtklTwoLevelCell cell(1, 2, 3, &owner);
        for (int i = 0; i < c.facets; ++i)
            cell.Add(facets[size_t(i)]);
        EXPECT_EQ(cell.Subdivide(&owner, c.threshold, box, 1.0), c.subdivides) << c.facets << "/" << c.threshold;
        EXPECT_EQ(cell.HasNestedGrid(), c.subdivides);
        if (!c.subdivides) {
            EXPECT_EQ(cell.GetCount(), c.facets);
            continue;
        }
        EXPECT_EQ(cell.GetCount(), 0);
        EXPECT_TRUE(cell.IsEmpty());
        qmtklTwoLevelGrid* nested = cell.GetNestedGrid();
        EXPECT_EQ(nested->GetLevel(), 1);
        EXPECT_EQ(nested->GetParent(), &owner);
        EXPECT_EQ(nested->GetCountX(), 4);
        // Every former facet is filed somewhere in the nested grid.
        std::set<qmtklEntity*> seen;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 4; ++k) {
                    qmtklCell* sub = nested->GetCell(i, j, k);
                    for (int e = 0; e < sub->GetCount(); ++e)
                        seen.insert(sub->GetAt(e));
                }
        EXPECT_EQ(seen.size(), size_t(c.facets));
        EXPECT_FALSE(cell.Subdivide(&owner, c.threshold, box, 1.0)); // at most once
    }
}

TEST(qmtklTwoLevelGrid, SizesFromVolumeAreaAndTheCellBudgets)
{
    qmtklLibBody body(0, nullptr);
    BuildMerged(body, MeshBox(40, 30, 20, 0.1));
    const double volume = 40.0 * 30 * 20, area = body.GetTotalArea();
    ASSERT_NEAR(area, 2 * (40.0 * 30 + 30 * 20 + 20 * 40), 1e-6);

    // Fineness 2: h = (3 V f^3 / S)^(1/4), well inside the top budget.
    qmtklTwoLevelGrid coarse(&body, 2.0);
    const double h = std::pow(3 * volume * 8 / area, 0.25);
    EXPECT_NEAR(coarse.GetCellSize(), h, 1e-12);
    EXPECT_EQ(coarse.GetCountX(), int(std::ceil(40 / h)));
    EXPECT_EQ(coarse.GetKind(), 1);
    EXPECT_EQ(coarse.IsValid(), 1);

    // A fineness so small that the estimate exceeds 50000 top cells: the volume in whole
    // units divided by 50000 in whole numbers (480000 / 50000 = 9); below 50000 units of
    // volume that rule would give a zero size, so the division is done in real numbers.
    qmtklLibBody big(1, nullptr);
    BuildMerged(big, MeshBox(100, 80, 60, 0.5));
    qmtklTwoLevelGrid capped(&big, 1e-4);
    EXPECT_NEAR(capped.GetCellSize(), std::cbrt(9.0), 1e-12);
    EXPECT_LE(long(capped.GetCountX()) * capped.GetCountY() * capped.GetCountZ(), 50000L + 3 * 50 * 40);
    qmtklTwoLevelGrid small(&body, 1e-4);
    EXPECT_NEAR(small.GetCellSize(), std::cbrt(24000.0 / 50000), 1e-12);

    // Finish: the second level is held at 150000 cells by raising the fineness.
    const std::vector<qmtklLibFacet*> facets = Facets(body);
    Fill(coarse, facets);
    long crowded = 0;
    for (int i = 0; i < coarse.GetCountX(); ++i)
        for (int j = 0; j < coarse.GetCountY(); ++j)
            for (int k = 0; k < coarse.GetCountZ(); ++k) {
                qmtklTwoLevelCell* cell = coarse.GetCell(i, j, k);
                EXPECT_EQ(cell->GetCount(), 0); // facets live in the second level only
                crowded += cell->HasNestedGrid();
            }
    EXPECT_GT(crowded, 0);
    EXPECT_EQ(coarse.GetFineness(), 2.0); // well inside the second budget: unchanged

    qmtklTwoLevelGrid fine(&body, 0.01);
    Fill(fine, facets);
    EXPECT_EQ(fine.GetSecondLevelCount(), 150000);
    EXPECT_GT(fine.GetFineness(), 0.01);
    long total = 0;
    for (int i = 0; i < fine.GetCountX(); ++i)
        for (int j = 0; j < fine.GetCountY(); ++j)
            for (int k = 0; k < fine.GetCountZ(); ++k)
                if (qmtklTwoLevelGrid* nested = fine.GetCell(i, j, k)->GetNestedGrid())
                    total += long(nested->GetCountX()) * nested->GetCountY() * nested->GetCountZ();
    // ceil per axis can add a layer of cells to each second-level grid.
    EXPECT_LT(total, 4 * 150000);

    // Degenerate requests leave an empty grid that is not valid and answers nothing.
    qmtklLibBody flat(1, nullptr);
    qmtklLibFace* face = flat.AddFace(1, nullptr);
    face->AddFacet(face->AddVertex(0, 0, 0, nullptr), face->AddVertex(1, 0, 0, nullptr),
                   face->AddVertex(0, 1, 0, nullptr), 1, nullptr);
    qmtklTwoLevelGrid none[] = {{&body, 0.0}, {&body, -1.0}, {&body, NAN}, {nullptr, 1.0}, {&flat, 1.0}};
    for (qmtklTwoLevelGrid& g : none) {
        EXPECT_EQ(g.IsValid(), 0);
        g.Finish(nullptr);
        const double p[3] = {1, 1, 1}, d[3] = {0, 0, 1};
        double d2 = 0;
        EXPECT_EQ(g.FindNearestHit(p, d, nullptr, d2, nullptr), nullptr);
        EXPECT_EQ(d2, 1e9);
        QMFpArray<qmtklCell*> cells;
        g.GetCellsAt(p, cells);
        EXPECT_EQ(cells.GetSize(), 0);
    }
}

TEST(qmtklTwoLevelGrid, CellsAtAPointComeFromTheSecondLevel)
{
    qmtklLibBody body(0, nullptr);
    BuildMerged(body, MeshBox(10, 10, 10, 0.1));
    qmtklTwoLevelGrid grid(&body, 1.0);
    Fill(grid, Facets(body));
    struct Case {
        double p[3];
        bool outside;
    };
    const Case cases[] = {{{0.3, 0.3, 0.01}, false}, {{5, 5, 0}, false}, {{9.99, 5, 5}, false},
                          {{5, 5, 5}, false},        {{-1, 5, 5}, true}};
    for (const Case& c : cases) {
        QMFpArray<qmtklCell*> top, cells;
        grid.GetCellsAt(c.p, cells);
        if (c.outside) {
            EXPECT_EQ(cells.GetSize(), 0);
            continue;
        }
        ASSERT_GT(cells.GetSize(), 0);
        for (qmtklCell* cell : cells) {
            auto* two = static_cast<qmtklTwoLevelCell*>(cell);
            // A subdivided top cell is never handed out itself.
            EXPECT_FALSE(two->HasNestedGrid());
            if (two->GetOwnerGrid() != &grid) {
                EXPECT_EQ(two->GetOwnerGrid()->GetLevel(), 1);
            }
        }
    }
    // A point on the surface lies in a filled, hence subdivided, top cell.
    QMFpArray<qmtklCell*> cells;
    const double onFace[3] = {0.3, 0.3, 0.0};
    grid.GetCellsAt(onFace, cells);
    for (qmtklCell* cell : cells)
        EXPECT_NE(static_cast<qmtklTwoLevelCell*>(cell)->GetOwnerGrid(), &grid);
}

// The same rays through the two-level grid, the uniform grid and a brute-force search.
TEST(qmtklTwoLevelGrid, NearestHitEqualsTheUniformGridAndBruteForce)
{
    for (const Mesh& mesh : {MeshTorus(20, 6, 0.05), MeshHousing(60, 40, 30, 2, 0.05), MeshCylinder(8, 30, 0.05),
                             MeshHollowSphere(25, 22, 0.05)}) {
        qmtklLibBody body(0, nullptr);
        BuildMerged(body, mesh, true);
        const std::vector<qmtklLibFacet*> facets = Facets(body);
        for (double fineness : {0.5 * body.GetMeanFacetSize(), 2.0 * body.GetMeanFacetSize()}) {
            qmtklTwoLevelGrid two(&body, fineness);
            ASSERT_EQ(two.IsValid(), 1);
            Fill(two, facets);
            qmtklUniformGrid uniform(&body, 0.45 * body.GetMeanFacetSize());
            Fill(uniform, facets);
            std::mt19937 rng(23);
            std::uniform_int_distribution<size_t> pick(0, facets.size() - 1);
            std::normal_distribution<double> gauss;
            int hits = 0, sameRule = 0;
            const int rays = 400;
            for (int k = 0; k < rays; ++k) {
                qmtklLibFacet* from = facets[pick(rng)];
                double o[3], d[3] = {gauss(rng), gauss(rng), gauss(rng)};
                from->GetCentroid(o);
                if (k % 2 == 0)
                    from->GetNormal(d);
                if (k % 10 == 1)
                    d[1] = d[2] = 0; // along an axis: the ray runs in cell planes
                qmtklNormalise(d);
                double twoD2, uniformD2, bruteByNormal, bruteByAngles;
                qmtklLibFacet* a = two.FindNearestHit(o, d, nullptr, twoD2, from);
                uniform.FindNearestHit(o, d, nullptr, uniformD2, from);
                BruteNearest(facets, o, d, from, bruteByNormal, true);
                BruteNearest(facets, o, d, from, bruteByAngles, false);
                ASSERT_NEAR(twoD2, bruteByNormal, 1e-9) << "ray " << k;
                ASSERT_NEAR(uniformD2, bruteByAngles, 1e-9) << "ray " << k;
                // The grids differ only in their point-in-triangle test, which decides hits
                // that graze a facet edge; where both tests agree, so do the grids.
                if (std::fabs(bruteByNormal - bruteByAngles) < 1e-9) {
                    ASSERT_NEAR(twoD2, uniformD2, 1e-9) << "ray " << k;
                    ++sameRule;
                }
                hits += a != nullptr;
            }
            EXPECT_GT(hits, rays / 3);
            EXPECT_GT(sameRule, rays * 9 / 10);
        }
    }
}

TEST(qmtklTwoLevelGrid, SphereEmptinessMatchesTheDistanceToTheSurface)
{
    qmtklLibBody body(0, nullptr);
    BuildMerged(body, MeshHousing(60, 40, 30, 4, 0.05), true);
    const std::vector<qmtklLibFacet*> facets = Facets(body);
    qmtklTwoLevelGrid grid(&body, 0.5 * body.GetMeanFacetSize());
    Fill(grid, facets);
    int k = 0;
    for (const SphereProbe& p : SphereProbes(facets, 80)) {
        EXPECT_EQ(grid.IsSphereEmpty(p.facet, p.start, p.centre, p.clearance * 0.9), 1) << k;
        EXPECT_EQ(grid.IsSphereEmpty(p.facet, p.start, p.centre, p.clearance * 1.3 + grid.GetFineness()), 0) << k;
        ++k;
    }
}

TEST(qmtklTwoLevelGrid, FactoryAndBodySelectTheKind)
{
    qmtklLibBody body(0, nullptr);
    BuildMerged(body, MeshCylinder(8, 30, 0.1), true);
    qmtklGrid* grid = qmtklCreateGrid(&body, body.GetMeanFacetSize(), 1);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetKind(), 1);
    qmtklDeleteGrid(grid);
    EXPECT_EQ(grid, nullptr);
    EXPECT_EQ(body.SelectGrid(body.GetMeanFacetSize(), 1), 0);
    EXPECT_EQ(body.GetCurrentGrid()->GetKind(), 1);
    EXPECT_EQ(body.SelectGrid(body.GetMeanFacetSize(), 1), 1);
    // The two-level grid cannot cut sections.
    const double p[3] = {0, 0, 15};
    double n[3] = {0, 0, 2};
    EXPECT_EQ(body.Section(p, n), -1);
    EXPECT_EQ(body.GetSectionFaceCount(), 0);
}

} // namespace

} // namespace two_level_grid_test
