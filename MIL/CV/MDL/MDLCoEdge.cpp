/*
 * Reads a host co-edge through a counted handle: its ends, evaluation, sense, ring neighbours,
 * partner, loop and edge. Requests go into locals first, and outputs are filled only after S_OK.
 * MDLKeepsHostOrientation() sets the reading direction; ends, tangents and GetNext/GetPrevious
 * have to follow it together, or a walk round the loop would disagree with the geometry. Only the
 * host's forward link is requested, so the opposite neighbour is found by walking the ring.
 */
#include "MIL/CV/MDL/MDLCoEdge.h"

#include "MIL/CV/MDL/MDLFamily.h"
#include "MIL/CV/MDL/MDLLoop.h"
#include "platform/host/IEdge.h"
#include "platform/host/ILoop2.h"

namespace {

// GetPrevious reaches this text too, through HostNext, so the file and line passed along are what
// tell the callers apart.
constexpr const char* kNextFailure = "CV API Failure: [ ICoEdge::IGetNext in MDLCoEdge::GetNext() ]";

// The host's next co-edge; status 1 (reported) when the request fails.
MILResult<MDLCoEdge> HostNext(ICoEdge* coedge, const char* file, int line)
{
    MILResult<MDLCoEdge> result;
    ICoEdge* next = nullptr;
    if (coedge->IGetNext(&next) != S_OK) {
        if (next) next->Release();
        return MDLApiFailure(result, kNextFailure, file, line);
    }
    // The handle holds its own count, so the one the host handed out is dropped. A null next is
    // passed on as a null value, not as a failure.
    result.value = next;
    if (next) next->Release();
    return result;
}

}  // namespace

MILResult<bool> MDLCoEdge::GetStartEndParamsPos(double* startParam, double* endParam, mil_position* startPoint,
                                                mil_position* endPoint) const
{
    MILResult<bool> result;
    ICoEdge* coedge = GetHostPtr();
    if (!coedge) return MDL_NULL_ENTITY(result);
    double v[MDL_EDGE_CURVE_PARAMS] = {};
    if (coedge->IGetCurveParams(v) != S_OK)
        return MDL_API_FAILURE(result, "CV API Failure: [ ICoEdge::IGetCurveParams in MDLCoEdge::GetStartEndParamsPos() ]");
    // Values 0 to 2 are the host's start point, 3 to 5 its end point, 6 and 7 their parameters.
    // With the switch off, startPoint reads v[3] to v[5] and startParam reads v[7]; both swap
    // together so that each point keeps its own parameter.
    const bool keep = MDLKeepsHostOrientation();
    const int start = keep ? 0 : 3;
    const int end = keep ? 3 : 0;
    if (startParam) *startParam = keep ? v[6] : v[7];
    if (endParam) *endParam = keep ? v[7] : v[6];
    if (startPoint) *startPoint = mil_position(v[start], v[start + 1], v[start + 2]);
    if (endPoint) *endPoint = mil_position(v[end], v[end + 1], v[end + 2]);
    result.value = true;
    return result;
}

MILResult<bool> MDLCoEdge::GetParamInfo(double param, mil_position* point, mil_unit_vector* tangent,
                                        mil_vector* derivative) const
{
    MILResult<bool> result;
    ICoEdge* coedge = GetHostPtr();
    if (!coedge) return MDL_NULL_ENTITY(result);
    double v[kEvaluateValues] = {};
    if (coedge->IEvaluate(param, v) != S_OK)
        return MDL_API_FAILURE(result, "CV API Failure: [ ICoEdge::IEvaluate in MDLCoEdge::GetParamInfo() ]");
    if (point) *point = mil_position(v[0], v[1], v[2]);
    // Only directions flip, not the point: with the switch off a host derivative of (0, 0, 2)
    // gives the tangent (0, 0, -1) and the derivative (0, 0, -2).
    if (tangent) {
        const mil_unit_vector t = normalise(mil_vector(v[3], v[4], v[5]));
        *tangent = MDLKeepsHostOrientation() ? t : -t;
    }
    if (derivative) {
        const mil_vector d(v[3], v[4], v[5]);
        *derivative = MDLKeepsHostOrientation() ? d : -d;
    }
    result.value = true;
    return result;
}

MILResult<bool> MDLCoEdge::GetSurfaceParams(double param, double uv[2]) const
{
    MILResult<bool> result;
    ICoEdge* coedge = GetHostPtr();
    if (!coedge) return MDL_NULL_ENTITY(result);
    double v[2] = {};
    if (coedge->IGetSurfaceParams(param, v) != S_OK) {
        result.status = MIL_STATUS_API_FAILURE;
        return result;
    }
    // uv needs room for two doubles and keeps its old values on failure.
    uv[0] = v[0];
    uv[1] = v[1];
    result.value = true;
    return result;
}

MILResult<bool> MDLCoEdge::GetSense() const
{
    MILResult<bool> result;
    ICoEdge* coedge = GetHostPtr();
    if (!coedge) return MDL_NULL_ENTITY(result);
    VARIANT_BOOL along = 0;
    if (coedge->GetSense(&along) != S_OK)
        return MDL_API_FAILURE(result, "CV API Failure: [ ICoEdge::GetSense in MDLCoEdge::GetSense() ]");
    // The mask makes 1 and -1 (0xffff, low byte 0xff) both true, while 0x0100 reads as false.
    result.value = (static_cast<unsigned short>(along) & 0xffu) != 0;
    return result;
}

MILResult<MDLCoEdge> MDLCoEdge::GetNext() const
{
    MILResult<MDLCoEdge> result;
    ICoEdge* coedge = GetHostPtr();
    if (!coedge) return MDL_NULL_ENTITY(result);
    if (MDLKeepsHostOrientation()) return HostNext(coedge, __FILE__, __LINE__);
    // Read the other way round: the co-edge whose host next is this one.
    MDLCoEdge current(*this);
    // For a host ring A, B, C asked at A, the walk passes B and reaches C, whose next is A, so C
    // is returned. A ring of one co-edge returns itself at the first step; a null link ends the
    // walk with a null value.
    for (;;) {
        MILResult<MDLCoEdge> next = HostNext(current.GetHostPtr(), __FILE__, __LINE__);
        if (next.status != MIL_STATUS_OK) return next;
        if (next.value.IsNull()) return result;
        if (next.value == coedge) {
            result.value = current;
            return result;
        }
        current = next.value;
    }
}

MILResult<MDLCoEdge> MDLCoEdge::GetPrevious() const
{
    MILResult<MDLCoEdge> result;
    ICoEdge* coedge = GetHostPtr();
    if (!MDLKeepsHostOrientation()) {
        if (!coedge) return MDL_NULL_ENTITY(result);
        return HostNext(coedge, __FILE__, __LINE__);
    }
    // In this branch a null handle gives a null result without the null-entity status.
    if (!coedge) return result;
    MDLCoEdge current(*this);
    // The switch is on here, so each GetNext is a single host request and never a walk of its own.
    for (;;) {
        // A failing step has reported itself; the walk just ends.
        MILResult<MDLCoEdge> next = current.GetNext();
        if (next.value.IsNull()) return result;
        if (next.value == coedge) {
            result.value = current;
            return result;
        }
        current = next.value;
    }
}

MILResult<MDLCoEdge> MDLCoEdge::GetPartner() const
{
    MILResult<MDLCoEdge> result;
    ICoEdge* coedge = GetHostPtr();
    if (!coedge) return MDL_NULL_ENTITY(result);
    ICoEdge* partner = nullptr;
    if (coedge->IGetPartner(&partner) != S_OK) {
        if (partner) partner->Release();
        return MDL_API_FAILURE(result, "CV API Failure: [ ICoEdge::IGetPartner in MDLCoEdge::GetPartner() ]");
    }
    result.value = partner;
    if (partner) partner->Release();
    return result;
}

MILResult<MDLLoop> MDLCoEdge::GetLoop() const
{
    MILResult<MDLLoop> result;
    ICoEdge* coedge = GetHostPtr();
    if (!coedge) return MDL_NULL_ENTITY(result);
    ILoop2* loop = nullptr;
    if (coedge->IGetLoop(&loop) != S_OK) {
        if (loop) loop->Release();
        return MDL_API_FAILURE(result, "CV API Failure: [ ICoEdge::IGetLoop in MDLCoEdge::GetLoop() ]");
    }
    result.value = loop;
    if (loop) loop->Release();
    return result;
}

MILResult<MDLEdge> MDLCoEdge::GetEdge() const
{
    MILResult<MDLEdge> result;
    ICoEdge* coedge = GetHostPtr();
    if (!coedge) return MDL_NULL_ENTITY(result);
    IEdge* edge = nullptr;
    if (coedge->IGetEdge(&edge) != S_OK) {
        if (edge) edge->Release();
        return MDL_API_FAILURE(result, "CV API Failure: [ ICoEdge::IGetEdge in MDLCoEdge::GetEdge() ]");
    }
    result.value = edge;
    if (edge) edge->Release();
    return result;
}

MILResult<MDLFace> MDLCoEdge::GetPartnerFace() const
{
    // The statuses of the first two steps are dropped; a null handle from one makes the next call
    // fail in turn, so the caller sees only what GetFace returns.
    const MDLCoEdge partner = GetPartner().value;
    const MDLLoop loop = partner.GetLoop().value;
    return loop.GetFace();
}
