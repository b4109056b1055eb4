/*
 * Reads a hem's definition, writes it back and scores it against another hem. The hem kind steers
 * all of this: kind 0 uses a length and a gap, kind 1 a length alone, and other kinds an angle and
 * a radius. The edge count steers the miter gap in the same way, as it is used only with more than
 * one edge. A value that doesn't apply is neither read nor written, and the comparison takes up a
 * size only where both hems have it.
 */
#include "featuremodel/modCvHem.h"

using halvory::com::ComPtr;
using HemData = IHemFeatureData;

namespace hem_reader {

const qmValueTextMap& kPositionTexts = qmsrvValueTable(25);
const qmValueTextMap& kKindTexts = qmsrvValueTable(29);

}  // namespace hem_reader

modCvHem::modCvHem(modFeature* owner) : modCvSheetMetalReader(owner)
{
    FetchAndRead();
}

bool modCvHem::ReadDefinition()
{
    if (!definition)
        return false;
    CollectSubFeatures("OneBend");
    // The count is read first because it decides whether there is a miter gap to read; with a
    // single edge length4 keeps its earlier value.
    Read(&HemData::GetEdgeCount, entityCount);
    if (entityCount.value > 1)
        Read(&HemData::GetMiterGap, length4);
    ReadFlag(&HemData::GetReverseDirection, flag1);
    Read(&HemData::GetPosition, kind1);
    Read(&HemData::GetType, hemKind);
    // Kind 2 reads angle and radius here; kind 1 goes to the other branch and reads only the
    // length; kind 0 reads the length and then the gap.
    if (IsShaped(hemKind.value)) {
        Read(&HemData::GetAngle, angle);
        Read(&HemData::GetRadius, length2);
    } else {
        Read(&HemData::GetLength, length1);
        if (hemKind.value == 0)
            Read(&HemData::GetGap, length3);
    }
    ReadOwnAllowance();
    return true;
}

bool modCvHem::WriteDefinition()
{
    HemData* d = definition;
    if (!d)
        return false;
    WriteFlag(&HemData::SetReverseDirection, flag1);
    d->SetPosition(kind1.value);
    d->SetType(hemKind.value);
    // The branches mirror ReadDefinition, so sizes that were not read for this kind don't
    // overwrite the host's.
    if (IsShaped(hemKind.value)) {
        d->SetAngle(angle.value);
        d->SetRadius(length2.value);
    } else {
        d->SetLength(length1.value);
        if (hemKind.value == 0)
            d->SetGap(length3.value);
    }
    if (entityCount.value > 1)
        d->SetMiterGap(length4.value);
    WriteOwnAllowance();
    return ApplyDefinition();
}

double modCvHem::CompareParams(modFeature* other, qmCompareInfoList* list)
{
    using namespace hem_reader;
    modCvHem* o = ReaderAs<modCvHem>(other);
    if (!o)
        return 0.0;
    double T = 0.0;
    double E = 0.0;
    int length = 1;
    int angular = 3;
    CompareSubFeatures(o, 750, 751, list, &T, &E);
    CompareMappedParam(494, hemKind, o->hemKind, list, &T, &E, &kKindTexts);
    CompareMappedParam(493, kind1, o->kind1, list, &T, &E, &kPositionTexts);
    CompareParam(492, flag1, o->flag1, list, &T, &E);
    const long k1 = hemKind.value;
    const long k2 = o->hemKind.value;
    // Kind 0 against kind 1 still compares lengths, but not the gap below, which only kind 0 has.
    if (!IsShaped(k1) && !IsShaped(k2))
        CompareParam(497, length1, o->length1, list, &T, &E, 0, &length);
    if (k1 == 0 && k2 == 0)
        CompareParam(498, length3, o->length3, list, &T, &E, 0, &length);
    // A hem of kind 2 and one of kind 3 are compared here too, since both carry an angle and a
    // radius; their differing kinds are already counted above.
    if ((k1 == 2 || k1 == 3) && (k2 == 2 || k2 == 3)) {
        CompareParam(495, angle, o->angle, list, &T, &E, 0, &angular);
        CompareParam(496, length2, o->length2, list, &T, &E, 0, &length);
    }
    CompareParam(555, entityCount, o->entityCount, list, &T, &E);
    if (entityCount.value > 1 && o->entityCount.value > 1)
        CompareParam(705, length4, o->length4, list, &T, &E, 0, &length);
    CompareOwnAllowances(o, list, &T, &E);
    return SheetMetalScore(T, E);
}

double modCvHem::CompareReferences(modFeature* other, qmCompareInfoList* list)
{
    modCvHem* o = nullptr;
    const double start = StartEntities(other, &o);
    // A result of 0.0 or more is a final score; a negative one means the edges must be compared,
    // and o is then used without a further check.
    if (start >= 0.0)
        return start;
    const bool granted1 = GrantAccess(definition, owner);
    const bool granted2 = GrantAccess(o->definition, o->owner);
    // Kept when either side refuses access, so a refusal counts as a match.
    double score = 1.0;
    if (granted1 && granted2) {
        std::vector<ComPtr<IUnknown>> a;
        std::vector<ComPtr<IUnknown>> b;
        const bool hasA = EntityList(definition, entityCount.value, a);
        const bool hasB = EntityList(o->definition, o->entityCount.value, b);
        // Two hems along no edges have the same (empty) lists.
        const bool bothEmpty = entityCount.value <= 0 && o->entityCount.value <= 0;
        // All or nothing, with no share for partly matching edges: unless both counts are zero, an
        // unreadable list on either side gives 0.0.
        score = bothEmpty || (hasA && hasB && CompareSheetMetalEntityLists(a, b, list)) ? 1.0 : 0.0;
    }
    // Each side is released on its own grant, so a refusal on one side doesn't leave the other's
    // access open.
    if (granted1)
        definition->ReleaseSelectionAccess();
    if (granted2)
        o->definition->ReleaseSelectionAccess();
    return score;
}
