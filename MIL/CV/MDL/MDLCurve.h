#pragma once

// Host curve wrapper: one counted curve pointer, one status-returning method per host request.

#include "MIL/MDLEntity.h"
#include "MIL/MDLHandle.h"
#include "MIL/MILResult.h"
#include "MIL/mil_transform.h"
#include "MIL/mil_vector.h"
#include "platform/host/ICurve.h"

class MDLCurve : public MDLHandle<ICurve> {
public:
    using MDLHandle::MDLHandle;
    using MDLHandle::operator=;
    MDLCurve() = default;

    MILResult<MDLEntity> GetEntity() const;
    // The direction as the host gives it, not normalised.
    MILResult<bool> GetLineParams(mil_position& root, mil_vector& direction) const;
    MILResult<bool> GetCircleParams(mil_position& centre, mil_vector& axis, double& radius) const;
    MILResult<bool> GetEllipseParams(mil_position& centre, double& firstRadius, mil_vector& firstAxis,
                                     double& secondRadius, mil_vector& secondAxis) const;
    // header {dimension, order, control points, periodic flag}; knots (order + control points
    // values); control values (dimension x control points, point after point). The three new
    // arrays belong to the caller (delete[]); all stay null on failure.
    MILResult<bool> GetBCurveParams(int*& header, double*& knots, double*& controls) const;
    // Length between two curve parameters, as the host measures it.
    MILResult<double> GetLength(double start, double end) const;
    // Kinds: 0 line, 1 circle, 2 ellipse, 3, 4 B-spline, 5, 6, 7 trimmed of unknown shape, 8 other.
    MILResult<bool> GetType(int& kind) const;
    MILResult<bool> GetTrimmedBaseType(int& kind) const;
    MILResult<MDLCurve> Copy() const;
    MILResult<MDLCurve> Reverse() const;
    // derivatives (may be null) receives n + 1 vectors, entry 0 the point; the host gives no
    // derivative above the first, so entries past 1 are left alone. tangent may be null.
    MILResult<bool> Evaluate(double t, int n, mil_position& point, mil_vector* derivatives,
                             mil_unit_vector* tangent) const;
    // The tangent is the host's first derivative as given, not normalised.
    MILResult<bool> Evaluate(double t, mil_position& point, mil_unit_vector& tangent) const;
    MILResult<bool> GetClosestPoint(const mil_position& point, mil_position& closest, double* param) const;
    MILResult<bool> GetClosestParam(const mil_position& point, double* param) const;
    MILResult<bool> GetEndParams(double& start, double& end, bool& firstFlag, bool& secondFlag) const;
    // A copy between the points at a and b; a null curve (status 0) when the host makes none.
    MILResult<MDLCurve> Trim(double a, double b) const;
    // Moves the curve in place (a null transform is the identity). False, unreported, when the
    // curve takes no transform data or refuses the move.
    MILResult<bool> Transform(const mil_transform* transform) const;
};
