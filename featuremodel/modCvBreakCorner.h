// The reader of break corners: how many corner entities they break, the break type (1 chamfer,
// 2 fillet) and its size, kept apart by type (the chamfer's distance, the fillet's radius).
#pragma once

#include "featuremodel/modCvFeature.h"

struct IBreakCornerFeatureData;

class modCvBreakCorner : public modCvDefinitionReader<IBreakCornerFeatureData> {
public:
    // Asks the owner's definition for the break-corner interface and reads it.
    explicit modCvBreakCorner(modFeature* owner);

    // Reads the values again; without a definition the defaults come back and false.
    bool ReadDefinition() override;
    // The type and the size of that type; true when the host took them without error.
    bool WriteDefinition() override;
    double CompareParams(modFeature* other, qmCompareInfoList* list) override;
    // The corner edges and faces, position by position.
    double CompareReferences(modFeature* other, qmCompareInfoList* list) override;
    // Rips and break corners take no values from another feature.
    void CopyValues(modFeature*) override {}
    // A copy of the break type with its operator code.
    modParam<long> GetTypeParam() const { return cornerOption; }

    // The number of corner entities (edges and faces).
    modParam<long> cornerKind{0, modParamOpEqual};
    // The break type.
    modParam<long> cornerOption{1, modParamOpEqual};
    modParam<double> optionValue1{0.0, modParamOpEqual};
    modParam<double> optionValue2{0.0, modParamOpEqual};
};
