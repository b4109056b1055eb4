// The reader of linear patterns: the seed block, the pattern's on/off values, per direction its
// instance count, spacing, reversal and reference kind, the second direction's switch and the
// instances it skips, written back on request, copied from another linear pattern, and compared
// by its parameters and by its seeds' faces and bodies and its direction references.
#pragma once

#include "featuremodel/modCvFeature.h"
#include "featuremodel/modPatternSeeds.h"

struct ILinearPatternFeatureData;

class modCvLinearPattern : public modCvDefinitionReader<ILinearPatternFeatureData> {
public:
    // Fetches the owner's linear pattern definition and reads it.
    explicit modCvLinearPattern(modFeature* owner);

    bool ReadDefinition() override;
    // Writes the on/off values, direction 1 and, when direction 2 is on, direction 2, then the
    // skipped instances; the host applies them. Direction 2's switch is not written.
    bool WriteDefinition() override;
    double CompareParams(modFeature* other, qmCompareInfoList* list) override;
    double CompareReferences(modFeature* other, qmCompareInfoList* list) override;
    void CopyValues(modFeature* other) override;

    // Skipped instances are numbered row by row: direction 2's instance count per row when
    // direction 2 is on, else one.
    long SkippedColumns() const;

    modPatternSeeds seeds;
    // On/off values A and B: the instances copy the seed's geometry only; the seed's sketch
    // may vary.
    modParam<bool> geometryPattern{false};
    modParam<bool> varySketch{false};
    modParam<bool> twoDirections{false};
    modSkippedInstances skipped;
    modParam<long> count1{1};
    modParam<long> count2{1};
    // On/off value C of each direction: the direction is reversed.
    modParam<bool> reverse1{false};
    modParam<bool> reverse2{false};
    // The texts of the directions' reference kinds (0 axis, 1 edge, 2 named entity, 3 sketch
    // segment).
    modParam<CString> reference1{CString()};
    modParam<CString> reference2{CString()};
    modParam<double> spacing1{0.0};
    modParam<double> spacing2{0.0};
    // On/off value D: direction 2 repeats the seed only.
    modParam<bool> seedOnly{false};

private:
    double CompareDirections(modCvLinearPattern* other, qmCompareInfoList* list);
};
