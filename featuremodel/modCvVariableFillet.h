// The reader of variable-radius fillets: per filleted item a radius at each of the two entities
// the item gives (its edge's ends), kept as two parallel lists, with the fillet's choices, read,
// written back, compared and copied.
#pragma once

#include "featuremodel/modCvFeature.h"

struct IVariableFilletFeatureData;

class modCvVariableFillet : public modCvDefinitionReader<IVariableFilletFeatureData> {
public:
    // Fetches the owner's variable-fillet definition and reads it.
    explicit modCvVariableFillet(modFeature* owner);
    // Deletes the entries of the three lists.
    ~modCvVariableFillet() override;

    bool ReadDefinition() override;
    bool WriteDefinition() override;
    double CompareParams(modFeature* other, qmCompareInfoList* list) override;
    void CopyValues(modFeature* other) override;

    modParam<int> itemCount{0};
    // Overflow type 0 default, 1 keep edge, 2 keep surface.
    modParam<int> overflowType{0};
    // Transition type 0 smooth, 1 straight.
    modParam<int> transitionType{0};
    // One entry per item that gives a first (second) entity; the reader owns the entries.
    QMFpArray<modParam<double>*> firstRadii;
    QMFpArray<modParam<double>*> secondRadii;
    // The radii of the control points, read only.
    QMFpArray<modParam<double>*> controlRadii;
    modParam<bool> propagate{false};
    modParam<long> controlPointCount{0};

private:
    void ClearLists();
};
