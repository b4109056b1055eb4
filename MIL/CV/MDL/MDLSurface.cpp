/*
 * Answers questions about one surface through the host: its kind and defining values, its B-spline
 * form, points with derivatives and normals, curvatures, parameters and iso curves. The host
 * writes flat arrays of doubles, and the methods pick points, directions and scalars out of them
 * by fixed positions. ReadKindValues serves analytic kinds; ReadBSurfPacked validates the packed
 * B-spline array, which ReadBSurfData copies out for callers who want arrays of their own. In some
 * methods switch 3 decides whether normals and derivatives keep the host's direction or are
 * reversed, so check this before mixing results of different methods.
 */
#include "MIL/CV/MDL/MDLSurface.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "MIL/CV/MDL/MDLFamily.h"

namespace {

// (nu + 1)(nv + 1) derivative triples and the normal triple after them.
constexpr int kEvaluateBuffer = 3 * (MDL_SURFACE_MAX_DERIVATIVES + 1);

// Kind tests of the analytic-parameter methods count any answer but 0 as true.
bool AnyTrue(VARIANT_BOOL answer) { return answer != 0; }

// position counts triples, not doubles: position 2 reads v[6], v[7] and v[8]. Nothing checks the
// range, so the array must reach that far.
mil_vector Triple(const double* v, int position) { return {v[3 * position], v[3 * position + 1], v[3 * position + 2]}; }
mil_position PointOf(const double* v) { return {v[0], v[1], v[2]}; }

// Asks the surface whether it is of one kind and, when it is, for that kind's values. True with
// the values in v; false with the result's status set: the host's failure under the text of the
// call that failed (reported at the caller's line), or MIL_STATUS_WRONG_KIND.
template <size_t N>
bool ReadKindValues(ISurface* surface, HRESULT (ISurface::*isKind)(VARIANT_BOOL*), HRESULT (ISurface::*values)(double*),
                    double (&v)[N], const char* kindFailure, const char* valuesFailure, MILResult<bool>& result,
                    int line)
{
    // The kind is asked first because the values only have a meaning for a surface of that kind. A
    // wrong kind sets the status without a report, so a caller can probe a surface without raising
    // an error. N must be no smaller than the number of doubles the values request writes.
    VARIANT_BOOL answer = 0;
    if ((surface->*isKind)(&answer) != S_OK) {
        MDLApiFailure(result, kindFailure, __FILE__, line);
        return false;
    }
    if (!AnyTrue(answer)) {
        result.status = MIL_STATUS_WRONG_KIND;
        return false;
    }
    if ((surface->*values)(v) != S_OK) {
        MDLApiFailure(result, valuesFailure, __FILE__, line);
        return false;
    }
    return true;
}

}  // namespace

MILResult<MDLEntity> MDLSurface::GetEntity() const
{
    MILResult<MDLEntity> result;
    ISurface* surface = GetHostPtr();
    if (!surface) return MDL_NULL_ENTITY(result);
    IEntity* entity = nullptr;
    if (surface->QueryInterface(IID_OF(IEntity), reinterpret_cast<void**>(&entity)) != S_OK || !entity) {
        if (entity) entity->Release();
        return MDL_API_FAILURE(result, "CV API Failure: [ ISurface::QueryInterface in MDLSurface::GetEntity() ]");
    }
    result.value = entity;
    entity->Release();
    return result;
}

MILResult<MDLSurface> MDLSurface::Copy() const
{
    MILResult<MDLSurface> result;
    ISurface* surface = GetHostPtr();
    if (!surface) return MDL_NULL_ENTITY(result);
    ISurface* copy = nullptr;
    if (surface->ICopy(&copy) != S_OK) {
        if (copy) copy->Release();
        return MDL_API_FAILURE(result, "CV API Failure: [ ISurface::ICopy in MDLSurface::Copy() ]");
    }
    result.value = copy;
    if (copy) copy->Release();
    return result;
}

MILResult<bool> MDLSurface::GetPlaneParams(mil_position& root, mil_unit_vector& normal) const
{
    MILResult<bool> result;
    ISurface* surface = GetHostPtr();
    if (!surface) return MDL_NULL_ENTITY(result);
    double v[6] = {};
    if (!ReadKindValues(surface, &ISurface::IsPlane, &ISurface::get_IPlaneParams, v,
                        "CV API Failure: [ ISurface::IsPlane in MDLSurface::GetPlaneParams() ]",
                        "CV API Failure: [ ISurface::get_IPlaneParams in MDLSurface::GetPlaneParams() ]", result,
                        __LINE__))
        return result;
    // The normal comes first in this array and the root after it, whereas the cone, torus and
    // sphere arrays start with the point. With switch 3 off the normal is reversed; the root is
    // not affected.
    const mil_unit_vector n = normalise(Triple(v, 0));
    normal = MDLKeepsHostOrientation() ? n : -n;
    root = mil_position(v[3], v[4], v[5]);
    result.value = true;
    return result;
}

MILResult<bool> MDLSurface::GetConeParams(mil_position& origin, double& radius, double& halfAngle,
                                          mil_vector& axis) const
{
    MILResult<bool> result;
    ISurface* surface = GetHostPtr();
    if (!surface) return MDL_NULL_ENTITY(result);
    // Cylinder and cone share this method. Both tests run before either answer is used, so a
    // failing IsCone request ends the call even for a cylinder.
    VARIANT_BOOL isCylinder = 0, isCone = 0;
    if (surface->IsCylinder(&isCylinder) != S_OK)
        return MDL_API_FAILURE(result, "CV API Failure: [ ISurface::IsCylinder in MDLSurface::GetConeParams() ]");
    if (surface->IsCone(&isCone) != S_OK)
        return MDL_API_FAILURE(result, "CV API Failure: [ ISurface::IsCone in MDLSurface::GetConeParams() ]");
    if (AnyTrue(isCylinder)) {
        double v[7] = {};
        if (surface->get_ICylinderParams(v) != S_OK)
            return MDL_API_FAILURE(result, "CV\tAPI Failure: [ ISurface::get_ICylinderParams in MDLSurface::GetConeParams() ]");
        // Both arrays hold the origin in 0..2, the axis in 3..5 and the radius in 6. A cylinder
        // has no eighth value, so its half angle is set to 0.0, as for a cone that does not widen.
        origin = PointOf(v);
        axis = Triple(v, 1);
        radius = v[6];
        halfAngle = 0.0;
    } else if (AnyTrue(isCone)) {
        double v[8] = {};
        if (surface->get_IConeParams(v) != S_OK)
            return MDL_API_FAILURE(result, "CV\tAPI Failure: [ ISurface::get_IConeParams in MDLSurface::GetConeParams() ]");
        origin = PointOf(v);
        // The cone's axis is turned against the host's direction, whatever switch 3 says; the
        // cylinder's is kept.
        axis = -Triple(v, 1);
        radius = v[6];
        halfAngle = v[7];
    } else {
        result.status = MIL_STATUS_WRONG_KIND;
        return result;
    }
    result.value = true;
    return result;
}

MILResult<bool> MDLSurface::GetTorusParams(mil_position& centre, double& firstRadius, double& secondRadius,
                                           mil_vector& axis) const
{
    MILResult<bool> result;
    ISurface* surface = GetHostPtr();
    if (!surface) return MDL_NULL_ENTITY(result);
    double v[8] = {};
    if (!ReadKindValues(surface, &ISurface::IsTorus, &ISurface::get_ITorusParams, v,
                        "CV API Failure: [ ISurface::IsTorus in MDLSurface::GetTorusParams() ]",
                        "CV\tAPI Failure: [ ISurface::get_ITorusParams in MDLSurface::GetTorusParams() ]", result,
                        __LINE__))
        return result;
    // Positions 0..2 are the centre, 3..5 the axis, 6 and 7 the radii. The outputs are written
    // only after both requests succeeded, so a failure or a wrong kind leaves the caller's
    // variables as they were.
    centre = PointOf(v);
    axis = Triple(v, 1);
    firstRadius = v[6];
    secondRadius = v[7];
    result.value = true;
    return result;
}

MILResult<bool> MDLSurface::GetSphereParams(mil_position& centre, double& radius) const
{
    MILResult<bool> result;
    ISurface* surface = GetHostPtr();
    if (!surface) return MDL_NULL_ENTITY(result);
    double v[4] = {};
    if (!ReadKindValues(surface, &ISurface::IsSphere, &ISurface::get_ISphereParams, v,
                        "CV API Failure: [ ISurface::IsSphere in MDLSurface::GetSphereParams() ]",
                        "CV\tAPI Failure: [ ISurface::get_ISphereParams in MDLSurface::GetSphereParams() ]", result,
                        __LINE__))
        return result;
    centre = PointOf(v);
    radius = v[3];
    result.value = true;
    return result;
}

namespace {

// Reads the host's packed B-spline data of the surface over the parameter box (u low, u high,
// v low, v high). Failures are reported with the texts of the calling method; data is left
// empty then.
MILResult<bool> ReadBSurfPacked(ISurface* surface, const double box[4], const char* sizeFailure, MDLBSurfData& data)
{
    MILResult<bool> result;
    // Emptied first so that a reused object does not show an earlier surface's values after a
    // failure.
    data = MDLBSurfData{};
    long size = 0;
    if (surface->IGetBSurfParamsSize(1, box[0], box[1], box[2], box[3], &size) != S_OK)
        return MDL_API_FAILURE(result, sizeFailure);
    // A failing data request is not reported; status 1 tells the caller.
    if (size < 4) {
        result.status = MIL_STATUS_API_FAILURE;
        return result;
    }
    // Not cleared first: the host fills the size it gave.
    std::unique_ptr<double[]> values = std::make_unique_for_overwrite<double[]>(static_cast<size_t>(size));
    if (surface->IGetBSurfParams(size, values.get()) != S_OK) {
        result.status = MIL_STATUS_API_FAILURE;
        return result;
    }
    // The first three header doubles each carry a u value in the low half and a v value in the
    // high half: orders, point counts, periodic flags. The fourth holds the dimension. The size
    // test above makes sure these four exist.
    int uo = 0, vo = 0, nu = 0, nv = 0, up = 0, vp = 0, dim = 0, unused = 0;
    MDLUnpackInts(values[0], uo, vo);
    MDLUnpackInts(values[1], nu, nv);
    MDLUnpackInts(values[2], up, vp);
    MDLUnpackInts(values[3], dim, unused);
    // A periodic direction has one knot more than points, any other has points plus order. For
    // orders 4 and 4, 6 by 5 points, not periodic, dimension 3: ku = 10, kv = 9, n = 30, and the
    // array needs 4 + 10 + 9 + 90 = 113 doubles. long long keeps unchecked counts from overflowing
    // an int.
    const long long ku = up ? nu + 1LL : static_cast<long long>(nu) + uo;
    const long long kv = vp ? nv + 1LL : static_cast<long long>(nv) + vo;
    const long long n = static_cast<long long>(nu) * nv;
    // Counts that do not fit the array the host filled are refused rather than read past it
    // (the point count first, so that the size sum cannot overflow).
    if (uo <= 0 || vo <= 0 || nu <= 0 || nv <= 0 || (dim != 3 && dim != 4) || n > size ||
        4 + ku + kv + n * dim > size) {
        result.status = MIL_STATUS_API_FAILURE;
        return result;
    }
    data.uOrder = uo;
    data.vOrder = vo;
    data.uCount = nu;
    data.vCount = nv;
    data.uPeriodic = up;
    data.vPeriodic = vp;
    data.dimension = dim;
    data.uKnotCount = static_cast<int>(ku);
    data.vKnotCount = static_cast<int>(kv);
    // The array holds header, u knots, v knots and points in that order, so each pointer follows
    // from the one before; in the example above the points start at index 23.
    data.uKnots = values.get() + 4;
    data.vKnots = data.uKnots + ku;
    data.points = data.vKnots + kv;
    // Moving the unique_ptr hands the array over without relocating it, so the three pointers just
    // set stay valid for as long as data owns it.
    data.values = std::move(values);
    result.value = true;
    return result;
}

// The same data copied into new arrays of the caller's: knots, points and (dimension 4)
// weights. The outputs are set only when the data is had.
MILResult<bool> ReadBSurfData(ISurface* surface, const double box[4], const char* sizeFailure, int& uOrder,
                              int& vOrder, int& uCount, int& vCount, int& uPeriodic, int& vPeriodic, int& dimension,
                              int& uKnotCount, double*& uKnots, int& vKnotCount, double*& vKnots, int& pointCount,
                              mil_position*& points, double*& weights)
{
    // The packed array lives in this local and goes with it on return; what the caller gets are
    // copies, to be freed with delete[].
    MDLBSurfData data;
    MILResult<bool> result = ReadBSurfPacked(surface, box, sizeFailure, data);
    if (result.status != MIL_STATUS_OK || !result.value) return result;
    uOrder = data.uOrder;
    vOrder = data.vOrder;
    uCount = data.uCount;
    vCount = data.vCount;
    uPeriodic = data.uPeriodic;
    vPeriodic = data.vPeriodic;
    dimension = data.dimension;
    uKnotCount = data.uKnotCount;
    vKnotCount = data.vKnotCount;
    const long long n = static_cast<long long>(data.uCount) * data.vCount;
    pointCount = static_cast<int>(n);
    uKnots = new double[static_cast<size_t>(uKnotCount)];
    std::copy(data.uKnots, data.uKnots + uKnotCount, uKnots);
    vKnots = new double[static_cast<size_t>(vKnotCount)];
    std::copy(data.vKnots, data.vKnots + vKnotCount, vKnots);
    points = new mil_position[static_cast<size_t>(n)];
    // Allocated for dimension 4 only; the loop below takes a null pointer to mean no weights. That
    // works because both callers set weights to null beforehand.
    if (data.dimension == 4) weights = new double[static_cast<size_t>(n)];
    const double* at = data.points;
    // at moves on by 3 or 4 doubles a point. The coordinates are copied as stored, without
    // dividing by the weight. In dimension 4 the second point comes from data.points[4..6] and its
    // weight from data.points[7].
    for (long long i = 0; i < n; ++i, at += data.dimension) {
        points[i] = mil_position(at[0], at[1], at[2]);
        if (weights) weights[i] = at[3];
    }
    return result;
}

}  // namespace

MILResult<bool> MDLSurface::GetBSurfParams(int& uOrder, int& vOrder, int& uCount, int& vCount, int& uPeriodic,
                                           int& vPeriodic, int& dimension, int& uKnotCount, double*& uKnots,
                                           int& vKnotCount, double*& vKnots, int& pointCount,
                                           mil_position*& points, double*& weights) const
{
    MILResult<bool> result;
    // Nulled before the first return, so the caller can delete[] all four after any outcome.
    uKnots = nullptr;
    vKnots = nullptr;
    points = nullptr;
    weights = nullptr;
    ISurface* surface = GetHostPtr();
    if (!surface) return MDL_NULL_ENTITY(result);
    // The first four of the twelve values are u low, u high, v low and v high, the order
    // ReadBSurfData expects of a box, so the surface is read over its whole parameter range.
    double range[12] = {};
    if (surface->IParameterization(range) != S_OK)
        return MDL_API_FAILURE(result, "CV\tAPI Failure: [ ISurface::IParameterization in MDLSurface::GetBSurfParams() ]");
    return ReadBSurfData(surface, range,
                         "CV\tAPI Failure: [ ISurface::IGetBSurfParamsSize in MDLSurface::GetBSurfParams() ]", uOrder,
                         vOrder, uCount, vCount, uPeriodic, vPeriodic, dimension, uKnotCount, uKnots, vKnotCount,
                         vKnots, pointCount, points, weights);
}

MILResult<bool> MDLSurface::GetBSurfParamsInBox(const double box[4], int& uOrder, int& vOrder, int& uCount,
                                                int& vCount, int& uPeriodic, int& vPeriodic, int& dimension,
                                                int& uKnotCount, double*& uKnots, int& vKnotCount, double*& vKnots,
                                                int& pointCount, mil_position*& points, double*& weights) const
{
    MILResult<bool> result;
    uKnots = nullptr;
    vKnots = nullptr;
    points = nullptr;
    weights = nullptr;
    ISurface* surface = GetHostPtr();
    if (!surface) return MDL_NULL_ENTITY(result);
    return ReadBSurfData(surface, box,
                         "CV\tAPI Failure: [ ISurface::IGetBSurfParamsSize in MDLSurface::GetBSurfParamsInBox() ]",
                         uOrder, vOrder, uCount, vCount, uPeriodic, vPeriodic, dimension, uKnotCount, uKnots,
                         vKnotCount, vKnots, pointCount, points, weights);
}

// Gives the packed array itself instead of copies: the pointers in data lead into the array that
// data owns, so they must not be deleted, nor used once data is gone or refilled.
MILResult<bool> MDLSurface::GetBSurfDataInBox(const double box[4], MDLBSurfData& data) const
{
    MILResult<bool> result;
    data = MDLBSurfData{};
    ISurface* surface = GetHostPtr();
    if (!surface) return MDL_NULL_ENTITY(result);
    return ReadBSurfPacked(surface, box,
                           "CV\tAPI Failure: [ ISurface::IGetBSurfParamsSize in MDLSurface::GetBSurfDataInBox() ]",
                           data);
}

MILResult<bool> MDLSurface::Evaluate(double u, double v, int nu, int nv, mil_position& point,
                                     mil_vector* derivatives, mil_unit_vector* normal) const
{
    MILResult<bool> result;
    ISurface* surface = GetHostPtr();
    if (!surface) return MDL_NULL_ENTITY(result);
    static constexpr const char* kFailure = "CV API Failure: [ ISurface::IEvaluate in MDLSurface::Evaluate() ]";
    // The host writes every triple asked for: more than the buffer holds is refused here.
    if (nu < 0 || nv < 0 || nu >= MDL_SURFACE_MAX_DERIVATIVES || nv >= MDL_SURFACE_MAX_DERIVATIVES ||
        (nu + 1) * (nv + 1) > MDL_SURFACE_MAX_DERIVATIVES)
        return MDL_API_FAILURE(result, kFailure);
    double buffer[kEvaluateBuffer] = {};
    if (surface->IEvaluate(u, v, nu, nv, buffer) != S_OK) return MDL_API_FAILURE(result, kFailure);
    // The host writes count triples and then the normal, so the normal is the triple at position
    // count. For nu = nv = 1 that is four triples, with the normal in doubles 12..14.
    const int count = (nu + 1) * (nv + 1);
    const bool keep = MDLKeepsHostOrientation();
    point = PointOf(buffer);
    if (derivatives) {
        // derivatives must have room for (nu + 1)(nv + 1) vectors. Entry 0 repeats the point as a
        // vector; derivatives proper start at entry 1.
        for (int i = 0; i < count; ++i) derivatives[i] = Triple(buffer, i);
        if (!keep) {
            // The higher order decides where the second entry to reverse sits. nu = nv = 1
            // reverses entries 1 and 2, nu = nv = 2 entries 1 and 3. nu = 1 with nv = 0 yields two
            // entries, so just entry 1 is touched.
            const int highest = std::max(nu, nv);
            const int second = highest == 1 ? 2 : highest == 2 ? 3 : -1;
            // Only entries the caller's array holds: with one direction at order 0 there are
            // fewer than the fixed positions assume.
            if (second > 0) {
                if (1 < count) derivatives[1] = -derivatives[1];
                if (second < count) derivatives[second] = -derivatives[second];
            }
        }
    }
    if (normal) {
        const mil_unit_vector n = normalise(Triple(buffer, count));
        *normal = keep ? n : -n;
    }
    result.value = true;
    return result;
}

namespace {

constexpr const char* kEvalAtUVFailure = "CV\tAPI Failure: [ ISurface::IEvaluate MDLSurface::EvalAtUVParam() ]";

}  // namespace

MILResult<bool> MDLSurface::EvalAtUVParam(double u, double v, mil_position& point, mil_unit_vector& normal) const
{
    MILResult<bool> result;
    ISurface* surface = GetHostPtr();
    if (!surface) return MDL_NULL_ENTITY(result);
    double buffer[kEvaluateBuffer] = {};
    // Order 0 in both directions leaves two triples: the point, and the normal at position 1.
    if (surface->IEvaluate(u, v, 0, 0, buffer) != S_OK) return MDL_API_FAILURE(result, kEvalAtUVFailure);
    point = PointOf(buffer);
    const mil_unit_vector n = normalise(Triple(buffer, 1));
    normal = MDLKeepsHostOrientation() ? n : -n;
    result.value = true;
    return result;
}

MILResult<bool> MDLSurface::EvalAtUVParam(double u, double v, mil_vector& uDerivative, mil_vector& vDerivative,
                                          mil_position& point, mil_unit_vector& normal) const
{
    MILResult<bool> result;
    ISurface* surface = GetHostPtr();
    if (!surface) return MDL_NULL_ENTITY(result);
    double buffer[kEvaluateBuffer] = {};
    // Order 1 in both directions gives the point, the u derivative, the v derivative, a fourth
    // triple that is not used, and the normal at position 4. With switch 3 off both derivatives
    // and the normal are reversed together.
    if (surface->IEvaluate(u, v, 1, 1, buffer) != S_OK) return MDL_API_FAILURE(result, kEvalAtUVFailure);
    const bool keep = MDLKeepsHostOrientation();
    point = PointOf(buffer);
    uDerivative = keep ? Triple(buffer, 1) : -Triple(buffer, 1);
    vDerivative = keep ? Triple(buffer, 2) : -Triple(buffer, 2);
    const mil_unit_vector n = normalise(Triple(buffer, 4));
    normal = keep ? n : -n;
    result.value = true;
    return result;
}

MILResult<bool> MDLSurface::EvalUDerivative(double u, double v, mil_vector& uDerivative, mil_position& point,
                                            mil_unit_vector& normal) const
{
    MILResult<bool> result;
    ISurface* surface = GetHostPtr();
    if (!surface) return MDL_NULL_ENTITY(result);
    double buffer[kEvaluateBuffer] = {};
    // Order 1 in u alone gives two triples before the normal, which is therefore at position 2.
    // Switch 3 is not consulted: derivative and normal keep the host's direction, unlike in
    // EvalAtUVParam.
    if (surface->IEvaluate(u, v, 1, 0, buffer) != S_OK) return MDL_API_FAILURE(result, kEvalAtUVFailure);
    point = PointOf(buffer);
    uDerivative = Triple(buffer, 1);
    normal = normalise(Triple(buffer, 2));
    result.value = true;
    return result;
}

MILResult<bool> MDLSurface::EvalVDerivative(double u, double v, mil_vector& vDerivative, mil_position& point,
                                            mil_unit_vector& normal) const
{
    MILResult<bool> result;
    ISurface* surface = GetHostPtr();
    if (!surface) return MDL_NULL_ENTITY(result);
    double buffer[kEvaluateBuffer] = {};
    // Order 1 is asked for in both directions although only v is wanted, so the v derivative is at
    // position 2 and the normal at 4. Here too the host's direction is kept.
    if (surface->IEvaluate(u, v, 1, 1, buffer) != S_OK) return MDL_API_FAILURE(result, kEvalAtUVFailure);
    point = PointOf(buffer);
    vDerivative = Triple(buffer, 2);
    normal = normalise(Triple(buffer, 4));
    result.value = true;
    return result;
}

MILResult<bool> MDLSurface::EvalAtPos(const mil_position& point, mil_unit_vector& firstDirection,
                                      double& firstCurvature, mil_unit_vector& secondDirection,
                                      double& secondCurvature, mil_unit_vector& normal) const
{
    MILResult<bool> result;
    ISurface* surface = GetHostPtr();
    if (!surface) return MDL_NULL_ENTITY(result);
    // Triples 0, 1 and 2 are the normal and the two directions; 9 and 10 are the curvatures in the
    // same order as the directions. The signs are the host's, whatever switch 3 says.
    double v[11] = {};
    if (surface->IEvaluateAtPoint(point.x, point.y, point.z, v) != S_OK)
        return MDL_API_FAILURE(result, "CV API Failure: [ ISurface::IEvaluateAtPoint in MDLSurface::EvalAtPos() ]");
    normal = normalise(Triple(v, 0));
    firstDirection = normalise(Triple(v, 1));
    secondDirection = normalise(Triple(v, 2));
    firstCurvature = v[9];
    secondCurvature = v[10];
    result.value = true;
    return result;
}

MILResult<bool> MDLSurface::EvalCurvaturesAtUV(double u, double v, mil_unit_vector& firstDirection,
                                               double& firstCurvature, mil_unit_vector& secondDirection,
                                               double& secondCurvature, mil_unit_vector& normal) const
{
    mil_position point;
    // The curvature request takes a position, so the parameters are first turned into a point.
    MILResult<bool> at = EvalAtUVParam(u, v, point, normal);
    if (at.status != MIL_STATUS_OK) return at;
    // EvalAtPos gives a normal that ignores switch 3; it is dropped so that the caller keeps the
    // one EvalAtUVParam oriented. If this second request fails, normal has already been set, but
    // the directions and curvatures have not.
    mil_unit_vector discarded;
    return EvalAtPos(point, firstDirection, firstCurvature, secondDirection, secondCurvature, discarded);
}

MILResult<bool> MDLSurface::GetParam(const mil_position& point, double uv[2]) const
{
    MILResult<bool> result;
    ISurface* surface = GetHostPtr();
    if (!surface) return MDL_NULL_ENTITY(result);
    // Answered into a local first, so uv keeps its values when the request fails.
    double answer[2] = {};
    if (surface->IReverseEvaluate(point.x, point.y, point.z, answer) != S_OK)
        return MDL_API_FAILURE(result, "CV API Failure: [ ISurface::IReverseEvaluate in MDLSurface::GetParam() ]");
    uv[0] = answer[0];
    uv[1] = answer[1];
    result.value = true;
    return result;
}

MILResult<bool> MDLSurface::GetUVRange(mil_par_box& range) const
{
    MILResult<bool> result;
    ISurface* surface = GetHostPtr();
    if (!surface) return MDL_NULL_ENTITY(result);
    double v[12] = {};
    if (surface->IParameterization(v) != S_OK)
        return MDL_API_FAILURE(result, "CV\tAPI Failure: [ ISurface::IParameterization MDLSurface::GetUVRange() ]");
    range = mil_par_box(mil_interval(v[0], v[1]), mil_interval(v[2], v[3]));
    result.value = true;
    return result;
}

MILResult<bool> MDLSurface::GetCurvatures(double& first, double& second) const
{
    MILResult<bool> result;
    // Set before the null test, so every failure leaves -1.0 in both. A real curvature can be -1.0
    // as well, so the caller must go by the status and not by the number.
    first = -1.0;
    second = -1.0;
    ISurface* surface = GetHostPtr();
    if (!surface) return MDL_NULL_ENTITY(result);
    mil_par_box range;
    GetUVRange(range);
    // One sample at the middle of the range stands for the whole surface, which is exact only
    // where the curvatures are constant, as on a sphere or a cylinder.
    const mil_par_pos mid = range.mid();
    double buffer[kEvaluateBuffer] = {};
    if (surface->IEvaluate(mid.u, mid.v, 2, 2, buffer) != S_OK)
        return MDL_API_FAILURE(result, "CV\tAPI Failure: [ ISurface::IEvaluate MDLSurface::GetCurvatures() ]");
    double v[11] = {};
    if (surface->IEvaluateAtPoint(buffer[0], buffer[1], buffer[2], v) != S_OK)
        return MDL_API_FAILURE(result, "CV\tAPI Failure: [ ISurface::IEvaluateAtPoint MDLSurface::GetCurvatures() ]");
    first = v[9];
    second = v[10];
    result.value = true;
    return result;
}

MILResult<bool> MDLSurface::GetType(int& kind) const
{
    MILResult<bool> result;
    ISurface* surface = GetHostPtr();
    if (!surface) return MDL_NULL_ENTITY(result);
    // Only the answer 1 counts; the tests' result codes are not checked.
    using Test = HRESULT (ISurface::*)(VARIANT_BOOL*);
    static constexpr struct {
        Test test;
        int kind;
    } kTests[] = {
        {&ISurface::IsPlane, 0}, {&ISurface::IsCylinder, 1}, {&ISurface::IsCone, 1},    {&ISurface::IsTorus, 3},
        {&ISurface::IsSphere, 2}, {&ISurface::IsRevolved, 6}, {&ISurface::IsSwept, 5},
    };
    // Stays 4 when no test answers 1; otherwise the first hit in table order decides. Cylinder and
    // cone both give 1, in line with GetConeParams, which reads the two together.
    kind = 4;
    for (const auto& t : kTests) {
        // Starts at 0 for each test, so a request that does not write it counts as a no.
        VARIANT_BOOL answer = 0;
        (surface->*t.test)(&answer);
        if (answer == 1) {
            kind = t.kind;
            break;
        }
    }
    result.value = true;
    return result;
}

MILResult<bool> MDLSurface::GetParamCurve(int direction, double parameter, MDLCurve& curve) const
{
    MILResult<bool> result;
    ISurface* surface = GetHostPtr();
    if (!surface) return MDL_NULL_ENTITY(result);
    ICurve* iso = nullptr;
    if (direction == 0 || direction == 1) {
        // A failing request is not reported. Should it still hand back a curve, that curve is
        // released and nulled so that it is not stored below. A direction other than 0 or 1 skips
        // the host and gives a null curve.
        if (surface->IMakeIsoCurve(direction, parameter, &iso) != S_OK && iso) {
            iso->Release();
            iso = nullptr;
        }
    }
    curve = iso;
    if (iso) iso->Release();
    return result;
}

MILResult<bool> MDLSurface::GetClosestPoint(const mil_position& point, mil_position& closest) const
{
    MILResult<bool> result;
    ISurface* surface = GetHostPtr();
    if (!surface) return MDL_NULL_ENTITY(result);
    double v[5] = {};
    if (surface->IGetClosestPointOn(point.x, point.y, point.z, v) != S_OK)
        return MDL_API_FAILURE(result, "CV API Failure: [ ISurface::IGetClosestPointOn in MDLSurface::GetClosestPoint() ]");
    closest = PointOf(v);
    result.value = true;
    return result;
}

MILResult<bool> MDLSurface::IsDegenerate() const
{
    return MILResult<bool>();
}
