// The readers of sketched bends ("SM3dBend": a bend along a sketch line on a flat of the sheet)
// and lofted bends ("LoftedBend": a sheet lofted between two open profiles). Both read, compare
// and write back their definitions.
#pragma once

#include "featuremodel/modCvSheetMetalReader.h"

class modCvSketchedBend : public modCvSheetMetalReader<ISketchedBendFeatureData, modCvSketchedBend> {
public:
    explicit modCvSketchedBend(modFeature* owner);

    bool ReadDefinition() override;
    bool WriteDefinition() override;
    double CompareParams(modFeature* other, qmCompareInfoList* list) override;
    // The fixed face and its point, then the two sketches.
    double CompareReferences(modFeature* other, qmCompareInfoList* list) override;

    // The bend position: 1 centre line, 2 material inside, 3 material outside, 4 bend outside.
    modParam<long> position{4, modParamOpEqual};
    modParam<bool> reversed{false, modParamOpEqual};
    modParam<double> angle{0.0, modParamOpEqual};
    modParam<bool> defaultRadius{true, modParamOpEqual};
    // The bend's own radius; it counts only while the default radius is off.
    modParam<double> radius{0.0, modParamOpEqual};
};

class modCvLoftedBend : public modCvDefinitionReader<ILoftedBendFeatureData> {
public:
    explicit modCvLoftedBend(modFeature* owner);

    bool ReadDefinition() override;
    bool WriteDefinition() override;
    double CompareParams(modFeature* other, qmCompareInfoList* list) override;
    // The reference sketches position by position, when both bends have as many.
    double CompareReferences(modFeature* other, qmCompareInfoList* list) override;
    void CopyValues(modFeature*) override {}

    modParam<bool> reverseThickness{true, modParamOpEqual};
    modParam<double> thickness{0.0, modParamOpEqual};
    // Faceted bends: 0 by a number of bends, 1 by a chord tolerance.
    modParam<long> facetType{0, modParamOpEqual};
    modParam<double> bendCount{0.0, modParamOpEqual};
    // The chord tolerance as the document shows it: the number of its text in the document's
    // length unit and precision.
    modParam<double> shownTolerance{0.0, modParamOpEqual};
    modParam<bool> faceted{false, modParamOpEqual};

private:
    // The tolerance as the definition gave it, and the number shown for it then: a write puts
    // the definition's own value back unless the shown number was changed since.
    double m_readTolerance = 0.0;
    double m_readShown = 0.0;
    bool m_toleranceRead = false;
};
