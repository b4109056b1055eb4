/*
 * Reads a table pattern's settings from the host definition, writes the geometry-only choice back
 * and scores two such patterns against each other. Construction fetches the definition and fills
 * the plain values. The points are not loaded then, but only when CompareReferences gets selection
 * access and goes on to compare them. Comparisons add up a total T and an equal part E and answer
 * E / T, so 1 means equal throughout and 0 means nothing matched. The point entries are heap
 * objects owned by the reader, freed before each reload and on destruction.
 */
#include "featuremodel/modCvTablePattern.h"

#include <algorithm>
#include <vector>

#include "featuremodel/EntityParamCompare.h"
#include "featuremodel/HostQueries.h"
#include "featuremodel/modPatternReference.h"
#include "platform/host/IFeature.h"
#include "platform/host/IFeatureDefinitions.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IPatternDefinitions.h"

using halvory::com::ComPtr;

modCvTablePattern::modCvTablePattern(modFeature* owner) : modCvDefinitionReader(owner)
{
    FetchAndRead();
}

modCvTablePattern::~modCvTablePattern()
{
    ClearCoordinates();
}

void modCvTablePattern::ClearCoordinates()
{
    for (modParam<double>* c : coordinates)
        delete c;
    coordinates.RemoveAll();
}

bool modCvTablePattern::ReadDefinition()
{
    ITablePatternFeatureData* d = definition;
    if (!d)
        return false;
    seeds.ReadCounts(d);
    VARIANT_BOOL flag = VARIANT_FALSE;
    d->GetGeometryPattern(&flag);
    geometryPattern.value = flag != 0;
    // Reset before reuse, so that a call which leaves the variable untouched reads as off instead
    // of repeating the geometry answer.
    flag = VARIANT_FALSE;
    d->GetUseCentroid(&flag);
    referenceOn.value = flag != 0;
    referenceOff.value = referenceOn.value ? 0 : 1;
    long kind = 0;
    d->GetReferenceType(&kind);
    referenceKind.value = kind;
    seeds.ReadFeatures(d);
    long count = 0;
    d->GetCoordinateCount(&count);
    // Three coordinates make one point and the seed counts as one more instance: 12 coordinates
    // give 12 / 3 + 1 = 5.
    instanceCount.value = long(qmhost::Count(count) / 3 + 1);
    return true;
}

bool modCvTablePattern::WriteDefinition()
{
    ITablePatternFeatureData* d = definition;
    if (!d)
        return false;
    // The one setting handed back; changes to the other members of this reader do not reach the
    // host from here.
    d->SetGeometryPattern(geometryPattern.value ? VARIANT_TRUE : VARIANT_FALSE);
    return ApplyDefinition();
}

void modCvTablePattern::CopyValues(modFeature* other)
{
    if (modCvTablePattern* o = ReaderAs<modCvTablePattern>(other))
        CopyUnlessExcluded(geometryPattern, o->geometryPattern);
}

void modCvTablePattern::ReadTablePoints()
{
    // Rebuilt, not appended to: each comparison sees the table as it is now.
    ClearCoordinates();
    ITablePatternFeatureData* d = definition;
    if (!d)
        return;
    double reference[3] = {0.0, 0.0, 0.0};
    // The reference point goes in first: when the host gives one it takes entries 0 to 2, and the
    // table's own points start at entry 3.
    if (SUCCEEDED(d->GetReferencePoint(reference)))
        for (double v : reference)
            coordinates.Add(new modParam<double>(v, modParamOpEqual));
    long reported = 0;
    d->GetCoordinateCount(&reported);
    const long long count = qmhost::Count(reported);
    if (count <= 0 || !qmhost::Readable(count))
        return;
    std::vector<double> values(size_t(count), 0.0);
    // Only whole points of a table the host filled: a partial last point is left out.
    if (FAILED(d->GetCoordinates(long(count), values.data())))
        return;
    // With 8 values, i takes 0 and 3, giving two points, and the last two values are dropped.
    for (size_t i = 0; i + 3 <= values.size(); i += 3)
        for (size_t k = i; k < i + 3; ++k)
            coordinates.Add(new modParam<double>(values[k], modParamOpEqual));
}

double modCvTablePattern::CompareParams(modFeature* other, qmCompareInfoList* list)
{
    modCvTablePattern* o = ReaderAs<modCvTablePattern>(other);
    if (!o)
        return 0.0;
    double T = 0.0;
    double E = 0.0;
    seeds.CompareParams(o->seeds, 220, 140, list, &T, &E);
    // The geometry-only choice is weighed only when neither pattern has seed bodies.
    if (seeds.bodyCount.value == 0 && o->seeds.bodyCount.value == 0)
        CompareParam(142, geometryPattern, o->geometryPattern, list, &T, &E);
    // Counted, never shown: the reference-off record below tells the same.
    CompareParam(143, referenceOn, o->referenceOn, nullptr, &T, &E);
    CompareMappedParamByText(list ? GetMessageText(139) : CString(), referenceOff, o->referenceOff, list, &T, &E,
                             &GetPatternReferenceOffTexts());
    CompareParam(196, instanceCount, o->instanceCount, list, &T, &E);
    return T > 0.0 ? E / T : 1.0;
}

double modCvTablePattern::CompareReferences(modFeature* other, qmCompareInfoList* list)
{
    modCvTablePattern* o = nullptr;
    // A result of zero or more is already the final answer; a negative one lets the comparison go
    // on.
    if (const double settled = StartEntityComparison(other, &o); settled >= 0.0)
        return settled;
    double T = 0.0;
    double E = 0.0;
    ComPtr<IModelDoc2> doc1 = GetPatternDocument(owner);
    ComPtr<IModelDoc2> doc2 = GetPatternDocument(other);
    modPatternAccess access(definition, doc1.Get(), o->definition, doc2.Get());
    seeds.CompareGeometry(o->seeds, definition, o->definition, access.Granted(), true, list, &T, &E);
    if (access.Granted()) {
        // The three comparisons below weigh 1 each. If the seeds added nothing and the answers
        // were 1, 1 and 0.5, the result would be 2.5 / 3, about 0.83. Without access, only what
        // the seeds added counts.
        T += 3.0;
        E += CompareCoordinateSystems(o, list);
        E += ComparePatternReference(definition, o->definition, referenceOff, o->referenceOff, referenceKind,
                                     o->referenceKind, 149, list);
        E += CompareTablePoints(o, list);
    }
    return T > 0.0 ? E / T : 1.0;
}

double modCvTablePattern::CompareCoordinateSystems(modCvTablePattern* o, qmCompareInfoList* list)
{
    ComPtr<IUnknown> system1;
    ComPtr<IUnknown> system2;
    definition->GetCoordinateSystem(system1.Put());
    o->definition->GetCoordinateSystem(system2.Put());
    ComPtr<IModelDoc2> doc1 = GetPatternDocument(owner);
    ComPtr<IModelDoc2> doc2 = GetPatternDocument(o->owner);
    double t = 0.0;
    double e = 0.0;
    CompareCoordSystems(modParam<IUnknown*>(system1.Get()), modParam<IUnknown*>(system2.Get()), list, &t, &e,
                        doc1.Get(), doc2.Get());
    return t > 0.0 ? e / t : 1.0;
}

double modCvTablePattern::CompareTablePoints(modCvTablePattern* o, qmCompareInfoList* list)
{
    if (!definition)
        return 0.0;
    ReadTablePoints();
    if (!o->definition)
        return 0.0;
    o->ReadTablePoints();
    // Only points present on both sides are compared: 9 and 15 entries give 3 points. A difference
    // in table length is weighed through instanceCount in CompareParams.
    const int n = std::min(coordinates.GetSize(), o->coordinates.GetSize()) / 3;
    double t = 0.0;
    double e = 0.0;
    const CString position = list ? GetMessageText(756) : CString();
    for (int i = 0; i < n; ++i) {
        // Builds point i from three neighbouring entries, so i = 2 takes entries 6, 7 and 8; n
        // keeps these inside both arrays.
        auto point = [i](const QMFpArray<modParam<double>*>& c) {
            return modParam<qmposition>(qmposition{c[3 * i]->value, c[3 * i + 1]->value, c[3 * i + 2]->value});
        };
        CString name;
        if (list)
            name.Format("%s[%d]", position.GetString(), i);
        int planar = 10;
        CompareParamValues(name, point(coordinates), point(o->coordinates), list, &t, &e, CString(), &planar);
    }
    return n > 0 ? (t > 0.0 ? e / t : 1.0) : 1.0;
}
