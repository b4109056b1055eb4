#pragma once

// Host vertex wrapper: one counted vertex pointer, one status-returning method per host request.

#include "MIL/MDLEntity.h"
#include "MIL/MDLHandle.h"
#include "MIL/MILEntityList.h"
#include "MIL/MILResult.h"
#include "MIL/mil_vector.h"
#include "platform/host/IVertex.h"

class MDLVertex : public MDLHandle<IVertex> {
public:
    using MDLHandle::MDLHandle;
    using MDLHandle::operator=;
    MDLVertex() = default;

    MILResult<MDLEntity> GetEntity() const;
    MILResult<mil_position> GetPoint() const;
    // Adds the vertex's edges that the list lacks and answers the list's count afterwards. Host
    // failures end the walk silently, keeping the edges fetched so far.
    MILResult<int> GetEdges(MILEntityList& list) const;
};
