// What the sketch and table pattern readers share: the reference of the seed that goes to each
// instance's place (an edge, a sketch point or a vertex), compared when both patterns place their
// instances by it rather than by the seed's centroid.
#pragma once

#include "featuremodel/CompareParam.h"

// Reference kinds: 0 an edge (199), 1 a sketch point (202), 2 a vertex (201).
const qmValueTextMap& GetPatternReferenceKindTexts();
// The "reference off" numbers: 0 (132), 1 (133).
const qmValueTextMap& GetPatternReferenceOffTexts();

// Two reference entities of the kinds their definitions answer: edges by their curves (name 150,
// the qualifier given), sketch points and vertices by their positions (name 150). Nothing when
// either entity is missing or the kinds differ.
void ComparePatternReferenceEntities(long kind1, IUnknown* entity1, long kind2, IUnknown* entity2, int qualifierId,
                                     qmCompareInfoList* list, double* total, double* equal);

// The reference comparison of two patterns: 1.0 unless the reference is off (1) in both. Then
// the kinds (133) and, when they agree, the entities the definitions answer now.
template <class D>
double ComparePatternReference(D* d1, D* d2, const modParam<int>& off1, const modParam<int>& off2,
                               const modParam<long>& kind1, const modParam<long>& kind2, int qualifierId,
                               qmCompareInfoList* list)
{
    if (off1.value != 1 || off2.value != 1)
        return 1.0;
    double T = 0.0;
    double E = 0.0;
    CompareMappedParam(133, kind1, kind2, list, &T, &E, &GetPatternReferenceKindTexts());
    if (kind1.value == kind2.value && d1 && d2) {
        long k1 = -1;
        long k2 = -1;
        halvory::com::ComPtr<IUnknown> e1;
        halvory::com::ComPtr<IUnknown> e2;
        d1->GetReferenceType(&k1);
        if (k1 >= 0)
            d1->GetReference(e1.Put());
        d2->GetReferenceType(&k2);
        if (k2 >= 0)
            d2->GetReference(e2.Put());
        ComparePatternReferenceEntities(k1, e1.Get(), k2, e2.Get(), qualifierId, list, &T, &E);
    }
    return T > 0.0 ? E / T : 1.0;
}
