/*
 * Passes vertex queries to the host wrapper and derives the adjacent faces by walking from the
 * vertex to its edges and from each edge to its two faces.
 */
#include "MIL/Common/KMIL/MILVertex.h"

#include "MIL/CV/MDL/MDLEdge.h"

MILResult<MDLEntity> MILVertex::GetEntity() const { return Mdl().GetEntity(); }
MILResult<mil_position> MILVertex::GetPoint() const { return Mdl().GetPoint(); }
MILResult<int> MILVertex::GetEdges(MILEntityList& list) const { return Mdl().GetEdges(list); }

MILResult<int> MILVertex::GetFaces(MILEntityList& list) const
{
    MILEntityList edges;
    const MILResult<int> found = GetEdges(edges);
    if (found.status != MIL_STATUS_OK) return found;
    MILResult<int> result;
    for (int i = 0; i < edges.GetCount(); ++i) {
        const MDLEdge edge(static_cast<IEdge*>(edges.GetAt(i)));
        MDLFace first, second;
        const MILResult<bool> adjacent = edge.GetAdjFaces(first, second);
        // Faces added from earlier edges stay in the caller's list on this exit.
        if (adjacent.status != MIL_STATUS_OK) {
            result.status = adjacent.status;
            return result;
        }
        // Edges of one vertex can share a face, so a plain append could list it twice.
        list.AddUnique(first.GetHostPtr());
        list.AddUnique(second.GetHostPtr());
    }
    result.value = list.GetCount();
    return result;
}
