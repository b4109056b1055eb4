/*
 * Moves a dome's two switches and its height between the host definition and typed values, and
 * compares two domes by those values and by the entities they refer to. The value comparison gives
 * a graded score, E over T. The entity comparison gives only 0.0 or 1.0: CompareReferences opens
 * selection access on both definitions, has the direction, the sketch entity and the faces
 * compared in turn, and closes the access again. Those three helpers count on that access being
 * open and ask each definition for its IDomeFeatureData2 interface themselves.
 */
#include "featuremodel/modCvDome.h"

#include <vector>

#include "featuremodel/CompareParam.h"
#include "featuremodel/EntityCompare.h"
#include "featuremodel/EntityParamCompare.h"
#include "featuremodel/FeatureCompareHelpers.h"
#include "featuremodel/HostQueries.h"
#include "platform/host/HostInterfaceIds.h"
#include "platform/host/IEdge.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IFeatureDefinitions.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ISketch.h"
#include "platform/host/ISolidFeatureDefinitions.h"

using halvory::com::ComPtr;

namespace dome_reader {

const qmValueTextMap& kEntitySortTexts = qmsrvValueTable(96);

// The text of a side that has the entity (message 1149) or lacks it (message 1146).
CString PresenceText(bool present)
{
    return GetMessageText(present ? 1149 : 1146);
}

void AppendPresence(qmCompareInfoList* list, int nameId, bool a, bool b)
{
    // Without a list no record is allocated; the callers still report the mismatch through their
    // return value.
    if (list)
        qmAppendRecord(list, new qmTplCompareStringInfo(PresenceText(a), PresenceText(b)), GetMessageText(nameId),
                       CString(), 0);
}

// 3 a sketch point, 1 a sketch, -1 anything else.
long EntitySort(IUnknown* entity)
{
    // The sketch point is asked for first, so an entity that answered to both interfaces would
    // count as 3.
    if (qmhost::Query<ISketchPoint>(entity))
        return 3;
    if (qmhost::Query<ISketch>(entity))
        return 1;
    return -1;
}

}  // namespace dome_reader

modCvDome::modCvDome(modFeature* owner) : modCvDefinitionReader(owner)
{
    FetchAndRead();
}

bool modCvDome::ReadDefinition()
{
    IDomeFeatureData* d = definition;
    if (!d)
        return false;
    // Zeroed before each getter, so one that leaves it untouched reads as false.
    VARIANT_BOOL v = 0;
    d->GetElliptical(&v);
    // flag1 holds the elliptical switch and flag2 the reversed direction; WriteDefinition and the
    // comparison keep the same pairing.
    flag1.value = v != 0;
    v = 0;
    d->GetReverseDirection(&v);
    flag2.value = v != 0;
    // Starts from 0 and not from the present distance, so a getter that sets nothing resets the
    // height to 0.
    double h = 0.0;
    d->GetHeight(&h);
    distance.value = h;
    return true;
}

bool modCvDome::WriteDefinition()
{
    IDomeFeatureData* d = definition;
    if (!d)
        return false;
    d->SetElliptical(flag1.value ? 1 : 0);
    d->SetReverseDirection(flag2.value ? 1 : 0);
    d->SetHeight(distance.value);
    return ApplyDefinition();
}

// Takes over the three plain values only; the direction, the sketch entity and the faces stay this
// dome's own.
void modCvDome::CopyValues(modFeature* other)
{
    modCvDome* o = ReaderAs<modCvDome>(other);
    if (!o)
        return;
    CopyUnlessExcluded(flag1, o->flag1);
    CopyUnlessExcluded(flag2, o->flag2);
    CopyUnlessExcluded(distance, o->distance);
}

double modCvDome::CompareParams(modFeature* other, qmCompareInfoList* list)
{
    modCvDome* o = ReaderAs<modCvDome>(other);
    if (!o)
        return 0.0;
    double T = 0.0;
    double E = 0.0;
    int length = 1;
    CompareParam(13, flag1, o->flag1, list, &T, &E);
    CompareParam(14, flag2, o->flag2, list, &T, &E);
    CompareParam(15, distance, o->distance, list, &T, &E, 0, &length);
    // The 1.0 covers the case where none of the three comparisons added weight, which would
    // otherwise divide by 0.
    return T > 0.0 ? E / T : 1.0;
}

double modCvDome::CompareReferences(modFeature* other, qmCompareInfoList* list)
{
    modCvDome* o = ReaderAs<modCvDome>(other);
    if (!o || !definition || !o->definition)
        return 0.0;
    // Answered before any access is requested, so there is nothing to close on this path.
    if (HasFlaggedLinkedFeature() != 0 || o->HasFlaggedLinkedFeature() != 0)
        return 1.0;
    VARIANT_BOOL granted1 = VARIANT_FALSE;
    VARIANT_BOOL granted2 = VARIANT_FALSE;
    ComPtr<IModelDoc2> doc1 = qmhost::Query<IModelDoc2>(owner->document);
    ComPtr<IModelDoc2> doc2 = qmhost::Query<IModelDoc2>(other->document);
    // Both requests are made even if the first is refused, so either may be granted alone; each is
    // therefore released by its own flag. A return placed between here and the releases would
    // leave an access open.
    definition->AccessSelections(doc1.Get(), nullptr, &granted1);
    o->definition->AccessSelections(doc2.Get(), nullptr, &granted2);
    double result = 0.0;
    if (granted1 != 0 && granted2 != 0) {
        // All three run before their results are combined, so that each can add its records to the
        // list. Chaining the calls with && would drop the sketch's and the faces' records once the
        // directions differ.
        const bool d = CompareDirections(o, list);
        const bool e = CompareSketchEntities(o, list);
        const double f = CompareFaces(o, list);
        // The direction and the sketch act as gates: equal faces still give 0.0 when either of
        // them differs.
        result = d && e ? f : 0.0;
    }
    // Every access opened here is closed again: the document counts open ones.
    if (granted1 != 0)
        definition->ReleaseSelectionAccess();
    if (granted2 != 0)
        o->definition->ReleaseSelectionAccess();
    return result;
}

// Two domes without a direction agree, as do domes where either side lacks the extended interface.
// A direction on one side only is a difference, recorded as present against absent.
bool modCvDome::CompareDirections(modCvDome* o, qmCompareInfoList* list)
{
    ComPtr<IDomeFeatureData2> r1 = qmhost::Query<IDomeFeatureData2>(definition);
    ComPtr<IDomeFeatureData2> r2 = qmhost::Query<IDomeFeatureData2>(o->definition);
    if (!r1 || !r2)
        return true;
    ComPtr<IUnknown> a;
    ComPtr<IUnknown> b;
    r1->GetDirection(a.Put());
    r2->GetDirection(b.Put());
    if (!a && !b)
        return true;
    if (!a || !b) {
        dome_reader::AppendPresence(list, 1148, bool(a), bool(b));
        return false;
    }
    // A direction is compared as an edge, by the curve it lies on.
    ComPtr<IEdge> ea = qmhost::Query<IEdge>(a.Get(), halvory::host::kHostEdgeId);
    ComPtr<IEdge> eb = qmhost::Query<IEdge>(b.Get(), halvory::host::kHostEdgeId);
    const bool same = IsSameEdgeCurve(ea.Get(), eb.Get());
    // There is no value to print for two differing curves, so both sides of the record show a
    // dash.
    if (!same && list)
        qmAppendRecord(list, new qmTplCompareStringInfo("-", "-"), GetMessageText(1148), GetMessageText(17), 0);
    return same;
}

// The entity may be a sketch or a sketch point, and each sort has its own comparison. Absence is
// treated as in CompareDirections.
bool modCvDome::CompareSketchEntities(modCvDome* o, qmCompareInfoList* list)
{
    ComPtr<IDomeFeatureData2> r1 = qmhost::Query<IDomeFeatureData2>(definition);
    ComPtr<IDomeFeatureData2> r2 = qmhost::Query<IDomeFeatureData2>(o->definition);
    if (!r1 || !r2)
        return true;
    ComPtr<IUnknown> a;
    ComPtr<IUnknown> b;
    r1->GetSketch(a.Put());
    r2->GetSketch(b.Put());
    if (!a && !b)
        return true;
    if (!a || !b) {
        dome_reader::AppendPresence(list, 1167, bool(a), bool(b));
        return false;
    }
    double T = 0.0;
    double E = 0.0;
    ComPtr<ISketch> sa = qmhost::Query<ISketch>(a.Get());
    ComPtr<ISketch> sb = qmhost::Query<ISketch>(b.Get());
    if (sa && sb)
        CompareParam(1167, modParam<ISketch*>(sa.Get()), modParam<ISketch*>(sb.Get()), list, &T, &E, 811);
    if (qmhost::Query<ISketchPoint>(a.Get()) && qmhost::Query<ISketchPoint>(b.Get()))
        CompareSketchPointPositions(a.Get(), b.Get(), 1168, list, &T, &E);
    // Runs for every pair and is what catches mixed sorts: a sketch against a sketch point skips
    // both comparisons above and differs here as 1 against 3.
    CompareMappedParam(1169, modParam<long>(dome_reader::EntitySort(a.Get())),
                       modParam<long>(dome_reader::EntitySort(b.Get())), list, &T, &E, &dome_reader::kEntitySortTexts);
    // True only if all the weight added was also earned; a single partial score makes the entities
    // differ.
    return E == T;
}

// Answers 1.0 or 0.0, with no credit for a partial overlap of the faces.
double modCvDome::CompareFaces(modCvDome* o, qmCompareInfoList* list)
{
    ComPtr<IDomeFeatureData2> r1 = qmhost::Query<IDomeFeatureData2>(definition);
    ComPtr<IDomeFeatureData2> r2 = qmhost::Query<IDomeFeatureData2>(o->definition);
    // Without the reference interface there are no faces to disagree on, as for the direction
    // and the sketch.
    if (!r1 || !r2)
        return 1.0;
    long n1 = 0;
    long n2 = 0;
    r1->GetFaceCount(&n1);
    r2->GetFaceCount(&n2);
    n1 = long(qmhost::Count(n1));
    n2 = long(qmhost::Count(n2));
    // Stays false unless the counts match, both lists could be read and the sets are the same; a
    // failed read thus counts as a difference.
    bool agree = false;
    if (n1 == n2) {
        std::vector<ComPtr<IUnknown>> l1;
        std::vector<ComPtr<IUnknown>> l2;
        const bool read1 = qmhost::TakeObjects<IUnknown>(n1, l1, [&](long n, IUnknown** out) { r1->GetFaces(n, out); });
        const bool read2 = qmhost::TakeObjects<IUnknown>(n2, l2, [&](long n, IUnknown** out) { r2->GetFaces(n, out); });
        if (read1 && read2) {
            std::vector<ComPtr<IFace2>> f1;
            std::vector<ComPtr<IFace2>> f2;
            // The raw arrays are what IsSameFaceSet takes; f1 and f2 own the references behind
            // them and must live until that call is done. Growth of f1 does no harm, as raw1 holds
            // the interface pointers and not addresses inside the vector.
            std::vector<IFace2*> raw1;
            std::vector<IFace2*> raw2;
            for (auto& f : l1) {
                f1.push_back(qmhost::Query<IFace2>(f.Get(), halvory::host::kHostFaceId));
                raw1.push_back(f1.back().Get());
            }
            for (auto& f : l2) {
                f2.push_back(qmhost::Query<IFace2>(f.Get(), halvory::host::kHostFaceId));
                raw2.push_back(f2.back().Get());
            }
            agree = IsSameFaceSet(int(n1), raw1.data(), int(n2), raw2.data());
        }
    } else {
        // These totals are discarded: the comparison is made for its record alone, such as 2 faces
        // against 3, and the result is already settled as different.
        double T = 0.0;
        double E = 0.0;
        CompareParam(1305, modParam<long>(n1), modParam<long>(n2), list, &T, &E);
    }
    // Also reached after unequal counts, so that case can leave two records, the counts and this
    // general one.
    if (!agree && list)
        qmAppendRecord(list, new qmTplCompareStringInfo("-", "-"), GetMessageText(16), GetMessageText(17), 0);
    return agree ? 1.0 : 0.0;
}
