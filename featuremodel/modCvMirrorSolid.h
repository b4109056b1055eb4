// The reader of mirror solids: the bodies mirrored, the two on/off choices (merge the solids,
// knit the surfaces) and the entity mirrored about. It writes nothing back and copies nothing;
// it compares the choices, the mirrored bodies and the mirror entity.
#pragma once

#include "featuremodel/modCvFeature.h"

struct IMirrorSolidFeatureData;

class modCvMirrorSolid : public modCvDefinitionReader<IMirrorSolidFeatureData> {
public:
    // Fetches the owner's mirror solid definition and reads the body count and the choices.
    explicit modCvMirrorSolid(modFeature* owner);
    ~modCvMirrorSolid() override;

    bool ReadDefinition() override;
    // Nothing is written: always true, without asking the host.
    bool WriteDefinition() override { return true; }
    double CompareParams(modFeature* other, qmCompareInfoList* list) override;
    double CompareReferences(modFeature* other, qmCompareInfoList* list) override;
    void CopyValues(modFeature*) override {}

    // Filled only while a geometry comparison runs.
    modParam<QMFpArray<IBody2*>> bodies{QMFpArray<IBody2*>(), modParamOpEqual};
    modParam<long> bodyCount{0};
    modParam<bool> mergeSolids{false};
    modParam<bool> knitSurfaces{false};

private:
    void ReadMirroredBodies();
    void ReleaseBodies();
};
