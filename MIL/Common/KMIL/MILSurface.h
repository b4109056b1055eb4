#pragma once

// Modeller-independent surface: the host surface wrapper's forwarders, the layer's surface
// kinds, the normal curvature in a direction and the copying of surface derivatives.

#include "MIL/CV/MDL/MDLSurface.h"
#include "MIL/Common/KMIL/MILCurve.h"
#include "MIL/Common/KMIL/MILHandle.h"

// Derivative triples MILSurface::Evaluate receives into its own buffer; (nu + 1)(nv + 1) must
// not exceed it.
constexpr int MIL_SURFACE_EVALUATE_TRIPLES = 30;

// The layer's surface kinds from the face kinds: 0 plane, 1 cylinder or cone, 2 sphere,
// 3 torus, 4 free-form, extrusion or revolution, 5 a kind that could not be read.
int MILSurfaceKind(int faceKind);

class MILSurface : public MILHandle<MDLSurface> {
public:
    using MILHandle::MILHandle;
    using MILHandle::operator=;
    MILSurface() = default;

    // Record forwarders.
    MILResult<MDLEntity> GetEntity() const;
    MILResult<bool> GetPlaneParams(mil_position& root, mil_unit_vector& normal) const;
    MILResult<bool> GetConeParams(mil_position& root, double& radius, double& halfAngle, mil_vector& axis) const;
    MILResult<bool> GetTorusParams(mil_position& centre, double& firstRadius, double& secondRadius,
                                   mil_vector& axis) const;
    MILResult<bool> GetSphereParams(mil_position& centre, double& radius) const;
    MILResult<bool> GetBSurfParams(int& uOrder, int& vOrder, int& uCount, int& vCount, int& uPeriodic,
                                   int& vPeriodic, int& dimension, int& uKnotCount, double*& uKnots,
                                   int& vKnotCount, double*& vKnots, int& pointCount, mil_position*& points,
                                   double*& weights) const;
    MILResult<bool> Evaluate(double u, double v, int nu, int nv, mil_position& point, mil_vector* derivatives,
                             mil_unit_vector* normal) const;
    MILResult<bool> EvalAtUVParam(double u, double v, mil_position& point, mil_unit_vector& normal) const;
    MILResult<bool> EvalAtUVParamDerivs(double u, double v, mil_vector& uDerivative, mil_vector& vDerivative,
                                        mil_position& point, mil_unit_vector& normal) const;
    MILResult<bool> GetParam(const mil_position& point, double uv[2]) const;
    MILResult<bool> EvalAtPos(const mil_position& point, mil_unit_vector& firstDirection, double& firstCurvature,
                              mil_unit_vector& secondDirection, double& secondCurvature,
                              mil_unit_vector& normal) const;
    MILResult<bool> EvalCurvaturesAtUV(double u, double v, mil_unit_vector& firstDirection, double& firstCurvature,
                                       mil_unit_vector& secondDirection, double& secondCurvature,
                                       mil_unit_vector& normal) const;
    MILResult<bool> GetUVRange(mil_par_box& range) const;
    // The face kind codes 0 to 6, not mapped.
    MILResult<bool> GetType(int& kind) const;
    MILResult<bool> GetClosestPoint(const mil_position& point, mil_position& nearest) const;

    // Handle forwarders.
    MILSurface Copy() const;
    // The curve at a constant parameter: direction 0 fixes u, 1 fixes v.
    MILCurve IsoCurve(int direction, double parameter) const;
    MDLEntity Entity() const;
    // A new handle on the host surface.
    MDLSurface GetMDLSurface() const;

    // Value forwarders.
    // GetType mapped by MILSurfaceKind; 5 on failure.
    int SurfaceType() const;
    bool IsOtherKind() const;
    bool ClosestPoint(const mil_position& point, mil_position& nearest) const;
    // Point and unit normal at (uv[0], uv[1]); the outputs are untouched on failure.
    bool EvalPointNormal(const double uv[2], mil_position& point, mil_unit_vector& normal) const;
    bool EvalAtUVParamUnitDerivs(double u, double v, mil_position& point, mil_unit_vector& uDirection,
                                 mil_unit_vector& vDirection, mil_unit_vector& normal) const;
    bool UDirectionAt(double u, double v, mil_position& point, mil_unit_vector& direction,
                      mil_unit_vector& normal) const;
    bool VDirectionAt(double u, double v, mil_position& point, mil_unit_vector& direction,
                      mil_unit_vector& normal) const;

    // The unit normal at the surface parameters of the point.
    MILResult<bool> NormalAtPoint(const mil_position& point, mil_unit_vector& normal) const;
    // The root of a plane; the origin with the failure's status otherwise (3 for another kind).
    MILResult<mil_position> GetPlaneRoot() const;
    // b² k2 + a² k1 with a = t · d2, b = t · d1 of the host's principal directions d1, d2 and
    // curvatures k1, k2 at the point: each direction's component weighted with the other
    // direction's curvature.
    MILResult<double> NormalCurvature(const mil_position& point, const mil_unit_vector& t) const;
    // Evaluates into a buffer of MIL_SURFACE_EVALUATE_TRIPLES triples and copies the first
    // (nu + 1)(nv + 1) of them (three doubles each, the point first) into derivatives when it
    // is given. A refused evaluation copies nothing.
    bool Evaluate(double u, double v, int nu, int nv, mil_position& point, double* derivatives,
                  mil_unit_vector& normal) const;
};
