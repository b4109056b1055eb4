// The reader of sweeps (bosses and cuts, thin or not): the twist type and angle, the end
// tangencies, the thin wall, the options and the values derived from the path and guides,
// written back on request, copied from another sweep and compared by value and by the profile
// sketch, path, guides, direction references and bodies worked on. The thin wall and the
// multi-body step are shared with the loft reader.
#pragma once

#include "featuremodel/FeatureCompareHelpers.h"
#include "featuremodel/modCvFeature.h"

struct ISweepFeatureData;

// The thin wall of a sweep or loft. The host's wall type 1 (one side, reversed) is kept as
// type 0 with `reversed` on; type 3 uses both thicknesses, the others the first only.
struct modThinWall {
    // Reads the type and the thicknesses (first with side 1, the second only for type 3).
    template <class D>
    void Read(D* d)
    {
        short host = -1;
        d->GetThinWallType(&host);
        reversed.value = host == 1;
        type.value = host == 1 ? short(0) : host;
        double t = 0.0;
        d->GetWallThickness(VARIANT_TRUE, &t);
        first.value = t;
        double t2 = 0.0;
        if (type.value == 3)
            d->GetWallThickness(VARIANT_FALSE, &t2);
        second.value = t2;
    }
    template <class D>
    void Write(D* d) const
    {
        if (type.value != 0) {
            d->SetThinWallType(type.value);
            d->SetWallThickness(VARIANT_TRUE, first.value);
            if (type.value == 3)
                d->SetWallThickness(VARIANT_FALSE, second.value);
        } else {
            d->SetThinWallType(short(reversed.value ? 1 : 0));
            d->SetWallThickness(VARIANT_TRUE, first.value);
        }
    }
    void Copy(const modThinWall& from);
    // The whole wall: both thicknesses for type 3, else the first.
    double Total() const { return first.value + (type.value == 3 ? second.value : 0.0); }
    // The wall types (typeId), the reversal when both types are 0 (856), the wall sums (sumId,
    // length).
    void Compare(const modThinWall& other, int typeId, int sumId, qmCompareInfoList* list, double* total,
                 double* equal) const;

    modParam<short> type{0};
    modParam<double> first{0.0};
    modParam<double> second{0.0};
    modParam<bool> reversed{false};
};

// The bodies a sweep or loft works on, compared only between parts of more than one solid body
// and when neither feature flag is on and the two results are both merged with their scope on,
// or both unmerged: the scope's flag (778) and, when both are on, its count (779).
// Whether both features' parts have more than one solid body.
bool SweepLoftPartsHaveBodies(modFeature* a, modFeature* b);

template <class D>
void CompareSweepLoftScope(modFeature* a, modFeature* b, D* da, D* db, bool flagsOff, bool mergedScoped,
                           bool unmerged, qmCompareInfoList* list, double* total, double* equal)
{
    if (!flagsOff || !(mergedScoped || unmerged) || !SweepLoftPartsHaveBodies(a, b))
        return;
    VARIANT_BOOL fa = 0;
    VARIANT_BOOL fb = 0;
    long ca = 0;
    long cb = 0;
    da->GetAutoSelect(&fa);
    da->GetScopeBodyCount(&ca);
    db->GetAutoSelect(&fb);
    db->GetScopeBodyCount(&cb);
    CompareFlagWithCount(fa != 0, fb != 0, ca, cb, list, total, equal);
}

class modCvSweep : public modCvDefinitionReader<ISweepFeatureData> {
public:
    // Fetches the owner's sweep definition and reads it when the definition is complete.
    explicit modCvSweep(modFeature* owner);
    ~modCvSweep() override;

    bool ReadDefinition() override;
    bool WriteDefinition() override;
    double CompareParams(modFeature* other, qmCompareInfoList* list) override;
    double CompareReferences(modFeature* other, qmCompareInfoList* list) override;
    void CopyValues(modFeature* other) override;

    // Copies of the frozen flag and of the definition's boss answer.
    modParam<bool> GetHostFlagParam() const { return featureFlag; }
    modParam<bool> GetBossFlagParam() const { return boss; }

    // The profile sketch (one reference).
    modParam<ISketch*> sketch{nullptr};
    // The guide curves.
    modParam<short> entityCount{0};
    // The twist type (0-3, 8, 9).
    modParam<short> typeA{0};
    // Tangency kept (A); advanced smoothing (B, read when derivedB is on).
    modParam<bool> valueA{false};
    modParam<bool> valueB{false};
    modParam<short> endType1{0};
    modParam<short> endType2{0};
    modParam<bool> thin{false};
    modThinWall wall;
    // The definition's boss answer (a cut answers false); read whenever there is a definition.
    modParam<bool> boss{true};
    // The result merges (C); the feature is frozen.
    modParam<bool> valueC{true};
    modParam<bool> featureFlag{true};
    // The scope (D); tangent propagation (E, read when derivedE is on).
    modParam<bool> valueD{false};
    modParam<bool> valueE{false};
    // The path's selection type.
    modParam<long> selection{0};
    modParam<bool> derivedE{false};
    modParam<bool> derivedB{false};
    // Smooth faces merged (F, with guides).
    modParam<bool> valueF{false};
    // The path alignment (C table: 0, 2, 3).
    modParam<long> referenceTypeC{0};
    // The twist angle of types 8 and 9.
    modParam<double> angle{0.0};

private:
    void SetSketch(ISketch* s);
    void CompareMainReference(modCvSweep* other, qmCompareInfoList* list, double* total, double* equal);
    void CompareIndexedEntities(modCvSweep* other, qmCompareInfoList* list, double* total, double* equal);
    void CompareOptionReference(modCvSweep* other, qmCompareInfoList* list, double* total, double* equal, int which);
};

// Two arrays of reference entities index by index over the shorter (name "%s [%d]" with the
// text of nameId): selection types first, then by type and by sketch placement; `skipType` (when
// not 0) leaves out pairs of that type on both sides.
void CompareIndexedEntityArrays(IUnknown** a, IUnknown** b, int na, int nb, int nameId, int skipType,
                                qmCompareInfoList* list, double* total, double* equal);
