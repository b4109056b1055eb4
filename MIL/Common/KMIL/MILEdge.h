#pragma once

// Modeller-independent edge: the host edge wrapper's forwarders.

#include "MIL/CV/MDL/MDLEdge.h"
#include "MIL/Common/KMIL/MILHandle.h"

class MILCoEdge;
class MILCurve;
class MILFace;
class MILVertex;

class MILEdge : public MILHandle<MDLEdge> {
public:
    using MILHandle::MILHandle;
    using MILHandle::operator=;
    MILEdge() = default;

    // Record forwarders.
    MILResult<MDLEntity> GetEntity() const;
    MILResult<bool> GetParamInfo(double t, mil_position* point, mil_unit_vector* tangent) const;
    MILResult<bool> GetStartEndParamsPos(double* startParam, double* endParam, mil_position* startPoint,
                                         mil_position* endPoint) const;
    // Always the empty box.
    MILResult<mil_box> GetBox() const;
    MILResult<double> GetLength() const;
    MILResult<bool> GetClosestPointOn(const mil_position& point, mil_position& nearest, double& param) const;
    MILResult<bool> IsPointOn(const mil_position& point) const;
    MILResult<bool> EdgeInFaceSense(const MILFace& face) const;
    MILResult<int> GetAllCoEdges(MILEntityList& list) const;
    // The two faces of the edge (the second null on a sheet's boundary).
    MILResult<bool> AdjFaces(MILFace& first, MILFace& second) const;
    void GetAdjFaces(MILFace& first, MILFace& second) const;

    // Value and handle forwarders.
    bool QueryFlag() const;
    MILCurve Curve() const;
    MILCoEdge FirstCoEdge() const;
    MILVertex StartVertex() const;
    MILVertex EndVertex() const;
    MDLEntity Entity() const;
    // 2 when the edge's end points could be read, else 0.
    int GetEndPoints(mil_position& start, mil_position& end) const;

    // A new handle on the host edge (one reference more while it lives).
    MDLEdge GetMDLEdge() const;
};
