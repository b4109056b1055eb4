// The reader of fillets: the host's fillet definition as typed parameters (what is read depends
// on the fillet type: constant radius with its own radius per item, face fillet, full round),
// written back on request, compared parameter by parameter and by what the fillets were applied
// to, and copied from another fillet.
#pragma once

#include "featuremodel/modCvFeature.h"

struct IFilletFeatureData;
struct IFilletFeatureData2;

class modCvFillet : public modCvDefinitionReader<IFilletFeatureData> {
public:
    // Fetches the owner's fillet definition and reads it.
    explicit modCvFillet(modFeature* owner);

    bool ReadDefinition() override;
    bool WriteDefinition() override;
    double CompareParams(modFeature* other, qmCompareInfoList* list) override;
    double CompareReferences(modFeature* other, qmCompareInfoList* list) override;
    void CopyValues(modFeature* other) override;

    // Two lists of per-item radii position by position over the shorter list; every radius
    // without a partner, in either list, counts as compared and unequal. False (nothing
    // counted) unless a's operator is 3.
    static bool CompareRadiusLists(const modParam<QMFpArray<double>>& a, const modParam<QMFpArray<double>>& b,
                                   qmCompareInfoList* list, double* total, double* equal, int* kind);

    // 0 constant radius, 1 variable, 2 face fillet, 3 full round.
    modParam<int> filletType{0};
    // Items with a radius of their own (type 0 with multiple radii).
    modParam<int> itemCount{0};
    // The overflow type of a type-0 fillet.
    modParam<int> overflowType{-1};
    modParam<double> radius{0.0};
    modParam<QMFpArray<double>> itemRadii{QMFpArray<double>()};
    modParam<bool> multipleRadius{false};
    modParam<bool> propagate{false};
    modParam<bool> roundCorners{false};
    modParam<bool> keepFeatures{false};
    modParam<bool> curvatureContinuous{false};
    modParam<bool> constantWidth{false};
    // The hold lines of a face fillet.
    modParam<long> holdLineCount{0};

private:
    // The definition's extension interface (one reference), or null.
    IFilletFeatureData2* Extension() const;
};
