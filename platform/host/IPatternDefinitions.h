// The definition interfaces of patterns and mirrors (IFeature::GetDefinition answers them
// besides IFeatureData). Positions as in IFeatureDefinitions.h: position 7 is the first own
// method. Direction arguments are host booleans: non-zero direction 1, 0 direction 2.
//
// Seeds: the features a pattern repeats (each answered as its IFeature), the faces its
// "SeedFaces" names (as IFace2) and, with "SeedBodies", the part's body (linear and circular
// patterns only; other patterns answer 0 faces and bodies). Arrays are filled up to the count
// given (one reference per element; elements past the seeds are set to null). Skipped instances are
// 0-based instance indices (instance 0 is the seed and cannot be skipped); linear and
// curve-driven patterns number the instance i along direction 1 and j along direction 2 as
// i * (instances along direction 2) + j.
#pragma once

#include "platform/com/ComBase.h"
#include "platform/com/Dispatch.h"

struct IModelDoc2;
struct IComponent2;
struct IBody2;

// A reference known by its name: a sketch's line as a circular pattern's axis (the sketch
// feature's name), a reference plane as a linear pattern's direction (the plane's name).
struct INamedEntity : IUnknown {
  HALVORY_IID("{83A33D3A-27C5-11CE-BFD4-00400513BB57}")
  virtual HRESULT GetName(BSTR* name) = 0;
};

// What every pattern and the mirror pattern share.
struct IPatternFeatureData : IDispatch {
  virtual HRESULT GetSeedFeatureCount(long* count) = 0;                                // 7
  virtual HRESULT GetSeedFaceCount(long* count) = 0;                                   // 8
  virtual HRESULT GetSeedBodyCount(long* count) = 0;                                   // 9
  virtual HRESULT GetSeedFeatures(long count, IUnknown** features) = 0;               // 10
  virtual HRESULT GetSeedFaces(long count, IUnknown** faces) = 0;                     // 11
  virtual HRESULT GetSeedBodies(long count, IBody2** bodies) = 0;                     // 12
  // Opens the references (entities) for reading; *granted -1. Closed by
  // ReleaseSelectionAccess; the document counts the open ones.
  virtual HRESULT AccessSelections(IModelDoc2* document, IComponent2* component,
                                   VARIANT_BOOL* granted) = 0;                         // 13
  virtual HRESULT ReleaseSelectionAccess() = 0;                                        // 14
  // The instances copy the seed's geometry only (no feature logic).
  virtual HRESULT GetGeometryPattern(VARIANT_BOOL* geometry) = 0;                      // 15
  virtual HRESULT SetGeometryPattern(VARIANT_BOOL geometry) = 0;                       // 16
};

// Circular patterns ("CirPattern"). Axis types: 0 an axis (the RefAxis feature), 1 an edge,
// 2 the first line of a sketch "Axis" names (an INamedEntity).
struct ICircularPatternFeatureData : IPatternFeatureData {
  HALVORY_IID("{DBBF39DE-7AB5-11D4-AEB6-00C04FA0AC51}")
  virtual HRESULT GetEqualSpacing(VARIANT_BOOL* equal) = 0;                            // 17
  virtual HRESULT SetEqualSpacing(VARIANT_BOOL equal) = 0;                             // 18
  virtual HRESULT GetReverseDirection(VARIANT_BOOL* reversed) = 0;                     // 19
  virtual HRESULT SetReverseDirection(VARIANT_BOOL reversed) = 0;                      // 20
  virtual HRESULT GetVarySketch(VARIANT_BOOL* vary) = 0;                               // 21
  virtual HRESULT SetVarySketch(VARIANT_BOOL vary) = 0;                                // 22
  virtual HRESULT GetAxisType(long* type) = 0;                                         // 23
  virtual HRESULT GetAxis(IUnknown** axis) = 0;                                        // 24
  virtual HRESULT GetTotalInstances(long* count) = 0;                                  // 25
  virtual HRESULT SetTotalInstances(long count) = 0;                                   // 26
  // The angle between instances, or with equal spacing the angle they share (radians).
  virtual HRESULT GetSpacing(double* angle) = 0;                                       // 27
  virtual HRESULT SetSpacing(double angle) = 0;                                        // 28
  virtual HRESULT GetSkippedItemCount(long* count) = 0;                                // 29
  virtual HRESULT GetSkippedItems(long count, int* items) = 0;                         // 30
  virtual HRESULT SetSkippedItems(long count, const int* items) = 0;                   // 31
};

// Linear patterns ("LPattern"). Direction types: 0 an axis (the RefAxis feature), 1 an edge,
// 2 the normal of a reference plane (an INamedEntity), 3 the first line of a sketch, from its
// start to its end (its ISketchSegment).
struct ILinearPatternFeatureData : IPatternFeatureData {
  HALVORY_IID("{F86D1E94-7DE8-11D4-AEB7-00C04FA0AC51}")
  virtual HRESULT GetVarySketch(VARIANT_BOOL* vary) = 0;                               // 17
  virtual HRESULT SetVarySketch(VARIANT_BOOL vary) = 0;                                // 18
  virtual HRESULT GetReverseDirection(VARIANT_BOOL direction1, VARIANT_BOOL* reversed) = 0;  // 19
  virtual HRESULT SetReverseDirection(VARIANT_BOOL direction1, VARIANT_BOOL reversed) = 0;   // 20
  virtual HRESULT GetTotalInstances(VARIANT_BOOL direction1, long* count) = 0;         // 21
  virtual HRESULT SetTotalInstances(VARIANT_BOOL direction1, long count) = 0;          // 22
  virtual HRESULT GetSpacing(VARIANT_BOOL direction1, double* spacing) = 0;            // 23
  virtual HRESULT SetSpacing(VARIANT_BOOL direction1, double spacing) = 0;             // 24
  virtual HRESULT GetDirectionType(VARIANT_BOOL direction1, long* type) = 0;           // 25
  virtual HRESULT GetDirection(VARIANT_BOOL direction1, IUnknown** entity) = 0;        // 26
  virtual HRESULT GetTwoDirections(VARIANT_BOOL* two) = 0;                             // 27
  virtual HRESULT SetTwoDirections(VARIANT_BOOL two) = 0;                              // 28
  // Direction 2 repeats the seed only, not the instances of direction 1.
  virtual HRESULT GetPatternSeedOnly(VARIANT_BOOL* seedOnly) = 0;                      // 29
  virtual HRESULT SetPatternSeedOnly(VARIANT_BOOL seedOnly) = 0;                       // 30
  virtual HRESULT GetSkippedItemCount(long* count) = 0;                                // 31
  virtual HRESULT GetSkippedItems(long count, int* items) = 0;                         // 32
  virtual HRESULT SetSkippedItems(long count, const int* items) = 0;                   // 33
};

// Sketch patterns ("SketchPattern"). Reference types: 0 an edge, 1 a sketch point, 2 a vertex.
struct ISketchPatternFeatureData : IPatternFeatureData {
  HALVORY_IID("{AE998464-8050-11D4-AEB7-00C04FA0AC51}")
  // The driving sketch (ISketch); S_FALSE and null when the sketch is gone.
  virtual HRESULT GetSketch(IUnknown** sketch) = 0;                                    // 17
  // The seed's centroid goes to each point (else the reference point).
  virtual HRESULT GetUseCentroid(VARIANT_BOOL* centroid) = 0;                          // 18
  virtual HRESULT SetUseCentroid(VARIANT_BOOL centroid) = 0;                           // 19
  virtual HRESULT GetReferenceType(long* type) = 0;                                    // 20
  virtual HRESULT GetReference(IUnknown** entity) = 0;                                 // 21
  // The point of the seed that goes to each sketch point (model x, y, z).
  virtual HRESULT GetReferencePoint(double* xyz) = 0;                                  // 22
};

// Table patterns ("TablePattern"): the reference point and the table's points (x, y, z per
// instance) in the coordinate system.
struct ITablePatternFeatureData : IPatternFeatureData {
  HALVORY_IID("{E5D1AF7C-7F5D-11D4-AEB7-00C04FA0AC51}")
  virtual HRESULT GetUseCentroid(VARIANT_BOOL* centroid) = 0;                          // 17
  virtual HRESULT SetUseCentroid(VARIANT_BOOL centroid) = 0;                           // 18
  virtual HRESULT GetReferenceType(long* type) = 0;                                    // 19
  virtual HRESULT GetReference(IUnknown** entity) = 0;                                 // 20
  virtual HRESULT GetReferencePoint(double* xyz) = 0;                                  // 21
  // The number of table values (3 per instance besides the seed) and the values.
  virtual HRESULT GetCoordinateCount(long* count) = 0;                                 // 22
  virtual HRESULT GetCoordinates(long count, double* values) = 0;                      // 23
  // The coordinate system (its CoordSys feature); S_FALSE and null for the model's own.
  virtual HRESULT GetCoordinateSystem(IUnknown** system) = 0;                          // 24
};

// Mirror patterns ("MirrorPattern"). Mirror plane types: 0 a face, 1 a plane (RefPlane).
struct IMirrorPatternFeatureData : IPatternFeatureData {
  HALVORY_IID("{414F4F1E-30EC-11D4-AEEB-00C04F683CBA}")
  virtual HRESULT GetMirrorPlaneType(long* type) = 0;                                  // 17
  virtual HRESULT GetMirrorPlane(IUnknown** entity) = 0;                               // 18
};

// Mirror solids ("MirrorSolid"): the part's body mirrored and fused with itself.
struct IMirrorSolidFeatureData : IDispatch {
  HALVORY_IID("{E9172718-836B-11D4-AEB7-00C04FA0AC51}")
  virtual HRESULT GetBodyCount(long* count) = 0;                                       // 7
  virtual HRESULT GetBodies(long count, IBody2** bodies) = 0;                          // 8
  virtual HRESULT GetMergeSolids(VARIANT_BOOL* merge) = 0;                             // 9
  virtual HRESULT SetMergeSolids(VARIANT_BOOL merge) = 0;                              // 10
  virtual HRESULT GetKnitSurfaces(VARIANT_BOOL* knit) = 0;                             // 11
  virtual HRESULT SetKnitSurfaces(VARIANT_BOOL knit) = 0;                              // 12
  virtual HRESULT AccessSelections(IModelDoc2* document, IComponent2* component,
                                   VARIANT_BOOL* granted) = 0;                         // 13
  virtual HRESULT ReleaseSelectionAccess() = 0;                                        // 14
  virtual HRESULT GetMirrorPlane(IUnknown** entity) = 0;                               // 15
};

// Curve-driven patterns ("CurvePattern"). Curve methods: 0 transform, 1 offset; alignment:
// 0 tangent to the curve, 1 aligned with the seed.
struct ICurveDrivenPatternFeatureData : IPatternFeatureData {
  HALVORY_IID("{496A6D86-2180-46D8-A973-7885554EFAF3}")
  virtual HRESULT GetVarySketch(VARIANT_BOOL* vary) = 0;                               // 17
  virtual HRESULT SetVarySketch(VARIANT_BOOL vary) = 0;                                // 18
  virtual HRESULT GetReverseDirection(VARIANT_BOOL direction1, VARIANT_BOOL* reversed) = 0;  // 19
  virtual HRESULT SetReverseDirection(VARIANT_BOOL direction1, VARIANT_BOOL reversed) = 0;   // 20
  virtual HRESULT GetTotalInstances(VARIANT_BOOL direction1, long* count) = 0;         // 21
  virtual HRESULT SetTotalInstances(VARIANT_BOOL direction1, long count) = 0;          // 22
  virtual HRESULT GetEqualSpacing(VARIANT_BOOL direction1, VARIANT_BOOL* equal) = 0;   // 23
  virtual HRESULT SetEqualSpacing(VARIANT_BOOL direction1, VARIANT_BOOL equal) = 0;    // 24
  virtual HRESULT GetSpacing(VARIANT_BOOL direction1, double* spacing) = 0;            // 25
  virtual HRESULT SetSpacing(VARIANT_BOOL direction1, double spacing) = 0;             // 26
  virtual HRESULT GetCurveMethod(long* method) = 0;                                    // 27
  virtual HRESULT SetCurveMethod(long method) = 0;                                     // 28
  virtual HRESULT GetAlignment(long* alignment) = 0;                                   // 29
  virtual HRESULT SetAlignment(long alignment) = 0;                                    // 30
  virtual HRESULT GetTwoDirections(VARIANT_BOOL* two) = 0;                             // 31
  virtual HRESULT SetTwoDirections(VARIANT_BOOL two) = 0;                              // 32
  virtual HRESULT GetPatternSeedOnly(VARIANT_BOOL* seedOnly) = 0;                      // 33
  virtual HRESULT SetPatternSeedOnly(VARIANT_BOOL seedOnly) = 0;                       // 34
  // The curve of a direction: the first segment of the chain its sketch makes (ISketchSegment);
  // S_FALSE and null when none.
  virtual HRESULT GetCurve(VARIANT_BOOL direction1, IUnknown** curve) = 0;             // 35
  virtual HRESULT GetSkippedItemCount(long* count) = 0;                                // 36
  virtual HRESULT GetSkippedItems(long count, int* items) = 0;                         // 37
  virtual HRESULT SetSkippedItems(long count, const int* items) = 0;                   // 38
};
