// The reader of edge flanges ("EdgeFlange"): a flange bent off an edge of the sheet, how far it
// runs and up to what, an offset from its edge, the relief it cuts and its own bend allowance.
// Compared parameter by parameter and by the edge it is bent off and the entities its extents
// run to; written back on request.
#pragma once

#include "featuremodel/modCvSheetMetalReader.h"

class modCvEdgeFlange : public modCvSheetMetalReader<IEdgeFlangeFeatureData, modCvEdgeFlange> {
public:
    // Fetches the owner's edge-flange definition and reads it.
    explicit modCvEdgeFlange(modFeature* owner);

    bool ReadDefinition() override;
    // The flange's length and the direction of its end go back only under access to the
    // definition's references; the rest is written in any case.
    bool WriteDefinition() override;
    double CompareParams(modFeature* other, qmCompareInfoList* list) override;
    double CompareReferences(modFeature* other, qmCompareInfoList* list) override;

    modParam<bool> flag1{false, modParamOpEqual};             // the sheet's bend radius
    modParam<bool> firstExtentFlag{false, modParamOpEqual};   // the end from the other side
    modParam<bool> flag2{false, modParamOpEqual};             // bent to the other side
    modParam<bool> secondExtentSwitch{false, modParamOpEqual};  // an offset from the edge
    modParam<bool> secondExtentFlag{false, modParamOpEqual};
    modParam<bool> ratioFlag{false, modParamOpEqual};
    // On: the flange's own relief (the definition's default-relief flag negated).
    modParam<bool> groupFlag{false, modParamOpEqual};
    modParam<double> length1{0.0, modParamOpEqual};           // the own bend radius
    modParam<double> firstExtentLength{0.0, modParamOpEqual};  // the flange's length
    modParam<double> length2{0.0, modParamOpEqual};           // the gap
    modParam<double> angle{0.0, modParamOpEqual};             // the flange's angle off the sheet
    modParam<double> secondExtentLength{0.0, modParamOpEqual};
    modParam<double> ratio{0.0, modParamOpEqual};
    modParam<double> groupLength1{0.0, modParamOpEqual};      // the relief width
    modParam<double> groupLength2{0.0, modParamOpEqual};      // the relief depth
    modParam<long> firstExtentKind{1, modParamOpEqual};
    modParam<long> firstExtentOption{1, modParamOpEqual};     // the length from the outer or inner sharp
    modParam<long> kind1{1, modParamOpEqual};                 // the position
    modParam<long> secondExtentKind{1, modParamOpEqual};
    modParam<long> groupKind{1, modParamOpEqual};             // the relief type
    modParam<long> groupOption{1, modParamOpEqual};           // a tear relief's option
};
