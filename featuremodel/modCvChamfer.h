// The reader of chamfers: the host's chamfer definition as typed parameters (an angle and a
// distance, two distances, or three distances at a vertex, by the chamfer type), written back
// on request, compared parameter by parameter and by the chamfered entities, and copied from
// another chamfer.
#pragma once

#include "featuremodel/modCvFeature.h"

struct IChamferFeatureData;
struct IChamferFeatureData2;

class modCvChamfer : public modCvDefinitionReader<IChamferFeatureData> {
public:
    // Fetches the owner's chamfer definition and reads it.
    explicit modCvChamfer(modFeature* owner);

    bool ReadDefinition() override;
    bool WriteDefinition() override;
    double CompareParams(modFeature* other, qmCompareInfoList* list) override;
    double CompareReferences(modFeature* other, qmCompareInfoList* list) override;
    void CopyValues(modFeature* other) override;
    double GetParamScore(modFeature* other) override;

    // 1 angle and distance, 2 two distances, 3 vertex, 18 one distance, 19 one vertex distance.
    modParam<int> chamferType{1};
    modParam<bool> equalDistances{false};
    modParam<double> angle{0.0};
    modParam<double> distance[2] = {{0.0}, {0.0}};
    modParam<double> vertexDistance[3] = {{0.0}, {0.0}, {0.0}};
    modParam<bool> flagA{false};
    modParam<bool> flagB{false};

private:
    // The definition's extension interface (one reference), or null.
    IChamferFeatureData2* Extension() const;
};
