#include "MIL/Common/KMIL/MILVertex.h"

MILResult<MDLEntity> MILVertex::GetEntity() const { return Mdl().GetEntity(); }
MILResult<mil_position> MILVertex::GetPoint() const { return Mdl().GetPoint(); }
MILResult<int> MILVertex::GetEdges(MILEntityList& list) const { return Mdl().GetEdges(list); }
