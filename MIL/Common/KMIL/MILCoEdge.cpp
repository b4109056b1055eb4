/*
 * Answers questions about one use of an edge in a face's loop by forwarding them to the host
 * wrapper and turning its records into this layer's handles. Point, tangent and normal queries
 * follow one path: a spot (start, middle or end) becomes a parameter, and PointAt evaluates the
 * curve there and, when asked, the face normal. Statuses travel back along that path, while the
 * short forms and value members drop them. The free functions at the end compare two co-edges
 * through the same calls. The class adds no fields to its handle, so nothing is cached here.
 */
#include "MIL/Common/KMIL/MILCoEdge.h"

#include <type_traits>

#include "MIL/CV/MDL/MDLLoop.h"
#include "MIL/MILError.h"
#include "MIL/Common/KMIL/MILCurve.h"
#include "MIL/Common/KMIL/MILEdge.h"
#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/Common/KMIL/MILLoop.h"
#include "MIL/Common/KMIL/MILSurface.h"
#include "MIL/Common/KMIL/MILVertex.h"

MILResult<bool> MILCoEdge::GetStartEndParamsPos(double* startParam, double* endParam, mil_position* startPoint,
                                                mil_position* endPoint) const
{
    return Mdl().GetStartEndParamsPos(startParam, endParam, startPoint, endPoint);
}

MILResult<bool> MILCoEdge::GetSense() const { return Mdl().GetSense(); }

MILResult<MILCoEdge> MILCoEdge::GetNext() const { return MILAsRecord<MILCoEdge>(Mdl().GetNext()); }
MILResult<MILCoEdge> MILCoEdge::GetPrevious() const { return MILAsRecord<MILCoEdge>(Mdl().GetPrevious()); }
MILResult<MILCoEdge> MILCoEdge::GetPartner() const { return MILAsRecord<MILCoEdge>(Mdl().GetPartner()); }
MILResult<MILLoop> MILCoEdge::GetLoop() const { return MILAsRecord<MILLoop>(Mdl().GetLoop()); }

MILResult<MILFace> MILCoEdge::GetFace() const
{
    // Goes by way of the loop, so a loop that cannot be had ends the query with the loop's status.
    // That status is wrapped in an MDLFace record so that both exits convert through MILAsRecord.
    const MILResult<MDLLoop> loop = Mdl().GetLoop();
    if (loop.status != MIL_STATUS_OK) return MILAsRecord<MILFace>(MILResult<MDLFace>{loop.status, MDLFace()});
    return MILAsRecord<MILFace>(loop.value.GetFace());
}

MILResult<MILFace> MILCoEdge::GetPartnerFace() const { return MILAsRecord<MILFace>(Mdl().GetPartnerFace()); }
MILResult<MILEdge> MILCoEdge::GetEdge() const { return MILAsRecord<MILEdge>(Mdl().GetEdge()); }

namespace {

// The vertex at one end of the co-edge: its edge's own end when the co-edge runs with the edge,
// the other end when it runs against it.
MILResult<MILVertex> CoEdgeVertex(const MDLCoEdge& coedge, bool atStart)
{
    const MILResult<bool> sense = coedge.GetSense();
    if (sense.status != MIL_STATUS_OK) return {sense.status, MILVertex()};
    const MILResult<MDLEdge> edge = coedge.GetEdge();
    if (edge.status != MIL_STATUS_OK) return {edge.status, MILVertex()};
    // Equality covers both directions: with sense true the co-edge's start is the edge's start
    // (true == true), and with sense false its end is the edge's start (false == false). The two
    // mixed cases pick the edge's end vertex.
    const bool edgeStart = sense.value == atStart;
    return MILAsRecord<MILVertex>(edgeStart ? edge.value.GetStartVertex() : edge.value.GetEndVertex());
}

}  // namespace

MILResult<MILVertex> MILCoEdge::GetStartVertex() const { return CoEdgeVertex(Mdl(), true); }
MILResult<MILVertex> MILCoEdge::GetEndVertex() const { return CoEdgeVertex(Mdl(), false); }

MILCoEdge MILCoEdge::Next() const { return GetNext().value; }
MILCoEdge MILCoEdge::Previous() const { return GetPrevious().value; }
MILCoEdge MILCoEdge::Partner() const { return GetPartner().value; }
MILLoop MILCoEdge::Loop() const { return GetLoop().value; }
MILFace MILCoEdge::Face() const { return GetFace().value; }
MILFace MILCoEdge::PartnerFace() const { return GetPartnerFace().value; }
MILEdge MILCoEdge::Edge() const { return GetEdge().value; }
MILVertex MILCoEdge::StartVertex() const { return GetStartVertex().value; }
MILVertex MILCoEdge::EndVertex() const { return GetEndVertex().value; }
MILCurve MILCoEdge::Curve() const { return MILCurve(); }

MILResult<double> MILCoEdge::GetMidParam() const
{
    MILResult<double> result;
    double start = 0.0, end = 0.0;
    const MILResult<bool> params = GetStartEndParamsPos(&start, &end, nullptr, nullptr);
    result.status = params.status;
    // Halfway in parameter, which need not be halfway in length: parameters 2 and 6 give 4. The
    // mean is the same whichever way the co-edge runs.
    if (params.status == MIL_STATUS_OK) result.value = (start + end) / 2.0;
    return result;
}

// Takes the position straight from the range query instead of going through PointAt, as
// GetMidPoint has to.
MILResult<mil_position> MILCoEdge::GetStartPoint() const
{
    MILResult<mil_position> result;
    result.status = GetStartEndParamsPos(nullptr, nullptr, &result.value, nullptr).status;
    return result;
}

MILResult<mil_position> MILCoEdge::GetEndPoint() const
{
    MILResult<mil_position> result;
    result.status = GetStartEndParamsPos(nullptr, nullptr, nullptr, &result.value).status;
    return result;
}

MILResult<bool> MILCoEdge::DerivativeAt(double t, mil_position* point, mil_vector* derivative) const
{
    return Mdl().GetParamInfo(t, point, nullptr, derivative);
}

// Writes nothing when the curve evaluation fails. The normal is fetched last, so when only that
// fails, point and tangent have already been written although the status reports a failure.
MILResult<bool> MILCoEdge::PointAt(double t, mil_position* point, mil_unit_vector* tangent,
                                   mil_unit_vector* normal) const
{
    // Evaluated into a local because the normal's fallback needs the point even when the caller
    // asks for none.
    mil_position at;
    mil_unit_vector along;
    MILResult<bool> result = Mdl().GetParamInfo(t, &at, &along);
    if (result.status != MIL_STATUS_OK) return result;
    if (point) *point = at;
    if (tangent) *tangent = along;
    // A good status with a false value skips the normal and leaves the caller's vector as it was.
    if (normal && result.value) {
        // At the face's own parameters of the point where its curve on the face gives them,
        // else at the point.
        double uv[2] = {0.0, 0.0};
        const MILFace face = Face();
        const MILResult<mil_unit_vector> across =
            Mdl().GetSurfaceParams(t, uv).ok() ? face.GetNormalAtParam(uv[0], uv[1]) : face.GetNormalAt(at);
        if (across.status != MIL_STATUS_OK) {
            result.status = across.status;
            result.value = false;
            return result;
        }
        *normal = across.value;
    }
    return result;
}

namespace {

enum class CoEdgeSpot { Start, Mid, End };

// The parameter of a spot of the co-edge, with the status of reading it.
MILResult<double> SpotParam(const MILCoEdge& coedge, CoEdgeSpot spot)
{
    if (spot == CoEdgeSpot::Mid) return coedge.GetMidParam();
    MILResult<double> result;
    double start = 0.0, end = 0.0;
    result.status = coedge.GetStartEndParamsPos(&start, &end, nullptr, nullptr).status;
    if (result.status == MIL_STATUS_OK) result.value = spot == CoEdgeSpot::Start ? start : end;
    return result;
}

enum class CoEdgeOutput { Point, Tangent, Normal };

// One evaluator for points, tangents and normals. The result type picks the branch at compile
// time, because the address of the value fits only one of PointAt's pointer kinds; for positions
// the which argument has no effect.
template <class T>
MILResult<T> OutputAt(const MILCoEdge& coedge, double t, CoEdgeOutput which)
{
    MILResult<T> result;
    if constexpr (std::is_same_v<T, mil_position>) {
        result.status = coedge.PointAt(t, &result.value, nullptr, nullptr).status;
    } else {
        // Just one of the two pointers is passed on, so a tangent query does not cost a normal
        // lookup on the face.
        const bool tangent = which == CoEdgeOutput::Tangent;
        const MILResult<bool> at =
            coedge.PointAt(t, nullptr, tangent ? &result.value : nullptr, tangent ? nullptr : &result.value);
        result.status = at.status;
        // Ensures the zero vector goes with a failing status, whatever the record held before.
        if (at.status != MIL_STATUS_OK) result.value = mil_null_unit_vector;
    }
    return result;
}

template <class T>
MILResult<T> OutputAtSpot(const MILCoEdge& coedge, CoEdgeSpot spot, CoEdgeOutput which)
{
    // The parameter is settled first; if it cannot be read, nothing is evaluated and its status
    // goes out with a default value.
    const MILResult<double> t = SpotParam(coedge, spot);
    if (t.status != MIL_STATUS_OK) return {t.status, T()};
    return OutputAt<T>(coedge, t.value, which);
}

}  // namespace

// A point on the curve at the mean parameter, not the midpoint of the chord between the ends.
MILResult<mil_position> MILCoEdge::GetMidPoint() const
{
    return OutputAtSpot<mil_position>(*this, CoEdgeSpot::Mid, CoEdgeOutput::Point);
}

MILResult<mil_unit_vector> MILCoEdge::GetStartTangent() const
{
    return OutputAtSpot<mil_unit_vector>(*this, CoEdgeSpot::Start, CoEdgeOutput::Tangent);
}

MILResult<mil_unit_vector> MILCoEdge::GetMidTangent() const
{
    return OutputAtSpot<mil_unit_vector>(*this, CoEdgeSpot::Mid, CoEdgeOutput::Tangent);
}

MILResult<mil_unit_vector> MILCoEdge::GetEndTangent() const
{
    return OutputAtSpot<mil_unit_vector>(*this, CoEdgeSpot::End, CoEdgeOutput::Tangent);
}

// The normal is that of this co-edge's own face; across a sharp edge the partner co-edge gives a
// different one at the same place.
MILResult<mil_unit_vector> MILCoEdge::GetStartNormal() const
{
    return OutputAtSpot<mil_unit_vector>(*this, CoEdgeSpot::Start, CoEdgeOutput::Normal);
}

MILResult<mil_unit_vector> MILCoEdge::GetMidNormal() const
{
    return OutputAtSpot<mil_unit_vector>(*this, CoEdgeSpot::Mid, CoEdgeOutput::Normal);
}

MILResult<mil_unit_vector> MILCoEdge::GetEndNormal() const
{
    return OutputAtSpot<mil_unit_vector>(*this, CoEdgeSpot::End, CoEdgeOutput::Normal);
}

MILResult<mil_position> MILCoEdge::GetPointAt(double t) const
{
    return OutputAt<mil_position>(*this, t, CoEdgeOutput::Point);
}

MILResult<mil_unit_vector> MILCoEdge::GetTangentAt(double t) const
{
    return OutputAt<mil_unit_vector>(*this, t, CoEdgeOutput::Tangent);
}

MILResult<mil_unit_vector> MILCoEdge::GetNormalAt(double t) const
{
    return OutputAt<mil_unit_vector>(*this, t, CoEdgeOutput::Normal);
}

MILResult<bool> MILCoEdge::CurveOnFaceParamAt(double t, mil_par_pos& uv) const
{
    double param[2] = {0.0, 0.0};
    const MILResult<bool> found = Mdl().GetSurfaceParams(t, param);
    // The caller's uv is replaced only on success, so a preset value survives a failure.
    if (found.ok()) uv = mil_par_pos(param[0], param[1]);
    return found;
}

MILResult<bool> MILCoEdge::SurfaceParamAt(double t, mil_par_pos& uv) const
{
    MILResult<bool> result;
    // Tested first because a failed lookup below is taken as a reason to try the second route,
    // which makes no sense for a null co-edge.
    if (IsNull()) {
        MILReportNullEntity(__FILE__, __LINE__);
        result.status = MIL_STATUS_NULL_ENTITY;
        return result;
    }
    double param[2] = {0.0, 0.0};
    // A failure here is not passed on: it only switches to the second route, whose own status then
    // decides the result.
    if (Mdl().GetSurfaceParams(t, param).ok()) {
        uv = mil_par_pos(param[0], param[1]);
        result.value = true;
        return result;
    }
    mil_position point;
    const MILResult<bool> at = PointAt(t, &point, nullptr, nullptr);
    if (at.status != MIL_STATUS_OK) {
        result.status = at.status;
        return result;
    }
    const MILResult<bool> found = Face().GetSurface().GetParam(point, param);
    result.status = found.status;
    if (found.status != MIL_STATUS_OK) return result;
    uv = mil_par_pos(param[0], param[1]);
    result.value = true;
    return result;
}

MILResult<bool> MILCoEdge::ExtremePointsAlong(const mil_unit_vector& dir, mil_position& highest,
                                              mil_position& lowest) const
{
    MILResult<bool> result;
    double s = 0.0, e = 0.0;
    mil_position start;
    result.status = GetStartEndParamsPos(&s, &e, &start, nullptr).status;
    if (result.status != MIL_STATUS_OK) return result;
    // Both extremes begin at the start point, so for a straight co-edge square to dir they stay
    // there.
    mil_position low = start, high = start;
    constexpr int kSteps = 20;
    for (int i = 0; i <= kSteps; ++i) {
        mil_position q;
        // Twenty steps give both ends and 19 points between: with s = 0 and e = 10 the spacing is
        // 0.5 and i = 20 lands on 10. One sample that fails abandons the search with both outputs
        // unwritten.
        result.status = PointAt(s + (e - s) / kSteps * i, &q, nullptr, nullptr).status;
        if (result.status != MIL_STATUS_OK) return result;
        // The chord is scaled to unit length before the dot product, so the tolerance is compared
        // with its cosine to dir, not with a height. With dir = (0, 0, 1) and low at the origin, q
        // = (3, 0, -4) gives -0.8 and becomes the new low.
        if (dot_clamped(normalise(q - low), dir) + mil_linear_tolerance < 0.0) low = q;
        if (dot_clamped(normalise(high - q), dir) + mil_linear_tolerance < 0.0) high = q;
    }
    highest = high;
    lowest = low;
    result.value = true;
    return result;
}

double MILCoEdge::EdgeLength() const { return Edge().GetLength().value; }

double MILCoEdge::CurveLength(double t) const
{
    // The start is read from the edge and not from this co-edge, whose own start is the edge's
    // other end when it runs reversed.
    const MILEdge edge = Edge();
    double start = 0.0;
    if (edge.GetStartEndParamsPos(&start, nullptr, nullptr, nullptr).status != MIL_STATUS_OK) return 0.0;
    return edge.Curve().GetLength(start, t).value;
}

bool MILCoEdge::SenseInFace(const MILFace& face) const
{
    const MILEdge edge = Edge();
    if (edge.IsNull()) return false;
    const bool along = edge.EdgeInFaceSense(face).value;
    // An edge that runs along the face's sense (along true), seen from a co-edge of sense false,
    // gives false.
    return GetSense().value ? along : !along;
}

int MILCoEdge::CircleOfEdge(mil_position* centre, double* radius) const
{
    const MILCurve curve = Edge().Curve();
    int kind = 8;
    if (curve.GetType(kind).status != MIL_STATUS_OK) return 8;
    if (kind == 1) {
        mil_position c;
        mil_vector axis;
        double r = 0.0;
        // Centre and radius are written only after the circle's parameters have been read, so for
        // other kinds and on failure the caller's values stay.
        if (curve.GetCircleParams(c, axis, r).status != MIL_STATUS_OK) return 8;
        if (centre) *centre = c;
        if (radius) *radius = r;
    }
    return kind;
}

namespace {

// The common end of two co-edges, tried start-start, start-end, end-start, end-end: the
// parameter of that end on each co-edge.
bool CommonEndParams(const MILCoEdge& p, const MILCoEdge& q, double& tp, double& tq)
{
    double ps = 0.0, pe = 0.0, qs = 0.0, qe = 0.0;
    mil_position p0, p1, q0, q1;
    if (p.GetStartEndParamsPos(&ps, &pe, &p0, &p1).status != MIL_STATUS_OK) return false;
    if (q.GetStartEndParamsPos(&qs, &qe, &q0, &q1).status != MIL_STATUS_OK) return false;
    // Each row pairs two ends with their parameters, and the order decides which end wins when
    // both are shared. For p from A to B and q from B to A, start-start fails and start-end
    // matches at A, giving tp = ps and tq = qe.
    const struct {
        const mil_position& a;
        const mil_position& b;
        double ta, tb;
    } ends[] = {{p0, q0, ps, qs}, {p0, q1, ps, qe}, {p1, q0, pe, qs}, {p1, q1, pe, qe}};
    for (const auto& end : ends) {
        if (!same_point(end.a, end.b)) continue;
        tp = end.ta;
        tq = end.tb;
        return true;
    }
    return false;
}

}  // namespace

// Judges only the first common end found, even when the two share both. A failed read, like the
// lack of a common end, counts as not tangent.
bool TangentAtCommonEnd(const MILCoEdge& p, const MILCoEdge& q)
{
    double tp = 0.0, tq = 0.0;
    if (!CommonEndParams(p, q, tp, tq)) return false;
    mil_unit_vector a, b;
    if (p.PointAt(tp, nullptr, &a, nullptr).status != MIL_STATUS_OK) return false;
    if (q.PointAt(tq, nullptr, &b, nullptr).status != MIL_STATUS_OK) return false;
    return parallel(a, b) != 0;
}

// Both junctions must hold: p from A to B closes with q from B to A, but not with another co-edge
// from A to B, although the end points are the same two. A failed read answers false.
bool ClosesWith(const MILCoEdge& p, const MILCoEdge& q)
{
    mil_position p0, p1, q0, q1;
    if (p.GetStartEndParamsPos(nullptr, nullptr, &p0, &p1).status != MIL_STATUS_OK) return false;
    if (q.GetStartEndParamsPos(nullptr, nullptr, &q0, &q1).status != MIL_STATUS_OK) return false;
    return within_distance(p0, q1, mil_linear_tolerance) && within_distance(p1, q0, mil_linear_tolerance);
}

MILFace FaceAcross(const MILCoEdge& coedge)
{
    // Testing the partner first keeps Face() from being asked of a null co-edge; PartnerFace()
    // forwards to the host wrapper without such a test.
    const MILCoEdge partner = coedge.Partner();
    return partner.IsNull() ? MILFace() : partner.Face();
}
