// The reader of sketch patterns: the seed block, the driving sketch (through its point count),
// the geometry-only choice and the seed's reference, written back on request, copied from
// another sketch pattern, and compared by its parameters, its seeds' faces and bodies, its
// driving sketch, its reference and its reference point.
#pragma once

#include "featuremodel/modCvFeature.h"
#include "featuremodel/modPatternSeeds.h"

struct ISketch;
struct ISketchPatternFeatureData;

class modCvSketchPattern : public modCvDefinitionReader<ISketchPatternFeatureData> {
public:
    // Fetches the owner's sketch pattern definition and reads it.
    explicit modCvSketchPattern(modFeature* owner);

    bool ReadDefinition() override;
    bool WriteDefinition() override;
    double CompareParams(modFeature* other, qmCompareInfoList* list) override;
    double CompareReferences(modFeature* other, qmCompareInfoList* list) override;
    void CopyValues(modFeature* other) override;

    modPatternSeeds seeds;
    // The number of points of the driving sketch (0 without one).
    modParam<long> sketchNumber{0};
    modParam<bool> geometryPattern{false};
    // The seed's reference point, read afresh by each geometry comparison.
    modParam<double> referenceX{0.0};
    modParam<double> referenceY{0.0};
    modParam<double> referenceZ{0.0};
    // 0 an edge, 1 a sketch point, 2 a vertex.
    modParam<long> referenceKind{0};
    // 1 when the instances are placed by the reference (not by the seed's centroid).
    modParam<int> referenceOff{0};

private:
    // The first of the host feature's parents that is (or holds) a sketch, one reference.
    bool FindDrivingSketch(ISketch** sketch);
    double CompareSketches(modCvSketchPattern* other, qmCompareInfoList* list);
    double CompareReferencePoint(modCvSketchPattern* other, qmCompareInfoList* list);
};
