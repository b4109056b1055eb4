/*
 * Sorts the points and edges of loops into a uniform grid of square cells, so that a search by
 * rectangle looks only at the cells it touches. The constructor fixes the cell size and allocates
 * the cells; AddLoop then files each loop entry, and CollectInRectangle reads the entries back.
 * Filing and searching both turn coordinates into indices through CellOf, so they agree on which
 * cell a border point belongs to. Cells hold pointers to the loops' entries, so those entries must
 * outlive any use of the grid.
 */
#include "thickness/kernel/qmtkl2DGrid.h"

#include "thickness/kernel/qmtklConcavePointOrEdge.h"
#include "thickness/kernel/qmtklEdge.h"
#include "thickness/kernel/qmtklLoop.h"

#include <algorithm>
#include <cmath>

void qmtkl2DCell::WriteItems(std::FILE* file) const
{
    if (!file)
        return;
    for (const qmtklConcavePointOrEdge* item : items) {
        std::fprintf(file, "2\n");
        if (item->isEdge && item->edge) {
            const qmtklPoint s = item->edge->GetStart(), e = item->edge->GetEnd();
            std::fprintf(file, "%f %f %f\n", s.x, s.y, s.z);
            std::fprintf(file, "%f %f %f\n", e.x, e.y, e.z);
        } else if (item->point) {
            // A point is written twice, as a segment of zero length, so it has the same two-point
            // form as an edge.
            const qmtklVector& p = *item->point;
            std::fprintf(file, "%f %f %f\n", p.x, p.y, p.z);
            std::fprintf(file, "%f %f %f\n", p.x, p.y, p.z);
        }
    }
}

namespace {

// Cells needed to cover length with cells of size s: the integer part, plus one when a
// fraction remains (at least one).
double CellsAlong(double length, double s)
{
    const double q = length / s;
    const double whole = std::trunc(q);
    const double n = q > whole ? whole + 1 : whole;
    return n < 1 ? 1 : n;
}

} // namespace

// The shorter side is cut into ten cells and the longer one is stretched to a whole number of
// them. A 25.5 x 10 rectangle gets cell size 1 and becomes 26 x 10, growing away from corner 0,
// which stays in place.
void qmtkl2DGrid::FitRectangle(const qmtklRectangle& r, double& cellSize, qmtklRectangle& out)
{
    double w = r.Width(), h = r.Height();
    double s;
    if (w > h) {
        s = 0.1 * h;
        const double q = w / s;
        if (q != std::trunc(q))
            w = (std::trunc(q) + 1) * s;
    } else {
        s = 0.1 * w;
        const double q = h / s;
        if (q != std::trunc(q))
            h = (std::trunc(q) + 1) * s;
    }
    cellSize = s;
    const qmtklPoint& o = r.Corner(0);
    out = qmtklRectangle(o, qmtklPoint(o.x + w, o.y + h, 0.0));
}

qmtkl2DGrid::qmtkl2DGrid(qmtklRectangle rectangle)
{
    FitRectangle(rectangle, m_dCellSize, m_rectangle);
    m_origin = m_rectangle.Corner(0);
    const double s = m_dCellSize;
    const double w = m_rectangle.XMax() - m_origin.x, h = m_rectangle.YMax() - m_origin.y;
    // Without area there is nothing to divide into cells: no cells rather than a division by
    // zero or a count that is not a number.
    if (!(s > 0.0) || !std::isfinite(s) || !std::isfinite(w) || !std::isfinite(h) || !(w > 0.0) || !(h > 0.0)) {
        m_dCellSize = 0.0;
        // m_cells stays null, which the filing and search methods test before using the grid.
        return;
    }
    double nx = CellsAlong(w, s), ny = CellsAlong(h, s);
    // A very long thin rectangle would ask for a huge number of cells; coarser cells keep the
    // grid's answers the same and its size bounded.
    while (nx * ny > double(kMaxCells)) {
        // Four times too many cells doubles the cell size, halving both counts. Rounding up, or a
        // count already at one, can leave the product too high, so the loop repeats; the factor
        // 1.01 guarantees progress.
        m_dCellSize *= std::max(1.01, std::sqrt(nx * ny / double(kMaxCells)));
        nx = CellsAlong(w, m_dCellSize);
        ny = CellsAlong(h, m_dCellSize);
    }
    m_nx = int(nx);
    m_ny = int(ny);
    m_cells = std::make_unique<qmtkl2DCell[]>(size_t(m_nx) * size_t(m_ny));
    BuildCellRectangles();
}

void qmtkl2DGrid::BuildCellRectangles()
{
    const double s = m_dCellSize, ox = m_origin.x, oy = m_origin.y;
    // Cells are stored column by column: with m_ny = 10, cell (2, 3) is at index 23. GetCell
    // relies on the same formula.
    for (int i = 0; i < m_nx; ++i)
        for (int j = 0; j < m_ny; ++j)
            m_cells[size_t(j) + size_t(i) * size_t(m_ny)].rectangle =
                qmtklRectangle(qmtklPoint(ox + i * s, oy + j * s, 0.0), qmtklPoint(ox + (i + 1) * s, oy + (j + 1) * s, 0.0));
}

qmtkl2DCell* qmtkl2DGrid::GetCell(int i, int j) const
{
    if (i < 0 || j < 0 || i >= m_nx || j >= m_ny)
        return nullptr;
    return &m_cells[size_t(j) + size_t(i) * size_t(m_ny)];
}

namespace {

// The index of quotient q among n cells: truncated, one lower on an inner border (q a whole
// number other than 0), clamped into 0 .. n-1. Not-a-number lands in cell 0.
int CellIndex(double q, int n)
{
    if (!(q > 0.0))
        return 0;
    double t = std::trunc(q);
    // Quotient 3.0 gives cell 2 and 3.2 gives cell 3. A search starting exactly on a border
    // therefore begins in the lower cell, where points on that border are stored.
    if (t == q)
        t -= 1.0;
    if (t > double(n - 1))
        return n - 1;
    return t < 0.0 ? 0 : int(t);
}

} // namespace

qmtkl2DCell* qmtkl2DGrid::CellOf(const qmtklPoint& p, int& i, int& j) const
{
    if (!m_cells) {
        i = j = -1;
        return nullptr;
    }
    // Clamping files points outside the grid in the nearest border cell, so with cells present the
    // result is never null.
    i = CellIndex((p.x - m_origin.x) / m_dCellSize, m_nx);
    j = CellIndex((p.y - m_origin.y) / m_dCellSize, m_ny);
    return GetCell(i, j);
}

void qmtkl2DGrid::InsertPointItem(qmtklConcavePointOrEdge* item)
{
    if (!item || !item->point)
        return;
    int i, j;
    if (qmtkl2DCell* cell = CellOf(qmtklPoint(*item->point), i, j))
        cell->items.Add(item);
}

void qmtkl2DGrid::InsertEdgeItem(qmtklConcavePointOrEdge* item)
{
    if (!item || !item->edge || !m_cells)
        return;
    const qmtklRectangle box = item->edge->GetRectangle();
    int i0, j0, i1, j1;
    CellOf(box.Corner(0), i0, j0);
    CellOf(box.Corner(2), i1, j1);
    // The loops run upwards, so corner 0 must be the low corner and corner 2 the high one.
    for (int i = i0; i <= i1; ++i)
        for (int j = j0; j <= j1; ++j) {
            qmtkl2DCell* cell = GetCell(i, j);
            // The box of a slanted edge also covers cells the edge misses; these are skipped here.
            // One edge may be stored in several cells.
            if (cell->MeetsEdge(*item->edge))
                cell->items.Add(item);
        }
}

void qmtkl2DGrid::AddLoop(const qmtklLoop& loop)
{
    const QMFpArray<qmtklConcavePointOrEdge*>* entries = loop.GetEntries();
    if (!entries)
        return;
    for (qmtklConcavePointOrEdge* entry : *entries) {
        if (entry->isEdge)
            InsertEdgeItem(entry);
        else
            InsertPointItem(entry);
    }
}

// Works by whole cells: entries may lie outside r, and an edge stored in three visited cells is
// added three times. Existing contents of out are kept.
void qmtkl2DGrid::CollectInRectangle(const qmtklRectangle& r, QMFpArray<qmtklConcavePointOrEdge*>& out) const
{
    if (!m_cells)
        return;
    int i0, j0, i1, j1;
    CellOf(r.Corner(0), i0, j0);
    CellOf(r.Corner(2), i1, j1);
    for (int i = i0; i <= i1; ++i)
        for (int j = j0; j <= j1; ++j)
            for (qmtklConcavePointOrEdge* entry : GetCell(i, j)->items)
                out.Add(entry);
}

void qmtkl2DGrid::WriteCells(const char* path) const
{
    std::FILE* file = path ? std::fopen(path, "w") : nullptr;
    if (!file)
        return;
    for (int i = 0; i < m_nx; ++i)
        for (int j = 0; j < m_ny; ++j)
            GetCell(i, j)->rectangle.Write(file);
    std::fclose(file);
}
