#pragma once

// Host surface wrapper: one counted surface pointer, one status-returning method per host
// request. The four analytic-parameter methods answer status 3, unreported and with their
// outputs untouched, for a surface of another kind.

#include <memory>

#include "MIL/CV/MDL/MDLCurve.h"
#include "MIL/MDLEntity.h"
#include "MIL/MDLHandle.h"
#include "MIL/MILResult.h"
#include "MIL/mil_par_box.h"
#include "MIL/mil_vector.h"
#include "platform/host/ISurface.h"

// Derivative triples one evaluation may ask for: the host's answer, with the normal after
// them, must fit the wrapper's buffer of 30 doubles.
constexpr int MDL_SURFACE_MAX_DERIVATIVES = 9;

// A surface's B-spline data as the host packs it: the whole array the host filled, its header
// read and checked against the array's length, and where the knots and the control values lie
// in it (dimension values per control point, v varying fastest).
struct MDLBSurfData {
    int uOrder = 0, vOrder = 0, uCount = 0, vCount = 0, uPeriodic = 0, vPeriodic = 0, dimension = 0;
    int uKnotCount = 0, vKnotCount = 0;
    std::unique_ptr<double[]> values;
    const double* uKnots = nullptr;
    const double* vKnots = nullptr;
    const double* points = nullptr;
};

class MDLSurface : public MDLHandle<ISurface> {
public:
    using MDLHandle::MDLHandle;
    using MDLHandle::operator=;
    MDLSurface() = default;

    MILResult<MDLEntity> GetEntity() const;
    MILResult<MDLSurface> Copy() const;
    MILResult<bool> GetPlaneParams(mil_position& root, mil_unit_vector& normal) const;
    // Cylinders (half-angle 0, the host's axis) and cones (the host's axis negated).
    MILResult<bool> GetConeParams(mil_position& origin, double& radius, double& halfAngle, mil_vector& axis) const;
    MILResult<bool> GetTorusParams(mil_position& centre, double& firstRadius, double& secondRadius,
                                   mil_vector& axis) const;
    MILResult<bool> GetSphereParams(mil_position& centre, double& radius) const;
    // The knot, point and weight arrays are new and belong to the caller (delete[]); weights
    // stays null unless the control points carry one (dimension 4).
    MILResult<bool> GetBSurfParams(int& uOrder, int& vOrder, int& uCount, int& vCount, int& uPeriodic,
                                   int& vPeriodic, int& dimension, int& uKnotCount, double*& uKnots,
                                   int& vKnotCount, double*& vKnots, int& pointCount, mil_position*& points,
                                   double*& weights) const;
    // The same over the parameter box given (u low, u high, v low, v high) instead of the
    // surface's own range.
    MILResult<bool> GetBSurfParamsInBox(const double box[4], int& uOrder, int& vOrder, int& uCount, int& vCount,
                                        int& uPeriodic, int& vPeriodic, int& dimension, int& uKnotCount,
                                        double*& uKnots, int& vKnotCount, double*& vKnots, int& pointCount,
                                        mil_position*& points, double*& weights) const;
    // The same data over the box as the host packs it, without copying it into separate
    // arrays: a terrain's surface is hundreds of thousands of values. data is left empty on
    // failure.
    MILResult<bool> GetBSurfDataInBox(const double box[4], MDLBSurfData& data) const;
    // derivatives (may be null) receives (nu + 1)(nv + 1) vectors in the host's order, entry 0
    // the point. More than MDL_SURFACE_MAX_DERIVATIVES of them, or a negative order, is refused
    // with status 1 before the host is asked.
    MILResult<bool> Evaluate(double u, double v, int nu, int nv, mil_position& point, mil_vector* derivatives,
                             mil_unit_vector* normal) const;
    MILResult<bool> EvalAtUVParam(double u, double v, mil_position& point, mil_unit_vector& normal) const;
    MILResult<bool> EvalAtUVParam(double u, double v, mil_vector& uDerivative, mil_vector& vDerivative,
                                  mil_position& point, mil_unit_vector& normal) const;
    MILResult<bool> EvalUDerivative(double u, double v, mil_vector& uDerivative, mil_position& point,
                                    mil_unit_vector& normal) const;
    MILResult<bool> EvalVDerivative(double u, double v, mil_vector& vDerivative, mil_position& point,
                                    mil_unit_vector& normal) const;
    MILResult<bool> EvalAtPos(const mil_position& point, mil_unit_vector& firstDirection, double& firstCurvature,
                              mil_unit_vector& secondDirection, double& secondCurvature,
                              mil_unit_vector& normal) const;
    MILResult<bool> EvalCurvaturesAtUV(double u, double v, mil_unit_vector& firstDirection, double& firstCurvature,
                                       mil_unit_vector& secondDirection, double& secondCurvature,
                                       mil_unit_vector& normal) const;
    MILResult<bool> GetParam(const mil_position& point, double uv[2]) const;
    MILResult<bool> GetUVRange(mil_par_box& range) const;
    // Curvatures at the middle of the parameter range; both -1.0 on every failure.
    MILResult<bool> GetCurvatures(double& first, double& second) const;
    // Kinds: 0 plane, 1 cylinder or cone, 2 sphere, 3 torus, 4 other, 5 extrusion, 6 revolution.
    MILResult<bool> GetType(int& kind) const;
    // The iso-parameter curve in direction 0 (u fixed) or 1 (v fixed); always false, unreported.
    MILResult<bool> GetParamCurve(int direction, double parameter, MDLCurve& curve) const;
    MILResult<bool> GetClosestPoint(const mil_position& point, mil_position& closest) const;
    // The host has no degeneracy test for surfaces: always false with status 0, without asking.
    MILResult<bool> IsDegenerate() const;
};
