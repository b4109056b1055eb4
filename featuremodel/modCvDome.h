// The reader of domes: the dome's two flags and its height, written back on request, compared
// parameter by parameter and by what the dome refers to (its direction edge, its sketch or
// sketch point and the faces it covers), and copied from another dome.
#pragma once

#include "featuremodel/modCvFeature.h"

struct IDomeFeatureData;

class modCvDome : public modCvDefinitionReader<IDomeFeatureData> {
public:
    // Fetches the owner's dome definition and reads it.
    explicit modCvDome(modFeature* owner);

    bool ReadDefinition() override;
    bool WriteDefinition() override;
    double CompareParams(modFeature* other, qmCompareInfoList* list) override;
    double CompareReferences(modFeature* other, qmCompareInfoList* list) override;
    void CopyValues(modFeature* other) override;

    // Elliptical.
    modParam<bool> flag1{false};
    // Reversed (a dent).
    modParam<bool> flag2{false};
    // The height.
    modParam<double> distance{0.0};

private:
    bool CompareDirections(modCvDome* other, qmCompareInfoList* list);
    bool CompareSketchEntities(modCvDome* other, qmCompareInfoList* list);
    double CompareFaces(modCvDome* other, qmCompareInfoList* list);
};
