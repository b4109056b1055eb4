// The reader of simple holes (placed at the points of a sketch, not made by the wizard): depth,
// diameter, draft and end condition of the host's simple-hole definition as typed parameters,
// written back on request, compared with another simple hole and by where the two are placed,
// and copied from another simple hole.
#pragma once

#include "featuremodel/modCvFeature.h"

struct ISimpleHoleFeatureData;
struct ISimpleHoleFeatureData2;
struct ISketch;
struct ISketchHole;

class modCvHole : public modCvDefinitionReader<ISimpleHoleFeatureData> {
public:
    // Fetches the owner's simple-hole definition and reads it.
    explicit modCvHole(modFeature* owner);
    ~modCvHole() override;

    bool ReadDefinition() override;
    bool WriteDefinition() override;
    double CompareParams(modFeature* other, qmCompareInfoList* list) override;
    // The hole points: their sketch positions, then their model positions taken back into each
    // placement sketch.
    double CompareReferences(modFeature* other, qmCompareInfoList* list) override;
    void CopyValues(modFeature* other) override;

    // The depth counts under end condition 0 and, as an offset, under 5.
    modParam<double> depth{0.0};
    modParam<double> diameter{0.0};
    // Compared only when both holes are drafted.
    modParam<double> draftAngle{0.0};
    modParam<bool> draftOutward{false};
    modParam<bool> draft{false};
    modParam<int> endCondition{0};
    // The two flags of an end condition 5; the second is read through the extension interface.
    modParam<bool> endFlag1{false};
    modParam<bool> endFlag2{false};

private:
    // The definition's extension interface (one reference), or null.
    ISimpleHoleFeatureData2* Extension() const;
};
