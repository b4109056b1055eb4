// The reader of rips: the gap the rip cuts, or that it takes the sheet's default gap.
#pragma once

#include "featuremodel/modCvFeature.h"

struct IRipFeatureData;

class modCvRip : public modCvDefinitionReader<IRipFeatureData> {
public:
    // Asks the owner's definition for the rip interface and reads the gap.
    explicit modCvRip(modFeature* owner);

    // Reads the gap again; false without a definition.
    bool ReadDefinition() override;
    // The rip's values are not written back by this library: false, nothing changed.
    bool WriteDefinition() override { return false; }
    // Takes over the values of another rip that are set (operator other than 7).
    void CopyValues(modFeature* other) override;

    modParam<bool> distanceUnset{false, modParamOpEqual};
    modParam<double> distance{0.0, modParamOpEqual};
    modParam<long> reservedValue{0, modParamOpEqual};
};
