// Surfaces of the stand-in host. A face's surface is bounded to the face's parameter box in
// every direction where the surface itself is unbounded (planes, cylinders, cones,
// extrusions); closed directions keep their period. Layouts: docs/host.md, "Geometry".
// Kind tests answer 1 for true, 0 for false.
#pragma once

#include "platform/com/ComBase.h"

struct ICurve;
struct IBody2;
struct IMathTransform;

// Surface identity codes (ISurface::Identity), from the OCCT adaptor's surface type.
constexpr long HOST_SURFACE_PLANE = 4001;
constexpr long HOST_SURFACE_CYLINDER = 4002;
constexpr long HOST_SURFACE_CONE = 4003;
constexpr long HOST_SURFACE_SPHERE = 4004;
constexpr long HOST_SURFACE_TORUS = 4005;
constexpr long HOST_SURFACE_BSPLINE = 4006;  // B-spline and Bezier
constexpr long HOST_SURFACE_OTHER = 4007;    // a kind without a code of its own
constexpr long HOST_SURFACE_OFFSET = 4008;
constexpr long HOST_SURFACE_EXTRUSION = 4009;
constexpr long HOST_SURFACE_REVOLUTION = 4010;

struct ISurface : IUnknown {
  HALVORY_IID("{985ECC8D-2C99-5DC2-8D2D-8C224DC28263}")
  virtual HRESULT IsPlane(VARIANT_BOOL* answer) = 0;
  virtual HRESULT IsCylinder(VARIANT_BOOL* answer) = 0;
  virtual HRESULT IsCone(VARIANT_BOOL* answer) = 0;
  virtual HRESULT IsSphere(VARIANT_BOOL* answer) = 0;
  virtual HRESULT IsTorus(VARIANT_BOOL* answer) = 0;
  virtual HRESULT IsRevolved(VARIANT_BOOL* answer) = 0;
  virtual HRESULT IsSwept(VARIANT_BOOL* answer) = 0;
  virtual HRESULT IsBspline(VARIANT_BOOL* answer) = 0;
  virtual HRESULT IsOffset(VARIANT_BOOL* answer) = 0;
  // Analytic parameters; E_FAIL when the surface is not of that kind.
  virtual HRESULT get_IPlaneParams(double* values6) = 0;     // normal 0..2, root 3..5
  virtual HRESULT get_ICylinderParams(double* values7) = 0;  // origin, axis, radius
  virtual HRESULT get_IConeParams(double* values8) = 0;      // origin, axis, radius, half-angle
  virtual HRESULT get_ISphereParams(double* values4) = 0;    // centre, radius
  virtual HRESULT get_ITorusParams(double* values8) = 0;     // centre, axis, major, minor
  // Extrusion: direction 0..2 (unit); revolution: axis point 0..2, axis direction 3..5.
  virtual HRESULT get_IExtrusionParams(double* values3) = 0;
  virtual HRESULT get_IRevolutionParams(double* values6) = 0;
  // The profile curve of an extrusion or a surface of revolution.
  virtual HRESULT IGetProfileCurve(ICurve** curve) = 0;
  // Offset surface: its distance and base surface.
  virtual HRESULT IGetOffsetParams(double* distance, ISurface** base) = 0;
  // u low, u high, v low, v high, u closed, v closed, u periodic, v periodic, u period, v
  // period, 0, 0 (12 values).
  virtual HRESULT IParameterization(double* values12) = 0;
  // B-spline form over a parameter range (the whole surface when the range is empty): size in
  // doubles, then the packed data (docs/host.md). flag is accepted and not used.
  virtual HRESULT IGetBSurfParamsSize(long flag, double u0, double u1, double v0, double v1,
                                      long* size) = 0;
  virtual HRESULT IGetBSurfParams(long size, double* values) = 0;
  // (nu + 1)(nv + 1) derivative triples (order i in u, j in v at position i + j (nu + 1)),
  // then the unit normal of the surface. (nu + 1)(nv + 1) <= 9.
  virtual HRESULT IEvaluate(double u, double v, long nu, long nv, double* values) = 0;
  // At the surface point nearest to (x, y, z): unit normal 0..2, first and second principal
  // directions 3..5, 6..8, curvatures 9 (larger) and 10 (smaller), signed against the normal:
  // positive where the surface bends away from it (a sphere with its normal out: 1/r twice).
  virtual HRESULT IEvaluateAtPoint(double x, double y, double z, double* values11) = 0;
  // Parameters (u, v) of a point on the surface; fails (E_FAIL) for a point off it.
  virtual HRESULT IReverseEvaluate(double x, double y, double z, double* uv2) = 0;
  // Nearest surface point inside the parameter range: x, y, z, u, v.
  virtual HRESULT IGetClosestPointOn(double x, double y, double z, double* values5) = 0;
  virtual HRESULT ICopy(ISurface** copy) = 0;
  // The iso-parameter curve at u = parameter (direction 0) or v = parameter (direction 1).
  virtual HRESULT IMakeIsoCurve(long direction, double parameter, ICurve** curve) = 0;
  // A sheet bounded by closed boundaries on the surface (the first is the outer one): a closed
  // curve, or curves joined end to start whose last one ends where the first starts (ends
  // within 1e-4 share a vertex).
  virtual HRESULT ICreateTrimmedSheet(long count, ICurve* const* curves, IBody2** body) = 0;
  // The same; the sheet is answered as a plain object (ask it for IBody2).
  virtual HRESULT ICreateTrimmedSheet2(long count, ICurve* const* curves, long option,
                                       IUnknown** object) = 0;
  // The surface's identity code (HOST_SURFACE_*).
  virtual HRESULT Identity(long* code) = 0;
};
