// Comparison of host entities by their geometry, and the sketch helpers of the feature readers.
#pragma once

#include "framework/QMFpArray.h"

struct IBody2;
struct IEdge;
struct IFace;
struct IFace2;
struct IVertex;
struct IFeature;
struct ISketch;
struct ISketchPoint;
struct IMathUtility;
struct IMathPoint;
struct IMathTransform;
struct IMathVector;

// Two edges by their curve parameters: the first eight values each strictly within the
// tolerance, the ninth and eleventh by the integer in their upper 32 bits. False when either
// edge is null.
bool IsSameEdgeCurve(IEdge* a, IEdge* b);
inline bool CompareEdgePair(IEdge* a, IEdge* b) { return IsSameEdgeCurve(a, b); }

// Two vertices at the same point (x, y and z each strictly within the tolerance). False when
// either is null.
bool IsSameVertex(IVertex* a, IVertex* b);
inline bool SameVertexPosition(IVertex* a, IVertex* b) { return IsSameVertex(a, b); }

// Two face sets by the body comparison (tolerances 1e-6 and 1e-9, which stay in force): false
// when the counts differ, true when either array is null or the sets are empty. One face against
// one: true when the comparison pairs the two, as identical or changed faces. More faces: true
// when no face of either set is left without a partner. False when a face cannot be compared
// (null, or no face of the host).
bool IsSameFaceSet(int count1, IFace** faces1, int count2, IFace** faces2);
// The same for arrays of the host's second face interface (the readers' face copies).
bool IsSameFaceSet(int count1, IFace2** faces1, int count2, IFace2** faces2);
bool IsSameFace(IFace* a, IFace* b);
// False when the lists hold different numbers of faces; true when neither has a buffer.
bool IsSameFaceList(QMFpArray<IFace*>& a, QMFpArray<IFace*>& b);
// The faces of both bodies as two lists.
bool IsSameBody(IBody2* a, IBody2* b);
// One face against one: identical or a changed pair.
bool CompareFacePair(IFace* face1, IFace* face2);
// Same count, and both empty or no face of either list without a partner.
bool CompareFaceSets(QMFpArray<IFace*>& a, QMFpArray<IFace*>& b);
// False when the counts differ; otherwise the faces of all bodies of each list compared as sets.
bool CompareBodySets(QMFpArray<IBody2*>& a, QMFpArray<IBody2*>& b);

// The sketch of the feature's first profile sub-feature ("ProfileFeature" or
// "3DProfileFeature"), with a reference for the caller; null when there is none or it gives no
// sketch.
ISketch* GetFeatureProfileSketch(IFeature* feature);
inline ISketch* FindProfileSketch(IFeature* feature) { return GetFeatureProfileSketch(feature); }

// The model position of a sketch point: its sketch coordinates as a maths point moved by its
// sketch's transform. Nothing when the point or the maths factory is null (or a step fails).
void GetSketchPointModelPosition(ISketchPoint* point, IMathUtility* math, double out[3]);

// The point moved by the inverse of the sketch's transform: a new maths point the caller owns;
// null when an argument is null or the sketch gives no transform.
IMathPoint* TransformBySketchInverse(ISketch* sketch, IMathPoint* point, IMathUtility* math);

// The sketch's transform made by the maths object (its inverse when asked): a new transform
// the caller owns; null when an argument is null or the sketch gives no transform.
IMathTransform* GetSketchTransform(ISketch* sketch, IMathUtility* math, bool inverse);
// The point moved by the sketch's transform: a new maths point the caller owns; null when an
// argument is null or a step fails.
IMathPoint* TransformPointBySketch(ISketch* sketch, IMathPoint* point, IMathUtility* math);
// The vector from (x1, y1, z1) to (x2, y2, z2): a new maths vector the caller owns, or null.
IMathVector* MakeVectorBetween(double x1, double y1, double z1, double x2, double y2, double z2, IMathUtility* math);
// Swaps the two points when the first lies above the second (y), or level with it and to its
// right (x).
void OrderPointPair(double& x1, double& y1, double& z1, double& x2, double& y2, double& z2);
