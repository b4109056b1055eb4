/*
 * Answers questions about a surface by handing them to the object behind Mdl(), and adds small
 * conveniences on top. The forwarding methods return the MILResult as it comes, so status tells
 * whether the call worked and value carries its answer. The helpers that return a plain bool, kind
 * or object drop the status, and several normalise directions before handing them out. Kinds pass
 * through one folding function, so that callers of SurfaceType see a smaller set than GetType
 * reports.
 */
#include "MIL/Common/KMIL/MILSurface.h"

#include <algorithm>

// Folds a raw kind into the layer's set: 0 to 4 stay, 5 and 6 join 4, and anything else, negatives
// and the initial 7 included, becomes 5. Apply it once only: 7 gives 5, but folding that 5 again
// gives 4, which would turn an unknown surface into one of the other kind.
int MILSurfaceKind(int faceKind)
{
    if (faceKind >= 0 && faceKind <= 4) return faceKind;
    if (faceKind == 5 || faceKind == 6) return 4;
    return 5;
}

MILResult<MDLEntity> MILSurface::GetEntity() const { return Mdl().GetEntity(); }

MILResult<bool> MILSurface::GetPlaneParams(mil_position& root, mil_unit_vector& normal) const
{
    return Mdl().GetPlaneParams(root, normal);
}

MILResult<bool> MILSurface::GetConeParams(mil_position& root, double& radius, double& halfAngle,
                                          mil_vector& axis) const
{
    return Mdl().GetConeParams(root, radius, halfAngle, axis);
}

MILResult<bool> MILSurface::GetTorusParams(mil_position& centre, double& firstRadius, double& secondRadius,
                                           mil_vector& axis) const
{
    return Mdl().GetTorusParams(centre, firstRadius, secondRadius, axis);
}

MILResult<bool> MILSurface::GetSphereParams(mil_position& centre, double& radius) const
{
    return Mdl().GetSphereParams(centre, radius);
}

MILResult<bool> MILSurface::GetBSurfParams(int& uOrder, int& vOrder, int& uCount, int& vCount, int& uPeriodic,
                                           int& vPeriodic, int& dimension, int& uKnotCount, double*& uKnots,
                                           int& vKnotCount, double*& vKnots, int& pointCount,
                                           mil_position*& points, double*& weights) const
{
    return Mdl().GetBSurfParams(uOrder, vOrder, uCount, vCount, uPeriodic, vPeriodic, dimension, uKnotCount, uKnots,
                                vKnotCount, vKnots, pointCount, points, weights);
}

MILResult<bool> MILSurface::Evaluate(double u, double v, int nu, int nv, mil_position& point,
                                     mil_vector* derivatives, mil_unit_vector* normal) const
{
    return Mdl().Evaluate(u, v, nu, nv, point, derivatives, normal);
}

MILResult<bool> MILSurface::EvalAtUVParam(double u, double v, mil_position& point, mil_unit_vector& normal) const
{
    return Mdl().EvalAtUVParam(u, v, point, normal);
}

MILResult<bool> MILSurface::EvalAtUVParamDerivs(double u, double v, mil_vector& uDerivative,
                                                mil_vector& vDerivative, mil_position& point,
                                                mil_unit_vector& normal) const
{
    return Mdl().EvalAtUVParam(u, v, uDerivative, vDerivative, point, normal);
}

MILResult<bool> MILSurface::GetParam(const mil_position& point, double uv[2]) const
{
    return Mdl().GetParam(point, uv);
}

MILResult<bool> MILSurface::EvalAtPos(const mil_position& point, mil_unit_vector& firstDirection,
                                      double& firstCurvature, mil_unit_vector& secondDirection,
                                      double& secondCurvature, mil_unit_vector& normal) const
{
    return Mdl().EvalAtPos(point, firstDirection, firstCurvature, secondDirection, secondCurvature, normal);
}

MILResult<bool> MILSurface::EvalCurvaturesAtUV(double u, double v, mil_unit_vector& firstDirection,
                                               double& firstCurvature, mil_unit_vector& secondDirection,
                                               double& secondCurvature, mil_unit_vector& normal) const
{
    return Mdl().EvalCurvaturesAtUV(u, v, firstDirection, firstCurvature, secondDirection, secondCurvature, normal);
}

MILResult<bool> MILSurface::GetUVRange(mil_par_box& range) const { return Mdl().GetUVRange(range); }
MILResult<bool> MILSurface::GetType(int& kind) const { return Mdl().GetType(kind); }

MILResult<bool> MILSurface::GetClosestPoint(const mil_position& point, mil_position& nearest) const
{
    return Mdl().GetClosestPoint(point, nearest);
}

MILSurface MILSurface::Copy() const { return MILSurface(Mdl().Copy().value); }

// The status of the curve request is not passed on, so a caller has only the returned curve to go
// by.
MILCurve MILSurface::IsoCurve(int direction, double parameter) const
{
    MDLCurve curve;
    Mdl().GetParamCurve(direction, parameter, curve);
    return MILCurve(curve);
}

MDLEntity MILSurface::Entity() const { return GetEntity().value; }
MDLSurface MILSurface::GetMDLSurface() const { return Mdl(); }

// A failed read answers 5, the same as an unknown kind, so 5 must not be taken for the raw kind 5,
// which is folded to 4 here.
int MILSurface::SurfaceType() const
{
    int kind = 7;
    if (GetType(kind).status != MIL_STATUS_OK) return 5;
    return MILSurfaceKind(kind);
}

// True also for raw kinds 5 and 6, since SurfaceType folds them into 4; a surface whose kind
// cannot be read answers false.
bool MILSurface::IsOtherKind() const { return SurfaceType() == 4; }

// The bool is the result's value; a caller that needs the status has to use GetClosestPoint.
bool MILSurface::ClosestPoint(const mil_position& point, mil_position& nearest) const
{
    return GetClosestPoint(point, nearest).value;
}

// Evaluates with derivative orders 0 and 0, so only the point and normal are asked for. The
// answers go through locals, which leaves the caller's point and normal untouched on failure; the
// normal is brought to unit length on the way out.
bool MILSurface::EvalPointNormal(const double uv[2], mil_position& point, mil_unit_vector& normal) const
{
    mil_position p;
    mil_unit_vector n;
    if (!Evaluate(uv[0], uv[1], 0, 0, p, nullptr, &n).value) return false;
    point = p;
    normal = normalise(n);
    return true;
}

// The derivatives lose their length here, so the directions say nothing of how fast the surface
// moves with u or v. On failure both directions stay as they were, but point and normal were
// handed to the evaluation directly and should not be relied on.
bool MILSurface::EvalAtUVParamUnitDerivs(double u, double v, mil_position& point, mil_unit_vector& uDirection,
                                         mil_unit_vector& vDirection, mil_unit_vector& normal) const
{
    mil_vector du, dv;
    if (!EvalAtUVParamDerivs(u, v, du, dv, point, normal).value) return false;
    uDirection = normalise(du);
    vDirection = normalise(dv);
    return true;
}

// Asks for the u derivative alone, for callers that have no use for v. direction is written only
// on success.
bool MILSurface::UDirectionAt(double u, double v, mil_position& point, mil_unit_vector& direction,
                              mil_unit_vector& normal) const
{
    mil_vector du;
    if (!Mdl().EvalUDerivative(u, v, du, point, normal).value) return false;
    direction = normalise(du);
    return true;
}

// Counterpart of UDirectionAt for v, with the same rule for direction.
bool MILSurface::VDirectionAt(double u, double v, mil_position& point, mil_unit_vector& direction,
                              mil_unit_vector& normal) const
{
    mil_vector dv;
    if (!Mdl().EvalVDerivative(u, v, dv, point, normal).value) return false;
    direction = normalise(dv);
    return true;
}

// Goes by way of parameter space: the point is turned into u and v, and the normal is evaluated
// there. The point that the evaluation gives back is not compared with the one passed in.
MILResult<bool> MILSurface::NormalAtPoint(const mil_position& point, mil_unit_vector& normal) const
{
    double uv[2] = {0.0, 0.0};
    GetParam(point, uv);
    mil_position discarded;
    return EvalAtUVParam(uv[0], uv[1], discarded, normal);
}

MILResult<mil_position> MILSurface::GetPlaneRoot() const
{
    MILResult<mil_position> result;
    mil_position root;
    mil_unit_vector normal;
    const MILResult<bool> plane = GetPlaneParams(root, normal);
    result.status = plane.status;
    // The root is filled in only on success, so check status before using value: otherwise it is
    // still the default position.
    if (plane.status == MIL_STATUS_OK) result.value = root;
    return result;
}

MILResult<double> MILSurface::NormalCurvature(const mil_position& point, const mil_unit_vector& t) const
{
    MILResult<double> result;
    mil_unit_vector d1, d2, normal;
    double k1 = 0.0, k2 = 0.0;
    const MILResult<bool> at = EvalAtPos(point, d1, k1, d2, k2, normal);
    if (at.status != MIL_STATUS_OK) {
        result.status = at.status;
        return result;
    }
    const double a = dot_clamped(t, d2);
    const double b = dot_clamped(t, d1);
    result.value = b * k2 * b + a * k1 * a;
    return result;
}

// Flattens the derivative vectors of the other overload into plain doubles, x, y, z for each. A
// null derivatives skips the copy. The status decides whether anything is copied, while the bool
// returned is the result's value.
bool MILSurface::Evaluate(double u, double v, int nu, int nv, mil_position& point, double* derivatives,
                          mil_unit_vector& normal) const
{
    mil_vector buffer[MIL_SURFACE_EVALUATE_TRIPLES];
    const MILResult<bool> evaluated = Evaluate(u, v, nu, nv, point, buffer, &normal);
    // A refused evaluation never filled the buffer: nothing of it goes to the caller.
    if (evaluated.status != MIL_STATUS_OK) return evaluated.value;
    if (derivatives) {
        // Orders nu and nv give (nu + 1) * (nv + 1) vectors: 1 and 1 make 4 vectors, so the
        // caller's array needs 12 doubles, and 2 and 2 make 9, or 27 doubles. The cap keeps the
        // copy inside the fixed buffer, so vectors beyond its size are not delivered.
        const int count = std::min((nu + 1) * (nv + 1), MIL_SURFACE_EVALUATE_TRIPLES);
        for (int i = 0; i < count; ++i) {
            derivatives[3 * i] = buffer[i].x;
            derivatives[3 * i + 1] = buffer[i].y;
            derivatives[3 * i + 2] = buffer[i].z;
        }
    }
    return evaluated.value;
}
