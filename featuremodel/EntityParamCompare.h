// Comparison of parameters that refer into the model: entities by shape and position, sketches,
// placements and coordinate systems. Counting and records as for the plain parameters.
#pragma once

#include "featuremodel/qmCompareInfo.h"

struct IFace;
struct IModelDoc2;

// Edges and vertices by their geometry (a pair whose a has another operator than 3 counts as a
// difference); planes and axes by their values (only with operator 3). Records hold both
// values with kind 0.
int CompareParamValues(const CString& name, modParam<IEdge*> a, modParam<IEdge*> b, qmCompareInfoList* list,
                       double* total, double* equal, const CString& qualifier = CString(), int* kind = nullptr);
int CompareParamValues(const CString& name, modParam<IVertex*> a, modParam<IVertex*> b, qmCompareInfoList* list,
                       double* total, double* equal, const CString& qualifier = CString(), int* kind = nullptr);
// Faces by the body comparison of the two single faces (IsSameFace), counted as edges are.
int CompareParamValues(const CString& name, modParam<IFace*> a, modParam<IFace*> b, qmCompareInfoList* list,
                       double* total, double* equal, const CString& qualifier = CString(), int* kind = nullptr);
int CompareParamValues(const CString& name, modParam<IRefPlane*> a, modParam<IRefPlane*> b, qmCompareInfoList* list,
                       double* total, double* equal, const CString& qualifier = CString(), int* kind = nullptr);
int CompareParamValues(const CString& name, modParam<IRefAxis*> a, modParam<IRefAxis*> b, qmCompareInfoList* list,
                       double* total, double* equal, const CString& qualifier = CString(), int* kind = nullptr);

// Two sketches (only with operator 3): their kind flag, value groups, splines and segments. A
// null sketch on either side counts as equal.
int CompareParamValues(const CString& name, modParam<ISketch*> a, modParam<ISketch*> b, qmCompareInfoList* list,
                       double* total, double* equal, const CString& qualifier = CString(), int* kind = nullptr);
int CompareParam(int nameId, modParam<ISketch*> a, modParam<ISketch*> b, qmCompareInfoList* list, double* total,
                 double* equal, int qualifierId);

// Two transforms of 13 values (rotation 0..8, translation 9..11, scale 12) group by group.
bool CompareTransforms(const double a[13], const double b[13], const CString& name, qmCompareInfoList* list,
                       double* total, double* equal);

// Two coordinate-system features by their transforms in their documents: -1 (nothing counted)
// unless a's operator is 3; 1 when every comparison made agreed (also when none could be made).
int CompareCoordSystems(modParam<IUnknown*> a, modParam<IUnknown*> b, qmCompareInfoList* list, double* total,
                        double* equal, IModelDoc2* doc1, IModelDoc2* doc2);
