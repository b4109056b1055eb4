// Co-edges: the use of an edge by one face, in the face's direction (docs/host.md).
#pragma once

#include "platform/com/ComBase.h"

struct IEdge;
struct ILoop2;
struct ICurve;
struct ICoEdge;

struct IEnumCoEdges : IUnknown {
  HALVORY_IID("{EF6D9AC0-EDB0-5370-9CA5-C8D67097D341}")
  // Fetches up to count co-edges; S_FALSE when fewer came. fetched may be null.
  virtual HRESULT Next(long count, ICoEdge** coedges, long* fetched) = 0;
  virtual HRESULT Skip(long count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumCoEdges** copy) = 0;
};

struct ICoEdge : IUnknown {
  HALVORY_IID("{C295EE80-63EE-5A19-ACAB-DC9F4F58F20A}")
  // As IEdge::IGetCurveParams, in the co-edge's direction: start point and parameter are
  // those where the co-edge starts (the edge's end for a reversed co-edge).
  virtual HRESULT IGetCurveParams(double* values12) = 0;
  // Point 0..2 and first derivative 3..5 in the co-edge's direction; value 6 the parameter.
  virtual HRESULT IEvaluate(double parameter, double* values7) = 0;
  // The surface parameters u 0, v 1 on the co-edge's face of its point at a parameter of the
  // edge, from the edge's curve in the face's parameter space; E_FAIL when the face keeps no
  // such curve running with the edge's parameters.
  virtual HRESULT IGetSurfaceParams(double parameter, double* uv2) = 0;
  // 1 when the co-edge runs along its edge, 0 when against it.
  virtual HRESULT GetSense(VARIANT_BOOL* along) = 0;
  // The next co-edge of the loop; the last one's next is the first.
  virtual HRESULT IGetNext(ICoEdge** next) = 0;
  // The co-edge of the same edge in the neighbouring face; null (S_OK) on a sheet boundary.
  virtual HRESULT IGetPartner(ICoEdge** partner) = 0;
  virtual HRESULT IGetLoop(ILoop2** loop) = 0;
  virtual HRESULT IGetEdge(IEdge** edge) = 0;
};
