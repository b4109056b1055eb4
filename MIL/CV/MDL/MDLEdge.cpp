/*
 * Wraps a host edge: its curve, ends, length, closest point, co-edges, adjacent faces and
 * vertices. GetCurve is the base for the parameter requests, since GetCurveParams and GetLength
 * call it first and rely on it to reject a null handle; GetStartEndParamsPos in turn unpacks what
 * GetCurveParams returns. Unlike MDLCoEdge, nothing here consults the orientation switch, so ends
 * and tangents come in the host's own direction. Host objects received are put into a handle or
 * list and the received count is then released.
 */
#include "MIL/CV/MDL/MDLEdge.h"

#include "MIL/CV/MDL/MDLCoEdge.h"
#include "MIL/CV/MDL/MDLFamily.h"
#include "platform/host/ICoEdge.h"
#include "platform/host/ICurve.h"
#include "platform/host/IFace2.h"

namespace {


}  // namespace

MILResult<MDLEntity> MDLEdge::GetEntity() const
{
    MILResult<MDLEntity> result;
    IEdge* edge = GetHostPtr();
    if (!edge) return MDL_NULL_ENTITY(result);
    IEntity* entity = nullptr;
    // Success without an object is treated as a failure, so the entity is known to be non-null
    // when it is released below.
    if (edge->QueryInterface(IID_OF(IEntity), reinterpret_cast<void**>(&entity)) != S_OK || !entity) {
        if (entity) entity->Release();
        return MDL_API_FAILURE(result, "CV API Failure: [ IEdge::QueryInterface in MDLEdge::GetEntity() ]");
    }
    result.value = entity;
    entity->Release();
    return result;
}

MILResult<bool> MDLEdge::GetCurveParams(double* values) const
{
    MILResult<bool> result;
    {
        // The curve is only fetched to learn that the edge has one; it goes at once.
        MILResult<MDLCurve> curve = GetCurve();
        // A null edge is caught here as well: GetCurve returns the null-entity status, which is
        // copied out. That is why GetHostPtr() can be used below without its own test, and why
        // this step must stay first.
        if (curve.status != MIL_STATUS_OK) {
            result.status = curve.status;
            return result;
        }
    }
    double v[MDL_EDGE_CURVE_PARAMS] = {};
    if (GetHostPtr()->IGetCurveParams(v) != S_OK)
        return MDL_API_FAILURE(result, "CV API Failure: [ IEdge::IGetCurveParams in MDLEdge::GetCurveParams() ]");
    // values may be null, in which case the call only tells whether the request works; otherwise
    // it needs room for MDL_EDGE_CURVE_PARAMS doubles.
    if (values)
        for (int i = 0; i < MDL_EDGE_CURVE_PARAMS; ++i) values[i] = v[i];
    result.value = true;
    return result;
}

MILResult<bool> MDLEdge::GetStartEndParamsPos(double* startParam, double* endParam, mil_position* startPoint,
                                              mil_position* endPoint) const
{
    double v[MDL_EDGE_CURVE_PARAMS] = {};
    MILResult<bool> result = GetCurveParams(v);
    if (result.status != MIL_STATUS_OK) return result;
    // The layout matches the co-edge request: start point in 0 to 2, end point in 3 to 5, start
    // and end parameters in 6 and 7. On success the returned value is the true already set by
    // GetCurveParams.
    if (startParam) *startParam = v[6];
    if (endParam) *endParam = v[7];
    if (startPoint) *startPoint = mil_position(v[0], v[1], v[2]);
    if (endPoint) *endPoint = mil_position(v[3], v[4], v[5]);
    return result;
}

MILResult<bool> MDLEdge::GetParamInfo(double param, mil_position* point, mil_unit_vector* tangent) const
{
    MILResult<bool> result;
    IEdge* edge = GetHostPtr();
    if (!edge) return MDL_NULL_ENTITY(result);
    double v[kEvaluateValues] = {};
    if (edge->IEvaluate(param, v) != S_OK)
        return MDL_API_FAILURE(result, "CV API Failure: [ IEdge::IEvaluate in MDLEdge::GetParamInfo() ]");
    if (point) *point = mil_position(v[0], v[1], v[2]);
    // The tangent follows the host's direction, so it can be opposite to the one
    // MDLCoEdge::GetParamInfo gives at the same place while the switch is off.
    if (tangent) *tangent = normalise(mil_vector(v[3], v[4], v[5]));
    result.value = true;
    return result;
}

MILResult<double> MDLEdge::GetLength() const
{
    MILResult<double> result;
    MILResult<MDLCurve> curve = GetCurve();
    // GetCurve also rejects a null edge, so the pointer can be used directly below.
    if (curve.status != MIL_STATUS_OK) {
        result.status = curve.status;
        return result;
    }
    double v[MDL_EDGE_CURVE_PARAMS] = {};
    if (GetHostPtr()->IGetCurveParams(v) != S_OK)
        return MDL_API_FAILURE(result, "CV API Failure: [ IEdge::IGetCurveParams in MDLEdge::GetLength() ]");
    // The curve may extend beyond the edge, so only the stretch between the edge's own parameters
    // is measured. A null curve that came with a good status is caught inside this call, which
    // returns the null-entity status.
    return curve.value.GetLength(v[6], v[7]);
}

MILResult<mil_box> MDLEdge::GetBox() const
{
    MILResult<mil_box> result;
    if (!GetHostPtr()) return MDL_NULL_ENTITY(result);
    return result;
}

MILResult<bool> MDLEdge::GetClosestPointOn(const mil_position& point, mil_position& closest, double& param) const
{
    MILResult<bool> result;
    IEdge* edge = GetHostPtr();
    if (!edge) return MDL_NULL_ENTITY(result);
    double v[4] = {};
    if (edge->IGetClosestPointOn(point.x, point.y, point.z, v) != S_OK)
        return MDL_API_FAILURE(result, "CV API Failure: [ IEdge::IGetClosesePointOn in MDLEdge::GetClosestPointOn() ]");
    // The host returns the point in 0 to 2 and its parameter in 3; both outputs are left alone
    // when the request fails.
    closest = mil_position(v[0], v[1], v[2]);
    param = v[3];
    result.value = true;
    return result;
}

MILResult<bool> MDLEdge::IsPointOn(const mil_position& point) const
{
    MILResult<bool> result;
    IEdge* edge = GetHostPtr();
    if (!edge) return MDL_NULL_ENTITY(result);
    double param = 0.0, distance = 0.0;
    // The return code is the answer: S_OK means the point is on the edge, and another code reads
    // as false with no failure reported. The parameter and distance are required by the call but
    // not used, so no tolerance is applied here.
    result.value = edge->IGetParameterAtPoint(point.x, point.y, point.z, &param, &distance) == S_OK;
    return result;
}

MILResult<bool> MDLEdge::QueryFlag() const
{
    MILResult<bool> result;
    IEdge* edge = GetHostPtr();
    if (!edge) return MDL_NULL_ENTITY(result);
    // The answer is preset so that a failing request leaves a non-zero value and reads false.
    VARIANT_BOOL reversed = -1;
    edge->IsParamReversed(&reversed);
    // The sense is inverted: true means the parameter is not reversed, so a host answer of 0 gives
    // true and -1 or 1 gives false.
    result.value = reversed == 0;
    return result;
}

MILResult<bool> MDLEdge::EdgeInFaceSense(const MDLFace& face) const
{
    MILResult<bool> result;
    IEdge* edge = GetHostPtr();
    if (!edge) return MDL_NULL_ENTITY(result);
    VARIANT_BOOL along = 0;
    if (edge->IEdgeInFaceSense(face.GetHostPtr(), &along) != S_OK)
        return MDL_API_FAILURE(result, "CV API Failure: [ IEdge::IEdgeInFaceSense in MDLEdge::EdgeInFaceSense() ]");
    // Only an answer of exactly 1 counts as being along the face's sense.
    result.value = along == 1;
    return result;
}

MILResult<MDLCurve> MDLEdge::GetCurve() const
{
    MILResult<MDLCurve> result;
    IEdge* edge = GetHostPtr();
    if (!edge) return MDL_NULL_ENTITY(result);
    ICurve* curve = nullptr;
    if (edge->IGetCurve(&curve) != S_OK) {
        if (curve) curve->Release();
        return MDL_API_FAILURE(result, "CV API Failure: [ IEdge::IGetCurve in MDLEdge::GetCurve() ]");
    }
    result.value = curve;
    if (curve) curve->Release();
    return result;
}

MILResult<MDLCoEdge> MDLEdge::GetFirstCoEdge() const
{
    MILResult<MDLCoEdge> result;
    IEdge* edge = GetHostPtr();
    if (!edge) return MDL_NULL_ENTITY(result);
    IEnumCoEdges* coedges = nullptr;
    if (edge->EnumCoEdges(&coedges) != S_OK || !coedges) {
        if (coedges) coedges->Release();
        return MDL_API_FAILURE(result, "CV API Failure: [ IEdge::EnumCoEdges in MDLEdge::GetFirstCoEdge() ]");
    }
    ICoEdge* first = nullptr;
    long fetched = 0;
    const HRESULT hr = coedges->Next(1, &first, &fetched);
    // Released before the result is examined, so that the success and failure paths both leave the
    // enumerator freed. The co-edge has its own count and outlives it.
    coedges->Release();
    // An enumerator with nothing to give answers S_FALSE, so an edge without co-edges is reported
    // as a failure here, whereas GetAllCoEdges just adds nothing.
    if (hr != S_OK) {
        if (first) first->Release();
        return MDL_API_FAILURE(result, "CV API Failure: [ IEnumCoEdges::Next in MDLEdge::GetFirstCoEdge() ]");
    }
    result.value = first;
    if (first) first->Release();
    return result;
}

MILResult<int> MDLEdge::GetAllCoEdges(MILEntityList& list) const
{
    MILResult<int> result;
    IEdge* edge = GetHostPtr();
    if (!edge) return MDL_NULL_ENTITY(result);
    IEnumCoEdges* coedges = nullptr;
    if (edge->EnumCoEdges(&coedges) != S_OK || !coedges) {
        if (coedges) coedges->Release();
        return MDL_API_FAILURE(result, "CV API Failure: [ IEdge::EnumCoEdges in MDLEdge::GetAllCoEdges() ]");
    }
    for (;;) {
        ICoEdge* coedge = nullptr;
        long fetched = 0;
        const HRESULT hr = coedges->Next(1, &coedge, &fetched);
        // The end of the enumeration and a failing Next look the same here: either stops the loop,
        // and the co-edges added so far stay in the list with a good status.
        if (hr != S_OK || !coedge) {
            if (coedge) coedge->Release();
            break;
        }
        list.Add(coedge);
        coedge->Release();
    }
    coedges->Release();
    // This is the size of the whole list, not the number added, so entries the caller already had
    // in it are included.
    result.value = list.GetCount();
    return result;
}

MILResult<bool> MDLEdge::GetAdjFaces(MDLFace& first, MDLFace& second) const
{
    MILResult<bool> result;
    IEdge* edge = GetHostPtr();
    if (!edge) return MDL_NULL_ENTITY(result);
    IFace2* host[2] = {nullptr, nullptr};
    if (edge->IGetTwoAdjacentFaces2(&host[0], &host[1]) != S_OK) {
        for (IFace2* f : host)
            if (f) f->Release();
        return MDL_API_FAILURE(result, "CV API Failure: [ IEdge::IGetTwoAdjacentFaces2 in MDLEdge::GetAdjFaces() ]");
    }
    // No face at all gives false with a good status, and the caller's two faces keep their old
    // values.
    if (!host[0] && !host[1]) return result;
    IFace2* converted[2] = {nullptr, nullptr};
    bool converts = true;
    // The loop runs on after a failed conversion because the other host face still has to be
    // released. A missing face is skipped and does not count as a failed conversion.
    for (int i = 0; i < 2; ++i) {
        if (!host[i]) continue;
        if (host[i]->QueryInterface(IID_OF(IFace2), reinterpret_cast<void**>(&converted[i])) != S_OK || !converted[i])
            converts = false;
        host[i]->Release();
    }
    // Both outputs are set or neither is. For an edge with one face, host {F, null} gives first =
    // F, second = null and true, so callers must test each face for null.
    if (converts) {
        first = converted[0];
        second = converted[1];
        result.value = true;
    }
    // QueryInterface added a count of its own to each converted face, separate from the host
    // counts dropped in the loop above, so these are released whether or not the faces were handed
    // out.
    for (IFace2* f : converted)
        if (f) f->Release();
    return result;
}

MILResult<MDLVertex> MDLEdge::GetStartVertex() const
{
    MILResult<MDLVertex> result;
    IEdge* edge = GetHostPtr();
    if (!edge) return MDL_NULL_ENTITY(result);
    IVertex* vertex = nullptr;
    if (edge->IGetStartVertex(&vertex) != S_OK) {
        if (vertex) vertex->Release();
        return MDL_API_FAILURE(result, "CV API Failure: [ IEdge::IGetStartVertex in MDLEdge::GetStartVertex() ]");
    }
    // A null vertex with S_OK passes through as a null value and a good status.
    result.value = vertex;
    if (vertex) vertex->Release();
    return result;
}

MILResult<MDLVertex> MDLEdge::GetEndVertex() const
{
    MILResult<MDLVertex> result;
    IEdge* edge = GetHostPtr();
    if (!edge) return MDL_NULL_ENTITY(result);
    IVertex* vertex = nullptr;
    if (edge->IGetEndVertex(&vertex) != S_OK) {
        if (vertex) vertex->Release();
        return MDL_API_FAILURE(result, "CV API Failure: [ IEdge::IGetEndVertex in MDLEdge::GetEndVertex() ]");
    }
    // Start and end are the host's own and are not exchanged by the orientation switch, so they
    // can be the reverse of the ends MDLCoEdge reports.
    result.value = vertex;
    if (vertex) vertex->Release();
    return result;
}
