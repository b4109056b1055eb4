#pragma once

// Modeller-independent loop: the host loop wrapper's forwarders.

#include "MIL/CV/MDL/MDLLoop.h"
#include "MIL/Common/KMIL/MILHandle.h"

class MILBody;
class MILCoEdge;
class MILFace;

class MILLoop : public MILHandle<MDLLoop> {
public:
    using MILHandle::MILHandle;
    using MILHandle::operator=;
    MILLoop() = default;

    MILResult<MDLEntity> GetEntity() const;
    // The host's edge count, without a test for a degenerate loop.
    MILResult<int> GetHostNumEdges() const;

    MILFace Face() const;
    MILCoEdge FirstCoEdge() const;
    // The host's next loop of the face, none skipped.
    MILLoop Next() const;
    MILBody RevolvePlanarLoop(const mil_position& point, const mil_vector& axis, double angle) const;
    MDLEntity Entity() const;
};
