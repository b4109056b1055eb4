// The topology queries of a face shared by the layer, body construction and the comparison:
// its valid loops sorted into outer and inner, its co-edges, vertices and neighbours, the
// co-edges it shares with a neighbour, a cone's apex loop, the convexity of its outer loop and a
// point inside it.

#include <cmath>

#include "MIL/Common/KMIL/MILEntities.h"
#include "MIL/MILEntityList.h"
#include "platform/host/ICoEdge.h"
#include "platform/host/IEdge.h"
#include "platform/host/ILoop2.h"
#include "platform/host/IVertex.h"

namespace {

// The static_cast makes no check at run time, so this helper is only for lists filled with loop
// pointers, and the next one only for lists filled with co-edge pointers.
MILLoop TopologyLoopAt(const MILEntityList& list, int i) { return MILLoop(static_cast<ILoop2*>(list.GetAt(i))); }
MILCoEdge TopologyCoEdgeAt(const MILEntityList& list, int i) { return MILCoEdge(static_cast<ICoEdge*>(list.GetAt(i))); }

// Pairs a status with a count. Callers pass the current size of their list even on failure, so the
// value has meaning only together with the status.
MILResult<int> CountOf(int status, int count)
{
    MILResult<int> result;
    result.status = status;
    result.value = count;
    return result;
}

// Walks the co-edges of the face's valid loops, each loop from its first co-edge along the next
// links until the walk comes back to it. visit answers true to stop. A loop without co-edges
// (a cone's apex) has none to walk; false when a walk breaks off at a co-edge without a next.
template <class Visit>
bool WalkSharedCoEdges(const MILFace& face, const MILLoop& firstLoop, Visit visit)
{
    // The ring closes at firstLoop, so the walk may begin at any loop of the face. A null start
    // runs no step and answers true.
    for (MILLoop loop = firstLoop; !loop.IsNull();) {
        const MILCoEdge first = loop.FirstCoEdge();
        if (!first.IsNull()) {
            MILCoEdge coedge = first;
            do {
                // A stop asked for by visit and a completed walk both answer true, so callers
                // learn of a hit only through what their lambda captured.
                if (visit(loop, coedge)) return true;
                coedge = coedge.Next();
                if (coedge.IsNull()) return false;
            } while (coedge != first);
        }
        loop = loop.NextLoop();
        if (loop == firstLoop) break;
    }
    (void)face;
    return true;
}

}  // namespace

// Only the first loop is tested. When it is skippable its successor is returned as it is, and that
// may be null, so callers must test the result.
MILLoop MILFace::GetFirstValidLoop() const
{
    const MILLoop first = GetFirstLoop();
    if (first.IsNull() || !first.IsSkippable().value) return first;
    return first.NextLoop();
}

// Appends to the caller's list and reports its total size, not the number added: a list that
// already holds 2 other entries and gains 3 loops gives 5. When the lookup fails the list stays as
// it was.
MILResult<int> MILFace::GetLoops(MILEntityList& list) const
{
    MILEntityList all;
    const MILResult<int> found = GetAllLoops(all);
    if (found.status != MIL_STATUS_OK) return CountOf(found.status, list.GetCount());
    for (int i = 0; i < all.GetCount(); ++i) {
        const MILLoop loop = TopologyLoopAt(all, i);
        if (!loop.IsSkippable().value) list.AddUnique(loop.GetHostPtr());
    }
    return CountOf(MIL_STATUS_OK, list.GetCount());
}

// Either list may be null, which means that kind is not wanted. The count covers only the lists
// passed in, and with neither the answer is 0 without asking the face for its loops.
MILResult<int> MILFace::GetOuterAndInnerLoops(MILEntityList* outer, MILEntityList* inner) const
{
    auto sizes = [&] { return (outer ? outer->GetCount() : 0) + (inner ? inner->GetCount() : 0); };
    if (!outer && !inner) return CountOf(MIL_STATUS_OK, 0);
    MILEntityList loops;
    const MILResult<int> found = GetLoops(loops);
    if (found.status != MIL_STATUS_OK) return CountOf(found.status, sizes());
    for (int i = 0; i < loops.GetCount(); ++i) {
        const MILLoop loop = TopologyLoopAt(loops, i);
        MILEntityList* to = loop.IsExternal().value ? outer : inner;
        if (to) to->AddUnique(loop.GetHostPtr());
    }
    return CountOf(MIL_STATUS_OK, sizes());
}

MILResult<int> MILFace::GetNumLoops() const
{
    MILEntityList list;
    return GetLoops(list);
}

// Passing null for the inner list leaves inner loops out of the sum, so the count is that of the
// outer loops alone. The inner variant below mirrors this.
MILResult<int> MILFace::GetNumOuterLoops() const
{
    MILEntityList list;
    return GetOuterAndInnerLoops(&list, nullptr);
}

MILResult<int> MILFace::GetNumInnerLoops() const
{
    MILEntityList list;
    return GetOuterAndInnerLoops(nullptr, &list);
}

// Returns the first external loop in ring order, even if the face has several, as a cone with an
// apex loop can. Without one the value stays default-constructed, which callers detect with
// IsNull.
MILResult<MILLoop> MILFace::GetOuterLoop() const
{
    MILResult<MILLoop> result;
    const MILLoop start = GetFirstValidLoop();
    for (MILLoop loop = start; !loop.IsNull();) {
        const MILResult<bool> external = loop.IsExternal();
        if (external.value) {
            result.value = loop;
            return result;
        }
        loop = loop.NextLoop();
        if (loop == start) break;
    }
    return result;
}

MILLoop MILFace::GetOuterLoopHandle() const { return GetOuterLoop().value; }

// Without an outer loop nothing is added and the status is still OK.
MILResult<int> MILFace::GetOuterLoopEdges(MILEntityList& list) const
{
    const MILLoop outer = GetOuterLoop().value;
    MILEntityList coedges;
    if (!outer.IsNull()) outer.GetCoEdges(coedges);
    for (int i = 0; i < coedges.GetCount(); ++i) {
        // Add is called once for each co-edge that has an edge, so an edge the loop runs along
        // twice, such as a seam, is passed twice.
        const MILEdge edge = TopologyCoEdgeAt(coedges, i).Edge();
        if (!edge.IsNull()) list.Add(edge.GetHostPtr());
    }
    return CountOf(MIL_STATUS_OK, list.GetCount());
}

MILResult<int> MILFace::GetOuterAndInnerCoEdges(MILEntityList* outer, MILEntityList* inner) const
{
    MILEntityList outerLoops, innerLoops;
    // Null is handed on for a kind the caller did not ask for. The loops below test outer and
    // inner before they dereference them, and on failure neither list is touched.
    const MILResult<int> found = GetOuterAndInnerLoops(outer ? &outerLoops : nullptr, inner ? &innerLoops : nullptr);
    if (found.status == MIL_STATUS_OK) {
        for (int i = 0; outer && i < outerLoops.GetCount(); ++i) TopologyLoopAt(outerLoops, i).GetCoEdges(*outer);
        for (int i = 0; inner && i < innerLoops.GetCount(); ++i) TopologyLoopAt(innerLoops, i).GetCoEdges(*inner);
    }
    return CountOf(found.status, (outer ? outer->GetCount() : 0) + (inner ? inner->GetCount() : 0));
}

// Co-edges of all outer loops go in before those of the inner loops. This order can differ from
// the ring order by which GetCoEdgeIndexSharedWith counts.
MILResult<int> MILFace::GetCoEdges(MILEntityList& list) const
{
    MILEntityList outerLoops, innerLoops;
    const MILResult<int> found = GetOuterAndInnerLoops(&outerLoops, &innerLoops);
    if (found.status == MIL_STATUS_OK) {
        for (int i = 0; i < outerLoops.GetCount(); ++i) TopologyLoopAt(outerLoops, i).GetCoEdges(list);
        for (int i = 0; i < innerLoops.GetCount(); ++i) TopologyLoopAt(innerLoops, i).GetCoEdges(list);
    }
    return CountOf(found.status, list.GetCount());
}

MILResult<int> MILFace::GetAdjacentFaces(MILEntityList& list) const
{
    MILEntityList loops;
    const MILResult<int> found = GetLoops(loops);
    if (found.status != MIL_STATUS_OK) return CountOf(found.status, list.GetCount());
    return GetAdjacentFacesOfLoops(loops, list);
}

// The status is that of sorting the loops. The count is the sum of both sizes, so a face present
// in both lists counts twice.
MILResult<int> MILFace::GetAdjacentFacesByLoopKind(MILEntityList* outer, MILEntityList* inner) const
{
    MILEntityList outerLoops, innerLoops;
    const MILResult<int> found = GetOuterAndInnerLoops(&outerLoops, &innerLoops);
    if (found.status == MIL_STATUS_OK) {
        if (outer) GetAdjacentFacesOfLoops(outerLoops, *outer);
        if (inner) GetAdjacentFacesOfLoops(innerLoops, *inner);
    }
    return CountOf(found.status, (outer ? outer->GetCount() : 0) + (inner ? inner->GetCount() : 0));
}

// Neighbouring edges meet in a vertex, so AddUnique is what brings the 8 edge ends of a four-sided
// face down to 4 vertices. An edge end without a vertex is passed over.
MILResult<int> MILFace::GetVertices(MILEntityList& list) const
{
    MILEntityList edges;
    const MILResult<int> found = GetEdges(edges);
    if (found.status != MIL_STATUS_OK) return CountOf(found.status, list.GetCount());
    for (int i = 0; i < edges.GetCount(); ++i) {
        const MILEdge edge(static_cast<IEdge*>(edges.GetAt(i)));
        for (const MILVertex& v : {edge.StartVertex(), edge.EndVertex()})
            if (!v.IsNull()) list.AddUnique(v.GetHostPtr());
    }
    return CountOf(MIL_STATUS_OK, list.GetCount());
}

// The lambda never stops the walk, so every shared co-edge is gathered. True means that the walk
// completed, not that something was found; after false the list may hold the co-edges met before
// the break.
bool MILFace::GetCoEdgesSharedWith(const MILFace& face, MILEntityList& list) const
{
    if (face.IsNull()) return false;
    return WalkSharedCoEdges(*this, GetFirstValidLoop(), [&](const MILLoop&, const MILCoEdge& c) {
        if (FaceAcross(c) == face) list.AddUnique(c.GetHostPtr());
        return false;
    });
}

// Returns the first match in ring order, or a null co-edge. The caller's loop is written only on a
// match and otherwise keeps its old value.
MILCoEdge MILFace::FindCoEdgeSharedWith(const MILFace& face, MILLoop* loop) const
{
    if (face.IsNull()) return MILCoEdge();
    MILLoop start = GetFirstValidLoop();
    int kind = 7;
    bool recognised = false;
    GetExtendedSurfaceKind(kind, recognised);
    // A cone's apex loop has nothing to share.
    if (kind == 1 && start.IsDegenerate().value) start = start.NextLoop();
    MILCoEdge found;
    WalkSharedCoEdges(*this, start, [&](const MILLoop& l, const MILCoEdge& c) {
        if (FaceAcross(c) != face) return false;
        found = c;
        if (loop) *loop = l;
        return true;
    });
    return found;
}

// The index is zero-based and runs on across loops: if the first loop has 4 co-edges and the match
// is the second co-edge of the next loop, the result is 5. A null face or no match gives -1.
int MILFace::GetCoEdgeIndexSharedWith(const MILFace& face) const
{
    if (face.IsNull()) return -1;
    int index = 0, at = -1;
    WalkSharedCoEdges(*this, GetFirstValidLoop(), [&](const MILLoop&, const MILCoEdge& c) {
        if (FaceAcross(c) == face) {
            at = index;
            return true;
        }
        ++index;
        return false;
    });
    return at;
}

// Of the edge's co-edges, returns the first that also belongs to this face. For a seam edge, with
// two co-edges here, the order in the edge's own list decides which one.
MILCoEdge MILFace::GetCoEdgeOfEdge(const MILEdge& edge) const
{
    MILEntityList ofEdge, ofFace;
    edge.GetAllCoEdges(ofEdge);
    GetAllCoEdges(ofFace);
    for (int i = 0; i < ofEdge.GetCount(); ++i)
        if (ofFace.Find(ofEdge.GetAt(i))) return TopologyCoEdgeAt(ofEdge, i);
    return MILCoEdge();
}

bool MILFace::IsAdjacentTo(const MILFace& face) const { return !FindCoEdgeSharedWith(face, nullptr).IsNull(); }

// True needs a cone with exactly two outer loops, one of them degenerate. The apex is reset at the
// start, so it is a default position after any false, while the two loop outputs are written only
// on success.
MILResult<bool> MILFace::GetConeApexLoops(mil_position& apex, MILLoop* apexLoop, MILLoop* baseLoop) const
{
    MILResult<bool> result;
    apex = mil_position();
    MILEntityList outer;
    const MILResult<int> count = GetOuterAndInnerLoops(&outer, nullptr);
    if (count.status != MIL_STATUS_OK) {
        result.status = count.status;
        return result;
    }
    int kind = 7;
    bool recognised = false;
    GetSurfaceKind(kind, recognised);
    if (count.value != 2 || kind != 1) return result;
    int pointLoop = -1;
    for (int i = 0; i < 2 && pointLoop < 0; ++i)
        if (TopologyLoopAt(outer, i).IsDegenerate().value) pointLoop = i;
    if (pointLoop < 0) return result;
    // With two loops, 1 - pointLoop is the index of the other one: 0 gives 1 and 1 gives 0.
    const MILLoop apexOne = TopologyLoopAt(outer, pointLoop), base = TopologyLoopAt(outer, 1 - pointLoop);
    mil_position found;
    if (!apexOne.GetConeApex(found).value) return result;
    apex = found;
    if (apexLoop) *apexLoop = apexOne;
    if (baseLoop) *baseLoop = base;
    result.value = true;
    return result;
}

// Compares the direction of turn at the corners, measured against the surface normal. Only a
// change of sign fails, so the sense in which the loop runs does not matter: turns of +, +, -
// return false. A cone with an apex loop, or a loop of fewer than three edges, counts as convex at
// once.
bool MILFace::IsOuterLoopConvex() const
{
    mil_position apex;
    if (GetConeApexLoops(apex, nullptr, nullptr).value) return true;
    const MILLoop outer = GetOuterLoop().value;
    const int edges = outer.GetNumEdges().value;
    if (edges < 3) return true;
    int reference = 0;
    MILCoEdge coedge = outer.FirstCoEdge();
    for (int i = 0; i < edges && !coedge.IsNull(); ++i) {
        double end = 0.0;
        mil_position endPoint;
        coedge.GetStartEndParamsPos(nullptr, &end, nullptr, &endPoint);
        mil_unit_vector before, normal;
        coedge.PointAt(end, nullptr, &before, &normal);
        const MILCoEdge next = coedge.Next();
        if (next.IsNull()) break;
        double s = 0.0, e = 0.0;
        mil_position nextStart;
        next.GetStartEndParamsPos(&s, &e, &nextStart, nullptr);
        mil_unit_vector after;
        // The next co-edge may touch this corner with either of its parameter ends. Taking the
        // wrong one would give the tangent at its far end and a meaningless turn.
        next.PointAt(same_point(nextStart, endPoint) ? s : e, nullptr, &after, nullptr);
        const double turn = dot_clamped(normalise(cross(before, after)), normal);
        // A smooth joint gives 0, and its product with the reference is never negative, so it
        // cannot fail the test.
        const int sign = turn > 0.0 ? 1 : (turn < 0.0 ? -1 : 0);
        if (i == 0)
            reference = sign;
        else if (sign * reference < 0)
            return false;
        coedge = next;
    }
    return true;
}

// Tries two searches in turn: points halfway between pairs of edge midpoints, then a grid over the
// parameter box. The first candidate that lies on the face is returned, so the result depends on
// the edge order and need not be central.
MILResult<mil_position> MILFace::GetInteriorPoint() const
{
    MILResult<mil_position> result;
    const MILSurface surface = GetSurface();
    auto inside = [&](const mil_position& p) { return IsOnFace(p, true).value; };

    MILEntityList edges;
    const MILResult<int> found = GetEdges(edges);
    if (found.status != MIL_STATUS_OK) {
        result.status = found.status;
        return result;
    }
    const int n = edges.GetCount();
    for (int i = 0; i < n; ++i) {
        const MILEdge first(static_cast<IEdge*>(edges.GetAt(i)));
        const MILResult<mil_position> mid = first.GetMidPoint();
        double uvi[2] = {0.0, 0.0};
        if (mid.status != MIL_STATUS_OK || !surface.GetParam(mid.value, uvi).value) continue;
        // Edge 0 is never the second partner, since for open edges the pair (0, j) already gives
        // the same halfway point. A face with a single edge has no pair and goes straight to the
        // grid.
        for (int j = 1; j < n; ++j) {
            if (j == i) continue;
            const MILEdge second(static_cast<IEdge*>(edges.GetAt(j)));
            mil_position q = second.GetMidPoint().value;
            mil_position start, end;
            // The midpoint of a closed edge depends on where its start happens to lie, so the
            // point nearest to the first edge's midpoint is used instead.
            if (second.GetEndPoints(start, end) == 2 && same_point(start, end)) {
                double param = 0.0;
                second.GetClosestPointOn(mid.value, q, param);
            }
            double uvj[2] = {0.0, 0.0};
            if (!surface.GetParam(q, uvj).value) continue;
            mil_position p;
            mil_unit_vector normal;
            // Halving is done in parameter space, (0, 0) and (2, 4) giving (1, 2), so that the
            // evaluated point lies on the surface. The halfway point in space would leave a curved
            // one.
            if (!surface.EvalAtUVParam((uvi[0] + uvj[0]) / 2.0, (uvi[1] + uvj[1]) / 2.0, p, normal).value) continue;
            if (inside(p)) {
                result.value = p;
                return result;
            }
        }
    }

    double box[4] = {0.0, 0.0, 0.0, 0.0};
    if (GetUVBounds(box).value) {
        const double du = (box[1] - box[0]) / 10.0, dv = (box[3] - box[2]) / 10.0;
        const double uc = (box[0] + box[1]) / 2.0, vc = (box[2] + box[3]) / 2.0;
        // Searches square rings outward from the centre of the box, in steps of a tenth of its
        // size. For u from 0 to 10, ring 2 spans 3 to 7 and ring 5 reaches the borders 0 and 10.
        for (int m = 0; m <= 5; ++m)
            for (int i = 0; i <= 2 * m; ++i)
                for (int k = 0; k <= 2 * m; ++k) {
                    // Keeps only the rim of the ring, as its inside was tried by the smaller
                    // rings. Ring 0 is the centre point alone.
                    if (i != 0 && k != 0 && i != 2 * m && k != 2 * m) continue;
                    mil_position p;
                    mil_unit_vector normal;
                    if (!surface.EvalAtUVParam(uc - m * du + i * du, vc - m * dv + k * dv, p, normal).value) continue;
                    if (inside(p)) {
                        result.value = p;
                        return result;
                    }
                }
    }
    // Reached when no candidate was on the face, or when the face gave no parameter bounds for the
    // grid.
    result.status = MIL_STATUS_WRONG_KIND;
    return result;
}
