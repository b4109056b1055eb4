#pragma once
// Cubic cells of one size over a body's box, each listing the facets whose triangle overlaps
// it. Answers ray queries by walking the ray cell by cell, sphere-emptiness tests by rings of
// points, and point-to-cell look-ups. The walk state lives in the grid: one query at a time.

#include "thickness/kernel/qmtklCell.h"
#include "thickness/kernel/qmtklGrid.h"
#include "thickness/kernel/qmtklGridWalk.h"

#include <cstdint>
#include <utility>
#include <vector>

class qmtklUniformGrid final : public qmtklGrid {
public:
    // A null body, a size not above 0, or a box that would need more cells than memory can
    // hold leaves an empty grid that IsValid rejects.
    qmtklUniformGrid(qmtklLibBody* body, double size);
    ~qmtklUniformGrid() override = default;

    int GetKind() const override { return 0; }
    void Finish(void* logHandle) override;
    int IsValid() const override;
    void AddFacet(qmtklLibFacet* facet) override;
    qmtklLibFacet* FindNearestHit(const double origin[3], const double direction[3], const qmtklParameters* params,
                                  double& squaredDistance, const qmtklLibFacet* skip) override;
    int IsSphereEmpty(const qmtklLibFacet* reference, const double start[3], const double centre[3],
                      double radius) override;
    double GetCellSize() const override { return m_dCell; }
    void GetCellsAt(const double point[3], QMFpArray<qmtklCell*>& cells) override;

    int GetCountX() const { return m_nx; }
    int GetCountY() const { return m_ny; }
    int GetCountZ() const { return m_nz; }
    const double* GetOrigin() const { return m_origin; }
    // The cell with its list of the facets filed in it.
    qmtklCell* GetCell(int i, int j, int k)
    {
        FillCellLists();
        return CellAt(i, j, k);
    }
    // On (the default), a ray walk stops once no later cell can hold a nearer hit; off, it
    // runs to the grid's border. The answers are the same either way.
    void SetEarlyStop(bool on) { m_bEarlyStop = on; }
    // On (the default), ray queries read each facet's plane from a record the grid made when the
    // facet was added, beside the cell's list; off, from the facet and its vertices. The answers
    // are the same either way while the facets stay where they were when added.
    void SetPlaneRecords(bool on) { m_bPlaneRecords = on; }

private:
    // A facet's plane as the ray test reads it: the unit normal and the offset -n . centroid;
    // and the box of its corners in floats rounded outwards, so that a point outside it is
    // outside the box the point-in-triangle test starts with, without reading the vertices.
    struct PlaneRecord {
        qmtklLibFacet* facet;
        double n[3];
        double k;
        float lo[3], hi[3];
    };

    size_t CellIndex(int i, int j, int k) const { return (size_t(i) * size_t(m_ny) + size_t(j)) * size_t(m_nz) + size_t(k); }
    // The cell objects, once made (MakeCells).
    qmtklCell* CellAt(int i, int j, int k) { return &m_cells[CellIndex(i, j, k)]; }
    void CellBoxAt(size_t cell, double box[6]) const;
    void MakeCells();
    // While the records are complete the cells' own lists are made only when something asks for
    // them (a walk of the lists, the sphere test, a caller of GetCell): the rays read the records,
    // and on a small body the lists' allocations are much of the grid's build. Each cell's list
    // takes its records in their order, as filing the facet there would have added them.
    void FillCellLists();
    void ListIndexedRecords();
    // The records of every cell in one array, cell by cell in each cell's list order, from the
    // (cell, record) pairs filed since the last time (Finish, or the first ray after a facet
    // was added).
    void IndexRecords();
    // For each crowded cell, the eighths of eighths (4 x 4 x 4 parts) of the cell that each of
    // its records' boxes, widened by the tolerance, reaches; one bit a part.
    void MaskCrowdedCells();
    void NearestHitInRecords(size_t cell, const double cellBox[6], const double origin[3], const double direction[3],
                             double length, const qmtklLibFacet* skip, double& best, qmtklLibFacet*& result) const;

    std::vector<qmtklCell> m_cells; // i outer, j middle, k inner; empty until their lists are asked for
    size_t m_cellCount = 0;         // m_nx * m_ny * m_nz
    int m_nx = 0, m_ny = 0, m_nz = 0;
    double m_dCell = 0.0;
    double m_origin[3] = {0, 0, 0};
    // The largest coordinate of the grid's box, for the rounding slack of the ray tests.
    double m_dScale = 0.0;

    qmtklGridWalk m_walk;
    bool m_bEarlyStop = true;

    // One record per added facet; cell c's records are m_cellSlots[m_cellStart[c] ..
    // m_cellStart[c + 1]), in its list's order (m_cellStart empty before the first index). Pairs
    // filed since the index was made wait in m_pending (cell, record).
    std::vector<PlaneRecord> m_records;
    std::vector<std::uint32_t> m_cellStart;
    std::vector<std::uint32_t> m_cellSlots;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_pending;
    // Beside m_cellSlots: the parts of the cell a record's box reaches, for cells holding more
    // than kCrowded records (empty when no cell does). A ray passes over a record whose parts
    // none of the parts its stretch through the cell reaches.
    static constexpr std::uint32_t kCrowded = 16;
    std::vector<std::uint64_t> m_slotParts;
    bool m_bPlaneRecords = true;
    bool m_bRecordsComplete = true; // false once a record could not be kept
    bool m_bListsFilled = true;     // every record filed so far is in its cell's list
};
