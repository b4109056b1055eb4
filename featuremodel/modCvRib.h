// The reader of ribs: the rib's flags (draft, outward draft, flipped material, the sides), its
// draft angle and thickness and the two choices of its second interface (extrusion direction,
// extension type), written back on request, compared parameter by parameter and copied.
#pragma once

#include "featuremodel/modCvFeature.h"

struct IRibFeatureData;

class modCvRib : public modCvDefinitionReader<IRibFeatureData> {
public:
    // Fetches the owner's rib definition and reads it.
    explicit modCvRib(modFeature* owner);

    bool ReadDefinition() override;
    bool WriteDefinition() override;
    double CompareParams(modFeature* other, qmCompareInfoList* list) override;
    void CopyValues(modFeature* other) override;

    // Drafted: switches value1 on.
    modParam<bool> flag1{false};
    // Drafted outward (compared only when both are drafted).
    modParam<bool> flag2{true};
    // Material flipped.
    modParam<bool> flag3{false};
    // Both sides.
    modParam<bool> flag4{false};
    // The second side.
    modParam<bool> flag5{false};
    // The draft angle.
    modParam<double> value1{0.0};
    // The thickness.
    modParam<double> value2{0.0};
    // The extrusion direction: 0 parallel to the sketch, 1 normal to it.
    modParam<long> choice1{0};
    // The extension type, read only when choice1 is 1.
    modParam<long> choice2{0};
    // Derived at each read: 2 both sides, 1 the second side, 0 the first; never written.
    modParam<long> side{0};
};
