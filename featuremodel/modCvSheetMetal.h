// The readers of the sheet-metal feature ("SheetMetal": the part's bend radius, thickness,
// allowance and automatic relief) and of the flat pattern ("FlatPattern"). Both read, compare
// and write back their definitions.
#pragma once

#include "featuremodel/modCvSheetMetalReader.h"

class modCvSheetMetal : public modCvSheetMetalReader<ISheetMetalFeatureData, modCvSheetMetal> {
public:
    explicit modCvSheetMetal(modFeature* owner);

    bool ReadDefinition() override;
    bool WriteDefinition() override;
    double CompareParams(modFeature* other, qmCompareInfoList* list) override;
    // Whether each has its fixed face, and the two faces; sets referencePresent on both readers.
    double CompareReferences(modFeature* other, qmCompareInfoList* list) override;

    modParam<double> bendRadius{0.0, modParamOpEqual};
    modParam<double> thickness{0.0, modParamOpEqual};
    modParam<bool> referencePresent{false, modParamOpEqual};
    modParam<bool> autoRelief{false, modParamOpEqual};
    // The relief ratio of relief types 1 and 3.
    modParam<double> reliefRatio{0.0, modParamOpEqual};
    // Relief types 1 rectangular, 2 tear, 3 obround.
    modParam<long> reliefType{4, modParamOpEqual};
};

// The flat pattern. The letters are the values' places in the definition: A merge faces,
// B simplify bends, C corner treatment, D corner relief, E treatment type, F treatment size,
// G relief type, H relief size of type 0, I of type 1, J treatment by ratio, K treatment ratio,
// L flattened.
class modCvFlatPattern : public modCvSheetMetalReader<IFlatPatternFeatureData, modCvFlatPattern> {
public:
    explicit modCvFlatPattern(modFeature* owner);

    bool ReadDefinition() override;
    // Writes the values the read takes under the same conditions, so a pattern read and written
    // unchanged leaves every host value as it was.
    bool WriteDefinition() override;
    double CompareParams(modFeature* other, qmCompareInfoList* list) override;
    // The two fixed faces (two missing faces count as equal).
    double CompareReferences(modFeature* other, qmCompareInfoList* list) override;

    modParam<bool> mergeFaces{true, modParamOpEqual};
    modParam<bool> simplifyBends{true, modParamOpEqual};
    modParam<bool> cornerTreatment{false, modParamOpEqual};
    modParam<bool> cornerRelief{false, modParamOpEqual};
    modParam<long> treatmentType{0, modParamOpEqual};
    modParam<double> treatmentSize{1.0, modParamOpEqual};
    modParam<long> reliefType{1, modParamOpEqual};
    modParam<double> reliefSize{1.0, modParamOpEqual};
    modParam<double> reliefRatioSize{1.0, modParamOpEqual};
    modParam<bool> treatmentByRatio{false, modParamOpEqual};
    modParam<double> treatmentRatio{1.0, modParamOpEqual};
    modParam<bool> flattened{true, modParamOpEqual};
};
