/*
 * Answers questions about a body and changes it, mostly by forwarding to the object that Mdl()
 * gives. The forwarded calls return a MILResult with status and value; the short and Try forms
 * drop the status, so a caller that must tell a failure from a plain "no" needs the full form. On
 * top of these sit operations composed here: booleans tried on copies before they touch the real
 * body, measures summed or searched over the faces, and mirroring. The trial always has to come
 * first, because the real boolean works on this body itself.
 */
#include "MIL/Common/KMIL/MILBody.h"

#include "MIL/Common/KMIL/MILEdge.h"
#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/MDLAttribDef.h"
#include "MIL/mil_tolerance.h"
#include "platform/host/IFace2.h"

#include <cmath>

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
MILResult<int> MILBody::FetchFaces(std::vector<halvory::com::ComPtr<IFace2>>& faces) const
{
    return Mdl().FetchFaces(faces);
}
MILResult<int> MILBody::FetchEdges(std::vector<halvory::com::ComPtr<IEdge>>& edges) const
{
    return Mdl().FetchEdges(edges);
}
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

// The status of the lookup is dropped here and in the next two methods, so a failure can show only
// in the returned object.
MILFace MILBody::GetFirstFace() const { return MILFace(Mdl().GetFirstFace().value); }
MDLFace MILBody::GetFirstMDLFace() const { return Mdl().GetFirstFace().value; }
MILEdge MILBody::GetFirstEdge() const { return MILEdge(Mdl().GetFirstEdge().value); }
MILBody MILBody::Copy() const { return MILBody(Mdl().Copy().value); }

MILResult<bool> MILBody::Transform(const mil_transform* transform) const
{
    MILResult<bool> result;
    // A null transform is handed on as null, not as an identity; the copy is used just when there
    // was something to copy.
    const mil_transform copy = mil_transform::copy(transform);
    result.value = Mdl().Trandform(transform ? &copy : nullptr).value;
    // Cached attributes describe the body as it was before the move, so they are cleared once the
    // transform has succeeded and left alone if it failed.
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

// A null body gives false even when the document is null too; a null document on a real body gives
// true without a host call. The host's answer to IDisplay is not looked at, so true means that the
// call was made, not that it worked.
bool MILBody::PassDocumentToBody(IUnknown* document, int option) const
{
    IBody2* body = GetHostPtr();
    if (!body) return false;
    if (!document) return true;
    body->IDisplay(document, option);
    return true;
}

bool MILBody::PassDocumentToBodyPlain(IUnknown* document) const { return PassDocumentToBody(document, 0); }

// Unlike PassDocumentToBody, this reports the host's own answer and passes the document on without
// a null check.
bool MILBody::PassObjectToBody(IUnknown* document) const
{
    IBody2* body = GetHostPtr();
    return body && body->IHide(document) == S_OK;
}

// ---- Guarded operations ----------------------------------------------------------------

MILBody MILBody::Unite(const MILBody& tool) const { return MILBody(Mdl().Unite(tool).value); }

MILResult<bool> MILBody::Subtract(const MILBody& tool, MILEntityList& list) const
{
    return Mdl().Subtract(tool, list);
}

MILResult<bool> MILBody::Intersect(const MILBody& tool, MILEntityList& list) const
{
    return Mdl().Intersect(tool, list);
}

MILResult<bool> MILBody::DeleteFaces(const MILEntityList& faces, int option) const
{
    return Mdl().DeleteFaces(faces, option);
}

MILResult<bool> MILBody::DeleteBlends(const MILEntityList& faces) const { return Mdl().DeleteBlends(faces); }

MILResult<bool> MILBody::SplitByPlane(const mil_position& point, const mil_vector& normal, MILEntityList& inner,
                                      MILEntityList& outer) const
{
    return Mdl().SplitByPlane(point, normal, inner, outer);
}

MILBody MILBody::CreateBodyFromFaces(const MILEntityList& faces)
{
    return MILBody(MDLBody::CreateBodyFromFaces(faces).value);
}

bool MILBody::CreateBodyFromFaces(const MILEntityList& faces, MILBody& body)
{
    // The caller's body is overwritten in either case, so after a failure it is null and its
    // former content is gone.
    body = CreateBodyFromFaces(faces);
    return !body.IsNull();
}

bool MILBody::TryUnite(const MILBody& tool) const { return !Unite(tool).IsNull(); }
bool MILBody::TryIntersect(const MILBody& tool, MILEntityList& list) const { return Intersect(tool, list).value; }

bool MILBody::TrySplitByPlane(const mil_position& point, const mil_vector& normal, MILEntityList& inner,
                              MILEntityList& outer) const
{
    return SplitByPlane(point, normal, inner, outer).value;
}

bool MILBody::TryDeleteFaces(const MILEntityList& faces, int option) const { return DeleteFaces(faces, option).value; }
bool MILBody::TryDeleteFacesOption0(const MILEntityList& faces) const { return TryDeleteFaces(faces, 0); }
bool MILBody::TryDeleteFacesOption1(const MILEntityList& faces) const { return TryDeleteFaces(faces, 1); }
bool MILBody::TryDeleteBlends(const MILEntityList& faces) const { return DeleteBlends(faces).value; }

bool MILBody::Intersects(const MILBody& tool) const
{
    MILEntityList results;
    return Intersect(tool, results).value && results.GetCount() > 0;
}

// Subtracts the tool only if a trial on copies leaves this body in one piece. A cut that would
// part it in two gives two trial results, so the answer is false and this body has not been cut.
bool MILBody::SubtractIfSingleResult(const MILBody& tool) const
{
    MILEntityList results;
    {
        const MILBody c = Copy();
        const MILBody t = tool.Copy();
        if (c.IsNull() || t.IsNull()) return false;
        const bool cut = c.Subtract(t, results).value;
        // One result is not enough: it must also be the copy's own host object, meaning that the
        // cut changed the body in place and did not put a new one in its stead.
        const bool single = cut && results.GetCount() == 1 && results.GetAt(0) == c.GetHostPtr();
        // The copy may itself be among the results. It is passed over here because it is discarded
        // right after the loop, and would otherwise be discarded twice.
        for (int i = 0; i < results.GetCount(); ++i)
            if (results.GetAt(i) != c.GetHostPtr()) MILBody(static_cast<IBody2*>(results.GetAt(i))).TryDiscard();
        c.TryDiscard();
        t.TryDiscard();
        // The list is used again for the real cut, so the pointers to discarded trial bodies must
        // go first.
        results.RemoveAll();
        if (!single) return false;
    }
    const bool done = Subtract(tool, results).value;
    results.RemoveAll();
    return done;
}

// The trial asks only whether the subtraction succeeds, so a cut into several pieces is accepted
// here, unlike in SubtractIfSingleResult.
bool MILBody::SubtractAfterTrial(const MILBody& tool, MILEntityList& list) const
{
    {
        const MILBody c = Copy();
        const MILBody t = tool.Copy();
        if (c.IsNull() || t.IsNull()) return false;
        const bool cut = c.Subtract(t, list).value;
        // The caller's list serves as scratch space for the trial. It is emptied before the result
        // is tested, so entries the caller had in it are lost even when the answer is false.
        list.RemoveAll();
        if (!cut) return false;
    }
    return Subtract(tool, list).value;
}

bool MILBody::CombineIfSingle(const MILBody& tool) const
{
    if (IsNull()) return false;
    {
        const MILBody c = Copy();
        const MILBody t = tool.Copy();
        if (c.IsNull() || t.IsNull()) return false;
        const MDLBooleanAnswer trial = MDLRunBoolean(c, HOST_BOOLEAN_UNITE, t);
        // The trial must give exactly one body, and both the copy and the results must pass their
        // validity checks. Two resulting bodies end it here with this body untouched.
        if (!trial.Answered() || trial.count != 1 || !c.IsValid().value || !trial.AllValid()) return false;
    }
    // From here on this body itself is worked on, so a false answer no longer implies that it is
    // unchanged.
    const MDLBooleanAnswer real = MDLRunBoolean(*this, HOST_BOOLEAN_UNITE, tool);
    return real.Answered() && real.count == 1 && real.AllValid();
}

// ---- Measures ---------------------------------------------------------------------------

MILResult<double> MILBody::GetVolume() const
{
    MILResult<double> result;
    double volume = 0.0;
    const MILResult<bool> mass =
        GetMassProperties(nullptr, &volume, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    result.status = mass.status;
    // The status decides, not the boolean value: a failed query yields 0.0 along with its status,
    // which HasVolume then reads as no volume.
    result.value = mass.status == MIL_STATUS_OK ? volume : 0.0;
    return result;
}

bool MILBody::HasVolume(double& volume) const
{
    volume = GetVolume().value;
    return volume > 0.0;
}

double MILBody::TotalFaceArea() const
{
    if (IsNull()) return 0.0;
    MILEntityList faces;
    AllFaces(faces);
    double area = 0.0;
    for (int i = 0; i < faces.GetCount(); ++i) area += MILFace(static_cast<IFace2*>(faces.GetAt(i))).GetArea().value;
    return area;
}

// Asks each face for its nearest point and keeps the closest. If no face can answer, the caller's
// face object is left as it was.
MILResult<mil_position> MILBody::ClosestFace(const mil_position& point, MILFace& face) const
{
    MILResult<mil_position> result;
    MILEntityList faces;
    const MILResult<int> all = GetAllFaces(faces);
    if (all.status != MIL_STATUS_OK) {
        result.status = all.status;
        return result;
    }
    bool found = false;
    double best = 0.0;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const MILFace candidate(static_cast<IFace2*>(faces.GetAt(i)));
        const MILResult<mil_position> nearest = candidate.GetClosestPointOn(point);
        // A face that cannot say where it is nearest is no candidate.
        if (nearest.status != MIL_STATUS_OK) continue;
        const double d = distance(nearest.value, point);
        // A later face must be closer by more than the linear tolerance. With distances 5, 3 and 3
        // the second face is kept, so a point nearest to a shared edge gives the first of its
        // faces in list order.
        if (!found || d < best - mil_linear_tolerance) {
            found = true;
            face = candidate;
            result.value = nearest.value;
            best = d;
        }
    }
    return result;
}

mil_position MILBody::ClosestPoint(const mil_position& point, MILFace& face) const
{
    return ClosestFace(point, face).value;
}

// The reflection acts through the origin, so the plane is moved there first and back afterwards;
// the order of the three steps matters. For normal (0, 0, 1) and point (0, 0, 5), z = 7 goes to 2,
// then -2, then 3.
bool MILBody::ReflectAboutPlane(const mil_vector& normal, const mil_position& point) const
{
    mil_transform mirror = mil_transform::translation(mil_position(0, 0, 0) - point);
    const mil_transform reflect = mil_transform::reflection(normal);
    const mil_transform back = mil_transform::translation(point - mil_position(0, 0, 0));
    mirror.compose_with(&reflect);
    mirror.compose_with(&back);
    return Transform(&mirror).value;
}

bool MILBody::SplitByFacePlane(const MILFace& face, MILEntityList& inner, MILEntityList& outer) const
{
    const mil_position centre = face.GetBox().value.centre();
    const mil_unit_vector normal = face.GetNormalAt(centre).value;
    return SplitByPlane(centre, normal, inner, outer).value;
}

// Splits a copy at the plane, mirrors one half onto the other and compares mass properties, not
// the shapes themselves. A plane that misses the body, or leaves several pieces on one side, gives
// false because exactly one body is needed on each side.
bool MILBody::IsMirrorInvariant(const mil_vector& normal, const mil_position& point) const
{
    const MILBody c = Copy();
    MILEntityList inner, outer;
    if (!c.SplitByPlane(point, normal, inner, outer).value || inner.GetCount() != 1 || outer.GetCount() != 1)
        return false;
    const MILBody a(static_cast<IBody2*>(inner.GetAt(0)));
    const MILBody b(static_cast<IBody2*>(outer.GetAt(0)));
    a.ReflectAboutPlane(normal, point);
    mil_position ca, cb;
    // Slot 0 stays unused, so that slots 1 to 9 line up with the parameters v3 to v11.
    double va[10] = {}, vb[10] = {};
    if (!a.GetMassProperties(&ca, &va[1], &va[2], &va[3], &va[4], &va[5], &va[6], &va[7], &va[8], &va[9]).value ||
        !b.GetMassProperties(&cb, &vb[1], &vb[2], &vb[3], &vb[4], &vb[5], &vb[6], &vb[7], &vb[8], &vb[9]).value)
        return false;
    // va[k] holds the host's value k + 2: value 8 is va[6].
    if (!within_relative(va[6], vb[6], 0.01)) return false;
    // With the plane at z = 0 and halves centred at z = 2 and z = -2, mirroring the first brings
    // both centres to -2, and they agree.
    return same_point(ca, cb);
}

// The margin is a fraction of a alone, so the order of arguments matters: with f = 0.01, (100, 99)
// passes since 1 >= 1, but (99, 100) fails since 0.99 < 1. If a is 0, only b = 0 passes.
bool within_relative(double a, double b, double f) { return std::fabs(a) * f >= std::fabs(a - b); }
