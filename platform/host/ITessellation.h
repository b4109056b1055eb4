// Tessellation of a body's faces into facets (triangles). Each facet has three fins (its
// sides, counter-clockwise seen from outside the material); each fin has two vertex ids. With
// match type 1 the vertex ids are shared across faces, so a closed body's mesh is
// watertight: every fin has a co-fin on the neighbouring facet with the same two vertices.
// Ids count from 0 over the whole tessellation.
#pragma once

#include "platform/com/ComBase.h"

struct IFace2;
struct IEdge;

struct ITessellation : IUnknown {
  HALVORY_IID("{EC3FCB12-5F07-5554-ACD7-0EABD57B06E9}")
  // Largest distance between a facet and its surface (model units); before it is set, the
  // default of the body: 1/1000 of its box diagonal.
  virtual HRESULT get_Tolerance(double* tolerance) = 0;
  virtual HRESULT put_Tolerance(double tolerance) = 0;
  // Largest angle between neighbouring facet normals on one face, radians (default 0.5).
  virtual HRESULT put_AngleTolerance(double angle) = 0;
  // Options kept for the caller; the facets, fins and maps are always built.
  virtual HRESULT put_NeedFaceFacetMap(VARIANT_BOOL on) = 0;
  virtual HRESULT put_NeedVertexNormal(VARIANT_BOOL on) = 0;
  virtual HRESULT put_NeedVertexParams(VARIANT_BOOL on) = 0;
  virtual HRESULT put_NeedEdgeFinMap(VARIANT_BOOL on) = 0;
  virtual HRESULT put_ImprovedQuality(VARIANT_BOOL on) = 0;
  // 1: vertices shared across faces (default); 0: each face has its own vertices.
  virtual HRESULT put_MatchType(long type) = 0;
  // Runs the tessellation; *done = 1 on success.
  virtual HRESULT Tessellate(VARIANT_BOOL* done) = 0;
  virtual HRESULT GetFacetCount(long* count) = 0;
  virtual HRESULT GetFinCount(long* count) = 0;
  virtual HRESULT GetVertexCount(long* count) = 0;
  virtual HRESULT GetFaceFacetCount(IFace2* face, long* count) = 0;
  virtual HRESULT IGetFaceFacets(IFace2* face, long count, long* facets) = 0;
  virtual HRESULT GetFacetFinCount(long facet, long* count) = 0;
  virtual HRESULT IGetFacetFins(long facet, long count, long* fins) = 0;
  virtual HRESULT IGetFacetFace(long facet, IFace2** face) = 0;
  virtual HRESULT IGetFinVertices(long fin, long* vertices2) = 0;
  // The fin of the neighbouring facet over the same two vertices, or -1.
  virtual HRESULT IGetFinCoFin(long fin, long* cofin) = 0;
  // The edge a fin lies on, or null (S_FALSE) for a fin inside a face.
  virtual HRESULT IGetFinEdge(long fin, IEdge** edge) = 0;
  virtual HRESULT IGetVertexPoint(long vertex, double* xyz) = 0;
  // Unit normal of the face at the vertex, outward for solids (the first face met).
  virtual HRESULT IGetVertexNormal(long vertex, double* xyz) = 0;
};
