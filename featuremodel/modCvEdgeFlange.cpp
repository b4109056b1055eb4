/*
 * Moves an edge flange's settings between the host's definition and typed fields and scores two
 * flanges against each other. The settings form a tree: a kind or switch is handled first and
 * decides which dependent values are read, written or compared. Reading, writing and comparing
 * walk that tree along much the same branches, so a change to one condition usually has to be made
 * in all three. Sketch, sub-features and bend allowance are left to helpers shared with other
 * sheet-metal readers.
 */
#include "featuremodel/modCvEdgeFlange.h"

#include "featuremodel/FeatureCompareHelpers.h"
#include "featuremodel/modEntityRef.h"

using halvory::com::ComPtr;
using EdgeData = IEdgeFlangeFeatureData;

namespace edge_flange {

const qmValueTextMap& kPositionTexts = qmsrvValueTable(18);
const qmValueTextMap& kReliefTexts = qmsrvValueTable(22);
const qmValueTextMap& kLengthOptionTexts = qmsrvValueTable(23);
const qmValueTextMap& kTearOptionTexts = qmsrvValueTable(24);

// Tells whether an offset's end condition comes with a distance: kinds 1 and 4 do, kind 2 for
// instance does not. The flange's own end does not use this test; there a length belongs to kind 1
// alone.
bool TakesLength(long kind)
{
    return kind == 1 || kind == 4;
}

}  // namespace edge_flange

modCvEdgeFlange::modCvEdgeFlange(modFeature* owner) : modCvSheetMetalReader(owner)
{
    FetchAndRead();
}

bool modCvEdgeFlange::ReadDefinition()
{
    using namespace edge_flange;
    if (!definition)
        return false;
    CollectSubFeatures("OneBend");
    ReadFlag(&EdgeData::GetUseDefaultRadius, flag1);
    Read(&EdgeData::GetBendRadius, length1);
    Read(&EdgeData::GetGapDistance, length2);
    Read(&EdgeData::GetAngle, angle);
    Read(&EdgeData::GetEndCondition, firstExtentKind);
    // For other end conditions the length and its option are not requested and keep what they
    // held, 0.0 and 1 on a new reader.
    if (firstExtentKind.value == 1) {
        Read(&EdgeData::GetLength, firstExtentLength);
        Read(&EdgeData::GetLengthOption, firstExtentOption);
    }
    // Read for every end condition, although WriteDefinition and CompareParams use it just for
    // kind 1.
    ReadFlag(&EdgeData::GetEndReversed, firstExtentFlag);
    Read(&EdgeData::GetPosition, kind1);
    ReadFlag(&EdgeData::GetFlipDirection, flag2);
    // At position 5 no offset is requested, so on a new reader secondExtentSwitch stays false and
    // the offset is left out of the comparison as well.
    if (kind1.value != 5) {
        ReadFlag(&EdgeData::GetUseOffset, secondExtentSwitch);
        if (secondExtentSwitch.value) {
            Read(&EdgeData::GetOffsetEndCondition, secondExtentKind);
            if (TakesLength(secondExtentKind.value)) {
                Read(&EdgeData::GetOffsetDistance, secondExtentLength);
                ReadFlag(&EdgeData::GetOffsetReversed, secondExtentFlag);
            }
        }
    }
    // The last argument negates the flag: the host says "use the default", the field says "has its
    // own". A host value of false thus gives true here and opens the relief branch.
    ReadFlag(&EdgeData::GetUseDefaultRelief, groupFlag, true);
    if (groupFlag.value) {
        Read(&EdgeData::GetReliefType, groupKind);
        // Relief type 2 is a tear and has just an option. The other types are sized either by a
        // ratio or by a width and a depth, never both, as ratioFlag decides.
        if (groupKind.value != 2) {
            ReadFlag(&EdgeData::GetUseReliefRatio, ratioFlag);
            if (ratioFlag.value) {
                Read(&EdgeData::GetReliefRatio, ratio);
            } else {
                Read(&EdgeData::GetReliefWidth, groupLength1);
                Read(&EdgeData::GetReliefDepth, groupLength2);
            }
        } else {
            Read(&EdgeData::GetTearReliefOption, groupOption);
        }
    }
    TakeProfileSketch();
    ReadOwnAllowance();
    return true;
}

// Follows the conditions of the read, so that values which were never fetched do not go back as
// their initial zeros. With a tear relief, for example, groupLength1 and groupLength2 are still
// 0.0 and stay unwritten.
bool modCvEdgeFlange::WriteDefinition()
{
    using namespace edge_flange;
    EdgeData* d = definition;
    if (!d)
        return false;
    WriteFlag(&EdgeData::SetUseDefaultRadius, flag1);
    // The radius was read in either case but goes back only when the flange does not use the
    // default one.
    if (!flag1.value)
        d->SetBendRadius(length1.value);
    d->SetGapDistance(length2.value);
    d->SetAngle(angle.value);
    d->SetEndCondition(firstExtentKind.value);
    if (firstExtentKind.value == 1) {
        // The access covers just these two setters and is released at once, so it is no longer
        // open when ApplyDefinition runs.
        if (GrantAccess(d, owner)) {
            d->SetLength(firstExtentLength.value);
            WriteFlag(&EdgeData::SetEndReversed, firstExtentFlag);
            d->ReleaseSelectionAccess();
        }
        d->SetLengthOption(firstExtentOption.value);
    }
    d->SetPosition(kind1.value);
    WriteFlag(&EdgeData::SetFlipDirection, flag2);
    if (kind1.value != 5) {
        WriteFlag(&EdgeData::SetUseOffset, secondExtentSwitch);
        if (secondExtentSwitch.value) {
            d->SetOffsetEndCondition(secondExtentKind.value);
            if (TakesLength(secondExtentKind.value)) {
                d->SetOffsetDistance(secondExtentLength.value);
                WriteFlag(&EdgeData::SetOffsetReversed, secondExtentFlag);
            }
        }
    }
    WriteFlag(&EdgeData::SetUseDefaultRelief, groupFlag, true);
    if (groupFlag.value) {
        d->SetReliefType(groupKind.value);
        if (groupKind.value != 2) {
            WriteFlag(&EdgeData::SetUseReliefRatio, ratioFlag);
            if (ratioFlag.value) {
                d->SetReliefRatio(ratio.value);
            } else {
                d->SetReliefWidth(groupLength1.value);
                d->SetReliefDepth(groupLength2.value);
            }
        } else {
            d->SetTearReliefOption(groupOption.value);
        }
    }
    WriteOwnAllowance();
    return ApplyDefinition();
}

double modCvEdgeFlange::CompareParams(modFeature* other, qmCompareInfoList* list)
{
    using namespace edge_flange;
    modCvEdgeFlange* o = ReaderAs<modCvEdgeFlange>(other);
    if (!o)
        return 0.0;
    double T = 0.0;
    double E = 0.0;
    // These are the value kinds handed to CompareParam by pointer: 1 goes with the lengths, 0 with
    // the plain relief ratio.
    int length = 1;
    int number = 0;
    CompareSketches(o, 573, 559, list, &T, &E);
    CompareSubFeatures(o, 748, 749, list, &T, &E);
    CompareParam(473, flag1, o->flag1, list, &T, &E);
    CompareParam(474, length1, o->length1, list, &T, &E, 0, &length);
    CompareParam(475, length2, o->length2, list, &T, &E, 0, &length);
    CompareMappedParam(476, firstExtentKind, o->firstExtentKind, list, &T, &E, &SheetMetalExtentKindTexts());
    if (firstExtentKind.value == 1 && o->firstExtentKind.value == 1) {
        CompareParam(477, firstExtentLength, o->firstExtentLength, list, &T, &E, 0, &length);
        CompareMappedParam(478, firstExtentOption, o->firstExtentOption, list, &T, &E, &kLengthOptionTexts);
        CompareMappedParam(479, firstExtentFlag, o->firstExtentFlag, list, &T, &E, &SheetMetalFlagTexts());
    }
    CompareMappedParam(480, kind1, o->kind1, list, &T, &E, &kPositionTexts);
    CompareParam(481, flag2, o->flag2, list, &T, &E);
    if (kind1.value == o->kind1.value && kind1.value != 5)
        CompareParam(482, secondExtentSwitch, o->secondExtentSwitch, list, &T, &E);
    // Depends on the switches alone. Two flanges at different positions that both have an offset
    // still get their offsets compared, though the switch itself was not counted above.
    if (secondExtentSwitch.value && o->secondExtentSwitch.value) {
        CompareMappedParam(483, secondExtentKind, o->secondExtentKind, list, &T, &E, &SheetMetalExtentKindTexts());
        if (secondExtentKind.value == o->secondExtentKind.value && TakesLength(secondExtentKind.value)) {
            CompareParam(484, secondExtentLength, o->secondExtentLength, list, &T, &E, 0, &length);
            CompareMappedParam(485, secondExtentFlag, o->secondExtentFlag, list, &T, &E, &SheetMetalFlagTexts());
        }
    }
    CompareMappedParam(742, groupFlag, o->groupFlag, list, &T, &E, &SheetMetalOwnFlagTexts());
    // Details are compared only along a branch both flanges took. A tear against another relief
    // type counts the type as different and nothing below it; a ratio against a width and depth
    // stops at ratioFlag.
    if (groupFlag.value && o->groupFlag.value) {
        CompareMappedParam(486, groupKind, o->groupKind, list, &T, &E, &kReliefTexts);
        if (groupKind.value != 2 && o->groupKind.value != 2) {
            CompareParam(487, ratioFlag, o->ratioFlag, list, &T, &E);
            if (ratioFlag.value == o->ratioFlag.value) {
                if (ratioFlag.value) {
                    CompareParam(488, ratio, o->ratio, list, &T, &E, 0, &number);
                } else {
                    CompareParam(490, groupLength2, o->groupLength2, list, &T, &E, 0, &length);
                    CompareParam(489, groupLength1, o->groupLength1, list, &T, &E, 0, &length);
                }
            }
        } else if (groupKind.value == 2 && o->groupKind.value == 2) {
            CompareMappedParam(491, groupOption, o->groupOption, list, &T, &E, &kTearOptionTexts);
        }
    }
    CompareOwnAllowances(o, list, &T, &E);
    return SheetMetalScore(T, E);
}

double modCvEdgeFlange::CompareReferences(modFeature* other, qmCompareInfoList* list)
{
    using namespace edge_flange;
    modCvEdgeFlange* o = nullptr;
    // A result of zero or more is already the final score. A negative one means the comparison
    // should go on, with o set to the other reader.
    const double start = StartEntities(other, &o);
    if (start >= 0.0)
        return start;
    double T = 0.0;
    double E = 0.0;
    const bool granted1 = GrantAccess(definition, owner);
    const bool granted2 = GrantAccess(o->definition, o->owner);
    if (granted1 && granted2) {
        ComPtr<IUnknown> a1;
        ComPtr<IUnknown> a2;
        definition->GetAttachedEntity(a1.Put());
        o->definition->GetAttachedEntity(a2.Put());
        // The edge counts whether or not both sides deliver one, so a missing edge lowers the
        // score. The end reference below is weighed only if both entities exist and both ends are
        // of kind 2.
        T += 1.0;
        if (a1 && a2 && CompareEdges(a1.Get(), a2.Get(), list))
            E += 1.0;
        ComPtr<IUnknown> e1;
        ComPtr<IUnknown> e2;
        definition->GetEndReference(e1.Put());
        o->definition->GetEndReference(e2.Put());
        if (e1 && e2 && firstExtentKind.value == 2 && o->firstExtentKind.value == 2)
            CompareReferenceVertexPositions(e1.Get(), e2.Get(), 735, list, &T, &E);
        ComPtr<IUnknown> s1;
        ComPtr<IUnknown> s2;
        definition->GetOffsetReference(s1.Put());
        o->definition->GetOffsetReference(s2.Put());
        // The reference types are fetched through a callback, so they are requested only if the
        // helper needs them. The lambda captures locals by reference and must not be kept beyond
        // the call.
        CompareExtentReference(s1.Get(), s2.Get(), secondExtentKind.value, o->secondExtentKind.value, 736, 565,
                               [&](long* t1, long* t2) {
                                   definition->GetOffsetReferenceType(t1);
                                   o->definition->GetOffsetReferenceType(t2);
                               },
                               list, &T, &E);
    }
    // Each side is released according to its own grant, since one may have been granted and the
    // other refused. The entity pointers above have left their scope by then and are already
    // released.
    if (granted1)
        definition->ReleaseSelectionAccess();
    if (granted2)
        o->definition->ReleaseSelectionAccess();
    return SheetMetalScore(T, E);
}
