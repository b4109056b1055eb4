/*
 * Reads a circular pattern's host definition into typed values, writes them back, copies them from
 * another pattern and scores how far two patterns agree. Construction reads at once, so the other
 * methods start from values already held. CompareParams works on those values, whereas
 * CompareReferences goes back to both host definitions for the seeds' geometry and the axis. Both
 * gather the weight compared in T and the weight that agreed in E, and answer E / T, or 1.0 when
 * nothing was weighed.
 */
#include "featuremodel/modCvCircularPattern.h"

#include "featuremodel/CompareParam.h"
#include "featuremodel/HostQueries.h"
#include "platform/host/HostInterfaceIds.h"
#include "platform/host/IEdge.h"
#include "platform/host/IFeature.h"
#include "platform/host/IFeatureDefinitions.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IPatternDefinitions.h"
#include "platform/host/IRefGeometry.h"

using halvory::com::ComPtr;

namespace circular_pattern_reader {

// Bound during static initialization, so qmsrvValueTable has to be usable that early.
const qmValueTextMap& kAxisTypeTexts = qmsrvValueTable(71);

}  // namespace circular_pattern_reader

modCvCircularPattern::modCvCircularPattern(modFeature* owner) : modCvDefinitionReader(owner)
{
    // In this constructor body the members have their defaults and a virtual call reaches this
    // class's ReadDefinition; from the base constructor neither would hold.
    FetchAndRead();
}

bool modCvCircularPattern::ReadDefinition()
{
    ICircularPatternFeatureData* d = definition;
    if (!d)
        return false;
    seeds.ReadCounts(d);
    VARIANT_BOOL flag = VARIANT_FALSE;
    d->GetGeometryPattern(&flag);
    // VARIANT_TRUE is -1, so the flag is tested against 0 and not compared with 1.
    geometryPattern.value = flag != 0;
    // Cleared before each getter: one that leaves its argument untouched then yields false, not
    // the flag read before it.
    flag = VARIANT_FALSE;
    d->GetEqualSpacing(&flag);
    equalSpacing.value = flag != 0;
    flag = VARIANT_FALSE;
    d->GetReverseDirection(&flag);
    reverseDirection.value = flag != 0;
    flag = VARIANT_FALSE;
    d->GetVarySketch(&flag);
    varySketch.value = flag != 0;
    // The numbers start from the value already held, so a getter that leaves its argument
    // untouched changes nothing.
    long value = axisType.value;
    d->GetAxisType(&value);
    axisType.value = value;
    value = totalInstances.value;
    d->GetTotalInstances(&value);
    totalInstances.value = value;
    skipped.Read(d);
    double spacing = angle.value;
    d->GetSpacing(&spacing);
    angle.value = spacing;
    seeds.ReadFeatures(d);
    // CompareParams hands the same 1 and false to skipped.Compare; the two calls should change
    // together.
    skipped.FormatText(1, false);
    return true;
}

// The axis type and the seeds are read but not written, so changing them here does not reach the
// host.
bool modCvCircularPattern::WriteDefinition()
{
    ICircularPatternFeatureData* d = definition;
    if (!d)
        return false;
    d->SetGeometryPattern(geometryPattern.value ? VARIANT_TRUE : VARIANT_FALSE);
    d->SetEqualSpacing(equalSpacing.value ? VARIANT_TRUE : VARIANT_FALSE);
    d->SetReverseDirection(reverseDirection.value ? VARIANT_TRUE : VARIANT_FALSE);
    d->SetVarySketch(varySketch.value ? VARIANT_TRUE : VARIANT_FALSE);
    d->SetSpacing(angle.value);
    d->SetTotalInstances(totalInstances.value);
    skipped.Write(d);
    // The outcome is kept before the definition is fetched again; from then on d points at the
    // replaced definition and must not be used.
    const bool applied = ModifyHostDefinition(d);
    // Whatever the outcome, the definition the host answers now replaces the one written (the
    // old one is released).
    FetchDefinition();
    return applied;
}

// A feature without a circular pattern reader changes nothing. The axis type, the seeds and the
// skipped instances keep this pattern's own values.
void modCvCircularPattern::CopyValues(modFeature* other)
{
    modCvCircularPattern* o = ReaderAs<modCvCircularPattern>(other);
    if (!o)
        return;
    CopyUnlessExcluded(geometryPattern, o->geometryPattern);
    CopyUnlessExcluded(equalSpacing, o->equalSpacing);
    CopyUnlessExcluded(reverseDirection, o->reverseDirection);
    CopyUnlessExcluded(varySketch, o->varySketch);
    CopyUnlessExcluded(angle, o->angle);
    CopyUnlessExcluded(totalInstances, o->totalInstances);
}

double modCvCircularPattern::CompareParams(modFeature* other, qmCompareInfoList* list)
{
    modCvCircularPattern* o = ReaderAs<modCvCircularPattern>(other);
    if (!o)
        return 0.0;
    double T = 0.0;
    double E = 0.0;
    seeds.CompareParams(o->seeds, 220, 102, list, &T, &E);
    // Patterns of bodies copy bodies whole: the geometry-only choice does not apply to them.
    if (seeds.bodyCount.value == 0 && o->seeds.bodyCount.value == 0)
        CompareParam(94, geometryPattern, o->geometryPattern, list, &T, &E);
    CompareParam(95, equalSpacing, o->equalSpacing, list, &T, &E);
    CompareParam(96, reverseDirection, o->reverseDirection, list, &T, &E);
    CompareParam(97, varySketch, o->varySketch, list, &T, &E);
    // A difference in the kind of axis is scored here, which lets CompareAxis pass over axes of
    // different kinds without losing it.
    CompareMappedParam(98, axisType, o->axisType, list, &T, &E, &circular_pattern_reader::kAxisTypeTexts);
    CompareParam(99, totalInstances, o->totalInstances, list, &T, &E);
    skipped.Compare(o->skipped, 1, 1, false, list, &T, &E);
    int angular = 3;
    // The message text is fetched only when there is a list to put it in; a call made just for the
    // score passes an empty string.
    CompareParamValues(list ? GetMessageText(101) : CString(), angle, o->angle, list, &T, &E, CString(), &angular);
    // T = 8 with E = 6 gives 0.75.
    return T > 0.0 ? E / T : 1.0;
}

double modCvCircularPattern::CompareReferences(modFeature* other, qmCompareInfoList* list)
{
    modCvCircularPattern* o = nullptr;
    // A result of 0 or more is final, 0.0 included, hence the test against 0; a negative one means
    // the comparison goes on, and the code below relies on o being set by then.
    if (const double settled = StartEntityComparison(other, &o); settled >= 0.0)
        return settled;
    double T = 0.0;
    double E = 0.0;
    ComPtr<IModelDoc2> doc1 = GetPatternDocument(owner);
    ComPtr<IModelDoc2> doc2 = GetPatternDocument(other);
    // Lives to the end of the method, so the axis is read under it too; the documents are declared
    // first and therefore outlive it.
    modPatternAccess access(definition, doc1.Get(), o->definition, doc2.Get());
    seeds.CompareGeometry(o->seeds, definition, o->definition, access.Granted(), false, list, &T, &E);
    // Without access the axis adds no weight at all instead of counting as different. With access,
    // seeds at 1 of 2 and an equal axis give (1 + 1) / (2 + 1), about 0.67.
    if (access.Granted()) {
        T += 1.0;
        E += CompareAxis(o, list);
    }
    return T > 0.0 ? E / T : 1.0;
}

// Answers the axis's share of the score. When nothing can be compared, because an axis is missing,
// the kinds differ or an interface is not offered, t stays 0 and the share is 1.0.
double modCvCircularPattern::CompareAxis(modCvCircularPattern* o, qmCompareInfoList* list)
{
    if (!definition || !o->definition)
        return 0.0;
    // -1 stands for a kind the host did not tell; GetAxis is then not called and the axis stays
    // null.
    long kind1 = -1;
    long kind2 = -1;
    ComPtr<IUnknown> axis1;
    ComPtr<IUnknown> axis2;
    definition->GetAxisType(&kind1);
    if (kind1 >= 0)
        definition->GetAxis(axis1.Put());
    o->definition->GetAxisType(&kind2);
    if (kind2 >= 0)
        o->definition->GetAxis(axis2.Put());
    double t = 0.0;
    double e = 0.0;
    // Axes of different kinds show in the kind's record only.
    if (axis1 && axis2 && kind1 == kind2) {
        if (kind1 == 1) {
            // a and b stay in scope through the call and so keep the raw pointers handed to it
            // valid.
            ComPtr<IEdge> a = qmhost::Query<IEdge>(axis1.Get(), halvory::host::kHostEdgeId);
            ComPtr<IEdge> b = qmhost::Query<IEdge>(axis2.Get(), halvory::host::kHostEdgeId);
            if (a && b)
                CompareParam(104, modParam<IEdge*>(a.Get()), modParam<IEdge*>(b.Get()), list, &t, &e, 105);
        } else if (kind1 == 2) {
            // Named entities are compared by name alone, and only when both names could be had.
            CString a;
            CString b;
            if (GetNamedEntityName(axis1.Get(), &a) && GetNamedEntityName(axis2.Get(), &b))
                CompareParam(104, modParam<CString>(a), modParam<CString>(b), list, &t, &e);
        } else if (kind1 == 0) {
            ComPtr<IRefAxis> a = qmhost::Query<IRefAxis>(axis1.Get());
            ComPtr<IRefAxis> b = qmhost::Query<IRefAxis>(axis2.Get());
            if (a && b)
                CompareParam(104, modParam<IRefAxis*>(a.Get()), modParam<IRefAxis*>(b.Get()), list, &t, &e, 105);
        }
    }
    return t > 0.0 ? e / t : 1.0;
}
