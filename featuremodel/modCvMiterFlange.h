// The reader of miter flanges ("SMMiteredFlange"): a profile swept along edges of the sheet,
// its bend, position, gap and end offsets, the relief its offsets cut, its own bend allowance
// and the edges it runs along. Compared parameter by parameter and by its edges; written back on
// request.
#pragma once

#include "featuremodel/modCvSheetMetalReader.h"

class modCvMiterFlange : public modCvSheetMetalReader<IMiterFlangeFeatureData, modCvMiterFlange> {
public:
    // Fetches the owner's miter-flange definition and reads it.
    explicit modCvMiterFlange(modFeature* owner);

    bool ReadDefinition() override;
    bool WriteDefinition() override;
    double CompareParams(modFeature* other, qmCompareInfoList* list) override;
    // The entity counts, then the edges as one parameter (two empty lists match).
    double CompareReferences(modFeature* other, qmCompareInfoList* list) override;

    // The relief group exists: an end offset above 1e-9.
    bool HasGroup() const { return length3.value > 1e-9 || length4.value > 1e-9; }
    bool GroupOn() const { return HasGroup() && groupFlag.value; }

    modParam<bool> flag1{false, modParamOpEqual};      // the sheet's bend radius
    modParam<double> length1{0.0, modParamOpEqual};    // the own bend radius
    modParam<long> kind1{1, modParamOpEqual};          // the position, 1 to 5
    modParam<bool> flag2{false, modParamOpEqual};      // the other side of the edges
    modParam<double> length2{0.0, modParamOpEqual};    // the gap
    modParam<double> length3{0.0, modParamOpEqual};    // the start offset
    modParam<double> length4{0.0, modParamOpEqual};    // the end offset
    modParam<long> groupKind{1, modParamOpEqual};      // the relief type
    modParam<bool> ratioFlag{false, modParamOpEqual};
    modParam<double> groupLength1{0.0, modParamOpEqual};  // the relief width
    modParam<double> groupLength2{0.0, modParamOpEqual};  // the relief depth
    modParam<double> ratio{0.0, modParamOpEqual};
    modParam<long> entityCount{0, modParamOpEqual};
    // On: the flange's own relief (the definition's default-relief flag negated).
    modParam<bool> groupFlag{false, modParamOpEqual};
};
