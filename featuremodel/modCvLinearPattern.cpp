/*
 * Carries a linear pattern's values between the host's definition and typed parameters, and scores
 * two patterns against each other. The constructor reads, and the other methods rely on what that
 * read left in the fields. The switch twoDirections gates direction 2's count, spacing, reversal
 * and seed-only value when these are read, written, copied or compared. The comparisons collect T,
 * what was compared, and E, what agreed, and answer E / T. CompareParams is given only the fields,
 * while CompareReferences goes back to the host for the seeds' geometry and the direction
 * references and asks for access to both definitions.
 */
#include "featuremodel/modCvLinearPattern.h"

#include "featuremodel/CompareParam.h"
#include "featuremodel/HostQueries.h"
#include "featuremodel/modSketchSegmentRef.h"
#include "platform/host/HostInterfaceIds.h"
#include "platform/host/IEdge.h"
#include "platform/host/IFeature.h"
#include "platform/host/IFeatureDefinitions.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IPatternDefinitions.h"
#include "platform/host/IRefGeometry.h"
#include "platform/host/ISketch.h"

using halvory::com::ComPtr;

namespace linear_pattern_reader {

// The message ids of the directions' reference kinds.
const qmValueTextMap kReferenceTexts = {{0, 200}, {1, 199}, {2, 721}, {3, 867}};

// The text of a reference kind; a kind without one leaves the text as it was.
void SetReferenceText(modParam<CString>& text, long kind)
{
    auto it = kReferenceTexts.find(int(kind));
    if (it != kReferenceTexts.end())
        text.value = GetMessageText(it->second);
}

// VARIANT_TRUE is -1, so a bool turned into a number, which gives 1, would not be the host's true.
VARIANT_BOOL HostFlag(bool on) { return on ? VARIANT_TRUE : VARIANT_FALSE; }

// Direction 2 counts as on only with the value on and an operator that compares it.
bool DirectionTwoOn(const modParam<bool>& two) { return two.value && two.op != modParamOpNone; }

}  // namespace linear_pattern_reader

modCvLinearPattern::modCvLinearPattern(modFeature* owner) : modCvDefinitionReader(owner)
{
    FetchAndRead();
}

long modCvLinearPattern::SkippedColumns() const
{
    // count2 can hold a number while direction 2 is off, so the switch is asked first. With count2
    // at 4 a row is 4 instances long when direction 2 is on and 1 when it is off.
    return twoDirections.value ? count2.value : 1;
}

bool modCvLinearPattern::ReadDefinition()
{
    ILinearPatternFeatureData* d = definition;
    if (!d)
        return false;
    seeds.ReadCounts(d);
    seeds.ReadFeatures(d);
    // Set back before each query, so that a call that writes nothing reads as off and not as the
    // previous answer.
    VARIANT_BOOL flag = VARIANT_FALSE;
    d->GetGeometryPattern(&flag);
    geometryPattern.value = flag != 0;
    flag = VARIANT_FALSE;
    d->GetVarySketch(&flag);
    varySketch.value = flag != 0;
    skipped.Read(d);
    long kind = -1;
    // VARIANT_TRUE picks direction 1 and VARIANT_FALSE direction 2, here and in the calls below.
    d->GetDirectionType(VARIANT_TRUE, &kind);
    linear_pattern_reader::SetReferenceText(reference1, kind);
    // Numbers start from the field's present value: if the host writes nothing, a first read keeps
    // the default of 1 instance.
    long n = count1.value;
    d->GetTotalInstances(VARIANT_TRUE, &n);
    count1.value = n;
    flag = VARIANT_FALSE;
    d->GetReverseDirection(VARIANT_TRUE, &flag);
    reverse1.value = flag != 0;
    double spacing = spacing1.value;
    d->GetSpacing(VARIANT_TRUE, &spacing);
    spacing1.value = spacing;
    long kind2 = -1;
    d->GetDirectionType(VARIANT_FALSE, &kind2);
    flag = VARIANT_FALSE;
    d->GetTwoDirections(&flag);
    twoDirections.value = flag != 0;
    // With direction 2 off its fields are left as they were, so after a first read count2 is still
    // 1.
    if (twoDirections.value) {
        linear_pattern_reader::SetReferenceText(reference2, kind2);
        n = count2.value;
        d->GetTotalInstances(VARIANT_FALSE, &n);
        count2.value = n;
        flag = VARIANT_FALSE;
        d->GetReverseDirection(VARIANT_FALSE, &flag);
        reverse2.value = flag != 0;
        spacing = spacing2.value;
        d->GetSpacing(VARIANT_FALSE, &spacing);
        spacing2.value = spacing;
        flag = VARIANT_FALSE;
        d->GetPatternSeedOnly(&flag);
        seedOnly.value = flag != 0;
    }
    // The display divides by direction 2's count whether direction 2 is on or not.
    skipped.FormatText(count2.value, true);
    return true;
}

bool modCvLinearPattern::WriteDefinition()
{
    ILinearPatternFeatureData* d = definition;
    if (!d)
        return false;
    using linear_pattern_reader::HostFlag;
    d->SetGeometryPattern(HostFlag(geometryPattern.value));
    d->SetVarySketch(HostFlag(varySketch.value));
    d->SetReverseDirection(VARIANT_TRUE, HostFlag(reverse1.value));
    d->SetSpacing(VARIANT_TRUE, spacing1.value);
    d->SetTotalInstances(VARIANT_TRUE, count1.value);
    if (twoDirections.value) {
        d->SetReverseDirection(VARIANT_FALSE, HostFlag(reverse2.value));
        d->SetSpacing(VARIANT_FALSE, spacing2.value);
        d->SetTotalInstances(VARIANT_FALSE, count2.value);
        d->SetPatternSeedOnly(HostFlag(seedOnly.value));
    }
    skipped.Write(d);
    return ApplyDefinition();
}

void modCvLinearPattern::CopyValues(modFeature* other)
{
    modCvLinearPattern* o = ReaderAs<modCvLinearPattern>(other);
    if (!o)
        return;
    CopyUnlessExcluded(geometryPattern, o->geometryPattern);
    CopyUnlessExcluded(varySketch, o->varySketch);
    // The switch is copied ahead of the test below, which sees the new value. If this pattern was
    // off and the other is on, it goes on here and direction 2's values follow; were the switch
    // excluded, they would stay as they are.
    CopyUnlessExcluded(twoDirections, o->twoDirections);
    CopyUnlessExcluded(reverse1, o->reverse1);
    CopyUnlessExcluded(count1, o->count1);
    CopyUnlessExcluded(spacing1, o->spacing1);
    if (twoDirections.value && o->twoDirections.value) {
        CopyUnlessExcluded(reverse2, o->reverse2);
        CopyUnlessExcluded(spacing2, o->spacing2);
        CopyUnlessExcluded(count2, o->count2);
        CopyUnlessExcluded(seedOnly, o->seedOnly);
    }
    if (o->skipped.items.op != modParamOpExcluded)
        skipped.items = o->skipped.items;
}

double modCvLinearPattern::CompareParams(modFeature* other, qmCompareInfoList* list)
{
    modCvLinearPattern* o = ReaderAs<modCvLinearPattern>(other);
    if (!o)
        return 0.0;
    double T = 0.0;
    double E = 0.0;
    seeds.CompareParams(o->seeds, 220, 116, list, &T, &E);
    // Patterns of bodies copy bodies whole: the geometry-only choice does not apply to them.
    if (seeds.bodyCount.value == 0 && o->seeds.bodyCount.value == 0)
        CompareParam(106, geometryPattern, o->geometryPattern, list, &T, &E);
    CompareParam(107, varySketch, o->varySketch, list, &T, &E);
    int length = 1;
    // Ids 110 to 113 name the values of both directions; 109 goes with direction 1 and 115 with
    // direction 2 to tell them apart.
    CompareParam(110, count1, o->count1, list, &T, &E, 109);
    CompareParam(111, reverse1, o->reverse1, list, &T, &E, 109);
    CompareParam(112, reference1, o->reference1, list, &T, &E, 109);
    CompareParam(113, spacing1, o->spacing1, list, &T, &E, 109, &length);
    skipped.Compare(o->skipped, SkippedColumns(), o->SkippedColumns(), true, list, &T, &E);
    CompareParam(114, twoDirections, o->twoDirections, list, &T, &E);
    // If only one pattern has direction 2 on, that shows through the switch above, and its count,
    // spacing and the rest are not counted as differences as well.
    if (linear_pattern_reader::DirectionTwoOn(twoDirections) && linear_pattern_reader::DirectionTwoOn(o->twoDirections)) {
        CompareParam(110, count2, o->count2, list, &T, &E, 115);
        CompareParam(111, reverse2, o->reverse2, list, &T, &E, 115);
        CompareParam(112, reference2, o->reference2, list, &T, &E, 115);
        CompareParam(113, spacing2, o->spacing2, list, &T, &E, 115, &length);
        CompareParam(441, seedOnly, o->seedOnly, list, &T, &E);
    }
    // Six equal out of eight compared give 0.75. Nothing compared gives 1.0, which also avoids a
    // division by zero.
    return T > 0.0 ? E / T : 1.0;
}

double modCvLinearPattern::CompareReferences(modFeature* other, qmCompareInfoList* list)
{
    modCvLinearPattern* o = nullptr;
    if (const double settled = StartEntityComparison(other, &o); settled >= 0.0)
        return settled;
    double T = 0.0;
    double E = 0.0;
    ComPtr<IModelDoc2> doc1 = GetPatternDocument(owner);
    ComPtr<IModelDoc2> doc2 = GetPatternDocument(other);
    // Declared after the documents, so it is destroyed before them and the plain pointers it was
    // given stay good until then.
    modPatternAccess access(definition, doc1.Get(), o->definition, doc2.Get());
    seeds.CompareGeometry(o->seeds, definition, o->definition, access.Granted(), false, list, &T, &E);
    if (access.Granted()) {
        // The directions together weigh as one item: with one of two matching, CompareDirections
        // can give 0.5, which goes into E against 1 in T.
        T += 1.0;
        E += CompareDirections(o, list);
    }
    return T > 0.0 ? E / T : 1.0;
}

double modCvLinearPattern::CompareDirections(modCvLinearPattern* o, qmCompareInfoList* list)
{
    if (!definition || !o->definition)
        return 0.0;
    double t = 0.0;
    double e = 0.0;
    const bool both = linear_pattern_reader::DirectionTwoOn(twoDirections) &&
                      linear_pattern_reader::DirectionTwoOn(o->twoDirections);
    for (int pass = 1; pass <= (both ? 2 : 1); ++pass) {
        const VARIANT_BOOL which = pass == 1 ? VARIANT_TRUE : VARIANT_FALSE;
        const int nameId = pass == 1 ? 597 : 599;
        ComPtr<IUnknown> ref1;
        ComPtr<IUnknown> ref2;
        long kind1 = -1;
        long kind2 = -1;
        definition->GetDirection(which, ref1.Put());
        definition->GetDirectionType(which, &kind1);
        o->definition->GetDirection(which, ref2.Put());
        o->definition->GetDirectionType(which, &kind2);
        // References of different kinds have no common measure here; CompareParams sets the texts
        // of the kinds against each other. A skipped pass leaves t and e as they are.
        if (!ref1 || !ref2 || kind1 != kind2)
            continue;
        if (kind1 == 1) {
            // a and b own the references, while the temporary parameters carry plain pointers, so
            // both have to last through the comparison.
            ComPtr<IEdge> a = qmhost::Query<IEdge>(ref1.Get(), halvory::host::kHostEdgeId);
            ComPtr<IEdge> b = qmhost::Query<IEdge>(ref2.Get(), halvory::host::kHostEdgeId);
            if (a && b)
                CompareParam(nameId, modParam<IEdge*>(a.Get()), modParam<IEdge*>(b.Get()), list, &t, &e, 119);
        } else if (kind1 == 0) {
            ComPtr<IRefAxis> a = qmhost::Query<IRefAxis>(ref1.Get());
            ComPtr<IRefAxis> b = qmhost::Query<IRefAxis>(ref2.Get());
            if (a && b)
                CompareParam(nameId, modParam<IRefAxis*>(a.Get()), modParam<IRefAxis*>(b.Get()), list, &t, &e, 119);
        } else if (kind1 == 2) {
            // Kind 2 is matched by name alone, without looking at the geometry; a name that cannot
            // be had adds nothing.
            CString a;
            CString b;
            if (GetNamedEntityName(ref1.Get(), &a) && GetNamedEntityName(ref2.Get(), &b))
                CompareParam(nameId, modParam<CString>(a), modParam<CString>(b), list, &t, &e);
        } else if (kind1 == 3) {
            ComPtr<ISketchSegment> a = qmhost::Query<ISketchSegment>(ref1.Get());
            ComPtr<ISketchSegment> b = qmhost::Query<ISketchSegment>(ref2.Get());
            if (a && b) {
                long sub1 = -1;
                long sub2 = -1;
                a->GetType(&sub1);
                b->GetType(&sub2);
                modSketchSegmentRef first(sub1, a.Get());
                modSketchSegmentRef second(sub2, b.Get());
                first.Compare(second, list ? GetMessageText(nameId) : CString(), list, &t, &e);
            }
        }
    }
    return t > 0.0 ? e / t : 1.0;
}
