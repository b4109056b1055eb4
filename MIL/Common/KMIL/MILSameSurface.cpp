// Coincident surfaces of two faces.

#include "MIL/Common/KMIL/MILSameSurface.h"

#include <cmath>

#include "MIL/Common/KMIL/MILEntities.h"
#include "MIL/Common/KMIL/mil_plane.h"

namespace {

// Samples per parameter direction, so a full check evaluates 4 x 4 = 16 points.
constexpr int kSameSurfaceSamples = 4;

// One face's analytic parameters as the kind comparisons read them. For kind 1 second is the
// half-angle, near zero on a cylinder; for kind 3 it is compared as a length beside radius.
struct SurfaceParamsOfFace {
    int kind = 7;
    mil_position root;
    mil_vector axis;
    double radius = 0.0;
    double second = 0.0;
};

// x lies strictly inside (y - tol, y + tol).
bool SameSurfaceWithinTol(double x, double y) { return x > y - mil_linear_tolerance && x < y + mil_linear_tolerance; }

// True when both axes lie on one line, whichever way they point. With roots (0,0,0) and (0,0,5)
// and axes +z and -z, both dot products have magnitude 1 and the lines match; a root at (3,0,5)
// gives about 0.86 and fails.
bool SurfaceAxesCoincide(const SurfaceParamsOfFace& p, const SurfaceParamsOfFace& q)
{
    if (!SameSurfaceWithinTol(std::fabs(dot_clamped(q.axis, p.axis)), 1.0)) return false;
    // Equal roots must be settled here, since the vector between them would have no direction to
    // normalise.
    if (same_point(p.root, q.root)) return true;
    return SameSurfaceWithinTol(std::fabs(dot_clamped(normalise(q.root - p.root), p.axis)), 1.0);
}

mil_plane PlaneOfSurfaceParams(const SurfaceParamsOfFace& s)
{
    return mil_plane(s.root, mil_unit_vector::already_unit(s.axis.x, s.axis.y, s.axis.z));
}

// Two faces may look out of the same plane from opposite sides, so the second plane is tried as it
// stands and reversed.
bool PlanesOfFacesCoincide(const SurfaceParamsOfFace& p, const SurfaceParamsOfFace& q)
{
    const mil_plane a = PlaneOfSurfaceParams(p), b = PlaneOfSurfaceParams(q);
    return PlanesCoincide(a, b) || PlanesCoincide(a, Reversed(b));
}

// Kinds 1 to 3, alike in both variants.
bool SameCurvedSurface(const SurfaceParamsOfFace& p, const SurfaceParamsOfFace& q)
{
    switch (p.kind) {
    case 1:
        if (!SurfaceAxesCoincide(p, q)) return false;
        if (!SameSurfaceWithinTol(p.second, q.second)) return false;
        // A cylinder needs no look at the roots: the axis test has already let them slide along
        // the common line, and the radius is the same everywhere on it.
        if (std::fabs(p.second) < mil_linear_tolerance) return SameSurfaceWithinTol(p.radius, q.radius);
        // Cones: the two root circles must lie on one cone, whose axis points one way.
        if (parallel(p.axis, q.axis) != 1) return false;
        // The radius changes by tan(half-angle) per unit of axis: radii 2 and 5 with a tangent of
        // 0.5 need roots 6 apart, as 0.5 * 6 = 3.
        return SameSurfaceWithinTol(std::fabs(p.radius - q.radius), std::tan(p.second) * distance(p.root, q.root));
    case 2:
        return same_point(p.root, q.root) && SameSurfaceWithinTol(p.radius, q.radius);
    case 3:
        return SurfaceAxesCoincide(p, q) && SameSurfaceWithinTol(p.radius, q.radius) && SameSurfaceWithinTol(p.second, q.second);
    default:
        return false;
    }
}

}  // namespace

bool SurfaceSamplesAccepted(const MILFace& p, const MILFace& q)
{
    double box[4] = {0.0, 0.0, 0.0, 0.0};
    if (p.GetUVBounds(box).status != MIL_STATUS_OK) return false;
    // Sampled by index: a box without positive, finite extent has no samples and proves nothing.
    const double uSpan = box[1] - box[0], vSpan = box[3] - box[2];
    // Written as negated comparisons so that a NaN span is refused too.
    if (!(uSpan > 0.0) || !(vSpan > 0.0) || !std::isfinite(uSpan) || !std::isfinite(vSpan)) return false;
    const MILSurface ps = p.Surface(), qs = q.Surface();
    if (ps.IsNull() || qs.IsNull()) return false;
    for (int i = 0; i < kSameSurfaceSamples; ++i) {
        for (int j = 0; j < kSameSurfaceSamples; ++j) {
            // A u range of 0 to 8 is sampled at 0, 2, 4 and 6.
            const double uv[2] = {box[0] + i * uSpan / kSameSurfaceSamples, box[2] + j * vSpan / kSameSurfaceSamples};
            mil_position point;
            mil_unit_vector normal;
            if (!ps.EvalPointNormal(uv, point, normal)) return false;
            double param[2] = {0.0, 0.0};
            // Only the status of the parameter lookup decides; the parameters themselves are not
            // used.
            if (qs.GetParam(point, param).status != MIL_STATUS_OK) return false;
        }
    }
    return true;
}

// Folds both kinds through MILSurfaceKind before comparing, so extrusions and surfaces of
// revolution (5 and 6) become 4 and go to sampling. The surface of kind 4 is the one sampled; if
// both are, it is p's. Unknown kinds fold to 5 and end as false.
bool SameSurface(const MILFace& p, const MILFace& q)
{
    SurfaceParamsOfFace a, b;
    bool recognised = false;
    int kindA = 7, kindB = 7;
    if (p.GetSurfaceParams(kindA, recognised, a.root, a.axis, a.radius, a.second).status != MIL_STATUS_OK) return false;
    if (q.GetSurfaceParams(kindB, recognised, b.root, b.axis, b.radius, b.second).status != MIL_STATUS_OK) return false;
    a.kind = MILSurfaceKind(kindA);
    b.kind = MILSurfaceKind(kindB);
    if (a.kind == 4) return SurfaceSamplesAccepted(p, q);
    if (b.kind == 4) return SurfaceSamplesAccepted(q, p);
    if (a.kind != b.kind) return false;
    if (a.kind == 0) return PlanesOfFacesCoincide(a, b);
    return SameCurvedSurface(a, b);
}

// Compares the kinds unfolded, so 5 and 6 keep their own case and must pass an axis test before
// sampling. A face of kind 4 on either side still goes straight to sampling.
bool SameSurfaceExtended(const MILFace& p, const MILFace& q)
{
    SurfaceParamsOfFace a, b;
    bool recognised = false;
    if (p.GetExtendedSurfaceParams(a.kind, recognised, a.root, a.axis, a.radius, a.second).status != MIL_STATUS_OK)
        return false;
    if (q.GetExtendedSurfaceParams(b.kind, recognised, b.root, b.axis, b.radius, b.second).status != MIL_STATUS_OK)
        return false;
    if (a.kind == 4) return SurfaceSamplesAccepted(p, q);
    if (b.kind == 4) return SurfaceSamplesAccepted(q, p);
    if (a.kind != b.kind) return false;
    switch (a.kind) {
    case 0: {
        // The line between the roots must be square to both normals. Equal roots give a zero
        // direction, so both products are 0 and the test passes.
        const mil_vector d = direction_or_zero(a.root - b.root);
        const double da = dot_clamped(d, a.axis), db = dot_clamped(d, b.axis);
        if (!SameSurfaceWithinTol(da, 0.0) || !SameSurfaceWithinTol(db, 0.0)) return false;
        return PlanesOfFacesCoincide(a, b);
    }
    case 1:
    case 2:
    case 3:
        return SameCurvedSurface(a, b);
    case 5:
    case 6:
        // With both roots set to the origin, SurfaceAxesCoincide returns after its direction test,
        // so only parallel axes are asked for.
        if (a.kind == 5) a.root = b.root = mil_position();  // an extrusion has no root
        return SurfaceAxesCoincide(a, b) && SurfaceSamplesAccepted(p, q);
    default:
        return false;
    }
}
