// The reader of circular patterns: the seed block, the pattern's on/off values, its axis kind
// and angle, its number of instances and the instances it skips, written back on request,
// copied from another circular pattern, and compared by its parameters and by its seeds' faces
// and bodies and its axis.
#pragma once

#include "featuremodel/modCvFeature.h"
#include "featuremodel/modPatternSeeds.h"

struct ICircularPatternFeatureData;

class modCvCircularPattern : public modCvDefinitionReader<ICircularPatternFeatureData> {
public:
    // Fetches the owner's circular pattern definition and reads it.
    explicit modCvCircularPattern(modFeature* owner);

    bool ReadDefinition() override;
    // Writes the on/off values, the angle, the instance count and the skipped instances, has
    // the host apply them and then holds the definition the host answers afresh.
    bool WriteDefinition() override;
    double CompareParams(modFeature* other, qmCompareInfoList* list) override;
    double CompareReferences(modFeature* other, qmCompareInfoList* list) override;
    void CopyValues(modFeature* other) override;

    modPatternSeeds seeds;
    // On/off values A to D: the instances copy the seed's geometry only, are spread equally
    // over the angle, turn the other way, let the seed's sketch vary.
    modParam<bool> geometryPattern{false};
    modParam<bool> equalSpacing{false};
    modParam<bool> reverseDirection{false};
    modParam<bool> varySketch{false};
    // 0 a reference axis, 1 an edge, 2 a named entity.
    modParam<long> axisType{0};
    modParam<double> angle{0.0};
    modParam<long> totalInstances{0};
    modSkippedInstances skipped;

private:
    double CompareAxis(modCvCircularPattern* other, qmCompareInfoList* list);
};
