/*
 * Reads a base flange's definition into parameters, writes them back and scores them against
 * another flange. What is read depends on the profile and the end kinds: extents are taken for an
 * open profile only, and a depth or flag only for the kinds that use it, so writing and comparing
 * apply kind tests of their own. CompareParams works on the values already read, while
 * CompareReferences asks both live definitions for their end entities and needs selection access
 * to each. Both gather a total and an equal share, which SheetMetalScore turns into the result.
 */
#include "featuremodel/modCvBaseFlange.h"

#include "featuremodel/FeatureCompareHelpers.h"
#include "featuremodel/modEntityRef.h"

using halvory::com::ComPtr;

namespace base_flange {

// The host calls for one direction take this flag as their first argument.
constexpr VARIANT_BOOL kFirst = VARIANT_TRUE;
constexpr VARIANT_BOOL kSecond = VARIANT_FALSE;

const qmValueTextMap& kDirectionCountTexts = qmsrvValueTable(31);

// Kind 4 has a depth and an end reference as well, so it counts here and again in
// CompareDirection; kinds 2 and 3 have the reference alone.
bool TakesLength(long kind)
{
    return kind == 1 || kind == 4 || kind == 5;
}

}  // namespace base_flange

struct modCvBaseFlange::DirectionIds {
    int qualifier;
    int vertex;
    int sketchPoint;
    int entity;
    int upTo[3];  // kinds 3, 4 and 5
};

modCvBaseFlange::modCvBaseFlange(modFeature* owner) : modCvSheetMetalReader(owner)
{
    FetchAndRead();
}

bool modCvBaseFlange::ReadDefinition()
{
    using namespace base_flange;
    IBaseFlangeFeatureData* d = definition;
    if (!d)
        return false;
    Read(&IBaseFlangeFeatureData::GetBendRadius, length1);
    Read(&IBaseFlangeFeatureData::GetThickness, length2);
    ReadFlag(&IBaseFlangeFeatureData::GetReverseThickness, baseFlag);
    TakeProfileSketch();
    // Without a sketch the counts are not fetched, and values from an earlier read would otherwise
    // decide IsOpenProfile.
    profileCount1.value = 0;
    profileCount2.value = 0;
    if (profileSketch.value)
        profileSketch.value->GetChainCounts(&profileCount1.value, &profileCount2.value);
    CollectSubFeatures("SketchBend");
    // For a closed profile, say counts 0 and 1, the read ends here successfully and the extent
    // parameters keep what they held, at first their defaults.
    if (!IsOpenProfile())
        return true;
    Read(&IBaseFlangeFeatureData::GetDirectionCount, directionCount);
    d->GetEndCondition(kFirst, &extentKind1.value);
    if (TakesLength(extentKind1.value))
        d->GetDepth(kFirst, &extentLength1.value);
    // Kind 5 does not use the reverse flag; writing and comparing leave it out for that kind too.
    if (extentKind1.value != 5)
        ReadFlag(&IBaseFlangeFeatureData::GetReverseDirection, direction1Flag);
    VARIANT_BOOL v = VARIANT_FALSE;
    if (extentKind1.value == 4) {
        // Starting from the current value means that a call that fills nothing leaves the flag as
        // it was. Any nonzero answer counts as true, since VARIANT_TRUE is -1.
        v = kind4Flag1.value ? VARIANT_TRUE : VARIANT_FALSE;
        d->GetOffsetReversed(kFirst, &v);
        kind4Flag1.value = v != 0;
    }
    if (directionCount.value == 2) {
        d->GetEndCondition(kSecond, &extentKind2.value);
        if (TakesLength(extentKind2.value))
            d->GetDepth(kSecond, &extentLength2.value);
        if (extentKind2.value == 4) {
            v = kind4Flag2.value ? VARIANT_TRUE : VARIANT_FALSE;
            d->GetOffsetReversed(kSecond, &v);
            kind4Flag2.value = v != 0;
        }
    }
    return true;
}

bool modCvBaseFlange::WriteDefinition()
{
    using namespace base_flange;
    IBaseFlangeFeatureData* d = definition;
    if (!d)
        return false;
    d->SetThickness(length2.value);
    WriteFlag(&IBaseFlangeFeatureData::SetReverseThickness, baseFlag);
    // This test is wider than IsOpenProfile: a sketch with two open chains gets its radius written
    // but no extents.
    if (profileCount1.value > 0)
        d->SetBendRadius(length1.value);
    if (IsOpenProfile()) {
        const long kind1 = extentKind1.value;
        d->SetEndCondition(kFirst, kind1);
        if (kind1 != 5)
            WriteFlag(&IBaseFlangeFeatureData::SetReverseDirection, direction1Flag);
        if (kind1 == 4)
            d->SetOffsetReversed(kFirst, kind4Flag1.value ? 1 : 0);
        if (TakesLength(kind1))
            d->SetDepth(kFirst, extentLength1.value);
        // With kind 5 in the first direction, neither the direction count nor the second direction
        // is written.
        if (kind1 != 5) {
            d->SetDirectionCount(directionCount.value);
            if (directionCount.value == 2) {
                d->SetEndCondition(kSecond, extentKind2.value);
                if (TakesLength(extentKind2.value))
                    d->SetDepth(kSecond, extentLength2.value);
                if (extentKind2.value == 4)
                    d->SetOffsetReversed(kSecond, kind4Flag2.value ? 1 : 0);
            }
        }
    }
    // The results of the setters are not looked at; success is what ApplyDefinition reports.
    return ApplyDefinition();
}

double modCvBaseFlange::CompareParams(modFeature* other, qmCompareInfoList* list)
{
    using namespace base_flange;
    // Another feature without a base-flange reader scores 0.
    modCvBaseFlange* o = ReaderAs<modCvBaseFlange>(other);
    if (!o)
        return 0.0;
    double T = 0.0;
    double E = 0.0;
    int length = 1;
    CompareSubFeatures(o, 574, 575, list, &T, &E);
    CompareSketches(o, 702, 562, list, &T, &E);
    CompareParam(447, length1, o->length1, list, &T, &E, 0, &length);
    CompareParam(448, length2, o->length2, list, &T, &E, 0, &length);
    CompareMappedParam(449, baseFlag, o->baseFlag, list, &T, &E, &SheetMetalFlagTexts());
    if (profileCount1.value == 1 && o->profileCount1.value == 1) {
        CompareMappedParam(450, directionCount, o->directionCount, list, &T, &E, &kDirectionCountTexts);
        const long k1 = extentKind1.value;
        const long k2 = o->extentKind1.value;
        // The direction's message number 453 is dropped for -1 as soon as either side has kind 5.
        CompareMappedParam(452, extentKind1, o->extentKind1, list, &T, &E, &SheetMetalExtentKindTexts(),
                           k1 == 5 || k2 == 5 ? -1 : 453);
        if (k1 == 4 && k2 == 4)
            CompareParam(463, kind4Flag1, o->kind4Flag1, list, &T, &E, 464);
        // Lengths are compared only between equal kinds, as a difference in kind is already
        // counted above. Kinds 2 and 3 have no length, and their end entities are left to
        // CompareReferences.
        if (k1 == k2) {
            if (k1 == 4)
                CompareParam(455, extentLength1, o->extentLength1, list, &T, &E, 456, &length);
            else if (k1 == 1 || k1 == 5)
                CompareParam(701, extentLength1, o->extentLength1, list, &T, &E, 456, &length);
            if (k1 != 5)
                CompareMappedParam(451, direction1Flag, o->direction1Flag, list, &T, &E, &SheetMetalFlagTexts(), 453);
        }
        // If only one flange has two directions, the direction count has already recorded the
        // difference.
        if (directionCount.value == 2 && o->directionCount.value == 2) {
            const long j1 = extentKind2.value;
            const long j2 = o->extentKind2.value;
            CompareMappedParam(452, extentKind2, o->extentKind2, list, &T, &E, &SheetMetalExtentKindTexts(), 454);
            if (j1 == 4 && j2 == 4) {
                CompareParam(463, kind4Flag2, o->kind4Flag2, list, &T, &E, 465);
                CompareParam(455, extentLength2, o->extentLength2, list, &T, &E, 457, &length);
            } else if (j1 == 1 && j2 == 1) {
                CompareParam(701, extentLength2, o->extentLength2, list, &T, &E, 457, &length);
            }
        }
    }
    return SheetMetalScore(T, E);
}

// Compares what one direction runs to. The totals stay untouched unless both sides have a
// reference and their end kinds are both 2, both 3 or both 4.
void modCvBaseFlange::CompareDirection(modCvBaseFlange* o, bool first, qmCompareInfoList* list, double* T, double* E)
{
    static const DirectionIds kIds[2] = {{453, 733, 764, 765, {727, 729, 731}}, {454, 734, 766, 767, {728, 730, 732}}};
    const DirectionIds& ids = kIds[first ? 0 : 1];
    const VARIANT_BOOL which = first ? base_flange::kFirst : base_flange::kSecond;
    ComPtr<IUnknown> r1;
    ComPtr<IUnknown> r2;
    definition->GetEndReference(which, r1.Put());
    o->definition->GetEndReference(which, r2.Put());
    if (!r1 || !r2)
        return;
    const long k1 = first ? extentKind1.value : extentKind2.value;
    const long k2 = first ? o->extentKind1.value : o->extentKind2.value;
    const bool pointed = k1 == 2 && k2 == 2;
    const bool upTo = k1 == k2 && (k1 == 3 || k1 == 4);
    if (!pointed && !upTo)
        return;
    long t1 = 0;
    long t2 = 0;
    definition->GetEndReferenceType(which, &t1);
    o->definition->GetEndReferenceType(which, &t2);
    CompareMappedParam(pointed ? 768 : 560, modParam<long>(t1), modParam<long>(t2), list, T, E,
                       &SheetMetalReferenceKindTexts(), ids.qualifier);
    // Differing reference types were counted just above, and entities of different types are not
    // compared further.
    if (t1 != t2)
        return;
    if (pointed) {
        // Vertices and sketch points are compared by position, type 2 as an entity. For other
        // types only the type itself has been counted.
        if (t1 == 1) {
            CompareReferenceVertexPositions(r1.Get(), r2.Get(), ids.vertex, list, T, E);
        } else if (t1 == 6) {
            CompareSketchPointPositions(r1.Get(), r2.Get(), ids.sketchPoint, list, T, E);
        } else if (t1 == 2) {
            modEntityRef a(r1.Get());
            modEntityRef b(r2.Get());
            CompareEntityRefs(a, b, ids.entity, list, T, E);
        }
    } else if (t1 >= 3 && t1 <= 5) {
        // The range test keeps the index within the three numbers: type 4 in the second direction
        // takes upTo[1], which is 730.
        modEntityRef a(r1.Get());
        modEntityRef b(r2.Get());
        CompareEntityRefs(a, b, ids.upTo[t1 - 3], list, T, E);
    }
}

double modCvBaseFlange::CompareReferences(modFeature* other, qmCompareInfoList* list)
{
    modCvBaseFlange* o = nullptr;
    const double start = StartEntities(other, &o);
    // A score of 0 or more from StartEntities is final; a negative one means that o is set and the
    // entities are still to be compared.
    if (start >= 0.0)
        return start;
    double T = 0.0;
    double E = 0.0;
    const bool granted1 = GrantAccess(definition, owner);
    // Both requests are made before either result is tested, so each side is released below
    // exactly when its own access was granted.
    const bool granted2 = GrantAccess(o->definition, other);
    if (granted1 && granted2) {
        CompareDirection(o, true, list, &T, &E);
        // A flange read with one direction keeps the initial end kind 1 here, which
        // CompareDirection passes over.
        CompareDirection(o, false, list, &T, &E);
    }
    if (granted1)
        definition->ReleaseSelectionAccess();
    if (granted2)
        o->definition->ReleaseSelectionAccess();
    return SheetMetalScore(T, E);
}
