/*
 * Answers questions about one host vertex by asking the host through the wrapped pointer. Each
 * method turns a null pointer into the null-entity result before any call. The entity and position
 * requests report a failure with the name of the host call, while the edge walk fills the caller's
 * list and reports none.
 */
#include "MIL/CV/MDL/MDLVertex.h"

#include "MIL/CV/MDL/MDLFamily.h"
#include "platform/host/IEdge.h"

MILResult<MDLEntity> MDLVertex::GetEntity() const
{
    MILResult<MDLEntity> result;
    IVertex* vertex = GetHostPtr();
    if (!vertex) return MDL_NULL_ENTITY(result);
    IEntity* entity = nullptr;
    if (vertex->QueryInterface(IID_OF(IEntity), reinterpret_cast<void**>(&entity)) != S_OK || !entity) {
        if (entity) entity->Release();
        return MDL_API_FAILURE(result, "CV API Failure: [ IVertex::QueryInterface in MDLVertex::GetEntity() ]");
    }
    // QueryInterface handed over one reference, which is given back only once the result has been
    // assigned.
    result.value = entity;
    entity->Release();
    return result;
}

MILResult<mil_position> MDLVertex::GetPoint() const
{
    MILResult<mil_position> result;
    IVertex* vertex = GetHostPtr();
    if (!vertex) return MDL_NULL_ENTITY(result);
    double xyz[3] = {};
    if (vertex->IGetPoint(xyz) != S_OK)
        return MDL_API_FAILURE(result, "CV API Failure: [ IVertex::IGetPoint in MDLVertex::GetPoint() ]");
    result.value = mil_position(xyz[0], xyz[1], xyz[2]);
    return result;
}

MILResult<int> MDLVertex::GetEdges(MILEntityList& list) const
{
    MILResult<int> result;
    IVertex* vertex = GetHostPtr();
    if (!vertex) return MDL_NULL_ENTITY(result);
    IEnumEdges* edges = nullptr;
    vertex->EnumEdges(&edges);
    // No enumerator: no edges.
    if (!edges) return result;
    edges->Reset();
    // A null edge ends the walk, whatever the status or fetched count says. Each edge goes into
    // the list before its reference is released.
    for (;;) {
        IEdge* edge = nullptr;
        long fetched = 0;
        edges->Next(1, &edge, &fetched);
        if (!edge) break;
        list.AddUnique(edge);
        edge->Release();
    }
    edges->Release();
    result.value = list.GetCount();
    return result;
}
