// The reader of curve-driven patterns: the seed block, the pattern's on/off values, per
// direction its reversal, instance count and spacing (or equal spacing), the curve method and
// alignment, the second direction's switch and the instances it skips, written back on request,
// copied from another curve-driven pattern, and compared by its parameters, its seeds' faces
// and bodies and the curve each direction follows.
#pragma once

#include "featuremodel/modCvFeature.h"
#include "featuremodel/modPatternSeeds.h"

struct ICurveDrivenPatternFeatureData;

class modCvCurveDrivenPattern : public modCvDefinitionReader<ICurveDrivenPatternFeatureData> {
public:
    // Fetches the owner's curve-driven pattern definition and reads it.
    explicit modCvCurveDrivenPattern(modFeature* owner);

    bool ReadDefinition() override;
    // Writes the on/off values, direction 1, the curve method and alignment and, when direction
    // 2 is on, direction 2, then the skipped instances; the host applies them. Direction 2's
    // switch is not written.
    bool WriteDefinition() override;
    double CompareParams(modFeature* other, qmCompareInfoList* list) override;
    double CompareReferences(modFeature* other, qmCompareInfoList* list) override;
    void CopyValues(modFeature* other) override;
    // The curve of direction 1 or 2 against the other pattern's.
    virtual double CompareCurveReference(modFeature* other, qmCompareInfoList* list, int direction);
    // The skipped instances take a copy of the numbers and the state of `items`, whose own list
    // is then freed.
    void SetSkippedInstances(modParam<QMFpArray<long>> items);

    modPatternSeeds seeds;
    modSkippedInstances skipped;
    // A: the instances copy the seed's geometry only; B: the seed's sketch may vary.
    modParam<bool> valueA{false};
    modParam<bool> valueB{false};
    // Per direction: reversed (C), the instance count, equal spacing and the spacing.
    modParam<bool> reverse1{false};
    modParam<long> count1{1};
    modParam<bool> equalSpacing1{false};
    modParam<double> spacing1{0.0};
    // The curve method (0 transform, 1 offset) and the alignment (0 tangent, 1 with the seed).
    modParam<long> longA{0};
    modParam<long> longB{0};
    modParam<bool> reverse2{false};
    modParam<long> count2{1};
    modParam<bool> equalSpacing2{false};
    modParam<double> spacing2{0.0};
    // D: direction 2 repeats the seed only.
    modParam<bool> seedOnly{false};
    modParam<bool> twoDirections{false};
};
