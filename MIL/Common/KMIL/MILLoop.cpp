#include "MIL/Common/KMIL/MILLoop.h"

#include "MIL/Common/KMIL/MILBody.h"
#include "MIL/Common/KMIL/MILCoEdge.h"
#include "MIL/Common/KMIL/MILFace.h"

MILResult<MDLEntity> MILLoop::GetEntity() const { return Mdl().GetEntity(); }
MILResult<int> MILLoop::GetHostNumEdges() const { return Mdl().GetNumEdges(); }
MILFace MILLoop::Face() const { return MILFace(Mdl().GetFace().value); }
MILCoEdge MILLoop::FirstCoEdge() const { return MILCoEdge(Mdl().GetFirstCoEdge().value); }
MILLoop MILLoop::Next() const { return MILLoop(Mdl().GetNext().value); }

MILBody MILLoop::RevolvePlanarLoop(const mil_position& point, const mil_vector& axis, double angle) const
{
    return MILBody(Mdl().RevolvePlanarLoop(point, axis, angle).value);
}

MDLEntity MILLoop::Entity() const { return GetEntity().value; }
