/*
 * Answers questions about a face's loop by walking its co-edges, and makes bodies by revolving or
 * extruding it. The short members forward to the host wrapper and convert the handle it returns.
 * IsDegenerate decides what GetNumEdges answers, and that count bounds the walk shared by
 * GetCoEdges and GetAdjacentFaces; IsClosedWithin then works on the list from GetCoEdges. Each of
 * these steps hands on a status other than OK before it goes further.
 */
#include "MIL/Common/KMIL/MILLoop.h"

#include <cmath>

#include "MIL/Common/KMIL/MILBody.h"
#include "MIL/Common/KMIL/MILCoEdge.h"
#include "MIL/Common/KMIL/MILCurve.h"
#include "MIL/Common/KMIL/MILEdge.h"
#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/MILError.h"
#include "MIL/MILEntityList.h"
#include "platform/host/IFace2.h"
#include "platform/host/IBody2.h"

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

MILResult<bool> MILLoop::IsDegenerate() const
{
    MILResult<bool> result;
    if (IsNull()) return result;
    const MILCoEdge first = FirstCoEdge();
    if (first.IsNull()) {
        result.value = true;
        return result;
    }
    const MILCoEdge partner = first.Partner();
    // A missing partner counts like a co-edge that is its own partner. The curve test is needed
    // because a full circle without a partner also has one co-edge that is its own next and
    // previous, yet is a real edge.
    result.value = (partner.IsNull() || partner == first) && first.Next() == first && first.Previous() == first &&
                   first.Edge().Curve().IsNull();
    return result;
}

MILResult<int> MILLoop::GetNumEdges() const
{
    MILResult<int> result;
    const MILResult<bool> degenerate = IsDegenerate();
    if (degenerate.status != MIL_STATUS_OK) {
        result.status = degenerate.status;
        return result;
    }
    if (!degenerate.value) result.value = Mdl().GetNumEdges().value;
    return result;
}

namespace {

// The first count co-edges of a loop from its first, fewer when a step finds no next co-edge.
template <class Visit>
void WalkCoEdges(const MILLoop& loop, int count, Visit visit)
{
    // Co-edges form a ring, so the count, not a null, normally ends the walk. With 4 edges the
    // fourth step arrives back at the first co-edge, which is not visited again.
    MILCoEdge coedge = loop.FirstCoEdge();
    for (int i = 0; i < count && !coedge.IsNull(); ++i) {
        visit(coedge);
        coedge = coedge.Next();
    }
}

}  // namespace

MILResult<int> MILLoop::GetCoEdges(MILEntityList& list) const
{
    const MILResult<int> count = GetNumEdges();
    if (count.status != MIL_STATUS_OK) return count;
    WalkCoEdges(*this, count.value, [&](const MILCoEdge& c) { list.AddUnique(c.GetHostPtr()); });
    return count;
}

int MILLoop::CoEdgeCount(MILEntityList& list) const { return GetCoEdges(list).value; }

MILResult<bool> MILLoop::GetAdjacentFaces(MILEntityList& list) const
{
    MILResult<bool> result;
    const MILResult<int> count = GetNumEdges();
    if (count.status != MIL_STATUS_OK) {
        result.status = count.status;
        return result;
    }
    WalkCoEdges(*this, count.value, [&](const MILCoEdge& c) {
        const MILFace across = FaceAcross(c);
        if (!across.IsNull()) list.AddUnique(across.GetHostPtr());
    });
    result.value = true;
    return result;
}

MILResult<bool> MILLoop::IsClosedWithin(double tol) const
{
    MILResult<bool> result;
    MILEntityList list;
    const MILResult<int> count = GetCoEdges(list);
    if (count.status != MIL_STATUS_OK) {
        result.status = count.status;
        return result;
    }
    const int n = list.GetCount();
    for (int i = 0; i < n; ++i) {
        mil_position end, start;
        MILCoEdge(static_cast<ICoEdge*>(list.GetAt(i))).GetStartEndParamsPos(nullptr, nullptr, nullptr, &end);
        // The modulo pairs the last co-edge with the first: with n = 4, i = 3 is checked against
        // 0. A single co-edge is checked against its own start, and an empty list skips the loop
        // and answers true.
        MILCoEdge(static_cast<ICoEdge*>(list.GetAt((i + 1) % n))).GetStartEndParamsPos(nullptr, nullptr, &start, nullptr);
        // Each coordinate is tested alone, so the gap itself may exceed tol: with tol 0.001,
        // offsets of 0.0009 on all three axes pass at a distance of about 0.00156.
        if (std::fabs(end.x - start.x) > tol || std::fabs(end.y - start.y) > tol || std::fabs(end.z - start.z) > tol)
            return result;
    }
    result.value = true;
    return result;
}

MILBody MILLoop::Extrude(const mil_vector& direction, double distance, MILFace* faces) const
{
    ILoop2* loop = GetHostPtr();
    if (!loop) return MILBody();
    IFace2* caps[2] = {nullptr, nullptr};
    IBody2* body = nullptr;
    const HRESULT hr = loop->IExtrude(direction.x, direction.y, direction.z, distance, caps, &body);
    MILBody made;
    MILFace capFaces[2];
    // The handles take their own references, so the ones received from the host call are given
    // back here. This happens before the result is tested, so a failed call that still returned
    // objects does not leak them.
    for (int i = 0; i < 2; ++i) {
        capFaces[i] = caps[i];
        if (caps[i]) caps[i]->Release();
    }
    if (body) {
        made = body;
        body->Release();
    }
    if (hr != S_OK || made.IsNull()) return MILBody();
    // Reached only on success, so after a failure the caller's array is unchanged. It must have
    // room for two faces.
    if (faces) {
        faces[0] = capFaces[0];
        faces[1] = capFaces[1];
    }
    return made;
}
