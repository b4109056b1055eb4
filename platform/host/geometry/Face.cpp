// Host faces: measures, surfaces, loops, edges, display triangles and the marks the
// application puts on faces.
#include "platform/host/geometry/HostGeometry.h"

#include <algorithm>
#include <Geom2dConvert.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Precision.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Ellipse.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <math.hxx>
#include <math_Vector.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>

#include "platform/host/geometry/Mesh.h"
#include "platform/host/geometry/Packing.h"

namespace halvory::platform::geometry {

FaceObj* AsFace(IUnknown* unknown) {
  if (!unknown) return nullptr;
  IFace2* face = nullptr;
  if (FAILED(unknown->QueryInterface(IID_OF(IFace2), reinterpret_cast<void**>(&face))) || !face)
    return nullptr;
  // Only this library's faces also answer IEntity through a TopoObject; check the body link.
  auto* obj = dynamic_cast<FaceObj*>(face);
  face->Release();
  return obj;
}

HRESULT FaceObj::FaceInSurfaceSense(VARIANT_BOOL* opposite) {
  HOST_REQUEST("IFace2::FaceInSurfaceSense");
  if (!opposite) return E_POINTER;
  HOST_ANSWER(opposite, VARIANT_BOOL);
  *opposite = face.Orientation() == TopAbs_REVERSED ? 1 : 0;
  return S_OK;
}

HRESULT FaceObj::IGetBox(double* box) {
  HOST_REQUEST("IFace2::IGetBox");
  if (!box) return E_POINTER;
  Bnd_Box b;
  if (!Guarded([&] {
        BRepBndLib::AddOptimal(face, b, false, false);
        return !b.IsVoid();
      }))
    return E_FAIL;
  b.Get(box[0], box[1], box[2], box[3], box[4], box[5]);
  return S_OK;
}

HRESULT FaceObj::IGetUVBounds(double* uv) {
  HOST_REQUEST("IFace2::IGetUVBounds");
  if (!uv) return E_POINTER;
  if (!UVBox(uv[0], uv[1], uv[2], uv[3])) return E_FAIL;
  return S_OK;
}

bool FaceObj::UVBox(double& u0, double& u1, double& v0, double& v1) {
  if (!uvBoxCache) {
    std::array<double, 4> box{};
    if (!Guarded([&] {
          BRepTools::UVBounds(face, box[0], box[1], box[2], box[3]);
          return true;
        }))
      return false;
    uvBoxCache = box;
  }
  u0 = (*uvBoxCache)[0];
  u1 = (*uvBoxCache)[1];
  v0 = (*uvBoxCache)[2];
  v1 = (*uvBoxCache)[3];
  return true;
}

void FaceObj::ForgetShape() {
  areaCache.reset();
  uvBoxCache.reset();
  surfaceCache.Reset();
  triangles.clear();
  trianglesBuilt = false;
  classifier.reset();
}

ISurface* FaceObj::Surface() {
  if (!surfaceCache) {
    Handle(Geom_Surface) geometry;
    double u0, u1, v0, v1;
    if (!Guarded([&] {
          geometry = BRep_Tool::Surface(face);
          return !geometry.IsNull();
        }) ||
        !UVBox(u0, u1, v0, v1))
      return nullptr;
    ISurface* s = NewSurface(geometry, u0, u1, v0, v1);
    if (!s) return nullptr;
    surfaceCache = ComPtr<ISurface>::Attach(s);
  }
  return surfaceCache.Get();
}

bool FaceObj::NearestPoint(const gp_Pnt& p, gp_Pnt& q, double& u, double& v) {
  ISurface* surface = Surface();
  if (!surface) return false;
  // A point within the face's tolerance of its surface: the surface's nearest point, when it
  // lies on the face (on its boundary included). The surface's projector and the face's
  // classifier are both made once. Farther away the surface's projector, which finds the feet
  // of perpendiculars only, may miss a nearer point on the face's boundary.
  if (ProjectOnSurface(surface, p, u, v, q) && Guarded([&] {
        if (!classifier) {
          nearTolerance = std::max({BRep_Tool::Tolerance(face), BRep_Tool::MaxTolerance(face, TopAbs_EDGE),
                                    BRep_Tool::MaxTolerance(face, TopAbs_VERTEX), Precision::Confusion()});
          classifier = std::make_unique<BRepTopAdaptor_FClass2d>(face, Precision::PConfusion());
        }
        return p.Distance(q) <= nearTolerance && classifier->Perform(gp_Pnt2d(u, v)) != TopAbs_OUT;
      }))
    return true;
  // Otherwise the nearest point of the face's boundary (or of its inside, which the surface's
  // projector missed), placed on the surface: on an edge by the edge's curve on the face, at a
  // vertex by the vertex's parameters on the face, so that a point within an edge's tolerance
  // of the face has the surface parameters of the face's own boundary.
  TopoDS_Vertex at = BRepBuilderAPI_MakeVertex(p);
  BRepExtrema_DistShapeShape dist(at, face);
  if (!dist.IsDone() || dist.NbSolution() < 1) return false;
  q = dist.PointOnShape2(1);
  bool placed = false;
  switch (dist.SupportTypeShape2(1)) {
    case BRepExtrema_IsInFace:
      dist.ParOnFaceS2(1, u, v);
      placed = true;
      break;
    case BRepExtrema_IsOnEdge: {
      const TopoDS_Edge edge = TopoDS::Edge(dist.SupportOnShape2(1));
      double t = 0, f = 0, l = 0;
      dist.ParOnEdgeS2(1, t);
      Handle(Geom2d_Curve) c = BRep_Tool::SameParameter(edge) ? BRep_Tool::CurveOnSurface(edge, face, f, l)
                                                               : Handle(Geom2d_Curve)();
      if (!c.IsNull()) {
        c->Value(t).Coord(u, v);
        placed = true;
      }
      break;
    }
    case BRepExtrema_IsVertex:
      placed = Guarded([&] {
        BRep_Tool::Parameters(TopoDS::Vertex(dist.SupportOnShape2(1)), face).Coord(u, v);
        return true;
      });
      break;
  }
  if (!placed) {
    const gp_Pnt boundary = q;
    return ProjectOnSurface(surface, boundary, u, v, q);
  }
  Handle(Geom_Surface) geometry;
  if (!SurfaceGeometry(surface, geometry, nullptr)) return false;
  q = geometry->Value(u, v);
  return true;
}

HRESULT FaceObj::IGetClosestPointOn(double x, double y, double z, double* out) {
  HOST_REQUEST("IFace2::IGetClosestPointOn");
  if (!out) return E_POINTER;
  gp_Pnt q;
  double u = 0, v = 0;
  if (!Guarded([&] { return NearestPoint(gp_Pnt(x, y, z), q, u, v); })) return E_FAIL;
  const double r[5] = {q.X(), q.Y(), q.Z(), u, v};
  std::copy(r, r + 5, out);
  return S_OK;
}

namespace {

// sin(x) / x, without the loss of sin(x) / x near 0.
double Sinc(double x) { return std::abs(x) < 1e-4 ? 1 - x * x / 6 : std::sin(x) / x; }

// The area element of a face's surface per unit of u and v, a + b v + c cos v, and the v range
// where it is known not to be negative.
struct AreaElement {
  double a = 0, b = 0, c = 0;
  double vLow = -HUGE_VAL, vHigh = HUGE_VAL;
  bool plane = false;
  bool NotNegativeAt(double v) const {
    constexpr double kSlack = 1e-9;
    // A cone's element is zero at its apex: at the end of a face that reaches the apex it may
    // come out a rounding below zero, as a + b v of the two terms' size. Anything farther is
    // the other nappe's.
    constexpr double kRounding = 1e-12;
    return v >= vLow - kSlack && v <= vHigh + kSlack && a + b * v >= -kRounding * (std::abs(a) + std::abs(b * v));
  }
};

// The face's surface under any rectangular trims, where the face is placed without a scale, so
// that the surface's own area element measures it (a scaled placement scales the area: such
// faces are left to the integration); null otherwise.
Handle(Geom_Surface) MeasurableSurface(const TopoDS_Face& face) {
  TopLoc_Location location;
  Handle(Geom_Surface) surface = BRep_Tool::Surface(face, location);
  if (surface.IsNull() || std::abs(std::abs(location.Transformation().ScaleFactor()) - 1) > 1e-12) return {};
  while (auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(surface)) surface = trimmed->BasisSurface();
  return surface;
}

bool ElementOf(const Handle(Geom_Surface)& s, AreaElement& j) {
  if (Handle(Geom_Plane)::DownCast(s)) {
    j.a = 1;
    j.plane = true;
  } else if (auto cylinder = Handle(Geom_CylindricalSurface)::DownCast(s)) {
    j.a = cylinder->Radius();
  } else if (auto cone = Handle(Geom_ConicalSurface)::DownCast(s)) {
    j.a = cone->RefRadius();
    j.b = std::sin(cone->SemiAngle());
  } else if (auto sphere = Handle(Geom_SphericalSurface)::DownCast(s)) {
    j.c = sphere->Radius() * sphere->Radius();
    j.vLow = -M_PI / 2;
    j.vHigh = M_PI / 2;
  } else if (auto torus = Handle(Geom_ToroidalSurface)::DownCast(s)) {
    if (torus->MajorRadius() < torus->MinorRadius()) return false;
    j.a = torus->MinorRadius() * torus->MajorRadius();
    j.c = torus->MinorRadius() * torus->MinorRadius();
  } else {
    return false;
  }
  return true;
}

// The integral of (u - uShift) J(v) dv along a line p(t) = p + t d, t from f to l.
bool LineIntegral(const Geom2d_Line& line, double f, double l, double uShift, const AreaElement& j,
                  double& out) {
  const double pu = line.Location().X() - uShift, pv = line.Location().Y();
  const double du = line.Direction().X(), dv = line.Direction().Y();
  auto u = [&](double t) { return pu + du * t; };
  auto v = [&](double t) { return pv + dv * t; };
  // v is linear along the line: its ends bound it.
  if (!j.NotNegativeAt(v(f)) || !j.NotNegativeAt(v(l))) return false;
  const double m = 0.5 * (f + l), h = 0.5 * (l - f);
  // (u) (a + b v) v' is quadratic in t: Simpson's rule is exact.
  auto g = [&](double t) { return u(t) * (j.a + j.b * v(t)) * dv; };
  out = (l - f) / 6 * (g(f) + 4 * g(m) + g(l));
  // u cos v v' = (u sin v)' - u' sin v.
  if (j.c != 0)
    out += j.c * (u(l) * std::sin(v(l)) - u(f) * std::sin(v(f)) -
                  du * (l - f) * std::sin(v(m)) * Sinc(dv * h));
  return true;
}

// The integral of (u - uShift) dv along an arc of a circle or ellipse c + A cos t + B sin t.
double ConicIntegral(const gp_Ax22d& axes, double ra, double rb, double f, double l, double uShift) {
  const double cu = axes.Location().X() - uShift;
  const double au = ra * axes.XDirection().X(), av = ra * axes.XDirection().Y();
  const double bu = rb * axes.YDirection().X(), bv = rb * axes.YDirection().Y();
  auto cos2 = [](double t) { return t / 2 + std::sin(2 * t) / 4; };
  auto sin2 = [](double t) { return t / 2 - std::sin(2 * t) / 4; };
  auto sincos = [](double t) { return std::sin(t) * std::sin(t) / 2; };
  return cu * (av * (std::cos(l) - std::cos(f)) + bv * (std::sin(l) - std::sin(f))) +
         au * bv * (cos2(l) - cos2(f)) - bu * av * (sin2(l) - sin2(f)) +
         (bu * bv - au * av) * (sincos(l) - sincos(f));
}

// The same along a non-rational B-spline on a surface whose element is a + b v: on each span
// the integrand is a polynomial of degree 2p - 1 (3p - 1 with b), which that many Gauss points
// integrate exactly.
bool SplineIntegral(const Geom2d_BSplineCurve& spline, double f, double l, double uShift,
                    const AreaElement& j, double& out) {
  if (spline.IsRational() || j.c != 0) return false;
  // The spans below cover the knots' range only: a periodic curve's edge that runs past its
  // last knot is left to the integration.
  if (f < spline.FirstParameter() - Precision::PConfusion() || l > spline.LastParameter() + Precision::PConfusion())
    return false;
  // The curve lies in its poles' hull: their v bound the element's sign.
  for (int i = 1; i <= spline.NbPoles(); ++i)
    if (!j.NotNegativeAt(spline.Pole(i).Y())) return false;
  const int p = spline.Degree();
  const int n = std::max(1, (2 * p + (j.b != 0 ? p : 0)) / 2 + 1);
  if (n > math::GaussPointsMax()) return false;
  math_Vector x(1, n), w(1, n);
  math::GaussPoints(n, x);
  math::GaussWeights(n, w);
  out = 0;
  for (int k = spline.FirstUKnotIndex(); k < spline.LastUKnotIndex(); ++k) {
    const double t0 = std::max(f, spline.Knot(k)), t1 = std::min(l, spline.Knot(k + 1));
    if (!(t1 > t0)) continue;
    const double mid = 0.5 * (t0 + t1), half = 0.5 * (t1 - t0);
    double span = 0;
    for (int i = 1; i <= n; ++i) {
      gp_Pnt2d q;
      gp_Vec2d d;
      spline.D1(mid + half * x(i), q, d);
      span += w(i) * (q.X() - uShift) * (j.a + j.b * q.Y()) * d.Y();
    }
    out += half * span;
  }
  return true;
}

// The curve on `face` of one of its boundary edges, over [f, l], with its trims taken off;
// false for an edge inside the face or touching it from outside (it bounds nothing; the
// integration knows how it takes them) and for an edge without a curve on the face.
bool BoundaryCurve(const TopoDS_Edge& edge, const TopoDS_Face& face, Handle(Geom2d_Curve)& curve, double& f,
                   double& l) {
  if (edge.Orientation() != TopAbs_FORWARD && edge.Orientation() != TopAbs_REVERSED) return false;
  curve = BRep_Tool::CurveOnSurface(edge, face, f, l);
  if (curve.IsNull()) return false;
  while (auto trimmed = Handle(Geom2d_TrimmedCurve)::DownCast(curve)) curve = trimmed->BasisCurve();
  return true;
}

}  // namespace

bool ClosedFormArea(const TopoDS_Face& given, double uShift, double& area) {
  const TopoDS_Face face = TopoDS::Face(given.Oriented(TopAbs_FORWARD));
  const Handle(Geom_Surface) surface = MeasurableSurface(face);
  AreaElement j;
  if (surface.IsNull() || !ElementOf(surface, j)) return false;
  double sum = 0;
  for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
    double f = 0, l = 0;
    Handle(Geom2d_Curve) curve;
    if (!BoundaryCurve(edge, face, curve, f, l)) return false;
    double part = 0;
    if (auto line = Handle(Geom2d_Line)::DownCast(curve)) {
      if (!LineIntegral(*line, f, l, uShift, j, part)) return false;
    } else if (auto spline = Handle(Geom2d_BSplineCurve)::DownCast(curve)) {
      if (!SplineIntegral(*spline, f, l, uShift, j, part)) return false;
    } else if (!j.plane) {
      return false;
    } else if (auto circle = Handle(Geom2d_Circle)::DownCast(curve)) {
      part = ConicIntegral(circle->Position(), circle->Radius(), circle->Radius(), f, l, uShift);
    } else if (auto ellipse = Handle(Geom2d_Ellipse)::DownCast(curve)) {
      part = ConicIntegral(ellipse->Position(), ellipse->MajorRadius(), ellipse->MinorRadius(), f, l,
                           uShift);
    } else {
      return false;
    }
    sum += edge.Orientation() == TopAbs_REVERSED ? -part : part;
  }
  if (!(sum > 0)) return false;
  area = sum;
  return true;
}

namespace {

// The face's measurable surface (above) where it is a non-periodic B-spline; null otherwise.
Handle(Geom_BSplineSurface) MeasurableSpline(const TopoDS_Face& face) {
  const auto spline = Handle(Geom_BSplineSurface)::DownCast(MeasurableSurface(face));
  if (spline.IsNull() || spline->IsUPeriodic() || spline->IsVPeriodic()) return {};
  return spline;
}

// An edge's p-curve where it is an iso-line of its surface: `axis` 0 where u is constant
// (then `at` is that u, and `from`/`to` the v at the edge's ends), 1 where v is. A line counts
// where its direction has an exact zero: it then keeps that coordinate exactly. A B-spline
// counts where its poles' coordinate spreads over no more than `spread` (0 where every pole has
// the same): the curve, in its poles' hull, keeps within that spread of its first pole's.
struct IsoSide {
  int axis = 0;
  double at = 0, from = 0, to = 0;
  double spread = 0;
};

bool IsoSideOf(const Handle(Geom2d_Curve)& curve, double f, double l, IsoSide& side) {
  if (auto line = Handle(Geom2d_Line)::DownCast(curve)) {
    if (line->Direction().X() == 0) side.axis = 0;
    else if (line->Direction().Y() == 0) side.axis = 1;
    else return false;
    side.at = line->Location().Coord(side.axis + 1);
  } else if (auto spline = Handle(Geom2d_BSplineCurve)::DownCast(curve)) {
    // Each coordinate's spread over the poles; the side runs along the coordinate that spreads
    // least, a modeller's rounding of a constant one.
    double low[2] = {HUGE_VAL, HUGE_VAL}, high[2] = {-HUGE_VAL, -HUGE_VAL};
    for (int i = 1; i <= spline->NbPoles(); ++i)
      for (int k = 0; k < 2; ++k) {
        low[k] = std::min(low[k], spline->Pole(i).Coord(k + 1));
        high[k] = std::max(high[k], spline->Pole(i).Coord(k + 1));
      }
    side.axis = high[0] - low[0] <= high[1] - low[1] ? 0 : 1;
    side.spread = std::max(high[side.axis] - spline->Pole(1).Coord(side.axis + 1),
                           spline->Pole(1).Coord(side.axis + 1) - low[side.axis]);
    side.at = spline->Pole(1).Coord(side.axis + 1);
  } else {
    return false;
  }
  side.from = curve->Value(f).Coord(2 - side.axis);
  side.to = curve->Value(l).Coord(2 - side.axis);
  return true;
}

// The p + 1 B-spline basis functions of degree p that are not zero on the span of flat knots
// k(i) <= t < k(i + 1) (the first is that of pole i - p), and their derivatives, by the
// Cox–de Boor recurrence (p at most the modeller's highest degree, 25).
void SpanBasis(const TColStd_Array1OfReal& k, int i, int p, double t, double* value, double* slope) {
  double left[26], right[26];
  value[0] = 1;
  for (int j = 1; j <= p; ++j) {
    left[j] = t - k(i + 1 - j);
    right[j] = k(i + j) - t;
    double saved = 0;
    for (int r = 0; r < j; ++r) {
      const double share = value[r] / (right[r + 1] + left[j - r]);
      if (j == p) slope[r] = (r == 0 ? 0.0 : slope[r]) - p * share, slope[r + 1] = p * share;
      value[r] = saved + right[r + 1] * share;
      saved = left[j - r] * share;
    }
    value[j] = saved;
  }
  if (p == 0) slope[0] = 0;
}

// |Su x Sv| of a non-periodic B-spline surface on one knot cell, at points of one v after
// another: the cell's pole rows are summed with the v basis once per v, so each point costs
// the u basis and a few dozen multiplications. Every point takes the cell's own polynomial,
// also one on its side.
class CellElement {
 public:
  CellElement(const Geom_BSplineSurface& s, int uSpan, int vSpan)
      : s_(s), weights_(s.Weights()), pu_(s.UDegree()), pv_(s.VDegree()), rows_(8 * (pu_ + 1)) {
    uLow_ = s.UKnot(uSpan), uHigh_ = s.UKnot(uSpan + 1);
    vLow_ = s.VKnot(vSpan), vHigh_ = s.VKnot(vSpan + 1);
    uFlat_ = LastFlat(s.UKnotSequence(), uLow_);
    vFlat_ = LastFlat(s.VKnotSequence(), vLow_);
  }

  // Sums the cell's pole rows with the v basis at v, for the points of that v.
  void AtV(double v) {
    double value[26], slope[26];
    SpanBasis(s_.VKnotSequence(), vFlat_, pv_, v, value, slope);
    const int u0 = uFlat_ - pu_, v0 = vFlat_ - pv_;
    for (int m = 0; m <= pu_; ++m) {
      double* h = &rows_[8 * m];
      std::fill(h, h + 8, 0.0);
      for (int k = 0; k <= pv_; ++k) {
        const gp_Pnt& pole = s_.Pole(u0 + m, v0 + k);
        const double weight = weights_ ? (*weights_)(u0 + m, v0 + k) : 1.0;
        const double n0 = value[k] * weight, n1 = slope[k] * weight;
        h[0] += n0 * pole.X(), h[1] += n0 * pole.Y(), h[2] += n0 * pole.Z(), h[3] += n0;
        h[4] += n1 * pole.X(), h[5] += n1 * pole.Y(), h[6] += n1 * pole.Z(), h[7] += n1;
      }
    }
  }

  // Within the cell, or a millionth of it beyond (where a curve on the surface overshoots the
  // surface's range by its rounding): the cell's polynomial is taken on there.
  bool Holds(double u, double v) const {
    const double du = 1e-6 * (uHigh_ - uLow_), dv = 1e-6 * (vHigh_ - vLow_);
    return u >= uLow_ - du && u <= uHigh_ + du && v >= vLow_ - dv && v <= vHigh_ + dv;
  }

  // The cell's u basis functions at one u, and their derivatives.
  struct Basis {
    double value[26], slope[26];
  };
  void UBasis(double u, Basis& basis) const {
    SpanBasis(s_.UKnotSequence(), uFlat_, pu_, u, basis.value, basis.slope);
  }

  // |Su x Sv| at u on the v of the last AtV.
  double At(double u) const {
    Basis basis;
    UBasis(u, basis);
    return At(basis);
  }

  // The same at the u whose basis is given.
  double At(const Basis& basis) const {
    const double* value = basis.value;
    const double* slope = basis.slope;
    double p[4] = {0, 0, 0, 0}, pU[4] = {0, 0, 0, 0}, pV[4] = {0, 0, 0, 0};
    for (int m = 0; m <= pu_; ++m) {
      const double* h = &rows_[8 * m];
      for (int t = 0; t < 4; ++t) {
        p[t] += value[m] * h[t];
        pU[t] += slope[m] * h[t];
        pV[t] += value[m] * h[4 + t];
      }
    }
    gp_Vec su(pU[0], pU[1], pU[2]), sv(pV[0], pV[1], pV[2]);
    if (weights_) {
      const gp_Vec point(p[0] / p[3], p[1] / p[3], p[2] / p[3]);
      su = (su - point * pU[3]) / p[3];
      sv = (sv - point * pV[3]) / p[3];
    }
    return su.Crossed(sv).Magnitude();
  }

 private:
  // The last flat knot equal to a span's first knot: the span's index in the flat knots.
  static int LastFlat(const TColStd_Array1OfReal& flat, double knot) {
    int i = flat.Lower();
    while (i + 1 <= flat.Upper() && flat(i + 1) <= knot) ++i;
    return i;
  }

  const Geom_BSplineSurface& s_;
  const TColStd_Array2OfReal* weights_;
  const int pu_, pv_;
  std::vector<double> rows_;
  int uFlat_ = 0, vFlat_ = 0;
  double uLow_ = 0, uHigh_ = 0, vLow_ = 0, vHigh_ = 0;
};

// The knot span of a non-periodic B-spline's knots holding [from, to], or 0.
int SpanHolding(const TColStd_Array1OfReal& knots, double from, double to) {
  for (int i = knots.Lower(); i < knots.Upper(); ++i)
    if (knots(i) <= from && to <= knots(i + 1)) return i;
  return 0;
}

// The area of one cell [a, b] x [c, d] of a non-periodic B-spline surface's knot grid, inside
// the knot cell `element` takes: Gauss–Legendre of order n each way on |Su x Sv|, the u basis
// worked out once per u node and the cell's pole rows summed once per v node.
double CellArea(CellElement& element, double a, double b, double c, double d, int n) {
  math_Vector x(1, n), w(1, n);
  math::GaussPoints(n, x);
  math::GaussWeights(n, w);
  const double mu = 0.5 * (a + b), hu = 0.5 * (b - a), mv = 0.5 * (c + d), hv = 0.5 * (d - c);
  std::vector<CellElement::Basis> uBasis(n);
  for (int i = 0; i < n; ++i) element.UBasis(mu + hu * x(i + 1), uBasis[i]);
  double sum = 0;
  for (int j = 1; j <= n; ++j) {
    element.AtV(mv + hv * x(j));
    double line = 0;
    for (int i = 0; i < n; ++i) line += w(i + 1) * element.At(uBasis[i]);
    sum += w(j) * line;
  }
  return sum * hu * hv;
}

}  // namespace

bool IsoRectangleArea(const TopoDS_Face& given, double& area) {
  const TopoDS_Face face = TopoDS::Face(given.Oriented(TopAbs_FORWARD));
  const Handle(Geom_BSplineSurface) spline = MeasurableSpline(face);
  if (spline.IsNull()) return false;
  std::vector<IsoSide> sides;
  // Per axis, the constant coordinates met: the rectangle's two sides.
  double box[2][2] = {{HUGE_VAL, -HUGE_VAL}, {HUGE_VAL, -HUGE_VAL}};
  for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
    double f = 0, l = 0;
    Handle(Geom2d_Curve) curve;
    IsoSide side;
    if (!BoundaryCurve(edge, face, curve, f, l) || !IsoSideOf(curve, f, l, side)) return false;
    if (edge.Orientation() == TopAbs_REVERSED) std::swap(side.from, side.to);
    box[side.axis][0] = std::min(box[side.axis][0], side.at);
    box[side.axis][1] = std::max(box[side.axis][1], side.at);
    sides.push_back(side);
  }
  const double du = box[0][1] - box[0][0], dv = box[1][1] - box[1][0];
  if (!(du > 0 && dv > 0)) return false;
  // A side may stray from its line by the spread of its poles (a modeller's rounding, 1e-13 of
  // the box on hammer.brep) and meet its line's other sides within that: up to kStray of the
  // box across it, which moves the area by about that share of it times the surface's area
  // density along the side over its mean (for ordinary surfaces well inside the 1e-10 the
  // checks' areas are measured to, beside the cells' 2e-11 below).
  constexpr double kStray = 1e-11;
  // Every side lies on one of the four lines through the rectangle's sides, and of the regions
  // those lines make only the rectangle is bounded: the loops' winding number is zero outside
  // it, and their signed area is that number times the rectangle's. Both forms of that area,
  // the integrals of u dv and of -v du, must come to the rectangle once, which a boundary not
  // closed on the surface (a band without its seam) does not.
  double uDv = 0, vDu = 0;
  for (const IsoSide& side : sides) {
    const double across = side.axis == 0 ? du : dv, stray = kStray * across;
    const double* line = box[side.axis];
    if (side.spread > stray) return false;
    const bool low = std::abs(side.at - line[0]) <= stray, high = std::abs(side.at - line[1]) <= stray;
    if (!low && !high) return false;
    const double sweep = side.to - side.from;
    if (side.axis == 0) uDv += (low ? 0.0 : du) * sweep;
    else vDu -= (low ? 0.0 : dv) * sweep;
  }
  const double rectangle = du * dv;
  if (std::abs(uDv - rectangle) > 1e-9 * rectangle || std::abs(vDu - rectangle) > 1e-9 * rectangle)
    return false;
  double su0 = 0, su1 = 0, sv0 = 0, sv1 = 0;
  spline->Bounds(su0, su1, sv0, sv1);
  if (box[0][0] < su0 || box[0][1] > su1 || box[1][0] < sv0 || box[1][1] > sv1) return false;
  // The rectangle cut at the surface's knots: the surface is one polynomial (or rational) patch
  // on each cell, so Gauss–Legendre converges fast there.
  auto cuts = [](const TColStd_Array1OfReal& knots, double from, double to) {
    std::vector<double> at{from};
    for (int i = knots.Lower(); i <= knots.Upper(); ++i)
      if (knots(i) > from && knots(i) < to) at.push_back(knots(i));
    at.push_back(to);
    return at;
  };
  const std::vector<double> us = cuts(spline->UKnots(), box[0][0], box[0][1]);
  const std::vector<double> vs = cuts(spline->VKnots(), box[1][0], box[1][1]);
  // Each cell's order is raised until two orders agree to kAgreement of the cell's area, or of
  // its share of the whole where the cell is smaller than that share: the sum is then within
  // about twice kAgreement of the area, a fifth of the 1e-10 the checks' areas are measured
  // to. (Far from the origin, as on a terrain's grid, the nodes' own rounding keeps two orders
  // some 1e-12 apart.) A cell that does not settle by the highest order leaves the face to the
  // integration.
  constexpr double kAgreement = 1e-11;
  static constexpr int kOrders[] = {4, 8, 12, 16, 24, 32, 48, 61};
  const std::size_t cells = (us.size() - 1) * (vs.size() - 1);
  // The surface's knot spans holding each column and row of cells.
  std::vector<int> uSpans(us.size() - 1), vSpans(vs.size() - 1);
  for (std::size_t i = 0; i + 1 < us.size(); ++i)
    if ((uSpans[i] = SpanHolding(spline->UKnots(), us[i], us[i + 1])) == 0) return false;
  for (std::size_t j = 0; j + 1 < vs.size(); ++j)
    if ((vSpans[j] = SpanHolding(spline->VKnots(), vs[j], vs[j + 1])) == 0) return false;
  std::vector<double> first(cells);
  double coarse = 0;
  for (std::size_t i = 0; i + 1 < us.size(); ++i)
    for (std::size_t j = 0; j + 1 < vs.size(); ++j) {
      CellElement element(*spline, uSpans[i], vSpans[j]);
      coarse += first[i * (vs.size() - 1) + j] = CellArea(element, us[i], us[i + 1], vs[j], vs[j + 1], kOrders[0]);
    }
  const double share = std::abs(coarse) / static_cast<double>(cells);
  double sum = 0;
  for (std::size_t i = 0; i + 1 < us.size(); ++i)
    for (std::size_t j = 0; j + 1 < vs.size(); ++j) {
      CellElement element(*spline, uSpans[i], vSpans[j]);
      double previous = first[i * (vs.size() - 1) + j];
      bool settled = false;
      for (std::size_t k = 1; k < std::size(kOrders) && !settled; ++k) {
        const double next = CellArea(element, us[i], us[i + 1], vs[j], vs[j + 1], kOrders[k]);
        settled = std::abs(next - previous) <= kAgreement * std::max(std::abs(next), share);
        previous = next;
      }
      if (!settled) return false;
      sum += previous;
    }
  if (!(sum > 0)) return false;
  area = sum;
  return true;
}

bool SplineCellArea(const TopoDS_Face& given, double u0, double u1, double v0, double v1, double& area) {
  const TopoDS_Face face = TopoDS::Face(given.Oriented(TopAbs_FORWARD));
  const Handle(Geom_BSplineSurface) spline = MeasurableSpline(face);
  if (spline.IsNull()) return false;
  const int uSpan = SpanHolding(spline->UKnots(), u0, u1), vSpan = SpanHolding(spline->VKnots(), v0, v1);
  if (uSpan == 0 || vSpan == 0 || !(u1 > u0 && v1 > v0)) return false;
  // The boundary's pieces: each co-edge's curve on the surface, cut at its own knots.
  struct Piece {
    Handle(Geom2d_Curve) curve;
    double from, to, sign;
  };
  CellElement element(*spline, uSpan, vSpan);
  std::vector<Piece> pieces;
  for (TopExp_Explorer wire(face, TopAbs_WIRE); wire.More(); wire.Next()) {
    double du = 0, dv = 0;
    for (TopExp_Explorer ex(wire.Current(), TopAbs_EDGE); ex.More(); ex.Next()) {
      const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
      double f = 0, l = 0;
      Handle(Geom2d_Curve) curve;
      if (!BoundaryCurve(edge, face, curve, f, l)) return false;
      const double sign = edge.Orientation() == TopAbs_REVERSED ? -1 : 1;
      const gp_Vec2d run(curve->Value(f), curve->Value(l));
      du += sign * run.X(), dv += sign * run.Y();
      double from = f;
      // The curve must lie in the cell, a line by its ends, a B-spline by its poles' hull: a
      // curve that leaves it crosses into another polynomial piece (or off the surface).
      auto inBox = [&](const gp_Pnt2d& p) { return element.Holds(p.X(), p.Y()); };
      if (Handle(Geom2d_Line)::DownCast(curve)) {
        if (!inBox(curve->Value(f)) || !inBox(curve->Value(l))) return false;
      } else if (!Handle(Geom2d_BSplineCurve)::DownCast(curve)) {
        return false;
      }
      if (auto pieceWise = Handle(Geom2d_BSplineCurve)::DownCast(curve)) {
        if (f < pieceWise->FirstParameter() - Precision::PConfusion() ||
            l > pieceWise->LastParameter() + Precision::PConfusion())
          return false;
        for (int k = 1; k <= pieceWise->NbPoles(); ++k)
          if (!inBox(pieceWise->Pole(k))) return false;
        for (int k = 1; k <= pieceWise->NbKnots(); ++k)
          if (pieceWise->Knot(k) > f && pieceWise->Knot(k) < l) {
            pieces.push_back({curve, from, pieceWise->Knot(k), sign});
            from = pieceWise->Knot(k);
          }
      }
      pieces.push_back({curve, from, l, sign});
    }
    // A loop that does not close on the surface (a band round a closed surface without its
    // seam) bounds no area by Green's theorem. The co-edges of a loop that does may leave gaps
    // (a millionth of the box on bearing.iges), which the modeller's integration takes as they
    // are, from the same least u.
    if (std::abs(du) > 1e-3 * (u1 - u0) || std::abs(dv) > 1e-3 * (v1 - v0)) return false;
  }
  if (pieces.empty()) return false;
  // Green's theorem: the area is the boundary integral of F(u, v) dv, F the integral of
  // |Su x Sv| in u from the face's least u. Both integrals by Gauss–Legendre of one order,
  // raised (4, 8, 12, 16, 24) until two orders agree to 1e-11 of the area; a face that needs
  // more is left to the integration, before its cost passes the integration's own.
  static constexpr int kOrders[] = {4, 8, 12, 16, 24};
  double previous = 0;
  for (std::size_t k = 0; k < std::size(kOrders); ++k) {
    const int n = kOrders[k];
    math_Vector x(1, n), w(1, n);
    math::GaussPoints(n, x);
    math::GaussWeights(n, w);
    double sum = 0;
    for (const Piece& piece : pieces) {
      const double mid = 0.5 * (piece.from + piece.to), half = 0.5 * (piece.to - piece.from);
      double along = 0;
      for (int i = 1; i <= n; ++i) {
        gp_Pnt2d q;
        gp_Vec2d d;
        piece.curve->D1(mid + half * x(i), q, d);
        if (d.Y() == 0) continue;
        element.AtV(q.Y());
        const double sMid = 0.5 * (u0 + q.X()), sHalf = 0.5 * (q.X() - u0);
        double inner = 0;
        for (int j = 1; j <= n; ++j) inner += w(j) * element.At(sMid + sHalf * x(j));
        along += w(i) * inner * sHalf * d.Y();
      }
      sum += piece.sign * along * half;
    }
    if (k > 0 && std::abs(sum - previous) <= 1e-11 * std::abs(sum)) {
      if (!(sum > 0)) return false;
      area = sum;
      return true;
    }
    previous = sum;
  }
  return false;
}

HRESULT FaceObj::GetArea(double* area) {
  HOST_REQUEST("IFace2::GetArea");
  if (!area) return E_POINTER;
  HOST_ANSWER(area, double);
  // Measured once: the sliver and small-face checks of each run ask for it again. In closed
  // form where the face allows one (the same as the integration to 1e-10, and exact), and on a
  // B-spline surface by its knot cells where the face is a rectangle of iso-lines or lies in
  // one cell (to 1e-11, where the integration keeps to 1e-10 or less).
  if (!areaCache) {
    double a = 0;
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    if (!Guarded([&] {
          const bool box = UVBox(u0, u1, v0, v1);
          if (ClosedFormArea(face, box ? u0 : 0.0, a) || IsoRectangleArea(face, a) ||
              (box && SplineCellArea(face, u0, u1, v0, v1, a)))
            return true;
          GProp_GProps props;
          BRepGProp::SurfaceProperties(face, props, 1e-10);
          a = props.Mass();
          return true;
        }))
      return E_FAIL;
    areaCache = a;
  }
  *area = *areaCache;
  return S_OK;
}

HRESULT FaceObj::IGetSurface(ISurface** surface) {
  HOST_REQUEST("IFace2::IGetSurface");
  if (!surface) return E_POINTER;
  ISurface* s = Surface();
  if (!s) return E_FAIL;
  return HandOut(s, surface);
}

HRESULT FaceObj::IGetNextFace(IFace2** next) {
  HOST_REQUEST("IFace2::IGetNextFace");
  if (!next) return E_POINTER;
  std::size_t n = static_cast<std::size_t>(index) + 1;
  return HandOut<IFace2>(n < gen_->faces.size() ? gen_->faces[n].get() : nullptr, next);
}

HRESULT FaceObj::IGetBody(IBody2** body) {
  HOST_REQUEST("IFace2::IGetBody");
  if (!body) return E_POINTER;
  return HandOut<IBody2>(body_, body);
}

HRESULT FaceObj::IGetFirstLoop(ILoop2** loop) {
  HOST_REQUEST("IFace2::IGetFirstLoop");
  if (!loop) return E_POINTER;
  return HandOut<ILoop2>(loops.empty() ? nullptr : loops[0], loop);
}

HRESULT FaceObj::GetLoopCount(long* count) {
  HOST_REQUEST("IFace2::GetLoopCount");
  if (!count) return E_POINTER;
  HOST_ANSWER(count, long);
  *count = static_cast<long>(loops.size());
  return S_OK;
}

HRESULT FaceObj::EnumLoops(IEnumLoops2** out) {
  HOST_REQUEST("IFace2::EnumLoops");
  if (!out) return E_POINTER;
  *out = NewEnumerator<IEnumLoops2, ILoop2>("IEnumLoops2::Next", loops);
  return S_OK;
}

HRESULT FaceObj::GetEdgeCount(long* count) {
  HOST_REQUEST("IFace2::GetEdgeCount");
  if (!count) return E_POINTER;
  HOST_ANSWER(count, long);
  *count = static_cast<long>(edges.size());
  return S_OK;
}

HRESULT FaceObj::GetEdges(long count, IEdge** out) {
  HOST_REQUEST("IFace2::GetEdges");
  if (!out) return E_POINTER;
  return HandOutList(edges, count, out);
}

HRESULT FaceObj::EnumEdges(IEnumEdges** out) {
  HOST_REQUEST("IFace2::EnumEdges");
  if (!out) return E_POINTER;
  *out = NewEnumerator<IEnumEdges, IEdge>("IEnumEdges::Next", edges);
  return S_OK;
}

HRESULT FaceObj::RemoveRedundantTopology(VARIANT_BOOL* done) {
  HOST_REQUEST("IFace2::RemoveRedundantTopology");
  if (!done) return E_POINTER;
  HOST_ANSWER(done, VARIANT_BOOL);
  return body_->RemoveRedundantTopology(done);
}

HRESULT FaceObj::ICreateSheetBody(IBody2** sheet) {
  HOST_REQUEST("IFace2::ICreateSheetBody");
  if (!sheet) return E_POINTER;
  BodyObj* made = BodyObj::Create(face, true);
  if (!made->gen().faces.empty()) {
    FaceObj* f = made->gen().faces[0].get();
    f->tag = tag;
    f->id = id;
    f->display = display;
    f->attrs() = attrs_;
  }
  *sheet = made;
  return S_OK;
}

const std::vector<float>& FaceObj::Triangles() {
  // Built once per shape, so a count and the triangles asked for after it always agree.
  if (trianglesBuilt) return triangles;
  // The topology's current mesh, else its display mesh.
  if (gen_->mesh.tolerance < 0) EnsureDisplayMesh(*gen_);
  TopLoc_Location loc;
  Handle(Poly_Triangulation) t = MeshOfFace(*gen_, index, loc);
  trianglesBuilt = true;
  triangles.clear();
  if (t.IsNull()) return triangles;
  const bool reversed = face.Orientation() == TopAbs_REVERSED;
  for (int i = 1; i <= t->NbTriangles(); ++i) {
    int n[3];
    t->Triangle(i).Get(n[0], n[1], n[2]);
    if (reversed) std::swap(n[1], n[2]);
    for (int k = 0; k < 3; ++k) {
      gp_Pnt p = t->Node(n[k]).Transformed(loc.Transformation());
      triangles.push_back(static_cast<float>(p.X()));
      triangles.push_back(static_cast<float>(p.Y()));
      triangles.push_back(static_cast<float>(p.Z()));
    }
  }
  return triangles;
}

HRESULT FaceObj::GetTessTriangleCount(long* count) {
  HOST_REQUEST("IFace2::GetTessTriangleCount");
  if (!count) return E_POINTER;
  HOST_ANSWER(count, long);
  *count = static_cast<long>(Triangles().size() / 9);
  return S_OK;
}

HRESULT FaceObj::IGetTessTriangles(VARIANT_BOOL, float* corners) {
  HOST_REQUEST("IFace2::IGetTessTriangles");
  if (!corners) return E_POINTER;
  const std::vector<float>& t = Triangles();
  std::copy(t.begin(), t.end(), corners);
  return S_OK;
}

HRESULT FaceObj::IsSame(IFace2* other, VARIANT_BOOL* same) {
  HOST_REQUEST("IFace2::IsSame");
  if (!same) return E_POINTER;
  FaceObj* o = AsFace(other);
  *same = o && (o == this || o->face.IsSame(face)) ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT FaceObj::IGetFeature(IFeature** feature) {
  HOST_REQUEST("IFace2::IGetFeature");
  if (!feature) return E_POINTER;
  if (!body_->owner) return S_FALSE;
  return body_->owner->FeatureOfFace(tag, feature);
}

HRESULT FaceObj::GetFaceId(long* out) {
  HOST_REQUEST("IFace2::GetFaceId");
  if (!out) return E_POINTER;
  HOST_ANSWER(out, long);
  *out = id;
  return S_OK;
}

HRESULT FaceObj::SetFaceId(long value) {
  HOST_REQUEST("IFace2::SetFaceId");
  id = value;
  return S_OK;
}

HRESULT FaceObj::IGetDisplayValues(double* values) {
  HOST_REQUEST("IFace2::IGetDisplayValues");
  if (!values) return E_POINTER;
  std::copy(display.begin(), display.end(), values);
  return S_OK;
}

HRESULT FaceObj::ISetDisplayValues(const double* values) {
  HOST_REQUEST("IFace2::ISetDisplayValues");
  if (!values) return E_POINTER;
  std::copy(values, values + 9, display.begin());
  return S_OK;
}

// The own appearance is the display values: all 0 means none (docs/host.md), so it follows
// the face through copies and Booleans as they do.
HRESULT FaceObj::IGetMaterialPropertyValues2(double* values) {
  HOST_REQUEST("IFace2::IGetMaterialPropertyValues2");
  if (!values) return E_POINTER;
  if (std::all_of(display.begin(), display.end(), [](double v) { return v == 0.0; })) return S_FALSE;
  std::copy(display.begin(), display.end(), values);
  return S_OK;
}

HRESULT FaceObj::ISetMaterialPropertyValues2(const double* values) {
  HOST_REQUEST("IFace2::ISetMaterialPropertyValues2");
  if (!values) return E_POINTER;
  std::copy(values, values + 9, display.begin());
  return S_OK;
}

HRESULT FaceObj::IRemoveMaterialProperty2() {
  HOST_REQUEST("IFace2::IRemoveMaterialProperty2");
  display.fill(0.0);
  return S_OK;
}

namespace {

// One trim curve: the B-spline form of an edge's curve on the face, running the way the wire
// uses the edge.
struct TrimCurve {
  int order = 0, dimension = 2, count = 0;
  std::vector<double> knots, values;
};

bool TrimCurveOf(const TopoDS_Edge& edge, const TopoDS_Face& face, TrimCurve& out) {
  double f = 0, l = 0;
  Handle(Geom2d_Curve) c = BRep_Tool::CurveOnSurface(edge, face, f, l);
  if (c.IsNull() || !(f < l)) return false;
  Handle(Geom2d_BSplineCurve) b =
      Geom2dConvert::CurveToBSplineCurve(new Geom2d_TrimmedCurve(c, f, l));
  if (b.IsNull()) return false;
  b = Handle(Geom2d_BSplineCurve)::DownCast(b->Copy());
  if (b->IsPeriodic()) b->SetNotPeriodic();
  if (edge.Orientation() == TopAbs_REVERSED) b->Reverse();
  out.order = b->Degree() + 1;
  out.count = b->NbPoles();
  out.dimension = b->IsRational() ? 3 : 2;
  TColStd_Array1OfReal k(1, out.count + out.order);
  b->KnotSequence(k);
  out.knots.assign(k.begin(), k.end());
  out.values.clear();
  for (int i = 1; i <= out.count; ++i) {
    out.values.push_back(b->Pole(i).X());
    out.values.push_back(b->Pole(i).Y());
    if (out.dimension == 3) out.values.push_back(b->Weight(i));
  }
  return true;
}

// The trim array of a face (docs/host.md, "Trim curves").
bool PackTrimCurves(const TopoDS_Face& face, bool withSurface, std::vector<double>& out) {
  // The modeller's boundaries as the face uses them, the outer one first; seams (twice) and
  // pole segments included, so each loop closes in parameter space.
  const TopoDS_Wire outerWire = BRepTools::OuterWire(face);
  std::vector<TopoDS_Wire> wires;
  for (TopoDS_Iterator it(face); it.More(); it.Next())
    if (it.Value().ShapeType() == TopAbs_WIRE) {
      if (!outerWire.IsNull() && it.Value().IsSame(outerWire))
        wires.insert(wires.begin(), TopoDS::Wire(it.Value()));
      else
        wires.push_back(TopoDS::Wire(it.Value()));
    }
  std::vector<std::vector<TrimCurve>> loops;
  for (const TopoDS_Wire& w : wires) {
    std::vector<TrimCurve> curves;
    BRepTools_WireExplorer wex(w, face);
    if (wex.More()) {
      for (; wex.More(); wex.Next()) {
        TrimCurve c;
        if (!TrimCurveOf(wex.Current(), face, c)) return false;
        curves.push_back(std::move(c));
      }
    } else {
      for (TopExp_Explorer ex(w, TopAbs_EDGE); ex.More(); ex.Next()) {
        TrimCurve c;
        if (!TrimCurveOf(TopoDS::Edge(ex.Current()), face, c)) return false;
        curves.push_back(std::move(c));
      }
    }
    if (!curves.empty()) loops.push_back(std::move(curves));
  }
  std::size_t total = 0;
  for (const auto& l : loops) total += l.size();
  out.clear();
  out.push_back(PackInts(static_cast<std::int32_t>(loops.size()), static_cast<std::int32_t>(total)));
  for (std::size_t i = 0; i < loops.size(); ++i)
    out.push_back(PackInts(static_cast<std::int32_t>(loops[i].size()), i == 0 ? 1 : 0));
  for (const auto& l : loops)
    for (const TrimCurve& c : l) {
      out.push_back(PackInts(c.order, c.dimension));
      out.push_back(PackInts(0, c.count));
    }
  for (const auto& l : loops)
    for (const TrimCurve& c : l) {
      out.insert(out.end(), c.knots.begin(), c.knots.end());
      out.insert(out.end(), c.values.begin(), c.values.end());
    }
  out.push_back(PackInts(face.Orientation() == TopAbs_REVERSED ? 1 : 0, 0));
  if (withSurface) {
    double u0, u1, v0, v1;
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    std::vector<double> surface;
    if (!PackSurface(BRep_Tool::Surface(face), u0, u1, v0, v1, surface)) return false;
    out.insert(out.end(), surface.begin(), surface.end());
    out.push_back(PackInts(static_cast<std::int32_t>(out.size() + 1), 0));
  }
  return true;
}

}  // namespace

HRESULT FaceObj::IGetTrimCurves(VARIANT_BOOL withSurface, VARIANT* curves) {
  HOST_REQUEST("IFace2::IGetTrimCurves");
  if (!curves) return E_POINTER;
  std::vector<double> data;
  if (!Guarded([&] { return PackTrimCurves(face, withSurface != 0, data); })) return E_FAIL;
  return PackedArrayValue(data, curves);
}

}  // namespace halvory::platform::geometry
