// Loops of a face. ILoop2 extends ILoop without new requests: a loop answers both ids with the
// same pointer. A degenerate loop (a cone's apex) has no co-edges and one vertex.
#pragma once

#include "platform/com/ComBase.h"

struct IFace2;
struct ICoEdge;
struct IVertex;
struct IBody2;
struct IEnumCoEdges;
struct ILoop2;

struct IEnumLoops2 : IUnknown {
  HALVORY_IID("{A6E3ADE9-FF0A-5DE3-AA6A-E0F2877F16EE}")
  // Fetches up to count loops; S_FALSE when fewer came. fetched may be null.
  virtual HRESULT Next(long count, ILoop2** loops, long* fetched) = 0;
  virtual HRESULT Skip(long count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumLoops2** copy) = 0;
};

struct ILoop : IUnknown {
  HALVORY_IID("{114BCC41-5D5B-5012-9A84-0FA821305D41}")
  // 1 for the face's outer loop.
  virtual HRESULT IsOuter(VARIANT_BOOL* outer) = 0;
  virtual HRESULT GetEdgeCount(long* count) = 0;
  virtual HRESULT IGetFace(IFace2** face) = 0;
  // Null (S_OK) for a degenerate loop.
  virtual HRESULT IGetFirstCoEdge(ICoEdge** coedge) = 0;
  virtual HRESULT EnumCoEdges(IEnumCoEdges** coedges) = 0;
  // The next loop of the face, null (S_OK) after the last.
  virtual HRESULT IGetNext(ILoop2** next) = 0;
  // Vertices met along the loop (the apex of a degenerate loop).
  virtual HRESULT GetVertexCount(long* count) = 0;
  virtual HRESULT IGetVertices(long count, IVertex** vertices) = 0;
  // A solid made by revolving the planar region of this loop (holes of an outer loop
  // excluded) about an axis by an angle in radians; extra2 receives two nulls.
  virtual HRESULT IRevolvePlanarLoop(double px, double py, double pz, double ax, double ay,
                                     double az, double angle, IUnknown** extra2,
                                     IBody2** body) = 0;
  // A solid made by sweeping the planar region of this loop (holes of an outer loop excluded)
  // along a direction: by `distance` along the unit direction, or by the direction as given
  // when distance is 0. caps2 (may be null) receives the new body's start and end cap faces.
  virtual HRESULT IExtrude(double dx, double dy, double dz, double distance, IFace2** caps2,
                           IBody2** body) = 0;
};

struct ILoop2 : ILoop {
  HALVORY_IID("{897762F5-D056-5775-B96B-5150456A0DD0}")
};
