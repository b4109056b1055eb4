// The reader of hems ("Hem"): the edge of the sheet folded back along the edges it names, its
// type, side and sizes and its own bend allowance. Compared parameter by parameter and by its
// edges; written back on request.
#pragma once

#include "featuremodel/modCvSheetMetalReader.h"

class modCvHem : public modCvSheetMetalReader<IHemFeatureData, modCvHem> {
public:
    // Fetches the owner's hem definition and reads it.
    explicit modCvHem(modFeature* owner);

    bool ReadDefinition() override;
    bool WriteDefinition() override;
    double CompareParams(modFeature* other, qmCompareInfoList* list) override;
    // 1.0 when the edges match (two empty lists match) or access is refused, else 0.0.
    double CompareReferences(modFeature* other, qmCompareInfoList* list) override;

    // Tear drop, rolled and double hems (any kind but open and closed): an angle and a radius.
    static bool IsShaped(long kind) { return kind != 0 && kind != 1; }

    modParam<bool> flag1{false, modParamOpEqual};     // folded over the other face
    modParam<long> kind1{1, modParamOpEqual};         // the position, 0 inside or 1 outside
    modParam<long> hemKind{1, modParamOpEqual};
    modParam<double> angle{0.0, modParamOpEqual};
    modParam<double> length2{0.0, modParamOpEqual};   // the radius
    modParam<double> length1{0.0, modParamOpEqual};   // the length
    modParam<double> length3{0.0, modParamOpEqual};   // the gap of an open hem
    modParam<double> length4{0.0, modParamOpEqual};   // the miter gap
    modParam<long> entityCount{0, modParamOpEqual};
};
