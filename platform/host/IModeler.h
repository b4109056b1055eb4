// The modeller of the stand-in host: builds new bodies, surfaces and curves. Everything it
// answers is temporary (belongs to no document) and carries one reference for the caller.
// Layouts: docs/host.md, "Geometry".
#pragma once

#include <cstdint>

#include "platform/com/ComBase.h"
#include "platform/com/Variant.h"

struct IBody2;
struct IFace2;
struct ISurface;
struct ICurve;

// Option bits of IModeler::ITwoListOperation.
constexpr long HOST_TWO_LIST_REGIONS = 1;  // groups 0 to 2: the bodies split against each other
constexpr long HOST_TWO_LIST_CURVES = 2;   // group 3: the intersection curves as wire bodies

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
  // header4: the four 32-bit integers of a packed B-spline's first two doubles (docs/host.md).
  virtual HRESULT ICreateBsplineCurve(const std::int32_t* header4, const double* knots,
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

  // Splits the bodies of list A and list B against each other (neither list changes). Groups:
  // 0 the pieces inside A only, 1 the pieces inside both, 2 the pieces inside B only (with
  // option bit HOST_TWO_LIST_REGIONS), 3 the intersection curves as wire bodies (with bit
  // HOST_TWO_LIST_CURVES). counts4 receives the size of each group; *done 1 on success. The
  // groups wait in the modeller for IGetTwoListResults until the next two-list operation.
  virtual HRESULT ITwoListOperation(long countA, IUnknown* const* listA, long countB,
                                    IUnknown* const* listB, long option, long* counts4,
                                    VARIANT_BOOL* done) = 0;
  // Hands out the groups of the last two-list operation: at most capacities4[k] bodies into
  // group k (each with one reference); S_FALSE when a group held more than its capacity.
  virtual HRESULT IGetTwoListResults(const long* capacities4, IUnknown** group0,
                                     IUnknown** group1, IUnknown** group2,
                                     IUnknown** group3) = 0;
  // Puts each face on a new surface, keeping its edges, which must lie on the new surface
  // within tolerance. flags per face: 0 the face keeps its side (outward normal), 1 it is
  // turned over. Every body concerned must stay valid; otherwise nothing changes. *done 1 when
  // every face was replaced. Faces keep their marks; their objects are renewed (new topology).
  virtual HRESULT IReplaceFaceSurfaces(long count, IFace2* const* faces,
                                       ISurface* const* surfaces, const long* flags,
                                       double tolerance, VARIANT_BOOL* done) = 0;
  // The outline of bodies seen along a direction (a math vector or point object, IMathVector
  // or IMathPoint): the boundary of each body's shadow on the plane through the origin
  // perpendicular to the direction, as closed loops of curves, each curve running so that the
  // shadow lies on its left seen against the direction (outer loops counter-clockwise, holes
  // clockwise). bodies holds an array of body objects (VT_ARRAY | VT_DISPATCH or VT_UNKNOWN).
  // Out: curves (VT_ARRAY | VT_DISPATCH of ICurve), the body of each curve (VT_ARRAY |
  // VT_DISPATCH of IBody2), the loop number of each curve (VT_ARRAY | VT_I4, counted from 0
  // over all bodies; the curves of one loop are consecutive, in order); *count the number of
  // curves. tolerance: the fuzzy tolerance of the outline construction.
  virtual HRESULT IGetSilhouetteCurves(VARIANT bodies, IUnknown* direction, double tolerance,
                                       VARIANT* curves, VARIANT* owners, VARIANT* loops,
                                       long* count) = 0;
  // A new body offset from a solid or sheet by a distance (outward for positive distances,
  // edges and corners rounded); option must be 0.
  virtual HRESULT ICreateOffsetBody(IBody2* body, double distance, long option,
                                    IBody2** offset) = 0;
  // A body from the selection of a document (IModelDoc2): the profiles selected with mark 1 (in
  // selection order; edges, curves, wire bodies, faces' outer loops or construction items)
  // lofted into one body, or, with a guide selected with mark 2, the profiles swept along the
  // guide (several profiles: each section placed where it lies on the guide). solid 1 closes the ends (closed profiles), closed 1 lofts back to the first
  // profile, ruled 1 joins profiles by straight lines. reserved1, reserved2, weight and
  // reserved3 are accepted and not used.
  virtual HRESULT ICreateBodyFromDocument(IUnknown* document, long reserved1, long reserved2,
                                          VARIANT_BOOL closed, VARIANT_BOOL solid, double weight,
                                          VARIANT_BOOL ruled, VARIANT_BOOL reserved3,
                                          IBody2** body) = 0;
  // A planar surface bounded as a rectangle, handed out as a sheet body of one face: values 0..2
  // the root (its centre), 3..5 the normal, 6 and 7 how far it reaches from the root on either
  // side along its first and second direction (both positive), 8 reserved (0). The first
  // direction is the normal's cross product with the model axis least along the normal.
  virtual HRESULT ICreatePlanarSheet(const double* values9, IBody2** sheet) = 0;
};
