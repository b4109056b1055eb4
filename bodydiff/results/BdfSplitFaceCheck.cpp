/*
 * Decides whether two adjoining faces of one body together match a single face of the other, and
 * records the answer as a face pair. Related faces are gathered first; BuildPair then needs
 * exactly two of them that share an edge. It fills the pair, collects the shared edges and lets
 * Classify compare corner points to settle the kind.
 */
#include "bodydiff/results/BdfSplitFaceCheck.h"

#include <vector>

#include "MIL/Common/KMIL/MILCoEdge.h"
#include "MIL/Common/KMIL/MILEdge.h"
#include "bodydiff/BdfFacePair.h"
#include "platform/host/IEdge.h"
#include "platform/host/IFace2.h"
#include "platform/host/IVertex.h"

namespace {

// The positions of the list's vertices; a vertex whose point cannot be read has none and is at
// no point.
struct VertexPoints {
    std::vector<mil_position> points;
    std::vector<bool> known;
};

VertexPoints PointsOf(const MILEntityList& vertices)
{
    VertexPoints v;
    const int n = vertices.GetCount();
    v.points.resize(n);
    v.known.resize(n, false);
    // An unreadable vertex keeps its slot, so index i here is also index i in the source list;
    // Classify relies on that.
    for (int i = 0; i < n; ++i) {
        const MILResult<mil_position> p = MILVertex(static_cast<IVertex*>(vertices.GetAt(i))).GetPoint();
        if (p.status != MIL_STATUS_OK) continue;
        v.points[i] = p.value;
        v.known[i] = true;
    }
    return v;
}

// The position of the first vertex of the set at the point, -1 when there is none.
int FirstAt(const VertexPoints& set, const mil_position& point)
{
    for (std::size_t i = 0; i < set.points.size(); ++i)
        if (set.known[i] && same_point(set.points[i], point)) return static_cast<int>(i);
    return -1;
}

void EraseAt(VertexPoints& set, int i)
{
    set.points.erase(set.points.begin() + i);
    set.known.erase(set.known.begin() + i);
}

// Compares regardless of order but counts duplicates, because each match is erased from the
// by-value copy q: A, A, B against A, B, B fails at the second A. An unknown point in p fails the
// match, and two empty sets are equal.
bool SamePointSets(const VertexPoints& p, VertexPoints q)
{
    if (p.points.size() != q.points.size()) return false;
    for (std::size_t i = 0; i < p.points.size(); ++i) {
        const int at = p.known[i] ? FirstAt(q, p.points[i]) : -1;
        if (at < 0) return false;
        EraseAt(q, at);
    }
    return true;
}

}  // namespace

int BdfSplitFaceCheck::AddRelatedFace(const MILFace& relatedFace)
{
    // A null face is ignored and a repeated one is not counted again, so the result is the number
    // of distinct faces so far.
    if (!relatedFace.IsNull()) related.AddUnique(relatedFace.GetHostPtr());
    return related.GetCount();
}

bool BdfSplitFaceCheck::BuildPair(BdfFacePair** out)
{
    if (related.GetCount() != 2 || face.IsNull() || (side != 1 && side != 2)) return false;
    const MILFace first(static_cast<IFace2*>(related.GetAt(0)));
    const MILFace second(static_cast<IFace2*>(related.GetAt(1)));
    MILEntityList common;
    first.GetCoEdgesSharedWith(second, common);
    // Leaving before the pair is created means out stays unwritten on every false return up to
    // here.
    if (common.GetCount() == 0) return false;

    pairFound = true;
    pair = new BdfFacePair(0);
    // Side names the body that holds the two related faces; the single face goes to the opposite
    // side of the pair.
    if (side == 1) {
        pair->AddFace1(first.GetHostPtr());
        pair->AddFace1(second.GetHostPtr());
        pair->AddFace2(face.GetHostPtr());
    } else {
        pair->AddFace2(first.GetHostPtr());
        pair->AddFace2(second.GetHostPtr());
        pair->AddFace1(face.GetHostPtr());
    }
    // The caller gets the same object the member keeps. Its kind is still the initial 0 here,
    // until Classify sets it.
    if (out) *out = pair;

    for (int i = 0; i < common.GetCount(); ++i) {
        const MILEdge edge = MILCoEdge(static_cast<ICoEdge*>(common.GetAt(i))).Edge();
        if (!edge.IsNull()) sharedEdges.AddUnique(edge.GetHostPtr());
    }
    Classify();
    return pairFound;
}

void BdfSplitFaceCheck::CollectSharedVertices()
{
    for (int i = 0; i < sharedEdges.GetCount(); ++i) {
        const MILEdge edge(static_cast<IEdge*>(sharedEdges.GetAt(i)));
        // A closed edge has no vertices.
        for (const MILVertex& v : {edge.StartVertex(), edge.EndVertex()})
            if (!v.IsNull()) sharedVertices.AddUnique(v.GetHostPtr());
    }
}

void BdfSplitFaceCheck::Classify()
{
    CollectSharedVertices();
    MILEntityList p, q;
    face.GetVertices(p);
    for (int i = 0; i < related.GetCount(); ++i) MILFace(static_cast<IFace2*>(related.GetAt(i))).GetVertices(q);

    // The ends of the shared edges are no corners of the merged face.
    const VertexPoints shared = PointsOf(sharedVertices);
    VertexPoints remaining = PointsOf(q);
    // Removes one entry of q per shared point. If q holds six points and two are shared, four
    // remain to compare with the single face's corners.
    for (std::size_t i = 0; i < shared.points.size(); ++i) {
        const int at = shared.known[i] ? FirstAt(remaining, shared.points[i]) : -1;
        if (at < 0) continue;
        // Both containers drop the same index, otherwise the next position found in remaining
        // would remove the wrong vertex from q.
        q.RemoveAt(at);
        EraseAt(remaining, at);
    }
    if (pair) pair->SetKind(SameVertexSets(p, q) ? 1 : 2);
}

bool BdfSplitFaceCheck::SameVertexSets(const MILEntityList& p, const MILEntityList& q)
{
    return SamePointSets(PointsOf(p), PointsOf(q));
}

int BdfSplitFaceCheck::CountVertexEdges(const MILVertex& vertex, MILEntityList& edges)
{
    if (vertex.IsNull()) return 0;
    return vertex.GetEdges(edges).value;
}
