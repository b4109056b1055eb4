/*
 * Classifies a pair of faces as same, modified, mismatched or unrelated. ComputeRelation sorts the
 * pair coarsely by loop counts and bounding boxes; Compare reads that relation without computing
 * it, looks for contact between the faces and sets result and keep. LinkToFaces enters the pair in
 * an attribute on both faces, through which NeighboursPaired and IsAmbiguous see the linked pairs.
 * The attribute is given a plain pointer to the pair, so the destructor takes it out again.
 */
#include "bodydiff/facediff/FaceDiff.h"

#include "bodydiff/facediff/FaceDiffAttributes.h"
#include "bodydiff/facediff/FaceDiffShared.h"

namespace {

struct FaceLoops {
    MILEntityList outer;
    MILEntityList inner;
    explicit FaceLoops(const MILFace& face) { face.GetOuterAndInnerLoops(&outer, &inner); }
};

// The loop class: 2 for two or more edges, 1 for one, 0 for none.
int LoopClass(const MILLoop& loop)
{
    const int n = loop.GetNumEdges().value;
    return n >= 2 ? 2 : n;
}

}  // namespace

FaceDiff::FaceDiff(const MILFace& first, const MILFace& second) : face1(first), face2(second) {}

FaceDiff::~FaceDiff()
{
    UnlinkFromFaces();
    params1 = nullptr;
    params2 = nullptr;
}

void FaceDiff::ComputeRelation()
{
    const FaceLoops loops1(face1);
    const FaceLoops loops2(face2);
    nestedSide = 0;
    // The first test that fits decides: equal loop counts win over the boxes, and equal boxes are
    // settled before containment. One outer and one inner loop against a single outer loop goes on
    // to the boxes.
    if (loops1.outer.GetCount() == loops2.outer.GetCount() && loops1.inner.GetCount() == loops2.inner.GetCount())
        relation = FaceRelation::SameLoopCounts;
    else if (boxes_equal(box1, box2))
        relation = FaceRelation::EqualBoxes;
    else if (box_contains(&box1, &box2)) {
        relation = FaceRelation::Nested;
        // Side 1 makes FindLoopPair also try the holes of the first face against the outline of
        // the second, as for a plate and a plug in its hole.
        nestedSide = 1;
    } else if (box_contains(&box2, &box1)) {
        relation = FaceRelation::Nested;
        nestedSide = 2;
    } else
        relation = FaceRelation::Other;
}

bool FaceDiff::CheckEdgePairing()
{
    if (edgePaired) return true;
    if (!GetEdgeResolvedAttrib(face1) || !GetEdgeResolvedAttrib(face2)) return false;
    MILEntityList edges;
    face1.GetEdges(edges);
    for (int i = 0; i < edges.GetCount(); ++i) {
        const EDGEDIFF_ATTRIBUTE* attribute = GetEdgeDiffAttrib(FdEdgeAt(edges, i));
        const EdgeDiffRecord* record = attribute ? attribute->First() : nullptr;
        if (!record || record->edge2.IsNull()) continue;
        const MILCoEdge coedge = record->edge2.FirstCoEdge();
        if (coedge.IsNull()) continue;
        // The counterpart edge is looked at from both sides: the second face may be the one of its
        // first coedge or the one across.
        if (coedge.Face() == face2 || FaceAcross(coedge) == face2) {
            edgePaired = true;
            return true;
        }
    }
    return false;
}

bool FaceDiff::FindLoopPair(MILCoEdge& c1, MILCoEdge& c2)
{
    const FaceLoops loops1(face1);
    const FaceLoops loops2(face2);
    auto tryAll = [&](const MILEntityList& first, const MILEntityList& second) {
        for (int i = 0; i < first.GetCount(); ++i)
            for (int j = 0; j < second.GetCount(); ++j)
                if (FindCoEdgePair(FdLoopAt(first, i), FdLoopAt(second, j), c1, c2)) return true;
        return false;
    };
    // Outlines come first, then for a nested pair the holes of one face against the outline of the
    // other, then holes against holes. The first hit ends the search.
    if (tryAll(loops1.outer, loops2.outer)) return true;
    if (relation == FaceRelation::Nested) {
        if (nestedSide == 1 && tryAll(loops1.inner, loops2.outer)) return true;
        if (nestedSide == 2 && tryAll(loops1.outer, loops2.inner)) return true;
    }
    return tryAll(loops1.inner, loops2.inner);
}

bool FaceDiff::MatchLoopsOfClass(const MILLoop& loop1, const MILLoop& loop2)
{
    const int k = LoopClass(loop1);
    // A circle made of one edge (class 1) does not match the same circle split into two (class 2).
    if (k != LoopClass(loop2)) return false;
    if (k == 2) return MatchMultiEdgeLoops(loop1, loop2);
    if (k == 1) return MatchSingleEdgeLoops(loop1, loop2);
    return MatchDegenerateLoops(loop1, loop2);
}

bool FaceDiff::IsSame()
{
    const FaceLoops loops1(face1);
    const FaceLoops loops2(face2);
    if (loops1.outer.GetCount() != loops2.outer.GetCount() || loops1.inner.GetCount() != loops2.inner.GetCount())
        return false;
    // Each loop of the first face takes the first still free loop of the second that it matches.
    auto assign = [&](const MILEntityList& first, const MILEntityList& second) {
        MILEntityList free;
        // The working copy takes no references, so its entries must also leave without a release,
        // on both ways out; loops2 still holds the loops. A matched loop is struck off and cannot
        // serve twice, and a choice is not revised later.
        free.CopyNoRef(second);
        for (int i = 0; i < first.GetCount(); ++i) {
            bool matched = false;
            for (int j = 0; j < free.GetCount() && !matched; ++j) {
                if (!MatchLoopsOfClass(FdLoopAt(first, i), FdLoopAt(free, j))) continue;
                free.RemoveAtNoRelease(j);
                matched = true;
            }
            if (!matched) {
                free.ClearNoRelease();
                return false;
            }
        }
        free.ClearNoRelease();
        return true;
    };
    return assign(loops1.outer, loops2.outer) && assign(loops1.inner, loops2.inner);
}

bool FaceDiff::BothLoopless() const
{
    if (kind != 2 && kind != 3 && kind != 4) return false;
    return face1.GetNumLoops().value == 0 && face2.GetNumLoops().value == 0;
}

int FaceDiff::Compare()
{
    // Edges already paired settle that the faces belong together, so the answer is Same or
    // Modified and the relation plays no part.
    if (CheckEdgePairing()) {
        result = IsSame() ? FaceDiffResult::Same : FaceDiffResult::Modified;
        keep = true;
        return result;
    }
    MILCoEdge c1, c2;
    if (!FindLoopPair(c1, c2)) {
        MILCoEdge o1, o2;
        mil_position shared;
        // Without a matching coedge pair the fallbacks run in this order. Overlapping edges count
        // as contact and lead on to the switch; two faces without loops, of the kinds BothLoopless
        // admits, are the same; overlap found by sampling or by area makes them modified.
        if (FindOverlappingEdges(o1, o2, shared)) {
            edgeOverlap = true;
        } else if (BothLoopless()) {
            result = FaceDiffResult::Same;
            keep = true;
            return result;
        } else if (SampledOverlap() || AreaOverlapExceeds()) {
            result = FaceDiffResult::Modified;
            keep = true;
            return result;
        } else {
            // Replaces the relation from ComputeRelation, which must run again before the pair is
            // compared anew.
            relation = FaceRelation::NoContact;
        }
    }
    switch (relation) {
    case FaceRelation::SameLoopCounts:
        if (IsSame()) {
            result = FaceDiffResult::Same;
            keep = true;
        } else if (CornersOverlap()) {
            result = FaceDiffResult::Modified;
            keep = true;
        } else {
            result = FaceDiffResult::Mismatched;
            keep = false;
        }
        break;
    case FaceRelation::NoContact:
        result = FaceDiffResult::Unrelated;
        keep = false;
        break;
    // Equal boxes, nested and other end here: contact is established by now, but the loop counts
    // differ, so the faces cannot be the same.
    default:
        result = FaceDiffResult::Modified;
        keep = true;
        break;
    }
    return result;
}

bool FaceDiff::LinkToFaces()
{
    for (const MILFace* face : {&face1, &face2}) {
        // The first pair on a face creates the attribute and later ones join it, so a face can
        // carry several pairs.
        if (FACEDIFF_ATTRIBUTE* attribute = GetFaceDiffAttrib(*face))
            attribute->Add(this);
        else
            AttachFaceDiffAttrib(*face, this);
    }
    return true;
}

bool FaceDiff::UnlinkFromFaces()
{
    for (const MILFace* face : {&face1, &face2})
        if (FACEDIFF_ATTRIBUTE* attribute = GetFaceDiffAttrib(*face)) attribute->Remove(this);
    return true;
}

bool FaceDiff::ClearFaceMarks()
{
    for (const MILFace* face : {&face1, &face2}) {
        RemoveFaceDiffAttrib(*face, true);
        RemoveEdgeResolvedAttrib(*face, true);
    }
    return true;
}

bool FaceDiff::NeighboursPaired() const
{
    MILEntityList coedges;
    face1.GetOuterAndInnerCoEdges(&coedges, &coedges);
    face2.GetOuterAndInnerCoEdges(&coedges, &coedges);
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const MILFace across = FaceAcross(FdCoEdgeAt(coedges, i));
        const FACEDIFF_ATTRIBUTE* attribute = GetFaceDiffAttrib(across);
        // A neighbour must carry at least one pair, and one bad result among several is enough to
        // say no. If neither face has coedges, the answer is true.
        if (!attribute || attribute->items.GetCount() == 0) return false;
        for (int j = 0; j < attribute->items.GetCount(); ++j) {
            const int r = attribute->At(j)->result;
            if (r != FaceDiffResult::Same && r != FaceDiffResult::Modified) return false;
        }
    }
    return true;
}

bool FaceDiff::EdgeCountsDiffer() const { return face1.GetNumEdges().value != face2.GetNumEdges().value; }

bool FaceDiff::IsAmbiguous() const
{
    for (const MILFace* face : {&face1, &face2}) {
        const FACEDIFF_ATTRIBUTE* attribute = GetFaceDiffAttrib(*face);
        // More than one entry on either face means that it has a rival partner; this pair counts
        // as one of them once it is linked.
        if (attribute && attribute->items.GetCount() > 1) return true;
    }
    return false;
}
