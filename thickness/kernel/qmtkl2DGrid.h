#pragma once
// A planar grid of square cells over a section's rectangle, spreading the search entries of
// its loops (edges and concave corners) over the cells they touch, so that the section code
// finds quickly what lies near a point or inside a region. Cell (i, j) is i along x, j along
// y. The grid owns its cells, never the entries.

#include "framework/QMFpArray.h"
#include "thickness/kernel/qmtklPoint.h"
#include "thickness/kernel/qmtklRectangle.h"

#include <cstdio>
#include <memory>

class qmtklConcavePointOrEdge;
class qmtklEdge;
class qmtklLoop;

class qmtkl2DCell {
public:
    qmtkl2DCell() = default;
    virtual ~qmtkl2DCell() = default;
    qmtkl2DCell(const qmtkl2DCell&) = delete;
    qmtkl2DCell& operator=(const qmtkl2DCell&) = delete;

    int MeetsEdge(const qmtklEdge& edge) const { return rectangle.MeetsEdge(edge); }
    // Per entry a line "2" and two lines "%f %f %f": an edge's start and end, or the point
    // twice.
    void WriteItems(std::FILE* file) const;

    QMFpArray<qmtklConcavePointOrEdge*> items;
    qmtklRectangle rectangle;
};

class qmtkl2DGrid {
public:
    // The cell size is a tenth of the rectangle's shorter side (coarser when that would make
    // more than kMaxCells cells). A rectangle without area (or with a side that is not a
    // number) gives a grid without cells, which places nothing and locates no cell.
    explicit qmtkl2DGrid(qmtklRectangle rectangle);
    virtual ~qmtkl2DGrid() = default;
    qmtkl2DGrid(const qmtkl2DGrid&) = delete;
    qmtkl2DGrid& operator=(const qmtkl2DGrid&) = delete;

    static constexpr long kMaxCells = 1L << 16;

    // The cell size (a tenth of the shorter side) and the rectangle from r's corner 0 whose
    // longer side is rounded up to whole cells.
    static void FitRectangle(const qmtklRectangle& r, double& cellSize, qmtklRectangle& out);
    void BuildCellRectangles();
    // Null outside 0 .. nx-1, 0 .. ny-1.
    qmtkl2DCell* GetCell(int i, int j) const;
    // The cell of p: a point on an inner cell border belongs to the lower cell, and a point
    // outside the grid to the nearest border cell. Null (i = j = -1) on a grid without cells.
    qmtkl2DCell* CellOf(const qmtklPoint& p, int& i, int& j) const;
    // The face window's name for CellOf.
    qmtkl2DCell* Locate(const qmtklPoint& p, int& i, int& j) const { return CellOf(p, i, j); }
    // The entry goes into the cell of its point.
    void InsertPointItem(qmtklConcavePointOrEdge* item);
    // The entry goes into every cell of its edge's box range that the edge meets.
    void InsertEdgeItem(qmtklConcavePointOrEdge* item);
    // Every entry of the loop, edges and corners (the loop must have its entries).
    void AddLoop(const qmtklLoop& loop);
    // Appends the entries of every cell of r's cell range (i outer, j inner, each cell in its
    // order): an entry held by several of those cells comes once per cell.
    void CollectInRectangle(const qmtklRectangle& r, QMFpArray<qmtklConcavePointOrEdge*>& out) const;
    // Each cell's rectangle as text (qmtklRectangle::Write); nothing when the file cannot be
    // opened.
    void WriteCells(const char* path) const;

    double GetCellSize() const { return m_dCellSize; }
    int GetNx() const { return m_nx; }
    int GetNy() const { return m_ny; }
    const qmtklPoint& GetOrigin() const { return m_origin; }
    const qmtklRectangle& GetRectangle() const { return m_rectangle; }

private:
    std::unique_ptr<qmtkl2DCell[]> m_cells;
    double m_dCellSize = 0.0;
    int m_nx = 0;
    int m_ny = 0;
    qmtklPoint m_origin{0.0, 0.0, 0.0};
    qmtklRectangle m_rectangle;
};
