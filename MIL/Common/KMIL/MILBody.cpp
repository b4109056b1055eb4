#include "MIL/Common/KMIL/MILBody.h"

#include "MIL/Common/KMIL/MILEdge.h"
#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/MDLAttribDef.h"

MILResult<bool> MILBody::GetMassProperties(mil_position* centre, double* v3, double* v4, double* v5, double* v6,
                                           double* v7, double* v8, double* v9, double* v10, double* v11) const
{
    return Mdl().GetMassProperties(centre, v3, v4, v5, v6, v7, v8, v9, v10, v11);
}

MILResult<mil_box> MILBody::GetBox() const { return Mdl().GetBox(); }
MILResult<int> MILBody::GetNumFaces() const { return Mdl().GetNumFaces(); }
MILResult<int> MILBody::GetAllFaces(MILEntityList& list) const { return Mdl().GetAllFaces(list); }
MILResult<int> MILBody::GetAllEdges(MILEntityList& list) const { return Mdl().GetAllEdges(list); }
MILResult<int> MILBody::GetAllVertices(MILEntityList& list) const { return Mdl().GetAllVertices(list); }
MILResult<bool> MILBody::RemoveRedundantTopology() const { return Mdl().RemoveRedundantTopology(); }
MILResult<bool> MILBody::HasSurfaceOnEveryFace() const { return Mdl().HasSurfaceOnEveryFace(); }
MILResult<bool> MILBody::MILCheck(bool& valid) const { return Mdl().MILCheck(valid); }
MILResult<bool> MILBody::IsValid() const { return Mdl().IsValid(); }

MILResult<bool> MILBody::GetExtremePoint(const mil_vector& direction, mil_position& point) const
{
    return Mdl().GetExtremePoint(direction, point);
}

MILResult<bool> MILBody::CheckIfSheet() const { return Mdl().CheckIfSheet(); }

MILResult<bool> MILBody::AlignToXAxis(const mil_position& point, const mil_vector& direction, mil_transform& forward,
                                      mil_transform& back) const
{
    return Mdl().AlignToXAxis(point, direction, forward, back);
}

MILResult<bool> MILBody::Discard() const { return Mdl().Discard(); }

MILResult<bool> MILBody::GetIntersectionEdges(const MILBody& tool, MILEntityList& list) const
{
    return Mdl().GetIntersectionEdges(tool, list);
}

MILFace MILBody::GetFirstFace() const { return MILFace(Mdl().GetFirstFace().value); }
MDLFace MILBody::GetFirstMDLFace() const { return Mdl().GetFirstFace().value; }
MILEdge MILBody::GetFirstEdge() const { return MILEdge(Mdl().GetFirstEdge().value); }
MILBody MILBody::Copy() const { return MILBody(Mdl().Copy().value); }

MILResult<bool> MILBody::Transform(const mil_transform* transform) const
{
    MILResult<bool> result;
    const mil_transform copy = mil_transform::copy(transform);
    result.value = Mdl().Trandform(transform ? &copy : nullptr).value;
    if (result.value) MILClearCacheAttribs(Mdl());
    return result;
}

int MILBody::AllFaces(MILEntityList& list) const { return GetAllFaces(list).value; }
int MILBody::AllEdges(MILEntityList& list) const { return GetAllEdges(list).value; }
int MILBody::AllVertices(MILEntityList& list) const { return GetAllVertices(list).value; }
bool MILBody::IsSheet() const { return CheckIfSheet().value; }

bool MILBody::TryGetIntersectionEdges(const MILBody& tool, MILEntityList& list) const
{
    return GetIntersectionEdges(tool, list).value;
}

bool MILBody::GetExtremePointOnly(const mil_vector& direction, mil_position& point) const
{
    return GetExtremePoint(direction, point).value;
}

bool MILBody::TryDiscard() const { return Discard().value; }

bool MILBody::PassDocumentToBody(IUnknown* document, int option) const
{
    IBody2* body = GetHostPtr();
    if (!body) return false;
    if (!document) return true;
    body->IDisplay(document, option);
    return true;
}

bool MILBody::PassDocumentToBodyPlain(IUnknown* document) const { return PassDocumentToBody(document, 0); }

bool MILBody::PassObjectToBody(IUnknown* document) const
{
    IBody2* body = GetHostPtr();
    return body && body->IHide(document) == S_OK;
}
