// The loop queries that read the kind of the loop's face: which loops of a face count (point
// loops on faces that are no cylinder or cone are skipped, inner loops that run round a
// cylinder's or cone's axis count as outer) and the apex of a cone loop.

#include "MIL/Common/KMIL/MILLoop.h"

#include <cmath>
#include <vector>

#include "MIL/Common/KMIL/MILCoEdge.h"
#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/Common/KMIL/MILSurface.h"
#include "MIL/MILError.h"
#include "MIL/mil_tolerance.h"

MILResult<bool> MILLoop::IsSkippable() const
{
    MILResult<bool> result;
    if (IsNull()) {
        MILReportNullEntity(__FILE__, __LINE__);
        result.status = MIL_STATUS_NULL_ENTITY;
        return result;
    }
    const MILFace face = Face();
    if (face.IsNull() || !FirstCoEdge().IsNull()) return result;
    // On a cylinder or cone a point loop marks the apex: it stays.
    int kind = 7;
    bool recognised = false;
    face.GetSurfaceKind(kind, recognised);
    result.value = kind != 1;
    return result;
}

MILResult<bool> MILLoop::IsExternal() const
{
    MILResult<bool> result = Mdl().IsExternal();
    if (result.status != MIL_STATUS_OK || result.value) return result;
    int kind = 7;
    bool recognised = false;
    Face().GetSurfaceKind(kind, recognised);
    result.value = kind == 1 && WindsRoundAxis().value;
    return result;
}

namespace {

// Points along the loop for the winding test: 10 on a loop of one edge, else 4 on each co-edge
// (its end is the next one's start). The walk ends at a co-edge it cannot read or step past.
std::vector<mil_position> LoopSamples(const MILLoop& loop)
{
    std::vector<mil_position> points;
    const int edges = loop.GetNumEdges().value;
    MILCoEdge coedge = loop.FirstCoEdge();
    const int coedges = edges == 1 ? 1 : edges;
    const int perCoEdge = edges == 1 ? 10 : 4;
    for (int i = 0; i < coedges && !coedge.IsNull(); ++i) {
        double s = 0.0, e = 0.0;
        if (coedge.GetStartEndParamsPos(&s, &e, nullptr, nullptr).status != MIL_STATUS_OK) break;
        for (int j = 0; j < perCoEdge; ++j) {
            mil_position p;
            if (coedge.PointAt(s + (e - s) / perCoEdge * j, &p, nullptr, nullptr).status == MIL_STATUS_OK)
                points.push_back(p);
        }
        coedge = coedge.Next();
    }
    return points;
}

}  // namespace

MILResult<bool> MILLoop::WindsRoundAxis() const
{
    MILResult<bool> result;
    if (IsDegenerate().value) {
        result.value = true;
        return result;
    }
    mil_position root;
    double radius = 0.0, halfAngle = 0.0;
    mil_vector axisIn;
    const MILResult<bool> cone = Face().GetConeParams(root, radius, halfAngle, axisIn);
    if (cone.status != MIL_STATUS_OK) {
        result.status = cone.status;
        return result;
    }
    const mil_vector axis = normalise(axisIn);
    std::vector<mil_position> points = LoopSamples(*this);
    for (mil_position& p : points) p = p - axis * (dot(p - mil_position(), axis) - dot(axis, root - mil_position()));
    const int n = static_cast<int>(points.size());
    int j = 1;
    while (j < n && same_point(points[j], points[0])) ++j;
    if (j >= n) return result;

    const double tol = mil_linear_tolerance;
    mil_vector f = normalise(points[0] - root);
    mil_vector g = normalise(points[j] - root);
    const mil_vector ref = normalise(cross(f, g));
    double angle = std::atan2(len(cross(f, g)), dot_clamped(f, g));
    f = g;
    for (int k = j + 1; k <= n; ++k) {
        g = normalise(points[k % n] - root);
        const mil_vector c = cross(f, g);
        if (c == mil_null_vector) continue;
        const double step = std::atan2(len(c), dot_clamped(f, g));
        const double l = dot(c, ref);
        if (l < tol)
            angle -= step;
        else
            angle += step;
        f = g;
    }
    constexpr double kFullTurn = 6.28318530717958;
    result.value = kFullTurn - tol < std::fabs(angle) && std::fabs(angle) < kFullTurn + tol;
    return result;
}

MILResult<bool> MILLoop::GetConeApex(mil_position& apex) const
{
    MILResult<bool> result;
    const MILFace face = Face();
    if (face.IsNull()) return result;
    int kind = 7;
    bool recognised = false;
    mil_position root;
    mil_vector axis;
    double radius = 0.0, halfAngle = 0.0;
    const MILResult<bool> params = face.GetSurfaceParams(kind, recognised, root, axis, radius, halfAngle);
    if (params.status != MIL_STATUS_OK || !params.value) return result;
    if (std::fabs(halfAngle) < mil_linear_tolerance) return result;
    if (radius == 0.0) {
        apex = root;
        result.value = true;
        return result;
    }
    mil_vector s = std::fabs(radius / std::tan(halfAngle)) * axis;
    const mil_position p = face.GetClosestPointOn(root).value;
    mil_vector normal = face.GetNormalAt(p).value;
    mil_vector along = axis;
    const mil_position foot = project_to_line(p, root, along);
    const mil_vector towardsAxis = direction_or_zero(foot - p);
    // The normal away from the axis leans towards the wide end.
    if (dot(normal, towardsAxis) > 0.0) normal = -normal;
    if (dot(axis, normal) < 0.0) s = -s;
    apex = root + s;
    result.value = true;
    return result;
}

MILLoop MILLoop::NextLoop() const
{
    MILLoop loop = Next();
    while (!loop.IsNull() && loop != *this && loop.IsSkippable().value) loop = loop.Next();
    if (loop == *this) return MILLoop();
    return loop;
}
