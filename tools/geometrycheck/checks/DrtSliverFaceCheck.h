#pragma once

// The sliver face check: a face is a sliver when its area is below that of a strip of the
// threshold width with the face's perimeter, d = (P/2 - w) w (or the measure of the chosen
// mode). The area of the polygon through the start and middle points of the face's boundary
// rejects most ordinary faces before the true area is asked of the host. Visits the bodies
// named with DrtNameBody and reads perimeters and areas from the naming objects.

#include <limits>

#include "tools/geometrycheck/checks/DrtCheckRun.h"
#include "tools/geometrycheck/checks/DrtParameters.h"
#include "tools/geometrycheck/checks/DrtResults.h"

class MILBody;
class MILFace;

class DrtSliverFaceAlgorithm : public DrtAlgorithm {
public:
    DrtSliverFaceAlgorithm();
    // Keeps the area tolerance of the parameters.
    explicit DrtSliverFaceAlgorithm(const DrtParameters& parameters);

    Outcome FindInBodies(DrtResultList<DrtSliverFace>& results) const;
    Outcome FindInFaces(const DrtFaceList& faces, DrtResultList<DrtSliverFace>& results) const;
    // Deletes each record's face from the visited body it belongs to and marks the record with
    // the outcome. Changes the body: callers hand it a body they may change.
    Outcome RemoveFaces(const DrtResultList<DrtSliverFace>& results) const;

    // The area below which a face of perimeter P is a sliver.
    double ReferenceArea(double perimeter) const;

private:
    double m_areaTolerance;
};

// The area of the polygon through the start and mid points of the co-edges of the face's one
// loop (with a three-quarter point added for a loop of one co-edge), projected onto the plane
// through its first point across the face normal there. False for a face with more than one
// loop, without a loop, or whose points or normal cannot be had.
bool DrtLoopPolygonArea(const MILFace& face, double& area);

// A lower bound of the face's area from its boundary: the length of its vector area, half the
// integral of r x dr round all its loops (the integral of the unit normal over any surface with
// that boundary, at most as long as the surface's area); on a cylinder also r times the
// integral of -z dtheta round the boundary (its area). Each less what the integral's
// refinement, gaps in the boundary and the measured area's accuracy leave uncertain. False when
// a point of the boundary cannot be had, a loop's walk does not come back to its first co-edge,
// or neither form applies: the boundary runs the wrong way round a normal of the face at a
// co-edge's middle, or round the cylinder's side the face's normal points to. The refinement
// ends early once the bound, each integral less twice its last change, is above `enough`.
bool DrtBoundaryAreaBound(const MILFace& face, double& bound,
                          double enough = std::numeric_limits<double>::infinity());

// A closer lower bound of the face's area, for faces near the threshold: the vector area of the
// boundary as the face's own curves on its surface trace it (the boundary the area is measured
// within), from polygons through points of those curves placed on the surface, extrapolated
// from their halvings, less twice the extrapolation's last change. False where a co-edge has no
// curve on the face, the polygons do not settle, or the boundary runs the wrong way round a
// normal.
bool DrtCurveOnFaceAreaBound(const MILFace& face, double& bound);

// Wrappers: any exception of a check becomes "Drt_ERROR_exception"; records made so far stay.
Outcome DrtFindSliverFaces(const MILBody& body, DrtParameters parameters, DrtResultList<DrtSliverFace>& results);
Outcome DrtFindSliverFacesInFaces(const DrtFaceList& faces, DrtParameters parameters,
                                  DrtResultList<DrtSliverFace>& results);
Outcome DrtFindSliverFacesOfBodies(DrtParameters parameters, DrtResultList<DrtSliverFace>& results);
// Nothing in the tool calls it: it deletes faces of the body.
Outcome DrtRemoveSliverFaces(const MILBody& body, const DrtResultList<DrtSliverFace>& results);
