// The uniform grid and the body's search set-up on real tessellated solids.
#include "thickness/kernel/qmtklCell.h"
#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklGridWalk.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFace.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklLibVertex.h"
#include "thickness/kernel/qmtklSession.h"
#include "thickness/kernel/qmtklUniformGrid.h"
#include "thickness/kernel/tests/KernelTestSupport.h"
#include "thickness/kernel/tests/OcctMeshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <cmath>
#include <random>

namespace uniform_grid_test {

namespace {

using namespace halvory::test;

TEST(qmtklCell, ListIsMadeOnFirstUseAndCleared)
{
    qmtklCell cell(1, 2, 3);
    EXPECT_EQ(cell.GetCount(), 0);
    EXPECT_TRUE(cell.IsEmpty());
    EXPECT_EQ(cell.GetSizeEstimate(), 0);
    EXPECT_EQ(cell.Items(), nullptr);
    qmtklLibVertex v(0, 0, 0, 0, nullptr);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(cell.Add(&v), i + 1);
    EXPECT_EQ(cell.Items()->GetCapacity(), 15); // capacity 10, step 5
    EXPECT_EQ(cell.GetAt(11), &v);
    EXPECT_EQ(cell.GetSizeEstimate(), 96);
    cell.Clear();
    EXPECT_TRUE(cell.IsEmpty());
    EXPECT_EQ(cell.GetCount(), 0);
    EXPECT_EQ(cell.GetK(), 3);
}

TEST(qmtklUniformGrid, CellSizeRule)
{
    qmtklLibBody body(0, nullptr);
    BuildMerged(body, MeshBox(10, 10, 10, 0.1));
    qmtklUniformGrid coarse(&body, 1.0);
    EXPECT_EQ(coarse.GetCountX(), 10);
    EXPECT_EQ(coarse.GetCountZ(), 10);
    EXPECT_EQ(coarse.GetCellSize(), 1.0);
    EXPECT_EQ(coarse.IsValid(), 1);
    qmtklUniformGrid fine(&body, 0.01);
    EXPECT_NEAR(fine.GetCellSize(), std::cbrt(1000.0 / 200000), 1e-12);
    EXPECT_LE(long(fine.GetCountX()) * fine.GetCountY() * fine.GetCountZ(), 200000L + 3 * 60 * 60 + 1);

    for (double size : {0.0, -1.0, double(NAN)}) {
        qmtklUniformGrid none(&body, size);
        EXPECT_EQ(none.IsValid(), 0);
        const double p[3] = {1, 1, 1};
        QMFpArray<qmtklCell*> cells;
        none.GetCellsAt(p, cells);
        EXPECT_EQ(cells.GetSize(), 0);
        double d2;
        const double d[3] = {0, 0, 1};
        EXPECT_EQ(none.FindNearestHit(p, d, nullptr, d2, nullptr), nullptr);
    }
    qmtklUniformGrid noBody(nullptr, 1.0);
    EXPECT_EQ(noBody.IsValid(), 0);
}

TEST(qmtklUniformGrid, FlatBodyIsNotValid)
{
    qmtklLibBody body(0, nullptr);
    qmtklLibFace* face = body.AddFace(1, nullptr);
    face->AddFacet(face->AddVertex(0, 0, 0, nullptr), face->AddVertex(1, 0, 0, nullptr),
                   face->AddVertex(0, 1, 0, nullptr), 1, nullptr);
    qmtklUniformGrid grid(&body, 1e-9); // a zero extent defeats the size rule: nothing allocated
    EXPECT_EQ(grid.GetCountZ(), 0);
    EXPECT_EQ(grid.IsValid(), 0);
}

TEST(qmtklUniformGrid, CellsAtAPoint)
{
    qmtklLibBody body(0, nullptr);
    BuildMerged(body, MeshBox(4, 4, 4, 0.1));
    qmtklUniformGrid grid(&body, 1.0);
    struct Case {
        double p[3];
        int cells;
    };
    const Case cases[] = {
        {{2, 2, 2}, 8},            // corner shared by eight inner cells
        {{2, 2.5, 2.5}, 2},        // on one inner plane
        {{0.5, 0.5, 0.5}, 1},
        {{-2e-5, 0.5, 0.5}, 0},    // 2e-5 outside
        {{-5e-6, 0.5, 0.5}, 1},    // 5e-6 outside: the border cell
        {{4 + 5e-6, 0.5, 0.5}, 1}, // just beyond the far border
        {{0, 0, 0}, 1},            // the grid's corner
        {{NAN, 0, 0}, 0},
    };
    for (const Case& k : cases) {
        QMFpArray<qmtklCell*> cells;
        grid.GetCellsAt(k.p, cells);
        EXPECT_EQ(cells.GetSize(), k.cells) << k.p[0] << "," << k.p[1] << "," << k.p[2];
        for (qmtklCell* c : cells) {
            EXPECT_GE(c->GetI(), 0);
            EXPECT_LT(c->GetI(), grid.GetCountX());
        }
    }
}

TEST(qmtklUniformGrid, NearestHitAgreesWithBruteForceOnRealSolids)
{
    for (const Mesh& mesh : {MeshTorus(20, 6, 0.05), MeshHousing(60, 40, 30, 2, 0.05), MeshCylinder(8, 30, 0.05)}) {
        qmtklLibBody body(0, nullptr);
        BuildMerged(body, mesh, true);
        qmtklUniformGrid grid(&body, 0.45 * body.GetMeanFacetSize());
        ASSERT_EQ(grid.IsValid(), 1);
        const std::vector<qmtklLibFacet*> facets = Facets(body);
        for (qmtklLibFacet* f : facets)
            grid.AddFacet(f);
        std::mt19937 rng(11);
        std::uniform_int_distribution<size_t> pick(0, facets.size() - 1);
        std::normal_distribution<double> gauss;
        int hits = 0;
        for (int k = 0; k < 300; ++k) {
            qmtklLibFacet* from = facets[pick(rng)];
            double o[3], d[3] = {gauss(rng), gauss(rng), gauss(rng)};
            from->GetCentroid(o);
            if (k % 2 == 0)
                from->GetNormal(d); // the thickness ray
            qmtklNormalise(d);
            double gridD2, bruteD2;
            qmtklLibFacet* a = grid.FindNearestHit(o, d, nullptr, gridD2, from);
            qmtklLibFacet* b = BruteNearest(facets, o, d, from, bruteD2);
            ASSERT_NEAR(gridD2, bruteD2, 1e-9) << "ray " << k;
            if (b && a != b) {
                // Only a tie (a hit on a shared edge) may pick another facet.
                EXPECT_NEAR(gridD2, bruteD2, 1e-12);
            }
            hits += a != nullptr;
        }
        EXPECT_GT(hits, 100);
    }
}

// Every facet is filed in exactly the cells its triangle overlaps: none of the cells around its
// box (two rings of them) that the triangle-box test accepts is missing, and no other holds it.
TEST(qmtklUniformGrid, FacetsAreFiledInEveryCellTheyOverlap)
{
    for (const Mesh& mesh : {MeshTorus(20, 6, 0.05), MeshHousing(60, 40, 30, 2, 0.05), MeshFineSlab(20, 1)}) {
        qmtklLibBody body(0, nullptr);
        BuildMerged(body, mesh, true);
        qmtklUniformGrid grid(&body, 0.45 * body.GetMeanFacetSize());
        ASSERT_EQ(grid.IsValid(), 1);
        const std::vector<qmtklLibFacet*> facets = Facets(body);
        for (qmtklLibFacet* f : facets)
            grid.AddFacet(f);
        const int counts[3] = {grid.GetCountX(), grid.GetCountY(), grid.GetCountZ()};
        const double c = grid.GetCellSize();
        size_t expectedFilings = 0;
        for (qmtklLibFacet* f : facets) {
            double box[6];
            f->GetBox(box);
            int lo[3], hi[3];
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::max(0, int(std::floor((box[a] - grid.GetOrigin()[a]) / c)) - 2);
                hi[a] = std::min(counts[a] - 1, int(std::ceil((box[a + 3] - grid.GetOrigin()[a]) / c)) + 2);
            }
            qmtklLibVertex* const* v = f->GetVertices();
            int index[3];
            for (index[0] = lo[0]; index[0] <= hi[0]; ++index[0])
                for (index[1] = lo[1]; index[1] <= hi[1]; ++index[1])
                    for (index[2] = lo[2]; index[2] <= hi[2]; ++index[2]) {
                        double cellBox[6];
                        qmtklCellBox(grid.GetOrigin(), c, index, cellBox);
                        const bool overlaps = qmtklTriangleBoxOverlap(cellBox, v[0]->Position(), v[1]->Position(),
                                                                      v[2]->Position());
                        const QMFpArray<qmtklEntity*>* items = grid.GetCell(index[0], index[1], index[2])->Items();
                        const bool filed = items && std::find(items->begin(), items->end(), f) != items->end();
                        ASSERT_EQ(filed, overlaps) << "facet " << f->GetId() << " cell " << index[0] << " "
                                                   << index[1] << " " << index[2];
                        expectedFilings += overlaps;
                    }
        }
        size_t filings = 0;
        for (int i = 0; i < counts[0]; ++i)
            for (int j = 0; j < counts[1]; ++j)
                for (int k = 0; k < counts[2]; ++k)
                    filings += size_t(grid.GetCell(i, j, k)->GetCount());
        EXPECT_EQ(filings, expectedFilings);
    }
}

// The cells' lists are made from the records when first asked for, also between additions: each
// list holds the facets whose triangle overlaps the cell, once each, in the order they were
// added, whichever queries came between the additions (a ray, cells at a point, none).
TEST(qmtklUniformGrid, CellListsKeepTheOrderTheFacetsCameIn)
{
    const Mesh mesh = MeshTorus(20, 6, 0.05);
    for (int between = 0; between < 3; ++between) {
        SCOPED_TRACE(between);
        qmtklLibBody body(0, nullptr);
        BuildMerged(body, mesh, true);
        qmtklUniformGrid grid(&body, 0.45 * body.GetMeanFacetSize());
        ASSERT_EQ(grid.IsValid(), 1);
        const std::vector<qmtklLibFacet*> facets = Facets(body);
        const size_t third = facets.size() / 3;
        for (size_t k = 0; k < facets.size(); ++k) {
            grid.AddFacet(facets[k]);
            if ((k + 1) % third != 0)
                continue;
            double o[3], d2 = 0;
            facets[k]->GetCentroid(o);
            if (between == 1)
                grid.FindNearestHit(o, facets[k]->Normal(), nullptr, d2, facets[k]);
            if (between == 2) {
                QMFpArray<qmtklCell*> cells;
                grid.GetCellsAt(o, cells);
                EXPECT_GT(cells.GetSize(), 0);
            }
        }
        grid.Finish(nullptr);
        // Each facet in order, tried against the cells around its box.
        const double c = grid.GetCellSize();
        const int counts[3] = {grid.GetCountX(), grid.GetCountY(), grid.GetCountZ()};
        std::map<std::array<int, 3>, std::vector<qmtklEntity*>> expected;
        for (qmtklLibFacet* f : facets) {
            double box[6];
            f->GetBox(box);
            int lo[3], hi[3];
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::max(0, int(std::floor((box[a] - grid.GetOrigin()[a]) / c)) - 1);
                hi[a] = std::min(counts[a] - 1, int(std::floor((box[a + 3] - grid.GetOrigin()[a]) / c)) + 1);
            }
            qmtklLibVertex* const* v = f->GetVertices();
            std::array<int, 3> index;
            for (index[0] = lo[0]; index[0] <= hi[0]; ++index[0])
                for (index[1] = lo[1]; index[1] <= hi[1]; ++index[1])
                    for (index[2] = lo[2]; index[2] <= hi[2]; ++index[2]) {
                        double cellBox[6];
                        qmtklCellBox(grid.GetOrigin(), c, index.data(), cellBox);
                        if (qmtklTriangleBoxOverlap(cellBox, v[0]->Position(), v[1]->Position(), v[2]->Position()))
                            expected[index].push_back(f);
                    }
        }
        long listed = 0;
        for (int i = 0; i < counts[0]; ++i)
            for (int j = 0; j < counts[1]; ++j)
                for (int k = 0; k < counts[2]; ++k) {
                    const QMFpArray<qmtklEntity*>* items = grid.GetCell(i, j, k)->Items();
                    const std::vector<qmtklEntity*> got =
                        items ? std::vector<qmtklEntity*>(items->begin(), items->end()) : std::vector<qmtklEntity*>();
                    const auto want = expected.find({i, j, k});
                    ASSERT_EQ(got, want == expected.end() ? std::vector<qmtklEntity*>() : want->second)
                        << "cell " << i << " " << j << " " << k;
                    listed += long(got.size());
                }
        EXPECT_GT(listed, long(facets.size()));
    }
}

// The shortcuts of the filing never contradict the full triangle-box test: random triangles
// of every size and shape, on cell faces and edges too, against the cubes of a unit grid.
TEST(qmtklSureOverlap, AgreesWithTheFullTestWheneverItDecides)
{
    std::mt19937 random(84);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    struct Shape {
        double size;     // of the triangle against the unit cells
        bool onGridFace; // all three corners on the plane z = 2
        bool needle;
        double snap;     // > 0: corners on grid lines, this far off them (sides along and just
                         // beside the cells' faces and edges)
        double shift;    // everything moved by this along x and y (rounding at large coordinates)
    } shapes[] = {{0.3, false, false, 0, 0},   {1.5, false, false, 0, 0},   {6.0, false, false, 0, 0},
                  {6.0, true, false, 0, 0},    {3.0, true, true, 0, 0},     {0.8, false, true, 0, 0},
                  {3.0, false, false, 1e-9, 0}, {3.0, false, false, 1e-7, 0}, {3.0, false, false, 1e-5, 0},
                  {3.0, false, false, 1e-12, 0}, {2.0, false, false, 0, 1e5}, {3.0, false, false, 1e-7, 1e5}};
    int decided = 0, checked = 0;
    for (const Shape& shape : shapes)
        for (int n = 0; n < 300; ++n) {
            double p[3][3];
            for (auto& corner : p)
                for (double& x : corner) {
                    x = 2.0 + shape.size * (unit(random) - 0.5);
                    if (shape.snap > 0)
                        x = std::round(x) + (n % 3 == 0 ? 0.0 : shape.snap * (unit(random) < 0.5 ? -1 : 1));
                }
            if (shape.needle)
                for (int a = 0; a < 3; ++a)
                    p[2][a] = p[0][a] + (0.5 + 1e-4 * unit(random)) * (p[1][a] - p[0][a]);
            if (shape.onGridFace)
                for (auto& corner : p)
                    corner[2] = 2.0;
            for (auto& corner : p)
                corner[0] += shape.shift, corner[1] += shape.shift;
            qmtklSureOverlap surely;
            if (!surely.Set(p[0], p[1], p[2]))
                continue;
            surely.SetBoxScale(12.0 + shape.shift);
            for (int i = -3; i <= 6; ++i)
                for (int j = -3; j <= 6; ++j)
                    for (int k = 0; k <= 3; ++k) {
                        const double x = i + shape.shift, y = j + shape.shift;
                        const double centre[3] = {x + 0.5, y + 0.5, k + 0.5};
                        const double box[6] = {x, y, k + 0.0, x + 1.0, y + 1.0, k + 1.0};
                        const int sure = surely.Classify(centre, 0.5);
                        ++checked;
                        if (sure < 0)
                            continue;
                        ++decided;
                        ASSERT_EQ(sure, qmtklTriangleBoxOverlap(box, p[0], p[1], p[2]))
                            << "size " << shape.size << " cell " << i << " " << j << " " << k;
                    }
        }
    // Most boxes are decided without the full test.
    EXPECT_GT(decided, checked / 2);
}

// The planes the grid records when facets are added give exactly the hits that reading each
// facet and its vertices gives, on every facet's thickness ray and on random rays; on cells of
// the run's size and on coarse cells that hold dozens of facets each, where the records' parts
// of the cell pass most of them over.
TEST(qmtklUniformGrid, PlaneRecordsGiveTheSameHits)
{
    for (const Mesh& mesh : {MeshTorus(20, 6, 0.02), MeshHollowSphere(25, 22, 0.05), MeshFineSlab(30, 2)})
        for (const double cellFactor : {0.45, 6.0}) {
            qmtklLibBody body(0, nullptr);
            BuildMerged(body, mesh, true);
            qmtklUniformGrid grid(&body, cellFactor * body.GetMeanFacetSize());
            const std::vector<qmtklLibFacet*> facets = Facets(body);
            for (qmtklLibFacet* f : facets)
                grid.AddFacet(f);
            if (cellFactor > 1) {
                int crowded = 0;
                for (int i = 0; i < grid.GetCountX(); ++i)
                    for (int j = 0; j < grid.GetCountY(); ++j)
                        for (int k = 0; k < grid.GetCountZ(); ++k)
                            crowded += grid.GetCell(i, j, k)->GetCount() > 30;
                ASSERT_GT(crowded, 10);
            }
            std::mt19937 rng(17);
            std::normal_distribution<double> gauss;
            int hits = 0;
            for (size_t k = 0; k < facets.size(); ++k) {
                double o[3], d[3] = {gauss(rng), gauss(rng), gauss(rng)};
                facets[k]->GetCentroid(o);
                if (k % 3 != 0)
                    facets[k]->GetNormal(d);
                qmtklNormalise(d);
                double withRecords = 0, withoutRecords = 0;
                grid.SetPlaneRecords(true);
                qmtklLibFacet* a = grid.FindNearestHit(o, d, nullptr, withRecords, facets[k]);
                grid.SetPlaneRecords(false);
                qmtklLibFacet* b = grid.FindNearestHit(o, d, nullptr, withoutRecords, facets[k]);
                ASSERT_EQ(a, b) << "ray " << k;
                ASSERT_EQ(withRecords, withoutRecords) << "ray " << k;
                hits += a != nullptr;
            }
            EXPECT_GT(hits, int(facets.size() / 2));
        }
}

TEST(qmtklUniformGrid, RayAlongACellFaceAndDegenerateRays)
{
    qmtklLibBody body(0, nullptr);
    BuildMerged(body, MeshBox(4, 4, 4, 0.1), true);
    qmtklUniformGrid grid(&body, 1.0);
    for (qmtklLibFacet* f : Facets(body))
        grid.AddFacet(f);
    // Along the plane x = 2 (a cell face) from the bottom to the top face.
    const double o[3] = {2, 2.3, 1e-3}, up[3] = {0, 0, 1};
    double d2 = 0;
    qmtklLibFacet* hit = grid.FindNearestHit(o, up, nullptr, d2, nullptr);
    ASSERT_NE(hit, nullptr);
    EXPECT_NEAR(std::sqrt(d2), 4 - 1e-3, 1e-9);
    const double zero[3] = {0, 0, 0};
    EXPECT_EQ(grid.FindNearestHit(o, zero, nullptr, d2, nullptr), nullptr);
    EXPECT_EQ(d2, 1e9);
    // From outside the grid, pointing away.
    const double away[3] = {10, 10, 10};
    EXPECT_EQ(grid.FindNearestHit(away, up, nullptr, d2, nullptr), nullptr);
}

TEST(qmtklUniformGrid, SphereEmptinessMatchesTheDistanceToTheSurface)
{
    qmtklLibBody body(0, nullptr);
    BuildMerged(body, MeshHousing(60, 40, 30, 4, 0.05), true);
    qmtklUniformGrid grid(&body, 1.1 * body.GetMeanFacetSize());
    const std::vector<qmtklLibFacet*> facets = Facets(body);
    for (qmtklLibFacet* f : facets)
        grid.AddFacet(f);
    int decided = 0;
    for (const SphereProbe& p : SphereProbes(facets, 120)) {
        // A smaller sphere is empty (the triangle test is exact); one that reaches well
        // past the nearest wall is found touching it (the rings sample the sphere's surface
        // at half a cell, so a wall it cuts deeply is always met).
        EXPECT_EQ(grid.IsSphereEmpty(p.facet, p.start, p.centre, p.clearance * 0.9), 1) << decided;
        EXPECT_EQ(grid.IsSphereEmpty(p.facet, p.start, p.centre, p.clearance * 1.3 + grid.GetCellSize()), 0)
            << decided;
        ++decided;
    }
    EXPECT_EQ(decided, 120);
    // Radius 0 at a point inside the material: empty, and the query ends.
    const double inside[3] = {2, 20, 15};
    EXPECT_EQ(grid.IsSphereEmpty(facets[0], inside, inside, 0.0), 1);
    EXPECT_EQ(grid.IsSphereEmpty(facets[0], inside, inside, NAN), 0);
    // Every visit mark is back to 0.
    for (int i = 0; i < grid.GetCountX(); ++i)
        for (int j = 0; j < grid.GetCountY(); ++j)
            for (int k = 0; k < grid.GetCountZ(); ++k)
                ASSERT_EQ(grid.GetCell(i, j, k)->GetMark(), 0);
}

TEST(qmtklLibBody, SearchSetUpReusesDropsAndCancels)
{
    qmtklLibBody body(0, nullptr);
    BuildMerged(body, MeshBox(20, 10, 5, 0.1), true);
    EXPECT_EQ(body.IsGridValid(), 0);
    double o[3] = {1, 1, 1}, d[3] = {0, 0, 2}, hit[3];
    EXPECT_EQ(body.CastRay(o, d, hit), 0); // no current grid
    double r = 5;
    EXPECT_EQ(body.FindFacetNear(o, r), nullptr);

    static int reports1;
    reports1 = 0;
    auto count = [](int stage, int) -> long {
        reports1 += stage == 1;
        return 1;
    };
    int cancel = 0;
    body.SetUp(1.0, qmtkl1RayThicknessOfFacet, count, &cancel);
    EXPECT_EQ(body.IsGridValid(), 1);
    EXPECT_EQ(body.GetGridCount(), 1);
    EXPECT_EQ(reports1, body.GetFacetCount());
    body.SetUp(1.0, qmtkl5RayThicknessOfFacet, count, &cancel); // same kind: reused, not refilled
    EXPECT_EQ(reports1, body.GetFacetCount());
    EXPECT_EQ(body.GetGridCount(), 1);
    EXPECT_EQ(body.CastRay(o, d, hit), 0); // the uniform grid has no farthest hit
    EXPECT_EQ(d[2], 1.0);                  // normalised in place

    // Any other method gets the k-d tree grid, a second registered grid.
    reports1 = 0;
    body.SetUp(1.0, nullptr, count, &cancel);
    EXPECT_EQ(body.IsGridValid(), 1);
    EXPECT_EQ(body.GetGridCount(), 2);
    EXPECT_EQ(body.GetCurrentGrid()->GetKind(), 2);
    EXPECT_EQ(reports1, body.GetFacetCount());
    EXPECT_EQ(body.CastRay(o, d, hit), 1); // the k-d tree grid answers the farthest hit
    EXPECT_NEAR(hit[2], 5.0, 1e-9);

    for (int kind : {2, 0}) {
        body.SelectGrid(1.0, kind);
        body.DropCurrentGrid();
        EXPECT_EQ(body.GetCurrentGrid(), nullptr);
    }
    EXPECT_EQ(body.GetGridCount(), 0);

    auto stop = [](int stage, int) -> long { return stage == 1 ? 0 : 1; };
    cancel = 0;
    body.SetUp(1.0, qmtkl1RayThicknessOfFacet, stop, &cancel);
    EXPECT_EQ(cancel, 1);
    EXPECT_EQ(body.GetGridCount(), 0); // the half-built grid is gone
    EXPECT_EQ(body.IsGridValid(), 0);

    body.BuildRayGrid();
    ASSERT_NE(body.GetCurrentGrid(), nullptr);
    EXPECT_EQ(body.GetCurrentGrid()->GetKind(), 2);
    qmtklGrid* rayGrid = body.GetCurrentGrid();
    body.BuildRayGrid(); // exists: reused
    EXPECT_EQ(body.GetCurrentGrid(), rayGrid);
    EXPECT_EQ(body.GetGridCount(), 1);
}

TEST(qmtklLibBody, NeighbourGridCollectsFacetsAtAPoint)
{
    qmtklLibBody body(0, nullptr);
    BuildMerged(body, MeshBox(20, 10, 5, 0.1), true);
    QMFpArray<qmtklLibFacet*> out;
    const double corner[3] = {0, 0, 0};
    body.CollectFacetsAt(corner, out); // no neighbour grid yet: nothing
    EXPECT_EQ(out.GetSize(), 0);
    body.BuildNeighbourGrid();
    body.BuildNeighbourGrid(); // built once
    body.CollectFacetsAt(corner, out);
    ASSERT_GT(out.GetSize(), 0);
    // Every facet that has the corner as a vertex is among them.
    for (qmtklLibFacet* f : Facets(body))
        for (int k = 0; k < 3; ++k)
            if (qmtklDistanceSquared(f->GetVertices()[k]->Position(), corner) == 0) {
                bool found = false;
                for (qmtklLibFacet* g : out)
                    found |= g == f;
                EXPECT_TRUE(found);
            }
}

} // namespace

} // namespace uniform_grid_test
