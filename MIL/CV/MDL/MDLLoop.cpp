/*
 * Puts requests on one loop to the host and returns each answer with a status. GetFirstCoEdge
 * leads down to the loop's co-edges, GetNext along to another loop and GetFace back up, so a
 * caller can move through the topology by chaining the handles they return. RevolvePlanarLoop is
 * the one method that makes a new body, and it screens its angle before the host sees it.
 */
#include "MIL/CV/MDL/MDLLoop.h"

#include "MIL/CV/MDL/MDLFamily.h"
#include "MIL/mil_tolerance.h"
#include "platform/host/IBody2.h"
#include "platform/host/ICoEdge.h"
#include "platform/host/IFace2.h"

MILResult<MDLEntity> MDLLoop::GetEntity() const
{
    MILResult<MDLEntity> result;
    ILoop2* loop = GetHostPtr();
    if (!loop) return MDL_NULL_ENTITY(result);
    IEntity* entity = nullptr;
    if (loop->QueryInterface(IID_OF(IEntity), reinterpret_cast<void**>(&entity)) != S_OK || !entity) {
        if (entity) entity->Release();
        return MDL_API_FAILURE(result, "CV API Failure: [ ILoop::QueryInterface in MDLLoop::GetEntity() ]");
    }
    result.value = entity;
    entity->Release();
    return result;
}

MILResult<MDLBody> MDLLoop::RevolvePlanarLoop(const mil_position& point, const mil_vector& axis, double angle) const
{
    MILResult<MDLBody> result;
    ILoop2* loop = GetHostPtr();
    if (!loop) return MDL_NULL_ENTITY(result);
    const double t = mil_linear_tolerance;
    // An angle this small is turned away before the host is asked; the length tolerance doubles as
    // the limit in radians. A null loop has been reported by then.
    if (-t < angle && angle < t) return result;
    constexpr double kFullTurn = 6.28318530717958;
    // The margin of 1e-8 lets a full turn with rounding noise through unchanged. An angle of 7.0
    // lies beyond it and becomes kFullTurn, which is a hair below 2 pi.
    if (angle > 2.0 * mil_pi + 1e-8) angle = kFullTurn;
    IUnknown* extra[2] = {nullptr, nullptr};
    IBody2* body = nullptr;
    const HRESULT hr = loop->IRevolvePlanarLoop(point.x, point.y, point.z, axis.x, axis.y, axis.z, angle, extra, &body);
    // The extra objects are released before hr is looked at, so they are given up whether the
    // request succeeds or fails. Their null start values mark the ones the host did not hand out.
    for (IUnknown* object : extra)
        if (object) object->Release();
    if (hr != S_OK) {
        if (body) body->Release();
        return MDL_API_FAILURE(result, "CV API Failure: [ ILoop::IRevolvePlanarLoop in MDLLoop::RevolvePlanarLoop() ]");
    }
    result.value = body;
    if (body) body->Release();
    return result;
}

MILResult<bool> MDLLoop::IsExternal() const
{
    MILResult<bool> result;
    ILoop2* loop = GetHostPtr();
    if (!loop) return MDL_NULL_ENTITY(result);
    VARIANT_BOOL outer = 0;
    if (loop->IsOuter(&outer) != S_OK)
        return MDL_API_FAILURE(result, "CV API Failure: [ ILoop::IsOuter in MDLLoop::IsExternal() ]");
    // Any answer but 0 counts as true, so both -1, the usual VARIANT_BOOL true, and 1 work.
    result.value = outer != 0;
    return result;
}

MILResult<int> MDLLoop::GetNumEdges() const
{
    MILResult<int> result;
    ILoop2* loop = GetHostPtr();
    if (!loop) return MDL_NULL_ENTITY(result);
    long count = 0;
    if (loop->GetEdgeCount(&count) != S_OK)
        return MDL_API_FAILURE(result, "CV API Failure: [ ILoop::GetEdgeCount in MDLLoop::GetNumEdges() ]");
    result.value = static_cast<int>(count);
    return result;
}

MILResult<MDLFace> MDLLoop::GetFace() const
{
    MILResult<MDLFace> result;
    ILoop2* loop = GetHostPtr();
    if (!loop) return MDL_NULL_ENTITY(result);
    IFace2* face = nullptr;
    if (loop->IGetFace(&face) != S_OK) {
        if (face) face->Release();
        return MDL_API_FAILURE(result, "CV API Failure: [ ILoop::IGetFace in MDLLoop::GetFace() ]");
    }
    result.value = face;
    if (face) face->Release();
    return result;
}

MILResult<MDLCoEdge> MDLLoop::GetFirstCoEdge() const
{
    MILResult<MDLCoEdge> result;
    ILoop2* loop = GetHostPtr();
    if (!loop) return MDL_NULL_ENTITY(result);
    ICoEdge* coedge = nullptr;
    if (loop->IGetFirstCoEdge(&coedge) != S_OK) {
        if (coedge) coedge->Release();
        return MDL_API_FAILURE(result, "CV API Failure: [ ILoop::IGetFirstCoEdge in MDLLoop::GetFirstCoEdge() ]");
    }
    result.value = coedge;
    if (coedge) coedge->Release();
    return result;
}

MILResult<MDLLoop> MDLLoop::GetNext() const
{
    MILResult<MDLLoop> result;
    ILoop2* loop = GetHostPtr();
    if (!loop) return MDL_NULL_ENTITY(result);
    ILoop2* next = nullptr;
    if (loop->IGetNext(&next) != S_OK) {
        if (next) next->Release();
        return MDL_API_FAILURE(result, "CV API Failure: [ ILoop::IGetNext in MDLLoop::GetNext() ]");
    }
    // S_OK without a next loop gives a null handle and no report; the caller tells it from a
    // failure by the status.
    result.value = next;
    if (next) next->Release();
    return result;
}
