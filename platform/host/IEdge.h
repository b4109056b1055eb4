// Edges of the stand-in host. Seam and degenerated edges of the modeller are not host edges;
// a closed edge has no vertices (docs/host.md).
#pragma once

#include "platform/com/ComBase.h"

struct IFace2;
struct IVertex;
struct ICurve;
struct ICoEdge;
struct IEnumCoEdges;
struct IEdge;

struct IEnumEdges : IUnknown {
  HALVORY_IID("{0BBB80DE-1947-5BE5-BF34-D277DA2E3510}")
  // Fetches up to count edges; S_FALSE when fewer came. fetched may be null.
  virtual HRESULT Next(long count, IEdge** edges, long* fetched) = 0;
  virtual HRESULT Skip(long count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumEdges** copy) = 0;
};

struct IEdge : IUnknown {
  HALVORY_IID("{E8A49B23-4196-59F0-AE5A-B7BB44981FBD}")
  // Start point 0..2, end point 3..5, start parameter 6, end parameter 7, closed flag 8 (1 or
  // 0), 9..11 zero; the caller passes 12 doubles.
  virtual HRESULT IGetCurveParams(double* values12) = 0;
  // Point 0..2 and first derivative 3..5 at a curve parameter; value 6 is the parameter.
  virtual HRESULT IEvaluate(double parameter, double* values7) = 0;
  // Nearest point of the edge (between its ends): x, y, z, parameter.
  virtual HRESULT IGetClosestPointOn(double x, double y, double z, double* values4) = 0;
  // Succeeds only for a point on the edge (within the edge tolerance, at least 1e-7); answers
  // its parameter and distance. Fails (E_FAIL) for a point off the edge.
  virtual HRESULT IGetParameterAtPoint(double x, double y, double z, double* parameter,
                                       double* distance) = 0;
  // 1 when the edge runs along the face's co-edge direction, 0 when against it; E_INVALIDARG
  // for a face that does not use the edge.
  virtual HRESULT IEdgeInFaceSense(IFace2* face, VARIANT_BOOL* along) = 0;
  // The edge's curve, bounded to the edge's parameters.
  virtual HRESULT IGetCurve(ICurve** curve) = 0;
  virtual HRESULT EnumCoEdges(IEnumCoEdges** coedges) = 0;
  // The faces on either side; the second is null for an edge on a sheet's boundary.
  virtual HRESULT IGetTwoAdjacentFaces2(IFace2** first, IFace2** second) = 0;
  // Null (S_OK) for a closed edge.
  virtual HRESULT IGetStartVertex(IVertex** vertex) = 0;
  virtual HRESULT IGetEndVertex(IVertex** vertex) = 0;
  // Draws the edge in a colour in its document (show 1) or back in its own colour (show 0).
  virtual HRESULT SetDisplayColour(long item, double red, double green, double blue,
                                   VARIANT_BOOL show) = 0;
  virtual HRESULT GetLength(double* length) = 0;
  // 1 when the edge runs against the parameter direction of its curve (IGetCurve), 0 when its
  // start vertex lies at the curve's start parameter.
  virtual HRESULT IsParamReversed(VARIANT_BOOL* reversed) = 0;
};
