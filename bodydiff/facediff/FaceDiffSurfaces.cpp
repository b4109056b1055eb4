// Whether the two faces of a pair lie on the same surface, one test per surface kind.

#include <cmath>
#include <memory>

#include "MIL/Common/KMIL/MILSurface.h"
#include "MIL/MILConstructions.h"
#include "bodydiff/BDiffSurfParams.h"
#include "bodydiff/facediff/FaceDiff.h"
#include "bodydiff/facediff/FaceDiffShared.h"

namespace {

// The analytic values of one face: root (plane root, axis root, centre), axis (plane normal,
// axis), radius (radius, major radius) and second (half-angle, minor radius).
struct SurfaceValues {
    mil_position root;
    mil_vector axis;
    double radius = 0.0;
    double second = 0.0;
};

// From the engine's record when there is one, else from the face: a surface the host does not
// describe analytically is read as recognised on the face, any other from the surface itself.
// A failed query leaves zeros.
// The sense to apply to a plane's normal. The normal of a plane recognised on a free-form face
// already follows the face's sense (MILFace::GetPlane turns it), so it counts as forward;
// applying the sense again would turn a reversed face's normal back.
bool PlaneSense(const MILFace& face)
{
    if (face.Surface().SurfaceType() == 4) return true;
    return face.GetSense().value;
}

SurfaceValues ValuesOf(const MILFace& face, const BDiffSurfParams* params, int kind)
{
    SurfaceValues v;
    if (params) {
        if (const auto* p = dynamic_cast<const BDiffPlaneParams*>(params); p && kind == 0) {
            v.root = p->root;
            v.axis = p->normal;
            return v;
        }
        if (const auto* c = dynamic_cast<const BDiffConeParams*>(params); c && kind == 1) {
            v.root = c->root;
            v.axis = c->axis;
            v.radius = c->radius;
            v.second = c->halfAngle;
            return v;
        }
        if (const auto* s = dynamic_cast<const BDiffSphParams*>(params); s && kind == 2) {
            v.root = s->centre;
            v.radius = s->radius;
            return v;
        }
        if (const auto* t = dynamic_cast<const BDiffTorParams*>(params); t && kind == 3) {
            v.root = t->centre;
            v.axis = t->axis;
            v.radius = t->firstRadius;
            v.second = t->secondRadius;
            return v;
        }
    }
    const MILSurface surface = face.Surface();
    const bool onFace = surface.SurfaceType() == 4;
    mil_unit_vector normal;
    switch (kind) {
    case 0:
        if (onFace)
            face.GetPlane(v.root, normal);
        else
            surface.GetPlaneParams(v.root, normal);
        v.axis = normal;
        break;
    case 1:
        if (onFace)
            face.GetConeParams(v.root, v.radius, v.second, v.axis);
        else
            surface.GetConeParams(v.root, v.radius, v.second, v.axis);
        break;
    case 2:
        if (onFace)
            face.GetSphereParams(v.root, v.radius);
        else
            surface.GetSphereParams(v.root, v.radius);
        break;
    case 3:
        if (onFace)
            face.GetTorusParams(v.root, v.radius, v.second, v.axis);
        else
            surface.GetTorusParams(v.root, v.radius, v.second, v.axis);
        break;
    default:
        break;
    }
    return v;
}

// The centre point of a face's parameter box and the surface normal there; false when either
// cannot be had.
bool CentrePointAndNormal(const MILFace& face, mil_position& point, mil_unit_vector& normal)
{
    double u = 0.0, v = 0.0;
    return face.EvalAtUVCentre(u, v, point, normal);
}

// The orientation rule shared by the three curved kinds: the indicators of both faces and their
// senses agree.
bool IndicatorsAgree(const MILFace& face1, const MILFace& face2, bool x1, bool x2)
{
    const bool sameSense = face1.GetSense().value == face2.GetSense().value;
    return (x1 != x2) != sameSense;
}

}  // namespace

bool FaceDiff::SurfacesMatch(bool sameOrientation)
{
    switch (kind) {
    case 0: return PlanesMatch(sameOrientation);
    case 1: return ConesMatch(sameOrientation);
    case 2: return SpheresMatch(sameOrientation);
    case 3: return ToriMatch(sameOrientation);
    case 4: return OtherSurfacesMatch(sameOrientation);
    default: return false;
    }
}

bool FaceDiff::PlanesMatch(bool sameOrientation)
{
    const SurfaceValues a = ValuesOf(face1, params1, 0);
    const SurfaceValues b = ValuesOf(face2, params2, 0);
    double theta = 0.0;
    if (!angle_between(a.axis, b.axis, theta)) return false;
    const double t = FdAngularTolerance();
    const bool along = FdWithin(theta, 0.0, t);
    if (!along && !FdWithin(theta, mil_pi, t)) return false;
    // Parallel planes apart from each other are different surfaces.
    const double offset = dot(b.root - a.root, normalise(a.axis));
    if (!FdWithin(offset, 0.0, FdLinearTolerance())) return false;
    if (!sameOrientation) return true;
    const bool s1 = PlaneSense(face1);
    const bool s2 = PlaneSense(face2);
    return along ? s1 == s2 : s1 != s2;
}

bool FaceDiff::ConesMatch(bool sameOrientation)
{
    const SurfaceValues a = ValuesOf(face1, params1, 1);
    const SurfaceValues b = ValuesOf(face2, params2, 1);
    if (!LinesCoincide(a.root, a.axis, b.root, b.axis, mil_linear_tolerance)) return false;
    const double t = FdAngularTolerance();
    if (!FdWithin(a.second, b.second, t)) return false;
    if (FdWithin(a.second, 0.0, t) && !FdWithin(a.radius, b.radius, FdLinearTolerance())) return false;
    return ConeOrientationAgrees(sameOrientation);
}

bool FaceDiff::SpheresMatch(bool sameOrientation)
{
    const SurfaceValues a = ValuesOf(face1, params1, 2);
    const SurfaceValues b = ValuesOf(face2, params2, 2);
    if (!FdNear(a.root, b.root)) return false;
    if (!FdWithin(a.radius, b.radius, FdLinearTolerance())) return false;
    return SphereOrientationAgrees(sameOrientation);
}

bool FaceDiff::ToriMatch(bool sameOrientation)
{
    const SurfaceValues a = ValuesOf(face1, params1, 3);
    const SurfaceValues b = ValuesOf(face2, params2, 3);
    if (!LinesCoincide(a.root, a.axis, b.root, b.axis, mil_linear_tolerance)) return false;
    const double l = FdLinearTolerance();
    if (!FdWithin(a.second, b.second, l) || !FdWithin(a.radius, b.radius, l)) return false;
    if (!TorusOrientationAgrees(sameOrientation)) return false;
    return same_point(a.root, b.root);
}

bool FaceDiff::ConeOrientationAgrees(bool sameOrientation)
{
    if (!sameOrientation) return true;
    const auto* a = dynamic_cast<const BDiffConeParams*>(params1);
    const auto* b = dynamic_cast<const BDiffConeParams*>(params2);
    if (!a || !b) return false;
    // Whether the surface normal points towards the axis.
    auto towardsAxis = [](const MILFace& face, const BDiffConeParams& p, bool& x) {
        mil_position point;
        mil_unit_vector normal;
        if (!CentrePointAndNormal(face, point, normal)) return false;
        mil_vector axis = p.axis;
        const mil_position foot = project_to_line(point, p.root, axis);
        // The way to the axis is a direction at any radius: a cylinder of 0.1 mm lies within
        // the linear tolerance of its axis, where comparing the vector itself with the null
        // vector would find no way at all.
        const mil_vector towards = normalise(foot - point);
        double angle = 0.0;
        if (!angle_between(towards, normal, angle)) return false;
        x = angle < mil_pi / 2.0 + mil_linear_tolerance;
        return true;
    };
    bool x1 = false, x2 = false;
    if (!towardsAxis(face1, *a, x1) || !towardsAxis(face2, *b, x2)) return false;
    return IndicatorsAgree(face1, face2, x1, x2);
}

bool FaceDiff::SphereOrientationAgrees(bool sameOrientation)
{
    if (!sameOrientation) return true;
    const auto* a = dynamic_cast<const BDiffSphParams*>(params1);
    const auto* b = dynamic_cast<const BDiffSphParams*>(params2);
    if (!a || !b) return false;
    // Whether the surface normal does not point away from the centre.
    auto inwards = [](const MILFace& face, const BDiffSphParams& p, bool& x) {
        mil_position point;
        mil_unit_vector normal;
        if (!CentrePointAndNormal(face, point, normal)) return false;
        x = dot_clamped(normalise(point - p.centre), normal) < mil_linear_tolerance;
        return true;
    };
    bool x1 = false, x2 = false;
    if (!inwards(face1, *a, x1) || !inwards(face2, *b, x2)) return false;
    return IndicatorsAgree(face1, face2, x1, x2);
}

bool FaceDiff::TorusOrientationAgrees(bool sameOrientation)
{
    if (!sameOrientation) return true;
    const auto* a = dynamic_cast<const BDiffTorParams*>(params1);
    const auto* b = dynamic_cast<const BDiffTorParams*>(params2);
    if (!a || !b) return false;
    // Whether stepping against the normal by the minor radius reaches the tube's centre circle.
    auto outwards = [](const MILFace& face, const BDiffTorParams& p, bool& x) {
        mil_position point;
        mil_unit_vector normal;
        if (!CentrePointAndNormal(face, point, normal)) return false;
        const mil_position q = point - p.secondRadius * normal;
        x = FdWithin(len(q - p.centre), p.firstRadius, FdLinearTolerance());
        return true;
    };
    bool x1 = false, x2 = false;
    if (!outwards(face1, *a, x1) || !outwards(face2, *b, x2)) return false;
    return IndicatorsAgree(face1, face2, x1, x2);
}

bool FaceDiff::OtherSurfacesMatch(bool sameOrientation)
{
    if (SplineDataEqual()) return true;
    MILFace p, q;
    SampledFaces(p, q);
    double uv[4] = {0.0, 0.0, 0.0, 0.0};
    p.UVBounds(uv);
    const MILSurface ps = p.Surface();
    const MILSurface qs = q.Surface();
    const double t = 10.0 * FdAngularTolerance();
    bool match = true;
    const int samples = FdSampleParameterBox(uv, [&](double u, double v) {
        const double at[2] = {u, v};
        mil_position x;
        mil_unit_vector unused;
        if (!ps.EvalPointNormal(at, x, unused)) return match = false;
        mil_position y;
        qs.ClosestPoint(x, y);
        if (!FdNear(x, y)) {
            y = q.GetClosestPointOn(x).value;
            if (!FdNear(x, y)) return match = false;
        }
        double theta = 0.0;
        if (!angle_between(p.GetNormalAt(x).value, q.GetNormalAt(y).value, theta)) return match = false;
        if (sameOrientation ? !FdWithin(theta, 0.0, t) : !FdNearZeroOrPi(theta, t)) return match = false;
        return true;
    });
    if (!match) return false;
    // A face that gave no sample has shown nothing in common with the other.
    return samples > 0;
}

bool FaceDiff::SplineDataEqual() const
{
    struct SplineData {
        int uOrder = 0, vOrder = 0, uCount = 0, vCount = 0, uPeriodic = 0, vPeriodic = 0, dimension = 0;
        int uKnotCount = 0, vKnotCount = 0, pointCount = 0;
        double* uKnots = nullptr;
        double* vKnots = nullptr;
        mil_position* points = nullptr;
        double* weights = nullptr;
        ~SplineData()
        {
            delete[] uKnots;
            delete[] vKnots;
            delete[] points;
            delete[] weights;
        }
        bool Read(const MILFace& face)
        {
            const MILSurface s = face.Surface();
            if (s.IsNull()) return false;
            const MILResult<bool> r = s.GetBSurfParams(uOrder, vOrder, uCount, vCount, uPeriodic, vPeriodic, dimension,
                                                       uKnotCount, uKnots, vKnotCount, vKnots, pointCount, points,
                                                       weights);
            return r.status == MIL_STATUS_OK && r.value;
        }
    };
    SplineData a, b;
    if (!a.Read(face1) || !b.Read(face2)) return false;
    if (a.uOrder != b.uOrder || a.vOrder != b.vOrder || a.uCount != b.uCount || a.vCount != b.vCount ||
        a.uPeriodic != b.uPeriodic || a.vPeriodic != b.vPeriodic || a.dimension != b.dimension ||
        a.uKnotCount != b.uKnotCount || a.vKnotCount != b.vKnotCount || a.pointCount != b.pointCount)
        return false;
    auto knotsClose = [](const double* x, const double* y, int n) {
        for (int i = 0; i < n; ++i)
            if (!(std::fabs(x[i] - y[i]) <= mil_linear_tolerance)) return false;
        return true;
    };
    if (a.uKnotCount > 0 && (!a.uKnots || !b.uKnots)) return false;
    if (a.vKnotCount > 0 && (!a.vKnots || !b.vKnots)) return false;
    if (!knotsClose(a.uKnots, b.uKnots, a.uKnotCount) || !knotsClose(a.vKnots, b.vKnots, a.vKnotCount)) return false;
    if (a.pointCount > 0 && (!a.points || !b.points)) return false;
    for (int i = 0; i < a.pointCount; ++i)
        if (!FdNear(a.points[i], b.points[i])) return false;
    if (a.dimension == 4) {
        if (a.pointCount > 0 && (!a.weights || !b.weights)) return false;
        if (!knotsClose(a.weights, b.weights, a.pointCount)) return false;
    }
    return true;
}
