/*
 * Wraps a host curve: reads its line, circle, ellipse or B-spline data, classifies it, evaluates
 * it, and makes copied, reversed or trimmed curves. A request usually runs into a zeroed local
 * array that is unpacked into the outputs only after S_OK, so a failed call leaves plain outputs
 * as they were. New host curves go into a handle with its own count, and the count received from
 * the host is then released. The orientation switch touches only the two Evaluate overloads, where
 * it negates tangents and derivatives; Transform is the one method that changes the host curve
 * itself.
 */
#include "MIL/CV/MDL/MDLCurve.h"

#include <algorithm>
#include <vector>

#include "MIL/CV/MDL/MDLFamily.h"
#include "platform/host/IMathUtility.h"

namespace {


// Only an answer of exactly 1 passes, a narrower test than the != 0 that GetEndParams applies to
// its flags.
bool IsTrue(VARIANT_BOOL answer) { return answer == 1; }

}  // namespace

MILResult<MDLEntity> MDLCurve::GetEntity() const
{
    MILResult<MDLEntity> result;
    ICurve* curve = GetHostPtr();
    if (!curve) return MDL_NULL_ENTITY(result);
    IEntity* entity = nullptr;
    // S_OK with a null pointer counts as a failure too, which is why the release after the
    // assignment needs no null test.
    if (curve->QueryInterface(IID_OF(IEntity), reinterpret_cast<void**>(&entity)) != S_OK || !entity) {
        if (entity) entity->Release();
        return MDL_API_FAILURE(result, "CV API Failure: [ ICurve::QueryInterface in MDLCurve::GetEntity() ]");
    }
    result.value = entity;
    entity->Release();
    return result;
}

MILResult<bool> MDLCurve::GetLineParams(mil_position& root, mil_vector& direction) const
{
    MILResult<bool> result;
    ICurve* curve = GetHostPtr();
    if (!curve) return MDL_NULL_ENTITY(result);
    double v[6] = {};
    if (curve->get_ILineParams(v) != S_OK)
        return MDL_API_FAILURE(result, "CV API Failure: [ ICurve::get_ILineParams in MDLCurve::GetLineParams() ]");
    root = mil_position(v[0], v[1], v[2]);
    // The length is kept as well as the direction, so a caller that needs a unit vector has to
    // normalise it.
    direction = mil_vector(v[3], v[4], v[5]);
    result.value = true;
    return result;
}

MILResult<bool> MDLCurve::GetCircleParams(mil_position& centre, mil_vector& axis, double& radius) const
{
    MILResult<bool> result;
    ICurve* curve = GetHostPtr();
    if (!curve) return MDL_NULL_ENTITY(result);
    // Seven values: the centre in 0 to 2, the axis in 3 to 5 and the radius in 6.
    double v[7] = {};
    if (curve->get_ICircleParams(v) != S_OK)
        return MDL_API_FAILURE(result, "CV API Failure: [ ICurve::get_ICircleParams in MDLCurve::GetCircleParams() ]");
    centre = mil_position(v[0], v[1], v[2]);
    axis = mil_vector(v[3], v[4], v[5]);
    radius = v[6];
    result.value = true;
    return result;
}

MILResult<bool> MDLCurve::GetEllipseParams(mil_position& centre, double& firstRadius, mil_vector& firstAxis,
                                           double& secondRadius, mil_vector& secondAxis) const
{
    MILResult<bool> result;
    ICurve* curve = GetHostPtr();
    if (!curve) return MDL_NULL_ENTITY(result);
    // Eleven values: the centre in 0 to 2, then each radius directly before its axis, so 3 goes
    // with 4 to 6 and 7 goes with 8 to 10.
    double v[11] = {};
    if (curve->IGetEllipseParams(v) != S_OK)
        return MDL_API_FAILURE(result, "CV API Failure: [ ICurve::IGetEllipseParamsin MDLCurve::GetEllipseParams() ]");
    centre = mil_position(v[0], v[1], v[2]);
    firstRadius = v[3];
    firstAxis = mil_vector(v[4], v[5], v[6]);
    secondRadius = v[7];
    secondAxis = mil_vector(v[8], v[9], v[10]);
    result.value = true;
    return result;
}

MILResult<bool> MDLCurve::GetBCurveParams(int*& header, double*& knots, double*& controls) const
{
    MILResult<bool> result;
    // Cleared before the first possible return, so a caller may delete[] all three whatever the
    // outcome. Arrays from an earlier call must be freed beforehand, since their pointers are lost
    // here.
    header = nullptr;
    knots = nullptr;
    controls = nullptr;
    ICurve* curve = GetHostPtr();
    if (!curve) return MDL_NULL_ENTITY(result);
    long size = 0;
    if (curve->IGetBCurveParamsSize(1, &size) != S_OK)
        return MDL_API_FAILURE(result, "CV API Failure: [ ICurve::IGetBCurveParamsSize in MDLCurve::GetBCurveParams() ]");
    static constexpr const char* kDataFailure = "CV API Failure: [ ICurve::IGetBCurveParams in MDLCurve::GetBCurveParams() ]";
    // The first two doubles carry the packed counts, so a shorter array cannot even be unpacked.
    if (size < 2) return MDL_API_FAILURE(result, kDataFailure);
    std::vector<double> data(static_cast<size_t>(size), 0.0);
    if (curve->IGetBCurveParams(size, data.data()) != S_OK) return MDL_API_FAILURE(result, kDataFailure);

    // Each of the first two doubles holds two integers, not a number to be used as a double:
    // dimension and order, then control point count and periodic flag. Knots start at index 2 and
    // the control values follow them directly.
    int dimension = 0, order = 0, count = 0, periodic = 0;
    MDLUnpackInts(data[0], dimension, order);
    MDLUnpackInts(data[1], count, periodic);
    // Counts that do not fit the array the host filled are refused rather than read past it.
    const long long k = static_cast<long long>(order) + count;
    // Sums and products are formed in long long so that large counts cannot overflow int and slip
    // past the size test. For dimension 3, order 4 and 5 control points there are 9 knots and 15
    // control values, so the array must hold at least 2 + 9 + 15 = 26 doubles.
    const long long values = static_cast<long long>(dimension) * count;
    // Testing for positive counts also keeps negative sizes away from the allocations below. An
    // array longer than needed is accepted and its tail ignored.
    if (dimension <= 0 || order <= 0 || count <= 0 || 2 + k + values > size) return MDL_API_FAILURE(result, kDataFailure);

    header = new int[4]{dimension, order, count, periodic};
    knots = new double[static_cast<size_t>(k)];
    controls = new double[static_cast<size_t>(values)];
    std::copy(data.begin() + 2, data.begin() + 2 + k, knots);
    std::copy(data.begin() + 2 + k, data.begin() + 2 + k + values, controls);
    result.value = true;
    return result;
}

MILResult<double> MDLCurve::GetLength(double start, double end) const
{
    MILResult<double> result;
    ICurve* curve = GetHostPtr();
    if (!curve) return MDL_NULL_ENTITY(result);
    double length = 0.0;
    if (curve->GetLength(start, end, &length) != S_OK)
        return MDL_API_FAILURE(result, "CV API Failure: [ ICurve::GetLength in MDLCurve::GetLength() ]");
    result.value = length;
    return result;
}

MILResult<bool> MDLCurve::GetType(int& kind) const
{
    MILResult<bool> result;
    ICurve* curve = GetHostPtr();
    if (!curve) return MDL_NULL_ENTITY(result);
    long identity = 0;
    if (curve->Identity(&identity) != S_OK)
        return MDL_API_FAILURE(result, "CV API Failure: [ ICurve::Identity in MDLCurve::GetType() ]");
    // These numbers are the layer's own and are what callers compare against, so they must not
    // shift when a host kind is added. On a failed Identity request, kind is left untouched.
    switch (identity) {
    case HOST_CURVE_LINE: kind = 0; break;
    case HOST_CURVE_CIRCLE: kind = 1; break;
    case HOST_CURVE_ELLIPSE: kind = 2; break;
    case HOST_CURVE_PARABOLA: kind = 3; break;
    case HOST_CURVE_BSPLINE: kind = 4; break;
    case HOST_CURVE_HYPERBOLA: kind = 5; break;
    case HOST_CURVE_OFFSET: kind = 6; break;
    // A trimmed curve reports its underlying shape where the tests can tell it, so a trimmed
    // circle gives 1, the same as a full one.
    case HOST_CURVE_TRIMMED: return GetTrimmedBaseType(kind);
    default: kind = 8; break;
    }
    result.value = true;
    return result;
}

MILResult<bool> MDLCurve::GetTrimmedBaseType(int& kind) const
{
    MILResult<bool> result;
    ICurve* curve = GetHostPtr();
    if (!curve) return MDL_NULL_ENTITY(result);
    // The tests' result codes are not checked: an unanswered test leaves its preset false.
    kind = 7;
    // The answer goes back to 0 before each test; otherwise a yes from one test would carry over
    // into a later one that gives no answer. Parabola, hyperbola and offset have no test here, so
    // without a match kind stays 7. If several tests say yes, the last one wins.
    VARIANT_BOOL answer = 0;
    curve->IsLine(&answer);
    if (IsTrue(answer)) kind = 0;
    answer = 0;
    curve->IsCircle(&answer);
    if (IsTrue(answer)) kind = 1;
    answer = 0;
    curve->IsEllipse(&answer);
    if (IsTrue(answer)) kind = 2;
    answer = 0;
    curve->IsBcurve(&answer);
    if (IsTrue(answer)) kind = 4;
    result.value = true;
    return result;
}

MILResult<MDLCurve> MDLCurve::Copy() const
{
    MILResult<MDLCurve> result;
    ICurve* curve = GetHostPtr();
    if (!curve) return MDL_NULL_ENTITY(result);
    ICurve* copy = nullptr;
    if (curve->ICopy(&copy) != S_OK) {
        if (copy) copy->Release();
        return MDL_API_FAILURE(result, "CV API Failure: [ ICurve::ICopy in MDLCurve::Copy() ]");
    }
    // A null copy with S_OK is not an error here, so callers should test the value as well as the
    // status.
    result.value = copy;
    if (copy) copy->Release();
    return result;
}

MILResult<MDLCurve> MDLCurve::Reverse() const
{
    MILResult<MDLCurve> result;
    ICurve* curve = GetHostPtr();
    if (!curve) return MDL_NULL_ENTITY(result);
    ICurve* reversed = nullptr;
    if (curve->IReverseCurve(&reversed) != S_OK) {
        if (reversed) reversed->Release();
        return MDL_API_FAILURE(result, "CV API Failure: [ ICurve::IReverseCurve in MDLCurve::Reverse() ]");
    }
    // This reversal is made by the host and does not depend on the orientation switch, which
    // Evaluate applies on top when the new curve is read.
    result.value = reversed;
    if (reversed) reversed->Release();
    return result;
}

MILResult<bool> MDLCurve::Evaluate(double t, int n, mil_position& point, mil_vector* derivatives,
                                   mil_unit_vector* tangent) const
{
    MILResult<bool> result;
    ICurve* curve = GetHostPtr();
    if (!curve) return MDL_NULL_ENTITY(result);
    double v[kEvaluateValues] = {};
    if (curve->IEvaluate(t, v) != S_OK)
        return MDL_API_FAILURE(result, "CV API Failure: [ ICurve::IEvaluate in MDLCurve::Evaluate() ]");
    const bool keep = MDLKeepsHostOrientation();
    point = mil_position(v[0], v[1], v[2]);
    const mil_vector first(v[3], v[4], v[5]);
    if (tangent) *tangent = keep ? normalise(first) : -normalise(first);
    // The array needs one entry for n = 0 and two for n = 1. With n = 3, entries 0 and 1 are
    // written and 2 and 3 keep what the caller put there. Entry 0 is the point and is not negated.
    if (derivatives) {
        derivatives[0] = mil_vector(v[0], v[1], v[2]);
        if (n >= 1) derivatives[1] = keep ? first : -first;
    }
    result.value = true;
    return result;
}

MILResult<bool> MDLCurve::Evaluate(double t, mil_position& point, mil_unit_vector& tangent) const
{
    MILResult<bool> result;
    ICurve* curve = GetHostPtr();
    if (!curve) return MDL_NULL_ENTITY(result);
    double v[kEvaluateValues] = {};
    if (curve->IEvaluate(t, v) != S_OK)
        return MDL_API_FAILURE(result, "CV API Failure: [ ICurve::IEvaluate in MDLCurve::Evaluate() ]");
    point = mil_position(v[0], v[1], v[2]);
    // The values are taken without scaling, so a derivative of length 2 gives a tangent of length
    // 2. Callers that need unit length should use the other overload, which normalises.
    const mil_unit_vector asGiven = mil_unit_vector::already_unit(v[3], v[4], v[5]);
    tangent = MDLKeepsHostOrientation() ? asGiven : -asGiven;
    result.value = true;
    return result;
}

MILResult<bool> MDLCurve::GetClosestPoint(const mil_position& point, mil_position& closest, double* param) const
{
    MILResult<bool> result;
    ICurve* curve = GetHostPtr();
    if (!curve) return MDL_NULL_ENTITY(result);
    double v[4] = {};
    if (curve->IGetClosestPointOn(point.x, point.y, point.z, v) != S_OK)
        return MDL_API_FAILURE(result, "CV API Failure: [ ICurve::IGetClosestPointOn in MDLCurve::GetClosestPoint() ]");
    closest = mil_position(v[0], v[1], v[2]);
    // The fourth value is the curve parameter of the closest point; param may be null when only
    // the point is wanted.
    if (param) *param = v[3];
    result.value = true;
    return result;
}

MILResult<bool> MDLCurve::GetClosestParam(const mil_position& point, double* param) const
{
    mil_position discarded;
    return GetClosestPoint(point, discarded, param);
}

MILResult<bool> MDLCurve::GetEndParams(double& start, double& end, bool& firstFlag, bool& secondFlag) const
{
    MILResult<bool> result;
    ICurve* curve = GetHostPtr();
    if (!curve) return MDL_NULL_ENTITY(result);
    // Locals take the host's answers so that the four reference outputs change together or not at
    // all.
    double s = 0.0, e = 0.0;
    VARIANT_BOOL first = 0, second = 0;
    if (curve->GetEndParams(&s, &e, &first, &second) != S_OK)
        return MDL_API_FAILURE(result, "CV API Failure: [ ICurve::GetEndParams in MDLCurve::GetEndParams() ]");
    start = s;
    end = e;
    firstFlag = first != 0;
    secondFlag = second != 0;
    result.value = true;
    return result;
}

MILResult<MDLCurve> MDLCurve::Trim(double a, double b) const
{
    MILResult<MDLCurve> result;
    ICurve* curve = GetHostPtr();
    if (!curve) return MDL_NULL_ENTITY(result);
    mil_position start, end;
    mil_unit_vector tangent;
    // The host trims between points, not parameters, so a and b are turned into points first. The
    // tangent is only there to satisfy the call, and the orientation switch has no effect on the
    // result because it leaves points alone.
    Evaluate(a, start, tangent);
    Evaluate(b, end, tangent);
    const double s[3] = {start.x, start.y, start.z};
    const double e[3] = {end.x, end.y, end.z};
    ICurve* trimmed = nullptr;
    // The host's answer is not checked: no curve means a null result with status 0.
    curve->ICreateTrimmedCurve(s, e, &trimmed);
    result.value = trimmed;
    if (trimmed) trimmed->Release();
    return result;
}

MILResult<bool> MDLCurve::Transform(const mil_transform* transform) const
{
    MILResult<bool> result;
    ICurve* curve = GetHostPtr();
    if (!curve) return MDL_NULL_ENTITY(result);
    IMathTransform* data = nullptr;
    // The object that takes the matrix is obtained from the curve itself. If there is none, the
    // value stays false and the status is not set to a failure, so callers must look at the value.
    if (curve->QueryInterface(IID_OF(IMathTransform), reinterpret_cast<void**>(&data)) != S_OK || !data) {
        if (data) data->Release();
        return result;
    }
    double values[16];
    // The matrix has to be in the data object before it is applied; if setting it fails, && skips
    // ApplyTransform and the curve is not asked to move. Other handles on the same host curve see
    // the move too.
    MDLTransformData(transform, values);
    // Only a plain success counts: a failing code is no more a done move than S_FALSE is.
    result.value = data->SetArrayData(values) == S_OK && curve->ApplyTransform(data) == S_OK;
    data->Release();
    return result;
}
