/*
 * Reads a sweep's definition, compares it with another sweep and writes or copies its settings;
 * the thin-wall, body-count and entity-array helpers used on the way are defined here too. The
 * constructor reads the full definition only when the host reports state 1. Several fields matter
 * only in combination with others, so reading, copying and comparing test the same kinds of
 * condition: twist type, guide count, path type, thin wall. The profile sketch is held by the
 * reader from reading to destruction, whereas path, guides and direction references are fetched
 * afresh under selection access during CompareReferences.
 */
#include "featuremodel/modCvSweep.h"

#include <functional>
#include <vector>

#include "featuremodel/CompareParam.h"
#include "featuremodel/EntityParamCompare.h"
#include "featuremodel/HostQueries.h"
#include "featuremodel/modEntityRef.h"
#include "featuremodel/modPatternSeeds.h"
#include "framework/CCvPartDoc.h"
#include "platform/host/HostInterfaceIds.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ISketch.h"
#include "platform/host/ISweepLoftDefinitions.h"

using halvory::com::ComPtr;

namespace sweep_reader {

// These references are bound during static initialisation and shared by all sweep readers, so the
// tables must outlive them.
const qmValueTextMap& kTypeA = qmsrvValueTable(3);
const qmValueTextMap& kEndTypes = qmsrvValueTable(11);
const qmValueTextMap& kReferenceTypes = qmsrvValueTable(93);
const qmValueTextMap& kSelectionTypes = qmsrvValueTable(51);

// Starts from 0, so a getter that writes nothing counts as off; any non-zero answer counts as on,
// not only VARIANT_TRUE, which is -1.
bool Flag(const std::function<void(VARIANT_BOOL*)>& get)
{
    VARIANT_BOOL v = 0;
    get(&v);
    return v != 0;
}

VARIANT_BOOL HostFlag(bool on) { return on ? VARIANT_TRUE : VARIANT_FALSE; }

// Types 8 and 9 are the ones for which the twist angle is read and compared.
bool TwistByAngle(short type) { return type == 8 || type == 9; }

// The array of a 16-bit count the host reported (below 0: no array is asked for).
std::vector<ComPtr<IUnknown>> Entities(short count, const std::function<void(long, IUnknown**)>& fill)
{
    std::vector<ComPtr<IUnknown>> out;
    if (count > 0)
        qmhost::TakeObjects<IUnknown>(count, out, fill);
    return out;
}

}  // namespace sweep_reader

// The conditions test the source's type, not this wall's, because the type may be excluded from
// copying and then differ here. The direction goes along only for type 0 and the second thickness
// only for type 3.
void modThinWall::Copy(const modThinWall& from)
{
    CopyUnlessExcluded(type, from.type);
    if (from.type.value == 0)
        CopyUnlessExcluded(reversed, from.reversed);
    CopyUnlessExcluded(first, from.first);
    if (from.type.value == 3)
        CopyUnlessExcluded(second, from.second);
}

void modThinWall::Compare(const modThinWall& o, int typeId, int sumId, qmCompareInfoList* list, double* total,
                          double* equal) const
{
    // Bound at the first call, unlike the tables above, which are bound at static initialisation.
    static const qmValueTextMap& kWallTypes = qmsrvValueTable(2);
    CompareMappedParam(typeId, type, o.type, list, total, equal, &kWallTypes);
    if (type.value == 0 && o.type.value == 0)
        CompareParam(856, reversed, o.reversed, list, total, equal);
    // The walls are compared by one thickness each, the value of Total(), and not by first and
    // second separately. The temporary parameters take over the operator of first, so a choice
    // made there governs the sum.
    modParam<double> sum(Total(), first.op);
    modParam<double> otherSum(o.Total(), o.first.op);
    int length = 1;
    CompareParam(sumId, sum, otherSum, list, total, equal, 0, &length);
}

// True only when both parts hold at least two solid bodies: counts of 2 and 3 pass, 2 and 1 do
// not. A feature without a document gives false.
bool SweepLoftPartsHaveBodies(modFeature* a, modFeature* b)
{
    if (!a->document || !b->document)
        return false;
    a->document->AddRef();
    CCvPartDoc part1(a->document);
    b->document->AddRef();
    CCvPartDoc part2(b->document);
    return part1.GetSolidBodyCount() > 1 && part2.GetSolidBodyCount() > 1;
}

// Compares two arrays position by position and adds the result to the caller's totals. A skipType
// of 0 turns skipping off.
void CompareIndexedEntityArrays(IUnknown** a, IUnknown** b, int na, int nb, int nameId, int skipType,
                                qmCompareInfoList* list, double* total, double* equal)
{
    // Only the common length is compared: with 3 and 5 entries, three pairs are looked at and the
    // last two entries add nothing to the totals here.
    const int n = na < nb ? na : nb;
    for (int k = 0; k < n; ++k) {
        modEntityRef x(a[k]);
        modEntityRef y(b[k]);
        // Both entities must be of the skipped type. A pair where just one is goes on and counts
        // as a type difference.
        if (skipType != 0 && x.type == skipType && y.type == skipType)
            continue;
        CString name;
        if (list)
            name.Format("%s [%d]", GetMessageText(nameId).GetString(), k + 1);
        // Remembers the weight found different before this pair. From totals 4 and 3 the gap is 1;
        // a type mismatch makes them 5 and 3, the gap grows to 2 and the transforms below are left
        // out. A matching type makes them 5 and 4, and the gap stays 1 unless CompareAsType finds
        // a difference.
        const double differences = *total - *equal;
        *total += 1;
        if (x.type == y.type) {
            *equal += 1;
            x.CompareAsType(y, name, list, total, equal);
        } else if (list) {
            qmAppendRecord(list, new qmTplCompareStringInfo(x.GetTypeName(), y.GetTypeName()), name, CString(), 0);
        }
        if (*total - *equal == differences)
            x.CompareSketchTransforms(y, name, list, total, equal);
    }
}

// Without a host feature nothing is fetched and the fields keep their initial values.
modCvSweep::modCvSweep(modFeature* owner) : modCvDefinitionReader(owner)
{
    if (!HostFeature())
        return;
    FetchDefinition();
    // Starts at -1 so that a query which writes nothing is not taken for state 1. The boss flag is
    // read in every state, the rest only in state 1.
    long state = -1;
    if (definition) {
        definition->GetDefinitionState(&state);
        ISweepFeatureData* d = definition;
        boss.value = sweep_reader::Flag([d](VARIANT_BOOL* v) { d->IsBoss(v); });
    }
    if (state == 1)
        ReadDefinition();
}

// Gives back the reference to the profile sketch, if one is held.
modCvSweep::~modCvSweep() { SetSketch(nullptr); }

// Takes over one reference from the caller and releases the sketch held before. Even when s is the
// sketch already held, it must come with a reference of its own, since the old one is given up
// first.
void modCvSweep::SetSketch(ISketch* s)
{
    if (sketch.value)
        sketch.value->Release();
    sketch.value = s;
}

// The order matters: the twist type decides whether the angle is read, the guide count and the
// frozen state decide on smoothing, and the path and guide types decide on tangent propagation.
bool modCvSweep::ReadDefinition()
{
    using sweep_reader::Flag;
    ISweepFeatureData* d = definition;
    if (!d)
        return false;
    {
        ComPtr<IUnknown> object;
        d->GetProfile(object.Put());
        // The profile is followed from object to feature to specific object to sketch. If a step
        // yields nothing, the queries after it yield nothing either and the sketch held so far
        // stays.
        ComPtr<IFeature> feature = qmhost::Query<IFeature>(object.Get(), halvory::host::kHostFeatureId);
        ComPtr<IUnknown> specific;
        if (feature)
            feature->GetSpecificFeature2(specific.Put());
        if (ComPtr<ISketch> s = qmhost::Query<ISketch>(specific.Get()))
            SetSketch(s.Detach());
    }
    // Starts at -1, so an unanswered count stays apart from a real 0: smoothing below asks for
    // exactly 0, and guide data is read only above 0.
    short n = -1;
    d->GetGuideCurveCount(&n);
    entityCount.value = n;
    short t = -1;
    d->GetTwistType(&t);
    typeA.value = t;
    valueA.value = Flag([d](VARIANT_BOOL* v) { d->GetMaintainTangency(v); });
    if (sweep_reader::TwistByAngle(typeA.value)) {
        double a = 0.0;
        d->GetTwistAngle(&a);
        angle.value = a;
    }
    IFeature* host = HostFeature();
    featureFlag.value = host && Flag([host](VARIANT_BOOL* v) { host->IsFrozen(v); });
    // Path alignment is read only for a feature that is not frozen, and smoothing is then
    // considered only when the sweep has no guide curves.
    if (!featureFlag.value) {
        long c = 0;
        d->GetPathAlignmentType(&c);
        referenceTypeC.value = c;
        if (entityCount.value == 0)
            derivedB.value = true;
    }
    if (derivedB.value)
        valueB.value = Flag([d](VARIANT_BOOL* v) { d->GetAdvancedSmoothing(v); });
    if (entityCount.value > 0)
        valueF.value = Flag([d](VARIANT_BOOL* v) { d->GetMergeSmoothFaces(v); });
    short e1 = -1;
    short e2 = -1;
    d->GetStartTangencyType(&e1);
    d->GetEndTangencyType(&e2);
    endType1.value = e1;
    endType2.value = e2;
    thin.value = Flag([d](VARIANT_BOOL* v) { d->GetThinFeature(v); });
    valueC.value = Flag([d](VARIANT_BOOL* v) { d->GetMerge(v); });
    valueD.value = Flag([d](VARIANT_BOOL* v) { d->GetFeatureScope(v); });
    long path = 0;
    d->GetPathType(&path);
    selection.value = path;
    // The guides' types are only looked at; a count below 0 asks for none.
    bool edgeGuide = false;
    if (entityCount.value > 0) {
        // Sized to the guide count before the call, because the host writes one type per guide
        // into it.
        std::vector<int> types(size_t(entityCount.value), 0);
        d->GetGuideCurveTypes(long(types.size()), types.data());
        for (int x : types)
            edgeGuide = edgeGuide || x == 1;
    }
    // One edge is enough: either the path type is 1 or at least one guide has type 1. With guide
    // types 0, 1, 0 the flag is set even if the path type is not 1.
    if (selection.value == 1 || edgeGuide)
        derivedE.value = true;
    if (derivedE.value)
        valueE.value = Flag([d](VARIANT_BOOL* v) { d->GetTangentPropagation(v); });
    // The wall fields are filled only for a thin sweep; otherwise they hold no reading of this
    // definition, which is why writing, copying and comparing also test thin first.
    if (!thin.value)
        return true;
    wall.Read(d);
    return true;
}

// Puts the settings into the definition and applies it at the end. The thin switch itself is not
// written; it only decides whether the wall values are.
bool modCvSweep::WriteDefinition()
{
    using sweep_reader::HostFlag;
    ISweepFeatureData* d = definition;
    if (!d)
        return false;
    d->SetTwistType(typeA.value);
    d->SetMaintainTangency(HostFlag(valueA.value));
    // Follows the frozen state as it was at the last read, not as it may be now.
    if (!featureFlag.value)
        d->SetAdvancedSmoothing(HostFlag(valueB.value));
    d->SetStartTangencyType(endType1.value);
    d->SetEndTangencyType(endType2.value);
    d->SetTangentPropagation(HostFlag(valueE.value));
    d->SetMerge(HostFlag(valueC.value));
    d->SetFeatureScope(HostFlag(valueD.value));
    if (thin.value)
        wall.Write(d);
    return ApplyDefinition();
}

// Changes only this reader's parameters; they reach the host with a later WriteDefinition. A
// feature whose reader is not a sweep changes nothing.
void modCvSweep::CopyValues(modFeature* other)
{
    modCvSweep* o = ReaderAs<modCvSweep>(other);
    if (!o)
        return;
    CopyUnlessExcluded(thin, o->thin);
    CopyUnlessExcluded(valueC, o->valueC);
    CopyUnlessExcluded(typeA, o->typeA);
    CopyUnlessExcluded(valueA, o->valueA);
    CopyUnlessExcluded(valueB, o->valueB);
    CopyUnlessExcluded(endType1, o->endType1);
    CopyUnlessExcluded(endType2, o->endType2);
    // Asks the source, because its wall values are meaningful only if the source is thin, and this
    // sweep's own switch may have been excluded from the copy.
    if (o->thin.value)
        wall.Copy(o->wall);
    // Here this sweep's own path type decides, since the path is not copied and the setting has to
    // suit the path that stays.
    if (selection.value == 1)
        CopyUnlessExcluded(valueE, o->valueE);
    CopyUnlessExcluded(valueD, o->valueD);
}

double modCvSweep::CompareParams(modFeature* other, qmCompareInfoList* list)
{
    modCvSweep* o = ReaderAs<modCvSweep>(other);
    if (!o)
        return 0.0;
    double T = 0.0;
    double E = 0.0;
    CompareParam(233, valueC, o->valueC, list, &T, &E);
    CompareParam(230, thin, o->thin, list, &T, &E);
    CompareParam(223, entityCount, o->entityCount, list, &T, &E);
    CompareMappedParam(224, typeA, o->typeA, list, &T, &E, &sweep_reader::kTypeA);
    // The angle counts only if both sweeps twist by angle; a sweep of another type has not read
    // one.
    if (sweep_reader::TwistByAngle(typeA.value) && sweep_reader::TwistByAngle(o->typeA.value)) {
        int angular = 3;
        CompareParamValues(list ? GetMessageText(1170) : CString(), angle, o->angle, list, &T, &E, CString(), &angular);
    }
    CompareMappedParam(1150, referenceTypeC, o->referenceTypeC, list, &T, &E, &sweep_reader::kReferenceTypes);
    CompareParam(225, valueA, o->valueA, list, &T, &E);
    // Whether smoothing applies is scored without a record, as the list is null. The setting
    // itself is compared and recorded only when it applies to both sweeps.
    CompareParam(227, derivedB, o->derivedB, nullptr, &T, &E);
    if (derivedB.value && o->derivedB.value)
        CompareParam(227, valueB, o->valueB, list, &T, &E);
    CompareMappedParamValues(CString(), selection, o->selection, nullptr, &T, &E, &sweep_reader::kSelectionTypes);
    // The same pattern as for smoothing: applicability counts silently, the value only if both
    // sweeps have it.
    CompareParam(417, derivedE, o->derivedE, nullptr, &T, &E);
    if (derivedE.value && o->derivedE.value)
        CompareParam(417, valueE, o->valueE, list, &T, &E);
    CompareParam(857, valueD, o->valueD, list, &T, &E);
    // Both need guides, because the setting is read only with a guide count above 0.
    if (entityCount.value > 0 && o->entityCount.value > 0)
        CompareParam(792, valueF, o->valueF, list, &T, &E);
    CompareMappedParam(228, endType1, o->endType1, list, &T, &E, &sweep_reader::kEndTypes);
    CompareMappedParam(229, endType2, o->endType2, list, &T, &E, &sweep_reader::kEndTypes);
    if (thin.value && o->thin.value)
        wall.Compare(o->wall, 231, 232, list, &T, &E);
    return T > 0.0 ? E / T : 1.0;
}

// A flagged linked feature on either side, or a reader of another kind, gives 1.0 here, whereas
// CompareParams answers 0.0 for another kind.
double modCvSweep::CompareReferences(modFeature* other, qmCompareInfoList* list)
{
    modCvSweep* o = ReaderAs<modCvSweep>(other);
    if (HasFlaggedLinkedFeature() != 0 || (o && o->HasFlaggedLinkedFeature() != 0))
        return 1.0;
    if (!o)
        return 1.0;
    double T = 0.0;
    double E = 0.0;
    // Uses the sketches held since reading, so it needs no selection access and is done even when
    // a definition is absent.
    CompareParam(238, sketch, o->sketch, list, &T, &E, 39);
    if (definition && o->definition) {
        ComPtr<IModelDoc2> doc1 = GetPatternDocument(owner);
        ComPtr<IModelDoc2> doc2 = GetPatternDocument(other);
        VARIANT_BOOL g1 = VARIANT_FALSE;
        VARIANT_BOOL g2 = VARIANT_FALSE;
        definition->AccessSelections(doc1.Get(), nullptr, &g1);
        o->definition->AccessSelections(doc2.Get(), nullptr, &g2);
        // The entities are fetched only when both sides granted access; with one refusal the score
        // rests on the profile sketches alone.
        if (g1 && g2) {
            CompareMainReference(o, list, &T, &E);
            CompareIndexedEntities(o, list, &T, &E);
            for (int which = 0; which < 3; ++which)
                CompareOptionReference(o, list, &T, &E, which);
            // Each of the three flags needs agreement on both sides. If one sweep merges and the
            // other does not, mergedScoped and unmerged are both false.
            const bool flagsOff = !featureFlag.value && !o->featureFlag.value;
            const bool mergedScoped = valueC.value && o->valueC.value && valueD.value && o->valueD.value;
            const bool unmerged = !valueC.value && !o->valueC.value;
            CompareSweepLoftScope(owner, other, definition, o->definition, flagsOff, mergedScoped, unmerged, list, &T,
                                  &E);
        }
        // Every access that answered on is ended again.
        if (g1)
            definition->ReleaseSelectionAccess();
        if (g2)
            o->definition->ReleaseSelectionAccess();
    }
    return T > 0.0 ? E / T : 1.0;
}

// Compares the two paths. If that adds no difference, the sketch transforms are compared too,
// which can tell apart paths that match as entities but are placed differently.
void modCvSweep::CompareMainReference(modCvSweep* o, qmCompareInfoList* list, double* total, double* equal)
{
    ComPtr<IUnknown> a;
    ComPtr<IUnknown> b;
    definition->GetPath(a.Put());
    o->definition->GetPath(b.Put());
    modEntityRef x(a.Get());
    modEntityRef y(b.Get());
    const double differences = *total - *equal;
    CompareEntityRefs(x, y, 236, list, total, equal);
    if (*total - *equal == differences)
        x.CompareSketchTransforms(y, list ? GetMessageText(236) : CString(), list, total, equal);
}

void modCvSweep::CompareIndexedEntities(modCvSweep* o, qmCompareInfoList* list, double* total, double* equal)
{
    ISweepFeatureData* d1 = definition;
    ISweepFeatureData* d2 = o->definition;
    // These vectors own the references; the raw pointers copied from them below are valid only
    // while both are in scope. A count of 0 or less gives an empty vector, and then no pair is
    // compared.
    auto a = sweep_reader::Entities(entityCount.value, [d1](long n, IUnknown** out) { d1->GetGuideCurves(n, out); });
    auto b = sweep_reader::Entities(o->entityCount.value, [d2](long n, IUnknown** out) { d2->GetGuideCurves(n, out); });
    std::vector<IUnknown*> ra;
    std::vector<IUnknown*> rb;
    for (auto& e : a)
        ra.push_back(e.Get());
    for (auto& e : b)
        rb.push_back(e.Get());
    CompareIndexedEntityArrays(ra.data(), rb.data(), int(ra.size()), int(rb.size()), 239, 0, list, total, equal);
}

// Handles one direction reference per call: 0 for the start tangency, 1 for the end tangency, 2
// for the path alignment. The same number is passed to the host to pick the reference.
void modCvSweep::CompareOptionReference(modCvSweep* o, qmCompareInfoList* list, double* total, double* equal,
                                        int which)
{
    // Stays 0 unless the matching type is 2 on both sides. Start types 2 and 2 give 240; start
    // types 2 and 1 leave it at 0, and the call adds nothing to the totals.
    int nameId = 0;
    if (which == 0 && endType1.value == 2 && o->endType1.value == 2)
        nameId = 240;
    else if (which == 1 && endType2.value == 2 && o->endType2.value == 2)
        nameId = 241;
    else if (which == 2 && referenceTypeC.value == 2 && o->referenceTypeC.value == 2)
        nameId = 1152;
    if (!nameId)
        return;
    ComPtr<IUnknown> a;
    ComPtr<IUnknown> b;
    definition->GetDirectionReference(which, a.Put());
    o->definition->GetDirectionReference(which, b.Put());
    // A reference absent on either side leaves the pair out of the totals altogether, so it
    // neither raises nor lowers the score.
    if (!a || !b)
        return;
    modEntityRef x(a.Get());
    modEntityRef y(b.Get());
    CompareEntityRefs(x, y, nameId, list, total, equal);
}
