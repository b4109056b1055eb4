// The reader of lofts (bosses and cuts, thin or not): the options, the thin wall, each end's
// constraint with its values, the sections and guide curves with their tangency types and kinds,
// written back on request (the closing option only after a closedness check), copied from
// another loft and compared by value and by sections, guides, end and valued references and the
// bodies worked on.
#pragma once

#include "featuremodel/modCvSweep.h"

struct ILoftFeatureData;

class modCvLoft : public modCvDefinitionReader<ILoftFeatureData> {
public:
    // Fetches the owner's loft definition and reads it.
    explicit modCvLoft(modFeature* owner);

    bool ReadDefinition() override;
    bool WriteDefinition() override;
    double CompareParams(modFeature* other, qmCompareInfoList* list) override;
    double CompareReferences(modFeature* other, qmCompareInfoList* list) override;
    void CopyValues(modFeature* other) override;

    // Whether every guide curve is closed: an edge whose ends meet, a sketch of a closed
    // profile; true when the selections cannot be had.
    bool IndexedEntitiesClosed();

    // The definition's boss answer (a cut answers false).
    modParam<bool> boss{true};
    // The result merges (C).
    modParam<bool> valueC{true};
    modParam<bool> thin{false};
    // The feature is frozen.
    modParam<bool> featureFlag{false};
    // Tangency kept (A); the loft closes back to its first section; the scope (D).
    modParam<bool> valueA{false};
    modParam<bool> closing{false};
    modParam<bool> valueD{false};
    modThinWall wall;
    // Each end: its constraint (0-4), whether the value applies to all edges, the tangent length.
    modParam<short> endType1{0};
    modParam<bool> endFlag1{true};
    modParam<double> endValue1{0.0};
    modParam<short> endType2{0};
    modParam<bool> endFlag2{true};
    modParam<double> endValue2{0.0};
    modParam<short> sectionCount{0};
    modParam<short> indexedCount{0};
    // The guides' tangency types and kinds (selection types).
    modParam<QMFpArray<int>> indexedTypes{QMFpArray<int>(), modParamOpEqual};
    modParam<QMFpArray<long>> indexedKinds{QMFpArray<long>(), modParamOpEqual};
    // The guides' influence (K).
    modParam<long> valueK{0};
    // Each end's tangency reversed, direction angle and angle reversed.
    modParam<bool> extraFlag1{false};
    modParam<bool> extraFlag2{false};
    modParam<double> angle1{0.0};
    modParam<double> angle2{0.0};
    modParam<bool> angleFlag1{false};
    modParam<bool> angleFlag2{false};

private:
    void CompareSectionEntities(modCvLoft* other, qmCompareInfoList* list, double* total, double* equal);
    void CompareIndexedEntities(modCvLoft* other, qmCompareInfoList* list, double* total, double* equal);
    void CompareEndReference(modCvLoft* other, qmCompareInfoList* list, double* total, double* equal, bool first);
    void CompareValuedReference(modCvLoft* other, qmCompareInfoList* list, double* total, double* equal);
};

// A reference by its display text, as end and curve references are compared: a typed entity by
// its type's text, a sketch segment by its kind and sketch ("Line@Sketch2"), "-" for none.
// Segments whose texts agree before the "@" are compared as segments (name nameId); other texts
// are compared as texts (textId, qualifierId); equal texts of two typed entities are then
// compared as entities (nameId).
void CompareTypedReference(IUnknown* a, IUnknown* b, int nameId, int textId, int qualifierId, qmCompareInfoList* list,
                           double* total, double* equal);
