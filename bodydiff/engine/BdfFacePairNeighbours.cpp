/*
 * Answers two questions about a pair from the marks on faces. Both answers read marks set
 * beforehand, as by BdfMarkResult; without them no neighbour counts as matched and no face as
 * shared.
 */
#include "bodydiff/BdfFacePair.h"
#include "bodydiff/engine/BdfEngineShared.h"
#include "bodydiff/facediff/FaceDiffAttributes.h"

bool BdfFacePair::IsSurroundedByMatches() const
{
    IFace2* first = nullptr;
    IFace2* second = nullptr;
    if (GetFace1(first).code != 0 || GetFace2(second).code != 0) return false;
    for (IFace2* face : {first, second})
        for (const MILFace& across : BdfNeighbours(MILFace(face))) {
            const BDF_FACEDIFF_ATTRIBUTE* mark = GetBdfFaceDiffAttrib(across);
            // An empty mark stands for an unmatched face, so it refuses just like a missing one.
            if (!mark || mark->items.GetCount() == 0) return false;
            for (int i = 0; i < mark->items.GetCount(); ++i) {
                const int kind = static_cast<const BdfFacePair*>(mark->items.GetAt(i))->kind;
                if (kind != 1 && kind != 2) return false;
            }
        }
    return true;
}

bool BdfFacePair::IsInSeveralPairs() const
{
    IFace2* first = nullptr;
    IFace2* second = nullptr;
    GetFace1(first);
    GetFace2(second);
    for (IFace2* face : {first, second}) {
        if (!face) continue;
        const BDF_FACEDIFF_ATTRIBUTE* mark = GetBdfFaceDiffAttrib(MILFace(face));
        // One face with two pairs on either side is enough.
        if (mark && mark->items.GetCount() >= 2) return true;
    }
    return false;
}
