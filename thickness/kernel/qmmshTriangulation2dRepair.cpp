// Repairs and checks of a mesh beyond the constrained build: restoring every loop segment by
// inserted crossing points, single crossings, collapses onto the border and along the loops,
// dropping points outside the region, the validity check and clearing edges from the
// enclosure points.
#include "thickness/kernel/qmmshTriangulation2d.h"

#include "thickness/kernel/qmtklGeometry.h"

#include <algorithm>
#include <cmath>

void qmmshTriangulation2d::SetListItems(qmtklList<qmmshPoint2d>& list, const std::vector<qmmshPoint2d*>& items)
{
    list.Clear();
    for (qmmshPoint2d* p : items) {
        list.ToLast();
        list.InsertAfter(p);
    }
}

int qmmshTriangulation2d::IsStraight(const qmmshPoint2d& p, const qmmshPoint2d& q, const qmmshPoint2d& r,
                                     double degrees)
{
    const double pq[3] = {p.x - q.x, p.y - q.y, 0.0}, rq[3] = {r.x - q.x, r.y - q.y, 0.0};
    return std::fabs(180.0 - qmtklAngleBetween(pq, rq)) < degrees;
}

namespace {

// p lies on the segment a-b: collinear with its ends, within 1e-5 of their coordinate range
// and not the same as either end.
bool MeshPointOnSegment(const qmmshPoint2d& p, const qmmshPoint2d& a, const qmmshPoint2d& b)
{
    if (p.IsSame(a) || p.IsSame(b))
        return false;
    if (p.x < std::min(a.x, b.x) - 1e-5 || p.x > std::max(a.x, b.x) + 1e-5 || p.y < std::min(a.y, b.y) - 1e-5 ||
        p.y > std::max(a.y, b.y) + 1e-5)
        return false;
    const double pa[3] = {a.x, a.y, 0.0}, pb[3] = {b.x, b.y, 0.0}, pp[3] = {p.x, p.y, 0.0};
    return qmtklAreCollinear(pa, pb, pp) != 0;
}

} // namespace

int qmmshTriangulation2d::RestoreAllEdges()
{
    auto restore = [this](qmtklList<qmmshPoint2d>& loop) {
        const std::vector<qmmshPoint2d*> pts = qmmshListItems(loop);
        const size_t n = pts.size();
        if (n < 2)
            return 0;
        std::vector<qmmshPoint2d*> rebuilt;
        // A loop of two points has one segment.
        const size_t segments = n == 2 ? 1 : n;
        for (size_t k = 0; k < n; ++k) {
            qmmshPoint2d* a = pts[k];
            qmmshPoint2d* b = pts[(k + 1) % n];
            rebuilt.push_back(a);
            qmmshTriangle2d *left, *right;
            if (k >= segments || a->IsSame(*b) || FindEdge(a, b, left, right))
                continue;
            std::vector<qmmshPoint2d*> passed;
            if (const int code = InsertCrossingsAlong(a, b, passed))
                return code;
            std::vector<qmmshPoint2d*> on;
            for (qmmshPoint2d* p : passed)
                if (MeshPointOnSegment(*p, *a, *b) && std::find(on.begin(), on.end(), p) == on.end() &&
                    std::find(pts.begin(), pts.end(), p) == pts.end())
                    on.push_back(p);
            const double dx = b->x - a->x, dy = b->y - a->y;
            std::stable_sort(on.begin(), on.end(), [&](const qmmshPoint2d* u, const qmmshPoint2d* w) {
                return (u->x - a->x) * dx + (u->y - a->y) * dy < (w->x - a->x) * dx + (w->y - a->y) * dy;
            });
            rebuilt.insert(rebuilt.end(), on.begin(), on.end());
        }
        SetListItems(loop, rebuilt);
        return 0;
    };
    if (const int code = restore(outerFront))
        return code;
    for (int i = 0; i < holeCount; ++i)
        if (const int code = restore(holeFronts[i]))
            return code;
    return 0;
}

qmmshPoint2d* qmmshTriangulation2d::InsertCrossing(qmmshTriangle2d* t, const qmmshPoint2d& a, const qmmshPoint2d& b)
{
    if (!t)
        return nullptr;
    const double pa[2] = {a.x, a.y}, pb[2] = {b.x, b.y};
    // Edge v0v1 lies opposite vertex 2, v1v2 opposite 0, v2v0 opposite 1.
    static constexpr int kEnds[3][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}};
    for (const auto& e : kEnds) {
        const qmmshPoint2d* u = t->vertices[e[0]];
        const qmmshPoint2d* w = t->vertices[e[1]];
        const double pu[2] = {u->x, u->y}, pw[2] = {w->x, w->y};
        double x[2], x2[2];
        if (!qmtklSegmentIntersect2D(pa, pb, pu, pw, x, x2))
            continue;
        const int before = points.Count();
        qmmshPoint2d* p = GetOrCreatePoint(x[0], x[1]);
        if (SplitEdge(t, e[2], p, 0))
            return p;
        // A point made for the refused split goes again, so the mesh is as it was.
        if (points.Count() > before)
            DeletePoint(p);
        return nullptr;
    }
    return nullptr;
}

int qmmshTriangulation2d::CollapseToBorder(qmmshPoint2d* p)
{
    if (!p)
        return 0;
    for (qmmshTriangle2d* t : qmmshListItems(p->triangles)) {
        const int i = t->FirstBorderEdge(p);
        if (i < 0)
            continue;
        // The edge opposite vertex i joins p and the triangle's third vertex.
        return Collapse(p, t->vertices[3 - i - t->VertexIndex(p)], 0);
    }
    return 0;
}

int qmmshTriangulation2d::CollapseInnerLoopPoints()
{
    int collapsed = 0;
    auto collapseIn = [this, &collapsed](qmtklList<qmmshPoint2d>& loop) {
        for (qmmshPoint2d* p : qmmshListItems(loop)) {
            // An earlier collapse may have freed the point with a removed triangle.
            if (p->isBoundary || !loop.FindPointer(p))
                continue;
            if (loop.AtEnd())
                loop.Rewind();
            else
                loop.Next();
            qmmshPoint2d* next = loop.Current();
            if (next != p && Collapse(p, next, 0))
                ++collapsed;
        }
    };
    collapseIn(outerFront);
    for (int i = 0; i < holeCount; ++i)
        collapseIn(holeFronts[i]);
    return collapsed;
}

int qmmshTriangulation2d::DropOutsidePoints(qmtklList<qmmshPoint2d>& list)
{
    int dropped = 0;
    for (qmmshPoint2d* p : qmmshListItems(list))
        if (!IsInsideDomain(p->x, p->y) && list.FindPointer(p)) {
            list.RemoveCurrent();
            ++dropped;
        }
    return dropped;
}

int qmmshTriangulation2d::CheckTriangles()
{
    for (const qmmshTriangle2d* t : qmmshListItems(triangles))
        if (!t->IsValid())
            return 0;
    return 1;
}

int qmmshTriangulation2d::FlipEnclosurePairs()
{
    // Each flip takes an edge from an enclosure point and gives none to any, so the rounds end;
    // the bound only guards against a mesh whose links were broken from outside.
    const long maxRounds = 3L * triangles.Count() + 8;
    for (long round = 0; round < maxRounds; ++round) {
        bool flipped = false;
        for (qmmshTriangle2d* t : qmmshListItems(triangles)) {
            for (int i = 0; i < 3; ++i) {
                qmmshTriangle2d* n = t->neighbours[i];
                if (!n)
                    continue;
                const int back = n->NeighbourIndex(t);
                if (back < 0)
                    continue;
                const int shared = t->vertices[(i + 1) % 3]->isEnclosurePoint + t->vertices[(i + 2) % 3]->isEnclosurePoint;
                const int apart = t->vertices[i]->isEnclosurePoint + n->vertices[back]->isEnclosurePoint;
                if (shared == 1 && apart == 0 && Flip(t, n)) {
                    // t has new vertices: its other pairs wait for the next round.
                    flipped = true;
                    break;
                }
            }
        }
        if (!flipped)
            break;
    }
    return triangles.Count();
}
