// The reader of rips: the gap the rip cuts, or that it takes the sheet's default gap, and the
// edges it cuts along with the side of each.
#pragma once

#include "featuremodel/modCvFeature.h"

struct IRipFeatureData;

class modCvRip : public modCvDefinitionReader<IRipFeatureData> {
public:
    // Asks the owner's definition for the rip interface and reads the gap.
    explicit modCvRip(modFeature* owner);

    // Reads the gap again; false without a definition.
    bool ReadDefinition() override;
    // The gap (-1 while the default gap is taken); true when the host took it without error.
    bool WriteDefinition() override;
    double CompareParams(modFeature* other, qmCompareInfoList* list) override;
    // The edges position by position, with their options; sets both readers' edge counts.
    double CompareReferences(modFeature* other, qmCompareInfoList* list) override;
    // Takes over the values of another rip that are set (operator other than 7).
    // Rips and break corners take no values from another feature.
    void CopyValues(modFeature*) override {}

    modParam<bool> distanceUnset{false, modParamOpEqual};
    modParam<double> distance{0.0, modParamOpEqual};
    // The number of edges, as the last entity comparison found it.
    modParam<long> reservedValue{0, modParamOpEqual};
};
