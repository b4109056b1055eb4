/*
 * Describes an edge through its host wrapper and works on lists of edges joined end to end. The
 * chain functions all rest on GetEndPoints and compare ends with same_point: IsChain tests a list
 * in the order given, while OrderAsChain finds an order by growing a chain both ways from the
 * first edge. Lists hold host pointers that are cast back without a check, so a list passed in as
 * edges must hold nothing else.
 */
#include "MIL/Common/KMIL/MILEdge.h"

#include "MIL/CV/MDL/MDLCoEdge.h"
#include "MIL/Common/KMIL/MILCoEdge.h"
#include "MIL/Common/KMIL/MILCurve.h"
#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/Common/KMIL/MILVertex.h"

MILResult<MDLEntity> MILEdge::GetEntity() const { return Mdl().GetEntity(); }

MILResult<bool> MILEdge::GetParamInfo(double t, mil_position* point, mil_unit_vector* tangent) const
{
    return Mdl().GetParamInfo(t, point, tangent);
}

MILResult<bool> MILEdge::GetStartEndParamsPos(double* startParam, double* endParam, mil_position* startPoint,
                                              mil_position* endPoint) const
{
    return Mdl().GetStartEndParamsPos(startParam, endParam, startPoint, endPoint);
}

MILResult<mil_box> MILEdge::GetBox() const { return Mdl().GetBox(); }
MILResult<double> MILEdge::GetLength() const { return Mdl().GetLength(); }

MILResult<bool> MILEdge::GetClosestPointOn(const mil_position& point, mil_position& nearest, double& param) const
{
    return Mdl().GetClosestPointOn(point, nearest, param);
}

MILResult<bool> MILEdge::IsPointOn(const mil_position& point) const { return Mdl().IsPointOn(point); }
MILResult<bool> MILEdge::EdgeInFaceSense(const MILFace& face) const { return Mdl().EdgeInFaceSense(face); }
MILResult<int> MILEdge::GetAllCoEdges(MILEntityList& list) const { return Mdl().GetAllCoEdges(list); }

MILResult<bool> MILEdge::AdjFaces(MILFace& first, MILFace& second) const
{
    return Mdl().GetAdjFaces(first, second);
}

// The status is dropped here; callers that need it use AdjFaces.
void MILEdge::GetAdjFaces(MILFace& first, MILFace& second) const { AdjFaces(first, second); }

bool MILEdge::QueryFlag() const { return Mdl().QueryFlag().value; }
MILCurve MILEdge::Curve() const { return MILCurve(Mdl().GetCurve().value); }
MILCoEdge MILEdge::FirstCoEdge() const { return MILCoEdge(Mdl().GetFirstCoEdge().value); }
MILVertex MILEdge::StartVertex() const { return MILVertex(Mdl().GetStartVertex().value); }
MILVertex MILEdge::EndVertex() const { return MILVertex(Mdl().GetEndVertex().value); }
MDLEntity MILEdge::Entity() const { return GetEntity().value; }

int MILEdge::GetEndPoints(mil_position& start, mil_position& end) const
{
    // Both points come from one read, so the count is 2 or 0 and cannot be 1.
    return GetStartEndParamsPos(nullptr, nullptr, &start, &end).value ? 2 : 0;
}

MDLEdge MILEdge::GetMDLEdge() const { return Mdl(); }

MILResult<double> MILEdge::GetStartParam() const
{
    MILResult<double> result;
    // The value is written straight into the result through the pointer, and a null pointer marks
    // an output that is not wanted. Only the status is left to copy; the other three getters work
    // the same way.
    result.status = GetStartEndParamsPos(&result.value, nullptr, nullptr, nullptr).status;
    return result;
}

MILResult<double> MILEdge::GetEndParam() const
{
    MILResult<double> result;
    result.status = GetStartEndParamsPos(nullptr, &result.value, nullptr, nullptr).status;
    return result;
}

MILResult<mil_position> MILEdge::GetStartPoint() const
{
    MILResult<mil_position> result;
    result.status = GetStartEndParamsPos(nullptr, nullptr, &result.value, nullptr).status;
    return result;
}

MILResult<mil_position> MILEdge::GetEndPoint() const
{
    MILResult<mil_position> result;
    result.status = GetStartEndParamsPos(nullptr, nullptr, nullptr, &result.value).status;
    return result;
}

MILResult<mil_position> MILEdge::GetMidPoint() const { return FirstCoEdge().GetMidPoint(); }

bool MILEdge::GetFaces(MILEntityList& list) const
{
    MILEntityList coedges;
    GetAllCoEdges(coedges);
    // A face that holds two co-edges of the edge, as at the seam of a cylinder, is added once.
    // Entries already in the list stay.
    for (int i = 0; i < coedges.GetCount(); ++i)
        list.AddUnique(MILCoEdge(static_cast<ICoEdge*>(coedges.GetAt(i))).Face().GetHostPtr());
    return true;
}

bool MILEdge::GetTangentNeighbours(MILEntityList& list) const
{
    if (IsNull()) return false;
    MILEntityList coedges;
    if (GetAllCoEdges(coedges).status != MIL_STATUS_OK) return false;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const MILCoEdge coedge(static_cast<ICoEdge*>(coedges.GetAt(i)));
        // An edge with two co-edges has up to four candidates here, the next and the previous of
        // each.
        for (const MILCoEdge& beside : {coedge.Next(), coedge.Previous()}) {
            if (beside.IsNull() || !TangentAtCommonEnd(coedge, beside)) continue;
            const MILEdge other = beside.Edge();
            // In a loop made of one closed edge the neighbour is the edge itself, which must not
            // be listed. AddUnique drops a neighbour met from both faces.
            if (!other.IsNull() && other != *this) list.AddUnique(other.GetHostPtr());
        }
    }
    return true;
}

// Kind 8 stands for unread and unknown curves alike, so two such edges compare as the same.
bool SameCurveType(const MILEdge& a, const MILEdge& b) { return a.Curve().CurveType() == b.Curve().CurveType(); }

namespace {

MILEdge ChainEdgeAt(const MILEntityList& edges, int i) { return MILEdge(static_cast<IEdge*>(edges.GetAt(i))); }

// The points mean something only when read is true.
struct ChainEnds {
    mil_position start, end;
    bool read = false;
};

ChainEnds ChainEndsOf(const MILEdge& edge)
{
    ChainEnds ends;
    ends.read = edge.GetEndPoints(ends.start, ends.end) == 2;
    return ends;
}

}  // namespace

bool EdgesShareEnd(const MILEdge& p, const MILEdge& q, mil_position* point)
{
    const ChainEnds a = ChainEndsOf(p), b = ChainEndsOf(q);
    if (!a.read || !b.read) return false;
    // Two half circles that share both ends report the start of p, because it is tried first.
    for (const mil_position* end : {&a.start, &a.end}) {
        if (same_point(*end, b.start) || same_point(*end, b.end)) {
            if (point) *point = *end;
            return true;
        }
    }
    return false;
}

bool IsChain(const MILEntityList& edges, bool& closed)
{
    const int n = edges.GetCount();
    if (n == 0) return false;
    // For four edges this tests the pairs 0-1, 1-2 and 2-3. On failure closed is left as it was.
    for (int i = 0; i + 1 < n; ++i)
        if (!EdgesShareEnd(ChainEdgeAt(edges, i), ChainEdgeAt(edges, i + 1), nullptr)) return false;
    const ChainEnds first = ChainEndsOf(ChainEdgeAt(edges, 0)), last = ChainEndsOf(ChainEdgeAt(edges, n - 1));
    if (n == 1) {
        closed = same_point(first.start, first.end);
    } else if (n == 2) {
        // Two chained edges share one end anyway, so closing needs both ends to match, in the same
        // or the opposite direction. With the first edge from 0 to 1 along a line, a second from 1
        // back to 0 closes the chain; one from 1 to 2 leaves it open.
        if (same_point(first.start, last.start) && same_point(first.end, last.end))
            closed = true;
        else if (!same_point(first.start, last.end))
            closed = false;
        else
            closed = same_point(first.end, last.start);
    } else {
        closed = EdgesShareEnd(ChainEdgeAt(edges, 0), ChainEdgeAt(edges, n - 1), nullptr);
    }
    return true;
}

namespace {

// Moves from the work list to the ordered list, at the front or the back, the edges that
// continue the chain from edge at point, one after the other.
void ExtendChain(MILEdge edge, mil_position point, MILEntityList& work, MILEntityList& ordered, bool atFront)
{
    // Each find shortens the work list and shifts its indexes, so the scan starts again from 0. It
    // stops when a whole pass finds nothing or the list is empty.
    for (bool found = true; found && work.GetCount() > 0;) {
        found = false;
        for (int i = 0; i < work.GetCount(); ++i) {
            const MILEdge next = ChainEdgeAt(work, i);
            const ChainEnds ends = ChainEndsOf(next);
            const bool fromStart = same_point(ends.start, point);
            // EdgesShareEnd also rejects edges whose ends could not be read. The test against
            // point then demands a join at the open end, not at the end already used.
            if (!EdgesShareEnd(edge, next, nullptr) || (!fromStart && !same_point(ends.end, point))) continue;
            if (!ordered.Find(next.GetHostPtr())) {
                if (atFront)
                    ordered.InsertAt(next.GetHostPtr(), 0);
                else
                    ordered.Add(next.GetHostPtr());
            }
            work.Remove(next.GetHostPtr());
            // The open end moves to the far side of the new edge: if point is 1 and the edge runs
            // from 2 to 1, point becomes 2.
            point = fromStart ? ends.end : ends.start;
            edge = next;
            found = true;
            break;
        }
    }
}

}  // namespace

bool OrderAsChain(const MILEntityList& edges, MILEntityList& ordered)
{
    if (edges.GetCount() == 0) return false;
    // Edges leave this copy as they are placed, so what remains at the end shows whether they form
    // one chain.
    MILEntityList work(edges);
    const MILEdge first = ChainEdgeAt(work, 0);
    ordered.Add(first.GetHostPtr());
    work.Remove(first.GetHostPtr());
    mil_position s, t;
    first.GetEndPoints(s, t);
    // For edges 1-2, 2-3 and 0-1, the first call puts 0-1 in front of 1-2 and the second adds 2-3
    // behind. In a closed loop the first call can place all the other edges, leaving the second
    // nothing to do.
    ExtendChain(first, s, work, ordered, true);
    ExtendChain(first, t, work, ordered, false);
    // Edges left over mean a gap or a branch; ordered then still holds the part that was joined.
    return work.GetCount() == 0;
}
