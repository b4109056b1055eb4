#pragma once

// Host loop wrapper: one counted loop pointer, one status-returning method per host request.

#include "MIL/CV/MDL/MDLBody.h"
#include "MIL/CV/MDL/MDLCoEdge.h"
#include "MIL/CV/MDL/MDLFace.h"
#include "MIL/MDLEntity.h"
#include "MIL/MDLHandle.h"
#include "MIL/MILResult.h"
#include "MIL/mil_vector.h"
#include "platform/host/ILoop2.h"

class MDLLoop : public MDLHandle<ILoop2> {
public:
    using MDLHandle::MDLHandle;
    using MDLHandle::operator=;
    MDLLoop() = default;

    MILResult<MDLEntity> GetEntity() const;
    // A solid of the loop's planar region turned about the axis by angle (radians). An angle
    // within the linear tolerance of 0 asks nothing and answers a null body; one beyond a full
    // turn is cut to a full turn.
    MILResult<MDLBody> RevolvePlanarLoop(const mil_position& point, const mil_vector& axis, double angle) const;
    MILResult<bool> IsExternal() const;
    MILResult<int> GetNumEdges() const;
    MILResult<MDLFace> GetFace() const;
    MILResult<MDLCoEdge> GetFirstCoEdge() const;
    MILResult<MDLLoop> GetNext() const;
};
