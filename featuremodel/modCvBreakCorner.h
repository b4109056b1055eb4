// The reader of break corners: the break type, how its size is given and the size, kept as a
// distance (option 1) or a radius (option 2).
#pragma once

#include "featuremodel/modCvFeature.h"

struct IBreakCornerFeatureData;

class modCvBreakCorner : public modCvDefinitionReader<IBreakCornerFeatureData> {
public:
    // Asks the owner's definition for the break-corner interface and reads it.
    explicit modCvBreakCorner(modFeature* owner);

    // Reads the values again; false without a definition.
    bool ReadDefinition() override;
    // The values are not written back by this library: false, nothing changed.
    bool WriteDefinition() override { return false; }
    void CopyValues(modFeature* other) override;

    modParam<long> cornerKind{0, modParamOpEqual};
    modParam<long> cornerOption{1, modParamOpEqual};
    modParam<double> optionValue1{0.0, modParamOpEqual};
    modParam<double> optionValue2{0.0, modParamOpEqual};
};
