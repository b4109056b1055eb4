// How two faces meet across an edge, seen from a co-edge: the two face normals compared about
// the co-edge's tangent, and inside a band round the tangent case (which widens with the faces'
// curvature) the faces' normal curvatures across the edge.

#include <cmath>

#include "MIL/Common/KMIL/MILEntities.h"
#include "MIL/MILError.h"
#include "MIL/MILEntityList.h"
#include "MIL/mil_tolerance.h"

namespace {

constexpr double kTwoPi = 6.2831853071796;

// Moves the negative half of atan2's range up by one turn: y = -1, x = 0 gives -pi/2, returned as
// 3 pi/2 (about 4.712).
double TurnAngle(double y, double x)
{
    const double a = std::atan2(y, x);
    return a < 0.0 ? a + kTwoPi : a;
}

}  // namespace

MILResult<double> MILCoEdge::NormalCurvatureAt(double t) const
{
    MILResult<double> result;
    mil_position point;
    mil_unit_vector tangent;
    const MILResult<bool> at = PointAt(t, &point, &tangent, nullptr);
    if (at.status != MIL_STATUS_OK) {
        result.status = at.status;
        return result;
    }
    const MILFace face = Face();
    const MILResult<double> k = face.GetSurface().NormalCurvature(point, tangent);
    if (k.status != MIL_STATUS_OK) {
        result.status = k.status;
        return result;
    }
    // The surface measures curvature against its own normal, so a face of opposite sense flips the
    // sign: 0.2 becomes -0.2.
    result.value = face.GetSense().value ? k.value : -k.value;
    return result;
}

// Leaves kind and angle untouched on failure, so the caller must preset them, as ConvexityAt does.
MILResult<bool> MILCoEdge::Classify(double a, double b, int& kind, double& angle) const
{
    MILResult<bool> result;
    const MILCoEdge partner = Partner();
    mil_unit_vector t, n1, n2;
    MILResult<bool> at = PointAt(a, nullptr, &t, &n1);
    if (at.status == MIL_STATUS_OK) at = partner.PointAt(b, nullptr, nullptr, &n2);
    if (at.status != MIL_STATUS_OK) {
        result.status = at.status;
        return result;
    }
    // y is the sine of the turn from n1 to n2 about the tangent and x its cosine. Perpendicular
    // normals with y = 1, x = 0 give kind 0 and angle pi/2; with y = -1 they give kind 1 and 3
    // pi/2.
    const double y = dot(cross(n1, n2), t);
    const double x = dot_clamped(n1, n2);
    // The statuses are dropped, so a curvature that cannot be had does not stop the
    // classification.
    const double ka = NormalCurvatureAt(a).value;
    const double kb = partner.NormalCurvatureAt(b).value;
    // The band grows with the square root of the mean absolute curvature: four times the curvature
    // doubles it. The floor keeps it from shrinking to zero between flat faces.
    double c = std::sqrt((std::fabs(ka) + std::fabs(kb)) * 0.5 * mil_tiny_tolerance);
    if (c < mil_tinier_tolerance) c = mil_tinier_tolerance;
    if (y < -c || y > c) {
        kind = y > c ? 0 : 1;
        angle = TurnAngle(y, x);
    } else {
        // Curvatures within d of zero count as flat.
        constexpr double d = mil_tinier_tolerance / mil_tiny_tolerance;
        const double f = (ka + kb) / 2.0;
        if (x > 0.0) {
            // One face clearly curved and the other not clearly opposed settles the kind. When
            // they oppose each other, the mean decides: ka = 5d, kb = -2d gives f = 1.5d and kind
            // 2, while ka = 3d, kb = -1.5d gives 0.75d and kind 4.
            if ((ka > d && kb > -d) || (ka > -d && kb > d))
                kind = 2;
            else if ((kb < -d && ka < d) || (kb < d && ka < -d))
                kind = 3;
            else
                kind = f > d ? 2 : (f < -d ? 3 : 4);
            angle = 0.0;
        } else {
            // Here the normals are nearly opposite, so only the mean curvature can separate the
            // kinds.
            kind = f > d ? 6 : (f < -d ? 5 : 7);
            angle = TurnAngle(y, x);
        }
    }
    result.value = true;
    return result;
}

namespace {

enum class Where { Start, Mid, End };

MILResult<bool> ConvexityAt(const MILCoEdge& coedge, Where where, int& kind, double& angle)
{
    MILResult<bool> result;
    // Set before anything can fail, so every early return leaves kind 8 and angle 0.
    kind = 8;
    angle = 0.0;
    const MILCoEdge partner = coedge.Partner();
    if (partner.IsNull()) return result;
    double s = 0.0, e = 0.0, ps = 0.0, pe = 0.0;
    const MILResult<bool> own = coedge.GetStartEndParamsPos(&s, &e, nullptr, nullptr);
    if (own.status != MIL_STATUS_OK) {
        result.status = own.status;
        return result;
    }
    const MILResult<bool> other = partner.GetStartEndParamsPos(&ps, &pe, nullptr, nullptr);
    // The middle tolerates an unreadable partner range and passes 0.0 for the partner's parameter;
    // the ends cannot do without it.
    if (other.status != MIL_STATUS_OK && where != Where::Mid) {
        result.status = other.status;
        return result;
    }
    switch (where) {
    case Where::Start:
        // The partner runs the other way along the shared edge, so this co-edge's start is matched
        // with the partner's end, and below its end with the partner's start.
        return coedge.Classify(s, pe, kind, angle);
    case Where::End:
        return coedge.Classify(e, ps, kind, angle);
    case Where::Mid:
        return coedge.Classify((s + e) / 2.0, other.status == MIL_STATUS_OK ? (ps + pe) / 2.0 : 0.0, kind, angle);
    }
    return result;
}

// With the status dropped, a failure before classification looks the same as a missing partner:
// kind 8.
int KindOf(const MILCoEdge& coedge, Where where, double* angle)
{
    int kind = 8;
    double a = 0.0;
    ConvexityAt(coedge, where, kind, a);
    if (angle) *angle = a;
    return kind;
}

}  // namespace

MILResult<bool> MILCoEdge::ConvexityAtStart(int& kind, double& angle) const
{
    return ConvexityAt(*this, Where::Start, kind, angle);
}
MILResult<bool> MILCoEdge::ConvexityAtMid(int& kind, double& angle) const
{
    return ConvexityAt(*this, Where::Mid, kind, angle);
}
MILResult<bool> MILCoEdge::ConvexityAtEnd(int& kind, double& angle) const
{
    return ConvexityAt(*this, Where::End, kind, angle);
}
int MILCoEdge::StartConvexity(double* angle) const { return KindOf(*this, Where::Start, angle); }
int MILCoEdge::MidConvexity(double* angle) const { return KindOf(*this, Where::Mid, angle); }
int MILCoEdge::EndConvexity(double* angle) const { return KindOf(*this, Where::End, angle); }

MILResult<bool> MILCoEdge::VertexHasConcaveEdge(bool atEnd, int& answer) const
{
    MILResult<bool> result;
    if (IsNull()) {
        MILReportNullEntity(__FILE__, __LINE__);
        result.status = MIL_STATUS_NULL_ENTITY;
        return result;
    }
    // Stays 4, with a false value, when the edge has no vertex at that end; a null co-edge leaves
    // the caller's answer unchanged.
    answer = 4;
    const MILEdge edge = Edge();
    const MILVertex vertex = atEnd ? edge.EndVertex() : edge.StartVertex();
    if (vertex.IsNull()) return result;
    MILEntityList edges;
    vertex.GetEdges(edges);
    answer = 0;
    // The condition on answer ends the outer loop once the inner one has found a concave edge.
    for (int i = 0; i < edges.GetCount() && answer == 0; ++i) {
        MILEntityList coedges;
        MILEdge(static_cast<IEdge*>(edges.GetAt(i))).GetAllCoEdges(coedges);
        for (int j = 0; j < coedges.GetCount(); ++j) {
            // Only the sharp concave kind counts; smooth concave (3) and folded back concave (5)
            // do not.
            if (MILCoEdge(static_cast<ICoEdge*>(coedges.GetAt(j))).MidConvexity() == 1) {
                answer = 1;
                break;
            }
        }
    }
    result.value = true;
    return result;
}

int MILCoEdge::ConcaveEdgeAtVertex(bool atEnd) const
{
    // Preset so that a null co-edge answers 0. A missing vertex still gives 4, so callers should
    // compare with 1 and not test for nonzero.
    int answer = 0;
    VertexHasConcaveEdge(atEnd, answer);
    return answer;
}

// True means that a shared co-edge was found, not that convex was written: kinds 4 to 8 leave it
// as the caller set it.
bool MILFace::ConvexityTowards(const MILFace& face, bool& convex) const
{
    const MILCoEdge shared = FindCoEdgeSharedWith(face, nullptr);
    if (shared.IsNull()) return false;
    if (FaceAcross(shared) == face) {
        const int kind = shared.MidConvexity();
        if (kind == 1 || kind == 3) convex = false;
        if (kind == 0 || kind == 2) convex = true;
    }
    return true;
}

void MILFace::GetConcaveInnerLoops(MILEntityList& list) const
{
    if (IsNull()) return;
    MILEntityList loops;
    GetLoops(loops);
    for (int i = 0; i < loops.GetCount(); ++i) {
        const MILLoop loop(static_cast<ILoop2*>(loops.GetAt(i)));
        if (loop.IsExternal().value) continue;
        // The loop's first co-edge stands for the whole loop; the others are not examined.
        if (loop.FirstCoEdge().MidConvexity() == 1) list.AddUnique(loop.GetHostPtr());
    }
}
