// The reader of extrusions (Extrusion, ExtruThin, Boss, BossThin, Cut, CutThin): the host's
// extrude definition as typed parameters, written back on request, compared parameter by
// parameter and reference by reference, and copied from another extrusion. Direction 1 is the
// host's forward direction, direction 2 the opposite one; lengths and angles stay in the host's
// units.
#pragma once

#include "featuremodel/modCvFeature.h"

struct IExtrudeFeatureData2;

class modCvExtrude : public modCvDefinitionReader<IExtrudeFeatureData2> {
public:
    // Flag indices.
    enum {
        kTwoDirections = 0,
        kReversed = 1,
        kBase = 2,
        kBoss = 3,
        kThin = 4,
        kSide = 5,
        kCapEnds = 6,
        kCorner = 7,
        kDraft1 = 8,
        kDraft2 = 9,
        kDraftOutward1 = 10,
        kDraftOutward2 = 11,
        kMerge = 13,
        kOffsetA1 = 14,
        kOffsetA2 = 15,
        kOffsetB1 = 16,
        kOffsetB2 = 17,
        kFlagCount = 18,
    };

    // Fetches the owner's extrude definition and reads it.
    explicit modCvExtrude(modFeature* owner);
    ~modCvExtrude() override;

    bool ReadDefinition() override;
    bool WriteDefinition() override;
    double CompareParams(modFeature* other, qmCompareInfoList* list) override;
    double CompareReferences(modFeature* other, qmCompareInfoList* list) override;
    void CopyValues(modFeature* other) override;

    modParam<bool> flags[kFlagCount];
    modParam<int> endCondition[2];
    modParam<double> depth[2];
    modParam<double> draftAngle[2];
    modParam<int> thinType;
    modParam<double> wallThickness[2];
    modParam<double> capThickness;
    modParam<double> cornerRadius;
    modParam<long> startCondition;
    modParam<double> startOffset;
    modParam<bool> startOffsetReversed;
    // Held with one reference while the reader has it.
    modParam<ISketch*> profileSketch;
    modParam<bool> profileCheck;
    void* reserved[4] = {nullptr, nullptr, nullptr, nullptr};

private:
    void CompareDirection(modCvExtrude* other, int d, qmCompareInfoList* list, double* t, double* e);
    void CompareStartReferences(modCvExtrude* other, qmCompareInfoList* list, double* total, double* equal);
    void CompareReferencePair(modCvExtrude* other, qmCompareInfoList* list, double* total, double* equal);
    void CompareEndReference(modCvExtrude* other, int d, qmCompareInfoList* list, double* total, double* equal);
    void CompareScope(modFeature* other, modCvExtrude* r, qmCompareInfoList* list, double* total, double* equal);
};
