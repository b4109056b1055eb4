/*
 * Keeps chains of 3D points with a running bounding box, cleans, resamples and orients them, and
 * works out which chain lies inside which. BuildEdges makes edges from the current points and
 * BuildEntries makes entries from those edges and points, so the order is points, edges, entries;
 * a later change of the points rebuilds neither. BuildNesting works on flat copies of the loops
 * and carries parents and children back to the originals by id. Records store either edges or
 * points as fixed-size memory images, and the readers touch a loop only after the whole record has
 * been read.
 */
#include "thickness/kernel/qmtklLoop.h"

#include "thickness/kernel/qmtklConcavePointOrEdge.h"
#include "thickness/kernel/qmtklEdge.h"
#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklRectangle.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// With u a unit vector along p to q, the length of u x w is |w| times the sine of the angle
// between them, which is the distance of c from the infinite line, not from the segment. The
// points p and q must differ for the line to have a direction.
double DistanceToLine(const qmtklLoopPoint& p, const qmtklLoopPoint& q, const qmtklLoopPoint& c)
{
    double u[3] = {q.x - p.x, q.y - p.y, q.z - p.z};
    qmtklNormalise(u);
    const double w[3] = {c.x - p.x, c.y - p.y, c.z - p.z};
    double x[3];
    qmtklCross(u, w, x);
    return qmtklLength(x);
}

double Distance(const qmtklLoopPoint& a, const qmtklLoopPoint& b)
{
    const double d[3] = {a.x - b.x, a.y - b.y, a.z - b.z};
    return qmtklLength(d);
}

// Erases by the mark alone, so callers must first set or clear the mark of each point; a mark left
// over from earlier would cost a point.
void EraseMarked(std::vector<qmtklLoopPoint>& points)
{
    points.erase(std::remove_if(points.begin(), points.end(), [](const qmtklLoopPoint& p) { return p.marked; }),
                 points.end());
}

} // namespace

qmtklLoop::qmtklLoop() : m_pChildLoops(new qmtklLoopList)
{
    ResetBox();
}

// Runs DeleteEntries before DeleteEdges because entries refer to edges; the second run of it
// inside DeleteEdges finds a null pointer and returns.
qmtklLoop::~qmtklLoop()
{
    delete m_pChildLoops;
    DeleteEntries();
    DeleteEdges();
}

void qmtklLoop::DeleteEntries()
{
    if (!m_pEntries)
        return;
    for (qmtklConcavePointOrEdge* entry : *m_pEntries)
        delete entry;
    delete m_pEntries;
    // Null means "not built", which the accessors test and which makes a repeated delete harmless.
    m_pEntries = nullptr;
}

void qmtklLoop::DeleteEdges()
{
    // The entries point at the edges: they go first.
    DeleteEntries();
    if (!m_pEdges)
        return;
    for (qmtklEdge* edge : *m_pEdges)
        delete edge;
    delete m_pEdges;
    m_pEdges = nullptr;
}

// The empty box is inside out, minimum above maximum, so that the first Grow sets both ends. This
// works for coordinates between -1e9 and 1e9. Dropping points does not shrink the box; it starts
// afresh only here.
void qmtklLoop::ResetBox()
{
    for (int a = 0; a < 3; ++a) {
        m_min[a] = 1e9;
        m_max[a] = -1e9;
    }
}

void qmtklLoop::Grow(double x, double y, double z)
{
    const double p[3] = {x, y, z};
    for (int a = 0; a < 3; ++a) {
        m_min[a] = std::min(m_min[a], p[a]);
        m_max[a] = std::max(m_max[a], p[a]);
    }
}

void qmtklLoop::AddPoint(double x, double y, double z)
{
    m_points.push_back({x, y, z, 0});
    Grow(x, y, z);
}

void qmtklLoop::PrependPoint(double x, double y, double z)
{
    m_points.insert(m_points.begin(), qmtklLoopPoint{x, y, z, 0});
    Grow(x, y, z);
}

// Compares axis by axis, unlike HasPoint, which takes the straight distance. A point off by 0.9e-5
// on all three axes counts as present here, yet at a distance of about 1.56e-5 HasPoint does not
// find it. Each call scans all points.
int qmtklLoop::AddPointUnique(double x, double y, double z)
{
    for (const qmtklLoopPoint& p : m_points)
        if (std::fabs(p.x - x) < 1e-5 && std::fabs(p.y - y) < 1e-5 && std::fabs(p.z - z) < 1e-5)
            return 0;
    AddPoint(x, y, z);
    return 1;
}

int qmtklLoop::HasPointWithin(const double p[3], double tol) const
{
    for (const qmtklLoopPoint& q : m_points) {
        const double d[3] = {q.x - p[0], q.y - p[1], q.z - p[2]};
        if (qmtklLength(d) < tol)
            return 1;
    }
    return 0;
}

int qmtklLoop::SharesPoint(const qmtklLoop& other) const
{
    for (const qmtklLoopPoint& q : other.m_points) {
        const double p[3] = {q.x, q.y, q.z};
        if (HasPoint(p))
            return 1;
    }
    return 0;
}

void qmtklLoop::GetBox(double box[6]) const
{
    for (int a = 0; a < 3; ++a) {
        box[a] = m_min[a];
        box[a + 3] = m_max[a];
    }
}

void qmtklLoop::AddChildLoop(qmtklLoop* child)
{
    m_pChildLoops->Add(child);
}

void qmtklLoop::AppendPointsOf(const qmtklLoop& other)
{
    const std::vector<qmtklLoopPoint> copy = other.m_points; // other may be this loop
    for (const qmtklLoopPoint& p : copy)
        AddPoint(p.x, p.y, p.z);
}

void qmtklLoop::PrependPointsOfReversed(const qmtklLoop& other)
{
    // The copy lets other be this loop, whose vector would otherwise change while it is being
    // walked.
    const std::vector<qmtklLoopPoint> copy = other.m_points;
    for (const qmtklLoopPoint& p : copy)
        PrependPoint(p.x, p.y, p.z);
}

void qmtklLoop::ReversePoints()
{
    std::reverse(m_points.begin(), m_points.end());
}

void qmtklLoop::RemovePoints(const std::vector<char>& drop)
{
    // A drop shorter than the point list leaves the marks of the remaining points as they were, so
    // pass one entry per point.
    for (size_t i = 0; i < m_points.size() && i < drop.size(); ++i)
        m_points[i].marked = drop[i] ? 1 : 0;
    EraseMarked(m_points);
}

// Compares each point with the last one kept, not with its direct neighbour, so a slow drift of
// tiny steps still keeps a point once it has moved 1e-5 on some axis. For A A B A the second A is
// marked in the loop and the final A by the check after it, leaving A B and returning 2.
int qmtklLoop::RemoveRepeatedPoints()
{
    auto same = [](const qmtklLoopPoint& a, const qmtklLoopPoint& b) {
        return std::fabs(a.x - b.x) < 1e-5 && std::fabs(a.y - b.y) < 1e-5 && std::fabs(a.z - b.z) < 1e-5;
    };
    const size_t before = m_points.size();
    size_t kept = 0;
    for (size_t i = 0; i < m_points.size(); ++i) {
        m_points[i].marked = i > 0 && same(m_points[i], m_points[kept]) ? 1 : 0;
        if (!m_points[i].marked)
            kept = i;
    }
    // Here kept is the last surviving point. It is 0 when only the first point survives, and
    // without the test that point would match itself and be dropped.
    if (kept > 0 && same(m_points[kept], m_points[0]))
        m_points[kept].marked = 1;
    EraseMarked(m_points);
    return int(before - m_points.size());
}

int qmtklLoop::IsStraight() const
{
    // Written as i + 2 < size because size - 2 would wrap round for an unsigned size below 2.
    for (size_t i = 0; i + 2 < m_points.size(); ++i) {
        const double a[3] = {m_points[i].x, m_points[i].y, m_points[i].z};
        const double b[3] = {m_points[i + 1].x, m_points[i + 1].y, m_points[i + 1].z};
        const double c[3] = {m_points[i + 2].x, m_points[i + 2].y, m_points[i + 2].z};
        if (!qmtklAreCollinear(a, b, c))
            return 0;
    }
    return 1;
}

// Each distance is taken to the direct predecessor, even one already marked. With tol 0.05, points
// at 0, 0.04 and 0.08 shrink to the first, although 0.08 is further than tol from it.
void qmtklLoop::RemoveClosePoints(double tol)
{
    // Marks can be nonzero here, for example after ReadPointRecord, and would make EraseMarked
    // drop unrelated points.
    for (qmtklLoopPoint& p : m_points)
        p.marked = 0;
    for (size_t i = 1; i < m_points.size(); ++i)
        if (Distance(m_points[i], m_points[i - 1]) < tol)
            m_points[i].marked = 1;
    EraseMarked(m_points);
}

// Walks along the chain with a line through two neighbouring points, extends the run while the
// tested points stay within tol of that line, and then drops the inside of the run. Marks are only
// collected during the walk, so indices stay valid until the single erase at the end.
void qmtklLoop::Simplify(double tol)
{
    if (m_points.size() < 4)
        return;
    // Neighbours that nearly coincide give no reliable line direction, so they go before any line
    // is laid through them.
    RemoveClosePoints(5e-5);
    const int n = int(m_points.size());
    if (n < 2)
        return;
    const int last = n - 1;
    for (qmtklLoopPoint& p : m_points)
        p.marked = 0;
    // On each pass pi is i - 1 and qi is i: the line runs through these two, and the first point
    // tested is i + 1.
    int pi = 0, qi = 1, i = 1;
    while (i < n) {
        int k = i + 1;
        int stop = -1;
        for (; k <= last; ++k) {
            const qmtklLoopPoint& c = k == last ? m_points[0] : m_points[k];
            if (DistanceToLine(m_points[pi], m_points[qi], c) >= tol) {
                stop = k;
                break;
            }
        }
        if (stop < 0) {
            for (int j = i; j <= last - 1; ++j)
                m_points[j].marked = 1;
            break;
        }
        // The very next point is already off the line, so there is nothing to drop and the line
        // moves on by one point.
        if (stop == i + 1) {
            pi = qi;
            qi = qi + 1;
            i += 1;
            continue;
        }
        // The point before stop is the corner and stays. With i = 1 and stop = 4, points 1 and 2
        // are marked, 3 is kept, and the next line runs through 3 and 4.
        for (int j = i; j <= stop - 2; ++j)
            m_points[j].marked = 1;
        pi = stop - 1;
        qi = stop;
        i = stop;
    }
    EraseMarked(m_points);
    // The walk starts at point 0 and so never judges it as an inside point of a run. In a closed
    // loop it may lie on the line from the last point to the second; the size test leaves at least
    // 4 points.
    if (closed && m_points.size() > 4 &&
        DistanceToLine(m_points[0], m_points[1], m_points.back()) < tol)
        m_points.erase(m_points.begin());
}

void qmtklLoop::GetCoordinates(std::vector<double>& xyz) const
{
    xyz.clear();
    xyz.reserve(m_points.size() * 3);
    for (const qmtklLoopPoint& p : m_points) {
        xyz.push_back(p.x);
        xyz.push_back(p.y);
        xyz.push_back(p.z);
    }
}

// Returns 1 when the loop runs counter-clockwise seen against n, 0 when clockwise, and -1 when the
// side cannot be found. It steps off the middle of the first edge to both sides in the plane, and
// the side that falls inside the polygon tells the direction.
int qmtklLoop::OrientationSide(const double n[3]) const
{
    if (m_points.size() < 3)
        return -1;
    const qmtklLoopPoint& a = m_points[0];
    const qmtklLoopPoint& b = m_points[1];
    const double p0[3] = {a.x, a.y, a.z}, p1[3] = {b.x, b.y, b.z};
    double e[3], off[3];
    qmtklSub(p0, p1, e);
    qmtklCross(e, n, off);
    std::vector<double> xyz;
    GetCoordinates(xyz);
    // For a unit n at right angles to the edge, the probe lies 0.001 of the edge length away from
    // it, so it scales with the edge.
    for (double sign : {1.0, -1.0}) {
        double c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = (p0[k] + p1[k]) / 2 + sign * 0.001 * off[k];
        if (!qmtklPointInPolygon(xyz.data(), int(m_points.size()), c))
            continue;
        // The triangle from the inside probe to the edge ends turns the same way as the loop. For
        // p0 = (0,0), p1 = (1,0), an inside above the edge and n = +z, the probe is (0.5, 0.001)
        // and the cross product is +0.001 along z, giving 1.
        double u[3], w[3], x[3];
        qmtklSub(p0, c, u);
        qmtklSub(p1, c, w);
        qmtklCross(u, w, x);
        return qmtklDot3(x, n) < 0 ? 0 : 1;
    }
    return -1;
}

void qmtklLoop::OrientInner(const double n[3])
{
    // A result of -1 leaves the order alone here and in OrientOuter, so neither of them reverses a
    // loop on a guess.
    if (OrientationSide(n) == 0)
        ReversePoints();
}

void qmtklLoop::OrientOuter(const double n[3])
{
    if (OrientationSide(n) == 1)
        ReversePoints();
}

int qmtklLoop::Contains(const qmtklLoop& other) const
{
    double mine[6], theirs[6];
    GetBox(mine);
    other.GetBox(theirs);
    // A cheap way out before the point tests: a loop with a smaller box cannot hold the other one.
    // Equal boxes go on to the point tests.
    if (qmtklBoxSurfaceArea(mine) < qmtklBoxSurfaceArea(theirs))
        return 0;
    std::vector<double> xyz;
    GetCoordinates(xyz);
    for (const qmtklLoopPoint& q : other.m_points) {
        const double p[3] = {q.x, q.y, q.z};
        if (!qmtklPointInPolygon(xyz.data(), int(m_points.size()), p))
            return 0;
    }
    return 1;
}

void qmtklLoop::ProjectPoints(const qmtklPlaneAxes& frame, std::vector<double>& uv) const
{
    uv.clear();
    uv.reserve(m_points.size() * 2);
    for (const qmtklLoopPoint& q : m_points) {
        const double p[3] = {q.x, q.y, q.z};
        double x, y;
        frame.Project(p, x, y);
        uv.push_back(x);
        uv.push_back(y);
    }
}

// Shoelace formula over the projected points, with the last joined to the first whatever closed
// says. The unit square (0,0), (1,0), (1,1), (0,1) gives the terms 0, 1, 1, 0 and so an area of 1.
// Without points the loop does not run, so the modulo by n is never reached.
double qmtklLoop::SignedArea(const qmtklPlaneAxes& frame) const
{
    std::vector<double> uv;
    ProjectPoints(frame, uv);
    const size_t n = m_points.size();
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        sum += uv[2 * i] * uv[2 * j + 1] - uv[2 * j] * uv[2 * i + 1];
    }
    return sum / 2;
}

// ---- loop list ------------------------------------------------------------------------------

qmtklLoop* qmtklLoopList::FindById(int id) const
{
    for (qmtklLoop* loop : m_loops)
        if (loop->id == id)
            return loop;
    return nullptr;
}

int qmtklLoopList::Remove(const qmtklLoop* loop)
{
    for (int i = 0; i < m_loops.GetSize(); ++i)
        if (m_loops[i] == loop) {
            // Later positions shift down by one, so the search ends at the first match.
            m_loops.RemoveAt(i);
            return 1;
        }
    return 0;
}

void qmtklLoopList::CollectTopLevel(QMFpArray<qmtklLoop*>& out) const
{
    for (qmtklLoop* loop : m_loops)
        if (!loop->GetParent())
            out.Add(loop);
}

// Sorts from the smallest to the largest box, using only x and y, so it suits loops lying in the
// xy plane such as the flat copies of BuildNesting. It overwrites sortKey and changes positions in
// the list.
void qmtklLoopList::SortByBoxArea()
{
    for (qmtklLoop* loop : m_loops) {
        double b[6];
        loop->GetBox(b);
        loop->sortKey = std::fabs((b[3] - b[0]) * (b[4] - b[1]));
    }
    const int n = m_loops.GetSize();
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (m_loops[i]->sortKey > m_loops[j]->sortKey)
                std::swap(m_loops[i], m_loops[j]);
}

// Needs the list sorted by SortByBoxArea: the first later loop that contains this one is then the
// smallest such loop, its direct parent. With nested boxes of area 1, 4 and 9, the first gets the
// second as parent, not the third. A loop that nothing contains keeps its parent pointer.
void qmtklLoopList::FindParent(int j)
{
    qmtklLoop* loop = m_loops[j];
    for (int k = j + 1; k < m_loops.GetSize(); ++k)
        if (m_loops[k]->Contains(*loop)) {
            loop->SetParent(m_loops[k]);
            m_loops[k]->AddChildLoop(loop);
            return;
        }
}

// Nesting is decided on flat copies so that the originals keep their 3D points and their order in
// this list; only close points are removed from them. The id, set to the position here, is what
// ties a copy to its original after sorting.
void qmtklLoopList::BuildNesting(const double normal[3], const double origin[3])
{
    qmtklPlaneAxes frame;
    frame.Set(normal, origin);
    qmtklLoopList flat;
    for (int i = 0; i < m_loops.GetSize(); ++i) {
        qmtklLoop* loop = m_loops[i];
        loop->RemoveClosePoints(5e-5);
        loop->id = i;
        auto* copy = new qmtklLoop;
        copy->id = i;
        std::vector<double> uv;
        loop->ProjectPoints(frame, uv);
        for (size_t k = 0; k + 1 < uv.size(); k += 2)
            copy->AddPoint(uv[k], uv[k + 1], 0.0);
        flat.Add(copy);
    }
    // Sorting must come before the search for parents, and moves only the copies.
    flat.SortByBoxArea();
    for (int j = 0; j < flat.Count(); ++j)
        flat.FindParent(j);
    for (qmtklLoop* loop : m_loops) {
        const qmtklLoop* copy = flat.FindById(loop->id);
        // The parent of a copy is itself a copy that is deleted below, so it is translated to the
        // original with the same id.
        loop->SetParent(copy->GetParent() ? FindById(copy->GetParent()->id) : nullptr);
        // Emptied first, so that calling this again does not list children twice.
        loop->GetChildLoops()->RemoveAll();
        const qmtklLoopList* children = copy->GetChildLoops();
        for (int c = 0; c < children->Count(); ++c)
            loop->AddChildLoop(FindById(children->Get(c)->id));
    }
    // The list does not delete its loops when it goes out of scope, so the copies have to be
    // deleted here, after the last use of their parents and children.
    flat.DeleteAll();
}

void qmtklLoopList::DeleteAll()
{
    for (qmtklLoop* loop : m_loops)
        delete loop;
    m_loops.RemoveAll();
}

// Goes through the points themselves rather than the loop boxes, which may still cover dropped
// points. It ignores z and so describes the loops in the xy plane.
qmtklRectangle qmtklLoopList::GetBoundingRectangle() const
{
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    bool any = false;
    for (const qmtklLoop* loop : m_loops)
        for (const qmtklLoopPoint& p : loop->GetPoints()) {
            lo[0] = std::min(lo[0], p.x);
            lo[1] = std::min(lo[1], p.y);
            hi[0] = std::max(hi[0], p.x);
            hi[1] = std::max(hi[1], p.y);
            any = true;
        }
    if (!any)
        return qmtklRectangle();
    return qmtklRectangle(qmtklPoint(lo[0], lo[1], 0.0), qmtklPoint(hi[0], hi[1], 0.0));
}

void qmtklLoopList::WriteText(const char* path) const
{
    if (!path)
        return;
    for (int i = 0; i < m_loops.GetSize(); ++i)
        m_loops[i]->WriteText((std::string(path) + std::to_string(i) + ".dbg").c_str());
}

// ---- resampling, normal, edges and entries --------------------------------------------------

void qmtklLoop::Resample(double step)
{
    // The negated comparison also catches a NaN step, which step <= 0.0 would let through.
    if (!(step > 0.0) || !std::isfinite(step) || m_points.empty())
        return;
    std::vector<qmtklLoopPoint> pts = m_points;
    // Repeating the first point turns the closing segment into an ordinary one. The loop below
    // writes only segment starts, so the repeat does not reach the result; an open chain gets its
    // last point added separately.
    if (closed)
        pts.push_back(pts.front());
    std::vector<qmtklLoopPoint> out;
    out.reserve(pts.size());
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const qmtklLoopPoint& s = pts[i];
        const qmtklLoopPoint& e = pts[i + 1];
        out.push_back(s);
        const double c = Distance(s, e);
        if (!(c > step))
            continue;
        // For c = 10 and step = 3, k is 3 and m runs 2, 1, so t is 0.4 and 0.7: new points at 4
        // and 7, with the leftover of 4 at the start. Between one and two steps k is 1 and the
        // segment stays whole.
        const double k = std::floor(c / step);
        // Back from the end by m steps, m = k - 1 down to 1, so the points run forward.
        for (double m = k - 1; m >= 1; m -= 1) {
            const double t = (c - m * step) / c;
            out.push_back({s.x + t * (e.x - s.x), s.y + t * (e.y - s.y), s.z + t * (e.z - s.z), 0});
        }
    }
    if (!closed)
        out.push_back(pts.back());
    m_points.swap(out);
}

// Takes the corner q between p and r and chooses the order of the cross product so that the loop
// runs counter-clockwise about the result. For p = (0,0), q = (1,0), r = (1,1) in a square, rq =
// (0,1) and pq = (-1,0), and their cross product points to +z.
int qmtklLoop::LoopNormal(double out[3]) const
{
    std::vector<double> xyz;
    GetCoordinates(xyz);
    const int n = int(m_points.size());
    for (int i = 0; i + 2 < n; ++i) {
        const double* p = &xyz[3 * size_t(i)];
        const double* q = p + 3;
        const double* r = p + 6;
        double rq[3], pq[3];
        qmtklSub(r, q, rq);
        qmtklSub(p, q, pq);
        const double angle = qmtklAngleBetween(rq, pq);
        // Skips straight runs and folds back, where the cross product has no usable direction. The
        // negated form also skips a NaN angle.
        if (!(angle > 1e-5 && angle < 179.99999))
            continue;
        double centroid[3];
        qmtklTriangleCentroid(p, q, r, centroid);
        // A centroid inside the loop means a convex corner. At a reflex corner it falls outside
        // and the two vectors are swapped, which turns the normal back to the same side.
        if (qmtklPointInPolygon(xyz.data(), n, centroid))
            return qmtklUnitCross(rq, pq, out);
        return qmtklUnitCross(pq, rq, out);
    }
    return 0;
}

void qmtklLoop::ProjectInto(const qmtklPlaneAxes& frame, qmtklLoop& other) const
{
    std::vector<double> uv;
    ProjectPoints(frame, uv);
    for (size_t k = 0; k + 1 < uv.size(); k += 2)
        other.AddPoint(uv[k], uv[k + 1], 0.0);
}

// Edge i starts at point i. Call it again after the points change, since the point methods do not
// update the edges.
void qmtklLoop::BuildEdges()
{
    DeleteEdges();
    m_pEdges = new QMFpArray<qmtklEdge*>;
    const int n = int(m_points.size());
    for (int i = 0; i < n; ++i) {
        const qmtklLoopPoint& a = m_points[size_t(i)];
        // The modulo joins the last point to the first. Two points therefore give two edges, there
        // and back, and one point gives an edge from itself to itself.
        const qmtklLoopPoint& b = m_points[size_t((i + 1) % n)];
        m_pEdges->Add(new qmtklEdge(a.x, a.y, a.z, b.x, b.y, b.z, i));
    }
}

int qmtklLoop::BuildEntries()
{
    // Old entries go even when there are no edges to build new ones from.
    DeleteEntries();
    if (!m_pEdges)
        return 0;
    m_pEntries = new QMFpArray<qmtklConcavePointOrEdge*>;
    for (qmtklEdge* edge : *m_pEdges)
        m_pEntries->Add(new qmtklConcavePointOrEdge(edge));
    const size_t n = m_points.size();
    for (size_t i = 0; i < n; ++i) {
        const qmtklLoopPoint& p = m_points[i];
        // Adding n before subtracting 1 keeps the unsigned index from wrapping at i = 0.
        const qmtklLoopPoint& r = m_points[(i + n - 1) % n];
        const qmtklLoopPoint& q = m_points[(i + 1) % n];
        qmtklVector toR(r.x - p.x, r.y - p.y, r.z - p.z), toQ(q.x - p.x, q.y - p.y, q.z - p.z);
        toR.Normalise();
        toQ.Normalise();
        // With unit vectors, z is the sine of the turn from toR to toQ for a loop in the xy plane,
        // so the limit does not depend on edge length and nearly straight points are passed over.
        // For r = (0,0), p = (1,0), q = (1,1), toR = (-1,0) and toQ = (0,1) give z = -1, and a
        // corner entry is added.
        if (toR.Cross(toQ).z < -1e-5)
            m_pEntries->Add(new qmtklConcavePointOrEdge(new qmtklVector(p.x, p.y, p.z)));
    }
    return 1;
}

// ---- session file records -----------------------------------------------------------------

namespace {

// Records are copied to and from the file byte for byte with no swapping, so the struct layouts
// below are the file format.
static_assert(std::endian::native == std::endian::little, "the session file's records are little-endian images");

struct RecordHeader {
    int32_t id;
    int32_t closed;
    int32_t count;
};
static_assert(sizeof(RecordHeader) == 12);

// The unused field fills the gap before the 8-byte doubles, so no undefined padding bytes reach
// the file; the size check guards the layout.
struct EdgeEntry {
    int32_t index;
    int32_t unused;
    double xyz[3];
    double value;
};
static_assert(sizeof(EdgeEntry) == 40);

// Here the unused field fills the tail, which would otherwise be padding up to a multiple of 8.
struct PointEntry {
    double xyz[3];
    int32_t marked;
    int32_t unused;
};
static_assert(sizeof(PointEntry) == 32);

template <class T>
void WriteImage(std::FILE* file, const T& record)
{
    std::fwrite(&record, sizeof(T), 1, file);
}

// True only when the whole record was read; a cut-off one counts as a failure.
template <class T>
bool ReadImage(std::FILE* file, T& record)
{
    return std::fread(&record, sizeof(T), 1, file) == 1;
}

// Reads count entries one by one, so that a count larger than the file allocates no more
// than the file holds.
template <class T>
bool ReadEntries(std::FILE* file, int count, std::vector<T>& out)
{
    if (count < 0)
        return false;
    for (int i = 0; i < count; ++i) {
        T entry;
        if (!ReadImage(file, entry))
            return false;
        out.push_back(entry);
    }
    return true;
}

} // namespace

// An edge record is built from the edges and not from the points, so with mode 1 and no edges only
// a header with count 0 is written.
void qmtklLoop::WriteRecord(std::FILE* file, int mode) const
{
    if (!file)
        return;
    if (mode == 1) {
        // Collected first because the header, which carries the count, comes before the entries in
        // the file.
        std::vector<EdgeEntry> entries;
        const int m = GetEdgeCount();
        auto add = [&entries](const qmtklEdge* edge, const qmtklPoint& p, double value) {
            EdgeEntry entry{edge->GetId(), 0, {p.x, p.y, p.z}, value};
            entries.push_back(entry);
        };
        if (closed) {
            for (int i = 0; i < m; ++i)
                add(GetEdge(i), GetEdge(i)->GetStart(), GetEdge(i)->GetValue());
        } else if (m > 0) {
            // The closing edge is no part of an open chain: the points are the starts of the
            // others and the end of the last of them.
            const int last = std::max(0, m - 2);
            // With the edges BuildEdges makes for 4 points, m is 4 and last is 2: the starts of
            // edges 0, 1 and 2 are written, then the end of edge 2, which gives the 4 points. A
            // single edge gives just its start with the value -1.
            for (int i = 0; i < m - 1; ++i)
                add(GetEdge(i), GetEdge(i)->GetStart(), GetEdge(i)->GetValue());
            add(GetEdge(last), m >= 2 ? GetEdge(last)->GetEnd() : GetEdge(last)->GetStart(), -1.0);
        }
        WriteImage(file, RecordHeader{id, closed, int32_t(entries.size())});
        for (const EdgeEntry& entry : entries)
            WriteImage(file, entry);
        return;
    }
    WriteImage(file, RecordHeader{id, closed, int32_t(m_points.size())});
    for (const qmtklLoopPoint& p : m_points)
        WriteImage(file, PointEntry{{p.x, p.y, p.z}, p.marked, 0});
}

int qmtklLoop::ReadEdgeRecord(std::FILE* file)
{
    RecordHeader header;
    std::vector<EdgeEntry> entries;
    // Everything is read into local storage first, so a failed read returns before the loop is
    // changed.
    if (!file || !ReadImage(file, header) || !ReadEntries(file, header.count, entries))
        return 0;
    id = header.id;
    closed = header.closed;
    // Old edges and entries go even when the record is too short to build new ones. The points are
    // not cleared, so the ones read are added behind those already there.
    DeleteEdges();
    if (entries.size() < 2)
        return 1;
    m_pEdges = new QMFpArray<qmtklEdge*>;
    auto add = [this](const EdgeEntry& from, const EdgeEntry& to) {
        auto* edge = new qmtklEdge(from.xyz[0], from.xyz[1], from.xyz[2], to.xyz[0], to.xyz[1], to.xyz[2], from.index);
        edge->SetValue(from.value);
        m_pEdges->Add(edge);
        AddPoint(from.xyz[0], from.xyz[1], from.xyz[2]);
    };
    // Three entries give two edges and two points in an open loop; a closed one gets a third edge
    // back to the first entry, and with it the third point.
    for (size_t i = 0; i + 1 < entries.size(); ++i)
        add(entries[i], entries[i + 1]);
    if (closed)
        add(entries.back(), entries.front());
    return 1;
}

int qmtklLoop::ReadPointRecord(std::FILE* file)
{
    RecordHeader header;
    std::vector<PointEntry> entries;
    if (!file || !ReadImage(file, header) || !ReadEntries(file, header.count, entries))
        return 0;
    m_points.clear();
    // AddPoint only widens the box, so without the reset it would still cover the replaced points.
    ResetBox();
    for (const PointEntry& entry : entries) {
        AddPoint(entry.xyz[0], entry.xyz[1], entry.xyz[2]);
        // AddPoint sets the mark to 0, so the stored mark is put back afterwards.
        m_points.back().marked = entry.marked;
    }
    return 1;
}

// ---- debug dumps ----------------------------------------------------------------------------

void qmtklLoop::WriteText(const char* path) const
{
    std::FILE* file = path ? std::fopen(path, "w") : nullptr;
    if (!file)
        return;
    std::fprintf(file, "%d \n", int(m_points.size()));
    for (const qmtklLoopPoint& p : m_points)
        std::fprintf(file, " %lf %lf %lf \n", p.x, p.y, p.z);
    std::fclose(file);
}

// Opens for appending, so repeated calls collect in one file, whereas WriteText replaces its file.
// Each edge gives a block of a point count of 2 and the two points. The normal is taken about +z,
// which fits loops in the xy plane.
void qmtklLoop::WriteEdgeSegments(const char* path) const
{
    std::FILE* file = path ? std::fopen(path, "a") : nullptr;
    if (!file)
        return;
    const double up[3] = {0, 0, 1};
    for (int i = 0; i < GetEdgeCount(); ++i) {
        const qmtklEdge* edge = GetEdge(i);
        const qmtklPoint m = edge->GetMidpoint();
        const qmtklPoint tip = m + edge->InPlaneNormal(up) * edge->GetValue();
        std::fprintf(file, "2\n");
        std::fprintf(file, "%lf  %lf  %lf\n", m.x, m.y, m.z);
        std::fprintf(file, "%lf  %lf  %lf\n", tip.x, tip.y, tip.z);
    }
    std::fclose(file);
}

// The count on the first line is of entries, not of lines: an edge entry takes two lines and a
// corner one, so 4 edges and 1 corner give a count of 5 and 9 lines.
void qmtklLoop::WriteEntries(const char* path) const
{
    std::FILE* file = path ? std::fopen(path, "a") : nullptr;
    if (!file)
        return;
    std::fprintf(file, "%d\n", m_pEntries ? m_pEntries->GetSize() : 0);
    if (m_pEntries)
        for (const qmtklConcavePointOrEdge* entry : *m_pEntries) {
            if (entry->isEdge && entry->edge) {
                const qmtklPoint s = entry->edge->GetStart(), e = entry->edge->GetEnd();
                std::fprintf(file, "%f,%f,%f\n", s.x, s.y, s.z);
                std::fprintf(file, "%f,%f,%f\n", e.x, e.y, e.z);
            } else if (entry->point) {
                std::fprintf(file, "%f,%f,%f\n", entry->point->x, entry->point->y, entry->point->z);
            }
        }
    std::fclose(file);
}
