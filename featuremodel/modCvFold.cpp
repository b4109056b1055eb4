/*
 * Reads closed corners and folds from the host's definitions into typed parameters and scores one
 * feature against another. CompareParams works on values already held by the two readers, while
 * CompareReferences goes back to the host for the entities, which needs selection access on both
 * definitions. Access is asked for on both sides, and each side that got it gives it back before
 * the method returns. The comparisons gather what was compared in T and what was equal in E, and
 * SheetMetalScore turns the pair into the result.
 */
#include "featuremodel/modCvFold.h"

#include "featuremodel/CompareParam.h"
#include "featuremodel/HostQueries.h"
#include "featuremodel/modCvSheetMetalReader.h"
#include "featuremodel/modEntityRef.h"
#include "featuremodel/qmsrvServices.h"
#include "platform/host/IFeature.h"
#include "platform/host/ISheetMetalDefinitions.h"

using halvory::com::ComPtr;

namespace fold_reader {

// Bound while the module's statics are initialised, so qmsrvValueTable has to be usable that
// early.
const qmValueTextMap& kCornerTypeTexts = qmsrvValueTable(20);

}  // namespace fold_reader

modCvClosedCorner::modCvClosedCorner(modFeature* owner) : modCvDefinitionReader(owner)
{
    // The call sits in this constructor's body because ReadDefinition is virtual: made from a base
    // constructor, it would not reach the override below.
    FetchAndRead();
}

bool modCvClosedCorner::ReadDefinition()
{
    if (!definition) {
        entityCount.value = 0;
        cornerType.value = 1;
        gap.value = 0.0;
        overlapRatio.value = 0.0;
        return false;
    }
    // The getters' results are not checked, so each local starts at a default: a call that leaves
    // its output alone gives 0 entities, corner type 1 and a gap of 0.0.
    long count = 0;
    definition->GetEntityCount(&count);
    entityCount.value = long(qmhost::Count(count));
    long type = 1;
    definition->GetCornerType(&type);
    cornerType.value = type;
    double v = 0.0;
    definition->GetGap(&v);
    gap.value = v;
    // A butt corner (1) has no overlap, so the ratio is not asked for and overlapRatio keeps the
    // value it had; types 2 and 3 read it.
    if (type != 1) {
        v = 0.0;
        definition->GetOverlapRatio(&v);
        overlapRatio.value = v;
    }
    VARIANT_BOOL flag = VARIANT_FALSE;
    definition->GetOpenBendRegion(&flag);
    openBendRegion.value = flag != 0;
    return true;
}

bool modCvClosedCorner::WriteDefinition()
{
    if (!definition)
        return false;
    definition->SetCornerType(cornerType.value);
    definition->SetGap(gap.value);
    // Same condition as in ReadDefinition, so a ratio that was not read for a butt corner is not
    // sent to the host.
    if (cornerType.value != 1)
        definition->SetOverlapRatio(overlapRatio.value);
    definition->SetOpenBendRegion(openBendRegion.value ? VARIANT_TRUE : VARIANT_FALSE);
    // The status is asked for only after ApplyDefinition succeeds, and it must be 0 as well for
    // the write to count.
    return ApplyDefinition() && GetHostStatus() == 0;
}

double modCvClosedCorner::CompareParams(modFeature* other, qmCompareInfoList* list)
{
    modCvClosedCorner* o = ReaderAs<modCvClosedCorner>(other);
    if (!o)
        return 0.0;
    double T = 0.0;
    double E = 0.0;
    CompareParam(827, entityCount, o->entityCount, list, &T, &E);
    CompareMappedParam(823, cornerType, o->cornerType, list, &T, &E, &fold_reader::kCornerTypeTexts);
    return SheetMetalScore(T, E);
}

double modCvClosedCorner::CompareReferences(modFeature* other, qmCompareInfoList* list)
{
    modCvFeature* any = ReaderOf(other);
    if (!any)
        return 0.0;
    // Tested before the cast to this reader's type, so a flagged linked feature on either side
    // gives 1.0 even when the other feature is no closed corner.
    if (HasFlaggedLinkedFeature() != 0 || any->HasFlaggedLinkedFeature() != 0)
        return 1.0;
    modCvClosedCorner* o = ReaderAs<modCvClosedCorner>(other);
    if (!o || !definition || !o->definition)
        return 0.0;
    // Both grants are tried before either is tested, so the releases below can be decided
    // separately for each side.
    const bool granted1 = GrantSheetMetalAccess(definition, owner);
    const bool granted2 = GrantSheetMetalAccess(o->definition, o->owner);
    double T = 0.0;
    double E = 0.0;
    if (granted1 && granted2) {
        std::vector<ComPtr<IUnknown>> a;
        std::vector<ComPtr<IUnknown>> b;
        const bool readA = qmhost::TakeObjects<IUnknown>(qmhost::Count(entityCount.value), a, [&](long n, IUnknown** raw) { definition->GetEntities(n, raw); });
        const bool readB = qmhost::TakeObjects<IUnknown>(qmhost::Count(o->entityCount.value), b, [&](long n, IUnknown** raw) { o->definition->GetEntities(n, raw); });
        // Pairs go only as far as the shorter list: 3 faces against 5 compare 3 pairs, and the
        // differing counts are left to CompareParams. If either list can't be read, no pair is
        // compared.
        const size_t common = readA && readB ? std::min(a.size(), b.size()) : 0;
        for (size_t k = 0; k < common; ++k) {
            modEntityRef x(a[k].Get());
            modEntityRef y(b[k].Get());
            CString name;
            // Labels count from 1, so the pair at k = 0 is shown with "[1]".
            name.Format("%s [%d]", GetMessageText(838).GetString(), int(k + 1));
            CompareEntityRefsNamed(x, y, name, list, &T, &E);
        }
    }
    // The entity lists went out of scope with the block above, so their references are dropped
    // before access is given back.
    if (granted1)
        definition->ReleaseSelectionAccess();
    if (granted2)
        o->definition->ReleaseSelectionAccess();
    // Refused access counts as a match, but only after the side that was granted has been
    // released.
    if (!granted1 || !granted2)
        return 1.0;
    return SheetMetalScore(T, E);
}

modCvFold::modCvFold(modFeature* owner) : modCvDefinitionReader(owner)
{
    FetchAndRead();
}

modCvFold::~modCvFold()
{
    ReleaseFeatures();
}

// The array holds raw pointers with one reference each. Emptying it after the releases lets a
// re-read and the destructor both call this without releasing a feature twice.
void modCvFold::ReleaseFeatures()
{
    for (int i = 0; i < features.value.GetSize(); ++i)
        if (features.value[i])
            features.value[i]->Release();
    features.value.RemoveAll();
}

bool modCvFold::ReadDefinition()
{
    // Must come before the new features are added: the loop below appends, so a second read would
    // otherwise keep the old entries too.
    ReleaseFeatures();
    if (!definition) {
        featureCount.value = 0;
        return false;
    }
    long count = 0;
    definition->GetFeatureCount(&count);
    featureCount.value = long(qmhost::Count(count));
    std::vector<ComPtr<IUnknown>> entries;
    // Entries that don't offer IFeature are skipped, so features can hold fewer items than
    // featureCount says. Detach hands the queried reference to the array, and ReleaseFeatures
    // gives it back later.
    if (featureCount.value > 0 &&
        qmhost::TakeObjects<IUnknown>(featureCount.value, entries, [&](long n, IUnknown** raw) { definition->GetFeatures(n, raw); }))
        for (const auto& entry : entries)
            if (ComPtr<IFeature> f = qmhost::Query<IFeature>(entry.Get()))
                features.value.Add(f.Detach());
    return true;
}

double modCvFold::CompareParams(modFeature* other, qmCompareInfoList* list)
{
    modCvFold* o = ReaderAs<modCvFold>(other);
    if (!o)
        return 0.0;
    double T = 0.0;
    double E = 0.0;
    CompareParam(841, featureCount, o->featureCount, list, &T, &E);
    CompareParam(840, features, o->features, list, &T, &E);
    return SheetMetalScore(T, E);
}

double modCvFold::CompareReferences(modFeature* other, qmCompareInfoList* list)
{
    modCvFeature* any = ReaderOf(other);
    if (!any)
        return 0.0;
    if (HasFlaggedLinkedFeature() != 0 || any->HasFlaggedLinkedFeature() != 0)
        return 1.0;
    modCvFold* o = ReaderAs<modCvFold>(other);
    if (!o || !definition || !o->definition)
        return 0.0;
    const bool granted1 = GrantSheetMetalAccess(definition, owner);
    const bool granted2 = GrantSheetMetalAccess(o->definition, o->owner);
    // This score stands when access is refused or either fold has no fixed entity; only a pair of
    // entities can change it.
    double score = 1.0;
    if (granted1 && granted2) {
        IUnknown* e1 = nullptr;
        IUnknown* e2 = nullptr;
        definition->GetFixedEntity(&e1);
        o->definition->GetFixedEntity(&e2);
        // Attach takes over the reference the getter handed out, so e1 and e2 stay usable to the
        // end of this block and need no Release of their own.
        ComPtr<IUnknown> held1 = ComPtr<IUnknown>::Attach(e1);
        ComPtr<IUnknown> held2 = ComPtr<IUnknown>::Attach(e2);
        if (e1 && e2) {
            double T = 0.0;
            double E = 0.0;
            modEntityRef a(e1);
            modEntityRef b(e2);
            CompareEntityRefs(a, b, 838, list, &T, &E);
            score = SheetMetalScore(T, E);
        }
    }
    if (granted1)
        definition->ReleaseSelectionAccess();
    if (granted2)
        o->definition->ReleaseSelectionAccess();
    return score;
}
