// The reader of base flanges ("SMBaseFlange"): the sheet made from a profile sketch, its bend
// radius, thickness and side, and, for an open profile, how far it runs in one or two
// directions and up to what. Compared parameter by parameter and by the entities its end
// conditions run to; written back on request.
#pragma once

#include "featuremodel/modCvSheetMetalReader.h"

class modCvBaseFlange : public modCvSheetMetalReader<IBaseFlangeFeatureData, modCvBaseFlange> {
public:
    // Fetches the owner's base-flange definition and reads it.
    explicit modCvBaseFlange(modFeature* owner);

    bool ReadDefinition() override;
    bool WriteDefinition() override;
    double CompareParams(modFeature* other, qmCompareInfoList* list) override;
    double CompareReferences(modFeature* other, qmCompareInfoList* list) override;

    // One open chain and no closed profile: the profile bends, and runs in its directions.
    bool IsOpenProfile() const { return profileCount1.value == 1 && profileCount2.value == 0; }
    // Copies of the first and the second direction's end type, with their operator codes.
    modParam<long> GetFirstEndTypeParam() const { return extentKind1; }
    modParam<long> GetSecondEndTypeParam() const { return extentKind2; }

    modParam<double> length1{0.0, modParamOpEqual};  // the bend radius
    modParam<double> length2{0.0, modParamOpEqual};  // the thickness
    modParam<bool> baseFlag{false, modParamOpEqual};  // the thickness on the other side
    modParam<long> extentKind1{1, modParamOpEqual};
    modParam<bool> direction1Flag{false, modParamOpEqual};
    modParam<double> extentLength1{0.0, modParamOpEqual};
    modParam<bool> kind4Flag1{false, modParamOpEqual};
    modParam<long> extentKind2{1, modParamOpEqual};
    modParam<double> extentLength2{0.0, modParamOpEqual};
    modParam<bool> kind4Flag2{false, modParamOpEqual};
    modParam<long> directionCount{1, modParamOpEqual};
    // The profile sketch's open chains and closed profiles.
    modParam<long> profileCount1{0, modParamOpEqual};
    modParam<long> profileCount2{0, modParamOpEqual};

private:
    // The message numbers of one direction's end references.
    struct DirectionIds;
    void CompareDirection(modCvBaseFlange* o, bool first, qmCompareInfoList* list, double* total, double* equal);
};
