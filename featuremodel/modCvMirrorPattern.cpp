/*
 * Fills a reader's parameters from a host mirror pattern definition, sends the geometry-only
 * choice back, and scores two patterns against each other. CompareParams works on the values
 * ReadDefinition stored, while CompareReferences goes back to both definitions for faces and the
 * mirror entity under selection access. Both collect a compared weight T and an equal weight E and
 * return E / T, or 1.0 when nothing was comparable.
 */
#include "featuremodel/modCvMirrorPattern.h"

#include "featuremodel/CompareParam.h"
#include "featuremodel/EntityParamCompare.h"
#include "featuremodel/HostQueries.h"
#include "platform/host/HostInterfaceIds.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IFeatureDefinitions.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IPatternDefinitions.h"
#include "platform/host/IRefGeometry.h"

using halvory::com::ComPtr;

modCvMirrorPattern::modCvMirrorPattern(modFeature* owner) : modCvDefinitionReader(owner)
{
    // Called from this constructor because a virtual call made while the base is being built would
    // not reach this class's ReadDefinition.
    FetchAndRead();
}

bool modCvMirrorPattern::ReadDefinition()
{
    IMirrorPatternFeatureData* d = definition;
    if (!d)
        return false;
    long n = 0;
    d->GetSeedFeatureCount(&n);
    seeds.featureCount.value = long(qmhost::Count(n));
    // Cleared so that a face count call that leaves n untouched gives zero and not the feature
    // count.
    n = 0;
    d->GetSeedFaceCount(&n);
    seeds.faceCount.value = long(qmhost::Count(n));
    // A pattern that reports no seed keeps the kind it had.
    if (seeds.featureCount.value != 0)
        seeds.kind.value = seeds.faceCount.value != 0 ? modSeedFeaturesAndFaces : modSeedFeatures;
    else if (seeds.faceCount.value != 0)
        seeds.kind.value = modSeedFaces;
    VARIANT_BOOL flag = VARIANT_FALSE;
    d->GetGeometryPattern(&flag);
    geometryPattern.value = flag != 0;
    long kind = 0;
    // A type other than 0 or 1 leaves the text as it was.
    d->GetMirrorPlaneType(&kind);
    if (kind == 0)
        mirrorEntityText.value = GetMessageText(197);
    else if (kind == 1)
        mirrorEntityText.value = GetMessageText(198);
    seeds.ReadFeatures(d);
    return true;
}

bool modCvMirrorPattern::WriteDefinition()
{
    IMirrorPatternFeatureData* d = definition;
    if (!d)
        return false;
    // The one setting sent back; seeds and mirror entity stay as the definition holds them.
    d->SetGeometryPattern(geometryPattern.value ? VARIANT_TRUE : VARIANT_FALSE);
    return ApplyDefinition();
}

void modCvMirrorPattern::CopyValues(modFeature* other)
{
    if (modCvMirrorPattern* o = ReaderAs<modCvMirrorPattern>(other))
        CopyUnlessExcluded(geometryPattern, o->geometryPattern);
}

double modCvMirrorPattern::CompareParams(modFeature* other, qmCompareInfoList* list)
{
    modCvMirrorPattern* o = ReaderAs<modCvMirrorPattern>(other);
    if (!o)
        return 0.0;
    double T = 0.0;
    double E = 0.0;
    CompareMappedParam(719, seeds.kind, o->seeds.kind, list, &T, &E, &GetPatternSeedKindTexts());
    // With features on one side only, the count and list are skipped, so the seed kind carries
    // that difference.
    if (seeds.featureCount.value != 0 && o->seeds.featureCount.value != 0) {
        CompareParam(720, seeds.featureCount, o->seeds.featureCount, list, &T, &E);
        CompareParam(120, seeds.features, o->seeds.features, list, &T, &E);
    }
    CompareParam(122, geometryPattern, o->geometryPattern, list, &T, &E);
    CompareParam(123, mirrorEntityText, o->mirrorEntityText, list, &T, &E);
    return T > 0.0 ? E / T : 1.0;
}

double modCvMirrorPattern::CompareReferences(modFeature* other, qmCompareInfoList* list)
{
    modCvMirrorPattern* o = nullptr;
    // A settled score of zero or more is final; a negative one means that both readers are ready
    // and o is set.
    if (const double settled = StartEntityComparison(other, &o); settled >= 0.0)
        return settled;
    double T = 0.0;
    double E = 0.0;
    ComPtr<IModelDoc2> doc1 = GetPatternDocument(owner);
    ComPtr<IModelDoc2> doc2 = GetPatternDocument(other);
    // Stays in scope until the return, so the face and mirror entity reads below happen within its
    // lifetime.
    modPatternAccess access(definition, doc1.Get(), o->definition, doc2.Get());
    seeds.CompareFaceGeometry(o->seeds, definition, o->definition, access.Granted(), 711, 710, list, &T, &E);
    if (access.Granted()) {
        // The mirror entity weighs one unit however many values it compares: an inner result of 1
        // out of 2 adds 0.5 to E.
        T += 1.0;
        E += CompareMirrorEntity(o, list);
    }
    return T > 0.0 ? E / T : 1.0;
}

// Gives the equal share of the two mirror entities, from 0 to 1. Without a comparable pair t stays
// 0 and the answer is 1.0, so a face against a plane does not lower the reference score.
double modCvMirrorPattern::CompareMirrorEntity(modCvMirrorPattern* o, qmCompareInfoList* list)
{
    if (!definition || !o->definition)
        return 0.0;
    // Starting at -1 keeps an unanswered type call apart from 0, a face, and then no entity is
    // fetched.
    long kind1 = -1;
    long kind2 = -1;
    ComPtr<IUnknown> entity1;
    ComPtr<IUnknown> entity2;
    definition->GetMirrorPlaneType(&kind1);
    if (kind1 >= 0)
        definition->GetMirrorPlane(entity1.Put());
    o->definition->GetMirrorPlaneType(&kind2);
    if (kind2 >= 0)
        o->definition->GetMirrorPlane(entity2.Put());
    double t = 0.0;
    double e = 0.0;
    // Entities of different kinds show in the mirror-entity text's record only.
    if (entity1 && entity2 && kind1 == kind2) {
        // Texts are loaded only when there is a list to record in; scoring alone needs none.
        const CString qualifier = list ? GetMessageText(126) : CString();
        if (kind1 == 1) {
            ComPtr<IRefPlane> a = qmhost::Query<IRefPlane>(entity1.Get());
            ComPtr<IRefPlane> b = qmhost::Query<IRefPlane>(entity2.Get());
            if (a && b)
                CompareParamValues(list ? GetMessageText(125) : CString(), modParam<IRefPlane*>(a.Get()),
                                   modParam<IRefPlane*>(b.Get()), list, &t, &e, qualifier);
        } else if (kind1 == 0) {
            ComPtr<IFace> a = qmhost::Query<IFace>(entity1.Get(), halvory::host::kHostFaceId);
            ComPtr<IFace> b = qmhost::Query<IFace>(entity2.Get(), halvory::host::kHostFaceId);
            if (a && b)
                CompareParamValues(list ? GetMessageText(124) : CString(), modParam<IFace*>(a.Get()),
                                   modParam<IFace*>(b.Get()), list, &t, &e, qualifier);
        }
    }
    return t > 0.0 ? e / t : 1.0;
}
