// Small comparisons several feature readers share (lists of reals, edges, vertex and
// sketch-point positions, a flag with a count, end-condition texts), and the face-set test the
// readers' face comparisons rest on. Counting and records as in CompareParam.h.
#pragma once

#include "featuremodel/qmCompareInfo.h"

struct IDispatch;
struct IEdge;
struct IFace2;
struct IVertex;
struct IBody2;

// Two lists of reals element by element (each element's own operator decides). Lists of
// different lengths with a list given count the extra elements as compared and unequal and
// record the two lengths; without a list only the common leading elements count. The lists are
// taken by value: the caller's lists are not changed.
void CompareParamValues(const CString& name, QMFpArray<modParam<double>*> a, QMFpArray<modParam<double>*> b,
                        qmCompareInfoList* list, double* total, double* equal, const CString& qualifier,
                        int* kind);
void CompareParam(int nameId, QMFpArray<modParam<double>*> a, QMFpArray<modParam<double>*> b,
                  qmCompareInfoList* list, double* total, double* equal, int* kind);

// Two entities asked for their edges: the edges' curves agree. False without an edge on either
// side (no record then).
bool CompareEdges(IUnknown* a, IUnknown* b, qmCompareInfoList* list);
// Two edge lists pair by pair over the shorter length; true when every pair agreed.
bool CompareEdgeLists(IEdge** a, IEdge** b, int na, int nb, qmCompareInfoList* list);
// Two arrays of entities asked for their edges; false when either is empty.
bool CompareEdgeArrays(IUnknown** a, IUnknown** b, int na, int nb, qmCompareInfoList* list);

// Two vertices by their points (display kind 9); nothing when either is null.
void CompareVertexPositions(IVertex* a, IVertex* b, int nameId, qmCompareInfoList* list, double* total,
                            double* equal);
// Two sketch points by their model positions; nothing when either is not a sketch point or the
// host's maths object cannot be had.
void CompareSketchPointPositions(IUnknown* a, IUnknown* b, int nameId, qmCompareInfoList* list, double* total,
                                 double* equal);
// A flag and, when it is on on both sides, the count that goes with it.
void CompareFlagWithCount(bool flagA, bool flagB, long countA, long countB, qmCompareInfoList* list,
                          double* total, double* equal);

// The text of an end-condition value 0-7; empty for any other.
CString GetEndConditionText(int value);

