// The reader of jogs ("Jog"): two opposite bends along the line of a sketch, how far the part
// beyond the line moves and which way, and the jog's own bend allowance. Compared parameter by
// parameter, by the face the jog lies on, the entity its end condition runs to and the side of
// the line that stays in place; written back on request.
#pragma once

#include "featuremodel/modCvSheetMetalReader.h"

struct IMathVector;

class modCvJog : public modCvSheetMetalReader<IJogFeatureData, modCvJog> {
public:
    // Fetches the owner's jog definition and reads it.
    explicit modCvJog(modFeature* owner);

    bool ReadDefinition() override;
    bool WriteDefinition() override;
    double CompareParams(modFeature* other, qmCompareInfoList* list) override;
    double CompareReferences(modFeature* other, qmCompareInfoList* list) override;

    // The unit normal of the plane through the jog's line and its jog point, turned by the side
    // the point lies on: a new vector the caller releases. Null when the jog has no profile
    // sketch or line, the host gives no jog point or the maths object cannot be had.
    IMathVector* JogSide();

    modParam<bool> flag1{false, modParamOpEqual};        // the sheet's bend radius
    modParam<long> extentKind{1, modParamOpEqual};       // the end condition
    modParam<bool> flag2{false, modParamOpEqual};        // moved against the sketch's normal
    modParam<double> length1{0.0, modParamOpEqual};      // the own bend radius
    modParam<double> extentLength{0.0, modParamOpEqual};  // the offset
    modParam<long> kind2{1, modParamOpEqual};            // how the offset is measured
    modParam<bool> flag3{false, modParamOpEqual};        // fixed projected length
    modParam<long> kind3{1, modParamOpEqual};            // the position
    modParam<double> angle{0.0, modParamOpEqual};
    modParam<bool> kind4Flag{false, modParamOpEqual};    // the offset the other way
};
