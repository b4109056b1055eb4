#pragma once
// The cell walk of a ray through a grid of cubic cells, shared by the uniform grid and both
// levels of the two-level grid. The walk steps from one grid plane to the next; each step
// gives the midpoint of the ray's segment between two crossings, and the grid looks up the
// cells containing that point. The state lives in the grid that owns the walk, so a grid
// answers one ray query at a time.

#include "thickness/kernel/qmtklCell.h"
#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklLibVertex.h"

#include <algorithm>
#include <cmath>

class qmtklGridWalk {
public:
    // The grid the walk runs in: its minimum corner, cell size and cell counts.
    void SetGrid(const double origin[3], double cell, int nx, int ny, int nz)
    {
        std::copy(origin, origin + 3, m_origin);
        m_c = cell;
        m_n[0] = nx;
        m_n[1] = ny;
        m_n[2] = nz;
    }

    // Starts a walk at o along d and takes its first segment. shift moves the origin by that
    // much along the ray's direction per axis before the first plane is chosen, so that a walk
    // started on a plane does not take that plane as its first crossing.
    void Start(const double o[3], const double d[3], double shift)
    {
        std::copy(o, o + 3, m_o);
        std::copy(d, d + 3, m_d);
        m_tCur = m_tNext = 0;
        for (int a = 0; a < 3; ++a) {
            m_crossing[a] = 0;
            m_tAxis[a] = 1e9;
            if (d[a] > 1e-5)
                m_plane[a] = int(std::ceil((o[a] - m_origin[a] + shift) / m_c));
            else if (d[a] < -1e-5)
                m_plane[a] = int(std::floor((o[a] - m_origin[a] - shift) / m_c));
            else
                m_plane[a] = -1;
            if (m_plane[a] != -1)
                m_tAxis[a] = PlaneParameter(a);
        }
        Choose();
        Segment();
    }

    // Crosses the chosen plane and takes the next segment; false (nothing taken) when the
    // crossed plane lies outside the grid.
    bool Advance()
    {
        int axis = -1;
        for (int a = 0; a < 3; ++a)
            if (m_crossing[a] != 0.0)
                axis = a;
        if (axis < 0 || m_plane[axis] < 0 || m_plane[axis] > m_n[axis])
            return false;
        if (m_d[axis] > 1e-5)
            ++m_plane[axis];
        else if (m_d[axis] < -1e-5)
            --m_plane[axis];
        else
            m_plane[axis] = -1;
        m_tAxis[axis] = m_plane[axis] != -1 || std::fabs(m_d[axis]) > 1e-5 ? PlaneParameter(axis) : 1e9;
        m_crossing[axis] = 0;
        Choose();
        Segment();
        return true;
    }

    // Walks a ray from o along d through the grid: cellsAt(point, cells) looks up the cells of
    // each segment's midpoint and visit(cells) tests them. The walk ends at the first segment
    // after the first that yields no cells, where the ray leaves the grid, or once best (a
    // squared distance, 1e9 while nothing is hit) is nearer than anything a later segment can
    // hold: every later cell holds the midpoint of a later segment, so a hit in it lies at
    // least (end of this segment - reach) along the ray, reach being the cell diagonal plus
    // slack. Stopping there cannot change the answer.
    template <class CellsAt, class Visit>
    void Run(const double o[3], const double d[3], double shift, double reach, const double& best, CellsAt cellsAt,
             Visit visit)
    {
        QMFpArray<qmtklCell*> cells(16, 8);
        const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        Start(o, d, shift);
        cellsAt(Midpoint(), cells);
        // Bounded: every advance crosses one grid plane, and a ray crosses each at most once.
        const long maxSteps = long(m_n[0]) + m_n[1] + m_n[2] + 8;
        for (long step = 0; step <= maxSteps; ++step) {
            visit(cells);
            cells.RemoveAll();
            if (best < 1e9 && std::sqrt(best) < SegmentEnd() * length - reach)
                return;
            if (!Advance())
                return;
            cellsAt(Midpoint(), cells);
            if (cells.GetSize() == 0)
                return;
        }
    }

    // How far along a ray a hit in a cell can lie from a point the cell was looked up by: the
    // cell's diagonal, widened by the look-up's tolerance (1e-5 in cell units per axis) and
    // the hit's (1e-5 outside the cell's box per axis), with room to spare.
    static double Reach(double cell) { return 1.7320508075688772 * (cell * (1 + 1e-4) + 1e-4); }

    // The midpoint of the current segment.
    const double* Midpoint() const { return m_mid; }
    // The ray parameter at the end of the current segment (where the next crossing lies).
    double SegmentEnd() const { return m_tCur; }
    // The ray point where the current segment begins (the last crossing, or the origin).
    void EntryPoint(double out[3]) const
    {
        for (int a = 0; a < 3; ++a)
            out[a] = m_o[a] + m_tPrev * m_d[a];
    }

private:
    double PlaneParameter(int axis) const
    {
        const double position = m_origin[axis] + m_plane[axis] * m_c;
        return (position - m_o[axis]) / m_d[axis];
    }

    // Ties go to z over y over x.
    void Choose()
    {
        int axis;
        if (m_tAxis[1] > m_tAxis[0])
            axis = m_tAxis[2] > m_tAxis[0] ? 0 : 2;
        else
            axis = m_tAxis[2] > m_tAxis[1] ? 1 : 2;
        m_tNext = m_tAxis[axis];
        m_crossing[axis] = 1.0;
    }

    void Segment()
    {
        m_tPrev = m_tCur;
        m_tCur = m_tNext;
        const double t = (m_tPrev + m_tCur) / 2;
        for (int a = 0; a < 3; ++a)
            m_mid[a] = m_o[a] + t * m_d[a];
    }

    double m_origin[3] = {0, 0, 0};
    double m_c = 0;
    int m_n[3] = {0, 0, 0};

    double m_o[3] = {0, 0, 0};
    double m_d[3] = {0, 0, 0};
    double m_tPrev = 0, m_tCur = 0, m_tNext = 0;
    double m_tAxis[3] = {1e9, 1e9, 1e9};
    double m_crossing[3] = {0, 0, 0};
    int m_plane[3] = {-1, -1, -1};
    double m_mid[3] = {0, 0, 0};
};

// The cells of a grid (minimum corner origin, cell size c, counts n) that contain a point within
// 1e-5 in cell units: up to two candidates per axis, lower index first. False (nothing to
// look up) when the point lies outside on some axis or is not a number.
bool qmtklCellCandidates(const double point[3], const double origin[3], double c, const int n[3],
                         int candidates[3][2], int count[3]);

// The index range of the cells a facet with this box can overlap by the triangle-box test,
// clipped to the grid.
void qmtklCellRange(const double box[6], const double origin[3], double c, const int n[3], int lo[3], int hi[3]);

// The exact box of cell (i, j, k).
inline void qmtklCellBox(const double origin[3], double c, const int index[3], double box[6])
{
    for (int a = 0; a < 3; ++a) {
        box[a] = origin[a] + index[a] * c;
        box[a + 3] = origin[a] + (index[a] + 1) * c;
    }
}

// Shortcuts of the triangle-box test. A box the triangle's plane passes by, with room beyond
// the full test's slack and rounding, is surely apart. A box the triangle surely meets: its plane runs
// through the box (or along a face of it) and every corner of the box lies over the
// triangle's inside with room to spare far beyond rounding. Such a box holds a piece of the
// triangle, so no axis separates them and qmtklTriangleBoxOverlap answers 1; the boxes left to
// it are the others. So is a box that holds, with the same room, a corner of the triangle or the
// point of the triangle nearest above or below its centre. A plane along a face touches the box only: it counts where the full test's
// slack of 1e-8 lies far above its rounding (coordinates and edges small enough), as it does for
// the faces of a body that lie on the grid's border.
class qmtklSureOverlap {
public:
    // False (Classify always -1) for a triangle without area or a needle of one.
    bool Set(const double a[3], const double b[3], const double c[3]);
    // The cubic box centred at centre with half its edge h: 1 when the triangle surely meets
    // it, 0 when its plane surely passes it by (farther than the full test's slack of 1e-8, in
    // its units, and far beyond rounding), -1 when the full test must tell.
    int Classify(const double centre[3], double h) const
    {
        if (!m_bUsable)
            return -1;
        const double slack = m_dCellSlack;
        const double s = m_n[0] * (centre[0] - m_a[0]) + m_n[1] * (centre[1] - m_a[1]) + m_n[2] * (centre[2] - m_a[2]);
        const double reach = h * m_nSum;
        if (std::fabs(s) > reach + m_dApart + 100.0 * slack)
            return 0;
        // A corner of the triangle inside the box is a piece of it there; so is the point of the
        // triangle that the box's centre falls on, pulled onto the triangle where it falls
        // outside (the barycentric weights cut at 0).
        const double inside = h - slack;
        for (const double* p : m_corners)
            if (Inside(p, centre, inside))
                return 1;
        const double w[3] = {centre[0] - m_a[0], centre[1] - m_a[1], centre[2] - m_a[2]};
        const double d20 = w[0] * m_u[0] + w[1] * m_u[1] + w[2] * m_u[2];
        const double d21 = w[0] * m_v[0] + w[1] * m_v[1] + w[2] * m_v[2];
        double b1 = (m_d11 * d20 - m_d01 * d21) * m_dInverse;
        double b2 = (m_d00 * d21 - m_d01 * d20) * m_dInverse;
        const double b0 = 1.0 - b1 - b2;
        if (b0 < 0.0 || b1 < 0.0 || b2 < 0.0) {
            const double c0 = std::max(b0, 0.0);
            b1 = std::max(b1, 0.0), b2 = std::max(b2, 0.0);
            const double sum = c0 + b1 + b2;
            if (!(sum > 0.0))
                return -1;
            b1 /= sum, b2 /= sum;
        }
        const double p[3] = {m_a[0] + b1 * m_u[0] + b2 * m_v[0], m_a[1] + b1 * m_u[1] + b2 * m_v[1],
                             m_a[2] + b1 * m_u[2] + b2 * m_v[2]};
        if (Inside(p, centre, inside))
            return 1;
        // The plane through the box (or along a face) with every corner over the inside.
        if (!(std::fabs(s) <= reach - (m_bTouching ? 0.0 : slack)))
            return Undecided(centre, h, inside);
        for (int e = 0; e < 3; ++e) {
            const double dist = m_m[e][0] * centre[0] + m_m[e][1] * centre[1] + m_m[e][2] * centre[2] - m_c[e];
            if (!(dist >= h * m_mSum[e] + slack))
                return Undecided(centre, h, inside);
        }
        return 1;
    }
    // The room for rounding in the boxes to come: their coordinates stay within reach.
    void SetBoxScale(double reach)
    {
        m_dCellSlack = m_dSlack + 1e-9 * (3.0 * reach);
        m_dAxisMargin = 1e-8 + 100.0 * m_dCellSlack * (1.0 + m_dLongest);
        m_dAxisHalf = -1.0;
    }

private:
    // The boxes the tests above leave: apart across an edge, met by a side, or for the full test.
    int Undecided(const double centre[3], double h, double inside) const
    {
        if (ApartAcrossEdges(centre, h))
            return 0;
        return SideThroughBox(centre, inside) ? 1 : -1;
    }
    // Whether a side of the triangle runs through the box shrunk to half-edge `inside` (the
    // box less far more than rounding): then the triangle meets the box.
    bool SideThroughBox(const double centre[3], double inside) const
    {
        for (int e = 0; e < 3; ++e) {
            const double* from = m_corners[e];
            const double* d = m_side[e];
            double t0 = 0.0, t1 = 1.0;
            for (int a = 0; a < 3 && t0 <= t1; ++a) {
                const double lo = centre[a] - inside - from[a], hi = centre[a] + inside - from[a];
                if (d[a] == 0.0) {
                    if (lo > 0.0 || hi < 0.0)
                        t0 = 2.0;
                    continue;
                }
                double ta = lo / d[a], tb = hi / d[a];
                if (ta > tb)
                    std::swap(ta, tb);
                t0 = std::max(t0, ta);
                t1 = std::min(t1, tb);
            }
            if (t0 <= t1)
                return true;
        }
        return false;
    }
    // Whether one of the full test's nine axes (a coordinate axis crossed with an edge, in the
    // full test's own units) separates the box from the triangle by more than that test's slack
    // of 1e-8 plus room far beyond the rounding of both ways of projecting: then the full test
    // separates them too. Most boxes a facet's plane passes through near its sides are apart
    // this way.
    bool ApartAcrossEdges(const double centre[3], double h) const
    {
        if (h != m_dAxisHalf) {
            // The bounds for boxes of this size: every box of a grid has the same.
            m_dAxisHalf = h;
            for (int k = 0; k < 9; ++k) {
                const double room = h * m_axisSum[k] + m_dAxisMargin;
                m_axisBelow[k] = m_axisLo[k] - room;
                m_axisAbove[k] = m_axisHi[k] + room;
            }
        }
        for (int e = 0; e < 3; ++e) {
            const double* d = m_side[e];
            // x, y and z crossed with the side: (0, -dz, dy), (dz, 0, -dx), (-dy, dx, 0).
            const double q[3] = {d[1] * centre[2] - d[2] * centre[1], d[2] * centre[0] - d[0] * centre[2],
                                 d[0] * centre[1] - d[1] * centre[0]};
            for (int k = 0; k < 3; ++k)
                if (q[k] < m_axisBelow[3 * e + k] || q[k] > m_axisAbove[3 * e + k])
                    return true;
        }
        return false;
    }
    static bool Inside(const double p[3], const double centre[3], double reach)
    {
        return std::fabs(p[0] - centre[0]) <= reach && std::fabs(p[1] - centre[1]) <= reach &&
               std::fabs(p[2] - centre[2]) <= reach;
    }

    bool m_bUsable = false;
    const double* m_corners[3] = {nullptr, nullptr, nullptr};
    // The sides from the first corner and their products, for barycentric weights.
    double m_u[3] = {0, 0, 0}, m_v[3] = {0, 0, 0};
    double m_d00 = 0, m_d01 = 0, m_d11 = 0, m_dInverse = 1;
    double m_a[3] = {0, 0, 0};
    double m_n[3] = {0, 0, 0}; // the unit normal
    double m_nSum = 0;         // |n.x| + |n.y| + |n.z|: the box's reach along n per unit of h
    double m_m[3][3] = {};     // per edge the unit normal in the plane, towards the inside
    double m_c[3] = {0, 0, 0};
    double m_mSum[3] = {0, 0, 0};
    double m_dSlack = 0;
    double m_dCellSlack = 0;
    double m_dLongest = 0;
    double m_dApart = 0;      // the full test's plane slack, 1e-8, in lengths: 1e-8 / |(b - a) x (c - b)|
    bool m_bTouching = false; // a plane along a face of the box counts
    // The sides b - a, c - b, a - c; the full test's edge axes (x, y, z crossed with each
    // side), the triangle's extent along each, |a.x| + |a.y| + |a.z| (the box's reach per unit
    // of h), and the separation beyond which the full test surely separates too; and the
    // bounds a box centre's projection must stay within for boxes of half-edge m_dAxisHalf.
    // Set only for a usable triangle.
    double m_side[3][3];
    double m_axisLo[9], m_axisHi[9];
    double m_axisSum[9];
    double m_dAxisMargin = 0;
    mutable double m_dAxisHalf = -1.0;
    mutable double m_axisBelow[9], m_axisAbove[9];
};

// Calls file(i, j, k) for every cell of the range covering the facet's box whose exact box its
// triangle overlaps, i outer, j middle, k inner.
template <class File>
void qmtklForEachFiledCell(const qmtklLibFacet* facet, const double origin[3], double c, const int n[3], File file)
{
    double box[6];
    facet->GetBox(box);
    int lo[3], hi[3];
    qmtklCellRange(box, origin, c, n, lo, hi);
    qmtklLibVertex* const* v = facet->GetVertices();
    qmtklSureOverlap surely;
    const bool shortcut = (hi[0] - lo[0] + 1) * (hi[1] - lo[1] + 1) * (hi[2] - lo[2] + 1) > 1 &&
                          surely.Set(v[0]->Position(), v[1]->Position(), v[2]->Position());
    if (shortcut) {
        // Every box of the range lies within a cell of the facet's box.
        double reach = c;
        for (int a = 0; a < 6; ++a)
            reach = std::max(reach, std::fabs(box[a]) + 2 * c);
        surely.SetBoxScale(reach);
    }
    int index[3];
    for (index[0] = lo[0]; index[0] <= hi[0]; ++index[0])
        for (index[1] = lo[1]; index[1] <= hi[1]; ++index[1])
            for (index[2] = lo[2]; index[2] <= hi[2]; ++index[2]) {
                double cellBox[6];
                qmtklCellBox(origin, c, index, cellBox);
                if (shortcut) {
                    const double centre[3] = {(cellBox[0] + cellBox[3]) / 2, (cellBox[1] + cellBox[4]) / 2,
                                              (cellBox[2] + cellBox[5]) / 2};
                    const int sure = surely.Classify(centre, c / 2);
                    if (sure == 1)
                        file(index[0], index[1], index[2]);
                    if (sure >= 0)
                        continue;
                }
                if (qmtklTriangleBoxOverlap(cellBox, v[0]->Position(), v[1]->Position(), v[2]->Position()))
                    file(index[0], index[1], index[2]);
            }
}

// Files the facet in every cell (cellAt(i, j, k)) of the range covering its box whose exact box
// its triangle overlaps.
template <class CellAt>
void qmtklFileFacet(qmtklLibFacet* facet, const double origin[3], double c, const int n[3], CellAt cellAt)
{
    qmtklForEachFiledCell(facet, origin, c, n, [&](int i, int j, int k) { cellAt(i, j, k)->Add(facet); });
}

// Appends the cells (cellAt(i, j, k)) that contain the point, i outer, j middle, k inner.
template <class CellAt>
void qmtklCollectCellsAt(const double point[3], const double origin[3], double c, const int n[3],
                         QMFpArray<qmtklCell*>& cells, CellAt cellAt)
{
    int candidates[3][2];
    int count[3];
    if (!qmtklCellCandidates(point, origin, c, n, candidates, count))
        return;
    for (int x = 0; x < count[0]; ++x)
        for (int y = 0; y < count[1]; ++y)
            for (int z = 0; z < count[2]; ++z)
                cells.Add(cellAt(candidates[0][x], candidates[1][y], candidates[2][z]));
}

// Tests the facets of one cell (other than skip) against the ray: hit on the facet's plane,
// inside the cell's box within 1e-5 and inside the triangle. A hit strictly nearer than best
// (a squared distance) replaces best and result, so the first of equal hits is kept. byNormal
// picks the point-in-triangle test that works in the facet's own plane.
void qmtklNearestHitInCell(const qmtklCell& cell, const double cellBox[6], const double origin[3],
                           const double direction[3], const qmtklLibFacet* skip, bool byNormal, double& best,
                           qmtklLibFacet*& result);

class qmtklGrid;

// Sphere emptiness by rings of sample points (the uniform and two-level grids' test): the
// cells holding each ring point (the grid's GetCellsAt) are each tested once per query, and
// the first facet that touches the sphere (other than facets parallel to the reference facet)
// ends the test with 0. step is the grid's sampling step before the radius rule.
int qmtklSphereRingTest(qmtklGrid& grid, const qmtklLibFacet* reference, const double centre[3], double radius,
                        double step);
