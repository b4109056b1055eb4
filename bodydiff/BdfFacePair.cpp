#include "bodydiff/BdfFacePair.h"

#include "MIL/Common/KMIL/MILFace.h"
#include "bodydiff/BodyDiffOptions.h"

namespace {

Outcome SingleFace(const BdfFaceList& side, IFace2*& face)
{
    if (side.GetCount() != 1) return Outcome(BDF_ERROR_general_error);
    face = side.GetAt(0);
    return Outcome();
}

Outcome CopyFaces(const BdfFaceList& side, BdfFaceList& list)
{
    const int n = side.GetCount();
    if (n == 0) return Outcome(BDF_ERROR_general_error);
    for (int i = 0; i < n; ++i) list.AddCounted(side.GetAt(i));
    return Outcome();
}

Outcome AddFace(BdfFaceList& side, IFace2* face)
{
    if (!face) return Outcome(BDF_ERROR_general_error);
    side.AddCounted(face);
    return Outcome();
}

}  // namespace

int BdfCompareInts(int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); }

BdfFacePair::BdfFacePair(int kind_) : kind(kind_) {}

BdfFacePair::~BdfFacePair()
{
    faces2.RemoveAll();
    faces1.RemoveAll();
    changes.RemoveAll();
}

Outcome BdfFacePair::GetKind(int& kind_) const
{
    kind_ = kind;
    return Outcome();
}

Outcome BdfFacePair::GetFace1(IFace2*& face) const { return SingleFace(faces1, face); }
Outcome BdfFacePair::GetFace2(IFace2*& face) const { return SingleFace(faces2, face); }
Outcome BdfFacePair::GetFaces1(BdfFaceList& list) const { return CopyFaces(faces1, list); }
Outcome BdfFacePair::GetFaces2(BdfFaceList& list) const { return CopyFaces(faces2, list); }
Outcome BdfFacePair::AddFace1(IFace2* face) { return AddFace(faces1, face); }
Outcome BdfFacePair::AddFace2(IFace2* face) { return AddFace(faces2, face); }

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
    if (GetFace1(first).code != 0 || GetFace2(second).code != 0) return false;
    const MILResult<int> n1 = MILFace(first).GetNumEdges();
    const MILResult<int> n2 = MILFace(second).GetNumEdges();
    if (n1.status != MIL_STATUS_OK || n2.status != MIL_STATUS_OK) return false;
    return n1.value != n2.value;
}
