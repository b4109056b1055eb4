/*
 * Moves a scale's type and factors between the host and the parameters and scores two scales. A
 * uniform scale keeps its one factor in all three directions, both after a read and after a copy,
 * which lets it be compared axis by axis with a scale that is not uniform. The reference
 * comparison matters only for scales of type 2, whose coordinate systems are fetched from the
 * definitions when needed.
 */
#include "featuremodel/modCvScale.h"

#include "featuremodel/CompareParam.h"
#include "featuremodel/EntityParamCompare.h"
#include "featuremodel/modPatternSeeds.h"
#include "platform/host/IFeature.h"
#include "platform/host/IFeatureDefinitions.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ISolidFeatureDefinitions.h"

using halvory::com::ComPtr;

namespace scale_reader {

const qmValueTextMap& kScaleTypeTexts = qmsrvValueTable(0);

}  // namespace scale_reader

modCvScale::modCvScale(modFeature* owner) : modCvDefinitionReader(owner)
{
    FetchAndRead();
}

bool modCvScale::ReadDefinition()
{
    IScaleFeatureData* d = definition;
    // Without a definition the reader falls back to factors of 1, which change nothing, so later
    // comparisons do not meet leftovers from an earlier read.
    if (!d) {
        scaleType = modParam<long>(0);
        uniform = modParam<bool>(false);
        factorX = factorY = factorZ = modParam<double>(1.0);
        return false;
    }
    double x = 1.0;
    double y = 1.0;
    double z = 1.0;
    VARIANT_BOOL same = 0;
    d->GetScaleFactors(&x, &y, &z, &same);
    factorX.value = x;
    // For a uniform scale the host's y and z are ignored: 2, 1, 1 with the flag set is stored as
    // 2, 2, 2.
    factorY.value = same != 0 ? x : y;
    factorZ.value = same != 0 ? x : z;
    uniform.value = same != 0;
    long type = 0;
    d->GetScaleType(&type);
    scaleType.value = type;
    return true;
}

// The result of setting the factors is tested before the definition is applied, so refused factors
// never reach ApplyDefinition.
bool modCvScale::WriteDefinition()
{
    IScaleFeatureData* d = definition;
    if (!d)
        return false;
    d->SetScaleType(scaleType.value);
    // Factors the host refuses (0 or less) leave the feature as it is and fail the write.
    if (FAILED(d->SetScaleFactors(factorX.value, factorY.value, factorZ.value, uniform.value ? 1 : 0)))
        return false;
    return ApplyDefinition();
}

// The factors are evened out after copying, since the flag and factorX may each come from either
// scale, depending on what is excluded.
void modCvScale::CopyValues(modFeature* other)
{
    modCvScale* o = ReaderAs<modCvScale>(other);
    if (!o)
        return;
    CopyUnlessExcluded(scaleType, o->scaleType);
    CopyUnlessExcluded(uniform, o->uniform);
    CopyUnlessExcluded(factorX, o->factorX);
    CopyUnlessExcluded(factorY, o->factorY);
    CopyUnlessExcluded(factorZ, o->factorZ);
    // A uniform scale has one factor in every direction.
    if (uniform.value)
        factorY = factorZ = factorX;
}

double modCvScale::CompareParams(modFeature* other, qmCompareInfoList* list)
{
    modCvScale* o = ReaderAs<modCvScale>(other);
    if (!o)
        return 0.0;
    double T = 0.0;
    double E = 0.0;
    CompareMappedParam(208, scaleType, o->scaleType, list, &T, &E, &scale_reader::kScaleTypeTexts);
    CompareParam(209, uniform, o->uniform, list, &T, &E);
    // One factor is enough only when both are uniform. A uniform 2 against 2, 2, 3 is compared by
    // axis, matching in x and y and differing in z.
    if (uniform.value && o->uniform.value) {
        CompareParam(214, factorX, o->factorX, list, &T, &E);
    } else {
        CompareParam(210, factorX, o->factorX, list, &T, &E);
        CompareParam(211, factorY, o->factorY, list, &T, &E);
        CompareParam(212, factorZ, o->factorZ, list, &T, &E);
    }
    return T > 0.0 ? E / T : 1.0;
}

double modCvScale::CompareReferences(modFeature* other, qmCompareInfoList* list)
{
    modCvScale* o = ReaderAs<modCvScale>(other);
    if (HasFlaggedLinkedFeature() != 0 || (o && o->HasFlaggedLinkedFeature() != 0))
        return 1.0;
    if (!o)
        return 0.0;
    // Only two scales of type 2 have reference features to compare. A difference in type is
    // already scored by CompareParams, so it gives 1.0 here.
    if (!definition || !o->definition || scaleType.value != 2 || o->scaleType.value != 2)
        return 1.0;
    ComPtr<IUnknown> ref1;
    ComPtr<IUnknown> ref2;
    definition->GetReferenceFeature(ref1.Put());
    o->definition->GetReferenceFeature(ref2.Put());
    ComPtr<IModelDoc2> doc1 = GetPatternDocument(owner);
    ComPtr<IModelDoc2> doc2 = GetPatternDocument(other);
    double T = 0.0;
    double E = 0.0;
    // The parameters carry bare pointers; ref1 and ref2 hold the references and must outlive this
    // call.
    CompareCoordSystems(modParam<IUnknown*>(ref1.Get()), modParam<IUnknown*>(ref2.Get()), list, &T, &E, doc1.Get(),
                        doc2.Get());
    return T > 0.0 ? E / T : 1.0;
}
