// The readers of closed corners ("CornerFeat": faces of the sheet extended to close a corner)
// and of folds and unfolds ("Fold", "UnFold": bends folded back or unfolded about a fixed face).
#pragma once

#include "featuremodel/modCvFeature.h"

struct IClosedCornerFeatureData;
struct IFoldFeatureData;

class modCvClosedCorner : public modCvDefinitionReader<IClosedCornerFeatureData> {
public:
    explicit modCvClosedCorner(modFeature* owner);

    bool ReadDefinition() override;
    bool WriteDefinition() override;
    // The face counts and the corner types; the gap, ratio and flag are not compared.
    double CompareParams(modFeature* other, qmCompareInfoList* list) override;
    // The faces position by position, by their entity types.
    double CompareReferences(modFeature* other, qmCompareInfoList* list) override;
    void CopyValues(modFeature*) override {}

    modParam<long> entityCount{0, modParamOpEqual};
    // 1 butt, 2 overlap, 3 underlap.
    modParam<long> cornerType{1, modParamOpEqual};
    modParam<double> gap{0.0, modParamOpEqual};
    // The overlap ratio of types 2 and 3.
    modParam<double> overlapRatio{0.0, modParamOpEqual};
    modParam<bool> openBendRegion{false, modParamOpEqual};
};

class modCvFold : public modCvDefinitionReader<IFoldFeatureData> {
public:
    explicit modCvFold(modFeature* owner);
    ~modCvFold() override;

    bool ReadDefinition() override;
    bool WriteDefinition() override { return true; }
    // The feature counts and the features by name (order and letter case aside).
    double CompareParams(modFeature* other, qmCompareInfoList* list) override;
    // The fixed faces.
    double CompareReferences(modFeature* other, qmCompareInfoList* list) override;
    void CopyValues(modFeature*) override {}

    modParam<long> featureCount{0, modParamOpEqual};
    // One reference on each feature, released with the reader.
    modParam<QMFpArray<IFeature*>> features;

private:
    void ReleaseFeatures();
};
