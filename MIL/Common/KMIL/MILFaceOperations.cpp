// Short forms of the face queries, and the face operations built on its loops: the centre of
// the parameter box, the nearest co-edge, the faces around a loop, neighbourhood and
// coplanarity of two faces, the extrusion of a planar face, and the trim-curve queries.

#include <algorithm>
#include <cmath>
#include <vector>

#include "MIL/CV/MDL/MDLEdge.h"
#include "MIL/CV/MDL/MDLFamily.h"
#include "MIL/CV/MDL/MDLVertex.h"
#include "MIL/Common/KMIL/MILEntities.h"
#include "MIL/MILEntityList.h"
#include "platform/host/IEdge.h"
#include "platform/com/Variant.h"
#include "platform/host/ILoop2.h"

// Reduces status-and-value queries on a face to plain returns, where a failed status becomes
// false, zero or a default kind, and builds larger operations on top of them. Loop walks collect
// co-edges and neighbouring faces into entity lists; some methods add to a caller's list, others
// empty it first. Extrusion sweeps the loops of a planar face and cuts the inner sweeps from the
// outer one. The trim queries fetch a packed array of doubles, measure it from its own header, and
// copy it out only when the header fits the array's length.
bool MILFace::SurfaceKind(int& kind, bool& recognised) const
{
    int faceKind = 7;
    const MILResult<bool> r = GetSurfaceKind(faceKind, recognised);
    if (r.status != MIL_STATUS_OK) {
        // A failed query reports kind 5 without going through MILSurfaceKind. SurfaceType starts
        // from the same 5 and ignores the returned bool, so its callers see failure only as that
        // kind.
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
    // The kind is translated whatever the status, unlike in SurfaceKind, so after a false return
    // it reflects whatever faceKind then holds, 7 if the query left it alone.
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

// Failure and a true count of zero look the same to the caller; use the underlying query where the
// difference matters.
int CountOrZero(const MILResult<int>& r) { return r.status == MIL_STATUS_OK ? r.value : 0; }

}  // namespace

int MILFace::NumVertices(MILEntityList& list) const { return CountOrZero(GetVertices(list)); }
int MILFace::NumEdges(MILEntityList& list) const { return CountOrZero(GetEdges(list)); }

int MILFace::CoEdges(MILEntityList* list) const
{
    MILEntityList own;
    MILEntityList& into = list ? *list : own;
    // A caller's list is replaced, not extended. The local list serves callers who want only the
    // count.
    into.RemoveAll();
    return CountOrZero(GetCoEdges(into));
}

MILEntityList MILFace::CoEdgesSharedWith(const MILFace& face) const
{
    MILEntityList list;
    // Returns a fresh list on failure, so entries gathered before the query gave up are not passed
    // on.
    if (!GetCoEdgesSharedWith(face, list)) return MILEntityList();
    return list;
}

int MILFace::CoEdgeIndexSharedWith(const MILFace& face) const { return GetCoEdgeIndexSharedWith(face); }

// Adds to all without clearing it, and does so before the status is looked at. The return value is
// the query's own count, not the size of all, so the two can differ when all already held faces or
// when a face is in both the outer and inner lists.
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

// The centre is that of the parameter box, not of the trimmed face, so the point may fall in a
// hole. u and v are written before the evaluation and stay set when that fails.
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
            // The null test lets the first co-edge in although bestDistance starts at 0. After
            // that a co-edge must be nearer by more than the tolerance, so ties keep the earlier
            // one: if two edges meet at the corner nearest the point and both measure 5, the first
            // visited wins.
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

// The caller owns the array and releases it with delete[], also when count is 0, since new[] of no
// elements still returns a non-null pointer.
MILLoop* MILFace::LoopArray(int& count) const
{
    MILEntityList loops;
    const MILResult<int> found = GetAllLoops(loops);
    count = found.status == MIL_STATUS_OK ? loops.GetCount() : 0;
    MILLoop* array = new MILLoop[count];
    for (int i = 0; i < count; ++i) array[i] = static_cast<ILoop2*>(loops.GetAt(i));
    return array;
}

// Adds to list without clearing it, and the result is the size of the whole list, including faces
// that were there before the call. With viaVertices, faces that merely touch the loop at a vertex
// are collected too.
int MILFace::FacesAroundLoop(const MILLoop& loop, MILEntityList& list, bool viaVertices) const
{
    if (IsNull()) return 0;
    if (loop.IsNull()) return list.GetCount();
    const MILCoEdge first = loop.FirstCoEdge();
    for (MILCoEdge c = first; !c.IsNull();) {
        const MILVertex start = viaVertices ? c.Edge().StartVertex() : MILVertex();
        // An edge without a start vertex has no fan of edges to search, so it falls back to the
        // face across the co-edge.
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
        // The test comes after the step, so the first co-edge is handled once and a loop of a
        // single co-edge ends after one pass.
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
    // Normals may point the same way or opposite ways: a dot product of 1 or -1 passes, 0 fails
    // both tests.
    if (std::fabs(a - 1.0) > t && std::fabs(a + 1.0) > t) return false;
    // Coincident points must leave here, because their difference has no direction to normalise
    // below.
    if (p1.x == p2.x && p1.y == p2.y && p1.z == p2.z) return true;
    // The joining vector has unit length, so the limit applies to the offset divided by the
    // separation, not to the offset itself: 1 off the plane across a separation of 1000 gives
    // 0.001.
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

// body is nulled first and assigned only on success, so a false return leaves it null. The plane
// normal serves only to confirm that the face is planar; the sweep follows direction.
bool MILFace::ExtrudeFace(const mil_vector& direction, double distance, MILBody& body) const
{
    body = MILBody();
    if (IsNull() || direction == mil_null_vector) return false;
    if (GetPlaneNormal().value == mil_null_vector) return false;
    // direction is not normalised, so its length scales the sweep: (0, 0, 2) with distance 5
    // sweeps by 10.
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
    // Every hole is swept before the first cut, so a failing sweep ends the call with no
    // subtraction done. A face with one outer and two inner loops takes three sweeps and two
    // subtractions.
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

namespace {

// The face's parameter box and its surface, for the surface's data over the face.
bool BoxAndSurface(const MILFace& face, double box[4], MILSurface& surface)
{
    if (!face.UVBounds(box)) return false;
    surface = face.GetSurface();
    return !surface.IsNull();
}

}  // namespace

// The array pointers are nulled before anything can fail. The knot and point counts stay in
// locals, so the caller has only the orders, counts, periodic flags and dimension to size the
// arrays by.
bool MILFace::GetBSurfParamsInFace(int& uOrder, int& vOrder, int& uCount, int& vCount, int& uPeriodic,
                                   int& vPeriodic, int& dimension, double*& uKnots, double*& vKnots,
                                   mil_position*& points, double*& weights) const
{
    uKnots = nullptr;
    vKnots = nullptr;
    points = nullptr;
    weights = nullptr;
    double box[4] = {0.0, 0.0, 0.0, 0.0};
    MILSurface surface;
    if (!BoxAndSurface(*this, box, surface)) return false;
    int uKnotCount = 0, vKnotCount = 0, pointCount = 0;
    const MILResult<bool> r = static_cast<const MDLSurface&>(surface).GetBSurfParamsInBox(
        box, uOrder, vOrder, uCount, vCount, uPeriodic, vPeriodic, dimension, uKnotCount, uKnots, vKnotCount,
        vKnots, pointCount, points, weights);
    return r.status == MIL_STATUS_OK && r.value;
}

bool MILFace::GetBSurfDataInFace(MDLBSurfData& data) const
{
    data = MDLBSurfData{};
    double box[4] = {0.0, 0.0, 0.0, 0.0};
    MILSurface surface;
    if (!BoxAndSurface(*this, box, surface)) return false;
    const MILResult<bool> r = static_cast<const MDLSurface&>(surface).GetBSurfDataInBox(box, data);
    return r.status == MIL_STATUS_OK && r.value;
}

namespace {

// Positions in a packed trim-curve array, worked out from its header. Every count is checked
// against the array's length before it is used, in 64 bits, so a header that does not fit
// the array is refused before anything is allocated.
struct TrimArrayLayout {
    long long tail = -1;  // the value after the curve records
    long long last = -1;  // the last value of the form with the surface record
};

// The array holds one value packing the loop and curve counts, one value per loop, two header
// values per curve, then each curve's knots and points. With 1 loop and 1 non-periodic curve of
// order 4, 4 points and dimension 2, the headers take 4 values, the knots 8 and the points 8, so
// tail is 20 and n must be at least 21.
bool TrimCurvesFit(const double* v, long long n, TrimArrayLayout& layout)
{
    if (!v || n < 2) return false;
    int loops = 0, curves = 0;
    MDLUnpackInts(v[0], loops, curves);
    // Must precede the loop, which reads curve headers up to index loops + 2 * curves.
    if (loops < 0 || curves < 0 || 1LL + loops + 2LL * curves > n) return false;
    long long at = 1LL + loops + 2LL * curves;
    for (long long i = 0; i < curves; ++i) {
        int order = 0, dimension = 0, periodic = 0, count = 0;
        MDLUnpackInts(v[1 + loops + 2 * i], order, dimension);
        MDLUnpackInts(v[2 + loops + 2 * i], periodic, count);
        if (order <= 0 || count <= 0 || (dimension != 2 && dimension != 3)) return false;
        // A periodic curve stores count + 1 knots, any other count + order: 6 points of order 4
        // give 7 or 10.
        const long long knots = periodic ? count + 1LL : static_cast<long long>(count) + order;
        at += knots + static_cast<long long>(count) * dimension;
        // Checking on each pass keeps the running sum below n, so many large counts cannot add up
        // to an overflow.
        if (at >= n) return false;
    }
    layout.tail = at;
    return true;
}

bool TrimSurfaceFits(const double* v, long long n, TrimArrayLayout& layout)
{
    if (!TrimCurvesFit(v, n, layout)) return false;
    const long long at = layout.tail + 1;
    if (at + 4 > n) return false;
    int uo = 0, vo = 0, nu = 0, nv = 0, up = 0, vp = 0, dimension = 0, unused = 0;
    MDLUnpackInts(v[at], uo, vo);
    MDLUnpackInts(v[at + 1], nu, nv);
    MDLUnpackInts(v[at + 2], up, vp);
    MDLUnpackInts(v[at + 3], dimension, unused);
    if (uo <= 0 || vo <= 0 || nu <= 0 || nv <= 0) return false;
    const long long ku = up ? nu + 1LL : static_cast<long long>(nu) + uo;
    const long long kv = vp ? nv + 1LL : static_cast<long long>(nv) + vo;
    const long long points = static_cast<long long>(nu) * nv;
    // Refused before the multiplication below: two large int counts give a product that fits in 64
    // bits, but four times it might not.
    if (points > n) return false;
    // Points take 3 values in dimension 3 and 4 otherwise. With tail 20, orders and counts of 4,
    // no periodic direction and dimension 3, last is 21 + 4 + 8 + 8 + 48 = 89.
    layout.last = at + 4 + ku + kv + points * (dimension == 3 ? 3 : 4);
    return layout.last < n;
}

// The doubles of an array value; null with n 0 for anything else. Access ends with
// SafeArrayUnaccessData by the caller when data is not null.
const double* TrimArrayData(const VARIANT& holder, long long& n)
{
    n = 0;
    if (holder.vt != (VT_ARRAY | VT_R8) || !holder.parray) return nullptr;
    SAFEARRAY* array = holder.parray;
    if (SafeArrayGetDim(array) != 1 || SafeArrayGetElemsize(array) != sizeof(double)) return nullptr;
    void* data = nullptr;
    if (SafeArrayAccessData(array, &data) != S_OK || !data) return nullptr;
    // The single dimension checked above makes this bound the whole length. The data pointer
    // starts at the first element, whatever the array's lower bound.
    n = array->rgsabound[0].cElements;
    return static_cast<const double*>(data);
}

// An answer of 0 can be a stored value or a failure; values tells them apart, being non-null only
// when the layout fitted. The caller then owns it and releases it with delete[].
int ReadTrimArray(const MILFace& face, bool withSurface, double*& values)
{
    values = nullptr;
    halvory::com::Variant holder;
    if (!static_cast<const MDLFace&>(face).GetTrimCurves(withSurface, holder).value) return 0;
    long long n = 0;
    const double* v = TrimArrayData(holder, n);
    if (!v) return 0;
    TrimArrayLayout layout;
    int answer = 0;
    const bool fits = withSurface ? TrimSurfaceFits(v, n, layout) : TrimCurvesFit(v, n, layout);
    if (fits) {
        // The surface form is cut after its last value; the curve form keeps the whole array,
        // including anything behind the tail.
        const long long copied = withSurface ? layout.last + 1 : n;
        values = new double[static_cast<size_t>(copied)];
        std::copy(v, v + copied, values);
        int high = 0;
        MDLUnpackInts(v[withSurface ? layout.last : layout.tail], answer, high);
    }
    // Has to run before holder is destroyed, because a safe array still locked for access cannot
    // be freed.
    SafeArrayUnaccessData(holder.parray);
    return answer;
}

}  // namespace

int MILFace::TrimDataTail(double*& values) const { return ReadTrimArray(*this, false, values); }

int MILFace::TrimDataLastValue(double*& values) const { return ReadTrimArray(*this, true, values); }

// Fetches the trim curves and releases them at once. The result is that of VariantClear, so it
// says whether the release worked, not whether the face had trim curves.
long MILFace::TouchTrimData() const
{
    VARIANT holder;
    VariantInit(&holder);
    Mdl().GetTrimCurves(false, holder);
    return VariantClear(&holder);
}
