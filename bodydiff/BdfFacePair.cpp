/*
 * Keeps corresponding faces as two counted lists, together with a kind, a sub-kind and the change
 * records. The face getters and adders pass through shared side-list helpers, so both sides follow
 * the same rules, and EdgeCountsDiffer builds on the single-face getters.
 */
#include "bodydiff/BdfFacePair.h"

#include "MIL/Common/KMIL/MILFace.h"
#include "bodydiff/BdfSideList.h"
#include "bodydiff/results/BdfFacepairChangeInfo.h"

int BdfCompareInts(int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); }

BdfFacePair::BdfFacePair(int kind_) : kind(kind_) {}

BdfFacePair::~BdfFacePair()
{
    // These lists are counted, so emptying them gives up the pair's references; the change list
    // only holds plain pointers, so its records are deleted one by one.
    faces2.RemoveAll();
    faces1.RemoveAll();
    // Unlinked first, so that the list never holds a freed record.
    while (changes.GetCount() > 0) delete changes.Pop();
}

Outcome BdfFacePair::GetKind(int& kind_) const
{
    kind_ = kind;
    return Outcome();
}

Outcome BdfFacePair::GetFace1(IFace2*& face) const { return BdfSingleItem(faces1, face); }
Outcome BdfFacePair::GetFace2(IFace2*& face) const { return BdfSingleItem(faces2, face); }
Outcome BdfFacePair::GetFaces1(BdfFaceList& list) const { return BdfCopyItems(faces1, list); }
Outcome BdfFacePair::GetFaces2(BdfFaceList& list) const { return BdfCopyItems(faces2, list); }
Outcome BdfFacePair::AddFace1(IFace2* face) { return BdfAddItem(faces1, face); }
Outcome BdfFacePair::AddFace2(IFace2* face) { return BdfAddItem(faces2, face); }

Outcome BdfFacePair::SetKind(int kind_)
{
    kind = kind_;
    return Outcome();
}

Outcome BdfFacePair::SetSubKind(int subKind_)
{
    subKind = subKind_;
    return Outcome();
}

bool BdfFacePair::EdgeCountsDiffer() const
{
    IFace2* first = nullptr;
    IFace2* second = nullptr;
    // The getters add no reference, so no return path here has a face to release.
    if (GetFace1(first).code != 0 || GetFace2(second).code != 0) return false;
    const MILResult<int> n1 = MILFace(first).GetNumEdges();
    const MILResult<int> n2 = MILFace(second).GetNumEdges();
    if (n1.status != MIL_STATUS_OK || n2.status != MIL_STATUS_OK) return false;
    return n1.value != n2.value;
}
