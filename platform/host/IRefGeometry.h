// Reference geometry of a model as the specific feature (IFeature::GetSpecificFeature2) of its
// feature: a RefPlane answers IRefPlane, a RefAxis IRefAxis, a RefPoint IRefPoint, a
// CompositeCurve IReferenceCurve; and the measure of the current selection.
#pragma once

#include "platform/com/ComBase.h"

struct IEdge;
struct IFeature;
struct IMathPoint;

struct IRefPlane : IUnknown {
  HALVORY_IID("{83A33D84-27C5-11CE-BFD4-00400513BB57}")
  // Root point 0..2, unit normal 3..5, unit x direction in the plane 6..8 (the model's x
  // axis projected into the plane, or its y axis for a plane square to x).
  virtual HRESULT GetPlaneValues(double* values9) = 0;
  // The plane's origin and unit normal in model space (the first six of GetPlaneValues).
  virtual HRESULT GetPlaneGeometry(double* origin3, double* normal3) = 0;
  // The feature of the plane; null (S_FALSE) once the feature is gone.
  virtual HRESULT GetFeature(IFeature** feature) = 0;
};

struct IRefAxis : IUnknown {
  HALVORY_IID("{83A33D86-27C5-11CE-BFD4-00400513BB57}")
  // Point 0..2 and unit direction 3..5.
  virtual HRESULT GetAxisValues(double* values6) = 0;
};

struct IRefPoint : IUnknown {
  HALVORY_IID("{5B8E2D61-93A7-4E0F-B2C4-18F7D6A9E350}")
  // The point as a new math point of the maths service.
  virtual HRESULT IGetRefPoint(IMathPoint** point) = 0;
};

// A curve feature's curve: its segments as edges (each with the edge curve parameters). A
// composite curve's segments are the edges its edge references name on the part's body.
struct IReferenceCurve : IUnknown {
  HALVORY_IID("{E16EE4DA-82E6-4C7A-BFB1-3D034FC4B28F}")
  virtual HRESULT GetSegmentCount(long* count) = 0;
  virtual HRESULT GetSegments(long count, IEdge** segments) = 0;
};

// Measures two entities: whether they are parallel (two planar faces or reference planes).
struct IMeasure : IUnknown {
  HALVORY_IID("{A7C3F1E9-2D58-4B6A-8E04-C95B1D7F3A62}")
  // Measures the entities given, or the document's current selection when count is 0. *ok
  // false when they cannot be measured (not exactly two faces or planes, a face not planar).
  virtual HRESULT Calculate(long count, IUnknown** entities, VARIANT_BOOL* ok) = 0;
  // Of the last successful Calculate: -1 when the two are parallel.
  virtual HRESULT GetIsParallel(VARIANT_BOOL* parallel) = 0;
};

// Reference plane constraints of IFeatureManager::InsertRefPlane.
enum RefPlaneConstraint : long {
  kRefPlaneNone = 0,
  kRefPlaneCoincident = 4,
  kRefPlaneMidPlane = 128,
};
