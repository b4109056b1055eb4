// Short forms of the face queries, and the face operations built on its loops: the centre of
// the parameter box, the nearest co-edge, the faces around a loop, neighbourhood and
// coplanarity of two faces, and the extrusion of a planar face.

#include <cmath>
#include <vector>

#include "MIL/CV/MDL/MDLEdge.h"
#include "MIL/CV/MDL/MDLVertex.h"
#include "MIL/Common/KMIL/MILEntities.h"
#include "MIL/MILEntityList.h"
#include "platform/host/IEdge.h"
#include "platform/host/ILoop2.h"

bool MILFace::SurfaceKind(int& kind, bool& recognised) const
{
    int faceKind = 7;
    const MILResult<bool> r = GetSurfaceKind(faceKind, recognised);
    if (r.status != MIL_STATUS_OK) {
        kind = 5;
        return false;
    }
    kind = MILSurfaceKind(faceKind);
    return r.value;
}

bool MILFace::SurfaceParams(int& kind, bool& recognised, mil_position& root, mil_vector& axis, double& radius,
                            double& second) const
{
    int faceKind = 7;
    const MILResult<bool> r = GetSurfaceParams(faceKind, recognised, root, axis, radius, second);
    kind = MILSurfaceKind(faceKind);
    return r.status == MIL_STATUS_OK && r.value;
}

int MILFace::SurfaceType() const
{
    int kind = 5;
    bool recognised = false;
    SurfaceKind(kind, recognised);
    return kind;
}

MDLEntity MILFace::Entity() const { return GetEntity(); }
MILSurface MILFace::Surface() const { return GetSurface(); }
MILBody MILFace::Body() const { return GetBody(); }
MILBody MILFace::SheetBody() const { return CreateSheetBody(); }
MILLoop MILFace::FirstValidLoop() const { return GetFirstValidLoop(); }
void MILFace::Loops(MILEntityList& list) const { GetLoops(list); }
void MILFace::OuterAndInnerLoops(MILEntityList* outer, MILEntityList* inner) const { GetOuterAndInnerLoops(outer, inner); }
void MILFace::OuterAndInnerCoEdges(MILEntityList* outer, MILEntityList* inner) const
{
    GetOuterAndInnerCoEdges(outer, inner);
}

namespace {

int CountOrZero(const MILResult<int>& r) { return r.status == MIL_STATUS_OK ? r.value : 0; }

}  // namespace

int MILFace::NumVertices(MILEntityList& list) const { return CountOrZero(GetVertices(list)); }
int MILFace::NumEdges(MILEntityList& list) const { return CountOrZero(GetEdges(list)); }

int MILFace::CoEdges(MILEntityList* list) const
{
    MILEntityList own;
    MILEntityList& into = list ? *list : own;
    into.RemoveAll();
    return CountOrZero(GetCoEdges(into));
}

MILEntityList MILFace::CoEdgesSharedWith(const MILFace& face) const
{
    MILEntityList list;
    if (!GetCoEdgesSharedWith(face, list)) return MILEntityList();
    return list;
}

int MILFace::CoEdgeIndexSharedWith(const MILFace& face) const { return GetCoEdgeIndexSharedWith(face); }

int MILFace::AdjacentFacesByLoopKind(MILEntityList& all, MILEntityList* outer, MILEntityList* inner) const
{
    MILEntityList ownOuter, ownInner;
    MILEntityList& o = outer ? *outer : ownOuter;
    MILEntityList& i = inner ? *inner : ownInner;
    const MILResult<int> r = GetAdjacentFacesByLoopKind(&o, &i);
    all.AppendUnique(o);
    all.AppendUnique(i);
    return CountOrZero(r);
}

bool MILFace::UVBounds(double uv[4]) const
{
    const MILResult<bool> r = GetUVBounds(uv);
    return r.status == MIL_STATUS_OK && r.value;
}

bool MILFace::EvalAtUVCentre(double& u, double& v, mil_position& point, mil_unit_vector& normal) const
{
    double box[4] = {0.0, 0.0, 0.0, 0.0};
    if (!UVBounds(box)) return false;
    u = (box[0] + box[1]) / 2.0;
    v = (box[2] + box[3]) / 2.0;
    const MILResult<bool> at = GetSurface().EvalAtUVParam(u, v, point, normal);
    // A point that could not be evaluated is no centre point.
    return at.status == MIL_STATUS_OK && at.value;
}

MILCoEdge MILFace::ClosestCoEdge(const mil_position& point) const
{
    MILCoEdge best;
    double bestDistance = 0.0;
    MILEntityList loops;
    GetLoops(loops);
    for (int i = 0; i < loops.GetCount(); ++i) {
        MILEntityList coedges;
        MILLoop(static_cast<ILoop2*>(loops.GetAt(i))).GetCoEdges(coedges);
        for (int j = 0; j < coedges.GetCount(); ++j) {
            const MILCoEdge c(static_cast<ICoEdge*>(coedges.GetAt(j)));
            mil_position nearest;
            double param = 0.0;
            c.Edge().GetClosestPointOn(point, nearest, param);
            const double d = distance(point, nearest);
            if (best.IsNull() || d < bestDistance - mil_linear_tolerance) {
                best = c;
                bestDistance = d;
            }
        }
    }
    return best;
}

bool MILFace::IsUVPointOnFace(double u, double v) const
{
    mil_position p;
    mil_unit_vector normal;
    const MILResult<bool> at = GetSurface().EvalAtUVParam(u, v, p, normal);
    if (at.status != MIL_STATUS_OK || !at.value) return false;
    return IsOnFace(p, false).value;
}

MILLoop* MILFace::LoopArray(int& count) const
{
    MILEntityList loops;
    const MILResult<int> found = GetAllLoops(loops);
    count = found.status == MIL_STATUS_OK ? loops.GetCount() : 0;
    MILLoop* array = new MILLoop[count];
    for (int i = 0; i < count; ++i) array[i] = static_cast<ILoop2*>(loops.GetAt(i));
    return array;
}

int MILFace::FacesAroundLoop(const MILLoop& loop, MILEntityList& list, bool viaVertices) const
{
    if (IsNull()) return 0;
    if (loop.IsNull()) return list.GetCount();
    const MILCoEdge first = loop.FirstCoEdge();
    for (MILCoEdge c = first; !c.IsNull();) {
        const MILVertex start = viaVertices ? c.Edge().StartVertex() : MILVertex();
        if (!start.IsNull()) {
            MILEntityList edges;
            MDLVertex(start).GetEdges(edges);
            for (int i = 0; i < edges.GetCount(); ++i) {
                MDLFace a, b;
                MDLEdge(static_cast<IEdge*>(edges.GetAt(i))).GetAdjFaces(a, b);
                for (const MDLFace& f : {a, b})
                    if (!f.IsNull() && f != GetHostPtr()) list.AddUnique(f.GetHostPtr());
            }
        } else {
            const MILFace across = FaceAcross(c);
            if (!across.IsNull()) list.AddUnique(across.GetHostPtr());
        }
        c = c.Next();
        if (c == first) break;
    }
    return list.GetCount();
}

bool MILFace::IsNeighbour(const MILFace& face, bool viaVertices) const
{
    if (IsAdjacentTo(face)) return true;
    if (!viaVertices || face.IsNull()) return false;
    MILEntityList mine, theirs;
    GetVertices(mine);
    face.GetVertices(theirs);
    for (int i = 0; i < mine.GetCount(); ++i)
        if (theirs.Find(mine.GetAt(i))) return true;
    return false;
}

bool MILFace::IsCoplanarWith(const MILFace& face) const
{
    if (IsNull() || face.IsNull()) return false;
    const mil_vector n1 = GetPlaneNormal().value, n2 = face.GetPlaneNormal().value;
    if (n1 == mil_null_vector || n2 == mil_null_vector) return false;
    const mil_position p1 = GetInteriorPoint().value, p2 = face.GetInteriorPoint().value;
    const double t = mil_linear_tolerance + 1e-6;
    const double a = dot_clamped(n1, n2);
    if (std::fabs(a - 1.0) > t && std::fabs(a + 1.0) > t) return false;
    if (p1.x == p2.x && p1.y == p2.y && p1.z == p2.z) return true;
    return std::fabs(dot(normalise(p1 - p2), n1)) <= t;
}

namespace {

// The loop swept by v, cleaned; null when the sweep fails.
MILBody SweptLoop(const MILLoop& loop, const mil_vector& v)
{
    if (loop.IsNull()) return MILBody();
    const MILBody body = loop.Extrude(v, 0.0);
    if (!body.IsNull()) body.RemoveRedundantTopology();
    return body;
}

}  // namespace

bool MILFace::ExtrudeFace(const mil_vector& direction, double distance, MILBody& body) const
{
    body = MILBody();
    if (IsNull() || direction == mil_null_vector) return false;
    if (GetPlaneNormal().value == mil_null_vector) return false;
    const mil_vector v = direction * distance;
    MILEntityList outer, inner;
    GetOuterAndInnerLoops(&outer, &inner);
    if (outer.GetCount() == 0 && inner.GetCount() == 0) return false;
    if (outer.GetCount() == 0 || inner.GetCount() == 0) {
        const MILBody swept = SweptLoop(FirstValidLoop(), v);
        if (swept.IsNull()) return false;
        body = swept;
        return true;
    }
    MILBody working;
    for (int i = 0; i < outer.GetCount(); ++i) {
        working = SweptLoop(MILLoop(static_cast<ILoop2*>(outer.GetAt(i))), v);
        if (working.IsNull()) return false;
    }
    std::vector<MILBody> holes;
    for (int i = 0; i < inner.GetCount(); ++i) {
        holes.push_back(SweptLoop(MILLoop(static_cast<ILoop2*>(inner.GetAt(i))), v));
        if (holes.back().IsNull()) return false;
    }
    for (const MILBody& hole : holes)
        if (!working.SubtractIfSingleResult(hole)) return false;
    working.RemoveRedundantTopology();
    body = working;
    return true;
}

bool MILFace::GetBSurfParamsInFace(int& uOrder, int& vOrder, int& uCount, int& vCount, int& uPeriodic,
                                   int& vPeriodic, int& dimension, double*& uKnots, double*& vKnots,
                                   mil_position*& points, double*& weights) const
{
    uKnots = nullptr;
    vKnots = nullptr;
    points = nullptr;
    weights = nullptr;
    double box[4] = {0.0, 0.0, 0.0, 0.0};
    if (!UVBounds(box)) return false;
    const MILSurface surface = GetSurface();
    if (surface.IsNull()) return false;
    int uKnotCount = 0, vKnotCount = 0, pointCount = 0;
    const MILResult<bool> r = static_cast<const MDLSurface&>(surface).GetBSurfParamsInBox(
        box, uOrder, vOrder, uCount, vCount, uPeriodic, vPeriodic, dimension, uKnotCount, uKnots, vKnotCount,
        vKnots, pointCount, points, weights);
    return r.status == MIL_STATUS_OK && r.value;
}
