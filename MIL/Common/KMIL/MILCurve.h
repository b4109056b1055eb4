#pragma once

// Modeller-independent curve: the host curve wrapper's forwarders, the layer's curve kinds and
// the few members that compute something of their own (point-on-curve test, parameter range,
// wire body of a segment).

#include "MIL/CV/MDL/MDLCurve.h"
#include "MIL/Common/KMIL/MILHandle.h"
#include "MIL/mil_interval.h"

class MILBody;

// The layer's curve kinds: the host wrapper's codes 0 to 7 as they are (0 line, 1 circle,
// 2 ellipse), any other code 8.
int MILCurveKind(int hostKind);

class MILCurve : public MILHandle<MDLCurve> {
public:
    using MILHandle::MILHandle;
    using MILHandle::operator=;
    MILCurve() = default;

    // Record forwarders.
    MILResult<MDLEntity> GetEntity() const;
    MILResult<bool> GetLineParams(mil_position& root, mil_vector& direction) const;
    MILResult<bool> GetCircleParams(mil_position& centre, mil_vector& axis, double& radius) const;
    MILResult<bool> GetEllipseParams(mil_position& centre, double& majorRadius, mil_vector& majorAxis,
                                     double& minorRadius, mil_vector& minorAxis) const;
    MILResult<bool> GetBCurveParams(int*& header, double*& knots, double*& controls) const;
    MILResult<bool> Evaluate(double t, int n, mil_position& point, mil_vector* derivatives,
                             mil_unit_vector* tangent) const;
    MILResult<bool> Evaluate(double t, mil_position& point, mil_unit_vector& tangent) const;
    MILResult<double> GetLength(double start, double end) const;
    // The host wrapper's codes, not mapped.
    MILResult<bool> GetType(int& kind) const;
    MILResult<bool> GetTrimmedBaseType(int& kind) const;
    // All four outputs are cleared first.
    MILResult<bool> GetEndParams(double& start, double& end, bool& closed, bool& periodic) const;
    // Status always 0; the value tells whether the host moved the curve.
    MILResult<bool> ApplyTransform(const mil_transform& transform) const;

    // Handle forwarders: a new object, null when the host gives none.
    MILCurve Copy() const;
    MILCurve Reverse() const;
    MILCurve TrimmedBetweenParams(double a, double b) const;
    // The host's trimmed curve between the curve points nearest p and q; null, unreported, for
    // a null curve.
    MILCurve TrimmedBetweenPoints(const mil_position& p, const mil_position& q) const;
    MDLEntity Entity() const;
    MILCurve GetCopy() const;
    MILCurve GetReversed() const;

    // Value forwarders.
    // GetType mapped by MILCurveKind; 8 on failure.
    int CurveType() const;
    // The host curve's own answers; false for a null curve, unreported.
    bool IsCircle() const;
    bool IsLine() const;
    bool IsBCurve() const;
    bool ClosestPoint(const mil_position& point, mil_position& nearest, double& param) const;
    bool ParamAt(const mil_position& point, double& t) const;
    // The point at t; (0, 0, 0) on failure.
    mil_position PointAt(double t) const;
    mil_position PointAt(double t, mil_unit_vector& tangent) const;
    // Fills the outputs given; they keep their cleared values on failure.
    void CircleParams(mil_position* centre, mil_vector* axis, double* radius) const;

    // True when the curve passes within the linear tolerance of the point; status always 0.
    MILResult<bool> IsPointOn(const mil_position& point) const;
    // The ascending range of the parameters of p and q when both are given, else of the
    // curve's end parameters.
    bool ParamRange(mil_interval& range, const mil_position* p, const mil_position* q) const;
    // A wire body of the curve between the parameters range[0] and range[1].
    bool MakeWireBody(const double range[2], MILBody& body) const;
};

