#pragma once

// Modeller-independent co-edge: the host co-edge wrapper's forwarders. Each handle forwarder
// comes as a record form (Get...) and a short form that drops the status; both answer a null
// object when the host gives none.

#include "MIL/CV/MDL/MDLCoEdge.h"
#include "MIL/Common/KMIL/MILHandle.h"

class MILCurve;
class MILEdge;
class MILFace;
class MILLoop;
class MILVertex;

class MILCoEdge : public MILHandle<MDLCoEdge> {
public:
    using MILHandle::MILHandle;
    using MILHandle::operator=;
    MILCoEdge() = default;

    // Record forwarders.
    MILResult<bool> GetStartEndParamsPos(double* startParam, double* endParam, mil_position* startPoint,
                                         mil_position* endPoint) const;
    MILResult<bool> GetSense() const;

    MILResult<MILCoEdge> GetNext() const;
    MILResult<MILCoEdge> GetPrevious() const;
    // The co-edge of the same edge in the neighbouring face.
    MILResult<MILCoEdge> GetPartner() const;
    MILResult<MILLoop> GetLoop() const;
    // The face of the co-edge's loop.
    MILResult<MILFace> GetFace() const;
    MILResult<MILFace> GetPartnerFace() const;
    MILResult<MILEdge> GetEdge() const;
    // The edge's start and end vertex, exchanged when the co-edge runs against its edge.
    MILResult<MILVertex> GetStartVertex() const;
    MILResult<MILVertex> GetEndVertex() const;

    MILCoEdge Next() const;
    MILCoEdge Previous() const;
    MILCoEdge Partner() const;
    MILLoop Loop() const;
    MILFace Face() const;
    MILFace PartnerFace() const;
    MILEdge Edge() const;
    MILVertex StartVertex() const;
    MILVertex EndVertex() const;
    // Always null: the layer reads curves through the co-edge's edge.
    MILCurve Curve() const;
};
