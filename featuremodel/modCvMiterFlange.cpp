/*
 * Moves a miter flange's bend, position, gap, offset and relief settings between the host
 * definition and the reader's parameters, and scores two flanges by settings and by edges. Relief
 * settings form a chain in which each choice decides whether the next value applies, and reading,
 * writing and comparing follow the same chain. A setting added to one of the three therefore needs
 * the same condition in the others. Edges are fetched only during CompareReferences, under
 * selection access.
 */
#include "featuremodel/modCvMiterFlange.h"

using halvory::com::ComPtr;
using MiterData = IMiterFlangeFeatureData;

namespace miter_flange {

// Bound by reference when static objects are initialised, so the tables must stay alive as long as
// comparisons use them.
const qmValueTextMap& kPositionTexts = qmsrvValueTable(18);
const qmValueTextMap& kReliefTexts = qmsrvValueTable(22);

}  // namespace miter_flange

modCvMiterFlange::modCvMiterFlange(modFeature* owner) : modCvSheetMetalReader(owner)
{
    FetchAndRead();
}

bool modCvMiterFlange::ReadDefinition()
{
    if (!definition)
        return false;
    TakeProfileSketch();
    CollectSubFeatures("SketchBend");
    // CompareReferences later uses this count as the number of edges to fetch.
    Read(&MiterData::GetEdgeCount, entityCount);
    Read(&MiterData::GetBendRadius, length1);
    ReadFlag(&MiterData::GetReverseDirection, flag2);
    ReadFlag(&MiterData::GetUseDefaultRadius, flag1);
    Read(&MiterData::GetPosition, kind1);
    Read(&MiterData::GetGapDistance, length2);
    Read(&MiterData::GetStartOffset, length3);
    Read(&MiterData::GetEndOffset, length4);
    if (HasGroup()) {
        // When groupFlag is set the flange has relief values of its own. The extra true argument
        // is passed in the write as well and must stay the same in both.
        ReadFlag(&MiterData::GetUseDefaultRelief, groupFlag, true);
        if (groupFlag.value) {
            Read(&MiterData::GetReliefType, groupKind);
            // Kind 2 takes no ratio or sizes. For kind 1 with ratioFlag off, width and depth are
            // read and ratio keeps its earlier value.
            if (groupKind.value != 2) {
                ReadFlag(&MiterData::GetUseReliefRatio, ratioFlag);
                if (ratioFlag.value) {
                    Read(&MiterData::GetReliefRatio, ratio);
                } else {
                    Read(&MiterData::GetReliefWidth, groupLength1);
                    Read(&MiterData::GetReliefDepth, groupLength2);
                }
            }
        }
    }
    ReadOwnAllowance();
    return true;
}

bool modCvMiterFlange::WriteDefinition()
{
    MiterData* d = definition;
    if (!d)
        return false;
    WriteFlag(&MiterData::SetUseDefaultRadius, flag1);
    // A flange on the default radius does not send length1, although reading fills it in either
    // case.
    if (!flag1.value)
        d->SetBendRadius(length1.value);
    d->SetPosition(kind1.value);
    WriteFlag(&MiterData::SetReverseDirection, flag2);
    d->SetGapDistance(length2.value);
    d->SetStartOffset(length3.value);
    d->SetEndOffset(length4.value);
    if (HasGroup()) {
        WriteFlag(&MiterData::SetUseDefaultRelief, groupFlag, true);
        // Values that reading skipped are not sent, since they may hold only their initial
        // contents.
        if (groupFlag.value) {
            d->SetReliefType(groupKind.value);
            if (groupKind.value != 2) {
                WriteFlag(&MiterData::SetUseReliefRatio, ratioFlag);
                if (ratioFlag.value) {
                    d->SetReliefRatio(ratio.value);
                } else {
                    d->SetReliefDepth(groupLength2.value);
                    d->SetReliefWidth(groupLength1.value);
                }
            }
        }
    }
    WriteOwnAllowance();
    // Comes after all the setters, because it hands the changed definition over; its answer is the
    // method's result.
    return ApplyDefinition();
}

double modCvMiterFlange::CompareParams(modFeature* other, qmCompareInfoList* list)
{
    using namespace miter_flange;
    modCvMiterFlange* o = ReaderAs<modCvMiterFlange>(other);
    if (!o)
        return 0.0;
    double T = 0.0;
    double E = 0.0;
    // These go by address into the comparisons: length with the radius, distances and relief
    // sizes, number with the plain ratio.
    int length = 1;
    int number = 0;
    CompareSketches(o, 703, 581, list, &T, &E);
    CompareSubFeatures(o, 746, 747, list, &T, &E);
    CompareParam(460, flag1, o->flag1, list, &T, &E);
    CompareParam(458, length1, o->length1, list, &T, &E, 0, &length);
    CompareParam(459, flag2, o->flag2, list, &T, &E);
    CompareMappedParam(461, kind1, o->kind1, list, &T, &E, &kPositionTexts);
    CompareParam(462, length2, o->length2, list, &T, &E, 0, &length);
    CompareParam(466, length3, o->length3, list, &T, &E, 0, &length);
    CompareParam(467, length4, o->length4, list, &T, &E, 0, &length);
    // Each level is compared only when both flanges reach it, so a value that one side never read
    // is not scored. With relief kinds 1 and 2, the kind is compared and the ratio and sizes are
    // left out.
    if (HasGroup() && o->HasGroup()) {
        CompareMappedParam(742, groupFlag, o->groupFlag, list, &T, &E, &SheetMetalOwnFlagTexts());
        if (groupFlag.value && o->groupFlag.value) {
            CompareMappedParam(468, groupKind, o->groupKind, list, &T, &E, &kReliefTexts);
            if (groupKind.value != 2 && o->groupKind.value != 2) {
                CompareParam(469, ratioFlag, o->ratioFlag, list, &T, &E);
                // When one side uses a ratio and the other sizes, there is no common value, and
                // the flag comparison above carries the difference.
                if (ratioFlag.value == o->ratioFlag.value) {
                    if (ratioFlag.value) {
                        CompareParam(470, ratio, o->ratio, list, &T, &E, 0, &number);
                    } else {
                        CompareParam(471, groupLength2, o->groupLength2, list, &T, &E, 0, &length);
                        CompareParam(472, groupLength1, o->groupLength1, list, &T, &E, 0, &length);
                    }
                }
            }
        }
    }
    CompareOwnAllowances(o, list, &T, &E);
    return SheetMetalScore(T, E);
}

double modCvMiterFlange::CompareReferences(modFeature* other, qmCompareInfoList* list)
{
    modCvMiterFlange* o = nullptr;
    const double start = StartEntities(other, &o);
    // Zero or more is a finished score; below zero, o is set and the comparison goes on.
    if (start >= 0.0)
        return start;
    double T = 0.0;
    double E = 0.0;
    CompareParam(553, entityCount, o->entityCount, list, &T, &E);
    // The two answers are kept apart so that each release below matches its own grant, even if
    // only one side was granted.
    const bool granted1 = GrantAccess(definition, owner);
    const bool granted2 = GrantAccess(o->definition, o->owner);
    if (granted1 && granted2) {
        // Declared inside this block so that the edge references are dropped before selection
        // access is released.
        std::vector<ComPtr<IUnknown>> a;
        std::vector<ComPtr<IUnknown>> b;
        const bool hasA = EntityList(definition, entityCount.value, a);
        const bool hasB = EntityList(o->definition, o->entityCount.value, b);
        // The edge lists weigh one unit. Unless both counts are zero or less, a list that cannot
        // be fetched leaves E unchanged and so counts as a difference.
        T += 1.0;
        // Two flanges along no edges have the same (empty) lists.
        if (entityCount.value <= 0 && o->entityCount.value <= 0)
            E += 1.0;
        else if (hasA && hasB && CompareSheetMetalEntityLists(a, b, list))
            E += 1.0;
    }
    if (granted1)
        definition->ReleaseSelectionAccess();
    if (granted2)
        o->definition->ReleaseSelectionAccess();
    return SheetMetalScore(T, E);
}
