#pragma once

// The topology comparison: after a comparison, pairs faces left without a partner through their
// neighbourhoods. An unmatched face of the first body whose paired neighbours correspond to the
// faces around exactly one unmatched face of the second body is paired with it (kind 3), and
// each new pair opens the way for further ones; a second phase settles faces with several
// candidates by kind, parameters and boxes. The new pairs go to topologyPairs with records of
// how they changed.

#include <vector>

#include "MIL/Common/KMIL/MILFace.h"

class BdfFacePair;
struct BdfResult;

class BdfTopoDiffControl {
public:
    BdfTopoDiffControl() = default;
    BdfTopoDiffControl(bool enabled_, bool acceptKindChange_) : enabled(enabled_), acceptKindChange(acceptKindChange_) {}
    // Copies both settings.
    BdfTopoDiffControl(const BdfTopoDiffControl& settings);
    BdfTopoDiffControl& operator=(const BdfTopoDiffControl&) = delete;
    virtual ~BdfTopoDiffControl();

    // False, touching nothing, when not enabled; otherwise true. The faces of the record carry
    // the face-pair marks only while it runs, also when it ends by an exception.
    bool Run(BdfResult& result);

    // The comparison runs at all.
    bool enabled = true;
    // A new pair whose faces are of different surface kinds stays a pair, with a geometry change.
    bool acceptKindChange = false;

private:
    bool PropagatePass(BdfResult& result, bool resolve);
    bool TryPairFaces(const MILFace& f, const MILFace& g);
    // The unmatched faces around the counterparts of the face's paired neighbours that every
    // counterpart shares, in the first counterpart's order, each once.
    std::vector<MILFace> Candidates(const MILFace& face) const;
    void ResolveAmbiguity(const MILFace& face, std::vector<MILFace>& candidates) const;
    void CollectPairs(BdfResult& result);
    void ClassifyChanges();

    // Pairs made by this run that no list holds yet.
    std::vector<BdfFacePair*> m_made;
    // Pairs this run added to topologyPairs.
    std::vector<BdfFacePair*> m_added;
};

// The face-pair marks of a result record: every face of the identical and modified pairs gets
// a mark listing its pairs, every unmatched face an empty one. Faces already marked keep their
// mark and have the pair added.
void BdfMarkResult(const BdfResult& result);
// Removes and deletes the marks of every face of the record's pairs (topology pairs included)
// and of its unmatched faces.
void BdfUnmarkResult(const BdfResult& result);
