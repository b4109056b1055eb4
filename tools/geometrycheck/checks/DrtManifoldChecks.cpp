/*
 * Finds the points where an edge end of one visited body coincides with an edge end of another.
 * The bodies come from the registered list that the naming fills, so they must be registered
 * before a search runs. Each edge of the earlier body is held against each edge of the later one,
 * and every match goes through a helper that first searches the result list for that point. The
 * entry points run the algorithms inside DrtGuarded, and the edge search leaves its results as
 * they were.
 */
#include "tools/geometrycheck/checks/DrtManifoldChecks.h"

#include "MIL/Common/KMIL/MILEdge.h"
#include "MIL/Common/KMIL/MILVertex.h"
#include "MIL/mil_vector.h"

namespace {

// Whether a record already stands at the point: at its vertex's point, or at its own
// coordinates when it has no vertex (the end of a closed edge).
bool RecordedAt(const DrtResultList<DrtNonManifoldVertex>& results, const mil_position& point)
{
    for (int i = 0; i < results.GetCount(); ++i) {
        // A linear search, so its cost grows with the records found; records the caller's list
        // already held count as well.
        const DrtNonManifoldVertex* record = results.GetAt(i);
        IVertex* vertex = nullptr;
        record->GetVertex(vertex);
        mil_position at;
        if (vertex) {
            const MILResult<mil_position> p = MILVertex(vertex).GetPoint();
            // A record whose vertex gives no point is passed over and cannot match.
            if (!p.ok()) continue;
            at = p.value;
        } else {
            record->GetX(at.x);
            record->GetY(at.y);
            record->GetZ(at.z);
        }
        if (same_point(at, point)) return true;
    }
    return false;
}

void RecordPoint(DrtResultList<DrtNonManifoldVertex>& results, const mil_position& point, const MILVertex& vertex)
{
    if (RecordedAt(results, point)) return;
    auto* record = new DrtNonManifoldVertex;
    record->SetVertex(vertex.GetHostPtr());
    // The coordinates are stored even beside a vertex: without one, RecordedAt has only them to
    // recognise the point by.
    record->SetX(point.x);
    record->SetY(point.y);
    record->SetZ(point.z);
    DrtAppendResult(results, record);
}

struct EdgeEnds {
    mil_position start, end;
};

EdgeEnds EndsOf(const MILEdge& edge) { return {edge.GetStartPoint().value, edge.GetEndPoint().value}; }

}  // namespace

Outcome DrtManifoldVertexAlgorithm::FindInBodies(DrtResultList<DrtNonManifoldVertex>& results) const
{
    const int visited = DrtVisitedBodyCount();
    for (int i = 0; i < visited; ++i) {
        MILEntityList own;
        DrtVisitedBody(i).GetAllEdges(own);
        // Starting at i + 1 takes each pair once and never a body with itself: three bodies give
        // (0,1), (0,2) and (1,2), one body gives none.
        for (int j = i + 1; j < visited; ++j) {
            MILEntityList other;
            DrtVisitedBody(j).GetAllEdges(other);
            for (int e = 0; e < own.GetCount(); ++e) {
                const MILEdge edge(DrtEdgeItem(own, e));
                const EdgeEnds a = EndsOf(edge);
                for (int g = 0; g < other.GetCount(); ++g) {
                    const EdgeEnds b = EndsOf(MILEdge(DrtEdgeItem(other, g)));
                    // The four tests are independent, since one pair can meet at both ends: with a
                    // from P to Q and b from Q to P, the third records Q and the fourth P. Where
                    // three edges of each body share a corner, nine pairs match but one record
                    // results, holding the earlier body's vertex.
                    if (same_point(a.start, b.start)) RecordPoint(results, a.start, edge.StartVertex());
                    if (same_point(a.end, b.end)) RecordPoint(results, a.end, edge.EndVertex());
                    if (same_point(a.end, b.start)) RecordPoint(results, a.end, edge.EndVertex());
                    if (same_point(a.start, b.end)) RecordPoint(results, a.start, edge.StartVertex());
                }
            }
        }
    }
    // Also returned when nothing was found, so only the list tells whether bodies touch.
    return Outcome(0);
}

Outcome DrtManifoldEdgeAlgorithm::FindInBodies(DrtResultList<DrtNonManifoldEdge>&) const
{
    // A non-manifold edge record carries nothing to show: the pairs of edges yield no record.
    return Outcome(0);
}

Outcome DrtFindNonManifoldVertices(const MILBody&, DrtParameters parameters,
                                   DrtResultList<DrtNonManifoldVertex>& results)
{
    return DrtGuarded([&] {
        DrtManifoldVertexAlgorithm algorithm;
        algorithm.SetParameters(parameters);
        return algorithm.FindInBodies(results);
    });
}

Outcome DrtFindNonManifoldVerticesOfBodies(DrtParameters parameters, DrtResultList<DrtNonManifoldVertex>& results)
{
    return DrtFindNonManifoldVertices(MILBody(), parameters, results);
}

Outcome DrtFindNonManifoldEdges(const MILBody&, DrtParameters parameters, DrtResultList<DrtNonManifoldEdge>& results)
{
    return DrtGuarded([&] {
        DrtManifoldEdgeAlgorithm algorithm;
        algorithm.SetParameters(parameters);
        return algorithm.FindInBodies(results);
    });
}

Outcome DrtFindNonManifoldEdgesOfBodies(DrtParameters parameters, DrtResultList<DrtNonManifoldEdge>& results)
{
    return DrtFindNonManifoldEdges(MILBody(), parameters, results);
}

Outcome DrtFindNonManifoldVertices(const MILBody&, DrtParameters parameters)
{
    return DrtGuarded([&] {
        DrtManifoldVertexAlgorithm algorithm;
        // The outcome is that of setting the parameters alone; no search follows.
        return algorithm.SetParameters(parameters);
    });
}

Outcome DrtFindNonManifoldEdges(const MILBody&, DrtParameters parameters)
{
    return DrtGuarded([&] {
        DrtManifoldEdgeAlgorithm algorithm;
        return algorithm.SetParameters(parameters);
    });
}
