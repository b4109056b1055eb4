// The planar grid of a section: its layout from a rectangle, where points and edges land,
// what a rectangle collects, the rectangle-edge test, and grids on rectangles without area.
#include "thickness/kernel/qmtkl2DGrid.h"
#include "thickness/kernel/tests/TextFiles.h"
#include "thickness/kernel/qmtklConcavePointOrEdge.h"
#include "thickness/kernel/qmtklEdge.h"
#include "thickness/kernel/qmtklLoop.h"
#include "thickness/kernel/qmtklRectangle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace grid_2d_test {

namespace {

qmtklRectangle Rect(double x0, double y0, double x1, double y1)
{
    return qmtklRectangle(qmtklPoint(x0, y0, 0), qmtklPoint(x1, y1, 0));
}

struct LayoutCase {
    double x0, y0, w, h;
    double cell;
    int nx, ny;
};

TEST(qmtkl2DGrid, LayoutFromTheRectangle)
{
    const LayoutCase cases[] = {
        {0, 0, 10, 5, 0.5, 20, 10},     // the width is already 20 cells
        {0, 0, 5, 12.25, 0.5, 10, 25},  // the height is rounded up to 25 cells
        {0, 0, 4, 1, 0.1, 40, 10},      // keeps its width
        {0, 0, 4.05, 1, 0.1, 41, 10},   // widened to 41 cells
        {-3, 7, 2, 2, 0.2, 10, 10},     // a square away from the origin
    };
    for (const LayoutCase& c : cases) {
        const qmtklRectangle r = Rect(c.x0, c.y0, c.x0 + c.w, c.y0 + c.h);
        double cell = 0;
        qmtklRectangle fitted;
        qmtkl2DGrid::FitRectangle(r, cell, fitted);
        EXPECT_DOUBLE_EQ(cell, c.cell) << c.w << "x" << c.h;
        EXPECT_EQ(fitted.XMin(), c.x0);
        EXPECT_EQ(fitted.YMin(), c.y0);
        const qmtkl2DGrid grid(r);
        EXPECT_EQ(grid.GetNx(), c.nx) << c.w << "x" << c.h;
        EXPECT_EQ(grid.GetNy(), c.ny) << c.w << "x" << c.h;
        EXPECT_EQ(grid.GetOrigin().x, c.x0);
        // Cell (i, j) spans its square of the grid.
        const qmtkl2DCell* last = grid.GetCell(c.nx - 1, c.ny - 1);
        ASSERT_NE(last, nullptr);
        EXPECT_NEAR(last->rectangle.XMin(), c.x0 + (c.nx - 1) * c.cell, 1e-12);
        EXPECT_NEAR(last->rectangle.YMax(), c.y0 + c.ny * c.cell, 1e-12);
        EXPECT_EQ(grid.GetCell(c.nx, 0), nullptr);
        EXPECT_EQ(grid.GetCell(0, c.ny), nullptr);
    }
}

TEST(qmtkl2DGrid, CellOfBordersAndOutside)
{
    // 20 x 2 gives cells of 0.2; a 10 x 10 square from the origin gives cells of 1.
    const qmtkl2DGrid grid(Rect(0, 0, 10, 10));
    ASSERT_EQ(grid.GetCellSize(), 1.0);
    struct Case {
        double x, y;
        int i, j;
    } cases[] = {
        {3, 0.5, 2, 0},     // on the border between cells 2 and 3: the lower cell
        {0, 0, 0, 0},       // the origin
        {3.5, 7.25, 3, 7},  // inside a cell
        {10, 10, 9, 9},     // the far corner
        {25, -4, 9, 0},     // beyond the rectangle: the nearest border cell
        {-0.5, 3.2, 0, 3},
        {1e300, -1e300, 9, 0},
        {std::numeric_limits<double>::quiet_NaN(), 2.5, 0, 2},
    };
    for (const Case& c : cases) {
        int i = -7, j = -7;
        const qmtkl2DCell* cell = grid.CellOf(qmtklPoint(c.x, c.y, 0), i, j);
        EXPECT_EQ(i, c.i) << c.x << "," << c.y;
        EXPECT_EQ(j, c.j) << c.x << "," << c.y;
        EXPECT_EQ(cell, grid.GetCell(c.i, c.j));
    }
}

TEST(qmtklRectangle, MeetsEdge)
{
    const qmtklRectangle r = Rect(0, 0, 1, 1);
    struct Case {
        double x1, y1, x2, y2;
        int meets;
        const char* what;
    } cases[] = {
        {0.2, 0.2, 0.4, 0.6, 1, "inside"},
        {1.000005, 0.5, 3, 0.5, 1, "an end 5e-6 outside"},
        {1.00002, 0.2, 1.00002, 0.8, 0, "both ends 2e-5 outside on one side"},
        {-1, 0.5, 2, 0.5, 1, "straight across"},
        {-1, -0.5, 1, 2, 1, "in through the left side"},
        {-1, 3, 3, -1, 1, "touching the far corner"},
        {1.5, -1, 3, 1, 0, "beside it"},
        {-2, 0.2, -1, 1.8, 0, "left of it"},
        {0.5, 1.5, 2.5, -0.5, 1, "touching the corner (1, 1) from the other side"},
        {0.9, 2, 2, 0.9, 0, "passing the corner outside"},
    };
    for (const Case& c : cases) {
        const qmtklEdge edge(qmtklVector(c.x1, c.y1, 0), qmtklVector(c.x2, c.y2, 0), 0);
        EXPECT_EQ(r.MeetsEdge(edge), c.meets) << c.what;
        // The same answer for the edge the other way round.
        const qmtklEdge back(qmtklVector(c.x2, c.y2, 0), qmtklVector(c.x1, c.y1, 0), 0);
        EXPECT_EQ(r.MeetsEdge(back), c.meets) << c.what << " reversed";
    }
}

std::vector<int> CellsHolding(const qmtkl2DGrid& grid, const qmtklConcavePointOrEdge* entry)
{
    std::vector<int> out;
    for (int i = 0; i < grid.GetNx(); ++i)
        for (int j = 0; j < grid.GetNy(); ++j)
            for (const qmtklConcavePointOrEdge* e : grid.GetCell(i, j)->items)
                if (e == entry)
                    out.push_back(i * 100 + j);
    return out;
}

TEST(qmtkl2DGrid, EdgesAndPointsGoWhereTheyTouch)
{
    qmtkl2DGrid grid(Rect(0, 0, 10, 10)); // cells of 1
    qmtkl2DGrid& g = grid;
    // Inside one cell.
    qmtklEdge inside(qmtklVector(2.2, 3.2, 0), qmtklVector(2.8, 3.7, 0), 0);
    qmtklConcavePointOrEdge a(&inside);
    g.InsertEdgeItem(&a);
    EXPECT_EQ(CellsHolding(grid, &a), (std::vector<int>{203}));
    // From (0.5, 1.9) to (1.9, 0.5): its box covers four cells, and it runs through three of
    // them, not (0, 0).
    qmtklEdge diagonal(qmtklVector(0.5, 1.9, 0), qmtklVector(1.9, 0.5, 0), 0);
    qmtklConcavePointOrEdge b(&diagonal);
    g.InsertEdgeItem(&b);
    EXPECT_EQ(CellsHolding(grid, &b), (std::vector<int>{1, 100, 101}));
    // A point on the border between cells goes to the lower one, once.
    qmtklConcavePointOrEdge p(new qmtklVector(4, 6, 0));
    g.InsertPointItem(&p);
    EXPECT_EQ(CellsHolding(grid, &p), (std::vector<int>{305}));

    // Collecting over cells that both hold one edge returns it twice.
    qmtklEdge across(qmtklVector(6.2, 8.5, 0), qmtklVector(7.8, 8.5, 0), 0);
    qmtklConcavePointOrEdge c(&across);
    g.InsertEdgeItem(&c);
    QMFpArray<qmtklConcavePointOrEdge*> found;
    grid.CollectInRectangle(Rect(6.2, 8.2, 7.5, 8.7), found);
    ASSERT_EQ(found.GetSize(), 2);
    EXPECT_EQ(found[0], &c);
    EXPECT_EQ(found[1], &c);
    found.RemoveAll();
    grid.CollectInRectangle(Rect(0, 0, 10, 10), found);
    EXPECT_EQ(found.GetSize(), 1 + 3 + 1 + 2);
}

TEST(qmtkl2DGrid, AddLoopSpreadsEdgesAndCorners)
{
    // An L (clockwise about +z, as a section face orients its outer loop): six edges and one
    // concave corner at (1, 1).
    qmtklLoop loop;
    const double pts[][2] = {{0, 0}, {0, 3}, {1, 3}, {1, 1}, {3, 1}, {3, 0}};
    for (const auto& p : pts)
        loop.AddPoint(p[0], p[1], 0);
    loop.closed = 1;
    loop.BuildEdges();
    ASSERT_EQ(loop.BuildEntries(), 1);
    ASSERT_EQ(loop.GetEntries()->GetSize(), 7);
    qmtkl2DGrid grid(Rect(0, 0, 3, 3));
    grid.AddLoop(loop);
    const qmtklConcavePointOrEdge* corner = (*loop.GetEntries())[6];
    ASSERT_FALSE(corner->isEdge);
    int i, j;
    grid.CellOf(qmtklPoint(1, 1, 0), i, j);
    EXPECT_EQ(CellsHolding(grid, corner), (std::vector<int>{i * 100 + j}));
    // Every edge is in every cell it runs through: the edge x = 0 from y = 0 to 3 in all
    // cells of column 0.
    const qmtklConcavePointOrEdge* left = (*loop.GetEntries())[0];
    EXPECT_EQ(CellsHolding(grid, left).size(), size_t(grid.GetNy()));
}

TEST(qmtkl2DGrid, RectangleWithoutAreaGivesNoCells)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const qmtklRectangle flat[] = {Rect(0, 0, 10, 0), Rect(2, 0, 2, 5), Rect(0, 0, 0, 0), Rect(5, 5, 1, 1),
                                   Rect(0, 0, nan, 3)};
    for (const qmtklRectangle& r : flat) {
        qmtkl2DGrid grid(r);
        EXPECT_EQ(grid.GetNx(), 0);
        EXPECT_EQ(grid.GetNy(), 0);
        int i = 5, j = 5;
        EXPECT_EQ(grid.CellOf(qmtklPoint(1, 1, 0), i, j), nullptr);
        EXPECT_EQ(i, -1);
        EXPECT_EQ(grid.GetCell(0, 0), nullptr);
        qmtklEdge edge(qmtklVector(0, 0, 0), qmtklVector(1, 1, 0), 0);
        qmtklConcavePointOrEdge e(&edge);
        grid.InsertEdgeItem(&e);
        qmtklConcavePointOrEdge p(new qmtklVector(1, 1, 0));
        grid.InsertPointItem(&p);
        QMFpArray<qmtklConcavePointOrEdge*> found;
        grid.CollectInRectangle(Rect(-100, -100, 100, 100), found);
        EXPECT_EQ(found.GetSize(), 0);
    }
    // A very long thin rectangle gets coarser cells instead of a huge block, and still finds
    // what lies in it.
    qmtkl2DGrid thin(Rect(0, 0, 1000, 1e-6));
    EXPECT_LE(long(thin.GetNx()) * thin.GetNy(), qmtkl2DGrid::kMaxCells);
    EXPECT_GE(thin.GetCellSize() * thin.GetNx(), 1000.0);
    qmtklConcavePointOrEdge p(new qmtklVector(777, 5e-7, 0));
    thin.InsertPointItem(&p);
    QMFpArray<qmtklConcavePointOrEdge*> found;
    thin.CollectInRectangle(Rect(776.9, 0, 777.1, 1e-6), found);
    ASSERT_EQ(found.GetSize(), 1);
    EXPECT_EQ(found[0], &p);
}

using halvory::test::ReadAll;

TEST(qmtkl2DGrid, TextDumps)
{
    const std::string path = (std::filesystem::temp_directory_path() / "qmtkl2DGrid_cells.txt").string();
    qmtkl2DGrid grid(Rect(0, 0, 2, 1)); // cells of 0.1: 20 x 10
    grid.WriteCells(path.c_str());
    const std::string text = ReadAll(path);
    // 200 cells, six lines each; the first is cell (0, 0).
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 200 * 6);
    const std::string first =
        "5\n0.000000  0.000000  0.000000\n0.100000  0.000000  0.000000\n0.100000  0.100000  0.000000\n"
        "0.000000  0.100000  0.000000\n0.000000  0.000000  0.000000\n5\n0.000000  0.100000  0.000000\n";
    EXPECT_EQ(text.substr(0, first.size()), first);
    std::filesystem::remove(path);
    grid.WriteCells("/nonexistent-folder/cells.txt"); // nothing, no crash

    qmtkl2DCell cell;
    qmtklEdge edge(qmtklVector(1, 2, 0), qmtklVector(3, 4, 0), 0);
    qmtklConcavePointOrEdge e(&edge), p(new qmtklVector(5, 6, 0));
    cell.items.Add(&e);
    cell.items.Add(&p);
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    cell.WriteItems(f);
    std::fclose(f);
    EXPECT_EQ(ReadAll(path), "2\n1.000000 2.000000 0.000000\n3.000000 4.000000 0.000000\n"
                             "2\n5.000000 6.000000 0.000000\n5.000000 6.000000 0.000000\n");
    std::filesystem::remove(path);
}

} // namespace

} // namespace grid_2d_test
