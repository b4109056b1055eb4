#pragma once

// The discontinuous edge and face checks: kinks hidden inside one B-spline curve or surface. A
// knot repeated degree times makes the curve pass through a control point, and its directions
// on either side are those of the two control-polygon legs that meet there; the edge or face
// is reported when the legs there point different ways. The checks read no parameters.

#include <vector>

#include "tools/geometrycheck/checks/DrtCheckRun.h"
#include "tools/geometrycheck/checks/DrtParameters.h"
#include "tools/geometrycheck/checks/DrtResults.h"

class MILBody;
class MILEdge;
class MILFace;
struct mil_position;

// The control points at which a clamped knot vector of the order has an interior knot repeated
// exactly order - 1 times (the curve is only positionally continuous there), in knot order.
// knots holds knotCount values.
std::vector<int> DrtPositionalKnots(const double* knots, int knotCount, int order);

// Whether the row of control points turns at point p: the legs to the nearest distinct points
// before and after it meet at an angle (a reversal included). No kink when either side has no
// distinct point.
bool DrtRowKinks(const mil_position* row, int count, int stride, int p);

// Whether a B-spline curve kinks at any of its positional knots. points holds count control
// points.
bool DrtCurveKinks(const double* knots, int knotCount, int order, const mil_position* points, int count);
// Whether a B-spline surface kinks along any positional knot line of either direction; points
// holds uCount x vCount control points, v varying fastest. The face check reads the host's packed
// values in place (below); this form over separate points is the reference the tests hold the
// packed reading to.
bool DrtSurfaceKinks(const double* uKnots, int uKnotCount, int uOrder, const double* vKnots, int vKnotCount,
                     int vOrder, const mil_position* points, int uCount, int vCount);
// The same over control values as the host packs them: dimension values per point (x, y, z and,
// for 4, the weight), v varying fastest.
bool DrtPackedSurfaceKinks(const double* uKnots, int uKnotCount, int uOrder, const double* vKnots, int vKnotCount,
                           int vOrder, const double* values, int dimension, int uCount, int vCount);

// The kink tests of an edge's curve and a face's surface, from the host's B-spline data; false
// when the data cannot be had.
bool DrtEdgeKinks(const MILEdge& edge);
bool DrtFaceKinks(const MILFace& face);

class DrtDiscontinuousEdgeAlgorithm : public DrtAlgorithm {
public:
    using DrtAlgorithm::DrtAlgorithm;

    Outcome FindInBodies(DrtResultList<DrtDiscontinuousEdge>& results) const;
    Outcome FindInFaces(const DrtFaceList& faces, DrtResultList<DrtDiscontinuousEdge>& results) const;

private:
    template <class List>
    Outcome RunEdges(const List& edges, DrtResultList<DrtDiscontinuousEdge>& results) const;
};

class DrtDiscontinuousFaceAlgorithm : public DrtAlgorithm {
public:
    using DrtAlgorithm::DrtAlgorithm;

    Outcome FindInBodies(DrtResultList<DrtDiscontinuousFace>& results) const;
    Outcome FindInFaces(const DrtFaceList& faces, DrtResultList<DrtDiscontinuousFace>& results) const;
};

// Wrappers: any exception of a check becomes "Drt_ERROR_exception"; records made so far stay.
Outcome DrtFindDiscontinuousEdges(const MILBody& body, DrtResultList<DrtDiscontinuousEdge>& results);
Outcome DrtFindDiscontinuousEdgesInFaces(const DrtFaceList& faces, DrtResultList<DrtDiscontinuousEdge>& results);
Outcome DrtFindDiscontinuousEdgesOfBodies(DrtResultList<DrtDiscontinuousEdge>& results);
Outcome DrtFindDiscontinuousFaces(const MILBody& body, DrtResultList<DrtDiscontinuousFace>& results);
Outcome DrtFindDiscontinuousFacesInFaces(const DrtFaceList& faces, DrtResultList<DrtDiscontinuousFace>& results);
Outcome DrtFindDiscontinuousFacesOfBodies(DrtResultList<DrtDiscontinuousFace>& results);
