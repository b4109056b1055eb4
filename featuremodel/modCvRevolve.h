// The reader of revolutions (Revolution, RevolutionThin, RevCut, RevCutThin): the host's revolve
// definition as typed parameters, written back on request, compared parameter by parameter and
// by its axis and scope, and copied from another revolution. Angles stay in radians, lengths in
// the host's units.
#pragma once

#include "featuremodel/modCvFeature.h"

struct IRevolveFeatureData2;

class modCvRevolve : public modCvDefinitionReader<IRevolveFeatureData2> {
public:
    // Fetches the owner's revolve definition and reads it.
    explicit modCvRevolve(modFeature* owner);
    ~modCvRevolve() override;

    bool ReadDefinition() override;
    bool WriteDefinition() override;
    double CompareParams(modFeature* other, qmCompareInfoList* list) override;
    double CompareReferences(modFeature* other, qmCompareInfoList* list) override;
    void CopyValues(modFeature* other) override;

    // 0 one direction, 1 mid plane, 2 two directions.
    modParam<int> revolveType{0, modParamOpEqual};
    modParam<bool> boss{true, modParamOpEqual};
    // Whether the host feature lies above the freeze bar; not compared.
    modParam<bool> featureFlag{false, modParamOpEqual};
    modParam<bool> thin{false, modParamOpEqual};
    modParam<bool> reversed{false, modParamOpEqual};
    modParam<bool> merge{false, modParamOpEqual};
    modParam<bool> spare{false, modParamOpEqual};
    modParam<double> angle[2] = {{0.0, modParamOpEqual}, {0.0, modParamOpEqual}};
    modParam<int> thinType{0, modParamOpEqual};
    modParam<double> wallThickness[2] = {{0.0, modParamOpEqual}, {0.0, modParamOpEqual}};
    // Held with one reference while the reader has it.
    modParam<ISketch*> profileSketch;

private:
    void CompareAxis(modCvRevolve* other, qmCompareInfoList* list, double* total, double* equal);
    void CompareScope(modFeature* other, modCvRevolve* o, qmCompareInfoList* list, double* total, double* equal);
};
