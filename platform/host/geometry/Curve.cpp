// Host curves and the packed B-spline forms of curves and surfaces.
#include "platform/host/geometry/HostGeometry.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include <Precision.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BSplCLib.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Standard_Failure.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <math.hxx>
#include <math_Vector.hxx>

#include "platform/host/IMathUtility.h"
#include "platform/host/geometry/Packing.h"

namespace halvory::platform::geometry {
namespace {

Handle(Geom_Curve) Unwrap(Handle(Geom_Curve) c) {
  while (auto t = Handle(Geom_TrimmedCurve)::DownCast(c)) c = t->BasisCurve();
  return c;
}

// Non-periodic copy of a B-spline curve, cut to [t0, t1] when that lies inside it.
Handle(Geom_BSplineCurve) Prepare(Handle(Geom_BSplineCurve) b, double t0, double t1) {
  b = Handle(Geom_BSplineCurve)::DownCast(b->Copy());
  if (b->IsPeriodic()) b->SetNotPeriodic();
  double f = b->FirstParameter(), l = b->LastParameter();
  if (t0 < t1 && (t0 > f + 1e-12 || t1 < l - 1e-12) && t0 >= f - 1e-12 && t1 <= l + 1e-12)
    b->Segment(std::max(t0, f), std::min(t1, l));
  return b;
}

// The first three doubles of an array value (VT_ARRAY | VT_R8, also by reference).
bool PointOfValue(const VARIANT& value, gp_Pnt& point) {
  SAFEARRAY* array = nullptr;
  if (value.vt == (VT_ARRAY | VT_R8)) array = value.parray;
  if (value.vt == (VT_ARRAY | VT_R8 | VT_BYREF) && value.pparray) array = *value.pparray;
  if (!array || SafeArrayGetDim(array) != 1 || array->rgsabound[0].cElements < 3 ||
      SafeArrayGetElemsize(array) != sizeof(double))
    return false;
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(array, &data)) || !data) return false;
  const auto* v = static_cast<const double*>(data);
  point.SetCoord(v[0], v[1], v[2]);
  SafeArrayUnaccessData(array);
  return true;
}

// A packed B-spline array of a curve between two parameters as a new array value.
HRESULT PackedValue(const Handle(Geom_Curve)& curve, double t0, double t1, VARIANT* packed) {
  std::vector<double> data;
  if (curve.IsNull() || !Guarded([&] { return PackCurve(curve, t0, t1, data); })) return E_FAIL;
  return PackedArrayValue(data, packed);
}

class CurveObj final : public com::ComObject<ICurve> {
 public:
  CurveObj(Handle(Geom_Curve) c, double a, double b, bool trim, bool owned = false)
      : curve(Unwrap(std::move(c))), t0(a), t1(b), trimmed(trim), ownedByEdge(owned) {}

  Handle(Geom_Curve) curve;
  double t0, t1;
  bool trimmed;
  // The curve an edge hands out stays with its edge: moving it would move every later caller's
  // view of the edge but not the edge itself.
  bool ownedByEdge;
  std::vector<double> packed;
  // The last length measured and its range: the checks of a body measure every edge's curve
  // over the edge's range, once each.
  struct {
    double start = 0, end = 0, length = -1;
  } lastLength;

  template <class T>
  bool Is() const {
    return !Handle(T)::DownCast(curve).IsNull();
  }
  bool IsSpline() const { return Is<Geom_BSplineCurve>() || Is<Geom_BezierCurve>(); }
  HRESULT Answer(const char* name, bool value, VARIANT_BOOL* out) {
    HOST_REQUEST(name);
    if (!out) return E_POINTER;
    HOST_ANSWER(out, VARIANT_BOOL);
    *out = value ? 1 : 0;
    return S_OK;
  }

  // Besides ICurve, a curve hands out a fresh transform object (IMathTransform) that takes the
  // data of a move for ApplyTransform; that object is its own COM identity.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    HOST_REQUEST("ICurve::QueryInterface");
    if (ppv && riid == IID_OF(IMathTransform)) {
      *ppv = NewMathTransform();
      return S_OK;
    }
    return ComObject::QueryInterface(riid, ppv);
  }

  HRESULT Identity(long* code) override {
    HOST_REQUEST("ICurve::Identity");
    if (!code) return E_POINTER;
    HOST_ANSWER(code, long);
    if (trimmed)
      *code = HOST_CURVE_TRIMMED;
    else if (Is<Geom_Line>())
      *code = HOST_CURVE_LINE;
    else if (Is<Geom_Circle>())
      *code = HOST_CURVE_CIRCLE;
    else if (Is<Geom_Ellipse>())
      *code = HOST_CURVE_ELLIPSE;
    else if (Is<Geom_Parabola>())
      *code = HOST_CURVE_PARABOLA;
    else if (IsSpline())
      *code = HOST_CURVE_BSPLINE;
    else if (Is<Geom_Hyperbola>())
      *code = HOST_CURVE_HYPERBOLA;
    else if (Is<Geom_OffsetCurve>())
      *code = HOST_CURVE_OFFSET;
    else
      *code = HOST_CURVE_OTHER;
    return S_OK;
  }
  HRESULT IsLine(VARIANT_BOOL* a) override { return Answer("ICurve::IsLine", Is<Geom_Line>(), a); }
  HRESULT IsCircle(VARIANT_BOOL* a) override {
    return Answer("ICurve::IsCircle", Is<Geom_Circle>(), a);
  }
  HRESULT IsEllipse(VARIANT_BOOL* a) override {
    return Answer("ICurve::IsEllipse", Is<Geom_Ellipse>(), a);
  }
  HRESULT IsBcurve(VARIANT_BOOL* a) override { return Answer("ICurve::IsBcurve", IsSpline(), a); }

  HRESULT get_ILineParams(double* v) override {
    HOST_REQUEST("ICurve::get_ILineParams");
    if (!v) return E_POINTER;
    auto l = Handle(Geom_Line)::DownCast(curve);
    if (l.IsNull()) return E_FAIL;
    gp_Pnt root = Precision::IsInfinite(t0) ? l->Lin().Location() : l->Value(t0);
    gp_Dir d = l->Lin().Direction();
    double out[6] = {root.X(), root.Y(), root.Z(), d.X(), d.Y(), d.Z()};
    std::copy(out, out + 6, v);
    return S_OK;
  }
  HRESULT get_ICircleParams(double* v) override {
    HOST_REQUEST("ICurve::get_ICircleParams");
    if (!v) return E_POINTER;
    auto c = Handle(Geom_Circle)::DownCast(curve);
    if (c.IsNull()) return E_FAIL;
    gp_Pnt o = c->Location();
    gp_Dir a = c->Axis().Direction();
    double out[7] = {o.X(), o.Y(), o.Z(), a.X(), a.Y(), a.Z(), c->Radius()};
    std::copy(out, out + 7, v);
    return S_OK;
  }
  HRESULT IGetEllipseParams(double* v) override {
    HOST_REQUEST("ICurve::IGetEllipseParams");
    if (!v) return E_POINTER;
    auto e = Handle(Geom_Ellipse)::DownCast(curve);
    if (e.IsNull()) return E_FAIL;
    gp_Pnt o = e->Location();
    gp_Dir x = e->XAxis().Direction(), y = e->YAxis().Direction();
    double out[11] = {o.X(), o.Y(), o.Z(), e->MajorRadius(), x.X(), x.Y(), x.Z(),
                      e->MinorRadius(), y.X(), y.Y(), y.Z()};
    std::copy(out, out + 11, v);
    return S_OK;
  }
  HRESULT IGetBCurveParamsSize(long, long* size) override {
    HOST_REQUEST("ICurve::IGetBCurveParamsSize");
    if (!size) return E_POINTER;
    HOST_ANSWER(size, long);
    std::vector<double> data;
    if (!Guarded([&] { return PackCurve(curve, t0, t1, data); })) return E_FAIL;
    packed = std::move(data);
    *size = static_cast<long>(packed.size());
    return S_OK;
  }
  HRESULT IGetBCurveParams(long size, double* v) override {
    HOST_REQUEST("ICurve::IGetBCurveParams");
    if (!v) return E_POINTER;
    if (packed.empty()) {
      long n = 0;
      HRESULT hr = IGetBCurveParamsSize(1, &n);
      if (FAILED(hr)) return hr;
    }
    return CopyPacked(packed, size, v);
  }
  HRESULT GetLength(double start, double end, double* length) override {
    HOST_REQUEST("ICurve::GetLength");
    if (!length) return E_POINTER;
    HOST_ANSWER(length, double);
    if (lastLength.length >= 0 && lastLength.start == start && lastLength.end == end) {
      *length = lastLength.length;
      return S_OK;
    }
    double l = 0;
    if (!Guarded([&] {
          l = CurveLength(GeomAdaptor_Curve(curve), start, end);
          return true;
        }))
      return E_FAIL;
    lastLength = {start, end, l};
    *length = l;
    return S_OK;
  }
  HRESULT ICopy(ICurve** copy) override {
    HOST_REQUEST("ICurve::ICopy");
    if (!copy) return E_POINTER;
    *copy = new CurveObj(Handle(Geom_Curve)::DownCast(curve->Copy()), t0, t1, trimmed);
    return S_OK;
  }
  HRESULT IReverseCurve(ICurve** reversed) override {
    HOST_REQUEST("ICurve::IReverseCurve");
    if (!reversed) return E_POINTER;
    Handle(Geom_Curve) r = curve->Reversed();
    *reversed =
        new CurveObj(r, curve->ReversedParameter(t1), curve->ReversedParameter(t0), trimmed);
    return S_OK;
  }
  HRESULT IEvaluate(double t, double* v) override {
    HOST_REQUEST("ICurve::IEvaluate");
    if (!v) return E_POINTER;
    double out[7] = {};
    if (!Guarded([&] {
          gp_Pnt p;
          gp_Vec d1, d2;
          curve->D2(t, p, d1, d2);
          double m = d1.Magnitude();
          out[0] = p.X();
          out[1] = p.Y();
          out[2] = p.Z();
          out[3] = d1.X();
          out[4] = d1.Y();
          out[5] = d1.Z();
          out[6] = m > 1e-14 ? d1.Crossed(d2).Magnitude() / (m * m * m) : 0.0;
          return true;
        }))
      return E_FAIL;
    std::copy(out, out + 7, v);
    return S_OK;
  }
  HRESULT IGetClosestPointOn(double x, double y, double z, double* v) override {
    HOST_REQUEST("ICurve::IGetClosestPointOn");
    if (!v) return E_POINTER;
    gp_Pnt best;
    double t = t0;
    if (!Guarded([&] {
          ClosestOnCurve(curve, t0, t1, gp_Pnt(x, y, z), best, t);
          return true;
        }))
      return E_FAIL;
    v[0] = best.X();
    v[1] = best.Y();
    v[2] = best.Z();
    v[3] = t;
    return S_OK;
  }
  HRESULT GetEndParams(double* start, double* end, VARIANT_BOOL* closed,
                       VARIANT_BOOL* periodic) override {
    HOST_REQUEST("ICurve::GetEndParams");
    if (!start || !end) return E_POINTER;
    *start = t0;
    *end = t1;
    bool isPeriodic = curve->IsPeriodic() && std::abs(t1 - t0 - curve->Period()) < 1e-9;
    bool isClosed = isPeriodic;
    if (!isClosed && !Precision::IsInfinite(t0) && !Precision::IsInfinite(t1))
      isClosed = curve->Value(t0).Distance(curve->Value(t1)) < kLinearTolerance;
    if (closed) *closed = isClosed ? 1 : 0;
    if (periodic) *periodic = isPeriodic ? 1 : 0;
    return S_OK;
  }
  HRESULT Trim(const gp_Pnt& a, const gp_Pnt& b, ICurve** out) {
    if (!out) return E_POINTER;
    gp_Pnt pa, pb;
    double ta = t0, tb = t1;
    if (!Guarded([&] {
          ClosestOnCurve(curve, t0, t1, a, pa, ta);
          ClosestOnCurve(curve, t0, t1, b, pb, tb);
          if (curve->IsPeriodic() && tb <= ta + 1e-12) tb += curve->Period();
          return tb > ta;
        }))
      return E_FAIL;
    *out = new CurveObj(curve, ta, tb, true);
    return S_OK;
  }
  HRESULT ICreateTrimmedCurve(const double* s, const double* e, ICurve** out) override {
    HOST_REQUEST("ICurve::ICreateTrimmedCurve");
    if (!s || !e) return E_POINTER;
    return Trim(gp_Pnt(s[0], s[1], s[2]), gp_Pnt(e[0], e[1], e[2]), out);
  }
  HRESULT ICreateTrimmedCurve2(double x0, double y0, double z0, double x1, double y1, double z1,
                               ICurve** out) override {
    HOST_REQUEST("ICurve::ICreateTrimmedCurve2");
    return Trim(gp_Pnt(x0, y0, z0), gp_Pnt(x1, y1, z1), out);
  }
  HRESULT ApplyTransform(IMathTransform* transform) override {
    HOST_REQUEST("ICurve::ApplyTransform");
    if (!transform) return E_POINTER;
    if (ownedByEdge) return S_FALSE;
    double values[16];
    if (FAILED(transform->GetArrayData(values))) return S_FALSE;
    gp_Trsf trsf;
    double scale;
    if (!TrsfFromValues(values, 16, trsf, scale)) return S_FALSE;
    Handle(Geom_Curve) moved = Handle(Geom_Curve)::DownCast(curve->Copy());
    moved->Transform(trsf);
    if (!Precision::IsInfinite(t0)) t0 = curve->TransformedParameter(t0, trsf);
    if (!Precision::IsInfinite(t1)) t1 = curve->TransformedParameter(t1, trsf);
    curve = moved;
    packed.clear();
    lastLength = {};
    return S_OK;
  }
  HRESULT IConvertToBspline(ICurve** out) override {
    HOST_REQUEST("ICurve::IConvertToBspline");
    if (!out) return E_POINTER;
    Handle(Geom_BSplineCurve) b;
    if (!Guarded([&] {
          b = CurveAsBSpline(curve, t0, t1);
          return !b.IsNull();
        }))
      return E_FAIL;
    *out = new CurveObj(b, b->FirstParameter(), b->LastParameter(), false);
    return S_OK;
  }
  HRESULT IMakeBsplineFromLine(VARIANT start, VARIANT end, VARIANT* packed) override {
    HOST_REQUEST("ICurve::IMakeBsplineFromLine");
    if (!packed) return E_POINTER;
    gp_Pnt a, b;
    if (!PointOfValue(start, a) || !PointOfValue(end, b)) return E_INVALIDARG;
    const double length = a.Distance(b);
    if (!(length > 1e-12)) return E_INVALIDARG;
    Handle(Geom_Line) line = new Geom_Line(a, gp_Dir(gp_Vec(a, b)));
    return PackedValue(line, 0.0, length, packed);
  }
  HRESULT IMakeBsplineFromArc(VARIANT centre, VARIANT axis, VARIANT start, VARIANT end,
                              VARIANT* packed) override {
    HOST_REQUEST("ICurve::IMakeBsplineFromArc");
    if (!packed) return E_POINTER;
    gp_Pnt c, a, s, e;
    if (!PointOfValue(centre, c) || !PointOfValue(axis, a) || !PointOfValue(start, s) ||
        !PointOfValue(end, e))
      return E_INVALIDARG;
    const double cv[3] = {c.X(), c.Y(), c.Z()}, av[3] = {a.X(), a.Y(), a.Z()};
    const double sv[3] = {s.X(), s.Y(), s.Z()}, ev[3] = {e.X(), e.Y(), e.Z()};
    gp_Vec radial(c, s);
    gp_Vec along(a.X(), a.Y(), a.Z());
    if (!(along.Magnitude() > 1e-12)) return E_INVALIDARG;
    radial -= along.Normalized() * radial.Dot(along.Normalized());
    ComPtr<ICurve> arc = ComPtr<ICurve>::Attach(ArcOfCircle(cv, av, radial.Magnitude(), sv, ev));
    Handle(Geom_Curve) geom;
    double t0 = 0, t1 = 0;
    if (!arc || !CurveGeometry(arc.Get(), geom, t0, t1)) return E_INVALIDARG;
    return PackedValue(geom, t0, t1, packed);
  }
  HRESULT ICreateWireBody(IUnknown** body) override {
    HOST_REQUEST("ICurve::ICreateWireBody");
    if (!body) return E_POINTER;
    *body = nullptr;
    if (Precision::IsInfinite(t0) || Precision::IsInfinite(t1) || !(t0 < t1)) return E_FAIL;
    TopoDS_Shape wire;
    if (!Guarded([&] {
          BRepBuilderAPI_MakeEdge edge(curve, t0, t1);
          if (!edge.IsDone()) return false;
          BRepBuilderAPI_MakeWire made(edge.Edge());
          if (!made.IsDone()) return false;
          wire = made.Wire();
          return true;
        }))
      return E_FAIL;
    *body = static_cast<IBody2*>(BodyObj::Create(wire, true));
    return S_OK;
  }
};

}  // namespace

ICurve* NewCurve(const Handle(Geom_Curve)& curve, double t0, double t1, bool trimmed) {
  if (curve.IsNull()) return nullptr;
  return new CurveObj(curve, t0, t1, trimmed);
}

ICurve* ArcOfCircle(const double* c, const double* a, double radius, const double* s,
                    const double* e) {
  gp_Vec av(a[0], a[1], a[2]);
  if (!(av.Magnitude() > 1e-12) || radius == 0.0) return nullptr;
  gp_Dir axis(av);
  gp_Pnt centre(c[0], c[1], c[2]), start(s[0], s[1], s[2]), end(e[0], e[1], e[2]);
  gp_Vec x(centre, start);
  x -= gp_Vec(axis) * x.Dot(gp_Vec(axis));
  if (x.Magnitude() < 1e-12) return nullptr;
  gp_Ax2 frame(centre, axis, gp_Dir(x));
  Handle(Geom_Circle) circle = new Geom_Circle(frame, std::abs(radius));
  double t1 = 2 * M_PI;
  if (start.Distance(end) > 1e-12) {
    gp_Vec ve(centre, end);
    double ang = std::atan2(ve.Dot(gp_Vec(frame.YDirection())), ve.Dot(gp_Vec(frame.XDirection())));
    if (ang <= 0) ang += 2 * M_PI;
    t1 = ang;
  }
  return NewCurve(circle, 0.0, t1, false);
}


ICurve* NewEdgeCurve(const Handle(Geom_Curve)& curve, double t0, double t1) {
  if (curve.IsNull()) return nullptr;
  return new CurveObj(curve, t0, t1, false, true);
}

bool CurveGeometry(ICurve* curve, Handle(Geom_Curve)& geom, double& t0, double& t1) {
  auto* c = dynamic_cast<CurveObj*>(curve);
  if (!c) return false;
  geom = c->curve;
  t0 = c->t0;
  t1 = c->t1;
  return true;
}

namespace {

constexpr double kLengthPrecision = 1e-12;  // relative, on each smooth piece
constexpr int kMostParts = 100;             // each smooth piece is cut into
constexpr int kMostSplineDegree = 25;       // the modeller's maximum

// The 15-point Kronrod rule on [-1, 1] and the 7-point Gauss rule whose nodes it extends, from
// the modeller's own tables. node[k] for k = 0..6 is the k-th node from the end (each stands at
// +/- node[k]), node[7] the middle; the Gauss rule takes the odd k, and no weight elsewhere.
struct KronrodTable {
  double node[8];
  double kronrodWeight[8];
  double gaussWeight[8];
};

const KronrodTable& Kronrod15() {
  static const KronrodTable table = [] {
    KronrodTable t{};
    math_Vector kronrodNodes(1, 15), kronrodWeights(1, 15), gaussNodes(1, 7), gaussWeights(1, 7);
    if (!math::KronrodPointsAndWeights(15, kronrodNodes, kronrodWeights) ||
        !math::OrderedGaussPointsAndWeights(7, gaussNodes, gaussWeights))
      throw Standard_Failure("no Gauss-Kronrod table");
    for (int k = 0; k < 8; ++k) {
      t.node[k] = std::abs(kronrodNodes(k + 1));
      t.kronrodWeight[k] = kronrodWeights(k + 1);
    }
    for (int j = 0; j < 4; ++j) t.gaussWeight[2 * j + 1] = gaussWeights(j + 1);
    return t;
  }();
  return table;
}

// One application of the rule to `speed` on [a, b]: the Kronrod estimate and its error, the
// Gauss estimate's difference from it, made smaller where the speed is smooth by the usual
// scaling (the error to the power 1.5 against the speed's spread about its mean).
template <class Speed>
void ApplyKronrod(const Speed& speed, double a, double b, double& value, double& error) {
  const KronrodTable& rule = Kronrod15();
  const double mid = 0.5 * (a + b), half = 0.5 * (b - a);
  double left[7], right[7];
  const double middle = speed(mid);
  double kronrod = middle * rule.kronrodWeight[7], gauss = middle * rule.gaussWeight[7];
  for (int k = 0; k < 7; ++k) {
    const double dx = half * rule.node[k];
    left[k] = speed(mid - dx);
    right[k] = speed(mid + dx);
    kronrod += (left[k] + right[k]) * rule.kronrodWeight[k];
    gauss += (left[k] + right[k]) * rule.gaussWeight[k];
  }
  const double mean = 0.5 * kronrod;
  double spread = std::abs(middle - mean) * rule.kronrodWeight[7];
  for (int k = 0; k < 7; ++k)
    spread += rule.kronrodWeight[k] * (std::abs(left[k] - mean) + std::abs(right[k] - mean));
  value = kronrod * half;
  spread *= half;
  error = std::abs(value - gauss * half);
  if (spread != 0.0 && error != 0.0) {
    const double scale = std::pow(200.0 * error / spread, 1.5);
    if (scale < 1.0) error = std::min(error, spread * scale);
  }
}

// The integral of `speed` over [a, b] to kLengthPrecision relative, bisecting the part of the
// largest error until the errors' sum meets it or the applications run out; false where no
// finite value comes out.
template <class Speed>
bool IntegrateSpeed(const Speed& speed, double a, double b, double& integral) {
  struct Part {
    double a, b, value, error;
  };
  Part parts[kMostParts];
  int count = 1;
  parts[0].a = a;
  parts[0].b = b;
  ApplyKronrod(speed, a, b, parts[0].value, parts[0].error);
  double value = parts[0].value, error = parts[0].error;
  constexpr double kTiny = std::numeric_limits<double>::epsilon();
  while (count < kMostParts && error > kLengthPrecision * (std::abs(value) > kTiny ? std::abs(value) : 1.0)) {
    int worst = 0;
    for (int i = 1; i < count; ++i)
      if (parts[i].error > parts[worst].error) worst = i;
    Part& lower = parts[worst];
    Part& upper = parts[count++];
    const double oldValue = lower.value, oldError = lower.error;
    upper.a = 0.5 * (lower.a + lower.b);
    upper.b = lower.b;
    lower.b = upper.a;
    ApplyKronrod(speed, lower.a, lower.b, lower.value, lower.error);
    ApplyKronrod(speed, upper.a, upper.b, upper.value, upper.error);
    value += lower.value + upper.value - oldValue;
    error += lower.error + upper.error - oldError;
  }
  integral = 0.0;
  for (int i = 0; i < count; ++i) integral += parts[i].value;
  return std::isfinite(integral);
}

// The speed of a curve's parameter through the curve's own evaluator.
class AdaptorSpeed {
 public:
  explicit AdaptorSpeed(const Adaptor3d_Curve& curve) : curve_(curve) {}
  double operator()(double t) const {
    gp_Pnt p;
    gp_Vec d;
    curve_.D1(t, p, d);
    return d.Magnitude();
  }

 private:
  const Adaptor3d_Curve& curve_;
};

// The speed along one span of a B-spline curve, over s in [-1, 1] for the parameters
// mid + s * half of a range within the span: the modeller's Taylor form of the span about `mid`
// (its derivatives there times half^k / k!, of the weighted poles and the weights where the
// curve is rational), evaluated by Horner's scheme. The curve's own evaluator would find the
// span and its expansion again at every node.
class SplineSpanSpeed {
 public:
  SplineSpanSpeed(const Geom_BSplineCurve& curve, double mid, double half)
      : degree_(curve.Degree()), rational_(curve.IsRational()) {
    gp_Pnt poles[kMostSplineDegree + 1];
    double weights[kMostSplineDegree + 1];
    TColgp_Array1OfPnt expansion(poles[0], 1, degree_ + 1);
    TColStd_Array1OfReal weightExpansion(weights[0], 1, degree_ + 1);
    BSplCLib::BuildCache(mid, half, false, degree_, curve.KnotSequence(), curve.Poles(),
                         rational_ ? curve.Weights() : nullptr, expansion,
                         rational_ ? &weightExpansion : nullptr);
    for (int k = 0; k <= degree_; ++k) {
      x_[k] = poles[k].X();
      y_[k] = poles[k].Y();
      z_[k] = poles[k].Z();
      w_[k] = rational_ ? weights[k] : 1.0;
    }
  }

  double operator()(double s) const {
    // The numerator's value and derivative (and the weight's) by one pass of Horner's scheme.
    double x = x_[degree_], y = y_[degree_], z = z_[degree_], dx = 0, dy = 0, dz = 0;
    double w = w_[degree_], dw = 0;
    for (int k = degree_ - 1; k >= 0; --k) {
      dx = dx * s + x;
      dy = dy * s + y;
      dz = dz * s + z;
      x = x * s + x_[k];
      y = y * s + y_[k];
      z = z * s + z_[k];
      if (rational_) {
        dw = dw * s + w;
        w = w * s + w_[k];
      }
    }
    if (!rational_) return std::sqrt(dx * dx + dy * dy + dz * dz);
    // (N / w)' = (N' w - N w') / w^2
    const double vx = dx * w - x * dw, vy = dy * w - y * dw, vz = dz * w - z * dw;
    return std::sqrt(vx * vx + vy * vy + vz * vz) / (w * w);
  }

 private:
  int degree_;
  bool rational_;
  double x_[kMostSplineDegree + 1], y_[kMostSplineDegree + 1], z_[kMostSplineDegree + 1];
  double w_[kMostSplineDegree + 1];
};

// The speed along one span of a B-spline curve (between its knots `from` and `from` + 1) through
// the curve's evaluator told the span: at a point within its rounding of a knot the evaluator
// would otherwise take the span beyond.
class SplineSpanEvaluatorSpeed {
 public:
  SplineSpanEvaluatorSpeed(const Geom_BSplineCurve& curve, int from) : curve_(curve), from_(from) {}
  double operator()(double t) const {
    gp_Pnt p;
    gp_Vec d;
    curve_.LocalD1(t, from_, from_ + 1, p, d);
    return d.Magnitude();
  }

 private:
  const Geom_BSplineCurve& curve_;
  int from_;
};

// The B-spline curve a curve is, with the factor its placement scales lengths by; null where
// it is none (or a periodic one, whose spans wrap around its ends).
Handle(Geom_BSplineCurve) PlainSpline(const Adaptor3d_Curve& curve, double& scale) {
  scale = 1.0;
  const GeomAdaptor_Curve* plain = dynamic_cast<const GeomAdaptor_Curve*>(&curve);
  if (const auto* edge = dynamic_cast<const BRepAdaptor_Curve*>(&curve)) {
    if (!edge->Is3DCurve()) return nullptr;
    plain = &edge->Curve();
    scale = std::abs(edge->Trsf().ScaleFactor());
  }
  if (!plain || plain->GetType() != GeomAbs_BSplineCurve) return nullptr;
  Handle(Geom_BSplineCurve) spline = plain->BSpline();
  if (spline.IsNull() || spline->IsPeriodic() || spline->Degree() > kMostSplineDegree) return nullptr;
  return spline;
}

}  // namespace

// Each smooth piece is integrated on its own by Gauss-Kronrod, bisected only where its error
// estimate asks for it: a uniform refinement of the whole range costs several times as many
// evaluations on curves of many knots, and far more where the speed nearly vanishes. A
// B-spline curve's smooth pieces are its spans, each measured on its own polynomial.
double CurveLength(const Adaptor3d_Curve& curve, double first, double last) {
  if (first > last) std::swap(first, last);
  switch (curve.GetType()) {
    case GeomAbs_Line:
      return curve.Value(first).Distance(curve.Value(last));
    case GeomAbs_Circle:
      return curve.Circle().Radius() * (last - first);
    default:
      break;
  }
  const AdaptorSpeed speed(curve);
  double length = 0.0;
  // `integrated`: the piece's integral, false where it has no settled value.
  auto add = [&](double lo, double hi, bool integrated, double l, double scale) {
    if (integrated)
      length += std::abs(l) * scale;
    else  // no settled estimate (a piece without length): the uniform refinement answers
      length += GCPnts_AbscissaPoint::Length(curve, lo, hi, kLengthPrecision);
  };
  double scale = 1.0;
  const Handle(Geom_BSplineCurve) spline = PlainSpline(curve, scale);
  if (!spline.IsNull()) {
    const TColStd_Array1OfReal& knots = spline->Knots();
    const int from = spline->FirstUKnotIndex(), to = spline->LastUKnotIndex();
    // A range beyond the curve's ends runs on along its end spans, as the curve's evaluator
    // extends them: measured below.
    if (first >= knots(from) && last <= knots(to)) {
      for (int i = from; i < to; ++i) {
        const double lo = std::max(first, knots(i)), hi = std::min(last, knots(i + 1));
        if (!(hi > lo)) continue;
        const double mid = 0.5 * (lo + hi), half = 0.5 * (hi - lo);
        // The expansion is the span's that holds `mid`, found again by the modeller, which takes
        // a point within its rounding of a knot for the next span: a range of a few units in the
        // last place goes through the curve's evaluator, told the span.
        double l = 0.0;
        const bool integrated = half > 64 * Epsilon(std::abs(mid))
                                    ? IntegrateSpeed(SplineSpanSpeed(*spline, mid, half), -1.0, 1.0, l)
                                    : IntegrateSpeed(SplineSpanEvaluatorSpeed(*spline, i), lo, hi, l);
        add(lo, hi, integrated, l, scale);
      }
      return length;
    }
  }
  const int pieces = curve.NbIntervals(GeomAbs_CN);
  TColStd_Array1OfReal bounds(1, pieces + 1);
  curve.Intervals(bounds, GeomAbs_CN);
  bounds(1) = std::min(bounds(1), first);
  bounds(pieces + 1) = std::max(bounds(pieces + 1), last);
  for (int i = 1; i <= pieces; ++i) {
    const double lo = std::max(first, bounds(i)), hi = std::min(last, bounds(i + 1));
    if (!(hi > lo)) continue;
    double l = 0.0;
    const bool integrated = IntegrateSpeed(speed, lo, hi, l);
    add(lo, hi, integrated, l, 1.0);
  }
  return length;
}

void ClosestOnCurve(const Handle(Geom_Curve)& curve, double t0, double t1, const gp_Pnt& p,
                    gp_Pnt& best, double& bestT) {
  bestT = t0;
  best = curve->Value(t0);
  double bestD = best.Distance(p);
  gp_Pnt e = curve->Value(t1);
  if (e.Distance(p) < bestD) {
    bestD = e.Distance(p);
    best = e;
    bestT = t1;
  }
  GeomAPI_ProjectPointOnCurve proj(p, curve, t0, t1);
  for (int i = 1; i <= proj.NbPoints(); ++i) {
    if (proj.Distance(i) < bestD) {
      bestD = proj.Distance(i);
      best = proj.Point(i);
      bestT = proj.Parameter(i);
    }
  }
}

Handle(Geom_BSplineCurve) CurveAsBSpline(const Handle(Geom_Curve)& c, double t0, double t1) {
  Handle(Geom_Curve) curve = Unwrap(c);
  if (auto b = Handle(Geom_BSplineCurve)::DownCast(curve)) return Prepare(b, t0, t1);
  if (Precision::IsInfinite(t0) || Precision::IsInfinite(t1) || !(t0 < t1)) return nullptr;
  Handle(Geom_TrimmedCurve) trimmed = new Geom_TrimmedCurve(curve, t0, t1);
  Handle(Geom_BSplineCurve) b = GeomConvert::CurveToBSplineCurve(trimmed);
  if (b.IsNull()) return b;
  if (b->IsPeriodic()) b->SetNotPeriodic();
  return b;
}

bool PackCurve(const Handle(Geom_Curve)& curve, double t0, double t1, std::vector<double>& out) {
  Handle(Geom_BSplineCurve) b = CurveAsBSpline(curve, t0, t1);
  if (b.IsNull()) return false;
  const int n = b->NbPoles(), order = b->Degree() + 1, dim = b->IsRational() ? 4 : 3;
  out.clear();
  out.reserve(2 + static_cast<std::size_t>(n + order) + static_cast<std::size_t>(n) * dim);
  out.push_back(PackInts(dim, order));
  out.push_back(PackInts(n, 0));
  TColStd_Array1OfReal knots(1, n + order);
  b->KnotSequence(knots);
  for (int i = 1; i <= n + order; ++i) out.push_back(knots(i));
  for (int i = 1; i <= n; ++i) {
    gp_Pnt p = b->Pole(i);
    out.push_back(p.X());
    out.push_back(p.Y());
    out.push_back(p.Z());
    if (dim == 4) out.push_back(b->Weight(i));
  }
  return true;
}

HRESULT PackedArrayValue(const std::vector<double>& data, VARIANT* value) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_R8, 0, static_cast<ULONG>(data.size()));
  void* out = nullptr;
  if (!array || FAILED(SafeArrayAccessData(array, &out))) {
    if (array) SafeArrayDestroy(array);
    return E_OUTOFMEMORY;
  }
  std::copy(data.begin(), data.end(), static_cast<double*>(out));
  SafeArrayUnaccessData(array);
  VariantClear(value);
  value->vt = VT_ARRAY | VT_R8;
  value->parray = array;
  return S_OK;
}

namespace {

// The direction's part [a, b] of a B-spline surface's [lo, hi]: clamped to the surface, since a
// face's box may stick out of its surface by rounding, and left whole when it covers the
// surface (or a full period) within the tolerance. False when nothing is cut.
bool CutRange(double& a, double& b, double lo, double hi, bool periodic, double period, double tol) {
  if (!(a < b)) return false;
  if (periodic) return b - a < period - tol;
  a = std::max(a, lo);
  b = std::min(b, hi);
  if (!(b - a > tol)) return false;
  return a > lo + tol || b < hi - tol;
}

// Cuts a B-spline surface to the box [u0, u1] x [v0, v1]: what lies outside a face is none of
// the face's geometry (its knots, its kinks). Directions the box covers stay whole. A box side
// that lies within the modeller's precision (1e-7 along the surface) of a knot is that knot: a
// face that ends at a knot line (where faces are often split) has it as its boundary, not as a
// line just inside.
void CutToBox(Handle(Geom_BSplineSurface)& b, double u0, double u1, double v0, double v1) {
  double lu, hu, lv, hv;
  b->Bounds(lu, hu, lv, hv);
  // A box that covers the surface (or a full period) in both directions cuts nothing whatever
  // the tolerance: the surface's resolution, a walk over all its poles, is not needed.
  auto covers = [](double a, double z, double lo, double hi, bool periodic, double period) {
    return periodic ? z - a >= period : a <= lo && z >= hi;
  };
  if (covers(u0, u1, lu, hu, b->IsUPeriodic(), b->IsUPeriodic() ? b->UPeriod() : 0.0) &&
      covers(v0, v1, lv, hv, b->IsVPeriodic(), b->IsVPeriodic() ? b->VPeriod() : 0.0))
    return;
  const GeomAdaptor_Surface adaptor(b);
  const double tolU = std::max(Precision::PConfusion(), adaptor.UResolution(Precision::Confusion()));
  const double tolV = std::max(Precision::PConfusion(), adaptor.VResolution(Precision::Confusion()));
  const bool cutU = CutRange(u0, u1, lu, hu, b->IsUPeriodic(), b->IsUPeriodic() ? b->UPeriod() : 0.0, tolU);
  const bool cutV = CutRange(v0, v1, lv, hv, b->IsVPeriodic(), b->IsVPeriodic() ? b->VPeriod() : 0.0, tolV);
  if (!cutU && !cutV) return;
  Handle(Geom_BSplineSurface) cut = Handle(Geom_BSplineSurface)::DownCast(b->Copy());
  try {
    cut->CheckAndSegment(cutU ? u0 : lu, cutU ? u1 : hu, cutV ? v0 : lv, cutV ? v1 : hv, tolU, tolV);
  } catch (const Standard_Failure&) {
    return;  // the whole surface, as before: better than none
  }
  b = cut;
}

}  // namespace

Handle(Geom_BSplineSurface) SurfaceToPack(const Handle(Geom_Surface)& surface, double u0, double u1, double v0,
                                          double v1) {
  Handle(Geom_BSplineSurface) b = Handle(Geom_BSplineSurface)::DownCast(surface);
  if (!b.IsNull()) {
    // Cutting makes a copy of its own; the face's own surface is copied only where opening a
    // periodic direction would change it.
    CutToBox(b, u0, u1, v0, v1);
    if (b.get() == surface.get() && (b->IsUPeriodic() || b->IsVPeriodic()))
      b = Handle(Geom_BSplineSurface)::DownCast(b->Copy());
  } else {
    // A closed direction converts over at most one period: a face's box may exceed it by
    // rounding (a full torus: 0 to 2pi plus one unit in the last place), which the analytic
    // conversions refuse.
    auto onePeriod = [](double a, double& b, double period) {
      if (b - a <= period) return;
      b = a + period;
      while (b - a > period) b = std::nextafter(b, a);
    };
    if (surface->IsUPeriodic()) onePeriod(u0, u1, surface->UPeriod());
    if (surface->IsVPeriodic()) onePeriod(v0, v1, surface->VPeriod());
    Handle(Geom_Surface) bounded = new Geom_RectangularTrimmedSurface(surface, u0, u1, v0, v1);
    b = GeomConvert::SurfaceToBSplineSurface(bounded);
  }
  if (b.IsNull()) return b;
  if (b->IsUPeriodic()) b->SetUNotPeriodic();
  if (b->IsVPeriodic()) b->SetVNotPeriodic();
  return b;
}

std::size_t PackedSurfaceSize(const Handle(Geom_BSplineSurface)& b) {
  const int nu = b->NbUPoles(), nv = b->NbVPoles();
  const int ou = b->UDegree() + 1, ov = b->VDegree() + 1;
  const int dim = b->IsURational() || b->IsVRational() ? 4 : 3;
  return 4 + static_cast<std::size_t>(nu + ou + nv + ov) + static_cast<std::size_t>(nu) * nv * dim;
}

bool WritePackedSurface(const Handle(Geom_BSplineSurface)& b, double* out) {
  const int nu = b->NbUPoles(), nv = b->NbVPoles();
  const int ou = b->UDegree() + 1, ov = b->VDegree() + 1;
  const bool rational = b->IsURational() || b->IsVRational();
  const int dim = rational ? 4 : 3;
  const TColStd_Array1OfReal& uk = b->UKnotSequence();
  const TColStd_Array1OfReal& vk = b->VKnotSequence();
  if (uk.Length() != nu + ou || vk.Length() != nv + ov) return false;
  double* at = out;
  *at++ = PackInts(ou, ov);
  *at++ = PackInts(nu, nv);
  *at++ = PackInts(0, 0);
  *at++ = PackInts(dim, 0);
  at = std::copy(uk.begin(), uk.end(), at);
  at = std::copy(vk.begin(), vk.end(), at);
  // The poles (and weights) from the surface's own arrays: a terrain's surface is hundreds of
  // thousands of values.
  const TColgp_Array2OfPnt& poles = b->Poles();
  if (!rational) {
    // A row's poles lie side by side, three coordinates each, as the packed form holds them.
    static_assert(sizeof(gp_Pnt) == 3 * sizeof(double) && std::is_trivially_copyable_v<gp_Pnt>);
    for (int i = 0; i < nu; ++i, at += 3 * static_cast<std::size_t>(nv))
      std::memcpy(at, &poles(poles.LowerRow() + i, poles.LowerCol()), static_cast<std::size_t>(nv) * sizeof(gp_Pnt));
    return true;
  }
  const TColStd_Array2OfReal* weights = b->Weights();
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      const gp_XYZ& p = poles(poles.LowerRow() + i, poles.LowerCol() + j).XYZ();
      at[0] = p.X();
      at[1] = p.Y();
      at[2] = p.Z();
      at[3] = weights ? (*weights)(weights->LowerRow() + i, weights->LowerCol() + j) : b->Weight(i + 1, j + 1);
      at += dim;
    }
  return true;
}

bool PackSurface(const Handle(Geom_Surface)& surface, double u0, double u1, double v0, double v1,
                 std::vector<double>& out) {
  const Handle(Geom_BSplineSurface) b = SurfaceToPack(surface, u0, u1, v0, v1);
  if (b.IsNull()) return false;
  out.resize(PackedSurfaceSize(b));
  return WritePackedSurface(b, out.data());
}

Handle(Geom_BSplineCurve) UnpackCurve(const std::int32_t* header, const double* flat,
                                      const double* values) {
  const int dim = static_cast<int>(header[0]), order = static_cast<int>(header[1]);
  const int n = static_cast<int>(header[2]);
  if ((dim != 3 && dim != 4) || order < 2 || n < order || !flat || !values) return nullptr;
  TColgp_Array1OfPnt poles(1, n);
  TColStd_Array1OfReal weights(1, n);
  for (int i = 0; i < n; ++i) {
    const double* v = values + i * dim;
    poles(i + 1) = gp_Pnt(v[0], v[1], v[2]);
    weights(i + 1) = dim == 4 ? v[3] : 1.0;
  }
  // Flat knots to distinct knots and multiplicities.
  std::vector<double> k;
  std::vector<int> m;
  for (int i = 0; i < n + order; ++i) {
    if (!k.empty() && std::abs(flat[i] - k.back()) < 1e-14) {
      ++m.back();
    } else {
      k.push_back(flat[i]);
      m.push_back(1);
    }
  }
  TColStd_Array1OfReal knots(1, static_cast<int>(k.size()));
  TColStd_Array1OfInteger mults(1, static_cast<int>(k.size()));
  for (std::size_t i = 0; i < k.size(); ++i) {
    knots(static_cast<int>(i) + 1) = k[i];
    mults(static_cast<int>(i) + 1) = m[i];
  }
  if (dim == 4) return new Geom_BSplineCurve(poles, weights, knots, mults, order - 1);
  return new Geom_BSplineCurve(poles, knots, mults, order - 1);
}

}  // namespace halvory::platform::geometry
