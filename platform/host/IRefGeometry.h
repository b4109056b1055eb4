// Reference geometry of a model: the plane of a reference plane feature ("RefPlane"), the point
// of a reference point feature ("RefPoint"), both handed out by IFeature::GetSpecificFeature2,
// and the measure of the current selection.
#pragma once

#include "platform/com/ComBase.h"

struct IMathPoint;

struct IRefPlane : IUnknown {
  HALVORY_IID("{0E6C1B7A-4F2D-4C8E-9A31-6D2B8F5E7C40}")
  // The plane's origin and unit normal in model space.
  virtual HRESULT GetPlaneGeometry(double* origin3, double* normal3) = 0;
  // The feature of the plane; null (S_FALSE) once the feature is gone.
  virtual HRESULT GetFeature(struct IFeature** feature) = 0;
};

struct IRefPoint : IUnknown {
  HALVORY_IID("{5B8E2D61-93A7-4E0F-B2C4-18F7D6A9E350}")
  // The point as a new math point of the maths service.
  virtual HRESULT IGetRefPoint(IMathPoint** point) = 0;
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
