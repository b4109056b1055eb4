/*
 * Builds planar sheet bodies from point loops, host curves, co-edge chains, edge chains and
 * polylines. The table route lays out a two-faced sheet as kind, parent, child and sense tables,
 * fills matching curve, surface and point arrays, and hands them to the modeller in one call; the
 * face looking the wrong way can then be removed. The trimmed route cuts the curves to their
 * vertices and asks a plane surface for the sheet. The edge and polyline builders first bring
 * their input into running order, then pass it to one of these two routes. Failure is answered
 * with a null body, and host objects gathered on the way are released by their holders.
 */
#include "MIL/CV/MILPlanarSheets.h"

#include <cmath>
#include <vector>

#include "MIL/CV/MILHostAdopt.h"
#include "MIL/Common/KMIL/MILBody.h"
#include "MIL/Common/KMIL/MILCoEdge.h"
#include "MIL/Common/KMIL/MILCurve.h"
#include "MIL/Common/KMIL/MILEdge.h"
#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/Common/KMIL/MILLoop.h"
#include "MIL/Common/KMIL/MILSurface.h"
#include "MIL/mil_tolerance.h"
#include "platform/host/IBody2.h"
#include "platform/host/ICurve.h"
#include "platform/host/IFace2.h"
#include "platform/host/ISurface.h"

namespace {

// Host curves and surfaces written into the tables' arrays: released when the construction
// is over, whatever became of it.
template <class I>
struct HostArray {
    // Slots start null and may stay null when a construction stops halfway, so the destructor
    // tests each one before releasing it.
    std::vector<I*> items;
    explicit HostArray(size_t n) : items(n, nullptr) {}
    ~HostArray()
    {
        for (I* item : items)
            if (item) item->Release();
    }
    // A copy would hold the same pointers without references of its own, and both destructors
    // would release them.
    HostArray(const HostArray&) = delete;
    HostArray& operator=(const HostArray&) = delete;
    // Host calls write straight into these slots and hand over one reference with each pointer;
    // writing a slot twice would lose the first reference.
    I** data() { return items.data(); }
};

// The temporary body the body-level factories are asked on: at the origin along (0, 0, -1),
// made by the process-wide modeller and discarded when it goes.
struct FactoryBody {
    MDLBody body;
    explicit FactoryBody(double size1 = 0.001, double size2 = 0.001)
        : body(MIL_MODELER::ProcessWide().MakePrimitiveBody(mil_position(0, 0, 0), mil_vector(0, 0, -1), size1, size2))
    {
    }
    // Runs at the end of the owner's scope, so curves and plane copies have to be obtained from
    // the body before then.
    ~FactoryBody() { MILBody(body).TryDiscard(); }
    FactoryBody(const FactoryBody&) = delete;
    FactoryBody& operator=(const FactoryBody&) = delete;
    // Makes no null test of its own; the helpers below check the body with operator bool before
    // they call through it.
    IBody2* operator->() const { return body.GetHostPtr(); }
    explicit operator bool() const { return !body.IsNull(); }
};

// A copy of the plane surface that the body makes through root with the normal; null when it
// makes none.
ISurface* PlaneCopyOn(const FactoryBody& body, const mil_position& root, const mil_vector& normal)
{
    // The surface the body hands out is released here and the copy is returned with one reference,
    // which the caller must release or store in a HostArray.
    if (!body) return nullptr;
    double r[3], n[3];
    Xyz(root, r);
    Xyz(normal, n);
    ISurface* plane = nullptr;
    body->ICreatePlanarSurface(r, n, &plane);
    if (!plane) return nullptr;
    ISurface* copy = nullptr;
    plane->ICopy(&copy);
    plane->Release();
    return copy;
}

// Every component of the segment's vector strictly within (-tol, tol).
bool Degenerate(const mil_position& s, const mil_position& e, double tol)
{
    // The test is made per component, not on the length: with tol 0.001 the vector (0.0009,
    // 0.0009, 0.0009) counts as degenerate although it is about 0.00156 long.
    const mil_vector d = e - s;
    return std::fabs(d.x) < tol && std::fabs(d.y) < tol && std::fabs(d.z) < tol;
}

// The end point serves only to give the direction e - s, which is passed unnormalised, so callers
// rule out coinciding points themselves where that can happen. The curve comes back with one
// reference for the caller.
ICurve* LineOn(const FactoryBody& body, const mil_position& s, const mil_position& e)
{
    if (!body) return nullptr;
    double r[3], d[3];
    Xyz(s, r);
    Xyz(e - s, d);
    ICurve* curve = nullptr;
    // A curve written despite a result other than S_OK is released, so callers can judge success
    // by the pointer alone.
    if (body->ICreateLine(r, d, &curve) != S_OK && curve) {
        curve->Release();
        curve = nullptr;
    }
    return curve;
}

// The ends are passed in the order given, so the caller has to supply an axis that fits the run
// from s to e. Ownership and failure are handled as in LineOn.
ICurve* ArcOn(const FactoryBody& body, const mil_position& c, const mil_vector& axis, double radius,
              const mil_position& s, const mil_position& e)
{
    if (!body) return nullptr;
    double cc[3], a[3], ss[3], ee[3];
    Xyz(c, cc);
    Xyz(axis, a);
    Xyz(s, ss);
    Xyz(e, ee);
    ICurve* curve = nullptr;
    if (body->ICreateArc(cc, a, radius, ss, ee, &curve) != S_OK && curve) {
        curve->Release();
        curve = nullptr;
    }
    return curve;
}

// A new host curve of the handle (one reference for the caller), or null.
ICurve* Detach(const MILCurve& curve)
{
    // The handle gives its own reference back when it goes, so an extra one is taken for the array
    // slot that outlives it.
    ICurve* host = curve.GetHostPtr();
    if (host) host->AddRef();
    return host;
}

// Packs the points as x, y, z triples; points needs room for 3 * m doubles.
void VerticesToPoints(const mil_position* vertices, int m, double* points)
{
    for (int i = 0; i < m; ++i) Xyz(vertices[i], points + 3 * i);
}

// Reads back the layout of VerticesToPoints: point 2 sits at doubles 6, 7 and 8.
mil_position PointAt3(const double* points, int i) { return mil_position(points[3 * i], points[3 * i + 1], points[3 * i + 2]); }

// Removes the face of a two-faced sheet whose plane normal is not the wanted one. nullOtherwise:
// a body of another face count gives a null handle (else it is answered as it is).
MDLBody KeepFaceAlong(const MDLBody& body, const mil_vector& wanted, bool nullOtherwise)
{
    // The change is made on the host body itself, so the handle passed in and the one returned
    // stand for the same altered body.
    MILEntityList faces;
    if (MILBody(body).AllFaces(faces) != 2) return nullOtherwise ? MDLBody() : body;
    // The plane normals are unit vectors: the wanted normal is compared as a direction.
    const mil_unit_vector w = normalise(wanted);
    for (int i = 0; i < 2; ++i) {
        IFace2* face = static_cast<IFace2*>(faces.GetAt(i));
        const MILResult<mil_unit_vector> normal = MILFace(face).GetPlaneNormal();
        if (!(normal.value == w)) {
            // The loop stops after the first removal, so a two-faced sheet keeps one face whatever
            // the normals are.
            body.GetHostPtr()->IRemoveFacesFromSheet(1, &face);
            break;
        }
    }
    return body;
}

// The lists hold untyped entries and the casts are unchecked; the caller must know that the list
// holds co-edges here, and edges in EdgeAt.
MILCoEdge CoEdgeAt(const MILEntityList& list, int i) { return MILCoEdge(static_cast<ICoEdge*>(list.GetAt(i))); }
MILEdge EdgeAt(const MILEntityList& list, int i) { return MILEdge(static_cast<IEdge*>(list.GetAt(i))); }

// Whether the point is an end of some co-edge of the chain.
bool SplitPointOnChain(const MILEntityList& coedges, const mil_position& x)
{
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const MILCoEdge c = CoEdgeAt(coedges, i);
        if (same_point(c.GetStartPoint().value, x) || same_point(c.GetEndPoint().value, x)) return true;
    }
    return false;
}

// The chain's first co-edge is skipped when the split cuts it away at index 1.
bool SkipsFirst(bool split, int k, bool found) { return split && k == 1 && !found; }

}  // namespace

// ---- Tables -------------------------------------------------------------------------------------

bool BuildLoopSheetTopology(int n, int* kinds, int* parents, int* children, int* senses)
{
    // Entry 0 owns entries 1 and 2, which own 3 and 4, one branch for each side of the sheet. The
    // caller provides 2n + 5 kinds and 4n + 4 relations. This fixed head is written before n is
    // checked, so even a refused call needs room for 5 kinds and 4 relations.
    const int head[5] = {5, 4, 4, 3, 3};
    for (int i = 0; i < 5; ++i) kinds[i] = head[i];
    const int fixedParents[4] = {0, 0, 1, 2}, fixedChildren[4] = {1, 2, 3, 4};
    for (int r = 0; r < 4; ++r) {
        parents[r] = fixedParents[r];
        children[r] = fixedChildren[r];
        senses[r] = 0;
    }
    if (n < 0) return false;
    for (int i = 0; i < n; ++i) {
        // For n = 3, entries 5 to 7 get kind 2 and entries 8 to 10 get kind 1, which makes 11 in
        // all.
        kinds[5 + i] = 2;
        kinds[n + 5 + i] = 1;
    }
    for (int i = 0; i < n; ++i) {
        // Both sides share the same n segments, run through in opposite directions. For n = 3,
        // entry 3 takes 5, 6, 7 with sense 1 and entry 4 takes 7, 6, 5 with sense -1.
        parents[4 + i] = 3;
        children[4 + i] = 5 + i;
        senses[4 + i] = 1;
        parents[n + 4 + i] = 4;
        children[n + 4 + i] = n + 4 - i;
        senses[n + 4 + i] = -1;
        // Two rows per segment follow the 2n + 4 rows written so far. For n = 3 they start at rows
        // 10, 12 and 14, and the last row is 15, which fills 4n + 4 = 16 rows.
        const int r = 2 * n + 4 + 2 * i;
        parents[r] = parents[r + 1] = 5 + i;
        children[r] = n + 5 + i;
        // The last segment wraps round to the first kind-1 entry and so closes the ring: for n = 3
        // the pairs are 8-9, 9-10 and 10-8.
        children[r + 1] = i == n - 1 ? n + 5 : n + 6 + i;
        senses[r] = senses[r + 1] = 0;
    }
    return true;
}

bool BuildDiscTopology(int& count, int* kinds, int& relationCount, int* parents, int* children, int* senses)
{
    // A single closed curve has no kind-1 entries: entry 5 hangs under both 3 and 4, with senses 1
    // and -1. The six entries and six relations fit in tables sized for n = 1, which hold 7 and 8,
    // and the two counts are set to the smaller numbers.
    const int k[6] = {5, 4, 4, 3, 3, 2}, p[6] = {0, 0, 1, 2, 3, 4}, c[6] = {1, 2, 3, 4, 5, 5}, s[6] = {0, 0, 0, 0, 1, -1};
    count = 6;
    relationCount = 6;
    for (int i = 0; i < 6; ++i) {
        kinds[i] = k[i];
        parents[i] = p[i];
        children[i] = c[i];
        senses[i] = s[i];
    }
    return true;
}

MDLBody MIL_MODELER::MakeBodyFromTopology(int bodyKind, int topologyCount, const int* kinds, const double* points,
                                          ICurve* const* curves, ISurface* const* surfaces, int relationCount,
                                          const int* parents, const int* children, const int* senses) const
{
    IModeler* modeller = GetModeller();
    if (!modeller || topologyCount < 0 || relationCount < 0) return MDLBody();
    // One table of -1.0 values, one per topology entry, serves for both tolerance arguments of the
    // call.
    const std::vector<double> tolerances(static_cast<size_t>(topologyCount), -1.0);
    // The tables are built as int but the modeller takes long, so they are copied element by
    // element; kinds must hold topologyCount entries and the other three relationCount.
    const std::vector<long> k(kinds, kinds + topologyCount), p(parents, parents + relationCount),
        c(children, children + relationCount), s(senses, senses + relationCount);
    IBody2* body = nullptr;
    modeller->ICreateBodyFromTopology(bodyKind, topologyCount, k.data(), tolerances.data(), tolerances.data(), points,
                                      curves, surfaces, relationCount, p.data(), c.data(), s.data(), &body);
    // The outcome is judged by the body pointer alone: Adopt turns a null pointer into a null
    // handle and otherwise leaves the handle with the one remaining reference.
    return Adopt<MDLBody>(body);
}

// ---- Sheets from points, curves and circles -----------------------------------------------------

bool PointChainGeometry(int n, const mil_position* P, const mil_vector& v, const int* kinds, const double* radii,
                        const mil_position* centres, ISurface** surfaces, ICurve** curves, double* points,
                        const int* const* blocks, const double* const* knots, const double* const* controls,
                        const mil_vector* axes)
{
    // Fills arrays owned by the caller. On failure they may be partly filled, so they must start
    // out null and be released by the caller, as HostArray does.
    if (n < 1 || v == mil_null_vector || !P || !kinds) return false;
    const FactoryBody first, second;
    surfaces[0] = PlaneCopyOn(first, P[0], v);
    surfaces[1] = PlaneCopyOn(second, P[0], -v);
    bool failed = !surfaces[0] || !surfaces[1];
    for (int i = 0; i < n; ++i) {
        // The last segment runs back to the first point: for n = 4, segment 3 goes from P[3] to
        // P[0]. With n = 1 both ends are P[0], so a straight segment is refused as degenerate.
        const mil_position S = P[i], E = P[(i + 1) % n];
        ICurve* curve = nullptr;
        switch (kinds[i]) {
        case 0:
            if (Degenerate(S, E, mil_tiny_tolerance)) {
                failed = true;
                // Leaves the slot as the caller set it and goes on with the next segment; the
                // failed flag refuses the whole chain after the loop.
                continue;
            }
            curve = LineOn(first, S, E);
            break;
        case 1: {
            if (!radii || !centres) {
                failed = true;
                continue;
            }
            const mil_position C = centres[i];
            mil_vector A;
            if (axes) {
                A = axes[i];
            } else {
                const mil_position M = interpolate(0.5, S, E);
                // The axis is square to the start radius and the direction to the chord's
                // midpoint, which gives the shorter arc. With C at the origin, S = (1, 0, 0) and E
                // = (0, 1, 0), M is (0.5, 0.5, 0) and the axis (0, 0, 1).
                A = normalise(cross(normalise(S - C), normalise(M - C)));
            }
            // For a half circle the chord's midpoint is the centre itself and gives no direction,
            // so a null axis is replaced by the sheet normal.
            if (A == mil_null_vector) A = v;
            curve = ArcOn(first, C, A, radii[i], S, E);
            break;
        }
        case 5: {
            if (!blocks || !knots || !controls || !blocks[i] || !knots[i] || !controls[i]) {
                failed = true;
                continue;
            }
            if (first) {
                // The first four ints of the block are copied into the fixed-width header that the
                // host call takes; knots and control values are passed through as they are.
                const std::int32_t header[4] = {blocks[i][0], blocks[i][1], blocks[i][2], blocks[i][3]};
                first->ICreateBsplineCurve(header, knots[i], controls[i], &curve);
            }
            break;
        }
        default:
            failed = true;
            continue;
        }
        if (!curve) failed = true;
        curves[i] = curve;
    }
    // The point table is written only for a complete chain; curves already made stay in the
    // caller's array for release.
    if (failed) return false;
    VerticesToPoints(P, n, points);
    return true;
}

MDLBody MIL_MODELER::MakeDiscFromCircle(ICurve* const* curves, const mil_vector& w) const
{
    if (!curves || !curves[0]) return MDLBody();
    const MILCurve circle(curves[0]);
    // Any other curve type gives a null body, which lets MakePlanarSheetFromCurves go on with its
    // disc tables.
    if (circle.CurveType() != 1) return MDLBody();
    mil_position centre;
    mil_vector axis;
    double radius = 0.0;
    circle.GetCircleParams(centre, axis, radius);
    // The disc is cut from a short helper cylinder of the circle's centre and radius. The
    // direction comes from w; the circle's own axis is read but not used.
    const MDLBody cylinder = MakePrimitiveBody(centre, w, radius, 0.01);
    MDLBody disc;
    MILEntityList faces;
    MILBody(cylinder).AllFaces(faces);
    for (int i = 0; i < faces.GetCount(); ++i) {
        const MILFace face(static_cast<IFace2*>(faces.GetAt(i)));
        if (!face.IsPlanar().value) continue;
        const double d = dot_clamped(face.GetPlaneNormal().value, w);
        // Picks the flat end that faces against w, within 1e-8. For w = (0, 0, 1) the ends have
        // normals (0, 0, 1) and (0, 0, -1), and the second one matches.
        if (d > -1.0 - 1e-8 && d < -1.0 + 1e-8) {
            // The sheet has to be made before the cylinder is discarded below, because the face
            // belongs to the cylinder.
            const MILBody sheet = face.CreateSheetBody();
            disc = sheet;
            break;
        }
    }
    MILBody(cylinder).TryDiscard();
    return disc;
}

// The curves stay the caller's: no reference is taken over or released here. Curve i is expected
// to start at point i, since the tables link them by position.
MDLBody MIL_MODELER::MakePlanarSheetFromCurves(int n, ICurve* const* curves, const double* points,
                                               const mil_unit_vector& w) const
{
    if (IsNull() || n < 1 || !curves || !points) return MDLBody();
    // A circle is finished by MakeDiscFromCircle; another single curve falls through to the disc
    // tables below.
    if (n == 1) {
        MDLBody disc = MakeDiscFromCircle(curves, w);
        if (!disc.IsNull()) return disc;
    }
    std::vector<int> kinds(2 * static_cast<size_t>(n) + 5), parents(4 * static_cast<size_t>(n) + 4),
        children(parents.size()), senses(parents.size());
    int count = 2 * n + 5, relations = 4 * n + 4;
    if (n == 1)
        BuildDiscTopology(count, kinds.data(), relations, parents.data(), children.data(), senses.data());
    else
        BuildLoopSheetTopology(n, kinds.data(), parents.data(), children.data(), senses.data());
    const MIL_MODELER process = ProcessWide();
    const mil_position root = PointAt3(points, 0);
    MILSurface front, back;
    if (!process.MakePlaneSurface(root, w, front) || !process.MakePlaneSurface(root, -w, back)) return MDLBody();
    // The tables get copies of the two opposite planes, and these are released with the array
    // whether or not the body is made.
    HostArray<ISurface> copies(2);
    front.GetHostPtr()->ICopy(&copies.data()[0]);
    back.GetHostPtr()->ICopy(&copies.data()[1]);
    const MDLBody body = MakeBodyFromTopology(2, count, kinds.data(), points, curves, copies.data(), relations,
                                              parents.data(), children.data(), senses.data());
    if (body.IsNull()) return body;
    // A result without exactly two faces is answered as null; otherwise the face whose normal is
    // not w is taken off.
    return KeepFaceAlong(body, w, true);
}

MDLBody MIL_MODELER::MakePlanarSheetFromPoints(int n, const mil_position* vertices, const mil_vector& v,
                                               const int* kinds, const double* radii, const mil_position* centres,
                                               bool singleSided, const int* const* blocks,
                                               const double* const* knots, const double* const* controls,
                                               const mil_vector* axes) const
{
    const double length = len(v);
    // A normal shorter than the linear tolerance gives no usable plane direction and is refused
    // before any host object is made.
    if (IsNull() || n < 1 || (length > -mil_linear_tolerance && length < mil_linear_tolerance)) return MDLBody();
    // The sizes match BuildLoopSheetTopology: four points need 13 kinds and 20 relations.
    std::vector<int> kindTable(2 * static_cast<size_t>(n) + 5), parents(4 * static_cast<size_t>(n) + 4),
        children(parents.size()), senses(parents.size());
    BuildLoopSheetTopology(n, kindTable.data(), parents.data(), children.data(), senses.data());
    HostArray<ISurface> surfaces(2);
    HostArray<ICurve> curves(static_cast<size_t>(n));
    std::vector<double> points(3 * static_cast<size_t>(n));
    if (!PointChainGeometry(n, vertices, v, kinds, radii, centres, surfaces.data(), curves.data(), points.data(),
                            blocks, knots, controls, axes))
        return MDLBody();
    const MDLBody body =
        ProcessWide().MakeBodyFromTopology(2, 2 * n + 5, kindTable.data(), points.data(), curves.data(),
                                           surfaces.data(), 4 * n + 4, parents.data(), children.data(), senses.data());
    // Without singleSided the sheet keeps both faces, one looking along v and one against it.
    if (body.IsNull() || !singleSided) return body;
    return KeepFaceAlong(body, v, true);
}

// ---- Sheets from co-edge chains -----------------------------------------------------------------

int CoEdgeChainVertexCount(const MILEntityList& L, bool split, int k, const mil_position& X)
{
    // An open chain has one vertex more than it has co-edges. A split next to either end at a new
    // point drops one co-edge, hence one vertex: with 4 co-edges, k = 1 or k = 2 gives 4 instead
    // of 5.
    const int count = L.GetCount();
    if (split && (k == 1 || k == count - 2) && !SplitPointOnChain(L, X)) return count;
    return count + 1;
}

bool CoEdgePairVertices(const MILCoEdge& C, const MILCoEdge& N, mil_position& cFree, mil_position& shared,
                        mil_position& nFree)
{
    mil_position a = C.GetStartPoint().value, b = C.GetEndPoint().value;
    const mil_position p = N.GetStartPoint().value, q = N.GetEndPoint().value;
    // After this step a is the shared end. For C from A to B and N from B to D, the start A
    // matches nothing, so the ends are swapped and the answer is A, B, D. The start is tried first
    // and therefore wins when both ends are shared.
    if (!same_point(a, p) && !same_point(a, q)) {
        if (!same_point(b, p) && !same_point(b, q)) return false;
        std::swap(a, b);
    }
    cFree = b;
    shared = a;
    nFree = same_point(a, p) ? q : p;
    return true;
}

bool CoEdgeChainVertices(mil_position* V, const MILEntityList& L, bool split, int k, const mil_position& X)
{
    const int count = L.GetCount();
    if (!V || count < 1) return false;
    // A single co-edge is written from start to end whatever the split arguments say, so V needs
    // two places.
    if (count == 1) {
        V[0] = CoEdgeAt(L, 0).GetStartPoint().value;
        V[1] = CoEdgeAt(L, 0).GetEndPoint().value;
        return true;
    }
    const bool found = SplitPointOnChain(L, X);
    // Counts the neighbouring pairs to visit. Each pair writes V[j] to V[j + 2], so neighbouring
    // passes overlap and the last index written is s + 1, in step with CoEdgeChainVertexCount.
    const int s = split && (k == 1 || count == k + 2) && !found ? count - 2 : count - 1;
    if (s <= 0) return true;
    const MILLoop loop = CoEdgeAt(L, 0).Loop();
    for (int j = 0; j < s; ++j) {
        const int d = SkipsFirst(split, k, found) ? j + 1 : j;
        const MILCoEdge C = CoEdgeAt(L, d), N = CoEdgeAt(L, d + 1);
        if (split) {
            if (k == d && !found) {
                // The split point takes the place of this co-edge's start. With 4 co-edges and k =
                // 1, co-edge 0 is skipped and V becomes X, the start and end of co-edge 2, and the
                // end of co-edge 3.
                V[j] = X;
                if (same_point(X, C.GetEndPoint().value)) return false;
                V[j + 1] = N.GetStartPoint().value;
                V[j + 2] = N.GetEndPoint().value;
            } else if (k == d + 1 && !found) {
                // The split point ends the chain inside the next co-edge. With 4 co-edges and k =
                // 2, V becomes the start and end of co-edge 0, the end of co-edge 1, and X;
                // co-edge 3 is left out.
                V[j] = C.GetStartPoint().value;
                V[j + 1] = C.GetEndPoint().value;
                V[j + 2] = X;
            } else {
                V[j] = C.GetStartPoint().value;
                V[j + 1] = C.GetEndPoint().value;
                V[j + 2] = N.GetEndPoint().value;
            }
            continue;
        }
        // Without a split, all co-edges must lie in the first one's loop and neighbours must share
        // an end. The split branch makes neither test and reads co-edges in their own direction.
        if (C.Loop() != loop || N.Loop() != loop) return false;
        if (!CoEdgePairVertices(C, N, V[j], V[j + 1], V[j + 2])) return false;
    }
    return true;
}

bool CoEdgeChainGeometry(const MILEntityList& L, ISurface** surfaces, ICurve** curves, double* points, bool split,
                         int k, const mil_position& X)
{
    const int count = L.GetCount();
    if (count < 1) return false;
    const int m = CoEdgeChainVertexCount(L, split, k, X);
    const bool found = SplitPointOnChain(L, X);
    const bool skip = SkipsFirst(split, k, found);
    if (skip && count < 2) return false;
    const MILCoEdge F = CoEdgeAt(L, skip ? 1 : 0);
    // A chain as long as its whole loop is refused: the closing line added below needs a gap
    // between the chain's ends.
    if (F.IsNull() || count >= F.Loop().GetNumEdges().value) return false;
    // One spare place is needed because a single co-edge has two vertices written even where the
    // split count gives m = 1.
    std::vector<mil_position> V(static_cast<size_t>(m) + 1);
    if (!CoEdgeChainVertices(V.data(), L, split, k, X)) return false;
    const mil_unit_vector v = F.Face().GetPlaneNormal().value;
    const FactoryBody first, second;
    surfaces[0] = PlaneCopyOn(first, V[0], v);
    surfaces[1] = PlaneCopyOn(second, V[0], -v);
    if (!surfaces[0] || !surfaces[1]) return false;
    for (int i = 0; i < m; ++i) {
        // The last segment is no co-edge but a straight line back to the first vertex. For 3
        // co-edges without a split, m is 4: segments 0 to 2 follow the chain and segment 3 closes
        // it.
        if (i == m - 1) {
            curves[i] = LineOn(first, V[static_cast<size_t>(m - 1)], V[0]);
            if (!curves[i]) return false;
            continue;
        }
        const int at = skip ? i + 1 : i;
        if (at >= count) return false;
        const MILCoEdge C = CoEdgeAt(L, at);
        if (C.IsNull()) return false;
        mil_position centre;
        mil_vector radial;
        const int kind = C.RecognisedCurveKind(&centre, &radial);
        // The co-edge cut at a new point is replaced by a straight line between its two vertices,
        // whatever its own curve is. For k below 2 that is segment 0, otherwise segment k.
        const bool splitSegment = split && !found && i == (k < 2 ? 0 : k);
        ICurve* curve = nullptr;
        if (kind == 0 || splitSegment) {
            curve = LineOn(first, V[static_cast<size_t>(i)], V[static_cast<size_t>(i) + 1]);
        } else if (kind == 1) {
            mil_position a = C.GetStartPoint().value, b = C.GetEndPoint().value;
            // Puts the arc's ends in chain order; the axis below is worked out from the swapped
            // start, so it turns over with the direction.
            if (!same_point(a, V[static_cast<size_t>(i)])) std::swap(a, b);
            const mil_position p = C.GetMidPoint().value;
            // The point halfway along the arc is used instead of the chord's midpoint, so half
            // circles and longer arcs also get an axis: start (1, 0, 0) and midpoint (0, 1, 0)
            // about the origin give (0, 0, 1).
            const mil_vector axis = normalise(cross(a - centre, p - centre));
            curve = ArcOn(first, centre, axis, len(radial), a, b);
        } else {
            const MILEdge edge = C.Edge();
            MILCurve copy = edge.Curve().GetCopy();
            // The reversal is done on a copy, which leaves the model edge's own curve unchanged.
            if (!edge.EdgeInFaceSense(C.Face()).value) copy = copy.GetReversed();
            curve = Detach(copy);
        }
        if (!curve) return false;
        curves[i] = curve;
    }
    VerticesToPoints(V.data(), m, points);
    return true;
}

MDLBody MIL_MODELER::MakePlanarSheetFromCoEdges(const MILEntityList& L, bool split, int k, const mil_position& X,
                                                bool singleSided) const
{
    if (IsNull() || L.GetCount() < 1) return MDLBody();
    // The same split arguments must go to the count and to the geometry, since all the tables and
    // arrays are sized by this m.
    const int m = CoEdgeChainVertexCount(L, split, k, X);
    std::vector<int> kinds(2 * static_cast<size_t>(m) + 5), parents(4 * static_cast<size_t>(m) + 4),
        children(parents.size()), senses(parents.size());
    BuildLoopSheetTopology(m, kinds.data(), parents.data(), children.data(), senses.data());
    HostArray<ISurface> surfaces(2);
    HostArray<ICurve> curves(static_cast<size_t>(m));
    std::vector<double> points(3 * static_cast<size_t>(m));
    if (!CoEdgeChainGeometry(L, surfaces.data(), curves.data(), points.data(), split, k, X)) return MDLBody();
    const MDLBody body = MakeBodyFromTopology(2, 2 * m + 5, kinds.data(), points.data(), curves.data(),
                                              surfaces.data(), 4 * m + 4, parents.data(), children.data(),
                                              senses.data());
    if (body.IsNull() || !singleSided) return body;
    // The face kept is the one on the chain face's own plane.
    const bool found = SplitPointOnChain(L, X);
    // Takes the co-edge from which CoEdgeChainGeometry read its normal, so the comparison is made
    // with the plane the sheet was built on.
    const MILCoEdge F = CoEdgeAt(L, SkipsFirst(split, k, found) ? 1 : 0);
    return KeepFaceAlong(body, F.Face().GetPlaneNormal().value, true);
}

// ---- Trimmed sheets -------------------------------------------------------------------------

namespace {

// Chooses between two pairs of host calls and also decides how a circle that cannot be rebuilt is
// treated.
enum class TrimForm { First, Second };

MDLBody TrimmedSheet(const MIL_MODELER& holder, int n, ICurve* const* curves, const double* V, const mil_vector& w,
                     TrimForm form)
{
    if (holder.IsNull() || n < 1 || w == mil_null_vector || !curves) return MDLBody();
    if (form == TrimForm::Second && !V) return MDLBody();
    // One curve has no separate start and end vertex to trim between, so it goes through the table
    // route. Types 1 to 5 are accepted there.
    if (n == 1) {
        const int kind = MILCurve(curves[0]).CurveType();
        if (kind < 1 || kind > 5 || !V) return MDLBody();
        return holder.MakePlanarSheetFromCurves(1, curves, V, normalise(w));
    }
    if (!V) return MDLBody();
    MILSurface plane;
    if (!MIL_MODELER::ProcessWide().MakePlaneSurface(PointAt3(V, 0), normalise(w), plane)) return MDLBody();
    // Holds the trimmed curves made here; the caller's curves are read but stay the caller's to
    // release.
    HostArray<ICurve> trimmed(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const mil_position S = PointAt3(V, i), E = PointAt3(V, (i + 1) % n);
        if (!curves[i]) return MDLBody();
        MILCurve curve(curves[i]);
        if (curve.CurveType() == 1) {
            mil_position centre;
            mil_vector axis;
            double radius = 0.0;
            curve.GetCircleParams(centre, axis, radius);
            // The circle is rebuilt with S as its reference point before trimming. If that fails,
            // the first form gives up and the second goes on with the curve as given.
            const MILCurve circle = MakeCircle(centre, axis, radius, S);
            if (!circle.IsNull())
                curve = circle;
            else if (form == TrimForm::First)
                return MDLBody();
        }
        double s[3], e[3];
        Xyz(S, s);
        Xyz(E, e);
        const HRESULT hr = form == TrimForm::First
                               ? curve.GetHostPtr()->ICreateTrimmedCurve(s, e, &trimmed.data()[i])
                               : curve.GetHostPtr()->ICreateTrimmedCurve2(s[0], s[1], s[2], e[0], e[1], e[2],
                                                                          &trimmed.data()[i]);
        // One segment that cannot be trimmed refuses the whole sheet; the curves trimmed before it
        // are released by the array.
        if (hr != S_OK) return MDLBody();
    }
    MDLBody sheet;
    if (form == TrimForm::First) {
        IBody2* body = nullptr;
        if (plane.GetHostPtr()->ICreateTrimmedSheet(n, trimmed.data(), &body) != S_OK) {
            if (body) body->Release();
            return MDLBody();
        }
        sheet = Adopt<MDLBody>(body);
    } else {
        IUnknown* object = nullptr;
        if (plane.GetHostPtr()->ICreateTrimmedSheet2(n, trimmed.data(), 1, &object) != S_OK) {
            if (object) object->Release();
            return MDLBody();
        }
        IBody2* body = nullptr;
        if (object) {
            // This form answers a general object, which is asked for its body interface. The
            // object can then be released because the body pointer has its own reference; if there
            // is no such interface, body stays null and the sheet is refused below.
            object->QueryInterface(IID_OF(IBody2), reinterpret_cast<void**>(&body));
            object->Release();
        }
        sheet = Adopt<MDLBody>(body);
    }
    if (sheet.IsNull()) return MDLBody();
    long valid = 0;
    // A body is handed out only if the host's check sets a non-zero value; valid starts at 0, so a
    // check that writes nothing refuses it.
    sheet.GetHostPtr()->Check(&valid);
    return valid != 0 ? sheet : MDLBody();
}

}  // namespace

// The normal may have any non-zero length, since TrimmedSheet normalises it before use.
MDLBody MIL_MODELER::MakeTrimmedPlanarSheet(int n, ICurve* const* curves, const double* vertices,
                                            const mil_vector& normal) const
{
    return TrimmedSheet(*this, n, curves, vertices, normal, TrimForm::First);
}

MDLBody MIL_MODELER::MakeTrimmedPlanarSheet2(int n, ICurve* const* curves, const double* vertices,
                                             const mil_vector& normal) const
{
    return TrimmedSheet(*this, n, curves, vertices, normal, TrimForm::Second);
}

MDLBody MIL_MODELER::MakeTrimmedPlanarSheetFromCopy(int n, ICurve* const* curves, const double* vertices,
                                                    const mil_vector& normal) const
{
    if (!curves || n < 0) return MDLBody();
    // Copies the pointers but takes no references, so the curves must stay alive in the caller's
    // hands during the call. The test of n comes first because a negative n would make an invalid
    // range.
    const std::vector<ICurve*> copy(curves, curves + n);
    return MakeTrimmedPlanarSheet(n, copy.data(), vertices, normal);
}

// ---- Sheets bounded by edge chains ------------------------------------------------------------

bool EdgeChainVertices(const MILEntityList& E, mil_position* V)
{
    const int count = E.GetCount();
    bool closed = false;
    if (count == 0 || !V || !IsChain(E, closed)) return false;
    for (int i = 0; i + 1 < count; ++i) {
        const MILEdge a = EdgeAt(E, i), b = EdgeAt(E, i + 1);
        mil_position s;
        if (!EdgesShareEnd(a, b, &s)) return false;
        const mil_position start = a.GetStartPoint().value, end = a.GetEndPoint().value;
        // Stores the end that is not shared with the next edge, so the direction in which an edge
        // was drawn does not matter.
        V[i] = same_point(end, s) ? start : end;
        if (i == count - 2) {
            // The last pair also stores the shared point and, for an open chain, the far end.
            // Three edges therefore give 3 vertices when closed and 4 when open, and V needs that
            // much room.
            V[i + 1] = s;
            if (!closed) {
                const mil_position ls = b.GetStartPoint().value, le = b.GetEndPoint().value;
                V[i + 2] = same_point(ls, s) ? le : ls;
            }
        }
    }
    return true;
}

MDLBody MIL_MODELER::MakePlanarSheetFromEdges(MILEntityList& E, const mil_position* givenVertices, int c,
                                              const mil_vector& w, bool trimmed) const
{
    if (IsNull() || E.GetCount() == 0) return MDLBody();
    bool closed = false;
    const bool wasChain = IsChain(E, closed);
    const double t = mil_linear_tolerance;
    // Edges shorter than the tolerance are taken out of the caller's own list. Going backwards
    // keeps the indices still to be visited valid after a removal.
    for (int i = E.GetCount() - 1; i >= 0; --i) {
        const double length = MDLEdge(static_cast<IEdge*>(E.GetAt(i))).GetLength().value;
        if (length > -t && length < t) E.RemoveAt(i);
    }
    const int n = E.GetCount();
    if (n == 0) return MDLBody();
    MILEntityList ordered;
    if (wasChain) {
        ordered = E;
    } else {
        if (!OrderAsChain(E, ordered)) return MDLBody();
        // A list given out of order says whether it closes only once it is ordered.
        IsChain(ordered, closed);
    }
    // Zero lets the chain decide: a closed one needs n segments, an open one gets one more for the
    // closing line.
    if (c == 0) c = closed ? n : n + 1;
    std::vector<mil_position> own;
    const mil_position* V = givenVertices;
    if (!V) {
        if (c < n) return MDLBody();
        own.assign(static_cast<size_t>(c), mil_position(0, 0, 0));
        if (!EdgeChainVertices(ordered, own.data())) return MDLBody();
        V = own.data();
    }
    HostArray<ICurve> curves(static_cast<size_t>(c));
    for (int j = 0; j < n && j < c; ++j) {
        const MILEdge edge = EdgeAt(ordered, j);
        MILCurve copy = edge.Curve().GetCopy();
        const double toStart = distance(V[j], edge.GetStartPoint().value),
                     toEnd = distance(V[j], edge.GetEndPoint().value);
        // The curve is turned round when its vertex is nearer to the edge's end. For an edge from
        // 0 to 5 with the vertex at 5, the distances are 5 and 0. The margin t leaves the curve as
        // it is when both distances are nearly equal.
        if (toStart > toEnd + t) copy = copy.GetReversed();
        curves.data()[j] = Detach(copy);
    }
    if (c > n) {
        const FactoryBody factory;
        for (int j = n; j < c; ++j) {
            // Fills the places after the edges with straight lines, the last of them returning to
            // V[0]; a gap below the tolerance refuses the sheet.
            const mil_position s = V[j], e = V[(j + 1) % c];
            if (Degenerate(s, e, t)) return MDLBody();
            curves.data()[j] = LineOn(factory, s, e);
        }
    }
    std::vector<double> points(3 * static_cast<size_t>(c));
    VerticesToPoints(V, c, points.data());
    const MDLBody sheet = trimmed ? MakeTrimmedPlanarSheet(c, curves.data(), points.data(), w)
                                  : MakePlanarSheetFromCurves(c, curves.data(), points.data(), normalise(w));
    if (sheet.IsNull()) return sheet;
    // A sheet that does not have two faces is passed on unchanged here, so a one-faced result of
    // either route is kept.
    return KeepFaceAlong(sheet, w, false);
}

MDLBody MIL_MODELER::MakePlanarSheetFromPolylineAndEdges(const MILEntityList& E, const mil_position* A,
                                                         const mil_position* B, int a, int b, const mil_vector& w,
                                                         bool closed) const
{
    // When a is above 0, A must hold a + 1 points, and B must hold b + 1, because each segment
    // reads its own end point.
    if (IsNull() || a < 0 || b < 0 || (a > 0 && !A) || !B) return MDLBody();
    const int e = E.GetCount();
    // The order is first polyline, edges, second polyline, closing line. For a = 2, e = 3, b = 1
    // and not closed, N is 7: places 0-1, 2-4, 5 and 6.
    const int N = a + b + e + (closed ? 0 : 1);
    if (N < 1) return MDLBody();
    HostArray<ICurve> curves(static_cast<size_t>(N));
    std::vector<mil_position> V(static_cast<size_t>(N), mil_position(0, 0, 0));
    const FactoryBody factory;
    const double t = mil_linear_tolerance;
    for (int i = 0; i < a; ++i) {
        if (Degenerate(A[i], A[i + 1], t)) return MDLBody();
        V[static_cast<size_t>(i)] = A[i];
        curves.data()[i] = LineOn(factory, A[i], A[i + 1]);
    }
    if (e == 1) {
        const MILEdge edge = EdgeAt(E, 0);
        V[static_cast<size_t>(a)] = edge.GetStartPoint().value;
        // Provisional vertex after the single edge; a second polyline or the closing line
        // overwrites it with its own start.
        if (a + 1 < N) V[static_cast<size_t>(a) + 1] = edge.GetEndPoint().value;
        curves.data()[a] = Detach(edge.Curve().GetCopy());
    }
    for (int pos = 0; e >= 2 && pos + 1 < e; ++pos) {
        const MILEdge C = EdgeAt(E, pos), D = EdgeAt(E, pos + 1);
        const mil_position cs = C.GetStartPoint().value, ce = C.GetEndPoint().value;
        const mil_position ds = D.GetStartPoint().value, de = D.GetEndPoint().value;
        // The edge runs against the chain when its start touches the next edge; its vertex is then
        // its end, and its curve is reversed.
        const bool backwards = same_point(cs, ds) || same_point(cs, de);
        const size_t at = static_cast<size_t>(a + pos);
        if (backwards) {
            V[at] = ce;
            curves.data()[at] = Detach(C.Curve().GetCopy().GetReversed());
        } else {
            if (same_point(ce, ds) || same_point(ce, de)) V[at] = cs;
            curves.data()[at] = Detach(C.Curve().GetCopy());
        }
        // The last edge has no successor to compare with, so its direction comes from the point it
        // shares with the edge before it: if that is its end, its curve is reversed.
        if (pos + 2 == e) {
            const mil_position shared = backwards ? cs : ce;
            V[at + 1] = shared;
            MILCurve last = D.Curve().GetCopy();
            if (same_point(de, shared)) last = last.GetReversed();
            curves.data()[at + 1] = Detach(last);
        }
    }
    // The last polyline starts where the edge chain ends: right after the last edge's start
    // vertex, whether or not a closing segment follows.
    const int base = a + e;
    for (int i = 0; i < b; ++i) {
        if (Degenerate(B[i], B[i + 1], t)) return MDLBody();
        V[static_cast<size_t>(base + i)] = B[i];
        curves.data()[base + i] = LineOn(factory, B[i], B[i + 1]);
    }
    if (!closed) {
        // The closing line ends at A[0], so an outline that is not closed needs A even when a is
        // 0.
        if (Degenerate(B[b], A ? A[0] : B[b], t) || !A) return MDLBody();
        V[static_cast<size_t>(N - 1)] = B[b];
        curves.data()[N - 1] = LineOn(factory, B[b], A[0]);
    }
    std::vector<double> points(3 * static_cast<size_t>(N));
    VerticesToPoints(V.data(), N, points.data());
    return MakePlanarSheetFromCurves(N, curves.data(), points.data(), normalise(w));
}

void MakeRegionFromCurveLoop(MILEntityList& L, const mil_vector& w, MILEntityList& regions, int& failures)
{
    const int n = L.GetCount();
    std::vector<ICurve*> curves(static_cast<size_t>(n), nullptr);
    std::vector<double> points(3 * static_cast<size_t>(n), 0.0);
    for (int i = 0; i < n; ++i) {
        // The list entries are used without taking a reference, so the curves have to be kept
        // alive elsewhere until the sheet is made.
        curves[static_cast<size_t>(i)] = static_cast<ICurve*>(L.GetAt(i));
        const MILCurve curve(curves[static_cast<size_t>(i)]);
        double start = 0.0, end = 0.0;
        bool isClosed = false, periodic = false;
        curve.GetEndParams(start, end, isClosed, periodic);
        // Vertex i is the start of curve i, and trimming takes the next vertex as its end. The
        // curves must therefore be listed head to tail in their own direction.
        Xyz(curve.PointAt(start), &points[3 * static_cast<size_t>(i)]);
    }
    const MDLBody sheet = MIL_MODELER::ProcessWide().MakeTrimmedPlanarSheet(n, curves.data(), points.data(), w);
    // An empty list also lands here, because a sheet of fewer than one curve is refused.
    if (sheet.IsNull())
        ++failures;
    else
        regions.Add(sheet.GetHostPtr());
    // The list is emptied on success and failure alike, ready for the next loop's curves.
    L.RemoveAll();
}
