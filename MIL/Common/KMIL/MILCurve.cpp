/*
 * Answers questions about a curve, mostly by handing them to the wrapper behind Mdl(); the shape
 * tests, point trimming and wire bodies go to the host curve itself. Members that return a plain
 * value or a curve drop the wrapper's status, so failure there can show only as false, 8, the
 * origin or a null curve. The larger members build on the smaller ones: a wire body starts from
 * two evaluated points, which bound a trimmed curve, which the host turns into a body. Host
 * pointers obtained on the way are released before return.
 */
#include "MIL/Common/KMIL/MILCurve.h"

#include "MIL/Common/KMIL/MILBody.h"
#include "MIL/mil_tolerance.h"
#include "platform/host/IBody2.h"

// Both bounds are tested: 7 stays 7, while 9 and -1 both become 8.
int MILCurveKind(int hostKind) { return hostKind >= 0 && hostKind <= 7 ? hostKind : 8; }

MILResult<MDLEntity> MILCurve::GetEntity() const { return Mdl().GetEntity(); }

MILResult<bool> MILCurve::GetLineParams(mil_position& root, mil_vector& direction) const
{
    return Mdl().GetLineParams(root, direction);
}

MILResult<bool> MILCurve::GetCircleParams(mil_position& centre, mil_vector& axis, double& radius) const
{
    return Mdl().GetCircleParams(centre, axis, radius);
}

MILResult<bool> MILCurve::GetEllipseParams(mil_position& centre, double& majorRadius, mil_vector& majorAxis,
                                           double& minorRadius, mil_vector& minorAxis) const
{
    return Mdl().GetEllipseParams(centre, majorRadius, majorAxis, minorRadius, minorAxis);
}

MILResult<bool> MILCurve::GetBCurveParams(int*& header, double*& knots, double*& controls) const
{
    return Mdl().GetBCurveParams(header, knots, controls);
}

MILResult<bool> MILCurve::Evaluate(double t, int n, mil_position& point, mil_vector* derivatives,
                                   mil_unit_vector* tangent) const
{
    return Mdl().Evaluate(t, n, point, derivatives, tangent);
}

MILResult<bool> MILCurve::Evaluate(double t, mil_position& point, mil_unit_vector& tangent) const
{
    return Mdl().Evaluate(t, point, tangent);
}

MILResult<double> MILCurve::GetLength(double start, double end) const { return Mdl().GetLength(start, end); }
MILResult<bool> MILCurve::GetType(int& kind) const { return Mdl().GetType(kind); }
MILResult<bool> MILCurve::GetTrimmedBaseType(int& kind) const { return Mdl().GetTrimmedBaseType(kind); }

MILResult<bool> MILCurve::GetEndParams(double& start, double& end, bool& closed, bool& periodic) const
{
    // If the wrapper fails without writing, the caller reads a range of 0 to 0 and false flags,
    // not leftover values.
    start = end = 0.0;
    closed = periodic = false;
    return Mdl().GetEndParams(start, end, closed, periodic);
}

MILResult<bool> MILCurve::ApplyTransform(const mil_transform& transform) const
{
    MILResult<bool> result;
    // Only the value is taken over, so callers must test it, not the status, to learn of a
    // failure.
    result.value = Mdl().Transform(&transform).value;
    return result;
}

MILCurve MILCurve::Copy() const { return MILCurve(Mdl().Copy().value); }
MILCurve MILCurve::Reverse() const { return MILCurve(Mdl().Reverse().value); }
MILCurve MILCurve::TrimmedBetweenParams(double a, double b) const { return MILCurve(Mdl().Trim(a, b).value); }

MILCurve MILCurve::TrimmedBetweenPoints(const mil_position& p, const mil_position& q) const
{
    ICurve* curve = GetHostPtr();
    if (!curve) return MILCurve();
    ICurve* trimmed = nullptr;
    // A pointer that comes with any code but S_OK, S_FALSE included, is released and dropped, so
    // failure yields a null curve.
    if (curve->ICreateTrimmedCurve2(p.x, p.y, p.z, q.x, q.y, q.z, &trimmed) != S_OK && trimmed) {
        trimmed->Release();
        trimmed = nullptr;
    }
    MILCurve result(trimmed);
    // This gives back the reference that came with the out pointer; it must follow the handle's
    // construction, or the curve could be gone before the handle takes it.
    if (trimmed) trimmed->Release();
    return result;
}

MDLEntity MILCurve::Entity() const { return GetEntity().value; }
MILCurve MILCurve::GetCopy() const { return Copy(); }
MILCurve MILCurve::GetReversed() const { return Reverse(); }

int MILCurve::CurveType() const
{
    int kind = 8;
    if (GetType(kind).status != MIL_STATUS_OK) return 8;
    return MILCurveKind(kind);
}

namespace {

using CurveQuery = HRESULT (ICurve::*)(VARIANT_BOOL*);

// Shared null check and call for the three shape tests, which differ only in the member pointer.
// VARIANT_TRUE is -1, so the answer is compared with 0 and not with 1.
bool AskCurve(ICurve* curve, CurveQuery query)
{
    VARIANT_BOOL answer = 0;
    return curve && (curve->*query)(&answer) == S_OK && answer != 0;
}

}  // namespace

bool MILCurve::IsCircle() const { return AskCurve(GetHostPtr(), &ICurve::IsCircle); }
bool MILCurve::IsLine() const { return AskCurve(GetHostPtr(), &ICurve::IsLine); }
bool MILCurve::IsBCurve() const { return AskCurve(GetHostPtr(), &ICurve::IsBcurve); }

bool MILCurve::ClosestPoint(const mil_position& point, mil_position& nearest, double& param) const
{
    return Mdl().GetClosestPoint(point, nearest, &param).value;
}

bool MILCurve::ParamAt(const mil_position& point, double& t) const { return Mdl().GetClosestParam(point, &t).value; }

mil_position MILCurve::PointAt(double t) const
{
    mil_unit_vector tangent;
    return PointAt(t, tangent);
}

mil_position MILCurve::PointAt(double t, mil_unit_vector& tangent) const
{
    mil_position point;
    mil_vector derivatives[2];
    tangent = mil_unit_vector();
    if (!Evaluate(t, 1, point, derivatives, &tangent).value) {
        // Cleared a second time because Evaluate may have written a tangent before it failed.
        tangent = mil_unit_vector();
        return mil_position();
    }
    return point;
}

void MILCurve::CircleParams(mil_position* centre, mil_vector* axis, double* radius) const
{
    mil_position c;
    mil_vector a;
    double r = 0.0;
    GetCircleParams(c, a, r);
    if (centre) *centre = c;
    if (axis) *axis = a;
    if (radius) *radius = r;
}

MILResult<bool> MILCurve::IsPointOn(const mil_position& point) const
{
    MILResult<bool> result;
    mil_position nearest;
    result.value = Mdl().GetClosestPoint(point, nearest, nullptr).value;
    // The comparison is strict, so a point exactly at the tolerance still counts as on the curve.
    // False covers both a point too far away and a failed query.
    if (result.value && distance(point, nearest) > mil_linear_tolerance) result.value = false;
    return result;
}

bool MILCurve::ParamRange(mil_interval& range, const mil_position* p, const mil_position* q) const
{
    if (IsNull()) return false;
    double a = 0.0, b = 0.0;
    // With only one of the two points given, the end parameters are used. The range is written
    // only on success.
    if (p && q) {
        Mdl().GetClosestParam(*p, &a);
        Mdl().GetClosestParam(*q, &b);
    } else {
        bool closed = false, periodic = false;
        if (!GetEndParams(a, b, closed, periodic).value) return false;
    }
    range = mil_interval(a, b);
    return true;
}

bool MILCurve::MakeWireBody(const double range[2], MILBody& body) const
{
    // Reset first, so that each early return leaves the caller with a null body.
    body = MILBody();
    if (IsNull()) return false;
    // The trimming call takes points, so the two parameters are evaluated first.
    const MILCurve segment = TrimmedBetweenPoints(PointAt(range[0]), PointAt(range[1]));
    if (segment.IsNull()) return false;
    IUnknown* made = nullptr;
    if (segment.GetHostPtr()->ICreateWireBody(&made) != S_OK || !made) {
        if (made) made->Release();
        return false;
    }
    IBody2* wire = nullptr;
    const HRESULT asked = made->QueryInterface(IID_OF(IBody2), reinterpret_cast<void**>(&wire));
    // The queried interface carries its own reference, so this one can go whatever the query
    // answered.
    made->Release();
    if (asked != S_OK || !wire) {
        if (wire) wire->Release();
        return false;
    }
    body = wire;
    wire->Release();
    return true;
}
