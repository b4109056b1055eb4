// The reader of hole-wizard holes: the hole type, end condition, texts and choices of the host's
// hole-wizard definition, and the hole's lengths and angles as one positional list whose meaning
// the hole type gives (HoleWizardTables.h). Written back on request, compared name by name with
// holes of the same or another type, compared by their placement sketches, and copied from
// another hole.
#pragma once

#include "featuremodel/modCvFeature.h"

struct IFace;
struct IWizardHoleFeatureData;
struct IWizardHoleFeatureData2;

class modCvWzdHole : public modCvDefinitionReader<IWizardHoleFeatureData> {
public:
    // The most dimensions a hole type has, with room to spare; the list never changes size.
    static constexpr int kDimensionCount = 15;

    // Makes the dimension list, then fetches the owner's hole-wizard definition and reads it.
    explicit modCvWzdHole(modFeature* owner);
    ~modCvWzdHole() override;

    bool ReadDefinition() override;
    bool WriteDefinition() override;
    double CompareParams(modFeature* other, qmCompareInfoList* list) override;
    double CompareSubType(modFeature* other, qmCompareInfoList* list) override;
    double GetSubTypeScore(modFeature* other) override;
    // The placement sketches: their counts, then the sketches themselves when the counts agree.
    double CompareReferences(modFeature* other, qmCompareInfoList* list) override;
    void CopyValues(modFeature* other) override;
    double GetParamScore(modFeature* other) override;
    // The score against a tapped hole of type 1 or 6 (minor and major diameters): a diameter of
    // this hole may stand for either.
    double GetParamScoreWithThreadHole(modFeature* other);

    // The category of the current hole type (GetHoleCategoryOfType).
    int GetHoleCategory() const;
    // The dimension at a position of the list; null outside it.
    modParam<double>* Dimension(int index) const;
    // The dimension of the named dimension (or one equivalent to it) of this hole's type; null
    // when the type has none.
    modParam<double>* GetParamByName(const CString& name) const;
    // Copies value and operator into the named dimension of this hole's type; nothing when the
    // type has none.
    void SetParamByName(const CString& name, const modParam<double>& value);
    // The name of a hole type's main diameter: "Diameter", "Minor Diameter", "Hole Dia.", "Tap
    // Drill Dia.", "Thru Tap Drill Dia." or "Thru Hole Dia."; empty outside 0-55.
    static CString GetDiameterParamName(int type);
    // The value of this hole's main diameter; -1 when its type has none.
    double GetMainDiameter() const;

    modParam<int> holeType{0};
    modParam<int> endCondition{0};
    // Read for the types that are not of category 0, written for every type outside 0-9.
    modParam<CString> holeText[3] = {{CString()}, {CString()}, {CString()}};
    modParam<long> countersinkChoice{0};
    modParam<long> tapChoice{0};
    // Position i holds the dimension of the i-th name of the hole type's entry.
    QMFpArray<modParam<double>*> dimensions;
    modParam<IFace*> face{nullptr};
    modParam<IVertex*> vertex{nullptr};

private:
    // The definition's extension interface (one reference), or null.
    IWizardHoleFeatureData2* Extension() const;
};
