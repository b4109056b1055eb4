// Vertices of the stand-in host (ends of edges that are not closed, apexes of cones).
#pragma once

#include "platform/com/ComBase.h"

struct IEnumEdges;
struct IVertex;

struct IEnumVertices : IUnknown {
  HALVORY_IID("{0C326B57-119C-5AD9-A925-0235D0807CD3}")
  virtual HRESULT Next(long count, IVertex** vertices, long* fetched) = 0;
  virtual HRESULT Skip(long count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumVertices** copy) = 0;
};

struct IVertex : IUnknown {
  HALVORY_IID("{95D1CA90-EB7E-5761-80BD-C0D58F40A61D}")
  virtual HRESULT IGetPoint(double* xyz) = 0;
  // The edges that start or end at the vertex, in the body's edge order.
  virtual HRESULT EnumEdges(IEnumEdges** edges) = 0;
  virtual HRESULT GetEdgeCount(long* count) = 0;
};
