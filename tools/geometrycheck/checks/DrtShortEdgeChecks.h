#pragma once

// The short edge and small face checks. An edge is short when its length is below the
// threshold (absolute, or a factor of the smaller perimeter of its faces) less the length
// tolerance; a face is small when all its edges are short and its area is below the square
// of the absolute threshold less the area tolerance. Both visit the bodies named with
// DrtNameBody and read their measures from the naming objects.

#include "tools/geometrycheck/checks/DrtCheckRun.h"
#include "tools/geometrycheck/checks/DrtParameters.h"
#include "tools/geometrycheck/checks/DrtResults.h"

class DrtShortEdgeAlgorithm : public DrtAlgorithm {
public:
    using DrtAlgorithm::DrtAlgorithm;

    Outcome FindInBodies(DrtResultList<DrtShortEdge>& results) const;
    // The edges of the faces, each once, face by face in list order.
    Outcome FindInFaces(const DrtFaceList& faces, DrtResultList<DrtShortEdge>& results) const;

private:
    template <class List>
    Outcome RunEdges(const List& edges, DrtResultList<DrtShortEdge>& results) const;
};

class DrtSmallFaceAlgorithm : public DrtAlgorithm {
public:
    DrtSmallFaceAlgorithm();
    // Fixes the area bound and tolerance from the parameters.
    explicit DrtSmallFaceAlgorithm(const DrtParameters& parameters);

    Outcome FindInBodies(DrtResultList<DrtSmallFace>& results) const;
    Outcome FindInFaces(const DrtFaceList& faces, DrtResultList<DrtSmallFace>& results) const;

private:
    double m_areaBound;
    double m_areaTolerance;
};

// Wrappers: any exception of a check becomes "Drt_ERROR_exception"; records made so far stay.
Outcome DrtFindShortEdges(const MILBody& body, DrtParameters parameters, DrtResultList<DrtShortEdge>& results);
Outcome DrtFindShortEdgesInFaces(const DrtFaceList& faces, DrtParameters parameters,
                                 DrtResultList<DrtShortEdge>& results);
Outcome DrtFindShortEdgesOfBodies(DrtParameters parameters, DrtResultList<DrtShortEdge>& results);
Outcome DrtFindSmallFaces(const MILBody& body, DrtParameters parameters, DrtResultList<DrtSmallFace>& results);
Outcome DrtFindSmallFacesInFaces(const DrtFaceList& faces, DrtParameters parameters,
                                 DrtResultList<DrtSmallFace>& results);
Outcome DrtFindSmallFacesOfBodies(DrtParameters parameters, DrtResultList<DrtSmallFace>& results);
