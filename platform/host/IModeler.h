// The modeller of the stand-in host: builds new bodies, surfaces and curves. Everything it
// answers is temporary (belongs to no document) and carries one reference for the caller.
// Layouts: docs/host.md, "Geometry".
#pragma once

#include "platform/com/ComBase.h"

struct IBody2;
struct IFace2;
struct ISurface;
struct ICurve;

struct IModeler : IUnknown {
  HALVORY_IID("{1D5B6780-AF00-5E21-B625-75A3E8AE2C72}")
  // Block: base point 0..2, axis 3..5, extents 6..8 (along the axis frame's x, y and the
  // axis). The face centred on the base point is the one the axis points out of; the block
  // reaches from it against the axis.
  virtual HRESULT ICreateBodyFromBox(const double* values9, IBody2** body) = 0;
  // Cylinder: base disc centre 0..2, axis 3..5, radius 6, height 7 (along the axis).
  virtual HRESULT ICreateBodyFromCyl(const double* values8, IBody2** body) = 0;
  // A body from a host object: a body (copy), a face (sheet of the face), a surface (sheet of
  // its parameter range), a curve or an edge (wire body).
  virtual HRESULT ICreateBodyFromObject(IUnknown* object, IBody2** body) = 0;
  // Infinite plane (handed out bounded, docs/host.md) through root with the normal.
  virtual HRESULT ICreatePlanarSurface(const double* root3, const double* normal3,
                                       ISurface** surface) = 0;
  virtual HRESULT ICreateBsplineCurve(const long* header4, const double* knots,
                                      const double* values, ICurve** curve) = 0;
  // Sheet over a parameter box of a surface: u low, u high, v low, v high.
  virtual HRESULT ICreateSheetFromSurface(ISurface* surface, const double* uv4,
                                          IBody2** body) = 0;
  // Sews sheets into bodies. option 0 makes solids where the sheets close, 1 keeps sheets.
  // Up to 100 bodies to bodies100; *count the number of bodies; *error 0 on success, 1 when
  // the sheets do not meet, 2 when the sewing failed.
  virtual HRESULT ICreateBodiesFromSheets(long sheetCount, IUnknown* const* sheets, long option,
                                          long* count, IBody2** bodies100, long* error) = 0;
  // Combines bodies: kind 1 unite all, 2 intersect all, 3 the first minus the others, 4 sew
  // sheets; *status 1 and one body on success, 0 otherwise.
  virtual HRESULT ICombineBodies(long count, IBody2* const* bodies, unsigned char kind,
                                 unsigned char flag, VARIANT_BOOL* status, IBody2** body) = 0;
  // Wire body through edges or curves (in order; connected where they meet).
  virtual HRESULT ICreateWireBody(long count, IUnknown* const* items, long option,
                                  IBody2** body) = 0;
  // The surface of a face or a copy of a surface; point is a point near which to take it.
  virtual HRESULT ICreateSurfaceFromObject(IUnknown* object, double x, double y, double z,
                                           ISurface** surface) = 0;
  // Modeller settings by identifier; *answer 1 when the identifiers are known (2: the
  // modeller's linear tolerance).
  virtual HRESULT SetValues(long count, const long* ids, const double* values,
                            unsigned char* answer) = 0;
  virtual HRESULT ResetValues(long count, const long* ids, unsigned char* answer) = 0;
  // A body described by topology tables (docs/host.md, "Body from topology"): kinds per
  // topology (5 body, 4 face, 3 loop, 2 edge, 1 vertex), parent/child relations with senses,
  // vertex points (3 doubles per vertex in vertex order), one curve per edge and one surface
  // per face in their order. The tolerance arrays are accepted and not used.
  virtual HRESULT ICreateBodyFromTopology(long bodyKind, long topologyCount, const long* kinds,
                                          const double* tolerances1, const double* tolerances2,
                                          const double* points, ICurve* const* curves,
                                          ISurface* const* surfaces, long relationCount,
                                          const long* parents, const long* children,
                                          const long* senses, IBody2** body) = 0;
  // Projects a curve onto a surface along a direction (3 doubles).
  virtual HRESULT IProjectCurve(ICurve* curve, ISurface* surface, const double* direction3,
                                ICurve** projected) = 0;
};
