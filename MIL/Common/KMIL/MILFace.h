#pragma once

// Modeller-independent face: the host face wrapper's forwarders, the co-edge and neighbour walks
// over the face's loops and the face normal at a point. Record forwarders return the wrapper's
// result unchanged; handle forwarders answer a null object when the host call fails.

#include "MIL/CV/MDL/MDLFace.h"
#include "MIL/Common/KMIL/MILHandle.h"

class MILBody;
class MILLoop;
class MILSurface;

class MILFace : public MILHandle<MDLFace> {
public:
    using MILHandle::MILHandle;
    using MILHandle::operator=;
    MILFace() = default;

    // Handle forwarders.
    MDLEntity GetEntity() const;
    MILSurface GetSurface() const;
    MILFace GetNext() const;
    MILBody GetBody() const;
    MILLoop GetFirstLoop() const;
    MILBody CreateSheetBody() const;

    // Record forwarders.
    MILResult<bool> GetSense() const;
    MILResult<mil_box> GetBox() const;
    MILResult<bool> GetUVBounds(double uv[4]) const;
    MILResult<mil_position> GetClosestPointOn(const mil_position& point) const;
    MILResult<bool> IsOnFace(const mil_position& point, bool excludeEdges) const;
    MILResult<double> GetArea() const;
    MILResult<bool> PassToCallback() const;
    MILResult<int> GetAllLoops(MILEntityList& list) const;
    MILResult<int> GetNumEdges() const;
    MILResult<int> GetEdges(MILEntityList& list) const;
    MILResult<bool> RemoveRedundantTopology() const;

    // Adds the co-edges of every loop, each loop walked from its first co-edge until the walk
    // comes back to it or ends; the list's count afterwards. A failing loop query's status is
    // passed on.
    MILResult<int> GetAllCoEdges(MILEntityList& list) const;
    // Adds to faces, once each, the faces across the co-edges of the given loops, never this
    // face; the list's count afterwards, status 0.
    MILResult<int> GetAdjacentFacesOfLoops(const MILEntityList& loops, MILEntityList& faces) const;

    // The unit normal of the face at p, the face's sense applied. A point whose surface
    // parameters cannot be had is taken to the nearest face point first.
    MILResult<mil_unit_vector> GetNormalAt(const mil_position& p) const;

    // A new handle on the host face (one reference more while it lives).
    MDLFace GetMDLFace() const;
};

// The null face that handle forwarders answer on failure.
MILFace MILNullFace();
