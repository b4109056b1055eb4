// The reader of drafts: the host's draft definition (type, angle, direction, propagation, step
// kind, parting flag) as typed parameters, written back on request, compared parameter by
// parameter and by the neutral plane and faces to draft or the parting line and its edges, and
// copied from another draft. A draft's own faces depend on its type.
#pragma once

#include "featuremodel/modCvFeature.h"

struct IDraftFeatureData;

class modCvDraft : public modCvDefinitionReader<IDraftFeatureData> {
public:
    // Fetches the owner's draft definition and reads it.
    explicit modCvDraft(modFeature* owner);

    bool ReadDefinition() override;
    bool WriteDefinition() override;
    double CompareParams(modFeature* other, qmCompareInfoList* list) override;
    double CompareReferences(modFeature* other, qmCompareInfoList* list) override;
    void CopyValues(modFeature* other) override;
    // Parting-line and step drafts: the faces the host lists for the feature; neutral-plane
    // drafts: the faces their definition drafts.
    bool GetOwnFaces(int* count, IFace2*** faces) override;

    // 0 neutral plane, 1 parting line, 3 step.
    modParam<int> draftType{0};
    // The host's raw 16-bit values.
    modParam<short> stepKind{0};
    modParam<bool> reversed{false};
    modParam<double> angle{0.0};
    modParam<short> propagation{0};
    modParam<bool> partingFlag{true};

private:
    void CompareNeutralPlanes(modCvDraft* o, qmCompareInfoList* list, double* t, double* e);
    void ComparePartingLines(modCvDraft* o, qmCompareInfoList* list, double* t, double* e);
};
