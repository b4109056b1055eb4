/*
 * Carries a revolve definition from the host into typed parameters, sends it back, and scores it
 * against a second revolution. The constructor reads at once, so most comparisons work on stored
 * values; only the axis and the scope are asked from the live definitions, with a selection access
 * opened for the questions and released after them. Both comparisons collect a total T and a
 * matched part E and return E / T. Copying changes the parameters alone; a separate write takes
 * them to the host.
 */
#include "featuremodel/modCvRevolve.h"

#include "featuremodel/CompareParam.h"
#include "featuremodel/EntityCompare.h"
#include "featuremodel/EntityParamCompare.h"
#include "featuremodel/FeatureCompareHelpers.h"
#include "featuremodel/HostQueries.h"
#include "featuremodel/modEntityRef.h"
#include "featuremodel/modSketchSegmentRef.h"
#include "framework/CCvPartDoc.h"
#include "platform/host/IFeature.h"
#include "platform/host/IFeatureDefinitions.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ISketch.h"

using halvory::com::ComPtr;

namespace revolve_reader {

// Direction 1 is asked with true (-1), direction 2 with false, for reading and writing alike.
constexpr VARIANT_BOOL kFirst = -1;
constexpr VARIANT_BOOL kSecond = 0;

const qmValueTextMap& kTypeTexts = qmsrvValueTable(7);
const qmValueTextMap& kAxisTexts = qmsrvValueTable(98);

VARIANT_BOOL HostFlag(const modParam<bool>& p)
{
    return p.value ? 1 : 0;
}

// The wall of a thin revolution: both thicknesses for thin type 3, else the first.
double WallSum(const modCvRevolve* r)
{
    // Thicknesses 2 and 3 give 5 for thin type 3 and 2 for another type, so a second value left
    // from an earlier type adds nothing.
    return r->wallThickness[0].value + (r->thinType.value == 3 ? r->wallThickness[1].value : 0.0);
}

}  // namespace revolve_reader

// The read starts in this body, when the parameters are constructed and this class's overrides are
// in force; the base constructor would be too early for both.
modCvRevolve::modCvRevolve(modFeature* owner) : modCvDefinitionReader(owner), profileSketch(nullptr)
{
    FetchAndRead();
}

modCvRevolve::~modCvRevolve()
{
    // The parameter holds a bare pointer, so its one reference has to be given back by hand.
    if (profileSketch.value)
        profileSketch.value->Release();
    profileSketch.value = nullptr;
}

bool modCvRevolve::ReadDefinition()
{
    IRevolveFeatureData2* d = definition;
    if (!d)
        return false;
    auto readFlag = [](modParam<bool>& to, auto getter) {
        // Starting from 0 makes a getter that writes nothing read as false, and the test against 0
        // takes 1 and -1 alike as true.
        VARIANT_BOOL v = 0;
        getter(&v);
        to.value = v != 0;
    };
    if (IFeature* feature = HostFeature())
        readFlag(featureFlag, [&](VARIANT_BOOL* v) { feature->IsFrozen(v); });
    long type = 0;
    d->GetRevolveType(&type);
    revolveType.value = int(type);
    readFlag(boss, [&](VARIANT_BOOL* v) { d->IsBoss(v); });
    readFlag(thin, [&](VARIANT_BOOL* v) { d->IsThin(v); });
    readFlag(reversed, [&](VARIANT_BOOL* v) { d->GetReverseDirection(v); });
    double value = 0.0;
    d->GetAngle(revolve_reader::kFirst, &value);
    angle[0].value = value;
    // Cleared again so that a getter that writes nothing cannot leave the first direction's angle
    // in angle[1]; the thicknesses below follow the same pattern.
    value = 0.0;
    d->GetAngle(revolve_reader::kSecond, &value);
    angle[1].value = value;
    long thinKind = 0;
    d->GetThinType(&thinKind);
    thinType.value = int(thinKind);
    value = 0.0;
    d->GetWallThickness(revolve_reader::kFirst, &value);
    wallThickness[0].value = value;
    value = 0.0;
    d->GetWallThickness(revolve_reader::kSecond, &value);
    wallThickness[1].value = value;
    if (IFeature* feature = HostFeature()) {
        // The new sketch is fetched before the old reference is released, so a sketch returned
        // twice does not lose its last reference in between. Without a host feature the old sketch
        // stays held.
        ISketch* sketch = GetFeatureProfileSketch(feature);
        if (profileSketch.value)
            profileSketch.value->Release();
        profileSketch.value = sketch;
    }
    readFlag(merge, [&](VARIANT_BOOL* v) { d->GetMerge(v); });
    return true;
}

// Fills the held definition first and then passes it to the host in one call. The boss and thin
// flags and the profile sketch are not sent, so changing them affects the reader only.
bool modCvRevolve::WriteDefinition()
{
    IRevolveFeatureData2* d = definition;
    if (!d)
        return false;
    d->SetRevolveType(revolveType.value);
    d->SetReverseDirection(revolve_reader::HostFlag(reversed));
    d->SetAngle(revolve_reader::kFirst, angle[0].value);
    d->SetAngle(revolve_reader::kSecond, angle[1].value);
    d->SetThinType(thinType.value);
    d->SetMerge(revolve_reader::HostFlag(merge));
    d->SetWallThickness(revolve_reader::kFirst, wallThickness[0].value);
    if (thinType.value == 3)
        d->SetWallThickness(revolve_reader::kSecond, wallThickness[1].value);
    if (!HostFeature())
        return false;
    // Success needs both an accepted change and a status of 0, so the status is asked directly
    // after the change. Only a refusal leads to a new fetch.
    const bool taken = ModifyHostDefinition(d);
    const int status = GetHostStatus();
    if (taken && status == 0)
        return true;
    if (!taken) {
        // The host kept its own values: the held definition would otherwise go on carrying the
        // refused ones into the next comparison or write.
        FetchDefinition();
    }
    return false;
}

double modCvRevolve::CompareParams(modFeature* other, qmCompareInfoList* list)
{
    modCvRevolve* o = ReaderAs<modCvRevolve>(other);
    if (!o)
        return 0.0;
    double T = 0.0;
    double E = 0.0;
    CompareMappedParamByText(list ? GetMessageText(70) : CString(), revolveType, o->revolveType, list, &T, &E,
                             &revolve_reader::kTypeTexts);
    CompareParam(71, boss, o->boss, list, &T, &E);
    CompareParam(72, thin, o->thin, list, &T, &E);
    CompareParam(73, reversed, o->reversed, list, &T, &E);
    // A thin revolution against a solid one already differs by the thin flag; type and wall are
    // not held against it as well.
    if (thin.value && o->thin.value) {
        CompareMappedParam(222, thinType, o->thinType, list, &T, &E, qmsrvGetValueTable(qmsrvTableThinType));
        int kind = 1;
        // Walls are compared by their sum, so 2 + 3 matches 1 + 4. The sum is a temporary and
        // borrows the operator of the first wall; the second wall's operator has no influence.
        modParam<double> sum1(revolve_reader::WallSum(this), wallThickness[0].op);
        CompareParam(74, sum1, modParam<double>(revolve_reader::WallSum(o)), list, &T, &E, 0, &kind);
    }
    int angleKind = 3;
    const bool bothTwoWays = revolveType.value == 2 && o->revolveType.value == 2;
    double t1 = 0.0;
    double e1 = 0.0;
    // With the direction taking part, the angles are scored one by one, the second only when both
    // revolutions have two directions.
    if (reversed.op != modParamOpNone) {
        CompareParam(68, angle[0], o->angle[0], list, &t1, &e1, 67, &angleKind);
        T += t1;
        E += e1;
        if (bothTwoWays) {
            double t2 = 0.0;
            double e2 = 0.0;
            CompareParam(68, angle[1], o->angle[1], list, &t2, &e2, 69, &angleKind);
            T += t2;
            E += e2;
        }
    } else {
        // Either angle may match: the pair counts as one item.
        T += 1.0;
        CompareParam(68, angle[0], o->angle[0], list, &t1, &e1, 67, &angleKind);
        // Equal t1 and e1 mean the first angle brought no mismatch. Otherwise the second pair
        // decides: two-direction revolutions with angles 1.0 and 0.5 against 2.0 and 0.5 fail on
        // the first, match on the second and gain 1 of 1.
        if (t1 == e1) {
            E += 1.0;
        } else if (o->revolveType.value == 2) {
            double t2 = 0.0;
            double e2 = 0.0;
            CompareParam(68, angle[1], o->angle[1], list, &t2, &e2, 69, &angleKind);
            if (t2 == e2)
                E += 1.0;
        }
    }
    return T > 0.0 ? E / T : 1.0;
}

// Needs both definitions to be non-null; the caller checks that. Axes of different types are
// scored by type alone, since their entities could not be compared in one way.
void modCvRevolve::CompareAxis(modCvRevolve* o, qmCompareInfoList* list, double* T, double* E)
{
    long type1 = -1;
    long type2 = -1;
    definition->GetAxisType(&type1);
    o->definition->GetAxisType(&type2);
    CompareMappedParam(1303, modParam<long>(type1), modParam<long>(type2), list, T, E, &revolve_reader::kAxisTexts);
    if (type1 != type2)
        return;
    VARIANT_BOOL granted1 = VARIANT_FALSE;
    VARIANT_BOOL granted2 = VARIANT_FALSE;
    ComPtr<IModelDoc2> doc1 = qmhost::Query<IModelDoc2>(owner->document);
    ComPtr<IModelDoc2> doc2 = qmhost::Query<IModelDoc2>(o->owner->document);
    // The two grants are kept apart because one access can succeed while the other fails, and only
    // a granted one may be released.
    definition->AccessSelections(doc1.Get(), nullptr, &granted1);
    o->definition->AccessSelections(doc2.Get(), nullptr, &granted2);
    ComPtr<IUnknown> axis1;
    ComPtr<IUnknown> axis2;
    definition->GetAxis(axis1.Put());
    o->definition->GetAxis(axis2.Put());
    if (axis1 && axis2) {
        // The axis type selects the comparison: 1 and 5 go by entity reference, 10 by sketch
        // segment, and other types have only the type score from above.
        if (type1 == 1 || type1 == 5) {
            modEntityRef a(axis1.Get());
            modEntityRef b(axis2.Get());
            CompareEntityRefs(a, b, 1304, list, T, E);
        } else if (type1 == 10) {
            ComPtr<ISketchSegment> s1 = qmhost::Query<ISketchSegment>(axis1.Get());
            ComPtr<ISketchSegment> s2 = qmhost::Query<ISketchSegment>(axis2.Get());
            long k1 = 0;
            long k2 = 0;
            if (s1)
                s1->GetType(&k1);
            if (s2)
                s2->GetType(&k2);
            modSketchSegmentRef a(k1, s1.Get());
            modSketchSegmentRef b(k2, s2.Get());
            a.Compare(b, list ? GetMessageText(1304) : CString(), list, T, E);
        }
    }
    // Every access opened here is closed again: the document counts open ones.
    if (granted1 != 0)
        definition->ReleaseSelectionAccess();
    if (granted2 != 0)
        o->definition->ReleaseSelectionAccess();
}

// Adds to the totals only when the scope matters on both sides: two merged bosses or two cuts. A
// boss against a cut, or a merged boss against an unmerged one, leaves T and E untouched, as does
// a set featureFlag on either side.
void modCvRevolve::CompareScope(modFeature* other, modCvRevolve* o, qmCompareInfoList* list, double* T, double* E)
{
    if (featureFlag.value || o->featureFlag.value)
        return;
    const bool bossMerged = boss.value && o->boss.value && merge.value && o->merge.value;
    const bool cuts = !boss.value && !o->boss.value;
    if (!bossMerged && !cuts)
        return;
    VARIANT_BOOL granted1 = VARIANT_FALSE;
    VARIANT_BOOL granted2 = VARIANT_FALSE;
    ComPtr<IModelDoc2> doc1 = qmhost::Query<IModelDoc2>(owner->document);
    ComPtr<IModelDoc2> doc2 = qmhost::Query<IModelDoc2>(other->document);
    definition->AccessSelections(doc1.Get(), nullptr, &granted1);
    o->definition->AccessSelections(doc2.Get(), nullptr, &granted2);
    if (granted1 != 0 && granted2 != 0 && owner->document && other->document) {
        // A reference is added before each document goes into its CCvPartDoc; keep the two steps
        // together.
        owner->document->AddRef();
        CCvPartDoc part1(owner->document);
        other->document->AddRef();
        CCvPartDoc part2(other->document);
        // Both parts need several solid bodies: with 1 body against 4 the scope is not scored.
        if (part1.GetSolidBodyCount() > 1 && part2.GetSolidBodyCount() > 1) {
            VARIANT_BOOL scope1 = 0;
            VARIANT_BOOL scope2 = 0;
            long count1 = 0;
            long count2 = 0;
            definition->GetScopeFlag(&scope1);
            o->definition->GetScopeFlag(&scope2);
            definition->GetScopeBodyCount(&count1);
            o->definition->GetScopeBodyCount(&count2);
            CompareFlagWithCount(scope1 != 0, scope2 != 0, count1, count2, list, T, E);
        }
    }
    if (granted1 != 0)
        definition->ReleaseSelectionAccess();
    if (granted2 != 0)
        o->definition->ReleaseSelectionAccess();
}

// The null test on the other reader guards its linked-feature call. Linked features on either
// side, or another kind of feature, give 1.0 here, while CompareParams gives 0.0 for another kind.
double modCvRevolve::CompareReferences(modFeature* other, qmCompareInfoList* list)
{
    modCvRevolve* o = ReaderAs<modCvRevolve>(other);
    if (HasFlaggedLinkedFeature() != 0 || (o && o->HasFlaggedLinkedFeature() != 0) || !o)
        return 1.0;
    double T = 0.0;
    double E = 0.0;
    CompareParam(857, merge, o->merge, list, &T, &E);
    CompareParam(77, profileSketch, o->profileSketch, list, &T, &E, 78);
    // CompareAxis and CompareScope use both definitions without testing them, so this test must
    // stay in front.
    if (definition && o->definition) {
        CompareAxis(o, list, &T, &E);
        CompareScope(other, o, list, &T, &E);
    }
    return T > 0.0 ? E / T : 1.0;
}

// The profile sketch is left out, so its reference never passes between readers, and so is
// featureFlag, which describes the host feature's own state.
void modCvRevolve::CopyValues(modFeature* other)
{
    modCvRevolve* o = ReaderAs<modCvRevolve>(other);
    if (!o)
        return;
    CopyUnlessExcluded(revolveType, o->revolveType);
    CopyUnlessExcluded(boss, o->boss);
    CopyUnlessExcluded(thin, o->thin);
    CopyUnlessExcluded(reversed, o->reversed);
    CopyUnlessExcluded(angle[0], o->angle[0]);
    CopyUnlessExcluded(angle[1], o->angle[1]);
    CopyUnlessExcluded(thinType, o->thinType);
    CopyUnlessExcluded(wallThickness[0], o->wallThickness[0]);
    CopyUnlessExcluded(wallThickness[1], o->wallThickness[1]);
    CopyUnlessExcluded(merge, o->merge);
}
