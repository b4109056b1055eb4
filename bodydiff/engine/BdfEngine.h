#pragma once

// The body comparison engine: pairs the faces of two face sets, tests and classifies the pairs
// and resolves faces left with several partners. One engine serves one comparison: made over the
// two face arrays, run in the order its caller fixes, read, cleaned up and deleted.
//
// Stages of Run: candidates from overlapping boxes of faces of the same kind, the shape test,
// the loop classification, the interaction stage (with the pair's edge pairing when edges are
// compared), the linking of edges by their end points, and the dropping of pairs not kept. The
// tolerances and flags are those of GetBodyDiffOptions; progress goes through the comparison's
// progress slot, and a stop answer ends the stage that asked.

#include <memory>
#include <vector>

#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/MILEntityList.h"
#include "MIL/mil_box.h"

class BDiffSurfParams;
class BdfFacePair;
class FaceDiff;
struct BdfResult;
struct IFace2;

class BdfEngine {
public:
    // Takes one reference of every face of both arrays (null entries are skipped).
    BdfEngine(IFace2** faces1, int count1, IFace2** faces2, int count2);
    // Deletes the pairs, the candidates, the parameter records and the face pairs it still owns;
    // releases its faces. The marks on faces and edges are Cleanup's.
    ~BdfEngine();
    BdfEngine(const BdfEngine&) = delete;
    BdfEngine& operator=(const BdfEngine&) = delete;

    // Stages 1 to 7; the interaction stage's answer, or the edge linking's when edges are
    // compared.
    bool Run();
    int SelectCandidates();
    void TestShapes();
    void ClassifyTopology();
    bool ClassifyInteractions();
    bool LinkEdges();
    void DropUnkept();

    // Every pair enters itself in the pair attribute of both its faces.
    void AttachPairAttributes();
    // Keeps one pair per face where one is identical, drops shared pairs that cannot overlap,
    // lists the faces left without a partner and, when asked, merges split faces.
    void ResolveMultiplePartners();
    // Modified pairs whose neighbours are all paired become identical.
    void PromoteMovedPairs();
    // Changed pairs whose faces share too little area come apart into unmatched faces.
    void FilterByCommonArea();

    // The pass order of the record interface: Run, AttachPairAttributes,
    // ResolveMultiplePartners, PromoteMovedPairs (optimise), CollectFacePairs, CollectEdgePairs,
    // Cleanup. Always true.
    bool Compare(BdfResult& result);
    // Hands the pairs over as face pairs (kind 1 identical, 2 modified); a face pair no list
    // takes is deleted. Adds the unmatched faces.
    void CollectFacePairs(BdfResult& result);
    // Edge pairs from the edge records (only when edges are compared).
    void CollectEdgePairs(BdfResult& result);
    // Deletes the edge records and removes every comparison attribute from the faces of both
    // sets, their edges and the faces across those edges. Safe to call more than once.
    void Cleanup();

    int GetPairCount() const { return static_cast<int>(pairs.size()); }
    FaceDiff* GetPair(int index) const;
    // A FaceDiffTol when the options ask for the tolerant comparison, else a FaceDiff.
    FaceDiff* MakeFaceDiff(const MILFace& face1, const MILFace& face2) const;
    // boxes_overlap in the form of a comparison callback.
    static int BoxesOverlapCallback(void* context, const mil_box* a, const mil_box* b);

    MILEntityList faces1;
    MILEntityList faces2;
    std::vector<FaceDiff*> candidates;
    // A copy of the pairs after the shape test, not read afterwards (it may name deleted pairs).
    std::vector<FaceDiff*> geometryMatches;
    std::vector<FaceDiff*> pairs;
    std::vector<std::unique_ptr<BDiffSurfParams>> params;
    // Face pairs made for a result record; owned until CollectFacePairs hands them over.
    std::vector<BdfFacePair*> facePairs;
    MILEntityList onlyInFirst;
    MILEntityList onlyInSecond;

    // Whether the box stage looks second-set faces up through a grid instead of testing every
    // one; the candidates and their order are the same either way.
    bool useClashIndex = true;

private:
    // Removes the pair from pairs and deletes it (which takes it out of its faces' lists).
    void DeletePair(FaceDiff* pair);
    void DropAt(size_t index);
    // The face goes to the unmatched faces of its side unless it is there already.
    void AddUnmatched(MILEntityList& list, const MILFace& face);
    // Steps 1 and 2 of ResolveMultiplePartners for one side.
    void KeepIdenticalPartners(const MILEntityList& faces, bool firstSide, std::vector<MILFace>& remembered);
    void MergeSplitFaces(const std::vector<MILFace>& split, int side);
};
