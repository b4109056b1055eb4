/*
 * Cuts a set of triangular facets with a plane and turns the cuts into loops of points. Builder
 * reduces each facet that meets the plane to a piece between two section points, merging points
 * that nearly coincide so that neighbouring facets share them. It then walks from point to point
 * through the pieces, joins open chains where the mesh connects them and writes the chains out as
 * loops. qmtklBuildSectionLoops joins loops that are still open by distance alone, and last
 * removes overlapping, short and straight ones.
 */
#include "thickness/kernel/qmtklSectionBuilder.h"

#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklLibVertex.h"
#include "thickness/kernel/qmtklLoop.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

constexpr double kMerge = 5e-4; // section points and facet corners closer than this are one

// A point of the section, shared by the pieces that end there. The facets list is how a walk finds
// its way on. The visited flag is set when the point enters a chain and is not cleared, so a point
// belongs to at most one chain.
struct SectionPoint {
    double p[3];
    std::vector<qmtklLibFacet*> facets;
    bool visited = false;
};

// The two ends of a facet's piece; count 1 when both are one point.
struct Piece {
    SectionPoint* a = nullptr;
    SectionPoint* b = nullptr;
    int count = 0;
};

// Points in walking order; a closed chain does not repeat its start at the end. First and Last
// need at least one point, so callers pass over emptied chains.
struct Chain {
    std::vector<SectionPoint*> points;
    int closed = 0;
    bool Holds(const SectionPoint* p) const { return std::find(points.begin(), points.end(), p) != points.end(); }
    SectionPoint* First() const { return points.front(); }
    SectionPoint* Last() const { return points.back(); }
};

// Compares squares to spare the root; points exactly tol apart count as apart.
bool Within(const double a[3], const double b[3], double tol)
{
    return qmtklDistanceSquared(a, b) < tol * tol;
}

class Builder {
public:
    Builder(const double point[3], const double normal[3], const QMFpArray<qmtklLibFacet*>& facets)
        : m_facets(facets)
    {
        std::copy(point, point + 3, m_point);
        std::copy(normal, normal + 3, m_normal);
    }

    void Run(qmtklLoopList& loops)
    {
        // All facets are cut before the first walk, because a walk relies on complete pieces and
        // facet lists.
        for (qmtklLibFacet* facet : m_facets)
            Intersect(facet);
        std::vector<Chain> chains;
        for (auto& point : m_points) {
            if (point->visited)
                continue;
            Chain chain;
            // A point with no step to an unvisited neighbour leaves the chain empty and gives no
            // loop.
            Walk(point.get(), chain);
            if (!chain.points.empty())
                chains.push_back(std::move(chain));
        }
        // A chain takes at most one partner per visit, so a section broken into several chains can
        // need several sweeps. They stop early once no chain with points is open.
        for (int sweep = 0; sweep < 5; ++sweep) {
            bool open = false;
            for (const Chain& c : chains)
                open |= !c.closed && !c.points.empty();
            if (!open)
                break;
            JoinChains(chains);
        }
        for (const Chain& chain : chains) {
            if (chain.points.empty())
                continue;
            auto* loop = new qmtklLoop;
            loop->closed = chain.closed;
            for (const SectionPoint* p : chain.points)
                loop->AddPointUnique(p->p[0], p->p[1], p->p[2]);
            loops.Add(loop);
        }
    }

private:
    // Gives the first stored point within kMerge, or a new one, and notes the facet on it. Two
    // facets that compute the crossing of their common edge with different rounding so end in the
    // same object, and the walk can compare pointers.
    SectionPoint* PointAt(const double p[3], qmtklLibFacet* facet)
    {
        for (auto& point : m_points)
            if (Within(point->p, p, kMerge)) {
                point->facets.push_back(facet);
                return point.get();
            }
        auto point = std::make_unique<SectionPoint>();
        std::copy(p, p + 3, point->p);
        point->facets.push_back(facet);
        m_points.push_back(std::move(point));
        return m_points.back().get();
    }

    // Finds the facet's piece from its three edges. When the plane passes through corner 1 and the
    // middle of the opposite edge, edges 0 and 1 both report corner 1, the 1e-5 test drops the
    // repeat, and edge 2 supplies the second end.
    void Intersect(qmtklLibFacet* facet)
    {
        qmtklLibVertex* const* v = facet->GetVertices();
        const double* corner[3] = {v[0]->Position(), v[1]->Position(), v[2]->Position()};
        double first[3], second[3];
        bool haveFirst = false, haveSecond = false;
        const double* inPlane[2] = {nullptr, nullptr};
        for (int e = 0; e < 3; ++e) {
            const double* s0 = corner[e];
            const double* s1 = corner[(e + 1) % 3];
            double out[3];
            const int result = qmtklSegmentPlane(s0, s1, m_point, m_normal, out, 1e-5);
            // Result 4 is taken as an edge lying in the plane. Its ends are set aside and used
            // only if the other edges do not give two separate points.
            if (result == 4) {
                inPlane[0] = s0;
                inPlane[1] = s1;
                continue;
            }
            if (result < 1 || result > 3)
                continue;
            if (!haveFirst) {
                std::copy(out, out + 3, first);
                haveFirst = true;
            } else if (!haveSecond && !(std::fabs(out[0] - first[0]) < 1e-5 && std::fabs(out[1] - first[1]) < 1e-5 &&
                                        std::fabs(out[2] - first[2]) < 1e-5)) {
                std::copy(out, out + 3, second);
                haveSecond = true;
            }
        }
        if (!haveSecond) {
            if (inPlane[0]) {
                std::copy(inPlane[0], inPlane[0] + 3, first);
                std::copy(inPlane[1], inPlane[1] + 3, second);
                haveFirst = true;
            } else if (haveFirst) {
                // Only one point was found, so both ends are the same and no walk will step
                // through this facet.
                std::copy(first, first + 3, second);
            }
        }
        if (!haveFirst)
            return;
        Piece piece;
        // Ends more than 1e-5 apart can still merge here: with no other point near, hits 3e-4
        // apart lie within kMerge and become one point.
        piece.a = PointAt(first, facet);
        piece.b = PointAt(second, facet);
        if (piece.b == piece.a) {
            // One section point: its facet list already names the facet once too many.
            piece.a->facets.pop_back();
            piece.count = 1;
        } else {
            piece.count = 2;
        }
        m_pieces[facet] = piece;
    }

    const Piece* PieceOf(qmtklLibFacet* facet) const
    {
        auto it = m_pieces.find(facet);
        return it == m_pieces.end() ? nullptr : &it->second;
    }

    // Next point of a walk through one facet's piece; closes the chain when the piece leads
    // back to the start. done is set when the chain closed.
    SectionPoint* TryFacet(qmtklLibFacet* facet, SectionPoint* c, SectionPoint* s, Chain& chain, bool& done)
    {
        const Piece* piece = PieceOf(facet);
        if (!piece || piece->a == piece->b)
            return nullptr;
        // The closing test comes before the visited tests, since the start is visited by now and
        // the ring would otherwise end open. Three points are required because after the first
        // step, with only s and c in the chain, the piece just walked also joins c and s and would
        // close the chain at once.
        if (chain.points.size() >= 3 && ((piece->a == c && piece->b == s) || (piece->a == s && piece->b == c))) {
            if (!chain.Holds(c)) {
                chain.points.push_back(c);
                c->visited = true;
            }
            chain.closed = 1;
            done = true;
            return nullptr;
        }
        if (piece->a == c && !piece->b->visited)
            return piece->b;
        if (piece->b == c && !piece->a->visited)
            return piece->a;
        return nullptr;
    }

    // Null when no facet corner lies within kMerge, as when the plane crosses an edge midway. The
    // facets are searched in turn, so the cost grows with their number.
    qmtklLibVertex* CornerAt(const double p[3]) const
    {
        for (qmtklLibFacet* facet : m_facets)
            for (int k = 0; k < 3; ++k)
                if (Within(facet->GetVertices()[k]->Position(), p, kMerge))
                    return facet->GetVertices()[k];
        return nullptr;
    }

    SectionPoint* Next(SectionPoint* c, SectionPoint* s, Chain& chain, bool& done)
    {
        for (qmtklLibFacet* facet : c->facets) {
            SectionPoint* next = TryFacet(facet, c, s, chain, done);
            if (done || next)
                return next;
        }
        if (qmtklLibVertex* vertex = CornerAt(c->p))
            for (int i = 0; i < vertex->GetFacetCount(); ++i) {
                SectionPoint* next = TryFacet(vertex->GetFacet(i), c, s, chain, done);
                if (done || next)
                    return next;
            }
        return nullptr;
    }

    void Append(Chain& chain, SectionPoint* p)
    {
        if (chain.Holds(p))
            return;
        chain.points.push_back(p);
        p->visited = true;
    }

    // With pieces P0-P1, P1-P2 and P2-P0, a walk from P0 takes P1 and P2, then finds the piece
    // back to P0 and closes. It goes one way only from its start, so an open section entered in
    // the middle can come out as more than one chain.
    void Walk(SectionPoint* s, Chain& chain)
    {
        SectionPoint* current = s;
        // Every step takes a point not visited before, so the walk ends.
        for (;;) {
            bool done = false;
            SectionPoint* next = Next(current, s, chain, done);
            if (done || !next)
                return;
            // This call matters on the first step, where it puts the start into the chain; later
            // current is already held and Append ignores it.
            Append(chain, current);
            current = next;
            Append(chain, current);
        }
    }

    static bool ShareFacet(const std::vector<qmtklLibFacet*>& a, const std::vector<qmtklLibFacet*>& b)
    {
        for (qmtklLibFacet* f : a)
            if (std::find(b.begin(), b.end(), f) != b.end())
                return true;
        return false;
    }

    static bool VertexTouches(qmtklLibVertex* v, const std::vector<qmtklLibFacet*>& facets)
    {
        for (int i = 0; i < v->GetFacetCount(); ++i)
            if (std::find(facets.begin(), facets.end(), v->GetFacet(i)) != facets.end())
                return true;
        return false;
    }

    // Tells whether the mesh links two points, with the costly search over all facets last. It
    // looks for a facet common to both lists, then for a mesh corner at one point that touches the
    // other's facets, then for two corners sharing a facet, and finally for one facet containing
    // both points. The distance between p and q is not measured.
    bool Connected(const SectionPoint* p, const SectionPoint* q) const
    {
        if (ShareFacet(p->facets, q->facets))
            return true;
        qmtklLibVertex* vp = CornerAt(p->p);
        qmtklLibVertex* vq = CornerAt(q->p);
        if (vp && VertexTouches(vp, q->facets))
            return true;
        if (vq && VertexTouches(vq, p->facets))
            return true;
        if (vp && vq)
            for (int i = 0; i < vp->GetFacetCount(); ++i)
                for (int k = 0; k < vq->GetFacetCount(); ++k)
                    if (vp->GetFacet(i) == vq->GetFacet(k))
                        return true;
        for (qmtklLibFacet* facet : m_facets) {
            qmtklLibVertex* const* v = facet->GetVertices();
            if (qmtklPointInTriangle(p->p, v[0]->Position(), v[1]->Position(), v[2]->Position()) &&
                qmtklPointInTriangle(q->p, v[0]->Position(), v[1]->Position(), v[2]->Position()))
                return true;
        }
        return false;
    }

    void JoinChains(std::vector<Chain>& chains)
    {
        for (size_t ci = 0; ci < chains.size(); ++ci) {
            Chain& c = chains[ci];
            if (c.closed || c.points.empty())
                continue;
            for (size_t di = 0; di < chains.size(); ++di) {
                Chain& d = chains[di];
                if (di == ci || d.closed || d.points.empty())
                    continue;
                int how = 0;
                if (Connected(c.First(), d.First()))
                    how = 1;
                else if (Connected(c.First(), d.Last()))
                    how = 2;
                else if (Connected(c.Last(), d.First()))
                    how = 3;
                else if (Connected(c.Last(), d.Last()))
                    how = 4;
                if (!how)
                    continue;
                std::vector<SectionPoint*> joined;
                // Each case brings the matching ends together in the middle. With c = A B and d =
                // C D, case 1 (A meets C) gives B A C D, case 2 (A meets D) gives C D A B, case 3
                // (B meets C) gives A B C D, and the last (B meets D) gives A B D C.
                switch (how) {
                case 1:
                    std::reverse(c.points.begin(), c.points.end());
                    c.points.insert(c.points.end(), d.points.begin(), d.points.end());
                    break;
                case 2:
                    joined = d.points;
                    joined.insert(joined.end(), c.points.begin(), c.points.end());
                    c.points.swap(joined);
                    break;
                case 3:
                    c.points.insert(c.points.end(), d.points.begin(), d.points.end());
                    break;
                default:
                    std::reverse(d.points.begin(), d.points.end());
                    c.points.insert(c.points.end(), d.points.begin(), d.points.end());
                    break;
                }
                // The partner is emptied and not erased, since erasing would shift the chains
                // under both indices and under the reference c. Emptied chains are skipped here
                // and in Run.
                d.points.clear();
                d.closed = 1;
                if (Connected(c.First(), c.Last()))
                    c.closed = 1;
                break;
            }
        }
    }

    // Held by reference, so the array has to outlive the Builder.
    const QMFpArray<qmtklLibFacet*>& m_facets;
    double m_point[3];
    double m_normal[3];
    // Held through pointers so that a point keeps its address while the vector grows; pieces and
    // chains store these addresses.
    std::vector<std::unique_ptr<SectionPoint>> m_points;
    // Only looked up by facet and never iterated, so the hash order has no effect on the order of
    // the loops.
    std::unordered_map<qmtklLibFacet*, Piece> m_pieces;
};

double EndGap(const qmtklLoopPoint& a, const qmtklLoopPoint& b)
{
    const double d[3] = {a.x - b.x, a.y - b.y, a.z - b.z};
    return qmtklLength(d);
}

// Joins open loops by the distance between their ends. A loop takes its nearest partner only when
// that is closer than the loop's own two ends are to each other: with its ends 0.3 apart it takes
// a partner 0.1 away, but not one 0.5 away.
void JoinOpenLoops(qmtklLoopList& loops, std::vector<qmtklLoop*>& open)
{
    for (int sweep = 0; sweep < 20; ++sweep) {
        bool merged = false;
        for (size_t i = 0; i < open.size(); ++i) {
            qmtklLoop* l = open[i];
            if (l->GetPointCount() == 0)
                continue;
            const double gap = EndGap(l->FirstPoint(), l->LastPoint());
            double best = 1e15;
            int how = 0;
            size_t bestIndex = 0;
            for (size_t k = 0; k < open.size(); ++k) {
                qmtklLoop* m = open[k];
                if (k == i || m->GetPointCount() == 0)
                    continue;
                const double d[4] = {EndGap(l->FirstPoint(), m->FirstPoint()), EndGap(l->FirstPoint(), m->LastPoint()),
                                     EndGap(l->LastPoint(), m->FirstPoint()), EndGap(l->LastPoint(), m->LastPoint())};
                // A later pairing has to be better by more than 1e-5, so near ties go to the one
                // found first.
                for (int c = 0; c < 4; ++c)
                    if (d[c] < best - 1e-5) {
                        best = d[c];
                        how = c + 1;
                        bestIndex = k;
                    }
            }
            if (!how || !(gap > best))
                continue;
            qmtklLoop* m = open[bestIndex];
            switch (how) {
            case 1:
                l->PrependPointsOfReversed(*m);
                break;
            case 2:
                m->ReversePoints();
                l->PrependPointsOfReversed(*m);
                break;
            case 3:
                l->AppendPointsOf(*m);
                break;
            default:
                m->ReversePoints();
                l->AppendPointsOf(*m);
                break;
            }
            // Both lists hold m, so it leaves both before it is deleted. If it stood before l, l
            // has moved down one place, and i follows so that no loop is skipped.
            open.erase(open.begin() + long(bestIndex));
            loops.Remove(m);
            delete m;
            if (bestIndex < i)
                --i;
            merged = true;
        }
        if (!merged)
            break;
    }
}

// Of two loops that touch, the one with the smaller area goes, and with equal areas the later one.
// A marked loop still takes part in later pairs: with areas 10, 5 and 3, where the second touches
// the first and the third touches only the second, both smaller loops go.
void RemoveOverlappingLoops(qmtklLoopList& loops, const double normal[3])
{
    std::vector<qmtklLoop*> removal;
    auto marked = [&](qmtklLoop* l) { return std::find(removal.begin(), removal.end(), l) != removal.end(); };
    for (int i = 0; i < loops.Count(); ++i)
        for (int j = i + 1; j < loops.Count(); ++j) {
            qmtklLoop* a = loops.Get(i);
            qmtklLoop* b = loops.Get(j);
            bool touches = false;
            for (const qmtklLoopPoint& p : b->GetPoints()) {
                const double q[3] = {p.x, p.y, p.z};
                if (a->HasPointWithin(q, 2e-5)) {
                    touches = true;
                    break;
                }
            }
            if (!touches)
                continue;
            qmtklLoop* smaller = qmtklLoopArea(*a, normal) < qmtklLoopArea(*b, normal) ? a : b;
            if (!marked(smaller))
                removal.push_back(smaller);
        }
    // Runs backwards so that a removal does not shift the loops still to be looked at.
    auto drop = [&](auto predicate) {
        for (int i = loops.Count() - 1; i >= 0; --i) {
            qmtklLoop* loop = loops.Get(i);
            if (predicate(loop)) {
                loops.RemoveAt(i);
                delete loop;
            }
        }
    };
    drop([&](qmtklLoop* l) { return marked(l); });
    drop([](qmtklLoop* l) { return l->GetPointCount() < 3; });
    // Simplifying comes before the collinear test, so a loop it leaves with one or two points
    // counts as collinear and is dropped as well.
    for (int i = 0; i < loops.Count(); ++i)
        loops.Get(i)->Simplify(5e-5);
    drop([](qmtklLoop* l) { return qmtklIsCollinearLoop(*l); });
    for (int i = 0; i < loops.Count(); ++i)
        qmtklRemoveSpikes(*loops.Get(i));
}

// Fills d with the step from a to b. The answer is false when the step is at most 1e-5 along every
// axis, too short to give a dependable direction.
bool Step(const qmtklLoopPoint& a, const qmtklLoopPoint& b, double d[3])
{
    d[0] = b.x - a.x;
    d[1] = b.y - a.y;
    d[2] = b.z - a.z;
    return !(std::fabs(d[0]) <= 1e-5 && std::fabs(d[1]) <= 1e-5 && std::fabs(d[2]) <= 1e-5);
}

} // namespace

// The sign is dropped, so the direction in which the loop runs does not matter. An empty loop has
// no first point to put the frame through and counts as 0.
double qmtklLoopArea(const qmtklLoop& loop, const double normal[3])
{
    if (loop.GetPointCount() == 0)
        return 0.0;
    const qmtklLoopPoint& f = loop.FirstPoint();
    const double origin[3] = {f.x, f.y, f.z};
    qmtklPlaneAxes frame;
    frame.Set(normal, origin);
    return std::fabs(loop.SignedArea(frame));
}

// Compares the directions of consecutive steps: 0 degrees is straight on, 180 is straight back,
// and both keep the loop on one line. A loop of one or two points has no pair of steps and so
// counts as collinear, while an empty one does not.
bool qmtklIsCollinearLoop(const qmtklLoop& loop)
{
    const std::vector<qmtklLoopPoint>& p = loop.GetPoints();
    if (p.empty())
        return false;
    for (size_t i = 0; i + 2 < p.size(); ++i) {
        double a[3], b[3];
        if (!Step(p[i], p[i + 1], a) || !Step(p[i + 1], p[i + 2], b))
            continue;
        qmtklNormalise(a);
        qmtklNormalise(b);
        const double angle = qmtklAngleBetween(a, b);
        if (std::fabs(angle) > 1e-5 && !(angle >= 179.99999 && angle <= 180.00001))
            return false;
    }
    return true;
}

// Loops whose ends do not meet touch as soon as one point of a lies within 2e-5 of b. When ends
// meet, up to two shared points are accepted as the joints, and only a third makes the answer
// true.
bool qmtklLoopsTouch(const qmtklLoop& a, const qmtklLoop& b)
{
    if (a.GetPointCount() == 0 || b.GetPointCount() == 0)
        return false;
    auto near = [](const qmtklLoopPoint& p, const qmtklLoopPoint& q) { return EndGap(p, q) < 2e-5; };
    const bool endsMeet = near(a.FirstPoint(), b.FirstPoint()) || near(a.FirstPoint(), b.LastPoint()) ||
                          near(a.LastPoint(), b.FirstPoint()) || near(a.LastPoint(), b.LastPoint());
    int shared = 0;
    for (const qmtklLoopPoint& p : a.GetPoints()) {
        const double q[3] = {p.x, p.y, p.z};
        if (!b.HasPointWithin(q, 2e-5))
            continue;
        if (!endsMeet || ++shared > 2)
            return true;
    }
    return false;
}

// Marks points where the path turns back on itself: going from (0,0) to (1,0) and back gives steps
// (1,0) and (-1,0), an angle of 180 degrees. The marks are collected first and removed together,
// so each point is judged against its original neighbours and the indices stay valid.
void qmtklRemoveSpikes(qmtklLoop& loop)
{
    const std::vector<qmtklLoopPoint>& p = loop.GetPoints();
    const size_t n = p.size();
    if (n < 3)
        return;
    std::vector<char> mark(n, 0);
    for (size_t i = 0; i < n; ++i) {
        // Adding n before subtracting keeps the unsigned index from wrapping below zero: with n =
        // 4, point 0 has point 3 before it.
        const qmtklLoopPoint& a = p[(i + n - 1) % n];
        const qmtklLoopPoint& q = p[i];
        const qmtklLoopPoint& c = p[(i + 1) % n];
        double d1[3], d2[3];
        if (!Step(a, q, d1) || !Step(q, c, d2)) {
            mark[i] = 1;
            continue;
        }
        const double angle = qmtklAngleBetween(d1, d2);
        if (angle > 179 && angle < 181)
            mark[i] = 1;
    }
    loop.RemovePoints(mark);
}

int qmtklBuildSectionLoops(const double planePoint[3], const double planeNormal[3],
                           const QMFpArray<qmtklLibFacet*>& facets, qmtklLoopList& loops)
{
    Builder builder(planePoint, planeNormal, facets);
    // Loops already in the list are left out of the joining, which starts at this index.
    const int first = loops.Count();
    builder.Run(loops);
    std::vector<qmtklLoop*> open;
    for (int i = first; i < loops.Count(); ++i) {
        qmtklLoop* loop = loops.Get(i);
        // Fewer than three points enclose nothing, so such a loop is treated as open and offered
        // for joining.
        if (loop->GetPointCount() < 3)
            loop->closed = 0;
        if (!loop->closed)
            open.push_back(loop);
    }
    if (!open.empty())
        JoinOpenLoops(loops, open);
    // Works on the whole list, including loops that stood there before this call. It can delete
    // loops that open still points to, so open must not be used afterwards.
    RemoveOverlappingLoops(loops, planeNormal);
    return 0;
}
