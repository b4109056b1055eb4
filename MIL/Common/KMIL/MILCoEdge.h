#pragma once

// Modeller-independent co-edge: the host co-edge wrapper's forwarders, and the points, unit
// tangents and face normals along the co-edge in its own direction. Each handle forwarder comes
// as a record form (Get...) and a short form that drops the status; both answer a null object
// when the host gives none.

#include "MIL/CV/MDL/MDLCoEdge.h"
#include "MIL/Common/KMIL/MILHandle.h"

#include "MIL/mil_par_vector.h"

class MILCurve;
class MILEdge;
class MILFace;
class MILLoop;
class MILVertex;

class MILCoEdge : public MILHandle<MDLCoEdge> {
public:
    using MILHandle::MILHandle;
    using MILHandle::operator=;
    MILCoEdge() = default;

    // Record forwarders.
    MILResult<bool> GetStartEndParamsPos(double* startParam, double* endParam, mil_position* startPoint,
                                         mil_position* endPoint) const;
    MILResult<bool> GetSense() const;

    MILResult<MILCoEdge> GetNext() const;
    MILResult<MILCoEdge> GetPrevious() const;
    // The co-edge of the same edge in the neighbouring face.
    MILResult<MILCoEdge> GetPartner() const;
    MILResult<MILLoop> GetLoop() const;
    // The face of the co-edge's loop.
    MILResult<MILFace> GetFace() const;
    MILResult<MILFace> GetPartnerFace() const;
    MILResult<MILEdge> GetEdge() const;
    // The edge's start and end vertex, exchanged when the co-edge runs against its edge.
    MILResult<MILVertex> GetStartVertex() const;
    MILResult<MILVertex> GetEndVertex() const;

    MILCoEdge Next() const;
    MILCoEdge Previous() const;
    MILCoEdge Partner() const;
    MILLoop Loop() const;
    MILFace Face() const;
    MILFace PartnerFace() const;
    MILEdge Edge() const;
    MILVertex StartVertex() const;
    MILVertex EndVertex() const;
    // Always null: the layer reads curves through the co-edge's edge.
    MILCurve Curve() const;

    // Parameters run from the co-edge's start to its end (GetStartEndParamsPos); the mid
    // parameter is their mean. Each result is cleared (origin, zero vector) before the call, so
    // a failure leaves that value with the failing status.
    MILResult<double> GetMidParam() const;
    MILResult<mil_position> GetStartPoint() const;
    MILResult<mil_position> GetEndPoint() const;
    MILResult<mil_position> GetMidPoint() const;
    MILResult<mil_unit_vector> GetStartTangent() const;
    MILResult<mil_unit_vector> GetMidTangent() const;
    MILResult<mil_unit_vector> GetEndTangent() const;
    // The face's unit normal (its sense applied) at the co-edge's point: at the point's surface
    // parameters on the face where the edge's curve on the face gives them, else at the point.
    MILResult<mil_unit_vector> GetStartNormal() const;
    MILResult<mil_unit_vector> GetMidNormal() const;
    MILResult<mil_unit_vector> GetEndNormal() const;
    MILResult<mil_position> GetPointAt(double t) const;
    MILResult<mil_unit_vector> GetTangentAt(double t) const;
    MILResult<mil_unit_vector> GetNormalAt(double t) const;
    // Point and unit tangent at t, and the face normal there; each output may be null. The
    // normal is asked only when the point could be had.
    MILResult<bool> PointAt(double t, mil_position* point, mil_unit_vector* tangent, mil_unit_vector* normal) const;
    // Point and first derivative of the edge's curve at t, the derivative in the co-edge's
    // direction (negated where the co-edge runs against its edge); either output may be null.
    MILResult<bool> DerivativeAt(double t, mil_position* point, mil_vector* derivative) const;
    // The face surface's (u, v) of the point at t: from the edge's curve on the face where the
    // host keeps one, else the point placed on the surface.
    MILResult<bool> SurfaceParamAt(double t, mil_par_pos& uv) const;
    // The same from the edge's curve on the face only: false (status 1) where the host keeps no
    // such curve running with the edge's parameters.
    MILResult<bool> CurveOnFaceParamAt(double t, mil_par_pos& uv) const;
    // The highest and lowest of 21 evenly spaced points along dir. A sample replaces a running
    // point only when the chord to it points along (highest) or against (lowest) dir by more
    // than the linear tolerance.
    MILResult<bool> ExtremePointsAlong(const mil_unit_vector& dir, mil_position& highest, mil_position& lowest) const;

    // Value members: the status is dropped.
    // The length of the co-edge's edge; 0 on failure.
    double EdgeLength() const;
    // The length of the edge's curve from the edge's start parameter to t; 0 on failure.
    double CurveLength(double t) const;
    // Whether the edge runs along the face's sense, negated when the co-edge runs against its
    // edge; false when the edge cannot be had.
    bool SenseInFace(const MILFace& face) const;
    // The host kind of the edge's curve (not mapped); for a circle (1) its centre and radius.
    // 8 on failure.
    int CircleOfEdge(mil_position* centre, double* radius) const;
    // The kind of the edge's curve by a fresh recognition, the edge's cached text neither read
    // nor written: 0 line, 1 circle (with its centre and the radial vector from the centre to a
    // point of the edge), 2 ellipse, 8 anything else.
    int RecognisedCurveKind(mil_position* centre, mil_vector* radial) const;
    // The edge's kind by MILEdge::GetCurveType without ellipses; for a circle (1) its centre
    // and radius by MILEdge::GetCircleParams. 8 on failure.
    int CircleOfEdgeRecognised(mil_position* centre, double* radius) const;

    // How the co-edge's face meets its partner's face. Kinds: 0 convex and 1 concave (the
    // normals turn about the tangent, angle atan2 of the turn in [0, 2 pi)), 2 smooth convex,
    // 3 smooth concave, 4 smooth and flat (angle 0), 5 folded back concave, 6 folded back
    // convex, 7 folded back otherwise (angle near pi), 8 no partner (angle 0).
    // The normal curvature of the face across the co-edge at t, positive where the face bends
    // away from its normal (the face's sense applied).
    MILResult<double> NormalCurvatureAt(double t) const;
    // Kind and angle for parameter a on this co-edge and b on its partner.
    MILResult<bool> Classify(double a, double b, int& kind, double& angle) const;
    // Kind and angle at the co-edge's start, middle or end; false with kind 8 and angle 0 when
    // there is no partner.
    MILResult<bool> ConvexityAtStart(int& kind, double& angle) const;
    MILResult<bool> ConvexityAtMid(int& kind, double& angle) const;
    MILResult<bool> ConvexityAtEnd(int& kind, double& angle) const;
    // The kinds of the members above, status dropped; angle may be null.
    int StartConvexity(double* angle = nullptr) const;
    int MidConvexity(double* angle = nullptr) const;
    int EndConvexity(double* angle = nullptr) const;
    // answer 1 when a co-edge of an edge at the edge's end (atEnd) or start vertex is concave
    // in the middle, else 0. A null co-edge is reported and answers status 2.
    MILResult<bool> VertexHasConcaveEdge(bool atEnd, int& answer) const;
    int ConcaveEdgeAtVertex(bool atEnd) const;
};

// The face of the co-edge's partner; null, and nothing reported, on a sheet's boundary where the
// co-edge has no partner.
MILFace FaceAcross(const MILCoEdge& coedge);
// Whether two co-edges meet at an end where their tangents are parallel (either way round).
bool TangentAtCommonEnd(const MILCoEdge& p, const MILCoEdge& q);
// Whether p starts where q ends and ends where q starts, each within the linear tolerance.
bool ClosesWith(const MILCoEdge& p, const MILCoEdge& q);
// Whether both co-edges are recognised as lines and their chords are parallel (either way).
bool SameLineDirection(const MILCoEdge& p, const MILCoEdge& q);
