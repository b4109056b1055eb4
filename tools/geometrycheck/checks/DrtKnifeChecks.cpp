#include "tools/geometrycheck/checks/DrtKnifeChecks.h"

#include <algorithm>

#include "MIL/Common/KMIL/MILCoEdge.h"
#include "MIL/Common/KMIL/MILEdge.h"
#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/Common/KMIL/MILLoop.h"
#include "MIL/Common/KMIL/MILVertex.h"
#include "MIL/mil_tolerance.h"
#include "MIL/mil_vector.h"
#include "tools/geometrycheck/checks/DrtProgress.h"

namespace {

bool IsZero(const mil_vector& v) { return v == mil_null_vector; }

// The face's unit normal at the middle of its co-edge: at the co-edge's own parameters on the
// face where the host keeps the edge's curve on the face (no search on the surface), else at the
// co-edge's mid point. The zero vector for a missing face or a failed request.
mil_vector KnifeNormal(const MILFace& face, const MILCoEdge& coedge)
{
    if (!face || !coedge) return mil_null_vector;
    const MILResult<mil_unit_vector> normal = coedge.GetMidNormal();
    return normal.ok() ? mil_vector(normal.value) : mil_null_vector;
}

// The co-edge's tangent, the zero vector for a failed request.
mil_vector KnifeTangent(const MILResult<mil_unit_vector>& tangent)
{
    return tangent.ok() ? mil_vector(tangent.value) : mil_null_vector;
}

// A co-edge's start and end parameters, as one request gives them.
struct CoEdgeEnds {
    MILResult<bool> asked;
    double start = 0.0, end = 0.0;
};

CoEdgeEnds EndsOf(const MILCoEdge& coedge)
{
    CoEdgeEnds ends;
    ends.asked = coedge.GetStartEndParamsPos(&ends.start, &ends.end, nullptr, nullptr);
    return ends;
}

// The co-edge's tangent at one of its ends, as its start and end tangents give it.
MILResult<mil_unit_vector> TangentAt(const MILCoEdge& coedge, const CoEdgeEnds& ends, double t)
{
    MILResult<mil_unit_vector> result;
    if (ends.asked.status != MIL_STATUS_OK) {
        result.status = ends.asked.status;
        return result;
    }
    const MILResult<bool> at = coedge.PointAt(t, nullptr, &result.value, nullptr);
    result.status = at.status;
    if (at.status != MIL_STATUS_OK) result.value = mil_null_unit_vector;
    return result;
}

// The vertex where the co-edge ends.
MILVertex KnifeEndVertex(const MILCoEdge& coedge)
{
    const MILEdge edge = coedge.Edge();
    return coedge.GetSense().value ? edge.EndVertex() : edge.StartVertex();
}

}  // namespace

double DrtAngleDegrees(const mil_vector& a, const mil_vector& b)
{
    double angle = 0.0;
    if (IsZero(a) || IsZero(b) || !angle_between(a, b, angle)) return 0.0;
    return angle * 180.0 / mil_pi;
}

template <class List>
Outcome DrtKnifeEdgeAlgorithm::RunEdges(const List& edges, bool faceList,
                                        DrtResultList<DrtSkewEdgeAngle>& results) const
{
    double lower = 0.0, upper = 0.0, tolerance = 0.0;
    Parameters().GetAngle(lower);
    Parameters().GetAngleLimit(upper);
    if (faceList) {
        Parameters().GetAngleTolerance(tolerance);
        lower += tolerance;
        upper -= tolerance;
    }
    for (int i = 0; i < edges.GetCount(); ++i) {
        IEdge* host = DrtEdgeItem(edges, i);
        if (!DrtNotifyProgress(DrtPhaseCode(DRT_PRE_SKEW_EDGE_ANGLE_ANALYSIS), host)) return DrtUserAbort();
        const MILEdge edge(host);
        MILFace first, second;
        edge.AdjFaces(first, second);
        if (!first && !second) continue;

        // Both faces are asked at the middle of the edge, each at its own co-edge's point.
        const MILCoEdge coedge = edge.FirstCoEdge();
        const MILCoEdge own = coedge;
        const MILCoEdge across = coedge ? coedge.Partner() : MILCoEdge();
        const bool ownIsFirst = coedge.Face().GetHostPtr() == first.GetHostPtr();
        const mil_vector n1 = KnifeNormal(first, ownIsFirst ? own : across);
        const mil_vector n2 = KnifeNormal(second, ownIsFirst ? across : own);
        if (faceList && (IsZero(n1) || IsZero(n2))) continue;

        const double angle = DrtAngleDegrees(n1, n2);
        DrtSkewEdgeAngle* record = nullptr;
        if (lower < angle && angle < upper) {
            record = new DrtSkewEdgeAngle;
            record->SetFace(first.GetHostPtr());
            record->SetOtherFace(second.GetHostPtr());
            record->SetEdge(host);
            record->SetAngle(angle);
            DrtAppendResult(results, record);
        }
        if (!DrtNotifyProgress(DrtPhaseCode(DRT_POST_SKEW_EDGE_ANGLE_ANALYSIS), record)) return DrtUserAbort();
    }
    return Outcome(0);
}

Outcome DrtKnifeEdgeAlgorithm::FindInBodies(DrtResultList<DrtSkewEdgeAngle>& results) const
{
    return DrtRunOverBodyEdges([&](const MILEntityList& edges) { return RunEdges(edges, false, results); });
}

Outcome DrtKnifeEdgeAlgorithm::FindInFaces(const DrtFaceList& faces, DrtResultList<DrtSkewEdgeAngle>& results) const
{
    DrtEdgeList edges;
    DrtCollectFaceEdges(faces, edges);
    return RunEdges(edges, true, results);
}

Outcome DrtKnifeVertexAlgorithm::FindInFaces(const DrtFaceList& faces,
                                             DrtResultList<DrtSkewVertexAngle>& results) const
{
    double bound = 0.0, tolerance = 0.0;
    Parameters().GetAngle(bound);
    Parameters().GetAngleTolerance(tolerance);
    for (int f = 0; f < faces.GetCount(); ++f) {
        IFace2* host = faces.GetAt(f);
        if (!DrtNotifyProgress(DrtPhaseCode(DRT_PRE_SKEW_VERTEX_ANGLE_ANALYSIS), host)) return DrtUserAbort();
        const MILFace face(host);
        MILEntityList loops;
        // The face's loop count is the count of this list (the count of loops is taken by
        // listing them): counted once, not walked again before each loop (a plate with
        // thousands of holes has thousands of loops on one face).
        const int listed = face.GetLoops(loops).value;
        const int loopCount = std::min(listed, loops.GetCount());
        DrtSkewVertexAngle* last = nullptr;
        for (int j = 0; j < loopCount; ++j) {
            const MILLoop loop(static_cast<ILoop2*>(loops.GetAt(j)));
            MILCoEdge a = loop.FirstCoEdge();
            MILCoEdge b = a.Next();
            const int n = loop.GetNumEdges().value;
            // The ends' parameters of a, kept from when it was b.
            CoEdgeEnds aEnds = EndsOf(a);
            for (int k = 0; k < n; ++k) {
                // The boundary's direction arriving at the corner where a ends and leaving it.
                const CoEdgeEnds bEnds = EndsOf(b);
                const mil_vector arriving = KnifeTangent(TangentAt(a, aEnds, aEnds.end));
                const mil_vector leaving = KnifeTangent(TangentAt(b, bEnds, bEnds.start));
                if (!IsZero(arriving) && !IsZero(leaving)) {
                    const double angle = DrtAngleDegrees(arriving, leaving);
                    if (angle > bound + tolerance) {
                        auto* record = new DrtSkewVertexAngle;
                        record->SetFace(host);
                        record->SetVertex(KnifeEndVertex(a).GetHostPtr());
                        record->SetAngle(angle);
                        DrtAppendResult(results, record);
                        last = record;
                    }
                }
                a = b;
                aEnds = bEnds;
                b = a.Next();
            }
        }
        if (!DrtNotifyProgress(DrtPhaseCode(DRT_POST_SKEW_VERTEX_ANGLE_ANALYSIS), last)) return DrtUserAbort();
    }
    return Outcome(0);
}

Outcome DrtKnifeVertexAlgorithm::FindInBodies(DrtResultList<DrtSkewVertexAngle>& results) const
{
    return DrtRunOverBodyFaces([&](const DrtFaceList& faces) { return FindInFaces(faces, results); });
}

Outcome DrtFindKnifeEdges(const MILBody&, DrtParameters parameters, DrtResultList<DrtSkewEdgeAngle>& results)
{
    return DrtGuarded([&] { return DrtKnifeEdgeAlgorithm(parameters).FindInBodies(results); });
}

Outcome DrtFindKnifeEdgesInFaces(const DrtFaceList& faces, DrtParameters parameters,
                                 DrtResultList<DrtSkewEdgeAngle>& results)
{
    return DrtGuarded([&] { return DrtKnifeEdgeAlgorithm(parameters).FindInFaces(faces, results); });
}

Outcome DrtFindKnifeEdgesOfBodies(DrtParameters parameters, DrtResultList<DrtSkewEdgeAngle>& results)
{
    return DrtFindKnifeEdges(MILBody(), parameters, results);
}

Outcome DrtFindKnifeVertices(const MILBody&, DrtParameters parameters, DrtResultList<DrtSkewVertexAngle>& results)
{
    return DrtGuarded([&] { return DrtKnifeVertexAlgorithm(parameters).FindInBodies(results); });
}

Outcome DrtFindKnifeVerticesInFaces(const DrtFaceList& faces, DrtParameters parameters,
                                    DrtResultList<DrtSkewVertexAngle>& results)
{
    return DrtGuarded([&] { return DrtKnifeVertexAlgorithm(parameters).FindInFaces(faces, results); });
}

Outcome DrtFindKnifeVerticesOfBodies(DrtParameters parameters, DrtResultList<DrtSkewVertexAngle>& results)
{
    return DrtFindKnifeVertices(MILBody(), parameters, results);
}
