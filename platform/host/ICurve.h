// Curves of the stand-in host. An edge's curve is bounded to the edge's parameters.
// Identity codes, array layouts and the packed B-spline form: docs/host.md, "Geometry". Kind
// tests answer 1 for true, 0 for false.
#pragma once

#include "platform/com/ComBase.h"
#include "platform/com/Variant.h"

struct IMathTransform;

constexpr long HOST_CURVE_LINE = 3001;
constexpr long HOST_CURVE_CIRCLE = 3002;
constexpr long HOST_CURVE_ELLIPSE = 3003;
constexpr long HOST_CURVE_PARABOLA = 3004;
constexpr long HOST_CURVE_BSPLINE = 3005;
constexpr long HOST_CURVE_HYPERBOLA = 3006;
constexpr long HOST_CURVE_OTHER = 3007;
constexpr long HOST_CURVE_OFFSET = 3008;
constexpr long HOST_CURVE_TRIMMED = 3009;

struct ICurve : IUnknown {
  HALVORY_IID("{DC4B266A-8A88-52B8-8F24-A29F068AB3C3}")
  virtual HRESULT Identity(long* code) = 0;
  virtual HRESULT IsLine(VARIANT_BOOL* answer) = 0;
  virtual HRESULT IsCircle(VARIANT_BOOL* answer) = 0;
  virtual HRESULT IsEllipse(VARIANT_BOOL* answer) = 0;
  virtual HRESULT IsBcurve(VARIANT_BOOL* answer) = 0;
  // Root 0..2, unit direction 3..5.
  virtual HRESULT get_ILineParams(double* values6) = 0;
  // Centre 0..2, unit axis 3..5, radius 6.
  virtual HRESULT get_ICircleParams(double* values7) = 0;
  // Centre 0..2, major radius 3, major axis 4..6, minor radius 7, minor axis 8..10.
  virtual HRESULT IGetEllipseParams(double* values11) = 0;
  // Packed B-spline form (docs/host.md): size in doubles, then the data.
  virtual HRESULT IGetBCurveParamsSize(long flag, long* size) = 0;
  virtual HRESULT IGetBCurveParams(long size, double* values) = 0;
  // Arc length between two parameters.
  virtual HRESULT GetLength(double start, double end, double* length) = 0;
  virtual HRESULT ICopy(ICurve** copy) = 0;
  // The same curve run the other way.
  virtual HRESULT IReverseCurve(ICurve** reversed) = 0;
  // Point 0..2, first derivative 3..5, curvature 6 (7 values).
  virtual HRESULT IEvaluate(double parameter, double* values7) = 0;
  // Nearest curve point between the end parameters: x, y, z, parameter.
  virtual HRESULT IGetClosestPointOn(double x, double y, double z, double* values4) = 0;
  // Start and end parameter, closed and periodic flags (1 or 0).
  virtual HRESULT GetEndParams(double* start, double* end, VARIANT_BOOL* closed,
                               VARIANT_BOOL* periodic) = 0;
  // A copy trimmed between the curve points nearest to start and end (identity 3009).
  virtual HRESULT ICreateTrimmedCurve(const double* start3, const double* end3, ICurve** curve) = 0;
  virtual HRESULT ICreateTrimmedCurve2(double x0, double y0, double z0, double x1, double y1,
                                       double z1, ICurve** curve) = 0;
  // Moves the curve in place by a transform object (IMathTransform); S_FALSE when it cannot (a
  // degenerate transform, or the curve an edge hands out: move a copy of that). The transform
  // object may come from the math factory or from the curve itself: a curve answers
  // QueryInterface for IMathTransform with a new identity transform (its own COM object).
  virtual HRESULT ApplyTransform(IMathTransform* transform) = 0;
  // Packed B-spline form of the part of a line or arc of this curve kind between two points
  // (see docs/host.md); the output is a new curve in B-spline form.
  virtual HRESULT IConvertToBspline(ICurve** bspline) = 0;
  // Packed B-spline arrays (docs/host.md) of a straight segment from start to end, and of an
  // arc about a centre and axis (counter-clockwise about the axis) from start to end (the
  // full circle when they coincide). Points and directions are arrays of at least 3 doubles
  // (VT_ARRAY | VT_R8; an evaluation array of 7 serves as a point); *packed receives a new
  // VT_ARRAY | VT_R8. The curve itself is not used.
  virtual HRESULT IMakeBsplineFromLine(VARIANT start, VARIANT end, VARIANT* packed) = 0;
  virtual HRESULT IMakeBsplineFromArc(VARIANT centre, VARIANT axis, VARIANT start, VARIANT end,
                                      VARIANT* packed) = 0;
  // A new temporary body of one wire holding the curve between its end parameters as one edge.
  // *body answers IBody2; E_FAIL for a curve without finite ends.
  virtual HRESULT ICreateWireBody(IUnknown** body) = 0;
};
