#pragma once

// A pair of corresponding faces of the first and the second body, and the record a comparison
// hands its results over in.

#include "MIL/AFRList.h"
#include "MIL/Outcome.h"
#include "platform/host/IFace2.h"

class BdfEdgePair;
class BdfFacePair;
class BdfFacepairChangeInfo;

// Counted face list: holds one reference of each face.
using BdfFaceList = AFRList<IFace2*, 1, 1, voidkey<IFace2*>>;
// Plain pointer lists: neither counted nor deleting.
using BdfChangeList = AFRList<BdfFacepairChangeInfo*, 0, 1, voidkey<BdfFacepairChangeInfo*>>;
using BdfFacePairList = AFRList<BdfFacePair*, 0, 1, voidkey<BdfFacePair*>>;
using BdfEdgePairList = AFRList<BdfEdgePair*, 0, 1, voidkey<BdfEdgePair*>>;

// -1, 0 or 1 as a is below, equal to or above b.
int BdfCompareInts(int a, int b);

class BdfFacePair {
public:
    // Kinds: 1 identical, 2 modified, 3 found by the topology comparison, 0 made from split faces.
    explicit BdfFacePair(int kind);
    BdfFacePair(const BdfFacePair&) = delete;
    BdfFacePair& operator=(const BdfFacePair&) = delete;

    virtual Outcome GetKind(int& kind) const;
    // The face when its side holds exactly one (no reference added); otherwise the outcome of
    // BDF_ERROR_general_error and face unchanged.
    virtual Outcome GetFace1(IFace2*& face) const;
    virtual Outcome GetFace2(IFace2*& face) const;
    // Adds every face of the side, in order, through the list's counted add; the outcome of
    // BDF_ERROR_general_error (list untouched) when the side is empty.
    virtual Outcome GetFaces1(BdfFaceList& list) const;
    virtual Outcome GetFaces2(BdfFaceList& list) const;
    // Adds the face with one reference; a null face is refused with BDF_ERROR_general_error.
    virtual Outcome AddFace1(IFace2* face);
    virtual Outcome AddFace2(IFace2* face);
    virtual Outcome SetKind(int kind);
    virtual Outcome SetSubKind(int subKind);
    // Releases the faces of both sides and deletes the change records with the change list.
    virtual ~BdfFacePair();

    // True when both sides hold one face each and the host counts a different number of edges
    // on them; false when a side does not hold exactly one face or a count cannot be read.
    bool EdgeCountsDiffer() const;
    // Both read the face-pair marks (BDF_FACEDIFF_ATTRIBUTE) that the topology comparison and
    // the optimiser put on the faces of a result; defined with them in the engine's library.
    // Whether every face across a co-edge of the pair's faces (outer loops first, the first
    // face's before the second's) carries a mark listing a pair of kind 1 or 2; false at the
    // first that carries none, an empty list or a pair of another kind, and when a side does
    // not hold exactly one face.
    bool IsSurroundedByMatches() const;
    // Whether the mark of the first face, or else that of the second, lists two or more pairs.
    bool IsInSeveralPairs() const;

    // Change records (new objects), in the order added; the pair owns and deletes them.
    BdfChangeList changes;
    int kind;
    BdfFaceList faces1;
    BdfFaceList faces2;
    // 1 for a modified pair handed out by the engine, 2 for one found by the topology
    // comparison; 0 until set.
    int subKind = 0;
};

// The results of one comparison, owned by its caller, who deletes the pair and edge-pair
// objects placed in it. The face lists hold one reference of each face.
struct BdfResult {
    BdfFacePairList identicalPairs;
    BdfFacePairList modifiedPairs;
    BdfFaceList onlyInFirst;
    BdfFaceList onlyInSecond;
    BdfFacePairList topologyPairs;
    BdfEdgePairList identicalEdgePairs;
    BdfEdgePairList modifiedEdgePairs;
    BdfEdgePairList edgesOnlyInFirst;
    BdfEdgePairList edgesOnlyInSecond;
};
