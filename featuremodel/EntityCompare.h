// Comparison of host entities by their geometry, and the sketch helpers of the feature readers.
#pragma once

struct IEdge;
struct IVertex;
struct IFeature;
struct ISketch;
struct ISketchPoint;
struct IMathUtility;
struct IMathPoint;

// Two edges by their curve parameters: the first eight values each strictly within the
// tolerance, the ninth and eleventh by the integer in their upper 32 bits. False when either
// edge is null.
bool IsSameEdgeCurve(IEdge* a, IEdge* b);
inline bool CompareEdgePair(IEdge* a, IEdge* b) { return IsSameEdgeCurve(a, b); }

// Two vertices at the same point (x, y and z each strictly within the tolerance). False when
// either is null.
bool IsSameVertex(IVertex* a, IVertex* b);
inline bool SameVertexPosition(IVertex* a, IVertex* b) { return IsSameVertex(a, b); }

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
