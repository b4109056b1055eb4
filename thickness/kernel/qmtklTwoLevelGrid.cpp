/*
 * Sorts a body's facets into a coarse grid of cells and gives well-filled cells a finer grid of
 * their own, to answer ray and sphere queries without testing the whole body. The calls have an
 * order: construct, add the facets, call Finish once to build the second level, then query. A ray
 * walks the coarse cells and descends into a nested grid where there is one, with the best hit so
 * far shared by both levels. A constructor that rejects its input leaves the grid without cells,
 * and adding and querying then return early.
 */
#include "thickness/kernel/qmtklTwoLevelGrid.h"
#include "thickness/kernel/qmtklConstants.h"

#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklLibVertex.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr int kTopCells = 50000;
constexpr double kSecondCells = 150000;
using qmtklConstants::kMaxCells;

// Turns a box and a cell size into counts per axis, rounding up: extents 10, 3 and 0.5 with size 2
// give 5, 2 and 1. The limits are checked on doubles before the conversion, since a value too
// large for int has no defined result. n is written only on success.
bool CountsFor(const double extent[3], double c, int n[3])
{
    if (!(c > 0.0) || !std::isfinite(c))
        return false;
    double f[3];
    for (int a = 0; a < 3; ++a) {
        f[a] = std::ceil(extent[a] / c);
        // Written as a negation so that a NaN is rejected too.
        if (!(f[a] >= 0) || f[a] > kMaxCells)
            return false;
    }
    if (f[0] * f[1] * f[2] > kMaxCells)
        return false;
    for (int a = 0; a < 3; ++a)
        n[a] = int(f[a]);
    return true;
}

} // namespace

// ---- cell ------------------------------------------------------------------------------------

qmtklTwoLevelCell::~qmtklTwoLevelCell()
{
    delete m_pNested;
}

// Moves the facets to the nested grid rather than sharing them: they are refiled first and the
// cell's own list is cleared after. A cell that already has a nested grid is left alone.
bool qmtklTwoLevelCell::Subdivide(qmtklTwoLevelGrid* owner, int threshold, const double box[6], double subCellSize)
{
    if (GetCount() < threshold || m_pNested)
        return false;
    m_pNested = new qmtklTwoLevelGrid(owner, box, subCellSize);
    for (int i = 0; i < GetCount(); ++i)
        m_pNested->AddFacet(static_cast<qmtklLibFacet*>(GetAt(i)));
    Clear();
    return true;
}

// ---- grid ------------------------------------------------------------------------------------

qmtklTwoLevelGrid::qmtklTwoLevelGrid(qmtklLibBody* body, double fineness)
{
    // The negated comparison also turns away a NaN.
    if (!body || !(fineness > 0.0) || !std::isfinite(fineness))
        return;
    double box[6];
    body->GetBox(box);
    const double extent[3] = {box[3] - box[0], box[4] - box[1], box[5] - box[2]};
    const double volume = extent[0] * extent[1] * extent[2];
    const double area = body->GetTotalArea();
    if (!(area > 0.0))
        return;
    // The quotient has the dimension of a length to the fourth power, hence the exponent 0.25. A
    // cube of side 10 with fineness 1 gives (3 * 1000 / 600)^0.25 = 1.495, so 7 cells per axis and
    // 343 in all.
    double h = std::pow(3 * volume * fineness * fineness * fineness / area, 0.25);
    if (!(h > 0.0) || !std::isfinite(h))
        return;
    int n[3];
    if (std::ceil(extent[0] / h) * std::ceil(extent[1] / h) * std::ceil(extent[2] / h) > kTopCells) {
        // The volume in whole units, divided by the cell budget in whole numbers. Below one
        // budget's worth of volume, or beyond the int range, that rule gives a zero or
        // overflowing size, so the division is done in real numbers there.
        if (volume >= kTopCells && volume < double(INT_MAX))
            h = std::cbrt(double(long(volume) / kTopCells));
        else
            h = std::cbrt(volume / kTopCells);
    }
    if (!CountsFor(extent, h, n))
        return;
    m_dCell = h;
    m_dFine = fineness;
    std::copy(box, box + 3, m_origin);
    std::copy(n, n + 3, m_n);
    Allocate();
}

// Takes the fineness as the cell size directly, because Finish has already fitted it to the
// budget. Level 1 makes Finish return at once on this grid, which stops the nesting at two levels.
qmtklTwoLevelGrid::qmtklTwoLevelGrid(qmtklTwoLevelGrid* parent, const double box[6], double fineness)
    : m_pParent(parent), m_nLevel(1)
{
    const double extent[3] = {box[3] - box[0], box[4] - box[1], box[5] - box[2]};
    int n[3];
    if (!CountsFor(extent, fineness, n))
        return;
    m_dCell = fineness;
    m_dFine = fineness;
    std::copy(box, box + 3, m_origin);
    std::copy(n, n + 3, m_n);
    Allocate();
}

void qmtklTwoLevelGrid::Allocate()
{
    // The counts are widened before multiplying so the product is not formed in int. With k
    // running fastest, cell (i, j, k) sits at (i * n1 + j) * n2 + k; for counts 4, 3, 5, cell (1,
    // 2, 3) is number 28.
    m_cells.reserve(size_t(m_n[0]) * size_t(m_n[1]) * size_t(m_n[2]));
    for (int i = 0; i < m_n[0]; ++i)
        for (int j = 0; j < m_n[1]; ++j)
            for (int k = 0; k < m_n[2]; ++k)
                m_cells.emplace_back(i, j, k, this);
    m_walk.SetGrid(m_origin, m_dCell, m_n[0], m_n[1], m_n[2]);
}

int qmtklTwoLevelGrid::IsValid() const
{
    return !m_cells.empty() && m_n[0] != 0 && m_n[1] != 0 && m_n[2] != 0 && m_dCell > 0.0;
}

void qmtklTwoLevelGrid::CellBox(const qmtklCell& cell, double box[6]) const
{
    const int index[3] = {cell.GetI(), cell.GetJ(), cell.GetK()};
    qmtklCellBox(m_origin, m_dCell, index, box);
}

// Must follow the last AddFacet, as it decides by how full the cells are.
void qmtklTwoLevelGrid::Finish(void*)
{
    if (m_nLevel != 0 || m_cells.empty())
        return;
    long crowded = 0;   // cells holding more than the threshold
    long subdivided = 0; // cells that will get a second level (at least the threshold)
    for (const qmtklTwoLevelCell& cell : m_cells) {
        if (cell.GetCount() > m_nThreshold)
            ++crowded;
        if (cell.GetCount() >= m_nThreshold)
            ++subdivided;
    }
    // Estimated number of fine cells in one top cell, by volume. With top size 1 and fineness
    // 0.125 it is 512; 400 crowded cells would need 204800, so the fineness grows to 0.139, about
    // 375 each.
    const double perCell = std::ceil(std::pow(m_dCell / m_dFine, 3));
    if (crowded * perCell > kSecondCells) {
        m_dFine = std::cbrt(crowded * m_dCell * m_dCell * m_dCell / kSecondCells);
        m_nSecondCount = long(kSecondCells);
    } else {
        m_nSecondCount = long(crowded * perCell);
    }
    // Cells with a single facet are subdivided as well but not counted above; with a very
    // fine request and few crowded cells they alone could ask for a huge second level, so the
    // budget is also held for every cell that is subdivided.
    if (subdivided * std::ceil(std::pow(m_dCell / m_dFine, 3)) > kSecondCells)
        m_dFine = std::cbrt(subdivided * m_dCell * m_dCell * m_dCell / kSecondCells);
    // The fineness must be final by now, since each nested grid adopts it as its cell size.
    for (qmtklTwoLevelCell& cell : m_cells) {
        double box[6];
        CellBox(cell, box);
        cell.Subdivide(this, m_nThreshold, box, m_dFine);
    }
}

// On the top grid this belongs before Finish: a facet filed later into a subdivided cell would
// land in a list that the queries skip in favour of the nested grid.
void qmtklTwoLevelGrid::AddFacet(qmtklLibFacet* facet)
{
    if (!facet || m_cells.empty())
        return;
    qmtklFileFacet(facet, m_origin, m_dCell, m_n, [this](int i, int j, int k) { return GetCell(i, j, k); });
}

// Stays on this grid's own level. The walks rely on that, because they descend into nested grids
// themselves.
void qmtklTwoLevelGrid::GetOwnCellsAt(const double point[3], QMFpArray<qmtklCell*>& cells)
{
    if (m_cells.empty())
        return;
    qmtklCollectCellsAt(point, m_origin, m_dCell, m_n, cells, [this](int i, int j, int k) { return GetCell(i, j, k); });
}

// Replaces each subdivided top cell by the cells of its nested grid at the point, so the caller
// receives the cells that actually hold the facets.
void qmtklTwoLevelGrid::GetCellsAt(const double point[3], QMFpArray<qmtklCell*>& cells)
{
    QMFpArray<qmtklCell*> top(8, 8);
    GetOwnCellsAt(point, top);
    for (qmtklCell* cell : top) {
        auto* twoLevel = static_cast<qmtklTwoLevelCell*>(cell);
        if (twoLevel->HasNestedGrid())
            twoLevel->GetNestedGrid()->GetOwnCellsAt(point, cells);
        else
            cells.Add(cell);
    }
}

// The walk starts at o, where the ray enters the top cell, but hits are measured from rayOrigin.
// Distances from different cells thus share one origin and can be compared through best.
void qmtklTwoLevelGrid::WalkNested(const double o[3], const double d[3], const double rayOrigin[3],
                                   const qmtklLibFacet* skip, double& best, qmtklLibFacet*& result)
{
    if (m_cells.empty())
        return;
    // No early stop inside one top cell: the top walk decides that.
    m_walk.Run(
        o, d, 1e-5, 1e300, best, [this](const double* p, QMFpArray<qmtklCell*>& cells) { GetOwnCellsAt(p, cells); },
        [&](const QMFpArray<qmtklCell*>& cells) {
            for (qmtklCell* cell : cells) {
                double cellBox[6];
                CellBox(*cell, cellBox);
                qmtklNearestHitInCell(*cell, cellBox, rayOrigin, d, skip, true, best, result);
            }
        });
}

qmtklLibFacet* qmtklTwoLevelGrid::FindNearestHit(const double origin[3], const double direction[3],
                                                 const qmtklParameters*, double& squaredDistance,
                                                 const qmtklLibFacet* skip)
{
    // A squared length, equal to about 31623 units, set before the empty-grid exit so the output
    // is defined there as well.
    squaredDistance = 1e9;
    qmtklLibFacet* result = nullptr;
    if (m_cells.empty())
        return nullptr;
    // Later top cells lie beyond this segment's end less a top cell's diagonal.
    m_walk.Run(
        origin, direction, 1e-5, m_bEarlyStop ? qmtklGridWalk::Reach(m_dCell) : 1e300, squaredDistance,
        [this](const double* p, QMFpArray<qmtklCell*>& cells) { GetOwnCellsAt(p, cells); },
        [&](const QMFpArray<qmtklCell*>& cells) {
            double entry[3];
            m_walk.EntryPoint(entry);
            for (qmtklCell* cell : cells) {
                auto* twoLevel = static_cast<qmtklTwoLevelCell*>(cell);
                if (twoLevel->HasNestedGrid()) {
                    // The cell's own grid is walked from where the ray enters the cell.
                    twoLevel->GetNestedGrid()->WalkNested(entry, direction, origin, skip, squaredDistance, result);
                    // The cell's own list was emptied when it was subdivided, so there is nothing
                    // left to test here.
                    continue;
                }
                double cellBox[6];
                CellBox(*cell, cellBox);
                qmtklNearestHitInCell(*cell, cellBox, origin, direction, skip, true, squaredDistance, result);
            }
        });
    return result;
}

// A grid without cells reports the sphere as empty. The last argument follows m_dFine, which
// Finish may have enlarged, so the test belongs after it.
int qmtklTwoLevelGrid::IsSphereEmpty(const qmtklLibFacet* reference, const double*, const double centre[3],
                                     double radius)
{
    if (m_cells.empty())
        return 1;
    return qmtklSphereRingTest(*this, reference, centre, radius, m_dFine / 2);
}
