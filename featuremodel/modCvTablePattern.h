// The reader of table patterns: the seed block, the geometry-only choice, the seed's reference,
// the number of instances and the table of points (read only inside a geometry comparison),
// written back on request, copied from another table pattern, and compared by its parameters,
// its seeds' faces and bodies, its coordinate system, its reference and its points.
#pragma once

#include "featuremodel/modCvFeature.h"
#include "featuremodel/modPatternSeeds.h"

struct ITablePatternFeatureData;

class modCvTablePattern : public modCvDefinitionReader<ITablePatternFeatureData> {
public:
    // Fetches the owner's table pattern definition and reads it.
    explicit modCvTablePattern(modFeature* owner);
    ~modCvTablePattern() override;

    bool ReadDefinition() override;
    bool WriteDefinition() override;
    double CompareParams(modFeature* other, qmCompareInfoList* list) override;
    double CompareReferences(modFeature* other, qmCompareInfoList* list) override;
    void CopyValues(modFeature* other) override;

    modPatternSeeds seeds;
    modParam<bool> geometryPattern{false};
    // The instances are placed by the seed's centroid (not by the reference).
    modParam<bool> referenceOn{false};
    // The table's points plus the seed: a third of the coordinates the table holds, plus 1.
    modParam<long> instanceCount{0};
    // The reference point (when the host has one) and the table's points, three values each;
    // owned. Rebuilt by every geometry comparison.
    QMFpArray<modParam<double>*> coordinates;
    // 0 an edge, 1 a sketch point, 2 a vertex.
    modParam<long> referenceKind{0};
    // 1 when referenceOn is off.
    modParam<int> referenceOff{0};

private:
    void ClearCoordinates();
    void ReadTablePoints();
    double CompareCoordinateSystems(modCvTablePattern* other, qmCompareInfoList* list);
    double CompareTablePoints(modCvTablePattern* other, qmCompareInfoList* list);
};
