/*
 * Reads a mirror solid's body count and its two choices from the host definition, and scores two
 * such features by choices, bodies and mirror entity. The body pointers are fetched only inside
 * CompareReferences, once selection access is granted on both definitions, and are released there
 * before that access ends. The reader owns a reference to each body it holds, so filling and
 * emptying the list go through ReadMirroredBodies and ReleaseBodies.
 */
#include "featuremodel/modCvMirrorSolid.h"

#include <vector>

#include "featuremodel/CompareParam.h"
#include "featuremodel/EntityCompare.h"
#include "featuremodel/HostQueries.h"
#include "featuremodel/modEntityRef.h"
#include "featuremodel/modPatternSeeds.h"
#include "featuremodel/qmsrvServices.h"
#include "platform/host/IBody2.h"
#include "platform/host/IEntity.h"
#include "platform/host/IFeature.h"
#include "platform/host/IFeatureDefinitions.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IPatternDefinitions.h"

using halvory::com::ComPtr;

namespace mirror_solid_reader {

// The selection access a geometry comparison opens on two mirror solid definitions; every
// access that answered on is closed again at the end.
class Access {
public:
    // Both definitions are used without a null test and kept as plain pointers, so the caller must
    // pass live ones that outlast this object.
    Access(IMirrorSolidFeatureData* d1, IModelDoc2* doc1, IMirrorSolidFeatureData* d2, IModelDoc2* doc2)
        : m_d1(d1), m_d2(d2)
    {
        // Starting false means that a call which fails without answering counts as refused and is
        // not released later.
        VARIANT_BOOL on1 = VARIANT_FALSE;
        VARIANT_BOOL on2 = VARIANT_FALSE;
        d1->AccessSelections(doc1, nullptr, &on1);
        d2->AccessSelections(doc2, nullptr, &on2);
        m_granted1 = on1 != 0;
        m_granted2 = on2 != 0;
    }
    ~Access()
    {
        // Each side is released on its own answer, so a grant on one definition is given back even
        // when the other refused.
        if (m_granted1)
            m_d1->ReleaseSelectionAccess();
        if (m_granted2)
            m_d2->ReleaseSelectionAccess();
    }
    // A copy would release the same access a second time.
    Access(const Access&) = delete;
    Access& operator=(const Access&) = delete;
    bool Granted() const { return m_granted1 && m_granted2; }

private:
    IMirrorSolidFeatureData* m_d1;
    IMirrorSolidFeatureData* m_d2;
    bool m_granted1 = false;
    bool m_granted2 = false;
};

// The entity a definition mirrors about and its selection type (-1 without an entity or its
// entity interface).
long MirrorEntity(IMirrorSolidFeatureData* d, ComPtr<IEntity>& entity)
{
    ComPtr<IUnknown> found;
    d->GetMirrorPlane(found.Put());
    entity = qmhost::Query<IEntity>(found.Get());
    long type = -1;
    if (entity)
        entity->GetSelectionType(&type);
    return type;
}

}  // namespace mirror_solid_reader

modCvMirrorSolid::modCvMirrorSolid(modFeature* owner) : modCvDefinitionReader(owner)
{
    FetchAndRead();
}

modCvMirrorSolid::~modCvMirrorSolid()
{
    // The array holds plain pointers, so their references have to be given back by hand.
    ReleaseBodies();
}

bool modCvMirrorSolid::ReadDefinition()
{
    IMirrorSolidFeatureData* d = definition;
    if (!d)
        return false;
    long n = 0;
    d->GetBodyCount(&n);
    // Only the count is taken here; the bodies themselves wait for a comparison.
    bodyCount.value = long(qmhost::Count(n));
    VARIANT_BOOL flag = VARIANT_FALSE;
    d->GetMergeSolids(&flag);
    mergeSolids.value = flag != 0;
    flag = VARIANT_FALSE;
    d->GetKnitSurfaces(&flag);
    knitSurfaces.value = flag != 0;
    return true;
}

void modCvMirrorSolid::ReleaseBodies()
{
    for (IBody2* b : bodies.value)
        if (b)
            b->Release();
    // Emptying the array makes a repeated call harmless: the destructor finds nothing left to
    // release after a comparison has already done so.
    bodies.value.RemoveAll();
}

// Replaces the held bodies with those the definition gives now. Requires a definition when
// bodyCount is above zero.
void modCvMirrorSolid::ReadMirroredBodies()
{
    ReleaseBodies();
    std::vector<ComPtr<IBody2>> entries;
    if (bodyCount.value > 0)
        qmhost::TakeObjects<IBody2>(bodyCount.value, entries,
                                    [&](long n, IBody2** out) { definition->GetBodies(n, out); });
    // Ownership moves to the array only after Add has returned a valid index; if it fails, the
    // smart pointer keeps the reference and releases it.
    for (auto& entry : entries)
        if (entry && bodies.value.Add(entry.Get()) >= 0)
            entry.Detach();
    // The count now means bodies really held: with 3 reported and one entry null it becomes 2. It
    // keeps that value after ReleaseBodies.
    bodyCount.value = bodies.value.GetSize();
}

double modCvMirrorSolid::CompareParams(modFeature* other, qmCompareInfoList* list)
{
    modCvMirrorSolid* o = ReaderAs<modCvMirrorSolid>(other);
    if (!o)
        return 0.0;
    double T = 0.0;
    double E = 0.0;
    CompareParam(722, mergeSolids, o->mergeSolids, list, &T, &E);
    CompareParam(723, knitSurfaces, o->knitSurfaces, list, &T, &E);
    return T > 0.0 ? E / T : 1.0;
}

double modCvMirrorSolid::CompareReferences(modFeature* other, qmCompareInfoList* list)
{
    modCvMirrorSolid* o = nullptr;
    if (const double settled = StartEntityComparison(other, &o); settled >= 0.0)
        return settled;
    double T = 0.0;
    double E = 0.0;
    ComPtr<IModelDoc2> doc1 = GetPatternDocument(owner);
    ComPtr<IModelDoc2> doc2 = GetPatternDocument(other);
    mirror_solid_reader::Access access(definition, doc1.Get(), o->definition, doc2.Get());
    if (bodyCount.value != 0 && o->bodyCount.value != 0 && access.Granted()) {
        ReadMirroredBodies();
        o->ReadMirroredBodies();
    }
    // Tested again because the reading above may have lowered either count to zero.
    if (bodyCount.value != 0 && o->bodyCount.value != 0)
        CompareParam(715, bodyCount, o->bodyCount, list, &T, &E);
    // Sets are compared only for equal counts, as one all-or-nothing unit; 2 bodies against 3 show
    // in the count record alone.
    if (bodyCount.value == o->bodyCount.value && bodyCount.value > 0) {
        T += 1.0;
        if (CompareBodySets(bodies.value, o->bodies.value))
            E += 1.0;
        else if (list)
            qmAppendRecord(list, new qmTplCompareStringInfo("-", "-"), GetMessageText(714), GetMessageText(39), 0);
    }
    // Done before the return, where the access object closes the selections these bodies were read
    // under.
    ReleaseBodies();
    o->ReleaseBodies();
    if (access.Granted()) {
        ComPtr<IEntity> entity1;
        ComPtr<IEntity> entity2;
        const long type1 = mirror_solid_reader::MirrorEntity(definition, entity1);
        const long type2 = mirror_solid_reader::MirrorEntity(o->definition, entity2);
        CompareMappedParam(127, modParam<long>(type1), modParam<long>(type2), list, &T, &E,
                           qmsrvGetValueTable(qmsrvTableSelectionType));
        // Entities of different types already differ in the type comparison, so they are not
        // compared further.
        if (entity1 && entity2 && type1 == type2) {
            modEntityRef a(entity1.Get());
            modEntityRef b(entity2.Get());
            CompareEntityRefs(a, b, 127, list, &T, &E);
        }
    }
    return T > 0.0 ? E / T : 1.0;
}
