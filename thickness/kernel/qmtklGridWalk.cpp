#include "thickness/kernel/qmtklGridWalk.h"
#include "thickness/kernel/qmtklConstants.h"

#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklGrid.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklLibVertex.h"

#include <algorithm>
#include <cmath>

namespace {
using qmtklConstants::kPi;
}

bool qmtklCellCandidates(const double point[3], const double origin[3], double c, const int n[3],
                         int candidates[3][2], int count[3])
{
    for (int a = 0; a < 3; ++a) {
        const double u = (point[a] - origin[a]) / c;
        if (!(u <= n[a] + 1e-5 && u >= -1e-5))
            return false; // also for not-a-number
        const int i = int(u);
        if (std::fabs(u - i) < 1e-5) {
            if (i > 0 && i < n[a]) {
                candidates[a][0] = i - 1;
                candidates[a][1] = i;
                count[a] = 2;
            } else if (i >= n[a]) {
                candidates[a][0] = i - 1;
                count[a] = 1;
            } else {
                candidates[a][0] = i;
                count[a] = 1;
            }
        } else {
            candidates[a][0] = i;
            count[a] = 1;
        }
        // A point just inside the far border (u up to n + 1e-5, not on plane n) would name
        // cell n, one past the end.
        for (int k = 0; k < count[a]; ++k)
            if (candidates[a][k] >= n[a] || candidates[a][k] < 0)
                return false;
    }
    return true;
}

bool qmtklSureOverlap::Set(const double a[3], const double b[3], const double c[3])
{
    m_bUsable = false;
    const double* p[3] = {a, b, c};
    double edge[3][3], longest = 0.0, scale = 0.0;
    for (int e = 0; e < 3; ++e) {
        qmtklSub(p[(e + 1) % 3], p[e], edge[e]);
        longest = std::max(longest, qmtklLength(edge[e]));
        for (int i = 0; i < 3; ++i)
            scale = std::max(scale, std::fabs(p[e][i]));
    }
    double normal[3];
    qmtklCross(edge[0], edge[1], normal);
    const double twiceArea = qmtklLength(normal);
    // Needle-thin or flat triangles go to the full test.
    if (!(twiceArea > 1e-6 * longest * longest) || !std::isfinite(twiceArea))
        return false;
    for (int i = 0; i < 3; ++i)
        m_n[i] = normal[i] / twiceArea;
    std::copy(a, a + 3, m_a);
    for (int e = 0; e < 3; ++e)
        m_corners[e] = p[e];
    qmtklSub(b, a, m_u);
    qmtklSub(c, a, m_v);
    m_d00 = qmtklDot3(m_u, m_u);
    m_d01 = qmtklDot3(m_u, m_v);
    m_d11 = qmtklDot3(m_v, m_v);
    const double denominator = m_d00 * m_d11 - m_d01 * m_d01;
    if (!(denominator > 0.0))
        return false;
    m_dInverse = 1.0 / denominator;
    m_nSum = std::fabs(m_n[0]) + std::fabs(m_n[1]) + std::fabs(m_n[2]);
    for (int e = 0; e < 3; ++e) {
        double inward[3];
        qmtklCross(m_n, edge[e], inward);
        const double length = qmtklLength(inward);
        if (!(length > 0.0))
            return false;
        for (int i = 0; i < 3; ++i)
            m_m[e][i] = inward[i] / length;
        m_c[e] = qmtklDot3(m_m[e], p[e]);
        m_mSum[e] = std::fabs(m_m[e][0]) + std::fabs(m_m[e][1]) + std::fabs(m_m[e][2]);
    }
    // Far above the rounding of these sums and of the full test's projections, far below any
    // size that matters.
    m_dSlack = 1e-9 * (1.0 + scale + longest);
    m_dApart = 1e-8 / twiceArea;
    m_dLongest = longest;
    for (int e = 0; e < 3; ++e) {
        const double* d = edge[e];
        std::copy(d, d + 3, m_side[e]);
        // Along x, y and z crossed with the side the side's own two corners project alike.
        const double* own = p[e];
        const double* other = p[(e + 2) % 3];
        const double onSide[3] = {d[1] * own[2] - d[2] * own[1], d[2] * own[0] - d[0] * own[2],
                                  d[0] * own[1] - d[1] * own[0]};
        const double off[3] = {d[1] * other[2] - d[2] * other[1], d[2] * other[0] - d[0] * other[2],
                               d[0] * other[1] - d[1] * other[0]};
        for (int k = 0; k < 3; ++k) {
            m_axisLo[3 * e + k] = std::min(onSide[k], off[k]);
            m_axisHi[3 * e + k] = std::max(onSide[k], off[k]);
        }
        m_axisSum[3 * e] = std::fabs(d[1]) + std::fabs(d[2]);
        m_axisSum[3 * e + 1] = std::fabs(d[0]) + std::fabs(d[2]);
        m_axisSum[3 * e + 2] = std::fabs(d[0]) + std::fabs(d[1]);
    }
    SetBoxScale(0.0);
    // The full test works with products of edges and coordinates: below 1e6 their rounding
    // stays under 1e-9, a tenth of its slack.
    m_bTouching = (scale + longest) * longest * longest <= 1e6;
    m_bUsable = true;
    return true;
}

void qmtklCellRange(const double box[6], const double origin[3], double c, const int n[3], int lo[3], int hi[3])
{
    // The triangle-box test separates a cell on a coordinate axis once the facet's box lies
    // beyond the cell's by more than its slack (1e-8): only the cells within that of the box,
    // widened for rounding, can take the facet, so the range holds those and no others.
    constexpr double kReach = 1e-6;
    for (int a = 0; a < 3; ++a) {
        const double from = std::floor((box[a] - kReach - origin[a]) / c);
        const double to = std::floor((box[a + 3] + kReach - origin[a]) / c);
        lo[a] = int(std::max(0.0, from));
        hi[a] = int(std::min(double(n[a] - 1), to));
    }
}

void qmtklNearestHitInCell(const qmtklCell& cell, const double cellBox[6], const double origin[3],
                           const double direction[3], const qmtklLibFacet* skip, bool byNormal, double& best,
                           qmtklLibFacet*& result)
{
    const QMFpArray<qmtklEntity*>* items = cell.Items();
    if (!items)
        return;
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
        // Only a strictly nearer hit can replace the best, so the costly triangle test is left
        // to those.
        const double d2 = qmtklDistanceSquared(hit, origin);
        if (!(d2 < best))
            continue;
        qmtklLibVertex* const* v = facet->GetVertices();
        const int inside = byNormal
                               ? qmtklPointInTriangleByNormal(hit, v[0]->Position(), v[1]->Position(),
                                                              v[2]->Position(), n)
                               : qmtklPointInTriangle(hit, v[0]->Position(), v[1]->Position(), v[2]->Position());
        if (!inside)
            continue;
        best = d2;
        result = facet;
    }
}

int qmtklSphereRingTest(qmtklGrid& grid, const qmtklLibFacet* reference, const double m[3], double r, double step)
{
    if (!std::isfinite(r) || !std::isfinite(m[0]) || !std::isfinite(m[1]) || !std::isfinite(m[2]))
        return 0; // nothing can be said about such a sphere: not known to be empty
    if (r < 0)
        r = 0;
    double a = step;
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
                grid.GetCellsAt(p, found);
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
