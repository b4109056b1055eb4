#include "MIL/Common/KMIL/MILCoEdge.h"

#include "MIL/CV/MDL/MDLLoop.h"
#include "MIL/Common/KMIL/MILCurve.h"
#include "MIL/Common/KMIL/MILEdge.h"
#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/Common/KMIL/MILLoop.h"
#include "MIL/Common/KMIL/MILVertex.h"

MILResult<bool> MILCoEdge::GetStartEndParamsPos(double* startParam, double* endParam, mil_position* startPoint,
                                                mil_position* endPoint) const
{
    return Mdl().GetStartEndParamsPos(startParam, endParam, startPoint, endPoint);
}

MILResult<bool> MILCoEdge::GetSense() const { return Mdl().GetSense(); }

MILResult<MILCoEdge> MILCoEdge::GetNext() const { return MILAsRecord<MILCoEdge>(Mdl().GetNext()); }
MILResult<MILCoEdge> MILCoEdge::GetPrevious() const { return MILAsRecord<MILCoEdge>(Mdl().GetPrevious()); }
MILResult<MILCoEdge> MILCoEdge::GetPartner() const { return MILAsRecord<MILCoEdge>(Mdl().GetPartner()); }
MILResult<MILLoop> MILCoEdge::GetLoop() const { return MILAsRecord<MILLoop>(Mdl().GetLoop()); }

MILResult<MILFace> MILCoEdge::GetFace() const
{
    const MILResult<MDLLoop> loop = Mdl().GetLoop();
    if (loop.status != MIL_STATUS_OK) return MILAsRecord<MILFace>(MILResult<MDLFace>{loop.status, MDLFace()});
    return MILAsRecord<MILFace>(loop.value.GetFace());
}

MILResult<MILFace> MILCoEdge::GetPartnerFace() const { return MILAsRecord<MILFace>(Mdl().GetPartnerFace()); }
MILResult<MILEdge> MILCoEdge::GetEdge() const { return MILAsRecord<MILEdge>(Mdl().GetEdge()); }

namespace {

// The vertex at one end of the co-edge: its edge's own end when the co-edge runs with the edge,
// the other end when it runs against it.
MILResult<MILVertex> CoEdgeVertex(const MDLCoEdge& coedge, bool atStart)
{
    const MILResult<bool> sense = coedge.GetSense();
    if (sense.status != MIL_STATUS_OK) return {sense.status, MILVertex()};
    const MILResult<MDLEdge> edge = coedge.GetEdge();
    if (edge.status != MIL_STATUS_OK) return {edge.status, MILVertex()};
    const bool edgeStart = sense.value == atStart;
    return MILAsRecord<MILVertex>(edgeStart ? edge.value.GetStartVertex() : edge.value.GetEndVertex());
}

}  // namespace

MILResult<MILVertex> MILCoEdge::GetStartVertex() const { return CoEdgeVertex(Mdl(), true); }
MILResult<MILVertex> MILCoEdge::GetEndVertex() const { return CoEdgeVertex(Mdl(), false); }

MILCoEdge MILCoEdge::Next() const { return GetNext().value; }
MILCoEdge MILCoEdge::Previous() const { return GetPrevious().value; }
MILCoEdge MILCoEdge::Partner() const { return GetPartner().value; }
MILLoop MILCoEdge::Loop() const { return GetLoop().value; }
MILFace MILCoEdge::Face() const { return GetFace().value; }
MILFace MILCoEdge::PartnerFace() const { return GetPartnerFace().value; }
MILEdge MILCoEdge::Edge() const { return GetEdge().value; }
MILVertex MILCoEdge::StartVertex() const { return GetStartVertex().value; }
MILVertex MILCoEdge::EndVertex() const { return GetEndVertex().value; }
MILCurve MILCoEdge::Curve() const { return MILCurve(); }
