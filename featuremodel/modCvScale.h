// The reader of scale features: the scale type (about the body's centroid, the origin or a
// coordinate system), the uniform flag and the three factors, written back on request, copied
// from another scale, and compared by their values and, for two scales about coordinate
// systems, by the placements of those systems.
#pragma once

#include "featuremodel/modCvFeature.h"

struct IScaleFeatureData;

class modCvScale : public modCvDefinitionReader<IScaleFeatureData> {
public:
    // Fetches the owner's scale definition and reads it.
    explicit modCvScale(modFeature* owner);

    // Without a definition the values become type 0, not uniform, factors 1.0.
    bool ReadDefinition() override;
    bool WriteDefinition() override;
    double CompareParams(modFeature* other, qmCompareInfoList* list) override;
    double CompareReferences(modFeature* other, qmCompareInfoList* list) override;
    void CopyValues(modFeature* other) override;

    // 0 about the centroid, 1 about the origin, 2 about the reference coordinate system.
    modParam<long> scaleType{0};
    modParam<bool> uniform{true};
    modParam<double> factorX{1.0};
    modParam<double> factorY{1.0};
    modParam<double> factorZ{1.0};
};
