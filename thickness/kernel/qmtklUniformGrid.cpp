#include "thickness/kernel/qmtklUniformGrid.h"

#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklLibVertex.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Far more cells than the size rule ever asks for: a box this large in cell units means a
// degenerate request (an extent of zero defeats the rule), not a grid to allocate.
constexpr double kMaxCells = 64.0 * 1024 * 1024;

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
    for (int a = 0; a < 3; ++a) {
        box[a] = m_origin[a] + index[a] * m_dCell;
        box[a + 3] = m_origin[a] + (index[a] + 1) * m_dCell;
    }
}

void qmtklUniformGrid::AddFacet(qmtklLibFacet* facet)
{
    if (!facet || m_cells.empty())
        return;
    double box[6];
    facet->GetBox(box);
    const int counts[3] = {m_nx, m_ny, m_nz};
    int lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        const double from = std::floor((box[a] - m_origin[a]) / m_dCell) - 1;
        const double to = std::ceil((box[a + 3] - m_origin[a]) / m_dCell) + 1;
        lo[a] = int(std::max(0.0, from));
        hi[a] = int(std::min(double(counts[a] - 1), to));
    }
    qmtklLibVertex* const* v = facet->GetVertices();
    const double* a = v[0]->Position();
    const double* b = v[1]->Position();
    const double* c = v[2]->Position();
    for (int i = lo[0]; i <= hi[0]; ++i)
        for (int j = lo[1]; j <= hi[1]; ++j)
            for (int k = lo[2]; k <= hi[2]; ++k) {
                qmtklCell* cell = GetCell(i, j, k);
                double cellBox[6];
                CellBox(*cell, cellBox);
                if (qmtklTriangleBoxOverlap(cellBox, a, b, c))
                    cell->Add(facet);
            }
}

void qmtklUniformGrid::GetCellsAt(const double point[3], QMFpArray<qmtklCell*>& cells)
{
    if (m_cells.empty())
        return;
    const int counts[3] = {m_nx, m_ny, m_nz};
    int candidates[3][2];
    int ncand[3];
    for (int a = 0; a < 3; ++a) {
        const double u = (point[a] - m_origin[a]) / m_dCell;
        if (!(u <= counts[a] + 1e-5 && u >= -1e-5))
            return; // also for not-a-number
        const int i = int(u);
        if (std::fabs(u - i) < 1e-5) {
            if (i > 0 && i < counts[a]) {
                candidates[a][0] = i - 1;
                candidates[a][1] = i;
                ncand[a] = 2;
            } else if (i >= counts[a]) {
                candidates[a][0] = i - 1;
                ncand[a] = 1;
            } else {
                candidates[a][0] = i;
                ncand[a] = 1;
            }
        } else {
            candidates[a][0] = i;
            ncand[a] = 1;
        }
        // A point just inside the far border (u up to n + 1e-5, not on plane n) would name
        // cell n, one past the end.
        for (int c = 0; c < ncand[a]; ++c)
            if (candidates[a][c] >= counts[a] || candidates[a][c] < 0)
                return;
    }
    for (int x = 0; x < ncand[0]; ++x)
        for (int y = 0; y < ncand[1]; ++y)
            for (int z = 0; z < ncand[2]; ++z)
                cells.Add(GetCell(candidates[0][x], candidates[1][y], candidates[2][z]));
}

double qmtklUniformGrid::PlaneParameter(int axis) const
{
    const double position = m_origin[axis] + m_plane[axis] * m_dCell;
    return (position - m_o[axis]) / m_d[axis];
}

void qmtklUniformGrid::WalkChoose()
{
    int axis;
    if (m_tAxis[1] > m_tAxis[0])
        axis = m_tAxis[2] > m_tAxis[0] ? 0 : 2;
    else
        axis = m_tAxis[2] > m_tAxis[1] ? 1 : 2;
    m_tNext = m_tAxis[axis];
    m_crossing[axis] = 1.0;
}

void qmtklUniformGrid::WalkSegment(QMFpArray<qmtklCell*>& cells)
{
    const double tPrev = m_tCur;
    m_tCur = m_tNext;
    const double t = (tPrev + m_tCur) / 2;
    const double p[3] = {m_o[0] + t * m_d[0], m_o[1] + t * m_d[1], m_o[2] + t * m_d[2]};
    GetCellsAt(p, cells);
}

void qmtklUniformGrid::WalkStart(const double o[3], const double d[3], QMFpArray<qmtklCell*>& cells)
{
    std::copy(o, o + 3, m_o);
    std::copy(d, d + 3, m_d);
    m_tCur = m_tNext = 0;
    for (int a = 0; a < 3; ++a) {
        m_crossing[a] = 0;
        m_tAxis[a] = 1e9;
        const double u = (o[a] - m_origin[a]) / m_dCell;
        if (d[a] > 1e-5)
            m_plane[a] = int(std::ceil(u));
        else if (d[a] < -1e-5)
            m_plane[a] = int(std::floor(u));
        else
            m_plane[a] = -1;
        if (m_plane[a] != -1)
            m_tAxis[a] = PlaneParameter(a);
    }
    WalkChoose();
    WalkSegment(cells);
}

bool qmtklUniformGrid::WalkAdvance(QMFpArray<qmtklCell*>& cells)
{
    const int counts[3] = {m_nx, m_ny, m_nz};
    int axis = -1;
    for (int a = 0; a < 3; ++a)
        if (m_crossing[a] != 0.0)
            axis = a;
    if (axis < 0 || m_plane[axis] < 0 || m_plane[axis] > counts[axis])
        return false;
    if (m_d[axis] > 1e-5)
        ++m_plane[axis];
    else if (m_d[axis] < -1e-5)
        --m_plane[axis];
    else
        m_plane[axis] = -1;
    m_tAxis[axis] = m_plane[axis] != -1 || std::fabs(m_d[axis]) > 1e-5 ? PlaneParameter(axis) : 1e9;
    m_crossing[axis] = 0;
    WalkChoose();
    const int before = cells.GetSize();
    WalkSegment(cells);
    return cells.GetSize() > before;
}

qmtklLibFacet* qmtklUniformGrid::FindNearestHit(const double origin[3], const double direction[3],
                                                const qmtklParameters*, double& squaredDistance,
                                                const qmtklLibFacet* skip)
{
    squaredDistance = 1e9;
    qmtklLibFacet* result = nullptr;
    if (m_cells.empty())
        return nullptr;
    QMFpArray<qmtklCell*> cells(16, 8);
    const double directionLength = qmtklLength(direction);
    const double reach = 1.7320508075688772 * m_dCell + 1e-4;
    WalkStart(origin, direction, cells);
    // Bounded: every advance crosses one grid plane, and a ray crosses each at most once.
    const long maxSteps = long(m_nx) + m_ny + m_nz + 8;
    for (long step = 0; step <= maxSteps; ++step) {
        for (qmtklCell* cell : cells) {
            const QMFpArray<qmtklEntity*>* items = cell->Items();
            if (!items)
                continue;
            double cellBox[6];
            CellBox(*cell, cellBox);
            double cellBest = 1e9;
            qmtklLibFacet* cellWinner = nullptr;
            for (qmtklEntity* entity : *items) {
                auto* facet = static_cast<qmtklLibFacet*>(entity);
                if (facet == skip)
                    continue;
                const double* n = facet->Normal();
                double centroid[3];
                facet->GetCentroid(centroid);
                double t;
                if (!qmtklRayPlane(origin, direction, n, -qmtklDot3(n, centroid), t))
                    continue;
                const double hit[3] = {origin[0] + t * direction[0], origin[1] + t * direction[1],
                                       origin[2] + t * direction[2]};
                if (!qmtklPointInBox(hit, cellBox))
                    continue;
                qmtklLibVertex* const* v = facet->GetVertices();
                if (!qmtklPointInTriangle(hit, v[0]->Position(), v[1]->Position(), v[2]->Position()))
                    continue;
                const double d2 = qmtklDistanceSquared(hit, origin);
                if (d2 < cellBest) {
                    cellBest = d2;
                    cellWinner = facet;
                }
            }
            if (cellWinner && cellBest < squaredDistance) {
                squaredDistance = cellBest;
                result = cellWinner;
            }
        }
        cells.RemoveAll();
        // Every later cell holds the midpoint of a later segment, so any hit in it lies at
        // least (end of this segment - cell diagonal - slack) along the ray. Once the best
        // hit is nearer than that, no later one can be strictly nearer: the walk may stop
        // without changing the answer.
        if (result && std::sqrt(squaredDistance) < m_tCur * directionLength - reach)
            break;
        if (!WalkAdvance(cells))
            break;
    }
    return result;
}

int qmtklUniformGrid::IsSphereEmpty(const qmtklLibFacet* reference, const double*, const double m[3],
                                    double r)
{
    if (m_cells.empty())
        return 1;
    if (!std::isfinite(r) || !std::isfinite(m[0]) || !std::isfinite(m[1]) || !std::isfinite(m[2]))
        return 0; // nothing can be said about such a sphere: not known to be empty
    if (r < 0)
        r = 0;
    double a = m_dCell / 2;
    if (r / a < 5)
        a = r / 5;
    const double* refNormal = reference ? reference->Normal() : nullptr;
    QMFpArray<qmtklCell*> visited(64, 32);
    QMFpArray<qmtklCell*> found(16, 8);
    int result = 1;
    double zLow = m[2] - r, zHigh = m[2] + r;
    while (zLow <= m[2] && result) {
        const double g = std::sqrt(std::fabs(r * r - (m[2] - zLow) * (m[2] - zLow)));
        // A sphere of radius 0 (a = 0) is tested at its poles only, one point each.
        const double q = a > 0 ? std::floor(g * 2 * kPi / a) + 1 : 1;
        const double theta = 2 * kPi / q;
        const double cs = std::cos(theta), sn = std::sin(theta);
        double vx = g, vy = 0;
        for (long k = 1; k <= long(q) && result; ++k) {
            const double rx = vx * cs - vy * sn, ry = vx * sn + vy * cs;
            vx = rx;
            vy = ry;
            for (double z : {zLow, zHigh}) {
                const double p[3] = {m[0] + vx, m[1] + vy, z};
                found.RemoveAll();
                GetCellsAt(p, found);
                for (qmtklCell* cell : found) {
                    if (cell->GetMark() == 1)
                        continue;
                    cell->SetMark(1);
                    visited.Add(cell);
                    const QMFpArray<qmtklEntity*>* items = cell->Items();
                    if (!items)
                        continue;
                    for (qmtklEntity* entity : *items) {
                        auto* facet = static_cast<qmtklLibFacet*>(entity);
                        const double* n = facet->Normal();
                        if (refNormal && std::fabs(n[0] - refNormal[0]) < 1e-5 &&
                            std::fabs(n[1] - refNormal[1]) < 1e-5 && std::fabs(n[2] - refNormal[2]) < 1e-5)
                            continue;
                        qmtklLibVertex* const* v = facet->GetVertices();
                        if (qmtklSphereMeetsTriangle(m, r, v[0]->Position(), v[1]->Position(), v[2]->Position())) {
                            result = 0;
                            break;
                        }
                    }
                    if (!result)
                        break;
                }
                if (!result)
                    break;
            }
        }
        if (a <= 0)
            break;
        zLow += a;
        zHigh -= a;
    }
    for (qmtklCell* cell : visited)
        cell->SetMark(0);
    return result;
}
