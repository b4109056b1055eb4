#pragma once
// A uniform grid whose filled cells each receive a finer grid of their own: a coarse top level
// sized from the body's volume and surface area, and second-level grids in every cell that
// holds facets. Rays walk the top level and, inside a subdivided cell, the cell's own grid;
// point look-ups descend into the second level. The walk state lives in the grids: one query
// at a time.

#include "thickness/kernel/qmtklCell.h"
#include "thickness/kernel/qmtklGrid.h"
#include "thickness/kernel/qmtklGridWalk.h"

#include <vector>

class qmtklTwoLevelGrid;

// A cell that knows the grid holding it and may trade its list for a finer grid over its box.
class qmtklTwoLevelCell : public qmtklCell {
public:
    qmtklTwoLevelCell(int ix, int iy, int iz, qmtklTwoLevelGrid* owner) : qmtklCell(ix, iy, iz), m_pOwner(owner) {}
    qmtklTwoLevelCell(qmtklTwoLevelCell&& other) noexcept
        : qmtklCell(std::move(other)), m_pNested(other.m_pNested), m_pOwner(other.m_pOwner)
    {
        other.m_pNested = nullptr;
    }
    ~qmtklTwoLevelCell();

    qmtklTwoLevelGrid* GetNestedGrid() const { return m_pNested; }
    qmtklTwoLevelGrid* GetOwnerGrid() const { return m_pOwner; }
    bool HasNestedGrid() const { return m_pNested != nullptr; }

    // With at least threshold facets: builds a grid of subCellSize cells over the cell's box
    // (six doubles) under the owner grid, files every facet in it and drops the cell's own
    // list. False, and nothing changed, with fewer facets or once subdivided.
    bool Subdivide(qmtklTwoLevelGrid* owner, int threshold, const double box[6], double subCellSize);

private:
    qmtklTwoLevelGrid* m_pNested = nullptr;
    qmtklTwoLevelGrid* m_pOwner;
};

class qmtklTwoLevelGrid final : public qmtklGrid {
public:
    // Top level over the body's box. A null body, a fineness not above 0, or a body without
    // volume or area leaves an empty grid that IsValid rejects.
    qmtklTwoLevelGrid(qmtklLibBody* body, double fineness);
    // Second level over one top cell's box (six doubles), with cells of the given size.
    qmtklTwoLevelGrid(qmtklTwoLevelGrid* parent, const double box[6], double fineness);
    ~qmtklTwoLevelGrid() override = default;
    qmtklTwoLevelGrid(const qmtklTwoLevelGrid&) = delete;
    qmtklTwoLevelGrid& operator=(const qmtklTwoLevelGrid&) = delete;

    int GetKind() const override { return 1; }
    // Moves the facets of every filled top cell into a second-level grid of that cell.
    void Finish(void* logHandle) override;
    int IsValid() const override;
    void AddFacet(qmtklLibFacet* facet) override;
    qmtklLibFacet* FindNearestHit(const double origin[3], const double direction[3], const qmtklParameters* params,
                                  double& squaredDistance, const qmtklLibFacet* skip) override;
    int IsSphereEmpty(const qmtklLibFacet* reference, const double start[3], const double centre[3],
                      double radius) override;
    double GetCellSize() const override { return m_dCell; }
    // Second-level cells of a subdivided top cell, the top cell itself otherwise.
    void GetCellsAt(const double point[3], QMFpArray<qmtklCell*>& cells) override;

    int GetLevel() const { return m_nLevel; }
    qmtklTwoLevelGrid* GetParent() const { return m_pParent; }
    int GetCountX() const { return m_n[0]; }
    int GetCountY() const { return m_n[1]; }
    int GetCountZ() const { return m_n[2]; }
    double GetFineness() const { return m_dFine; }
    const double* GetOrigin() const { return m_origin; }
    qmtklTwoLevelCell* GetCell(int i, int j, int k)
    {
        return &m_cells[(size_t(i) * size_t(m_n[1]) + size_t(j)) * size_t(m_n[2]) + size_t(k)];
    }
    // The second-level cell count that Finish reported (after its cap).
    long GetSecondLevelCount() const { return m_nSecondCount; }
    // On (the default), a ray walk stops once no later top cell can hold a nearer hit; off,
    // it runs to the grid's border. The answers are the same either way.
    void SetEarlyStop(bool on) { m_bEarlyStop = on; }

private:
    void Allocate();
    void CellBox(const qmtklCell& cell, double box[6]) const;
    // The cells of this grid alone (no descent) that hold the point.
    void GetOwnCellsAt(const double point[3], QMFpArray<qmtklCell*>& cells);
    // Walks this (second-level) grid from o along d to its border, keeping the nearest hit.
    void WalkNested(const double o[3], const double d[3], const double rayOrigin[3], const qmtklLibFacet* skip,
                    double& best, qmtklLibFacet*& result);

    qmtklTwoLevelGrid* m_pParent = nullptr;
    int m_nLevel = 0;
    std::vector<qmtklTwoLevelCell> m_cells; // i outer, j middle, k inner
    int m_n[3] = {0, 0, 0};
    int m_nThreshold = 1;
    double m_dCell = 0.0;
    double m_dFine = 0.0;
    double m_origin[3] = {0, 0, 0};
    long m_nSecondCount = 0;
    qmtklGridWalk m_walk;
    bool m_bEarlyStop = true;
};
