#pragma once

// Host edge wrapper: one counted edge pointer, one status-returning method per host request.

#include "MIL/CV/MDL/MDLCurve.h"
#include "MIL/CV/MDL/MDLFace.h"
#include "MIL/CV/MDL/MDLVertex.h"
#include "MIL/MDLEntity.h"
#include "MIL/MDLHandle.h"
#include "MIL/MILEntityList.h"
#include "MIL/MILResult.h"
#include "MIL/mil_box.h"
#include "MIL/mil_vector.h"
#include "platform/host/IEdge.h"

class MDLCoEdge;

// Entries of an edge's curve parameters: start point 0..2, end point 3..5, start parameter 6,
// end parameter 7.
constexpr int MDL_EDGE_CURVE_PARAMS = 12;

class MDLEdge : public MDLHandle<IEdge> {
public:
    using MDLHandle::MDLHandle;
    using MDLHandle::operator=;
    MDLEdge() = default;

    MILResult<MDLEntity> GetEntity() const;
    // values holds MDL_EDGE_CURVE_PARAMS doubles.
    MILResult<bool> GetCurveParams(double* values) const;
    // Each output may be null.
    MILResult<bool> GetStartEndParamsPos(double* startParam, double* endParam, mil_position* startPoint,
                                         mil_position* endPoint) const;
    // Each output may be null; the tangent is normalised.
    MILResult<bool> GetParamInfo(double param, mil_position* point, mil_unit_vector* tangent) const;
    // The length of the edge's curve between the edge's start and end parameters.
    MILResult<double> GetLength() const;
    // Always the empty box.
    MILResult<mil_box> GetBox() const;
    MILResult<bool> GetClosestPointOn(const mil_position& point, mil_position& closest, double& param) const;
    // True when the host finds the point on the edge; failures are not reported.
    MILResult<bool> IsPointOn(const mil_position& point) const;
    // True when the host answers 0 to whether the edge runs against its curve's parameter
    // direction; a failing request is not reported and gives false.
    MILResult<bool> QueryFlag() const;
    // True only when the host answers 1.
    MILResult<bool> EdgeInFaceSense(const MDLFace& face) const;
    MILResult<MDLCurve> GetCurve() const;
    MILResult<MDLCoEdge> GetFirstCoEdge() const;
    // Adds every co-edge and answers the list's count afterwards.
    MILResult<int> GetAllCoEdges(MILEntityList& list) const;
    // True with the two faces (the second null on a sheet's boundary); both outputs stay as they
    // were when the value is false.
    MILResult<bool> GetAdjFaces(MDLFace& first, MDLFace& second) const;
    MILResult<MDLVertex> GetStartVertex() const;
    MILResult<MDLVertex> GetEndVertex() const;
};
