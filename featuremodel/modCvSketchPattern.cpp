/*
 * Reads a sketch pattern's definition into parameters, compares two such readers and writes back
 * the one setting that can be changed here. ReadDefinition fills the fields that CompareParams
 * later scores without asking the host again, while CompareReferences goes back to both live
 * definitions and needs selection access to them. The driving sketch is not kept:
 * FindDrivingSketch looks it up for each use and hands out a reference that the caller must
 * release. Scores are the equal share of what was compared, and 1.0 when nothing was.
 */
#include "featuremodel/modCvSketchPattern.h"

#include <vector>

#include "featuremodel/EntityParamCompare.h"
#include "featuremodel/HostQueries.h"
#include "featuremodel/modPatternReference.h"
#include "platform/host/IFeature.h"
#include "platform/host/IFeatureDefinitions.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IPatternDefinitions.h"
#include "platform/host/ISketch.h"

using halvory::com::ComPtr;

modCvSketchPattern::modCvSketchPattern(modFeature* owner) : modCvDefinitionReader(owner)
{
    // Called here and not left to the base constructor: only now are this class's fields
    // initialised and its own ReadDefinition the override that a virtual call reaches.
    FetchAndRead();
}

bool modCvSketchPattern::ReadDefinition()
{
    ISketchPatternFeatureData* d = definition;
    if (!d)
        return false;
    seeds.ReadCounts(d);
    ISketch* sketch = nullptr;
    // Without a driving sketch the point count keeps the value it had, which is 0 on the first
    // read.
    if (FindDrivingSketch(&sketch)) {
        long points = 0;
        sketch->GetSketchPointCount(&points);
        sketchNumber.value = points;
        sketch->Release();
    }
    // The flag is reset before each getter, so a call that writes nothing reads as off and does
    // not inherit the previous answer.
    VARIANT_BOOL flag = VARIANT_FALSE;
    d->GetGeometryPattern(&flag);
    geometryPattern.value = flag != 0;
    flag = VARIANT_FALSE;
    d->GetUseCentroid(&flag);
    // The stored value is the inverse of the host's: centroid in use gives 0, centroid not in use
    // gives 1.
    referenceOff.value = flag == 0 ? 1 : 0;
    long kind = 0;
    d->GetReferenceType(&kind);
    referenceKind.value = kind;
    seeds.ReadFeatures(d);
    return true;
}

// Walks the parents in the host's order and stops at the first sketch, so a pattern with several
// sketch parents is represented by the earliest. On false the output is null and there is nothing
// to release.
bool modCvSketchPattern::FindDrivingSketch(ISketch** sketch)
{
    *sketch = nullptr;
    IFeature* feature = HostFeature();
    if (!feature)
        return false;
    long count = 0;
    feature->GetParentCount(&count);
    std::vector<ComPtr<IFeature>> parents;
    if (!qmhost::TakeObjects<IFeature>(qmhost::Count(count), parents,
                                       [&](long n, IFeature** out) { feature->GetParents(n, out); }))
        return false;
    for (auto& parent : parents) {
        if (!parent)
            continue;
        ComPtr<IUnknown> specific;
        parent->GetSpecificFeature2(specific.Put());
        // The sub-feature is tried only when the parent has no specific object at all; a parent
        // whose object is something other than a sketch is passed over.
        if (!specific) {
            ComPtr<IFeature> sub;
            parent->GetFirstSubFeature(sub.Put());
            if (sub)
                sub->GetSpecificFeature2(specific.Put());
        }
        ComPtr<ISketch> found = qmhost::Query<ISketch>(specific.Get());
        // Detach gives the pointer's reference to the caller; without it the sketch would be
        // released when found goes out of scope.
        if (found) {
            *sketch = found.Detach();
            return true;
        }
    }
    return false;
}

// Only the geometry-only choice reaches the definition. Changes to the seeds, the point count or
// the reference fields stay in this reader.
bool modCvSketchPattern::WriteDefinition()
{
    ISketchPatternFeatureData* d = definition;
    if (!d)
        return false;
    d->SetGeometryPattern(geometryPattern.value ? VARIANT_TRUE : VARIANT_FALSE);
    return ApplyDefinition();
}

void modCvSketchPattern::CopyValues(modFeature* other)
{
    if (modCvSketchPattern* o = ReaderAs<modCvSketchPattern>(other))
        CopyUnlessExcluded(geometryPattern, o->geometryPattern);
}

double modCvSketchPattern::CompareParams(modFeature* other, qmCompareInfoList* list)
{
    modCvSketchPattern* o = ReaderAs<modCvSketchPattern>(other);
    if (!o)
        return 0.0;
    // T gathers the weight compared and E the part of it found equal: a total of 5 with 4 equal
    // scores 0.8.
    double T = 0.0;
    double E = 0.0;
    seeds.CompareParams(o->seeds, 220, 129, list, &T, &E);
    CompareParam(221, sketchNumber, o->sketchNumber, list, &T, &E);
    // Patterns of bodies copy bodies whole: the geometry-only choice does not apply to them.
    if (seeds.bodyCount.value == 0 && o->seeds.bodyCount.value == 0)
        CompareParam(131, geometryPattern, o->geometryPattern, list, &T, &E);
    CompareMappedParamByText(list ? GetMessageText(139) : CString(), referenceOff, o->referenceOff, list, &T, &E,
                             &GetPatternReferenceOffTexts());
    return T > 0.0 ? E / T : 1.0;
}

double modCvSketchPattern::CompareReferences(modFeature* other, qmCompareInfoList* list)
{
    modCvSketchPattern* o = nullptr;
    // A result of 0 or more is already the final score; a negative one means that the comparison
    // goes on, with o set to the other reader.
    if (const double settled = StartEntityComparison(other, &o); settled >= 0.0)
        return settled;
    double T = 0.0;
    double E = 0.0;
    ComPtr<IModelDoc2> doc1 = GetPatternDocument(owner);
    ComPtr<IModelDoc2> doc2 = GetPatternDocument(other);
    // Declared after the two documents, so it is destroyed before them, while both are still held.
    modPatternAccess access(definition, doc1.Get(), o->definition, doc2.Get());
    seeds.CompareGeometry(o->seeds, definition, o->definition, access.Granted(), true, list, &T, &E);
    if (access.Granted()) {
        // Sketches, reference and reference point weigh 1 each, whatever number of values lies
        // behind them. A point score of 2/3 with the other two at 1 adds 2.67 to E against 3 in T.
        T += 3.0;
        E += CompareSketches(o, list);
        E += ComparePatternReference(definition, o->definition, referenceOff, o->referenceOff, referenceKind,
                                     o->referenceKind, 138, list);
        E += CompareReferencePoint(o, list);
    }
    return T > 0.0 ? E / T : 1.0;
}

// Gives a share of its own, not raw totals, because the caller counts it as one unit. Nothing is
// compared unless both sketches are found, and the result is then 1.0.
double modCvSketchPattern::CompareSketches(modCvSketchPattern* o, qmCompareInfoList* list)
{
    ISketch* s1 = nullptr;
    ISketch* s2 = nullptr;
    const bool found1 = FindDrivingSketch(&s1);
    const bool found2 = o->FindDrivingSketch(&s2);
    double t = 0.0;
    double e = 0.0;
    if (found1 && found2)
        CompareParam(137, modParam<ISketch*>(s1), modParam<ISketch*>(s2), list, &t, &e, 138);
    // Each lookup is released on its own, since one side may have found a sketch when the other
    // did not.
    if (s1)
        s1->Release();
    if (s2)
        s2->Release();
    return t > 0.0 ? e / t : 1.0;
}

double modCvSketchPattern::CompareReferencePoint(modCvSketchPattern* o, qmCompareInfoList* list)
{
    if (!definition || !o->definition)
        return 0.0;
    // The loop refreshes both readers, so a comparison also overwrites the other reader's stored
    // coordinates.
    for (modCvSketchPattern* r : {this, o}) {
        double xyz[3] = {0.0, 0.0, 0.0};
        r->definition->GetReferencePoint(xyz);
        r->referenceX.value = xyz[0];
        r->referenceY.value = xyz[1];
        r->referenceZ.value = xyz[2];
    }
    double t = 0.0;
    double e = 0.0;
    const struct {
        int nameId;
        modParam<double>& a;
        modParam<double>& b;
    } coordinates[] = {{134, referenceX, o->referenceX}, {135, referenceY, o->referenceY}, {136, referenceZ, o->referenceZ}};
    for (const auto& c : coordinates) {
        int length = 1;
        CompareParamValues(list ? GetMessageText(c.nameId) : CString(), c.a, c.b, list, &t, &e, CString(), &length);
    }
    return t > 0.0 ? e / t : 1.0;
}
