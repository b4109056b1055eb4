// The reader of mirror patterns: the seed features and faces, the geometry-only choice and what
// the seeds are mirrored about (a face or a plane), written back on request, copied from another
// mirror pattern, and compared by its parameters, its seed faces and its mirror entity.
#pragma once

#include "featuremodel/modCvFeature.h"
#include "featuremodel/modPatternSeeds.h"

struct IMirrorPatternFeatureData;

class modCvMirrorPattern : public modCvDefinitionReader<IMirrorPatternFeatureData> {
public:
    // Fetches the owner's mirror pattern definition and reads it.
    explicit modCvMirrorPattern(modFeature* owner);

    bool ReadDefinition() override;
    bool WriteDefinition() override;
    double CompareParams(modFeature* other, qmCompareInfoList* list) override;
    double CompareReferences(modFeature* other, qmCompareInfoList* list) override;
    void CopyValues(modFeature* other) override;

    // Seed features and faces only: a mirror pattern has no body seeds and no seed count.
    modPatternSeeds seeds;
    // The instance copies the seed's geometry only.
    modParam<bool> geometryPattern{false};
    // The text of what the seeds are mirrored about: a face (197) or a plane (198).
    modParam<CString> mirrorEntityText{CString()};

private:
    double CompareMirrorEntity(modCvMirrorPattern* other, qmCompareInfoList* list);
};
