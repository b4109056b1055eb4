#pragma once

// One candidate pair of faces of a body comparison: a face of the first body and a face of the
// second with the same surface kind and overlapping boxes. The engine fills in the kind, the
// boxes and the analytic parameters, then asks SurfacesMatch, ComputeRelation and Compare
// (with RecordEdgePairs when edges are to be paired); after the pairs it does not keep are
// gone, LinkToFaces, then MayOverlap, UnlinkFromFaces and the predicates of its optimiser pass,
// and ClearFaceMarks at the end. The tolerances are those of GetBodyDiffOptions.
//
// FaceDiffTol is the variant made when the options ask for a tolerant comparison: it walks
// loops along their co-edges, never matches one-edge loops, and reads recognised curve kinds
// only for B-spline edges.

#include "MIL/Common/KMIL/MILCoEdge.h"
#include "MIL/Common/KMIL/MILEdge.h"
#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/Common/KMIL/MILLoop.h"
#include "MIL/MILEntityList.h"
#include "MIL/mil_box.h"

class BDiffSurfParams;

// FaceDiff::result.
struct FaceDiffResult {
    enum : int {
        None = -1,  // Compare has not run
        Same = 0,
        Unrelated = 2,
        Modified = 3,
        Mismatched = 4,
    };
};

// FaceDiff::relation.
struct FaceRelation {
    enum : int {
        SameLoopCounts = 0,
        Nested = 1,
        NoContact = 2,
        EqualBoxes = 3,
        Other = 4,
    };
};

class FaceDiff {
public:
    FaceDiff(const MILFace& first, const MILFace& second);
    FaceDiff(const FaceDiff&) = delete;
    FaceDiff& operator=(const FaceDiff&) = delete;

    // Loop and edge matching, in this order; FaceDiffTol overrides all of them.
    // The first co-edges of the two loops, c1 of the first, c2 of the second, that start at the
    // same point (or whose edges are already paired with each other). c1 and c2 are set only
    // when the end points meet as well; false at once when both are set on entry.
    virtual bool FindCoEdgePair(const MILLoop& loop1, const MILLoop& loop2, MILCoEdge& c1, MILCoEdge& c2);
    virtual bool MatchSingleEdgeLoops(const MILLoop& loop1, const MILLoop& loop2);
    virtual bool MatchMultiEdgeLoops(const MILLoop& loop1, const MILLoop& loop2);
    virtual bool MatchDegenerateLoops(const MILLoop& loop1, const MILLoop& loop2);
    // Pairs the still unpaired edges of a Modified pair; false without doing anything for any
    // other result.
    virtual bool RecordEdgePairs();
    // Takes the pair out of its faces' pair lists first, so that no face leads to a freed pair.
    // The parameter objects belong to the engine.
    virtual ~FaceDiff();

    // Whether both faces lie on the same surface (and, with sameOrientation, face the same way).
    bool SurfacesMatch(bool sameOrientation);
    void ComputeRelation();
    int Compare();

    // Face links: always true.
    bool LinkToFaces();
    bool UnlinkFromFaces();
    bool ClearFaceMarks();

    // Predicates of the engine's optimiser pass.
    bool NeighboursPaired() const;
    bool EdgeCountsDiffer() const;
    bool IsAmbiguous() const;

    // Surface tests per kind.
    bool PlanesMatch(bool sameOrientation);
    bool ConesMatch(bool sameOrientation);
    bool SpheresMatch(bool sameOrientation);
    bool ToriMatch(bool sameOrientation);
    bool OtherSurfacesMatch(bool sameOrientation);
    bool ConeOrientationAgrees(bool sameOrientation);
    bool SphereOrientationAgrees(bool sameOrientation);
    bool TorusOrientationAgrees(bool sameOrientation);
    bool SplineDataEqual() const;

    // Loop searches.
    bool CheckEdgePairing();
    bool FindLoopPair(MILCoEdge& c1, MILCoEdge& c2);
    bool IsSame();
    bool BothLoopless() const;
    bool FindOverlappingEdges(MILCoEdge& c1, MILCoEdge& c2, mil_position& point);
    bool FindOverlappingEdgesInLoops(const MILLoop& loop1, const MILLoop& loop2, MILCoEdge& c1, MILCoEdge& c2,
                                     mil_position& point);

    // Overlap tests.
    bool SampledOverlap();
    bool MayOverlap();
    bool CornersOverlap();
    bool AreaOverlapExceeds();
    bool FindCommonVertices(MILEntityList& vertices1, MILEntityList& vertices2, MILEntityList& coedges1,
                            MILEntityList& coedges2);

    MILFace face1;
    MILFace face2;
    bool keep = false;
    // 0 plane, 1 cylinder or cone, 2 sphere, 3 torus, 4 other; 5 not set.
    int kind = 5;
    int result = FaceDiffResult::None;
    mil_box box1;
    mil_box box2;
    int relation = FaceRelation::Other;
    // With Nested: 1 the second box lies inside the first, 2 the first inside the second.
    int nestedSide = 0;
    const BDiffSurfParams* params1 = nullptr;
    const BDiffSurfParams* params2 = nullptr;
    bool merged = false;
    bool edgeOverlap = false;
    bool edgePaired = false;
    int changeKind = 0;

protected:
    // The two faces' boxes for choosing the face to sample: their own when both can be had,
    // else the pair's boxes.
    void SamplingBoxes(mil_box& first, mil_box& second) const;
    // The face to sample (p) and the other (q): the first face when its box is the smaller.
    void SampledFaces(MILFace& p, MILFace& q) const;
    // RecordEdgePairs with the curve kinds read as the variant reads them (tolerantKinds: the
    // recognised kind replaces only a B-spline's).
    bool RecordEdgePairsWith(bool tolerantKinds);
    void RecordEdgePairsBetween(const MILEntityList& first, const MILEntityList& second, bool tolerantKinds);
    bool MatchLoopsOfClass(const MILLoop& loop1, const MILLoop& loop2);
};

class FaceDiffTol : public FaceDiff {
public:
    using FaceDiff::FaceDiff;

    bool FindCoEdgePair(const MILLoop& loop1, const MILLoop& loop2, MILCoEdge& c1, MILCoEdge& c2) override;
    // Always false.
    bool MatchSingleEdgeLoops(const MILLoop& loop1, const MILLoop& loop2) override;
    bool MatchMultiEdgeLoops(const MILLoop& loop1, const MILLoop& loop2) override;
    bool MatchDegenerateLoops(const MILLoop& loop1, const MILLoop& loop2) override;
    bool RecordEdgePairs() override;
    ~FaceDiffTol() override;
};

// The tight box of a face from samples along its outer loops; false for faces without loops,
// spheres, tori, faces of no known kind and one-loop faces of other surfaces.
bool ComputeFaceBox(const MILFace& face, mil_box& box);

// Whether two edges lie on the same line, circle or ellipse.
bool LinesMatch(const MILEdge& edge1, const MILEdge& edge2);
bool CirclesMatch(const MILEdge& edge1, const MILEdge& edge2);
bool EllipsesMatch(const MILEdge& edge1, const MILEdge& edge2);

// Marks the faces on both sides of both co-edges as having a paired edge.
void MarkResolvedFaces(const MILCoEdge& c1, const MILCoEdge& c2);
