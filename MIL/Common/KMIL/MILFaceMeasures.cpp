// Axial ends and radial measures of faces: where a cone, sphere, torus or surface of revolution
// ends along its axis, its radius range, and the sampled distances of a face from a given axis
// (over the whole face, inside a slab, per bin along the slab). The modeller's measures of a face
// forward here, so both sets share the grids, refinement and boundary polygon below.

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "MIL/Common/KMIL/MILEntities.h"
#include "MIL/MILEntityList.h"
#include "MIL/mil_par_box.h"
#include "platform/host/ICoEdge.h"
#include "platform/host/ILoop2.h"

namespace halvory::milmeasures {

// Radii below this are an apex or a pole.
constexpr double kZeroRadius = 1e-6;
// Coarse grid steps per direction, and the flatness a refinement starts from.
constexpr int kCoarseSteps = 32;
constexpr double kRefineStart = 1e-4;

struct Axis {
    mil_position root;
    mil_vector dir;  // unit

    mil_position PointOf(const mil_position& p) const { return root + dot(p - root, dir) * dir; }
    double DistanceOf(const mil_position& p) const { return distance(p, PointOf(p)); }
};

// The filters a sample passes before it counts: inside the boundary polygon (when one is given)
// and with its axis point between a and b (when a slab is given).
struct SampleFilter {
    const Axis* axis = nullptr;
    bool slab = false;
    mil_position a, b;
    double length = 0.0;
    const double* us = nullptr;
    const double* vs = nullptr;
    int count = 0;

    bool InPolygon(double u, double v) const { return !us || PointInPolygon2D(u, v, us, vs, &count); }
    bool InSlab(const mil_position& axisPoint) const
    {
        return !slab || std::fabs(distance(axisPoint, a) + distance(axisPoint, b) - length) < mil_linear_tolerance;
    }
};

// What a grid pass records: the largest and smallest distance from the axis over the samples
// that count, and the parameters of the sample that last raised the largest (the first sample
// that counts sets all three).
struct GridRecord {
    bool any = false;
    double max = -1.0;
    double min = -1.0;
    double placeU = 0.0;
    double placeV = 0.0;
    double flatness = 0.0;  // largest distance of a sample from the two corner planes

    void Add(double r, double u, double v)
    {
        if (!any) {
            any = true;
            max = min = r;
            placeU = u;
            placeV = v;
            return;
        }
        if (r > max) {
            max = r;
            placeU = u;
            placeV = v;
        }
        if (r < min) min = r;
    }
};

struct Plane {
    mil_position root;
    mil_vector normal;  // unit, or zero for corners that span no plane

    double DistanceOf(const mil_position& p) const { return std::fabs(dot(p - root, normal)); }
};

bool FiniteBox(const double box[4])
{
    return std::isfinite(box[0]) && std::isfinite(box[1]) && std::isfinite(box[2]) && std::isfinite(box[3]);
}

// Samples box on an (n + 1) x (n + 1) grid counted by index, so a box of zero width takes its
// samples at one place and ends. planes (two, or null) add each sample's flatness.
GridRecord SampleGrid(const MILSurface& surface, const double box[4], int n, const SampleFilter& filter,
                      const Plane* planes)
{
    GridRecord record;
    const double du = (box[1] - box[0]) / n, dv = (box[3] - box[2]) / n;
    for (int i = 0; i <= n; ++i) {
        const double u = box[0] + i * du;
        for (int k = 0; k <= n; ++k) {
            const double v = box[2] + k * dv;
            if (!filter.InPolygon(u, v)) continue;
            mil_position p;
            mil_unit_vector normal;
            const MILResult<bool> at = surface.EvalAtUVParam(u, v, p, normal);
            if (at.status != MIL_STATUS_OK || !at.value) continue;
            const mil_position onAxis = filter.axis->PointOf(p);
            if (!filter.InSlab(onAxis)) continue;
            record.Add(distance(p, onAxis), u, v);
            if (planes)
                record.flatness = std::max({record.flatness, planes[0].DistanceOf(p), planes[1].DistanceOf(p)});
        }
    }
    return record;
}

// One step of the grid of `outer` on each side of (u, v), clipped to outer.
void BoxAround(double u, double v, const double outer[4], int n, double box[4])
{
    const double du = (outer[1] - outer[0]) / n, dv = (outer[3] - outer[2]) / n;
    box[0] = std::max(outer[0], u - du);
    box[1] = std::min(outer[1], u + du);
    box[2] = std::max(outer[2], v - dv);
    box[3] = std::min(outer[3], v + dv);
}

// Refines the largest distance from the axis inside start: each level samples its box, writes
// its largest distance out, and ends when its samples lie within value - linear tolerance of
// the two planes through its corners (value becomes that flatness); otherwise it narrows to one
// step about the farthest sample while the box stays wider than the linear tolerance.
void RefineAxisDistance(const MILSurface& surface, const double start[4], int n, double& value,
                        const SampleFilter& filter, double& maxDistance)
{
    double box[4] = {start[0], start[1], start[2], start[3]};
    for (;;) {
        mil_position c[4];  // (u0, v0), (u0, v1), (u1, v0), (u1, v1)
        const double cu[4] = {box[0], box[0], box[1], box[1]}, cv[4] = {box[2], box[3], box[2], box[3]};
        for (int i = 0; i < 4; ++i) {
            mil_unit_vector normal;
            surface.EvalAtUVParam(cu[i], cv[i], c[i], normal);
        }
        const Plane planes[2] = {{c[0], normalise(cross(c[1] - c[0], c[2] - c[0]))},
                                 {c[3], normalise(cross(c[1] - c[3], c[2] - c[3]))}};
        const GridRecord level = SampleGrid(surface, box, n, filter, planes);
        maxDistance = level.max;
        if (level.flatness < value - mil_linear_tolerance) {
            value = level.flatness;
            return;
        }
        if (!level.any) return;
        double next[4];
        BoxAround(level.placeU, level.placeV, box, n, next);
        if (!(next[1] - next[0] > mil_linear_tolerance && next[3] - next[2] > mil_linear_tolerance)) return;
        std::copy(next, next + 4, box);
    }
}

// The face's parameter box, finite.
bool ReadBox(const MILFace& face, double box[4])
{
    return face.UVBounds(box) && FiniteBox(box);
}

bool Finite(const mil_position& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

bool MakeAxis(const mil_position& root, const mil_vector& direction, Axis& axis)
{
    if (!Finite(root) || !Finite(mil_position(direction.x, direction.y, direction.z))) return false;
    if (direction == mil_null_vector) return false;
    axis.root = root;
    axis.dir = normalise(direction);
    return true;
}

// The coarse grid and refinement of the slab measures: the grid's minimum, the largest distance
// after refinement, and the refinement value. False when no sample counted.
bool SlabMeasures(const MILFace& face, const mil_position& root, const mil_vector& direction,
                  const mil_position& a, const mil_position& b, bool useBoundary, int n, double& coarseMin,
                  double& coarseMax, double& refinedMax, double& value)
{
    if (face.IsNull()) return false;
    Axis axis;
    if (!MakeAxis(root, direction, axis) || !Finite(a) || !Finite(b)) return false;
    n = std::max(n, kCoarseSteps);
    if (n > MIL_MEASURE_MAX_STEPS) return false;
    double box[4];
    if (!ReadBox(face, box)) return false;
    double *us = nullptr, *vs = nullptr;
    int count = 0;
    if (useBoundary) face.FaceBoundaryPolygon(us, vs, count);
    const std::unique_ptr<double[]> ownUs(us), ownVs(vs);
    SampleFilter filter{&axis, true, a, b, distance(a, b), us, vs, count};
    const MILSurface surface = face.GetSurface();
    const GridRecord coarse = SampleGrid(surface, box, n, filter, nullptr);
    if (!coarse.any) return false;
    double refineBox[4];
    BoxAround(coarse.placeU, coarse.placeV, box, n, refineBox);
    value = kRefineStart;
    refinedMax = -1.0;
    RefineAxisDistance(surface, refineBox, n, value, filter, refinedMax);
    coarseMin = coarse.min;
    coarseMax = coarse.max;
    return true;
}

// The kind and parameters for the end and range queries: status of a failing query, value
// whether the face is of the wanted kind. retry reads the extended kind when the first answer
// is "other".
MILResult<bool> ReadKind(const MILFace& face, int wanted, bool extended, bool retry, mil_position& root,
                         mil_vector& axis, double& radius, double& second)
{
    MILResult<bool> result;
    int kind = 7;
    bool recognised = false;
    MILResult<bool> r = extended ? face.GetExtendedSurfaceParams(kind, recognised, root, axis, radius, second)
                                 : face.GetSurfaceParams(kind, recognised, root, axis, radius, second);
    if (r.status == MIL_STATUS_OK && retry && kind == 4)
        r = face.GetExtendedSurfaceParams(kind, recognised, root, axis, radius, second);
    result.status = r.status;
    result.value = r.status == MIL_STATUS_OK && kind == wanted;
    return result;
}

MILResult<bool> Failed(int status)
{
    MILResult<bool> result;
    result.status = status;
    return result;
}

// The face points nearest to each of two targets, as axis points and distances from the axis;
// distances at or below zeroBelow are 0.
MILResult<bool> NearestEnds(const MILFace& face, const Axis& axis, const mil_position& plusTarget,
                            const mil_position& minusTarget, double zeroBelow, mil_position& plusPoint,
                            double& plusRadius, mil_position& minusPoint, double& minusRadius)
{
    const MILResult<mil_position> plus = face.GetClosestPointOn(plusTarget);
    if (plus.status != MIL_STATUS_OK) return Failed(plus.status);
    const MILResult<mil_position> minus = face.GetClosestPointOn(minusTarget);
    if (minus.status != MIL_STATUS_OK) return Failed(minus.status);
    const auto radiusOf = [&](const mil_position& p) {
        const double r = axis.DistanceOf(p);
        return r < zeroBelow ? 0.0 : r;
    };
    plusPoint = axis.PointOf(plus.value);
    plusRadius = radiusOf(plus.value);
    minusPoint = axis.PointOf(minus.value);
    minusRadius = radiusOf(minus.value);
    MILResult<bool> result;
    result.value = true;
    return result;
}

// The unit vector from the axis to an interior point of the face; zero when the point lies on
// the axis or cannot be had.
mil_vector RadialDirection(const MILFace& face, const Axis& axis)
{
    const MILResult<mil_position> inside = face.GetInteriorPoint();
    if (inside.status != MIL_STATUS_OK) return mil_null_vector;
    return direction_or_zero(inside.value - axis.PointOf(inside.value));
}

// The surface point nearest to p (p itself when the surface cannot answer).
mil_position Snapped(const MILSurface& surface, const mil_position& p)
{
    mil_position q = p;
    if (!surface.ClosestPoint(p, q)) return p;
    return q;
}

// Samples for the radius ranges: a farther sample replaces the farthest, else a nearer one the
// nearest, each by more than the tiny tolerance.
struct RangeSeeds {
    mil_position& nearestPoint;
    double& nearest;
    mil_position& farthestPoint;
    double& farthest;

    void Add(const mil_position& p, double r)
    {
        if (r > farthest + mil_tiny_tolerance) {
            farthest = r;
            farthestPoint = p;
        } else if (r < nearest + mil_tiny_tolerance) {
            nearest = r;
            nearestPoint = p;
        }
    }
};

}  // namespace halvory::milmeasures

MILResult<bool> MILFace::GetFaceExtreme(const mil_vector& direction, const mil_vector&, const mil_vector&,
                                        mil_position& point) const
{
    using namespace halvory::milmeasures;
    MILResult<bool> result;
    mil_position found = point;
    // The wrapper reports its own failures; a point it could not find is no extreme point.
    result.value = static_cast<const MDLFace&>(*this).GetFaceExtreme(direction, found).value;
    if (result.value) point = found;
    return result;
}

MILResult<double> MILFace::GetDistanceTo(const mil_position& point) const
{
    using namespace halvory::milmeasures;
    MILResult<double> result;
    const MILResult<mil_position> nearest = GetClosestPointOn(point);
    result.status = nearest.status;
    if (nearest.status == MIL_STATUS_OK) result.value = distance(point, nearest.value);
    return result;
}

MILResult<bool> MILFace::GetConeEnds(mil_position& plusPoint, double& plusRadius, mil_position& minusPoint,
                                     double& minusRadius) const
{
    using namespace halvory::milmeasures;
    mil_position root;
    mil_vector dir;
    double radius = 0.0, second = 0.0;
    const MILResult<bool> kind = ReadKind(*this, 1, false, true, root, dir, radius, second);
    if (kind.status != MIL_STATUS_OK || !kind.value) return kind;
    Axis axis;
    if (!MakeAxis(root, dir, axis)) return Failed(MIL_STATUS_OK);
    mil_position plus, minus;
    const mil_vector none;
    if (!GetFaceExtreme(axis.dir, none, none, plus).value || !GetFaceExtreme(-axis.dir, none, none, minus).value)
        return Failed(MIL_STATUS_OK);
    const auto radiusOf = [&](const mil_position& p) {
        const double r = axis.DistanceOf(p);
        return r < kZeroRadius ? 0.0 : r;
    };
    plusPoint = axis.PointOf(plus);
    plusRadius = radiusOf(plus);
    minusPoint = axis.PointOf(minus);
    minusRadius = radiusOf(minus);
    return kind;
}

MILResult<bool> MILFace::GetSphereCaps(const mil_vector& direction, mil_position& plusPoint, double& plusRadius,
                                       mil_position& minusPoint, double& minusRadius) const
{
    using namespace halvory::milmeasures;
    mil_position centre;
    mil_vector unused;
    double radius = 0.0, second = 0.0;
    const MILResult<bool> kind = ReadKind(*this, 2, false, false, centre, unused, radius, second);
    if (kind.status != MIL_STATUS_OK || !kind.value) return kind;
    Axis axis;
    if (!MakeAxis(centre, direction, axis)) return Failed(MIL_STATUS_OK);
    const mil_vector reach = 2.0 * radius * axis.dir;
    return NearestEnds(*this, axis, centre + reach, centre - reach, kZeroRadius, plusPoint, plusRadius, minusPoint,
                       minusRadius);
}

MILResult<bool> MILFace::GetTorusEnds(mil_position& plusPoint, double& plusRadius, mil_position& minusPoint,
                                      double& minusRadius) const
{
    using namespace halvory::milmeasures;
    mil_position centre;
    mil_vector dir;
    double first = 0.0, second = 0.0;
    const MILResult<bool> kind = ReadKind(*this, 3, false, true, centre, dir, first, second);
    if (kind.status != MIL_STATUS_OK || !kind.value) return kind;
    Axis axis;
    if (!MakeAxis(centre, dir, axis)) return Failed(MIL_STATUS_OK);
    const MILResult<mil_position> near = GetClosestPointOn(centre);
    if (near.status != MIL_STATUS_OK) return Failed(near.status);
    const mil_vector m = direction_or_zero(near.value - axis.PointOf(near.value));
    const mil_vector reach = 2.0 * second * axis.dir;
    const mil_position out = centre + first * m;
    return NearestEnds(*this, axis, out + reach, out - reach, 0.0, plusPoint, plusRadius, minusPoint, minusRadius);
}

MILResult<bool> MILFace::GetRevolutionEnds(mil_position& plusPoint, double& plusRadius, mil_position& minusPoint,
                                           double& minusRadius) const
{
    using namespace halvory::milmeasures;
    mil_position point;
    mil_vector dir;
    double radius = 0.0, second = 0.0;
    const MILResult<bool> kind = ReadKind(*this, 6, true, false, point, dir, radius, second);
    if (kind.status != MIL_STATUS_OK || !kind.value) return kind;
    Axis axis;
    if (!MakeAxis(point, dir, axis)) return Failed(MIL_STATUS_OK);
    const MILResult<mil_box> box = GetBox();
    if (box.status != MIL_STATUS_OK) return Failed(box.status);
    const double diagonal = distance(box.value.low_corner(), box.value.high_corner());
    const MILResult<mil_position> near = GetClosestPointOn(point);
    if (near.status != MIL_STATUS_OK) return Failed(near.status);
    const mil_position s = axis.PointOf(near.value);
    const mil_vector reach = 2.0 * diagonal * axis.dir;
    return NearestEnds(*this, axis, s + reach, s - reach, kZeroRadius - mil_tiny_tolerance, plusPoint, plusRadius,
                       minusPoint, minusRadius);
}

namespace halvory::milmeasures {

// The grid of the revolution (two lines through the middle of the box) or torus (the whole
// grid) radius range.
MILResult<bool> SampledRadiusRange(const MILFace& face, int kind, bool wholeGrid, int nu, int nv,
                                   mil_position& nearestPoint, double& nearest, mil_position& farthestPoint,
                                   double& farthest)
{
    mil_position root;
    mil_vector dir;
    double radius = 0.0, second = 0.0;
    const MILResult<bool> found = ReadKind(face, kind, kind == 6, false, root, dir, radius, second);
    if (found.status != MIL_STATUS_OK || !found.value) return found;
    Axis axis;
    double box[4];
    if (nu < 2 || nv < 2 || !MakeAxis(root, dir, axis) || !ReadBox(face, box)) return Failed(MIL_STATUS_OK);
    const double du = (box[1] - box[0]) / (nu - 1), dv = (box[3] - box[2]) / (nv - 1);
    const MILSurface surface = face.GetSurface();
    RangeSeeds seeds{nearestPoint, nearest, farthestPoint, farthest};
    const auto sample = [&](double u, double v) {
        mil_position p;
        mil_unit_vector normal;
        const MILResult<bool> at = surface.EvalAtUVParam(u, v, p, normal);
        if (at.status == MIL_STATUS_OK && at.value) seeds.Add(p, axis.DistanceOf(p));
    };
    if (wholeGrid) {
        for (int i = 0; i < nu; ++i)
            for (int k = 0; k < nv; ++k) sample(box[0] + i * du, box[2] + k * dv);
    } else {
        const double midU = (box[0] + box[1]) / 2.0, midV = (box[2] + box[3]) / 2.0;
        for (int i = 0; i < nu; ++i) sample(box[0] + i * du, midV);
        for (int k = 0; k < nv; ++k) sample(midU, box[2] + k * dv);
    }
    return found;
}

}  // namespace halvory::milmeasures

MILResult<bool> MILFace::GetRevolutionRadiusRange(int nu, int nv, mil_position& nearestPoint, double& nearest,
                                                  mil_position& farthestPoint, double& farthest) const
{
    using namespace halvory::milmeasures;
    return SampledRadiusRange(*this, 6, false, nu, nv, nearestPoint, nearest, farthestPoint, farthest);
}

MILResult<bool> MILFace::GetTorusRadiusRange(int nu, int nv, mil_position& nearestPoint, double& nearest,
                                             mil_position& farthestPoint, double& farthest) const
{
    using namespace halvory::milmeasures;
    return SampledRadiusRange(*this, 3, true, nu, nv, nearestPoint, nearest, farthestPoint, farthest);
}

MILResult<bool> MILFace::GetSphereRadiusRange(const mil_vector& direction, mil_position& smallPoint,
                                              double& smallRadius, mil_position& largePoint,
                                              double& largeRadius) const
{
    using namespace halvory::milmeasures;
    mil_position centre;
    mil_vector unused;
    double radius = 0.0, second = 0.0;
    const MILResult<bool> kind = ReadKind(*this, 2, false, false, centre, unused, radius, second);
    if (kind.status != MIL_STATUS_OK || !kind.value) return kind;
    Axis axis;
    double box[4];
    if (!MakeAxis(centre, direction, axis) || !UVBounds(box)) return Failed(MIL_STATUS_OK);
    const mil_vector m = RadialDirection(*this, axis);
    const MILSurface surface = GetSurface();

    // The equator counts when the face reaches it: its point on the surface, inside the face's
    // parameter box widened by the linear tolerance.
    double candidate = 0.0;
    const mil_position equator = centre + radius * m;
    mil_position onSurface = equator;
    double uv[2] = {0.0, 0.0};
    if (surface.ClosestPoint(equator, onSurface) && distance(onSurface, equator) <= mil_linear_tolerance &&
        surface.GetParam(onSurface, uv).value && uv[0] >= box[0] - mil_linear_tolerance &&
        uv[0] <= box[1] + mil_linear_tolerance && uv[1] >= box[2] - mil_linear_tolerance &&
        uv[1] <= box[3] + mil_linear_tolerance)
        candidate = radius;

    mil_position plusAxis, minusAxis;
    double plus = 0.0, minus = 0.0;
    const MILResult<bool> caps = GetSphereCaps(direction, plusAxis, plus, minusAxis, minus);
    if (caps.status != MIL_STATUS_OK || !caps.value) return caps;

    double large = candidate;
    mil_position largeAxis = centre;
    if (plus > large + mil_tiny_tolerance) {
        large = plus;
        largeAxis = plusAxis;
    }
    if (minus > large + mil_tiny_tolerance) {
        large = minus;
        largeAxis = minusAxis;
    }
    double small = plus;
    mil_position smallAxis = plusAxis;
    if (plus > minus + mil_tiny_tolerance) {
        small = minus;
        smallAxis = minusAxis;
    }
    largeRadius = large;
    largePoint = Snapped(surface, largeAxis + large * m);
    smallRadius = small;
    smallPoint = Snapped(surface, smallAxis + small * m);
    return caps;
}

MILResult<bool> MILFace::GetConeRadiusRange(mil_position& largePoint, double& largeRadius, mil_position& smallPoint,
                                            double& smallRadius) const
{
    using namespace halvory::milmeasures;
    mil_position plusAxis, minusAxis;
    double plus = 0.0, minus = 0.0;
    const MILResult<bool> ends = GetConeEnds(plusAxis, plus, minusAxis, minus);
    if (ends.status != MIL_STATUS_OK || !ends.value) return ends;
    mil_position root;
    mil_vector dir;
    double radius = 0.0, second = 0.0;
    ReadKind(*this, 1, false, true, root, dir, radius, second);
    Axis axis;
    MakeAxis(root, dir, axis);
    const mil_vector m = RadialDirection(*this, axis);
    const MILSurface surface = GetSurface();
    const bool minusLarger = minus > plus + mil_tiny_tolerance;
    largeRadius = minusLarger ? minus : plus;
    largePoint = Snapped(surface, (minusLarger ? minusAxis : plusAxis) + largeRadius * m);
    smallRadius = minusLarger ? plus : minus;
    smallPoint = Snapped(surface, (minusLarger ? plusAxis : minusAxis) + smallRadius * m);
    return ends;
}

bool MILFace::GetMaxDistanceFromAxis(const mil_position& root, const mil_vector& direction, double& distance,
                                     double range[2]) const
{
    using namespace halvory::milmeasures;
    if (IsNull()) return false;
    Axis axis;
    double box[4];
    if (!MakeAxis(root, direction, axis) || !ReadBox(*this, box)) return false;
    const MILSurface surface = GetSurface();
    SampleFilter filter;
    filter.axis = &axis;
    const GridRecord coarse = SampleGrid(surface, box, kCoarseSteps, filter, nullptr);
    if (!coarse.any) return false;
    double refineBox[4];
    BoxAround(coarse.placeU, coarse.placeV, box, kCoarseSteps, refineBox);
    double value = kRefineStart, refined = -1.0;
    RefineAxisDistance(surface, refineBox, kCoarseSteps, value, filter, refined);

    // A range of extreme points that could not be found would be stale: no answer instead.
    mil_position plus, minus;
    const mil_vector none;
    if (!FaceExtreme(axis.dir, none, none, plus) || !FaceExtreme(-axis.dir, none, none, minus)) return false;
    distance = value + std::max(coarse.max, refined);
    if (plus.z > minus.z + mil_linear_tolerance) {
        range[0] = minus.z;
        range[1] = plus.z;
    } else {
        range[0] = plus.z;
        range[1] = minus.z;
    }
    return true;
}

bool MILFace::GetMaxDistanceInSlab(const mil_position& root, const mil_vector& direction, const mil_position& a,
                                   const mil_position& b, bool useBoundary, int n, double& distance) const
{
    using namespace halvory::milmeasures;
    double coarseMin = 0.0, coarseMax = 0.0, refinedMax = 0.0, value = 0.0;
    if (!SlabMeasures(*this, root, direction, a, b, useBoundary, n, coarseMin, coarseMax, refinedMax, value))
        return false;
    distance = value + std::max(coarseMax, refinedMax);
    return true;
}

bool MILFace::GetMinDistanceInSlab(const mil_position& root, const mil_vector& direction, const mil_position& a,
                                   const mil_position& b, bool useBoundary, int n, double& distance) const
{
    using namespace halvory::milmeasures;
    double coarseMin = 0.0, coarseMax = 0.0, refinedMax = 0.0, value = 0.0;
    if (!SlabMeasures(*this, root, direction, a, b, useBoundary, n, coarseMin, coarseMax, refinedMax, value))
        return false;
    // A refinement in which no sample counted has no maximum to compare.
    distance = value + (refinedMax < 0.0 ? coarseMin : std::min(coarseMin, refinedMax));
    return true;
}

bool MILFace::GetRadiusProfile(const mil_position& root, const mil_vector& direction, const mil_position& a,
                               const mil_position& b, bool useBoundary, int n, int bins, double* radii,
                               double* positions) const
{
    using namespace halvory::milmeasures;
    if (IsNull() || !radii || !positions || bins <= 1) return false;
    Axis axis;
    if (!MakeAxis(root, direction, axis)) return false;
    n = std::max(n, kCoarseSteps);
    if (n > MIL_MEASURE_MAX_STEPS) return false;
    // A slab of no length has no bins to share out.
    const double length = distance(a, b);
    if (!(length > 0.0) || !std::isfinite(length)) return false;
    double box[4];
    if (!ReadBox(*this, box)) return false;
    std::fill(radii, radii + bins, -1.0);
    std::fill(positions, positions + bins, -1.0);
    double *us = nullptr, *vs = nullptr;
    int count = 0;
    if (useBoundary) FaceBoundaryPolygon(us, vs, count);
    const std::unique_ptr<double[]> ownUs(us), ownVs(vs);
    const SampleFilter filter{&axis, true, a, b, length, us, vs, count};
    const MILSurface surface = GetSurface();
    const double binLength = length / bins;
    const double du = (box[1] - box[0]) / n, dv = (box[3] - box[2]) / n;
    for (int i = 0; i <= n; ++i) {
        const double u = box[0] + i * du;
        for (int k = 0; k <= n; ++k) {
            const double v = box[2] + k * dv;
            if (!filter.InPolygon(u, v)) continue;
            mil_position p;
            mil_unit_vector normal;
            const MILResult<bool> at = surface.EvalAtUVParam(u, v, p, normal);
            if (at.status != MIL_STATUS_OK || !at.value) continue;
            const mil_position onAxis = axis.PointOf(p);
            if (!filter.InSlab(onAxis)) continue;
            const double w = ::distance(onAxis, a);
            const double place = w / binLength;
            if (!(place >= 0.0)) continue;
            const int bin = place >= bins ? bins - 1 : static_cast<int>(place);
            const double r = ::distance(p, onAxis);
            radii[bin] = radii[bin] == -1.0 ? r : std::max(radii[bin], r);
            positions[bin] = w;
        }
    }
    return std::none_of(radii, radii + bins, [](double r) { return r == -1.0; });
}

void MILFace::FaceBoundaryPolygon(double*& us, double*& vs, int& count) const
{
    using namespace halvory::milmeasures;
    us = nullptr;
    vs = nullptr;
    count = 0;
    MILEntityList outer;
    GetOuterAndInnerLoops(&outer, nullptr);
    std::vector<double> pu, pv;
    for (int l = 0; l < outer.GetCount(); ++l) {
        MILEntityList coedges;
        MILLoop(static_cast<ILoop2*>(outer.GetAt(l))).GetCoEdges(coedges);
        for (int c = 0; c < coedges.GetCount(); ++c) {
            const MILCoEdge coedge(static_cast<ICoEdge*>(coedges.GetAt(c)));
            // Parameters run in the co-edge's own direction, so the polygon follows the loop
            // whichever way each edge runs.
            double t0 = 0.0, t1 = 0.0;
            coedge.GetStartEndParamsPos(&t0, &t1, nullptr, nullptr);
            const bool line = coedge.Edge().Curve().CurveType() == 0;
            for (int k = line ? 10 : 1; k <= 10; ++k) {
                mil_par_pos uv;
                coedge.SurfaceParamAt(t0 + k * (t1 - t0) / 10.0, uv);
                pu.push_back(uv.u);
                pv.push_back(uv.v);
            }
        }
        // Each loop closes on the first point of the arrays.
        if (!pu.empty()) {
            pu.push_back(pu.front());
            pv.push_back(pv.front());
        }
    }
    count = static_cast<int>(pu.size());
    if (count <= 1) {
        count = pu.empty() ? 0 : count;
        return;
    }
    us = new double[pu.size() + 1];
    vs = new double[pv.size() + 1];
    std::copy(pu.begin(), pu.end(), us);
    std::copy(pv.begin(), pv.end(), vs);
    us[count] = us[0];
    vs[count] = vs[0];
}

bool MILFace::ConeEnds(mil_position& plusPoint, double& plusRadius, mil_position& minusPoint,
                       double& minusRadius) const
{
    using namespace halvory::milmeasures;
    const MILResult<bool> r = GetConeEnds(plusPoint, plusRadius, minusPoint, minusRadius);
    return r.status == MIL_STATUS_OK && r.value;
}

bool MILFace::SphereCaps(const mil_vector& direction, mil_position& plusPoint, double& plusRadius,
                         mil_position& minusPoint, double& minusRadius) const
{
    using namespace halvory::milmeasures;
    const MILResult<bool> r = GetSphereCaps(direction, plusPoint, plusRadius, minusPoint, minusRadius);
    return r.status == MIL_STATUS_OK && r.value;
}

bool MILFace::TorusEnds(mil_position& plusPoint, double& plusRadius, mil_position& minusPoint,
                        double& minusRadius) const
{
    using namespace halvory::milmeasures;
    const MILResult<bool> r = GetTorusEnds(plusPoint, plusRadius, minusPoint, minusRadius);
    return r.status == MIL_STATUS_OK && r.value;
}

bool MILFace::FaceExtreme(const mil_vector& direction, const mil_vector& second, const mil_vector& third,
                          mil_position& point) const
{
    using namespace halvory::milmeasures;
    const MILResult<bool> r = GetFaceExtreme(direction, second, third, point);
    return r.status == MIL_STATUS_OK && r.value;
}
