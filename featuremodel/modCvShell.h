// The reader of shells: the thickness, whether the wall grows outward, the faces removed and the
// faces that carry a thickness of their own with those thicknesses, written back on request,
// copied from another shell and compared by its values and by its face sets.
#pragma once

#include "featuremodel/modCvFeature.h"

struct IShellFeatureData;

class modCvShell : public modCvDefinitionReader<IShellFeatureData> {
public:
    // Fetches the owner's shell definition and reads it; the own-thickness switch is not
    // compared until a comparison sets its operator.
    explicit modCvShell(modFeature* owner);
    ~modCvShell() override;

    bool ReadDefinition() override;
    // The thickness and the option, then the own thicknesses when there is one per face; true
    // only when the host takes the definition and the feature's status is 0 afterwards.
    bool WriteDefinition() override;
    double CompareParams(modFeature* other, qmCompareInfoList* list) override;
    // The faces removed and the own-thickness faces with their thicknesses.
    double CompareReferences(modFeature* other, qmCompareInfoList* list) override;
    void CopyValues(modFeature* other) override;

    modParam<double> thickness{0.0};
    // On: the wall grows outward.
    modParam<bool> option{false};
    modParam<long> faceCount{0};
    modParam<long> ownFaceCount{0};
    // The own thicknesses in the host's index order (owned).
    QMFpArray<modParam<double>*> ownThicknesses;
    // Held only during CompareReferences.
    modParam<QMFpArray<IFace*>> shellFaces{QMFpArray<IFace*>(), modParamOpEqual};
    modParam<QMFpArray<IFace*>> ownFaces{QMFpArray<IFace*>(), modParamOpEqual};
    // 1 when the shell has own thicknesses; compared first, never recorded.
    modParam<int> hasOwn{0, modParamOpNone};

private:
    void ClearOwnThicknesses();
    void ReadShellFaces();
    void ReadThicknessFaces();
    void ReleaseFaces();
    void CompareFaceThicknesses(double* total, double* equal, modCvShell* other, qmCompareInfoList* list);
};
