// The constrained triangulation of a region: loop input, cleaning and orientation, points
// along the loop segments at the spacing, the boundary points inserted into an enclosing
// square, every loop segment restored as an edge and the triangles outside removed.
#include "thickness/kernel/qmmshTriangulation2d.h"

#include "thickness/kernel/qmtklGeometry.h"

#include <algorithm>
#include <cmath>

void qmmshTriangulation2d::BuildLoop(qmtklList<qmmshPoint2d>& loop, const double* xy, int count)
{
    for (int i = 0; xy && i < count; ++i) {
        const double x = xy[2 * i], y = xy[2 * i + 1];
        // The box grows before the duplicate test. It later sizes the enclosure and sets where the
        // ray of IsInsideLoop ends, so it must cover the points of every loop.
        if (x < minX)
            minX = x;
        if (y < minY)
            minY = y;
        if (x > maxX)
            maxX = x;
        if (y > maxY)
            maxY = y;
        auto* p = new qmmshPoint2d(x, y);
        p->isBoundary = 1;
        // The search covers the points of the whole mesh, so a hole point that coincides with an
        // outer one is dropped from the hole. An input that repeats its first point at the end
        // loses the repeat, since loops close implicitly.
        if (points.Find(p)) {
            delete p;
            continue;
        }
        AppendPoint(p);
        loop.ToLast();
        loop.InsertAfter(p);
    }
}

void qmmshTriangulation2d::SetOuterLoop(const double* xy, int count)
{
    // The points are appended to what the outer loop already holds; Clear is what empties it.
    BuildLoop(outerFront, xy, count);
    OrientOuter();
}

void qmmshTriangulation2d::SetHoleCount(int n)
{
    if (n < 0)
        n = 0;
    holeCount = n;
    // The lists do not own their points: those of replaced holes stay in the mesh's point list.
    holeFronts.reset(n ? new qmtklList<qmmshPoint2d>[size_t(n)] : nullptr);
    holeNext.reset(n ? new qmtklList<qmmshPoint2d>[size_t(n)] : nullptr);
}

int qmmshTriangulation2d::SetHoleLoop(const double* xy, int count, int index)
{
    if (index < 0 || index >= holeCount)
        return 0;
    BuildLoop(holeFronts[index], xy, count);
    OrientHole(index);
    return 1;
}

int qmmshTriangulation2d::Triangulate(double factor, double minimumSpacing)
{
    double spacing = factor;
    PrepareBoundary(spacing, minimumSpacing);
    // An outer loop of three points without holes is not meshed: the result is 0 and no triangles
    // are created.
    if (holeCount > 0 || outerFront.Count() >= 4)
        return BuildConstrained();
    return 0;
}

// ---- orientation and inside tests ----------------------------------------------------------

int qmmshTriangulation2d::LoopNormal(qmtklList<qmmshPoint2d>& loop, double out[3])
{
    out[0] = out[1] = out[2] = 0.0;
    const std::vector<qmmshPoint2d*> pts = qmmshListItems(loop);
    const size_t n = pts.size();
    // Looks for the first corner that is clearly not straight; the two corners that wrap past the
    // end of the list are not tried.
    for (size_t i = 0; i + 2 < n; ++i) {
        const qmmshPoint2d &p = *pts[i], &q = *pts[i + 1], &r = *pts[i + 2];
        const double rq[3] = {r.x - q.x, r.y - q.y, 0.0}, pq[3] = {p.x - q.x, p.y - q.y, 0.0};
        const double angle = qmtklAngleBetween(rq, pq);
        if (!(angle > 1e-5 && angle < 169.99999))
            continue;
        // If the middle of the three points lies inside the loop, the corner is convex and its
        // turn is that of the loop; otherwise it is a notch and the turn is reversed. For (0,0),
        // (1,0), (1,1) on a counter-clockwise square the middle is inside and the cross product
        // points to +z.
        const double cx = (p.x + q.x + r.x) / 3.0, cy = (p.y + q.y + r.y) / 3.0;
        if (IsInsideLoop(loop, cx, cy))
            return qmtklUnitCross(rq, pq, out);
        return qmtklUnitCross(pq, rq, out);
    }
    // No corner turns by more than 10 degrees (a finely divided circle, say): the sign of the
    // enclosed area tells the sense instead, so that such a loop is not turned round blindly.
    double twiceArea = 0.0;
    // Sums the cross products of successive points, which is twice the signed area: 2 for a
    // counter-clockwise unit square. An area too small to tell gives 0.
    for (size_t i = 0; i < n; ++i) {
        const qmmshPoint2d &a = *pts[i], &b = *pts[(i + 1) % n];
        twiceArea += a.x * b.y - b.x * a.y;
    }
    if (std::fabs(twiceArea) <= 1e-5)
        return 0;
    out[2] = twiceArea > 0.0 ? 1.0 : -1.0;
    return 1;
}

void qmmshTriangulation2d::OrientOuter()
{
    if (outerFront.Count() == 0)
        return;
    double n[3];
    LoopNormal(outerFront, n);
    // The narrow window around 1 absorbs the rounding of a unit normal.
    if (!(n[2] > 0.99999 && n[2] < 1.00001))
        outerFront.Reverse();
}

void qmmshTriangulation2d::OrientHole(int i)
{
    if (i < 0 || i >= holeCount || holeFronts[i].Count() == 0)
        return;
    double n[3];
    LoopNormal(holeFronts[i], n);
    // Holes run the other way round, so the region lies to the left of every loop, outer and inner
    // alike.
    if (!(n[2] > -1.00001 && n[2] < -0.99999))
        holeFronts[i].Reverse();
}

// Counts how often a segment from the point to a place beyond the bounds crosses the loop: an odd
// count means inside. The loop's direction does not matter, and its closing segment is included.
int qmmshTriangulation2d::IsInsideLoop(qmtklList<qmmshPoint2d>& loop, double px, double py) const
{
    const std::vector<qmmshPoint2d*> pts = qmmshListItems(loop);
    const size_t n = pts.size();
    if (n == 0)
        return 0;
    // The far end is off every grid a model is likely to be drawn on, so the ray seldom
    // passes exactly through a loop point.
    const double p[2] = {px, py};
    const double r[2] = {maxX + 100.0 + 2.3e-5, maxY + 100.0 + 2.1e-5};
    int crossings = 0;
    for (size_t i = 0; i < n; ++i) {
        const double a[2] = {pts[i]->x, pts[i]->y};
        const double b[2] = {pts[(i + 1) % n]->x, pts[(i + 1) % n]->y};
        double x1[2], x2[2];
        if (qmtklSegmentIntersect2D(p, r, a, b, x1, x2))
            ++crossings;
    }
    return crossings % 2;
}

int qmmshTriangulation2d::IsInsideDomain(double px, double py)
{
    // An outer loop of three points or fewer is treated as having no inside, and a hole that small
    // excludes nothing.
    if (outerFront.Count() <= 3 || !IsInsideLoop(outerFront, px, py))
        return 0;
    for (int i = 0; i < holeCount; ++i)
        if (holeFronts[i].Count() > 3 && IsInsideLoop(holeFronts[i], px, py))
            return 0;
    return 1;
}

// ---- boundary preparation ------------------------------------------------------------------

void qmmshTriangulation2d::RemoveDegenerate(qmtklList<qmmshPoint2d>& loop)
{
    // Both passes leave a loop of three points or fewer untouched.
    if (loop.Count() >= 4) {
        const std::vector<qmmshPoint2d*> pts = qmmshListItems(loop);
        std::vector<qmmshPoint2d*> kept{pts[0]};
        // Comparison is with the last point kept, not with the direct predecessor; otherwise a
        // long run of closely spaced points could vanish as a whole.
        for (size_t i = 1; i < pts.size(); ++i) {
            if (pts[i]->IsNear(*kept.back()))
                DeletePoint(pts[i]);
            else
                kept.push_back(pts[i]);
        }
        // The loop is closed, so its end is also compared with its start; the start is the one
        // that stays.
        if (kept.size() > 1 && kept.back()->IsNear(*kept.front()))
            DeletePoint(kept.back());
    }
    if (loop.Count() >= 4) {
        const std::vector<qmmshPoint2d*> pts = qmmshListItems(loop);
        const size_t n = pts.size();
        std::vector<char> removed(n, 0);
        // Straightness is judged against the nearest points still kept, so small turns add up
        // instead of being lost one by one. In a regular polygon turning by 0.6 degrees per
        // corner, the turns seen in succession are 0.6, 0.9 and 1.2, so the third corner tried is
        // kept.
        for (size_t k = 1; k <= n; ++k) {
            const size_t i = k % n; // the first point comes last
            size_t prev = i == 0 ? n - 1 : i - 1;
            while (removed[prev] && prev != i)
                prev = prev == 0 ? n - 1 : prev - 1;
            size_t next = (i + 1) % n;
            while (removed[next] && next != i)
                next = (next + 1) % n;
            // No other point is left on one side, so there is no angle to test.
            if (prev == i || next == i)
                continue;
            if (IsStraight(*pts[prev], *pts[i], *pts[next], 1.0))
                removed[i] = 1;
        }
        for (size_t i = 0; i < n; ++i)
            if (removed[i])
                DeletePoint(pts[i]);
    }
}

// Walks from both ends towards the middle, e upwards and c downwards, with steps that drift
// towards each other's size. Steps of 0.3 and 0.3 give 0, 0.3, 0.5, 0.7, 1; steps of 0.4 give 0,
// 0.5, 1.
std::vector<double> qmmshTriangulation2d::GradedParameters(double a, double b)
{
    std::vector<double> front, back;
    if (!(a + b < 1.0) || !(a > 0.0) || !(b > 0.0))
        return front;
    double e = 0.0, c = 1.0;
    do {
        const double g = c - e;
        // The next step blends both sizes by the share a / g of the remaining gap, and grows by at
        // most a tenth so that neighbouring segments stay similar. Both new sizes are computed
        // from the old pair before either is replaced.
        const double h = std::min(1.1 * a, (1.0 - a / g) * a + (a / g) * b);
        const double l = std::min(1.1 * b, (b / g) * a + (1.0 - b / g) * b);
        front.push_back(e);
        back.push_back(c);
        // What would remain after the next two steps is too short for a piece of its own, or
        // negative. One point in the middle of the present gap closes it instead.
        if ((c - b) - (e + a) < 0.7 * std::min(h, l)) {
            front.push_back((c + e) / 2.0);
            break;
        }
        e += a;
        c -= b;
        a = h;
        b = l;
    } while (e < c);
    // The parameters from the far end were collected from 1 inwards, so they are appended in
    // reverse to keep the result ascending.
    front.insert(front.end(), back.rbegin(), back.rend());
    return front;
}

void qmmshTriangulation2d::SubdivideLoop(qmtklList<qmmshPoint2d>& loop, double spacing)
{
    const std::vector<qmmshPoint2d*> pts = qmmshListItems(loop);
    const size_t n = pts.size();
    // A spacing that is zero, negative, NaN or infinite leaves the loop as it is.
    if (n < 2 || !(spacing > 0.0) || !std::isfinite(spacing))
        return;
    std::vector<qmmshPoint2d*> rebuilt;
    for (size_t k = 0; k < n; ++k) {
        const qmmshPoint2d& p = *pts[k];
        qmmshPoint2d* q = pts[(k + 1) % n];
        const double length = std::hypot(q->x - p.x, q->y - p.y);
        if (length > 0.0) {
            // The steps are shares of this segment: spacing 3 on a length of 10 gives 0.3 and new
            // points at 3, 5 and 7. The first and last parameters are the segment's own ends and
            // are skipped. A segment no longer than twice the spacing gets an empty list and stays
            // whole.
            const std::vector<double> t = GradedParameters(spacing / length, spacing / length);
            for (size_t j = 1; j + 1 < t.size(); ++j) {
                auto* m = new qmmshPoint2d(p.x * (1.0 - t[j]) + q->x * t[j], p.y * (1.0 - t[j]) + q->y * t[j]);
                m->isBoundary = 1;
                if (points.Find(m)) {
                    delete m;
                    continue;
                }
                AppendPoint(m);
                rebuilt.push_back(m);
            }
        }
        // Each segment contributes its inner points and its end, so the first point of the loop
        // moves to the end of the list; the cyclic order is unchanged.
        rebuilt.push_back(q);
    }
    SetListItems(loop, rebuilt);
}

void qmmshTriangulation2d::SubdivideBoundary(double spacing)
{
    SubdivideLoop(outerFront, spacing);
    for (int i = 0; i < holeCount; ++i)
        SubdivideLoop(holeFronts[i], spacing);
    OrientOuter();
    for (int i = 0; i < holeCount; ++i)
        OrientHole(i);
}

// A point's spacing becomes the mean length of its two loop segments: 3 between segments of 2 and
// 4. The lengths are added to the value already held, so calling this again on the same points
// gives other numbers.
void qmmshTriangulation2d::AssignBoundarySpacing()
{
    auto assign = [](qmtklList<qmmshPoint2d>& loop) {
        const std::vector<qmmshPoint2d*> pts = qmmshListItems(loop);
        const size_t n = pts.size();
        for (size_t k = 0; k < n; ++k) {
            qmmshPoint2d* p = pts[k];
            qmmshPoint2d* q = pts[(k + 1) % n];
            const double length = std::hypot(q->x - p->x, q->y - p->y);
            p->spacing += length;
            q->spacing += length;
        }
        for (qmmshPoint2d* p : pts)
            p->spacing /= 2.0;
    };
    assign(outerFront);
    for (int i = 0; i < holeCount; ++i)
        assign(holeFronts[i]);
}

void qmmshTriangulation2d::PrepareBoundary(double& spacing, double minimumSpacing)
{
    RemoveDegenerate(outerFront);
    for (int i = 0; i < holeCount; ++i)
        RemoveDegenerate(holeFronts[i]);
    // The longest segment is measured after the cleaning, because dropping a straight point joins
    // two segments: a side of 10 with a point in its middle would otherwise count as 5.
    double longest = 0.0;
    auto measure = [&longest](qmtklList<qmmshPoint2d>& loop) {
        const std::vector<qmmshPoint2d*> pts = qmmshListItems(loop);
        for (size_t k = 0; k < pts.size(); ++k) {
            const qmmshPoint2d* p = pts[k];
            const qmmshPoint2d* q = pts[(k + 1) % pts.size()];
            longest = std::max(longest, std::hypot(q->x - p->x, q->y - p->y));
        }
    };
    measure(outerFront);
    for (int i = 0; i < holeCount; ++i)
        measure(holeFronts[i]);
    // With factor 0.1 and a longest segment of 50 the spacing is 5, unless the minimum is larger.
    // The caller's factor is overwritten, and both outer and hole loops are divided by this one
    // value.
    spacing = std::max(spacing * longest, minimumSpacing);
    SubdivideBoundary(spacing);
    AssignBoundarySpacing();
}

// ---- the constrained build -----------------------------------------------------------------

void qmmshTriangulation2d::BuildEnclosure()
{
    // The half side of the square is the full diagonal of the box, which leaves at least half a
    // diagonal between the box and each side. A box of 3 by 4 has d = 5 and gets a square 10 wide.
    const double cx = (minX + maxX) / 2.0, cy = (minY + maxY) / 2.0;
    const double d = std::hypot(maxX - minX, maxY - minY);
    qmmshPoint2d* c0 = GetOrCreatePoint(cx - d, cy - d);
    qmmshPoint2d* c1 = GetOrCreatePoint(cx + d, cy - d);
    qmmshPoint2d* c2 = GetOrCreatePoint(cx + d, cy + d);
    qmmshPoint2d* c3 = GetOrCreatePoint(cx - d, cy + d);
    qmmshPoint2d* s0 = GetOrCreatePoint(cx, cy - d);
    qmmshPoint2d* s1 = GetOrCreatePoint(cx + d, cy);
    qmmshPoint2d* s2 = GetOrCreatePoint(cx, cy + d);
    qmmshPoint2d* s3 = GetOrCreatePoint(cx - d, cy);
    for (qmmshPoint2d* p : {c0, c1, c2, c3, s0, s1, s2, s3})
        p->isEnclosurePoint = 1;
    // The corners and side midpoints give three triangles on either side of the line s0-s2, each
    // listed counter-clockwise, as Flip requires for its area test.
    qmmshTriangle2d* t[6] = {CreateTriangle(s3, s2, c3), CreateTriangle(s3, s0, s2), CreateTriangle(s3, c0, s0),
                             CreateTriangle(s2, s0, s1), CreateTriangle(s2, s1, c2), CreateTriangle(s0, c1, s1)};
    // Link every pair that shares an edge: edge i of a triangle is the one opposite vertex i.
    for (qmmshTriangle2d* a : t)
        for (qmmshTriangle2d* b : t) {
            if (a == b)
                continue;
            for (int i = 0; i < 3; ++i) {
                const qmmshPoint2d* u = a->vertices[(i + 1) % 3];
                const qmmshPoint2d* w = a->vertices[(i + 2) % 3];
                if (b->VertexIndex(u) >= 0 && b->VertexIndex(w) >= 0)
                    a->neighbours[i] = b;
            }
        }
}

// Matches by IsSame, so a vertex that merely coincides with p is accepted.
int qmmshTriangulation2d::FirstVertexSameAs(const qmmshTriangle2d* t, const qmmshPoint2d* p) const
{
    for (int i = 0; i < 3; ++i)
        if (t->vertices[i]->IsSame(*p))
            return i;
    return -1;
}

// Makes one flip and returns, because the flip has changed the triangles and links being walked.
// The flipped edge ends at d, so each success leaves d with one triangle fewer and repeated calls
// come to an end.
int qmmshTriangulation2d::ClearEnclosureEdges(qmmshPoint2d* d)
{
    for (qmmshTriangle2d* t : qmmshListItems(d->triangles))
        for (qmmshTriangle2d* n : t->neighbours)
            if (n && n->VertexIndex(d) >= 0 && Flip(t, n))
                return 1;
    return 0;
}

int qmmshTriangulation2d::RestoreEdgeByFlips(qmmshPoint2d* a, qmmshPoint2d* b)
{
    qmmshTriangle2d *left, *right;
    if (FindEdge(a, b, left, right))
        return 0;
    const double pa[2] = {a->x, a->y}, pb[2] = {b->x, b->y};
    // In each round b looks along the segment to a, finds the edge opposite b that blocks the way
    // and flips it, which gives b a new edge reaching further. The fixed number of rounds ends a
    // search that makes no progress.
    for (int round = 0; round < 101; ++round) {
        if (FindEdge(a, b, left, right))
            return 0;
        qmmshTriangle2d* crossing = nullptr;
        int ib = -1;
        for (qmmshTriangle2d* t : qmmshListItems(b->triangles)) {
            ib = t->VertexIndex(b);
            const qmmshPoint2d* p1 = t->vertices[(ib + 1) % 3];
            const qmmshPoint2d* p2 = t->vertices[(ib + 2) % 3];
            const double q1[2] = {p1->x, p1->y}, q2[2] = {p2->x, p2->y};
            double x1[2], x2[2];
            if (qmtklSegmentIntersect2D(pb, pa, q1, q2, x1, x2)) {
                crossing = t;
                break;
            }
        }
        if (!crossing)
            continue;
        if (Flip(crossing, crossing->neighbours[ib]))
            continue;
        // The flip was refused. If the blocking triangle touches the enclosure, that corner is
        // stripped of edges as far as flips allow, and the next round tries again from the changed
        // mesh. Loop edges join loop points, so these flips do not undo one already restored.
        for (qmmshPoint2d* v : crossing->vertices)
            if (v->isEnclosurePoint) {
                while (ClearEnclosureEdges(v)) {
                }
                break;
            }
    }
    // The last round's flip may have made the edge.
    return FindEdge(a, b, left, right) ? 0 : kEdgeNotRestored;
}

int qmmshTriangulation2d::InsertCrossingsAlong(qmmshPoint2d* a, qmmshPoint2d* b, std::vector<qmmshPoint2d*>& passed)
{
    qmmshPoint2d* cur = a;
    int rounds = 0;
    const double pb[2] = {b->x, b->y};
    // Each round starts at cur and looks for the triangle whose opposite edge the rest of the
    // segment crosses. The walk then moves to a vertex at the crossing or to a new point splitting
    // that edge. Some rounds do not advance, hence the limit.
    while (!cur->IsSame(*b)) {
        if (++rounds > 300)
            return kEdgeNotRestored;
        const double pc[2] = {cur->x, cur->y};
        for (qmmshTriangle2d* t : qmmshListItems(cur->triangles)) {
            const int i = FirstVertexSameAs(t, cur);
            if (i < 0)
                continue;
            qmmshPoint2d* p1 = t->vertices[(i + 1) % 3];
            qmmshPoint2d* p2 = t->vertices[(i + 2) % 3];
            const double q1[2] = {p1->x, p1->y}, q2[2] = {p2->x, p2->y};
            double x[2], x2[2];
            if (!qmtklSegmentIntersect2D(pc, pb, q1, q2, x, x2))
                continue;
            const qmmshPoint2d probe(x[0], x[1]);
            qmmshPoint2d* next;
            if (probe.IsSame(*p1)) {
                next = p1;
            } else if (probe.IsSame(*p2)) {
                next = p2;
            } else if (probe.IsSame(*cur)) {
                // The opposite edge passes through cur itself, so there is nowhere to step;
                // flipping that edge changes the surroundings and the walk goes on from the same
                // point.
                Flip(t, t->neighbours[i]);
                next = cur;
            } else if (probe.IsSame(*b)) {
                next = b;
            } else {
                next = GetOrCreatePoint(x[0], x[1]);
                // A refused split has changed no triangle, so the next triangle around cur can
                // still be tried.
                if (!SplitEdge(t, i, next, 0))
                    continue;
            }
            if (!next->IsSame(*cur)) {
                cur = next;
                if (!next->IsSame(*b))
                    passed.push_back(next);
            }
            break;
        }
    }
    return 0;
}

int qmmshTriangulation2d::RestoreEdgeByInsertion(qmmshPoint2d* a, qmmshPoint2d* b)
{
    qmmshTriangle2d *left, *right;
    if (FindEdge(a, b, left, right))
        return 0;
    if (b->IsSame(*a))
        return 0;
    std::vector<qmmshPoint2d*> recorded;
    if (const int code = InsertCrossingsAlong(a, b, recorded))
        return code;
    // The walk has made the segment a chain such as a-x-y-b. Merging x and then y into a pulls it
    // together to the single edge a-b. Boundary points on the way are kept, and the chain stays
    // divided there.
    for (qmmshPoint2d* p : recorded) {
        // An earlier collapse may have freed the point as the corner of a removed triangle.
        if (p->isBoundary || !points.FindPointer(p))
            continue;
        // A merge that would turn a triangle over is refused and leaves p on the segment; the
        // result is still 0, because the segment is covered by edges in pieces.
        Collapse(p, a, 0);
    }
    return 0;
}

int qmmshTriangulation2d::InsertLoop(qmtklList<qmmshPoint2d>& loop, bool byInsertion)
{
    std::vector<qmmshPoint2d*> dropped;
    qmmshPoint2d* first = nullptr;
    qmmshPoint2d* previous = nullptr;
    for (qmmshPoint2d* p : qmmshListItems(loop)) {
        double b0, b1, b2;
        qmmshTriangle2d* t = Locate(*p, b0, b1, b2);
        if (!t) {
            // No triangle holds the point; it is taken out of its loop and deleted after the walk,
            // and its neighbours are joined directly.
            dropped.push_back(p);
            continue;
        }
        // A refused insertion, such as at an existing vertex, leaves previous as it was, so the
        // next point is joined to the last one that was connected.
        if (!InsertPoint(t, p, b0, b1, b2, 0))
            continue;
        // Restoring by flips works outwards from its second argument, so when one direction gets
        // stuck the other is tried before giving up.
        if (previous) {
            if (byInsertion) {
                if (RestoreEdgeByInsertion(previous, p))
                    return kEdgeNotRestored;
            } else if (RestoreEdgeByFlips(previous, p) && RestoreEdgeByFlips(p, previous)) {
                return kEdgeNotRestored;
            }
        }
        if (!first)
            first = p;
        previous = p;
    }
    for (qmmshPoint2d* p : dropped) {
        p->ClearTriangles();
        DeletePoint(p);
    }
    // The closing segment needs two different connected points.
    if (!first || first == previous)
        return 0;
    if (byInsertion)
        return RestoreEdgeByInsertion(previous, first) ? kEdgeNotRestored : 0;
    if (RestoreEdgeByFlips(first, previous) && RestoreEdgeByFlips(previous, first))
        return kEdgeNotRestored;
    return 0;
}

int qmmshTriangulation2d::BuildConstrained()
{
    if (outerFront.Count() == 0)
        return 0;
    // A box without extent gives an enclosure of eight coincident points: nothing to mesh.
    if (!(std::hypot(maxX - minX, maxY - minY) > 0.0))
        return 0;
    BuildEnclosure();
    // The outer loop is restored first, by flips, which add no points. Holes follow by insertion:
    // an edge in the way is split, so an outer edge crossed by a hole segment stays in the mesh as
    // two pieces instead of being flipped away.
    int code = InsertLoop(outerFront, false);
    for (int i = 0; code == 0 && i < holeCount; ++i)
        if (holeFronts[i].Count() > 0)
            code = InsertLoop(holeFronts[i], true);
    if (code) {
        // Clearing also drops the loops, the holes and the bounds, so the region has to be set
        // again before another attempt.
        Clear();
        return code;
    }
    RemoveExterior();
    return 0;
}

void qmmshTriangulation2d::RemoveExterior()
{
    // As the last triangle of an enclosure point goes, RemoveTriangle deletes the point too.
    for (qmmshTriangle2d* t : qmmshListItems(triangles))
        if (t->HasEnclosurePoint())
            RemoveTriangle(t);
    // The outside triangles are gathered before any is removed: removal can delete loop points,
    // which would change the loops that the inside tests still read.
    std::vector<qmmshTriangle2d*> outside;
    for (qmmshTriangle2d* t : qmmshListItems(triangles)) {
        double cx, cy;
        // With the loop segments present as edges, a triangle does not straddle a loop, so its
        // centroid decides for the whole of it.
        t->Centroid(cx, cy);
        bool out = !IsInsideLoop(outerFront, cx, cy);
        for (int i = 0; !out && i < holeCount; ++i)
            out = holeFronts[i].Count() >= 3 && IsInsideLoop(holeFronts[i], cx, cy);
        if (out)
            outside.push_back(t);
    }
    for (qmmshTriangle2d* t : outside)
        RemoveTriangle(t);
}
