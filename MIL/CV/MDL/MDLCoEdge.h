#pragma once

// Host co-edge wrapper: one counted co-edge pointer, one status-returning method per host
// request. With switch 3 off the co-edge is read the other way round: its ends exchanged, its
// tangent negated, its next the host's previous.

#include "MIL/CV/MDL/MDLEdge.h"
#include "MIL/CV/MDL/MDLFace.h"
#include "MIL/MDLHandle.h"
#include "MIL/MILResult.h"
#include "MIL/mil_vector.h"
#include "platform/host/ICoEdge.h"

class MDLLoop;

class MDLCoEdge : public MDLHandle<ICoEdge> {
public:
    using MDLHandle::MDLHandle;
    using MDLHandle::operator=;
    MDLCoEdge() = default;

    // Each output may be null.
    MILResult<bool> GetStartEndParamsPos(double* startParam, double* endParam, mil_position* startPoint,
                                         mil_position* endPoint) const;
    // The point, unit tangent and first derivative at param, tangent and derivative in the
    // co-edge's direction; each output may be null.
    MILResult<bool> GetParamInfo(double param, mil_position* point, mil_unit_vector* tangent,
                                 mil_vector* derivative = nullptr) const;
    // The face surface's (u, v) of the point at param, from the edge's curve on the face. A face
    // that keeps no such curve is no failure of the layer: status 1, nothing reported, and the
    // caller places the point another way.
    MILResult<bool> GetSurfaceParams(double param, double uv[2]) const;
    // True when the low byte of the host's answer is not 0.
    MILResult<bool> GetSense() const;
    MILResult<MDLCoEdge> GetNext() const;
    MILResult<MDLCoEdge> GetPrevious() const;
    MILResult<MDLCoEdge> GetPartner() const;
    MILResult<MDLLoop> GetLoop() const;
    MILResult<MDLEdge> GetEdge() const;
    // The face across the co-edge's edge; status 2 and a null face when a step gives nothing.
    MILResult<MDLFace> GetPartnerFace() const;
};
