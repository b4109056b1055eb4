/*
 * Carries a curve-driven pattern between the host's definition and typed values, and scores two
 * such patterns by their values and by the curves they follow. Direction 2's values are read,
 * written, copied and compared only while that direction is on, and a spacing is read, written and
 * compared only where equal spacing is off. A value passed over in a read keeps what it held
 * before, so each use has to repeat the condition under which the value was read. Scores are the
 * agreeing weight E over the compared weight T.
 */
#include "featuremodel/modCvCurveDrivenPattern.h"

#include "featuremodel/CompareParam.h"
#include "featuremodel/modCvLoft.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IPatternDefinitions.h"

using halvory::com::ComPtr;

namespace curve_pattern_reader {

// These three references are bound during static initialization, before any pattern is read.
const qmValueTextMap& kOnOff = qmsrvValueTable(16);
const qmValueTextMap& kMethods = qmsrvValueTable(14);
const qmValueTextMap& kAlignments = qmsrvValueTable(15);

// VARIANT_TRUE is -1, while a bool converted directly would become 1.
VARIANT_BOOL HostFlag(bool on) { return on ? VARIANT_TRUE : VARIANT_FALSE; }

// Direction 2 counts as on only with the value on and an operator that compares it.
bool DirectionTwoOn(const modParam<bool>& two) { return two.value && two.op != modParamOpNone; }

}  // namespace curve_pattern_reader

modCvCurveDrivenPattern::modCvCurveDrivenPattern(modFeature* owner) : modCvDefinitionReader(owner)
{
    FetchAndRead();
}

bool modCvCurveDrivenPattern::ReadDefinition()
{
    ICurveDrivenPatternFeatureData* d = definition;
    if (!d)
        return false;
    // The seed features and the skipped instances replace those of an earlier read.
    seeds.ReadCounts(d);
    seeds.ReadFeatures(d);
    VARIANT_BOOL flag = VARIANT_FALSE;
    d->GetGeometryPattern(&flag);
    valueA.value = flag != 0;
    flag = VARIANT_FALSE;
    d->GetVarySketch(&flag);
    valueB.value = flag != 0;
    // Read here but formatted only at the end, because the text needs count2, which is settled
    // once direction 2 has been dealt with.
    skipped.Read(d);
    long n = count1.value;
    // The first argument of the per-direction calls picks the direction: VARIANT_TRUE for 1,
    // VARIANT_FALSE for 2.
    d->GetTotalInstances(VARIANT_TRUE, &n);
    count1.value = n;
    flag = VARIANT_FALSE;
    d->GetReverseDirection(VARIANT_TRUE, &flag);
    reverse1.value = flag != 0;
    flag = VARIANT_FALSE;
    d->GetEqualSpacing(VARIANT_TRUE, &flag);
    equalSpacing1.value = flag != 0;
    // With equal spacing on, spacing1 is left as it was and may be out of date; CompareParams and
    // WriteDefinition make the same test before using it.
    if (!equalSpacing1.value) {
        double s = 0.0;
        d->GetSpacing(VARIANT_TRUE, &s);
        spacing1.value = s;
    }
    // Unlike the counts, the method and the alignment start from 0, so a getter that leaves its
    // argument untouched resets them.
    long method = 0;
    d->GetCurveMethod(&method);
    longA.value = method;
    long alignment = 0;
    d->GetAlignment(&alignment);
    longB.value = alignment;
    flag = VARIANT_FALSE;
    d->GetTwoDirections(&flag);
    twoDirections.value = flag != 0;
    // With direction 2 off its values stay as they were; after a first read that means the
    // defaults, such as a count2 of 1.
    if (twoDirections.value) {
        flag = VARIANT_FALSE;
        d->GetReverseDirection(VARIANT_FALSE, &flag);
        reverse2.value = flag != 0;
        n = count2.value;
        d->GetTotalInstances(VARIANT_FALSE, &n);
        count2.value = n;
        flag = VARIANT_FALSE;
        d->GetEqualSpacing(VARIANT_FALSE, &flag);
        equalSpacing2.value = flag != 0;
        if (!equalSpacing2.value) {
            double s = 0.0;
            d->GetSpacing(VARIANT_FALSE, &s);
            spacing2.value = s;
        }
        flag = VARIANT_FALSE;
        d->GetPatternSeedOnly(&flag);
        seedOnly.value = flag != 0;
    }
    // The display divides by direction 2's count whether direction 2 is on or not.
    skipped.FormatText(count2.value, true);
    return true;
}

bool modCvCurveDrivenPattern::WriteDefinition()
{
    using curve_pattern_reader::HostFlag;
    ICurveDrivenPatternFeatureData* d = definition;
    if (!d)
        return false;
    d->SetGeometryPattern(HostFlag(valueA.value));
    d->SetVarySketch(HostFlag(valueB.value));
    d->SetReverseDirection(VARIANT_TRUE, HostFlag(reverse1.value));
    d->SetTotalInstances(VARIANT_TRUE, count1.value);
    d->SetEqualSpacing(VARIANT_TRUE, HostFlag(equalSpacing1.value));
    if (!equalSpacing1.value)
        d->SetSpacing(VARIANT_TRUE, spacing1.value);
    d->SetCurveMethod(longA.value);
    d->SetAlignment(longB.value);
    // This tests the value held here, so direction 2's settings go out after a caller or
    // CopyValues has turned it on, although the switch itself is not sent.
    if (twoDirections.value) {
        d->SetReverseDirection(VARIANT_FALSE, HostFlag(reverse2.value));
        d->SetTotalInstances(VARIANT_FALSE, count2.value);
        d->SetEqualSpacing(VARIANT_FALSE, HostFlag(equalSpacing2.value));
        if (!equalSpacing2.value)
            d->SetSpacing(VARIANT_FALSE, spacing2.value);
        d->SetPatternSeedOnly(HostFlag(seedOnly.value));
    }
    skipped.Write(d);
    // Comes last, since the host applies what the definition holds at this moment.
    return ApplyDefinition();
}

void modCvCurveDrivenPattern::CopyValues(modFeature* other)
{
    modCvCurveDrivenPattern* o = ReaderAs<modCvCurveDrivenPattern>(other);
    if (!o)
        return;
    CopyUnlessExcluded(valueA, o->valueA);
    CopyUnlessExcluded(valueB, o->valueB);
    CopyUnlessExcluded(reverse1, o->reverse1);
    CopyUnlessExcluded(count1, o->count1);
    CopyUnlessExcluded(equalSpacing1, o->equalSpacing1);
    CopyUnlessExcluded(spacing1, o->spacing1);
    CopyUnlessExcluded(longA, o->longA);
    CopyUnlessExcluded(longB, o->longB);
    // Has to come before the test below, which looks at this pattern's switch after the copy. With
    // this one off and the other on, a copied switch turns direction 2 on and its values follow;
    // if the switch is excluded it stays off and they are left alone.
    CopyUnlessExcluded(twoDirections, o->twoDirections);
    if (twoDirections.value && o->twoDirections.value) {
        CopyUnlessExcluded(reverse2, o->reverse2);
        CopyUnlessExcluded(count2, o->count2);
        CopyUnlessExcluded(equalSpacing2, o->equalSpacing2);
        CopyUnlessExcluded(spacing2, o->spacing2);
        CopyUnlessExcluded(seedOnly, o->seedOnly);
    }
    // Exclusion is judged by the other pattern's operator; otherwise the whole parameter is taken,
    // numbers and operator together.
    if (o->skipped.items.op != modParamOpExcluded)
        skipped.items = o->skipped.items;
}

double modCvCurveDrivenPattern::CompareParams(modFeature* other, qmCompareInfoList* list)
{
    using curve_pattern_reader::kOnOff;
    modCvCurveDrivenPattern* o = ReaderAs<modCvCurveDrivenPattern>(other);
    if (!o)
        return 0.0;
    double T = 0.0;
    double E = 0.0;
    seeds.CompareParams(o->seeds, 434, 442, list, &T, &E);
    // Items are numbered row by row with direction 2's count, whether direction 2 is on or not.
    skipped.Compare(o->skipped, count2.value, o->count2.value, true, list, &T, &E);
    // One pattern with seed bodies is enough to drop the geometry-only choice: body counts of 0
    // and 2 leave it unweighed.
    if (seeds.bodyCount.value == 0 && o->seeds.bodyCount.value == 0)
        CompareParam(432, valueA, o->valueA, list, &T, &E);
    CompareParam(433, valueB, o->valueB, list, &T, &E);
    CompareParam(446, twoDirections, o->twoDirections, list, &T, &E);
    int length = 1;
    // Ids 435 to 438 serve both directions; 444 marks the records of direction 1 and 445 those of
    // direction 2.
    CompareMappedParam(437, reverse1, o->reverse1, list, &T, &E, &kOnOff, 444);
    CompareParam(436, count1, o->count1, list, &T, &E, 444);
    CompareParam(435, equalSpacing1, o->equalSpacing1, list, &T, &E, 444);
    // If either side spaces equally, its spacing was not read and would be compared as a stale
    // number. The difference then shows in the equal spacing comparison just above.
    if (!equalSpacing1.value && !o->equalSpacing1.value)
        CompareParam(438, spacing1, o->spacing1, list, &T, &E, 444, &length);
    CompareMappedParam(439, longA, o->longA, list, &T, &E, &curve_pattern_reader::kMethods);
    CompareMappedParam(440, longB, o->longB, list, &T, &E, &curve_pattern_reader::kAlignments);
    // When only one pattern has direction 2 on, the comparison of twoDirections above has covered
    // that difference, and the other side has no values read for this direction.
    if (curve_pattern_reader::DirectionTwoOn(twoDirections) && curve_pattern_reader::DirectionTwoOn(o->twoDirections)) {
        CompareMappedParam(437, reverse2, o->reverse2, list, &T, &E, &kOnOff, 445);
        CompareParam(436, count2, o->count2, list, &T, &E, 445);
        CompareParam(435, equalSpacing2, o->equalSpacing2, list, &T, &E, 445);
        if (!equalSpacing2.value && !o->equalSpacing2.value)
            CompareParam(438, spacing2, o->spacing2, list, &T, &E, 445, &length);
        CompareParam(441, seedOnly, o->seedOnly, list, &T, &E);
    }
    return T > 0.0 ? E / T : 1.0;
}

double modCvCurveDrivenPattern::CompareReferences(modFeature* other, qmCompareInfoList* list)
{
    modCvCurveDrivenPattern* o = nullptr;
    if (const double settled = StartEntityComparison(other, &o); settled >= 0.0)
        return settled;
    double T = 0.0;
    double E = 0.0;
    {
        // The inner braces end the life of access before the curves are compared, so
        // CompareCurveReference runs outside it.
        ComPtr<IModelDoc2> doc1 = GetPatternDocument(owner);
        ComPtr<IModelDoc2> doc2 = GetPatternDocument(other);
        modPatternAccess access(definition, doc1.Get(), o->definition, doc2.Get());
        seeds.CompareGeometry(o->seeds, definition, o->definition, access.Granted(), false, list, &T, &E, 587, 600);
    }
    // Each curve weighs 1 beside the seeds' own weight. Seeds at 2 of 2, an equal first curve and
    // a different second one give (2 + 1 + 0) / (2 + 1 + 1) = 0.75.
    T += 1.0;
    E += CompareCurveReference(other, list, 1);
    if (twoDirections.value && o->twoDirections.value) {
        T += 1.0;
        E += CompareCurveReference(other, list, 2);
    }
    return T > 0.0 ? E / T : 1.0;
}

// Answers 0.0 when nothing could be weighed, where the methods above answer 1.0, so a curve that
// cannot be compared counts as a difference.
double modCvCurveDrivenPattern::CompareCurveReference(modFeature* other, qmCompareInfoList* list, int direction)
{
    modCvCurveDrivenPattern* o = ReaderAs<modCvCurveDrivenPattern>(other);
    if (!o || !definition || !o->definition)
        return 0.0;
    // Any direction other than 1 is taken as direction 2, here and in the ids passed below.
    const VARIANT_BOOL which = direction == 1 ? VARIANT_TRUE : VARIANT_FALSE;
    ComPtr<IUnknown> a;
    ComPtr<IUnknown> b;
    definition->GetCurve(which, a.Put());
    o->definition->GetCurve(which, b.Put());
    double t = 0.0;
    double e = 0.0;
    CompareTypedReference(a.Get(), b.Get(), direction == 1 ? 597 : 599, 598, direction == 1 ? 444 : 445, list, &t,
                          &e);
    return t > 0.0 ? e / t : 0.0;
}

void modCvCurveDrivenPattern::SetSkippedInstances(modParam<QMFpArray<long>> items)
{
    // Emptied first so that the list is replaced, not extended: with 3 and 5 held, taking 7 leaves
    // 7 alone. The host learns of it only through WriteDefinition.
    skipped.items.value.RemoveAll();
    for (long n : items.value)
        skipped.items.value.Add(n);
    // The operator travels with the numbers, since CopyValues reads it to decide whether the list
    // may be copied.
    skipped.items.op = items.op;
    items.value.RemoveAll();
}
