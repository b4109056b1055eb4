#pragma once

// The knife edge and knife vertex checks. The knife edge check measures, at the middle of each
// edge, the angle between the normals of its two faces (near 180 degrees where the faces fold
// back onto each other like a blade) and reports it inside (angle, angleLimit). The knife
// vertex check measures, at every corner of every face boundary, the angle between the
// boundary's direction arriving and leaving (near 180 degrees where it turns back on itself)
// and reports it above angle. Angles in degrees.

#include "tools/geometrycheck/checks/DrtCheckRun.h"
#include "tools/geometrycheck/checks/DrtParameters.h"
#include "tools/geometrycheck/checks/DrtResults.h"

class MILBody;
struct mil_vector;

// The angle between two directions in degrees, 0 when either is zero within the linear
// tolerance.
double DrtAngleDegrees(const mil_vector& a, const mil_vector& b);

class DrtKnifeEdgeAlgorithm : public DrtAlgorithm {
public:
    using DrtAlgorithm::DrtAlgorithm;

    Outcome FindInBodies(DrtResultList<DrtSkewEdgeAngle>& results) const;
    // The edges of the faces, each once; an edge without two normals is passed over, and the
    // interval is narrowed by the angle tolerance on both sides.
    Outcome FindInFaces(const DrtFaceList& faces, DrtResultList<DrtSkewEdgeAngle>& results) const;

private:
    template <class List>
    Outcome RunEdges(const List& edges, bool faceList, DrtResultList<DrtSkewEdgeAngle>& results) const;
};

class DrtKnifeVertexAlgorithm : public DrtAlgorithm {
public:
    using DrtAlgorithm::DrtAlgorithm;

    Outcome FindInBodies(DrtResultList<DrtSkewVertexAngle>& results) const;
    Outcome FindInFaces(const DrtFaceList& faces, DrtResultList<DrtSkewVertexAngle>& results) const;
};

// Wrappers: any exception of a check becomes "Drt_ERROR_exception"; records made so far stay.
Outcome DrtFindKnifeEdges(const MILBody& body, DrtParameters parameters, DrtResultList<DrtSkewEdgeAngle>& results);
Outcome DrtFindKnifeEdgesInFaces(const DrtFaceList& faces, DrtParameters parameters,
                                 DrtResultList<DrtSkewEdgeAngle>& results);
Outcome DrtFindKnifeEdgesOfBodies(DrtParameters parameters, DrtResultList<DrtSkewEdgeAngle>& results);
Outcome DrtFindKnifeVertices(const MILBody& body, DrtParameters parameters,
                             DrtResultList<DrtSkewVertexAngle>& results);
Outcome DrtFindKnifeVerticesInFaces(const DrtFaceList& faces, DrtParameters parameters,
                                    DrtResultList<DrtSkewVertexAngle>& results);
Outcome DrtFindKnifeVerticesOfBodies(DrtParameters parameters, DrtResultList<DrtSkewVertexAngle>& results);
