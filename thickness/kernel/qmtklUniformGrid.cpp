#include "thickness/kernel/qmtklUniformGrid.h"
#include "thickness/kernel/qmtklConstants.h"

#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklLibVertex.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
    m_cellRecords.resize(m_cells.size());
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
    if (m_records.size() >= std::numeric_limits<std::uint32_t>::max())
        m_bRecordsComplete = false;
    if (!m_bRecordsComplete) {
        qmtklFileFacet(facet, m_origin, m_dCell, counts, [this](int i, int j, int k) { return GetCell(i, j, k); });
        return;
    }
    // The offset is computed as the cell test computes it from the facet, so that both give
    // the same hits.
    PlaneRecord record{facet, {facet->Normal()[0], facet->Normal()[1], facet->Normal()[2]}, 0.0};
    double centroid[3];
    facet->GetCentroid(centroid);
    record.k = -qmtklDot3(facet->Normal(), centroid);
    const auto slot = std::uint32_t(m_records.size());
    m_records.push_back(record);
    qmtklForEachFiledCell(facet, m_origin, m_dCell, counts, [&](int i, int j, int k) {
        qmtklCell* cell = GetCell(i, j, k);
        if (cell->Add(facet) >= 0)
            m_cellRecords[size_t(cell - m_cells.data())].push_back(slot);
    });
}

void qmtklUniformGrid::NearestHitInRecords(const qmtklCell& cell, const double cellBox[6], const double origin[3],
                                           const double direction[3], const qmtklLibFacet* skip, double& best,
                                           qmtklLibFacet*& result) const
{
    // The test of qmtklNearestHitInCell, reading the planes from the records.
    for (const std::uint32_t slot : m_cellRecords[size_t(&cell - m_cells.data())]) {
        const PlaneRecord& r = m_records[slot];
        if (r.facet == skip)
            continue;
        double t;
        if (!qmtklRayPlane(origin, direction, r.n, r.k, t))
            continue;
        const double hit[3] = {origin[0] + t * direction[0], origin[1] + t * direction[1],
                               origin[2] + t * direction[2]};
        if (!qmtklPointInBox(hit, cellBox))
            continue;
        const double d2 = qmtklDistanceSquared(hit, origin);
        if (!(d2 < best))
            continue;
        qmtklLibVertex* const* v = r.facet->GetVertices();
        if (!qmtklPointInTriangle(hit, v[0]->Position(), v[1]->Position(), v[2]->Position()))
            continue;
        best = d2;
        result = r.facet;
    }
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
    const bool records = m_bPlaneRecords && m_bRecordsComplete;
    m_walk.Run(
        origin, direction, 0.0, m_bEarlyStop ? qmtklGridWalk::Reach(m_dCell) : 1e300, squaredDistance,
        [this](const double* p, QMFpArray<qmtklCell*>& cells) { GetCellsAt(p, cells); },
        [&](const QMFpArray<qmtklCell*>& cells) {
            for (qmtklCell* cell : cells) {
                double cellBox[6];
                CellBox(*cell, cellBox);
                if (records)
                    NearestHitInRecords(*cell, cellBox, origin, direction, skip, squaredDistance, result);
                else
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
