#include "thickness/kernel/qmtklUniformGrid.h"
#include "thickness/kernel/qmtklConstants.h"

#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklLibVertex.h"

#include <algorithm>
#include <cmath>

namespace {

using qmtklConstants::kMaxCells;

} // namespace

qmtklUniformGrid::qmtklUniformGrid(qmtklLibBody* body, double size)
{
    if (!body || !(size > 0.0) || !std::isfinite(size))
        return;
    double box[6];
    body->GetBox(box);
    const double dx = box[3] - box[0], dy = box[4] - box[1], dz = box[5] - box[2];
    double c = size;
    if ((dx / c) * (dy / c) * (dz / c) > 200000)
        c = std::cbrt(dx * dy * dz / 200000);
    const double fx = std::ceil(dx / c), fy = std::ceil(dy / c), fz = std::ceil(dz / c);
    if (!(fx >= 0 && fy >= 0 && fz >= 0) || fx > kMaxCells || fy > kMaxCells || fz > kMaxCells ||
        fx * fy * fz > kMaxCells)
        return;
    m_dCell = c;
    std::copy(box, box + 3, m_origin);
    m_nx = int(fx);
    m_ny = int(fy);
    m_nz = int(fz);
    m_cells.reserve(size_t(m_nx) * size_t(m_ny) * size_t(m_nz));
    for (int i = 0; i < m_nx; ++i)
        for (int j = 0; j < m_ny; ++j)
            for (int k = 0; k < m_nz; ++k)
                m_cells.emplace_back(i, j, k);
    m_walk.SetGrid(m_origin, m_dCell, m_nx, m_ny, m_nz);
}

void qmtklUniformGrid::Finish(void*)
{
    // The cell counts go to the kernel's log hook, which keeps nothing.
}

int qmtklUniformGrid::IsValid() const
{
    return !m_cells.empty() && m_nx != 0 && m_ny != 0 && m_nz != 0 && m_dCell > 0.0;
}

void qmtklUniformGrid::CellBox(const qmtklCell& cell, double box[6]) const
{
    const int index[3] = {cell.GetI(), cell.GetJ(), cell.GetK()};
    qmtklCellBox(m_origin, m_dCell, index, box);
}

void qmtklUniformGrid::AddFacet(qmtklLibFacet* facet)
{
    if (!facet || m_cells.empty())
        return;
    const int counts[3] = {m_nx, m_ny, m_nz};
    qmtklFileFacet(facet, m_origin, m_dCell, counts, [this](int i, int j, int k) { return GetCell(i, j, k); });
}

void qmtklUniformGrid::GetCellsAt(const double point[3], QMFpArray<qmtklCell*>& cells)
{
    if (m_cells.empty())
        return;
    const int counts[3] = {m_nx, m_ny, m_nz};
    qmtklCollectCellsAt(point, m_origin, m_dCell, counts, cells, [this](int i, int j, int k) { return GetCell(i, j, k); });
}

qmtklLibFacet* qmtklUniformGrid::FindNearestHit(const double origin[3], const double direction[3],
                                                const qmtklParameters*, double& squaredDistance,
                                                const qmtklLibFacet* skip)
{
    squaredDistance = 1e9;
    qmtklLibFacet* result = nullptr;
    if (m_cells.empty())
        return nullptr;
    m_walk.Run(
        origin, direction, 0.0, m_bEarlyStop ? qmtklGridWalk::Reach(m_dCell) : 1e300, squaredDistance,
        [this](const double* p, QMFpArray<qmtklCell*>& cells) { GetCellsAt(p, cells); },
        [&](const QMFpArray<qmtklCell*>& cells) {
            for (qmtklCell* cell : cells) {
                double cellBox[6];
                CellBox(*cell, cellBox);
                qmtklNearestHitInCell(*cell, cellBox, origin, direction, skip, false, squaredDistance, result);
            }
        });
    return result;
}

int qmtklUniformGrid::IsSphereEmpty(const qmtklLibFacet* reference, const double*, const double m[3],
                                    double r)
{
    if (m_cells.empty())
        return 1;
    return qmtklSphereRingTest(*this, reference, m, r, m_dCell / 2);
}
