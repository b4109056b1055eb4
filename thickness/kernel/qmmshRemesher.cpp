/*
 * Builds a triangle mesh one triangle at a time, then alternates splitting long edges with
 * swapping diagonals until a pass finds nothing to split. The steps pass information to each other
 * through marks in each edge's word: which edges are features, too short to split, chosen for
 * splitting or due for a swap test. Feature marks must be set before refinement begins, because
 * Refine sets them only at its end. Faces and edges point at each other, so splits and swaps
 * rewire both sides together. Node edge lists serve building and smoothing; splits and swaps leave
 * them out of date.
 */
#include "thickness/kernel/qmmshRemesher.h"

#include "thickness/kernel/qmtklConstants.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>
#include <unordered_map>
#include <vector>

namespace {

using W = qmmshEntityWord;

// The angle in radians between two edges at their common node; pi when they share none.
double RemeshEdgeAngle(const qmmshEdge* e, const qmmshEdge* f)
{
    const qmmshNode* common = nullptr;
    for (const qmmshNode* n : e->nodes)
        if (f->Touches(n))
            common = n;
    if (!common)
        return qmtklConstants::kPi;
    const qmtklCoord3 u = e->Other(common)->position.Minus(common->position);
    const qmtklCoord3 v = f->Other(common)->position.Minus(common->position);
    const double lengths = u.Length() * v.Length();
    // An edge of zero length has no direction. The negated test also catches NaN, so the division
    // below never sees either.
    if (!(lengths > 0.0))
        return 0.0;
    // Rounding can carry the quotient just past 1 for parallel edges, where acos would give NaN;
    // the clamp prevents that.
    return std::acos(std::clamp(u.Dot(v) / lengths, -1.0, 1.0));
}

// The first corner of f that is not an end of e, which in a triangle with e as a side is the only
// one. Null when every corner lies on e.
qmmshNode* RemeshOppositeCorner(const qmmshFace* f, const qmmshEdge* e)
{
    for (int i = 0; i < f->Count(); ++i)
        if (!e->Touches(f->nodes[i]))
            return f->nodes[i];
    return nullptr;
}

// The triangle's longest side squared exceeds 60 times its area (a flat one always does).
bool RemeshIsSliver(const qmtklCoord3& a, const qmtklCoord3& b, const qmtklCoord3& c)
{
    // Half the length of the cross product of two sides is the area, in any orientation in space.
    const double area = b.Minus(a).Cross(c.Minus(a)).Length() / 2.0;
    const double longest = std::max({a.DistanceSquared(b), b.DistanceSquared(c), c.DistanceSquared(a)});
    // The area test comes first, so a flat triangle is never divided by zero. An equilateral one
    // of side 1 gives 1 / 0.433 = 2.31, far below the limit of 60.
    return !(area > 0.0) || longest / area > 60.0;
}

// The face runs along the edge from its first node to its second.
bool RemeshRunsForward(const qmmshFace* f, const qmmshEdge* e)
{
    const int i = f->CornerIndex(e->nodes[0]);
    // A face that does not contain the edge's first node gives index -1 and counts as not running
    // forward.
    return i >= 0 && f->nodes[f->Successor(i)] == e->nodes[1];
}

// An edge's two faces as a swap sees them: the corner of each face opposite the edge, the
// faces' other edges at the edge's first and second node (x0, y0, x1, y1), and whether the
// other diagonal is the better edge.
struct RemeshQuad {
    qmmshNode* c0 = nullptr;
    qmmshNode* c1 = nullptr;
    qmmshEdge* around[4] = {nullptr, nullptr, nullptr, nullptr};
    bool swap = false;
};

// False for an edge without two faces, or without an opposite corner or an edge beside it in
// one of them: such an edge is not examined.
bool RemeshExamine(const qmmshEdge* e, RemeshQuad& q)
{
    const qmmshFace* f0 = e->faces[0];
    const qmmshFace* f1 = e->faces[1];
    if (!f0 || !f1)
        return false;
    q.c0 = RemeshOppositeCorner(f0, e);
    q.c1 = RemeshOppositeCorner(f1, e);
    qmmshEdge*& x0 = q.around[0];
    qmmshEdge*& y0 = q.around[1];
    qmmshEdge*& x1 = q.around[2];
    qmmshEdge*& y1 = q.around[3];
    f0->AdjacentEdges(e, x0, y0);
    f1->AdjacentEdges(e, x1, y1);
    // All four surrounding edges and both corners must exist, since RemeshSwap and the callers use
    // them without testing for null.
    if (!q.c0 || !q.c1 || !x0 || !y0 || !x1 || !y1)
        return false;
    const double pi = qmtklConstants::kPi;
    const double a0 = RemeshEdgeAngle(e, x0), b0 = RemeshEdgeAngle(e, y0);
    const double a1 = RemeshEdgeAngle(e, x1), b1 = RemeshEdgeAngle(e, y1);
    // The angle opposite the edge in each face is what the two angles at its ends leave of pi.
    const double o0 = pi - a0 - b0, o1 = pi - a1 - b1;
    const double A = a0 + a1, B = b0 + b1;
    // A and B are the angles of the two-face quadrilateral at the edge's ends. Near or beyond 180
    // degrees at either end, the other diagonal would flatten or overturn a face, so no swap is
    // made.
    const double limit = 179.95 * pi / 180.0;
    // Swaps when the larger opposite angle is at least the larger angle at an end. With base
    // angles of 30 degrees in both faces, the opposite angles are 120 and A and B are 60, so the
    // edge is swapped; with base angles of 70 they are 40 against 140, and it stays.
    q.swap = !(A > limit || B > limit || std::max(o0, o1) < std::max(A, B));
    return true;
}

// Turns e into the other diagonal of its two faces.
void RemeshSwap(qmmshEdge* e, const RemeshQuad& q)
{
    qmmshFace* f0 = e->faces[0];
    qmmshFace* f1 = e->faces[1];
    qmmshEdge* y0 = q.around[1];
    qmmshEdge* x1 = q.around[2];
    // Each face gives up one end of the old diagonal and takes the other face's opposite corner.
    // The corners are looked up by e's old nodes, so this must come before those are overwritten.
    f0->nodes[f0->CornerIndex(e->nodes[1])] = q.c1;
    f1->nodes[f1->CornerIndex(e->nodes[0])] = q.c0;
    // In this order a first face that ran along e from its first node to its second still does so
    // after the swap.
    e->nodes[0] = q.c1;
    e->nodes[1] = q.c0;
    // The faces trade one outer edge each: f0 keeps the side at the old first node and f1 the side
    // at the old second node. The two traded edges must then point at their new faces.
    f0->edges[f0->EdgeIndex(y0)] = x1;
    f1->edges[f1->EdgeIndex(x1)] = y0;
    y0->ReplaceFace(f0, f1);
    x1->ReplaceFace(f1, f0);
    // The faces turned about the new diagonal: their normals are read again when the features
    // are marked after refinement.
    f0->ComputeNormal();
    f1->ComputeNormal();
}

} // namespace

int qmmshRemesher::AddTriangle(qmmshNode* a, qmmshNode* b, qmmshNode* c)
{
    if (a == b || b == c || a == c)
        return 1;
    qmmshNode* corners[3] = {a, b, c};
    auto* f = new qmmshFace(corners, 0);
    m_mesh.AddFace(f);
    for (int i = 0; i < 3; ++i) {
        qmmshNode* p = corners[i];
        qmmshNode* q = corners[(i + 1) % 3];
        // The search goes through the node's edge list, so triangles have to be added while those
        // lists are still kept.
        qmmshEdge* e = p->FindEdgeTo(q);
        if (e && e->faces[1])
            return 1;
        if (e) {
            e->faces[1] = f;
        } else {
            // A new edge takes the direction of its first face, p to q. A neighbour wound
            // consistently crosses it from q to p, which is what MarkFeatureEdges later checks.
            e = new qmmshEdge(p, q);
            m_mesh.AddEdge(e);
            // Listed at both ends, so the next triangle finds the edge from whichever node it
            // starts at.
            p->AddEdge(e);
            q->AddEdge(e);
            e->faces[0] = f;
        }
        f->edges[i] = e;
    }
    return 0;
}

void qmmshRemesher::FreeNodeEdgeLists()
{
    qmmshBlockList<qmmshNode>& nodes = m_mesh.Nodes();
    for (int i = 0; i < nodes.Count(); ++i)
        if (qmmshNode* n = nodes.At(i))
            n->FreeEdges();
}

int qmmshRemesher::MarkFeatureEdges(int mode)
{
    // Normals are compared by cosine, so a larger angle means a smaller dot product. At the
    // default of 2 degrees the bound is 0.99939: faces 3 degrees apart (0.99863) make a feature,
    // faces 1 degree apart (0.99985) do not.
    const double c0 = std::cos(m_dFeatureAngle * qmtklConstants::kPi / 180.0);
    qmmshBlockList<qmmshEdge>& edges = m_mesh.Edges();
    // Old feature marks are cleared first, so the result depends on the present normals alone.
    // Boundary marks are not cleared.
    for (int i = 0; i < edges.Count(); ++i)
        if (qmmshEdge* e = edges.At(i))
            e->word.Unmark(W::kFeature);
    int count = 0;
    for (int i = edges.Count() - 1; i >= 0; --i) {
        qmmshEdge* e = edges.At(i);
        if (!e)
            continue;
        qmmshFace* f0 = e->faces[0];
        qmmshFace* f1 = e->faces[1];
        if (f0 && f1) {
            // Consistently wound neighbours run along their common edge in opposite directions.
            // Returning here leaves feature marks only on the edges already visited.
            if (RemeshRunsForward(f0, e) == RemeshRunsForward(f1, e))
                return -1;
            const double d = f0->normal.Dot(f1->normal);
            if (mode == 0) {
                if (d < 0.0)
                    return -1;
                if (std::fabs(d) >= c0)
                    continue;
            } else if (f0->Quality() > 0.9999 || f1->Quality() > 0.9999 || std::fabs(d) >= c0) {
                // Outside mode 0 a fold is no error: the absolute value treats opposed normals
                // like equal ones, and an edge beside a face with Quality above 0.9999 is not
                // marked.
                continue;
            }
        } else {
            // An edge with fewer than two faces is always a feature. Its ends are marked too,
            // which Smooth relies on to hold the outline in place.
            e->word.Mark(W::kBoundary);
            e->nodes[0]->word.Mark(W::kBoundary);
            e->nodes[1]->word.Mark(W::kBoundary);
        }
        e->word.Mark(W::kFeature);
        ++count;
    }
    return count;
}

double qmmshRemesher::Refine(int mode)
{
    // Every edge starts marked for the swap test, so the first FlipPass looks at the whole mesh
    // and not just at the surroundings of new splits.
    qmmshBlockList<qmmshEdge>& edges = m_mesh.Edges();
    for (int i = 0; i < edges.Count(); ++i)
        if (qmmshEdge* e = edges.At(i))
            e->word.Mark(W::kFlip);
    for (int level = 1; level <= 100; ++level) {
        if (m_pProgress)
            *m_pProgress << "Refinement level " << level << "\n";
        const int split = RefinePass();
        if (m_pProgress)
            *m_pProgress << "Swapping edges\n";
        // Runs even when nothing was split, so a mesh that is already fine enough still gets its
        // edges swapped.
        FlipPass(10);
        if (split == 0)
            break;
    }
    // Swaps and splits have changed the faces, so the features are marked again from the new
    // normals.
    MarkFeatureEdges(mode);
    return SliverStatistics();
}

int qmmshRemesher::RefinePass()
{
    const double L = m_dTargetLength;
    qmmshBlockList<qmmshEdge>& edges = m_mesh.Edges();
    // The count is fixed before splitting. New edges are appended behind it and wait for the next
    // pass.
    const int existing = edges.Count();
    int selected = 0;
    // At most one edge of a face is chosen per pass. Each chosen edge therefore still has the
    // faces it was chosen with when its turn to be split comes.
    auto faceHasSplit = [](const qmmshFace* f, const qmmshEdge* except) {
        if (!f)
            return false;
        for (int i = 0; i < f->Count(); ++i)
            if (f->edges[i] && f->edges[i] != except && f->edges[i]->word.Has(W::kSplit))
                return true;
        return false;
    };
    // Feature edges choose first, so a long inner edge gives way to a long feature edge of the
    // same face.
    for (bool features : {true, false}) {
        for (int i = existing - 1; i >= 0; --i) {
            qmmshEdge* e = edges.At(i);
            if (!e || e->word.Has(W::kFeature) != features || e->word.Has(W::kShort) || e->word.Has(W::kExcluded))
                continue;
            const double d = e->Length();
            // With L = 1 an edge of 1.3 is split into halves of 0.65, while one of 1.1 is neither
            // split nor marked short and is measured again next time. By halving alone, an edge of
            // 10 goes through 5, 2.5 and 1.25 to 0.625.
            if (d >= 1.25 * L) {
                if (!faceHasSplit(e->faces[0], e) && !faceHasSplit(e->faces[1], e)) {
                    e->word.Mark(W::kSplit);
                    ++selected;
                }
            } else if (d < L) {
                // The mark makes later passes skip this edge without measuring it.
                e->word.Mark(W::kShort);
            }
        }
    }
    for (int i = existing - 1; i >= 0; --i) {
        qmmshEdge* e = edges.At(i);
        if (e && e->word.Has(W::kSplit))
            SplitAt(e, e->nodes[0]->position.Plus(e->nodes[1]->position).Scaled(0.5));
    }
    return selected;
}

qmmshNode* qmmshRemesher::SplitAt(qmmshEdge* e, const qmtklCoord3& p)
{
    qmmshNode* n = m_mesh.AddNode(p);
    qmmshEdge* newEdges[3];
    qmmshFace* newFaces[2];
    SplitEdge(e, n, newEdges, newFaces);
    // Boundary edges have only one face, so some of the slots SplitEdge fills are null.
    for (qmmshEdge* x : newEdges)
        if (x)
            m_mesh.AddEdge(x);
    for (qmmshFace* f : newFaces)
        if (f)
            m_mesh.AddFace(f);
    return n;
}

// Cuts e at n and each of its faces in two. The old edge and faces keep the part at e's first
// node; the new edge e2 and the new faces take the part at the second. The caller must add the
// returned objects to the mesh, as SplitAt does.
void qmmshRemesher::SplitEdge(qmmshEdge* e, qmmshNode* n, qmmshEdge* newEdges[3], qmmshFace* newFaces[2])
{
    e->word.Unmark(W::kSplit);
    qmmshNode* a = e->nodes[0];
    qmmshNode* b = e->nodes[1];
    auto* e2 = new qmmshEdge(n, b);
    qmmshEdge* g[2] = {nullptr, nullptr};
    qmmshFace* h[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; ++i) {
        qmmshFace* f = e->faces[i];
        if (!f)
            continue;
        qmmshNode* c = RemeshOppositeCorner(f, e);
        qmmshEdge *x, *y;
        f->AdjacentEdges(e, x, y);
        // The direction is reversed for the second face so that, if e's first face runs along e,
        // the first face of each cutting edge runs along that edge too.
        g[i] = i == 0 ? new qmmshEdge(n, c) : new qmmshEdge(c, n);
        // The copy must be taken while f still has its old corners and edges; both halves are then
        // edited from the same starting state.
        h[i] = new qmmshFace(*f);
        if (x)
            x->word.Mark(W::kFlip);
        if (y)
            y->word.Mark(W::kFlip);
        f->nodes[f->CornerIndex(b)] = n;
        f->edges[f->EdgeIndex(y)] = g[i];
        h[i]->nodes[h[i]->CornerIndex(a)] = n;
        h[i]->edges[h[i]->EdgeIndex(x)] = g[i];
        h[i]->edges[h[i]->EdgeIndex(e)] = e2;
        // The side at b now belongs to the new half, so its pointer to f is moved over. The side
        // at a stays with f.
        if (y)
            y->ReplaceFace(f, h[i]);
        g[i]->faces[0] = f;
        g[i]->faces[1] = h[i];
        f->ComputeNormal();
        h[i]->ComputeNormal();
    }
    // Set only after both faces are done, since finding the opposite corners needs e's old end b.
    e->nodes[1] = n;
    e2->faces[0] = h[0];
    e2->faces[1] = h[1];
    if (e->word.Has(W::kFeature)) {
        e2->word.Mark(W::kFeature);
        n->word.Mark(W::kFeature);
    }
    if (e->word.Has(W::kBoundary)) {
        e2->word.Mark(W::kBoundary);
        n->word.Mark(W::kBoundary);
    }
    newEdges[0] = g[0];
    newEdges[1] = g[1];
    newEdges[2] = e2;
    newFaces[0] = h[0];
    newFaces[1] = h[1];
}

void qmmshRemesher::FlipPass(int maxSweeps)
{
    // Whether an edge is swapped depends only on its two faces, which only a swap of one of
    // their edges changes: an edge examined and kept is kept again until then, and marks the
    // same four edges again. The pass keeps the marks, and what it learnt of each edge, in
    // arrays in the order of the edge list (the edges' own marks are read at the start and
    // written back at the end), so that offering a kept edge again reads no edge or face.
    qmmshBlockList<qmmshEdge>& edges = m_mesh.Edges();
    // A swap neither adds nor removes edges, so the count and each edge's place hold for the whole
    // pass.
    const int n = edges.Count();
    enum : unsigned char { kMarked = 1, kKept = 2, kSkipped = 4 };
    std::vector<unsigned char> state(size_t(n), 0);
    std::vector<std::array<int, 4>> marks(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const qmmshEdge* e = edges.At(i);
        state[size_t(i)] = !e ? kSkipped
                              : (e->word.Has(W::kFlip) ? kMarked : 0) | (e->word.Has(W::kFeature) ? kSkipped : 0);
    }
    // The mesh numbers its edges by their place in the list; a map only for an edge that is
    // not at the place of its number.
    std::unordered_map<const qmmshEdge*, int> places;
    auto place = [&](const qmmshEdge* x) {
        const int k = x->word.Number();
        if (k < n && edges.At(k) == x)
            return k;
        // The map is filled at the first edge found out of place and stays valid for the rest of
        // the pass.
        if (places.empty())
            for (int i = 0; i < n; ++i)
                if (const qmmshEdge* e = edges.At(i))
                    places.emplace(e, i);
        const auto found = places.find(x);
        return found == places.end() ? -1 : found->second;
    };
    for (int sweep = 0; sweep < maxSweeps; ++sweep) {
        bool swapped = false;
        // A mark set on an edge at a lower place is taken up in this same sweep, one at a higher
        // place in the next.
        for (int i = n - 1; i >= 0; --i) {
            unsigned char& s = state[size_t(i)];
            if ((s & (kMarked | kSkipped)) != kMarked)
                continue;
            // The four edges around are marked, then the edge's own mark is cleared.
            if (s & kKept) {
                for (const int k : marks[size_t(i)])
                    state[size_t(k)] |= kMarked;
                s &= ~kMarked;
                continue;
            }
            qmmshEdge* e = edges.At(i);
            RemeshQuad q;
            // An edge that cannot be examined keeps its mark and is tried again in the next sweep.
            if (!RemeshExamine(e, q))
                continue;
            std::array<int, 4> at;
            bool listed = true;
            for (int k = 0; k < 4; ++k) {
                at[size_t(k)] = place(q.around[k]);
                if (at[size_t(k)] >= 0) {
                    state[size_t(at[size_t(k)])] |= kMarked;
                } else {
                    // An edge outside the list has no entry in the arrays, so it is marked
                    // directly. The edge next to it is then not remembered as kept, because its
                    // four places are not all known.
                    q.around[k]->word.Mark(W::kFlip);
                    listed = false;
                }
            }
            s &= ~kMarked;
            if (!q.swap) {
                if (listed) {
                    s |= kKept;
                    marks[size_t(i)] = at;
                }
                continue;
            }
            // The faces change: their edges are examined afresh.
            for (const int k : at)
                if (k >= 0)
                    state[size_t(k)] &= ~kKept;
            RemeshSwap(e, q);
            swapped = true;
        }
        // Kept edges go on marking their surroundings, so the marks may never run out. A sweep
        // without a swap is what ends the pass early.
        if (!swapped)
            break;
    }
    for (int i = 0; i < n; ++i)
        if (qmmshEdge* e = edges.At(i)) {
            if (state[size_t(i)] & kMarked)
                e->word.Mark(W::kFlip);
            else
                e->word.Unmark(W::kFlip);
        }
}

// The swap test for a single edge, working on the marks directly. It does not look at the feature
// mark, so a caller who wants sharp edges kept must test for it first. True only when the edge was
// swapped.
bool qmmshRemesher::FlipEdge(qmmshEdge* e)
{
    RemeshQuad q;
    if (!RemeshExamine(e, q))
        return false;
    for (qmmshEdge* x : q.around)
        x->word.Mark(W::kFlip);
    e->word.Unmark(W::kFlip);
    if (!q.swap)
        return false;
    RemeshSwap(e, q);
    return true;
}

void qmmshRemesher::RelaxFeatureEdges(double angleDegrees)
{
    const double c = std::cos(angleDegrees * qmtklConstants::kPi / 180.0);
    qmmshBlockList<qmmshEdge>& edges = m_mesh.Edges();
    for (int i = edges.Count() - 1; i >= 0; --i) {
        qmmshEdge* e = edges.At(i);
        if (!e || !e->faces[0] || !e->faces[1])
            continue;
        // Only edges beside a sliver are relaxed, as the normal of such a thin face says little
        // about the surface.
        if (!e->faces[0]->IsSliver() && !e->faces[1]->IsSliver())
            continue;
        // At 10 degrees the bound is 0.985. Marks on the nodes are left alone, so Smooth still
        // holds nodes that carry their own feature mark.
        if (std::fabs(e->faces[0]->normal.Dot(e->faces[1]->normal)) > c)
            e->word.Unmark(W::kFeature);
    }
}

double qmmshRemesher::SliverStatistics()
{
    qmmshBlockList<qmmshFace>& faces = m_mesh.Faces();
    int n = 0, s = 0;
    for (int i = 0; i < faces.Count(); ++i) {
        const qmmshFace* f = faces.At(i);
        if (!f)
            continue;
        ++n;
        s += f->IsSliver() ? 1 : 0;
    }
    if (m_pProgress)
        *m_pProgress << "Total faces: " << n << " Slivers: " << s << "(" << (n ? 100.0 * s / n : 0.0) << " %)\n";
    // An empty mesh has a fraction of 0 rather than a division by zero.
    return n ? double(s) / n : 0.0;
}

void qmmshRemesher::ComputeBoxAndDefaultSize()
{
    bool first = true;
    qmmshBlockList<qmmshFace>& faces = m_mesh.Faces();
    for (int i = 0; i < faces.Count(); ++i) {
        const qmmshFace* f = faces.At(i);
        if (!f)
            continue;
        qmtklCoord3 lo, hi;
        f->Box(lo, hi);
        if (first) {
            m_boxMinimum = lo;
            m_boxMaximum = hi;
            first = false;
            continue;
        }
        m_boxMinimum.Set(std::min(m_boxMinimum.x, lo.x), std::min(m_boxMinimum.y, lo.y), std::min(m_boxMinimum.z, lo.z));
        m_boxMaximum.Set(std::max(m_boxMaximum.x, hi.x), std::max(m_boxMaximum.y, hi.y), std::max(m_boxMaximum.z, hi.z));
    }
    // Replaces any length set earlier. A box of 3 by 4 by 0 has the diagonal 5 and gives 0.125.
    m_dTargetLength = 0.025 * m_boxMinimum.Distance(m_boxMaximum);
}

bool qmmshRemesher::SplitPoint(qmmshEdge* e, qmtklCoord3& p)
{
    const qmtklCoord3& q = e->nodes[0]->position;
    const qmtklCoord3& r = e->nodes[1]->position;
    const qmtklCoord3 d = r.Minus(q);
    const double length2 = d.Dot(d);
    bool any = false;
    qmtklCoord3 foot;
    for (const qmmshFace* f : e->faces) {
        if (!f)
            continue;
        const qmmshNode* o = RemeshOppositeCorner(f, e);
        if (!o)
            return false;
        foot = q;
        // For an edge of almost no length the foot stays at q, and the distance test below then
        // refuses the split.
        if (length2 > 1e-15)
            foot = q.Plus(d.Scaled(std::clamp(o->position.Minus(q).Dot(d) / length2, 0.0, 1.0)));
        if (foot.DistanceSquared(q) <= 1e-6 || foot.DistanceSquared(r) <= 1e-6)
            return false;
        // On an edge from (0,0) to (10,0) with the corner at (4,0.1), the left part has area 0.2
        // and longest side squared 16.01, a ratio of 80, so it is refused. With the corner at
        // (4,1) the ratios are 8.5 and 12.3.
        if (RemeshIsSliver(q, foot, o->position) || RemeshIsSliver(r, foot, o->position))
            return false;
        any = true;
    }
    if (!any)
        return false;
    e->word.Mark(W::kSplit);
    p = foot;
    return true;
}

int qmmshRemesher::SplitSliverEdges()
{
    qmmshBlockList<qmmshEdge>& edges = m_mesh.Edges();
    const int existing = edges.Count();
    int split = 0;
    for (int i = existing - 1; i >= 0; --i) {
        qmmshEdge* e = edges.At(i);
        if (!e || e->word.Has(W::kExcluded))
            continue;
        // The faces are read at the edge's turn, so an edge whose sliver was already cut by an
        // earlier split is judged by the face it has now.
        if (!(e->faces[0] && e->faces[0]->IsSliver()) && !(e->faces[1] && e->faces[1]->IsSliver()))
            continue;
        qmtklCoord3 p;
        if (!SplitPoint(e, p))
            continue;
        SplitAt(e, p);
        ++split;
    }
    return split;
}

void qmmshRemesher::RebuildNodeEdgeLists()
{
    FreeNodeEdgeLists();
    qmmshBlockList<qmmshEdge>& edges = m_mesh.Edges();
    for (int i = 0; i < edges.Count(); ++i)
        if (qmmshEdge* e = edges.At(i)) {
            e->nodes[0]->AddEdge(e);
            e->nodes[1]->AddEdge(e);
        }
}

void qmmshRemesher::Smooth()
{
    // Splits and swaps do not update the lists, and the means below need each node's present
    // edges.
    RebuildNodeEdgeLists();
    qmmshBlockList<qmmshNode>& nodes = m_mesh.Nodes();
    qmmshBlockList<qmmshFace>& faces = m_mesh.Faces();
    const int count = nodes.Count();
    // Fixed for good: feature and boundary nodes and the ends of feature edges keep the
    // outline and the sharp edges where they are.
    std::vector<char> fixed(size_t(count), 1);
    for (int i = 0; i < count; ++i) {
        const qmmshNode* n = nodes.At(i);
        const qmmshBlockList<qmmshEdge>* around = n ? n->Edges() : nullptr;
        if (!around || n->word.Has(W::kFeature) || n->word.Has(W::kBoundary))
            continue;
        bool free = true;
        for (int k = 0; k < around->Count() && free; ++k)
            if (const qmmshEdge* e = around->At(k))
                free = !e->word.Has(W::kFeature);
        // Missing nodes and nodes without an edge list keep the initial 1, so the rounds below can
        // use free nodes without testing for null.
        fixed[size_t(i)] = free ? 0 : 1;
    }
    std::vector<qmtklCoord3> moved(static_cast<size_t>(count));
    for (int round = 0; round < 20; ++round) {
        // The node normals come from the face normals, which the previous round's moves have
        // changed.
        for (int i = 0; i < faces.Count(); ++i)
            if (qmmshFace* f = faces.At(i))
                f->ComputeNormal();
        double largest = 0.0;
        for (int i = 0; i < count; ++i) {
            qmmshNode* n = nodes.At(i);
            if (fixed[size_t(i)])
                continue;
            const qmmshBlockList<qmmshEdge>* around = n->Edges();
            qmtklCoord3 mean;
            int others = 0;
            for (int k = 0; k < around->Count(); ++k)
                if (const qmmshEdge* e = around->At(k)) {
                    mean.Add(e->Other(n)->position);
                    ++others;
                }
            // Stored first so that a node with no neighbours is written back to where it was.
            moved[size_t(i)] = n->position;
            if (others == 0)
                continue;
            qmtklCoord3 step = mean.Scaled(1.0 / others).Minus(n->position);
            n->normal.Clear();
            n->ComputeNormal();
            // Taking out the part along the normal leaves a sideways move: a step of (1,0,1) with
            // normal (0,0,1) becomes (1,0,0).
            step.Subtract(n->normal.Scaled(step.Dot(n->normal)));
            moved[size_t(i)] = n->position.Plus(step);
            largest = std::max(largest, step.Dot(step));
        }
        // Positions change only after all steps are computed, so the result of a round does not
        // depend on the order of the nodes.
        for (int i = 0; i < count; ++i)
            if (!fixed[size_t(i)])
                nodes.At(i)->position = moved[size_t(i)];
        // The largest step is held squared, so 1e-6 stands for a distance of 1e-3.
        if (largest < 1e-6)
            break;
    }
    // The last round moved nodes after its normals were computed, so they are brought up to date
    // once more.
    for (int i = 0; i < faces.Count(); ++i)
        if (qmmshFace* f = faces.At(i))
            f->ComputeNormal();
    FreeNodeEdgeLists();
}

void qmmshRemesher::PlaceOnSurface(const qmmshEdge* e, qmmshNode* n)
{
    const double h = e->Length();
    qmtklCoord3 g;
    int faceCount = 0;
    for (const qmmshFace* f : e->faces)
        if (f) {
            g.Add(f->normal);
            ++faceCount;
        }
    const double gLength = g.Length();
    // Without faces, or with normals that cancel out, there is no direction to move in, and n
    // stays where it is.
    if (faceCount == 0 || !(gLength > 1e-20))
        return;
    g.Scale(1.0 / gLength);
    double total = 0.0;
    for (int k = 0; k < faceCount; ++k) {
        double sum = 0.0;
        for (const qmmshNode* j : e->nodes) {
            const qmtklCoord3 toward = n->position.Minus(j->position);
            const double length = toward.Length();
            if (!(length > 1e-20))
                continue;
            // The sine of the angle by which the chord leaves the plane across the end's normal;
            // this needs node normals of unit length. With h = 2 and u = 0.6 at both ends, each
            // end gives -0.333, and n moves by -0.333 along g.
            const double u = std::clamp(toward.Dot(j->normal) / length, -1.0, 1.0);
            if (std::fabs(1.0 - u) < 1e-5)
                continue;
            // The sagitta h/2 (1 - sqrt(1 - u^2)) / u, written without the division by u. A
            // chord leaning to the normal's side (u > 0) runs above a surface that bends
            // towards the normals, and the node goes back against them; one leaning away
            // (u < 0) runs below a surface that bends away, and the node goes out along them.
            sum -= h * 0.5 * u / (1.0 + std::sqrt(1.0 - u * u));
        }
        total += 0.5 * sum;
    }
    n->position.Add(g.Scaled(total / faceCount));
}
