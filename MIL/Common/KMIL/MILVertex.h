#pragma once

// Modeller-independent vertex: the host vertex wrapper's forwarders.

#include "MIL/CV/MDL/MDLVertex.h"
#include "MIL/Common/KMIL/MILHandle.h"

class MILVertex : public MILHandle<MDLVertex> {
public:
    using MILHandle::MILHandle;
    using MILHandle::operator=;
    MILVertex() = default;

    MILResult<MDLEntity> GetEntity() const;
    MILResult<mil_position> GetPoint() const;
    // Adds the vertex's edges the list lacks; the list's count afterwards.
    MILResult<int> GetEdges(MILEntityList& list) const;
    // Adds the two faces of each of the vertex's edges that the list lacks (the null face of an
    // edge with one face too, once); the list's count afterwards. A failing host request ends
    // the walk with its status.
    MILResult<int> GetFaces(MILEntityList& list) const;
};
