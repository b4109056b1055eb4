// Reference geometry of the stand-in host as the specific feature (IFeature::
// GetSpecificFeature2) of its feature: a RefPlane answers IRefPlane, a RefAxis IRefAxis, a
// CompositeCurve IReferenceCurve.
#pragma once

#include "platform/com/ComBase.h"

struct IEdge;

struct IRefPlane : IUnknown {
  HALVORY_IID("{83A33D84-27C5-11CE-BFD4-00400513BB57}")
  // Root point 0..2, unit normal 3..5, unit x direction in the plane 6..8 (the model's x
  // axis projected into the plane, or its y axis for a plane square to x).
  virtual HRESULT GetPlaneValues(double* values9) = 0;
};

struct IRefAxis : IUnknown {
  HALVORY_IID("{83A33D86-27C5-11CE-BFD4-00400513BB57}")
  // Point 0..2 and unit direction 3..5.
  virtual HRESULT GetAxisValues(double* values6) = 0;
};

// A curve feature's curve: its segments as edges (each with the edge curve parameters). A
// composite curve's segments are the edges its edge references name on the part's body.
struct IReferenceCurve : IUnknown {
  HALVORY_IID("{E16EE4DA-82E6-4C7A-BFB1-3D034FC4B28F}")
  virtual HRESULT GetSegmentCount(long* count) = 0;
  virtual HRESULT GetSegments(long count, IEdge** segments) = 0;
};
