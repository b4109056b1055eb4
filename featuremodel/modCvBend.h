// The readers of bends: the whole-part bend features ("ProcessBends", "FlattenBends"), the bend
// sub-features of flanges, hems, jogs and sketched bends ("OneBend", "SketchBend") and the
// flat pattern's list of bends ("UiBend"). They read and compare; none writes back.
#pragma once

#include "featuremodel/modCvSheetMetalReader.h"

// The common reader of the whole-part bend features: relief length, relief flag, the flag that
// the bends use the part's allowance, the own allowance and the bend sub-features.
class modCvBend : public modCvSheetMetalReader<IBendsFeatureData, modCvBend> {
public:
    explicit modCvBend(modFeature* owner);

    bool ReadDefinition() override;
    bool WriteDefinition() override { return true; }
    double CompareParams(modFeature* other, qmCompareInfoList* list) override;

    modParam<double> length{0.0, modParamOpEqual};
    modParam<bool> flag{false, modParamOpEqual};
    // The definition's own flag: on, the bends use the sheet-metal feature's allowance.
    modParam<bool> defaultAllowance{false, modParamOpEqual};
};

class modCvProcessBend : public modCvBend {
public:
    explicit modCvProcessBend(modFeature* owner) : modCvBend(owner) {}
    // The two features' profile sketches; 0.0 when either has none.
    double CompareReferences(modFeature* other, qmCompareInfoList* list) override;
};

class modCvFlattenBend : public modCvBend {
public:
    explicit modCvFlattenBend(modFeature* owner) : modCvBend(owner) {}
    double CompareReferences(modFeature*, qmCompareInfoList*) override { return 1.0; }
};

// One bend sub-feature. The letters name the values as the bend kinds use them: A the bend type
// (0 edge flange, 1 sketched, 2 base flange), B angle, C default radius, D radius, E order,
// F flipped, G default allowance, H the own allowance, I default relief, J relief type, K relief
// by ratio, L ratio, M width, N depth, O a base flange bend's reversed depth.
class modCvOneBend : public modCvDefinitionReader<IOneBendFeatureData> {
public:
    explicit modCvOneBend(modFeature* owner);
    ~modCvOneBend() override;

    bool ReadDefinition() override;
    bool WriteDefinition() override { return true; }
    double CompareParams(modFeature* other, qmCompareInfoList* list) override;
    double CompareReferences(modFeature*, qmCompareInfoList*) override { return 1.0; }
    void CopyValues(modFeature*) override {}

    modParam<long> bendType{2, modParamOpEqual};
    modParam<double> angle{0.0, modParamOpEqual};
    modParam<bool> defaultRadius{true, modParamOpEqual};
    modParam<double> radius{0.0, modParamOpEqual};
    modParam<long> order{0, modParamOpEqual};
    modParam<bool> flipped{false, modParamOpEqual};
    modParam<bool> defaultAllowance{false, modParamOpEqual};
    modParam<modCvBendAllowance*> bendAllowance{nullptr, modParamOpEqual};
    modParam<bool> defaultRelief{true, modParamOpEqual};
    modParam<long> reliefType{0, modParamOpEqual};
    modParam<bool> reliefByRatio{false, modParamOpEqual};
    modParam<double> reliefRatio{0.0, modParamOpEqual};
    modParam<double> reliefWidth{0.0, modParamOpEqual};
    modParam<double> reliefDepth{0.0, modParamOpEqual};
    modParam<bool> reversed{false, modParamOpEqual};
    // The sums of the last CompareParams.
    double total = 0.0;
    double equal = 0.0;
};

// The flat pattern's bends: nothing to read or compare.
class modCvUiBend : public modCvFeature {
public:
    explicit modCvUiBend(modFeature* owner) : modCvFeature(owner) {}
    bool ReadDefinition() override { return true; }
    bool WriteDefinition() override { return false; }
    double CompareParams(modFeature*, qmCompareInfoList*) override { return 1.0; }
    double CompareReferences(modFeature*, qmCompareInfoList*) override { return 1.0; }
    void CopyValues(modFeature*) override {}
};
