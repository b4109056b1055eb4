// Faces of the stand-in host. IFace2 extends IFace without new requests: a face answers both
// ids with the same pointer. Host topology rules (seams, poles, loops) are in docs/host.md.
#pragma once

#include "platform/com/ComBase.h"
#include "platform/com/Variant.h"

struct IBody2;
struct IEdge;
struct ILoop2;
struct ISurface;
struct IFeature;
struct IEnumLoops2;
struct IEnumEdges;
struct IFace2;

struct IEnumFaces2 : IUnknown {
  HALVORY_IID("{F790EC4D-613C-519C-91F8-8C6281A76EB3}")
  // Fetches up to count faces; S_FALSE when fewer came. fetched may be null.
  virtual HRESULT Next(long count, IFace2** faces, long* fetched) = 0;
  virtual HRESULT Skip(long count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumFaces2** copy) = 0;
};

struct IFace : IUnknown {
  HALVORY_IID("{41B645C9-FEDF-52D6-A5A3-91454E0BDE7A}")
  // 0 when the face normal agrees with its surface's normal, 1 when it is opposite.
  virtual HRESULT FaceInSurfaceSense(VARIANT_BOOL* opposite) = 0;
  // Low corner x, y, z, then high corner x, y, z.
  virtual HRESULT IGetBox(double* box6) = 0;
  // u low, u high, v low, v high of the face on its surface.
  virtual HRESULT IGetUVBounds(double* uv4) = 0;
  // Nearest point of the face (boundary included): x, y, z, u, v.
  virtual HRESULT IGetClosestPointOn(double x, double y, double z, double* out5) = 0;
  virtual HRESULT GetArea(double* area) = 0;
  // The face's surface, bounded to the face's parameter box where the surface is unbounded.
  virtual HRESULT IGetSurface(ISurface** surface) = 0;
  // The next face of the body, null (S_OK) after the last.
  virtual HRESULT IGetNextFace(IFace2** next) = 0;
  virtual HRESULT IGetBody(IBody2** body) = 0;
  // The outer loop first; null (S_OK) for a face without loops (full sphere, torus).
  virtual HRESULT IGetFirstLoop(ILoop2** loop) = 0;
  virtual HRESULT GetLoopCount(long* count) = 0;
  virtual HRESULT EnumLoops(IEnumLoops2** loops) = 0;
  // Distinct edges of the face (seams excluded), in loop order.
  virtual HRESULT GetEdgeCount(long* count) = 0;
  virtual HRESULT GetEdges(long count, IEdge** edges) = 0;
  virtual HRESULT EnumEdges(IEnumEdges** edges) = 0;
  // Merges the face's redundant edges; *done = 1 on success.
  virtual HRESULT RemoveRedundantTopology(VARIANT_BOOL* done) = 0;
  // A new sheet body of a copy of this face.
  virtual HRESULT ICreateSheetBody(IBody2** sheet) = 0;
  // Triangles of the face's display tessellation: count, then 9 floats per triangle (three
  // corners x, y, z, counter-clockwise seen from outside). flag is accepted and not used.
  virtual HRESULT GetTessTriangleCount(long* count) = 0;
  virtual HRESULT IGetTessTriangles(VARIANT_BOOL flag, float* corners) = 0;
  // The feature that made the face (from the body's document), or null (S_FALSE).
  virtual HRESULT IGetFeature(IFeature** feature) = 0;
  // A number the caller gives the face; 0 until set. Follows copies and Booleans.
  virtual HRESULT GetFaceId(long* id) = 0;
  virtual HRESULT SetFaceId(long id) = 0;
  // Nine display values (colour and appearance); all 0 until set.
  virtual HRESULT IGetDisplayValues(double* values9) = 0;
  virtual HRESULT ISetDisplayValues(const double* values9) = 0;
  // -1 when `other` is this face (the same object, or the same face of the modeller's shape),
  // else 0.
  virtual HRESULT IsSame(IFace2* other, VARIANT_BOOL* same) = 0;
  // The face's trim curves in its surface's parameter space as one packed array of doubles
  // (docs/host.md, "Trim curves"); with withSurface the surface's packed B-spline form over the
  // face's parameter box follows them. *curves receives a new VT_ARRAY | VT_R8 value.
  virtual HRESULT IGetTrimCurves(VARIANT_BOOL withSurface, VARIANT* curves) = 0;
};

struct IFace2 : IFace {
  HALVORY_IID("{4A8BA4D8-DA25-4B75-8E2D-4922B74D81ED}")
  // The face's own appearance (its nine display values; a face whose values are all 0 has
  // none and shows its body's). The read answers S_FALSE and leaves values9 as they were when
  // the face has none.
  virtual HRESULT IGetMaterialPropertyValues2(double* values9) = 0;
  virtual HRESULT ISetMaterialPropertyValues2(const double* values9) = 0;
  // The face shows its body's appearance again.
  virtual HRESULT IRemoveMaterialProperty2() = 0;
};
