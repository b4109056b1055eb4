/*
 * Answers questions about one face by passing them to the host wrapper that Mdl() gives, and adds
 * three things of its own: a walk over co-edges, a search for neighbouring faces and the face
 * normal. Both walks go from loop to loop and follow GetNext around each ring of co-edges. The
 * normal queries meet in NormalAtParam, which evaluates the surface and then applies the face's
 * sense.
 */
#include "MIL/Common/KMIL/MILFace.h"

#include "MIL/CV/MDL/MDLCoEdge.h"
#include "MIL/CV/MDL/MDLLoop.h"
#include "MIL/Common/KMIL/MILBody.h"
#include "MIL/Common/KMIL/MILLoop.h"
#include "MIL/Common/KMIL/MILSurface.h"

MILFace MILNullFace() { return MILFace(); }

// Taking only the value drops the status here and in the handle forwarders below, so a caller
// cannot tell a failed host call from a null answer.
MDLEntity MILFace::GetEntity() const { return Mdl().GetEntity().value; }
MILSurface MILFace::GetSurface() const { return MILSurface(Mdl().GetSurface().value); }
MILFace MILFace::GetNext() const { return MILFace(Mdl().GetNext().value); }
MILBody MILFace::GetBody() const { return MILBody(Mdl().GetBody().value); }
MILLoop MILFace::GetFirstLoop() const { return MILLoop(Mdl().GetFirstLoop().value); }
MILBody MILFace::CreateSheetBody() const { return MILBody(Mdl().CreateSheetBody().value); }

MILResult<bool> MILFace::GetSense() const { return Mdl().GetSense(); }
MILResult<mil_box> MILFace::GetBox() const { return Mdl().GetBox(); }
MILResult<bool> MILFace::GetUVBounds(double uv[4]) const { return Mdl().GetUVBounds(uv); }
MILResult<mil_position> MILFace::GetClosestPointOn(const mil_position& point) const
{
    return Mdl().GetClosestPointOn(point);
}
MILResult<bool> MILFace::IsOnFace(const mil_position& point, bool excludeEdges) const
{
    return Mdl().IsOnFace(point, excludeEdges);
}
MILResult<double> MILFace::GetArea() const { return Mdl().GetArea(); }
MILResult<bool> MILFace::PassToCallback() const { return Mdl().PassToCallback(); }
MILResult<int> MILFace::GetAllLoops(MILEntityList& list) const { return Mdl().GetAllLoops(list); }
MILResult<int> MILFace::GetNumEdges() const { return Mdl().GetNumEdges(); }
MILResult<int> MILFace::GetEdges(MILEntityList& list) const { return Mdl().GetEdges(list); }
MILResult<bool> MILFace::RemoveRedundantTopology() const { return Mdl().RemoveRedundantTopology(); }

MILResult<int> MILFace::GetAllCoEdges(MILEntityList& list) const
{
    MILEntityList loops;
    const MILResult<int> found = GetAllLoops(loops);
    // Leaves before the caller's list is touched.
    if (found.status != MIL_STATUS_OK) return found;
    for (int i = 0; i < loops.GetCount(); ++i) {
        const MDLLoop loop(static_cast<ILoop2*>(loops.GetAt(i)));
        const MDLCoEdge first = loop.GetFirstCoEdge().value;
        if (first.IsNull()) continue;
        MDLCoEdge coedge = first;
        // The test comes last because the walk starts on first itself; tested beforehand, it would
        // end at once. A loop whose single co-edge is its own next adds one entry.
        do {
            list.Add(coedge.GetHostPtr());
            coedge = coedge.GetNext().value;
        } while (!coedge.IsNull() && coedge != first);
    }
    MILResult<int> result;
    // Entries the list held on entry count too: 3 already there and one loop of 4 co-edges give 7.
    result.value = list.GetCount();
    return result;
}

MILResult<int> MILFace::GetAdjacentFacesOfLoops(const MILEntityList& loops, MILEntityList& faces) const
{
    for (int i = 0; i < loops.GetCount(); ++i) {
        // The cast is unchecked, so the caller's list must hold nothing but ILoop2 pointers.
        const MDLLoop loop(static_cast<ILoop2*>(loops.GetAt(i)));
        const MDLCoEdge first = loop.GetFirstCoEdge().value;
        if (first.IsNull()) continue;
        MDLCoEdge coedge = first;
        do {
            const MDLFace across = coedge.GetPartnerFace().value;
            // An edge with this face on both sides, such as a seam, yields no neighbour.
            if (!across.IsNull() && across != GetHostPtr()) faces.AddUnique(across.GetHostPtr());
            coedge = coedge.GetNext().value;
        } while (!coedge.IsNull() && coedge != first);
    }
    MILResult<int> result;
    result.value = faces.GetCount();
    return result;
}

MILResult<mil_unit_vector> MILFace::GetNormalAt(const mil_position& p) const
{
    MILResult<mil_unit_vector> result;
    const MILSurface surface = GetSurface();
    double uv[2] = {0.0, 0.0};
    // Tests the value rather than the status, so an answer of false also leads to the
    // nearest-point attempt.
    if (!surface.GetParam(p, uv).value) {
        const mil_position nearest = GetClosestPointOn(p).value;
        const MILResult<bool> param = surface.GetParam(nearest, uv);
        if (param.status != MIL_STATUS_OK) {
            result.status = param.status;
            return result;
        }
    }
    return NormalAtParam(surface, uv[0], uv[1]);
}

MILResult<mil_unit_vector> MILFace::GetNormalAtParam(double u, double v) const
{
    return NormalAtParam(GetSurface(), u, v);
}

MILResult<mil_unit_vector> MILFace::NormalAtParam(const MILSurface& surface, double u, double v) const
{
    MILResult<mil_unit_vector> result;
    mil_position point;
    mil_unit_vector normal;
    const MILResult<bool> evaluated = surface.Evaluate(u, v, 0, 0, point, nullptr, &normal);
    if (evaluated.status != MIL_STATUS_OK) {
        result.status = evaluated.status;
        return result;
    }
    // With sense false, a surface normal of (0, 0, 1) becomes (0, 0, -1).
    result.value = GetSense().value ? normal : -normal;
    return result;
}

MDLFace MILFace::GetMDLFace() const { return Mdl(); }

