#include "tools/geometrycheck/checks/DrtDiscontinuityChecks.h"

#include <memory>

#include "MIL/Common/KMIL/MILCurve.h"
#include "MIL/Common/KMIL/MILEdge.h"
#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/Common/KMIL/MILSurface.h"
#include "MIL/mil_tolerance.h"
#include "MIL/mil_vector.h"
#include "tools/geometrycheck/checks/DrtProgress.h"

namespace {

bool HasDirection(const mil_unit_vector& u) { return u.x != 0.0 || u.y != 0.0 || u.z != 0.0; }

const mil_position& RowPoint(const mil_position* row, int stride, int i) { return row[i * stride]; }

}  // namespace

std::vector<int> DrtPositionalKnots(const double* knots, int knotCount, int order)
{
    std::vector<int> corners;
    // c counts the members of the run of equal knots that ends before knot i.
    int c = 0;
    for (int i = order; i <= knotCount - order - 1; ++i) {
        if (knots[i] != knots[i - 1]) {
            c = 1;
            continue;
        }
        if (c + 1 == order - 1) {
            if (knots[i + 1] != knots[i]) {
                corners.push_back(i - order + 1);
                ++c;
            } else {
                // A longer run breaks the curve apart; it is not a corner of one piece.
                c = 1;
            }
        } else {
            ++c;
        }
    }
    return corners;
}

namespace {

// The kink test of a row of control points, point k of the row given by at(k).
template <class PointAt>
bool RowKinksAt(const PointAt& at, int count, int p)
{
    if (p <= 0 || p >= count - 1) return false;
    const mil_position q = at(p);
    // A repeated control point has no leg of its own: the leg runs to the next distinct point.
    mil_unit_vector a, b;
    for (int j = p - 1; j >= 0 && !HasDirection(a); --j) a = normalise(q - at(j));
    for (int j = p + 1; j < count && !HasDirection(b); ++j) b = normalise(at(j) - q);
    if (!HasDirection(a) || !HasDirection(b)) return false;
    // Legs that turn back (a cusp) have no cross product but are no straight run either.
    return len(cross(a, b)) > mil_zero_tolerance || dot(a, b) < 0.0;
}

// The surface test over control points given by at(i, j), i along u and j along v.
template <class PointAt>
bool SurfaceKinksAt(const double* uKnots, int uKnotCount, int uOrder, const double* vKnots, int vKnotCount,
                    int vOrder, const PointAt& at, int uCount, int vCount)
{
    if (uCount <= 0 || vCount <= 0) return false;
    if (uKnots && uOrder >= 2 && uKnotCount >= 2 * uOrder) {
        // A u row: the points of one v index in u order.
        for (const int p : DrtPositionalKnots(uKnots, uKnotCount, uOrder))
            for (int j = 0; j < vCount; ++j)
                if (RowKinksAt([&](int i) { return at(i, j); }, uCount, p)) return true;
    }
    if (vKnots && vOrder >= 2 && vKnotCount >= 2 * vOrder) {
        for (const int p : DrtPositionalKnots(vKnots, vKnotCount, vOrder))
            for (int i = 0; i < uCount; ++i)
                if (RowKinksAt([&](int j) { return at(i, j); }, vCount, p)) return true;
    }
    return false;
}

}  // namespace

bool DrtRowKinks(const mil_position* row, int count, int stride, int p)
{
    return RowKinksAt([&](int k) { return RowPoint(row, stride, k); }, count, p);
}

bool DrtCurveKinks(const double* knots, int knotCount, int order, const mil_position* points, int count)
{
    if (!knots || !points || order < 2 || knotCount < 2 * order) return false;
    for (const int p : DrtPositionalKnots(knots, knotCount, order))
        if (DrtRowKinks(points, count, 1, p)) return true;
    return false;
}

bool DrtSurfaceKinks(const double* uKnots, int uKnotCount, int uOrder, const double* vKnots, int vKnotCount,
                     int vOrder, const mil_position* points, int uCount, int vCount)
{
    if (!points) return false;
    return SurfaceKinksAt(uKnots, uKnotCount, uOrder, vKnots, vKnotCount, vOrder,
                          [&](int i, int j) { return points[i * vCount + j]; }, uCount, vCount);
}

bool DrtPackedSurfaceKinks(const double* uKnots, int uKnotCount, int uOrder, const double* vKnots, int vKnotCount,
                           int vOrder, const double* values, int dimension, int uCount, int vCount)
{
    if (!values || dimension < 3) return false;
    // Only the position of a control point counts, not its weight.
    return SurfaceKinksAt(
        uKnots, uKnotCount, uOrder, vKnots, vKnotCount, vOrder,
        [&](int i, int j) {
            const double* v = values + (static_cast<size_t>(i) * vCount + j) * dimension;
            return mil_position(v[0], v[1], v[2]);
        },
        uCount, vCount);
}

bool DrtEdgeKinks(const MILEdge& edge)
{
    int* header = nullptr;
    double* knots = nullptr;
    double* controls = nullptr;
    const MILResult<bool> read = edge.Curve().GetBCurveParams(header, knots, controls);
    const std::unique_ptr<int[]> ownHeader(header);
    const std::unique_ptr<double[]> ownKnots(knots), ownControls(controls);
    if (!read.ok() || !read.value || !header || !knots || !controls) return false;
    const int dimension = header[0], order = header[1], count = header[2];
    if (dimension < 3 || order < 2 || count < order) return false;
    // Only the position of a control point counts, not its weight.
    std::vector<mil_position> points(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double* c = controls + static_cast<size_t>(i) * dimension;
        points[static_cast<size_t>(i)] = mil_position(c[0], c[1], c[2]);
    }
    return DrtCurveKinks(knots, count + order, order, points.data(), count);
}

bool DrtFaceKinks(const MILFace& face)
{
    // The host's packed data as it is: a terrain's one surface is hundreds of thousands of
    // values, of which the test reads only the rows through positional knots.
    MDLBSurfData data;
    if (!face.GetBSurfDataInFace(data)) return false;
    return DrtPackedSurfaceKinks(data.uKnots, data.uKnotCount, data.uOrder, data.vKnots, data.vKnotCount,
                                 data.vOrder, data.points, data.dimension, data.uCount, data.vCount);
}

template <class List>
Outcome DrtDiscontinuousEdgeAlgorithm::RunEdges(const List& edges, DrtResultList<DrtDiscontinuousEdge>& results) const
{
    for (int i = 0; i < edges.GetCount(); ++i) {
        IEdge* host = DrtEdgeItem(edges, i);
        if (!DrtNotifyProgress(DrtPhaseCode(DRT_PRE_DISCONTINUOUS_EDGE_ANALYSIS), host)) return DrtUserAbort();
        const MILEdge edge(host);
        // Lines, circles and the other analytic curves have no knots to hide a kink.
        if (!edge.Curve().IsBCurve()) continue;
        DrtDiscontinuousEdge* record = nullptr;
        if (DrtEdgeKinks(edge)) {
            record = new DrtDiscontinuousEdge;
            record->SetEdge(host);
            DrtAppendResult(results, record);
        }
        if (!DrtNotifyProgress(DrtPhaseCode(DRT_POST_DISCONTINUOUS_EDGE_ANALYSIS), record)) return DrtUserAbort();
    }
    return Outcome(0);
}

Outcome DrtDiscontinuousEdgeAlgorithm::FindInBodies(DrtResultList<DrtDiscontinuousEdge>& results) const
{
    return DrtRunOverBodyEdges([&](const MILEntityList& edges) { return RunEdges(edges, results); });
}

Outcome DrtDiscontinuousEdgeAlgorithm::FindInFaces(const DrtFaceList& faces,
                                                   DrtResultList<DrtDiscontinuousEdge>& results) const
{
    DrtEdgeList edges;
    DrtCollectFaceEdges(faces, edges);
    return RunEdges(edges, results);
}

Outcome DrtDiscontinuousFaceAlgorithm::FindInFaces(const DrtFaceList& faces,
                                                   DrtResultList<DrtDiscontinuousFace>& results) const
{
    for (int f = 0; f < faces.GetCount(); ++f) {
        IFace2* host = faces.GetAt(f);
        const MILFace face(host);
        const MILSurface surface = face.GetSurface();
        if (!DrtNotifyProgress(DrtPhaseCode(DRT_PRE_DISCONTINUOUS_FACE_ANALYSIS), host)) return DrtUserAbort();
        // Planes, cylinders, cones, spheres and tori are smooth throughout.
        if (surface.SurfaceType() != 4) continue;
        DrtDiscontinuousFace* record = nullptr;
        if (DrtFaceKinks(face)) {
            record = new DrtDiscontinuousFace;
            record->SetFace(host);
            DrtAppendResult(results, record);
        }
        if (!DrtNotifyProgress(DrtPhaseCode(DRT_POST_DISCONTINUOUS_FACE_ANALYSIS), record)) return DrtUserAbort();
    }
    return Outcome(0);
}

Outcome DrtDiscontinuousFaceAlgorithm::FindInBodies(DrtResultList<DrtDiscontinuousFace>& results) const
{
    return DrtRunOverBodyFaces([&](const DrtFaceList& faces) { return FindInFaces(faces, results); });
}

Outcome DrtFindDiscontinuousEdges(const MILBody&, DrtResultList<DrtDiscontinuousEdge>& results)
{
    return DrtGuarded([&] { return DrtDiscontinuousEdgeAlgorithm().FindInBodies(results); });
}

Outcome DrtFindDiscontinuousEdgesInFaces(const DrtFaceList& faces, DrtResultList<DrtDiscontinuousEdge>& results)
{
    return DrtGuarded([&] { return DrtDiscontinuousEdgeAlgorithm().FindInFaces(faces, results); });
}

Outcome DrtFindDiscontinuousEdgesOfBodies(DrtResultList<DrtDiscontinuousEdge>& results)
{
    return DrtFindDiscontinuousEdges(MILBody(), results);
}

Outcome DrtFindDiscontinuousFaces(const MILBody&, DrtResultList<DrtDiscontinuousFace>& results)
{
    return DrtGuarded([&] { return DrtDiscontinuousFaceAlgorithm().FindInBodies(results); });
}

Outcome DrtFindDiscontinuousFacesInFaces(const DrtFaceList& faces, DrtResultList<DrtDiscontinuousFace>& results)
{
    return DrtGuarded([&] { return DrtDiscontinuousFaceAlgorithm().FindInFaces(faces, results); });
}

Outcome DrtFindDiscontinuousFacesOfBodies(DrtResultList<DrtDiscontinuousFace>& results)
{
    return DrtFindDiscontinuousFaces(MILBody(), results);
}
