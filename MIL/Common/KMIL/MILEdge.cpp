#include "MIL/Common/KMIL/MILEdge.h"

#include "MIL/CV/MDL/MDLCoEdge.h"
#include "MIL/Common/KMIL/MILCoEdge.h"
#include "MIL/Common/KMIL/MILCurve.h"
#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/Common/KMIL/MILVertex.h"

MILResult<MDLEntity> MILEdge::GetEntity() const { return Mdl().GetEntity(); }

MILResult<bool> MILEdge::GetParamInfo(double t, mil_position* point, mil_unit_vector* tangent) const
{
    return Mdl().GetParamInfo(t, point, tangent);
}

MILResult<bool> MILEdge::GetStartEndParamsPos(double* startParam, double* endParam, mil_position* startPoint,
                                              mil_position* endPoint) const
{
    return Mdl().GetStartEndParamsPos(startParam, endParam, startPoint, endPoint);
}

MILResult<mil_box> MILEdge::GetBox() const { return Mdl().GetBox(); }
MILResult<double> MILEdge::GetLength() const { return Mdl().GetLength(); }

MILResult<bool> MILEdge::GetClosestPointOn(const mil_position& point, mil_position& nearest, double& param) const
{
    return Mdl().GetClosestPointOn(point, nearest, param);
}

MILResult<bool> MILEdge::IsPointOn(const mil_position& point) const { return Mdl().IsPointOn(point); }
MILResult<bool> MILEdge::EdgeInFaceSense(const MILFace& face) const { return Mdl().EdgeInFaceSense(face); }
MILResult<int> MILEdge::GetAllCoEdges(MILEntityList& list) const { return Mdl().GetAllCoEdges(list); }

MILResult<bool> MILEdge::AdjFaces(MILFace& first, MILFace& second) const
{
    return Mdl().GetAdjFaces(first, second);
}

void MILEdge::GetAdjFaces(MILFace& first, MILFace& second) const { AdjFaces(first, second); }

bool MILEdge::QueryFlag() const { return Mdl().QueryFlag().value; }
MILCurve MILEdge::Curve() const { return MILCurve(Mdl().GetCurve().value); }
MILCoEdge MILEdge::FirstCoEdge() const { return MILCoEdge(Mdl().GetFirstCoEdge().value); }
MILVertex MILEdge::StartVertex() const { return MILVertex(Mdl().GetStartVertex().value); }
MILVertex MILEdge::EndVertex() const { return MILVertex(Mdl().GetEndVertex().value); }
MDLEntity MILEdge::Entity() const { return GetEntity().value; }

int MILEdge::GetEndPoints(mil_position& start, mil_position& end) const
{
    return GetStartEndParamsPos(nullptr, nullptr, &start, &end).value ? 2 : 0;
}

MDLEdge MILEdge::GetMDLEdge() const { return Mdl(); }
