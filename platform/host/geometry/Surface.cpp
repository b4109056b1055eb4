// Host surfaces: kinds, analytic parameters, the packed B-spline form, evaluation,
// curvatures, reverse evaluation and closest points. The parameter box is what the surface
// answers as its range; the point requests work on the whole underlying surface.
#include "platform/host/geometry/HostGeometry.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Precision.hxx>
#include <TopoDS_Vertex.hxx>
#include <ShapeFix_Face.hxx>

#include "platform/host/geometry/Packing.h"

namespace halvory::platform::geometry {
namespace {

// Parameter box answered for a free surface's unbounded direction.
constexpr double kFreeRange = 100.0;
// Ends of a trimmed sheet's boundary closer than this close it.
constexpr double kTrimClosure = 1e-4;

// Peels off trims, nested ones too, until the basis surface is reached. The type tests of
// SurfaceObj work by downcast and would miss a plane inside a trim. The trim's limits are lost
// here, so the parameter box has to be kept separately.
Handle(Geom_Surface) Unwrap(Handle(Geom_Surface) s) {
  while (true) {
    if (auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(s)) {
      s = t->BasisSurface();
      continue;
    }
    return s;
  }
}

// The value t + k * period nearest the interval [lo, hi].
double NearestPeriod(double t, double lo, double hi, double period) {
  // Written as a negation so that a NaN period is turned away along with zero and negative ones.
  if (!(period > 0)) return t;
  // k0 is the shift that brings t to lo or just below it, so the three candidates from there
  // straddle the start of the interval. For t = -1, the interval [0, 6.28] and period 6.28, k0 is
  // 0 and the candidates are -1, 5.28 and 11.56; 5.28 has no gap and wins.
  const double k0 = std::floor((lo - t) / period);
  double best = t, bestGap = std::numeric_limits<double>::infinity();
  for (int k = 0; k < 3; ++k) {
    const double c = t + (k0 + k) * period;
    const double gap = c < lo ? lo - c : (c > hi ? c - hi : 0.0);
    if (gap < bestGap) {
      best = c;
      bestGap = gap;
    }
  }
  return best;
}

// Holds an untrimmed surface beside the parameter box it reports. Type and parameter queries
// downcast the surface, while the point requests go through Project and its cached projector. That
// projector is built from the surface and the box and is not rebuilt, so neither may change after
// construction. The packed B-spline form takes two calls, the size request leaving in toPack what
// the data request writes. The methods compute into locals and copy out at the end where a step
// can fail.
class SurfaceObj final : public com::ComObject<ISurface> {
 public:
  // The box is stored as given; NewSurface has already replaced NaN and infinite bounds, and code
  // here takes differences of these values.
  SurfaceObj(Handle(Geom_Surface) s, double u0, double u1, double v0, double v1)
      : surface(Unwrap(std::move(s))), range{u0, u1, v0, v1} {}

  Handle(Geom_Surface) surface;
  // Order is u low, u high, v low, v high. Loops rely on it: index k belongs to u when k < 2, and
  // an even k is a lower bound.
  double range[4];
  // The B-spline surface the last size request packs (the surface itself where it needs no
  // change): the values are written straight into the caller's array when it asks for them.
  Handle(Geom_BSplineSurface) toPack;
  // One point projector for every point request: setting one up samples the whole surface
  // (seconds on a B-spline of thousands of knots), asking it again does not.
  mutable std::unique_ptr<GeomAPI_ProjectPointOnSurf> projector;

  template <class T>
  bool Is() const {
    return !Handle(T)::DownCast(surface).IsNull();
  }
  // Common tail of the type queries. The value is already worked out when the pointer is checked,
  // and true is written as 1.
  HRESULT Answer(const char* name, bool value, VARIANT_BOOL* out) {
    HOST_REQUEST(name);
    if (!out) return E_POINTER;
    HOST_ANSWER(out, VARIANT_BOOL);
    *out = value ? 1 : 0;
    return S_OK;
  }

  HRESULT IsPlane(VARIANT_BOOL* a) override {
    return Answer("ISurface::IsPlane", Is<Geom_Plane>(), a);
  }
  HRESULT IsCylinder(VARIANT_BOOL* a) override {
    return Answer("ISurface::IsCylinder", Is<Geom_CylindricalSurface>(), a);
  }
  HRESULT IsCone(VARIANT_BOOL* a) override {
    return Answer("ISurface::IsCone", Is<Geom_ConicalSurface>(), a);
  }
  HRESULT IsSphere(VARIANT_BOOL* a) override {
    return Answer("ISurface::IsSphere", Is<Geom_SphericalSurface>(), a);
  }
  HRESULT IsTorus(VARIANT_BOOL* a) override {
    return Answer("ISurface::IsTorus", Is<Geom_ToroidalSurface>(), a);
  }
  HRESULT IsRevolved(VARIANT_BOOL* a) override {
    return Answer("ISurface::IsRevolved", Is<Geom_SurfaceOfRevolution>(), a);
  }
  HRESULT IsSwept(VARIANT_BOOL* a) override {
    return Answer("ISurface::IsSwept", Is<Geom_SurfaceOfLinearExtrusion>(), a);
  }
  HRESULT IsBspline(VARIANT_BOOL* a) override {
    // A Bezier patch counts as a B-spline here, in step with Identity, which gives both the same
    // code.
    return Answer("ISurface::IsBspline", Is<Geom_BSplineSurface>() || Is<Geom_BezierSurface>(),
                  a);
  }
  HRESULT IsOffset(VARIANT_BOOL* a) override {
    return Answer("ISurface::IsOffset", Is<Geom_OffsetSurface>(), a);
  }

  gp_Vec NormalAt(double u, double v) const {
    gp_Pnt p;
    gp_Vec du, dv;
    surface->D1(u, v, p, du, dv);
    return NormalFrom(u, v, du, dv);
  }
  // The same from the first derivatives at (u, v) the caller has already evaluated.
  gp_Vec NormalFrom(double u, double v, const gp_Vec& du, const gp_Vec& dv) const {
    // At a degenerate point such as a sphere's pole the u derivative vanishes and the cross
    // product with it, so the local properties are asked instead. A zero vector means that no
    // normal exists; callers have to expect it.
    gp_Vec n = du.Crossed(dv);
    if (n.Magnitude() > 1e-14) return n.Normalized();
    GeomLProp_SLProps props(surface, u, v, 1, 1e-9);
    if (props.IsNormalDefined()) return gp_Vec(props.Normal());
    return gp_Vec(0, 0, 0);
  }

  HRESULT get_IPlaneParams(double* v) override {
    HOST_REQUEST("ISurface::get_IPlaneParams");
    if (!v) return E_POINTER;
    auto pl = Handle(Geom_Plane)::DownCast(surface);
    if (pl.IsNull()) return E_FAIL;
    gp_Pnt root = pl->Location();
    // The normal comes from the derivatives and not from the plane's axis: the two are opposite
    // when the plane's coordinate system is left-handed, and this way the answer agrees with
    // IEvaluate. Unlike the cylinder, cone and torus answers, the direction comes before the
    // point.
    gp_Vec n = NormalAt(0, 0);
    double out[6] = {n.X(), n.Y(), n.Z(), root.X(), root.Y(), root.Z()};
    std::copy(out, out + 6, v);
    return S_OK;
  }
  HRESULT get_ICylinderParams(double* v) override {
    HOST_REQUEST("ISurface::get_ICylinderParams");
    if (!v) return E_POINTER;
    auto c = Handle(Geom_CylindricalSurface)::DownCast(surface);
    if (c.IsNull()) return E_FAIL;
    gp_Pnt o = c->Location();
    gp_Dir a = c->Position().Direction();
    double out[7] = {o.X(), o.Y(), o.Z(), a.X(), a.Y(), a.Z(), c->Radius()};
    std::copy(out, out + 7, v);
    return S_OK;
  }
  HRESULT get_IConeParams(double* v) override {
    HOST_REQUEST("ISurface::get_IConeParams");
    if (!v) return E_POINTER;
    auto c = Handle(Geom_ConicalSurface)::DownCast(surface);
    if (c.IsNull()) return E_FAIL;
    gp_Pnt o = c->Location();
    gp_Dir a = c->Position().Direction();
    double angle = c->SemiAngle();
    // The axis points the way the radius grows.
    if (angle < 0) {
      a.Reverse();
      angle = -angle;
    }
    // Turning the axis leaves the origin and the reference radius valid, because that radius is
    // measured at the origin itself. A semi-angle of -0.3 about +Z is answered as 0.3 about -Z
    // with the same radius.
    double out[8] = {o.X(), o.Y(), o.Z(), a.X(), a.Y(), a.Z(), c->RefRadius(), angle};
    std::copy(out, out + 8, v);
    return S_OK;
  }
  HRESULT get_ISphereParams(double* v) override {
    HOST_REQUEST("ISurface::get_ISphereParams");
    if (!v) return E_POINTER;
    auto s = Handle(Geom_SphericalSurface)::DownCast(surface);
    if (s.IsNull()) return E_FAIL;
    gp_Pnt c = s->Location();
    double out[4] = {c.X(), c.Y(), c.Z(), s->Radius()};
    std::copy(out, out + 4, v);
    return S_OK;
  }
  HRESULT get_ITorusParams(double* v) override {
    HOST_REQUEST("ISurface::get_ITorusParams");
    if (!v) return E_POINTER;
    auto t = Handle(Geom_ToroidalSurface)::DownCast(surface);
    if (t.IsNull()) return E_FAIL;
    gp_Pnt c = t->Location();
    gp_Dir a = t->Position().Direction();
    double out[8] = {c.X(), c.Y(), c.Z(), a.X(), a.Y(), a.Z(), t->MajorRadius(),
                     t->MinorRadius()};
    std::copy(out, out + 8, v);
    return S_OK;
  }
  HRESULT get_IExtrusionParams(double* v) override {
    HOST_REQUEST("ISurface::get_IExtrusionParams");
    if (!v) return E_POINTER;
    auto e = Handle(Geom_SurfaceOfLinearExtrusion)::DownCast(surface);
    if (e.IsNull()) return E_FAIL;
    gp_Dir d = e->Direction();
    v[0] = d.X();
    v[1] = d.Y();
    v[2] = d.Z();
    return S_OK;
  }
  HRESULT get_IRevolutionParams(double* v) override {
    HOST_REQUEST("ISurface::get_IRevolutionParams");
    if (!v) return E_POINTER;
    auto r = Handle(Geom_SurfaceOfRevolution)::DownCast(surface);
    if (r.IsNull()) return E_FAIL;
    gp_Ax1 ax = r->Axis();
    double out[6] = {ax.Location().X(), ax.Location().Y(), ax.Location().Z(),
                     ax.Direction().X(), ax.Direction().Y(), ax.Direction().Z()};
    std::copy(out, out + 6, v);
    return S_OK;
  }
  HRESULT IGetProfileCurve(ICurve** curve) override {
    HOST_REQUEST("ISurface::IGetProfileCurve");
    if (!curve) return E_POINTER;
    Handle(Geom_Curve) c;
    double t0 = 0, t1 = 0;
    // On an extrusion u runs along the profile and v along the direction, so the profile's limits
    // are the u part of the box.
    if (auto e = Handle(Geom_SurfaceOfLinearExtrusion)::DownCast(surface)) {
      c = e->BasisCurve();
      t0 = range[0];
      t1 = range[1];
    } else if (auto r = Handle(Geom_SurfaceOfRevolution)::DownCast(surface)) {
      c = r->BasisCurve();
      // On a revolution u is the angle of turn and v follows the profile, so the limits come from
      // the v part.
      t0 = range[2];
      t1 = range[3];
    } else {
      return E_FAIL;
    }
    *curve = NewCurve(c, t0, t1, false);
    return S_OK;
  }
  // An offset surface shares its parameters with its basis, which is why the same box can be
  // handed to the base surface.
  HRESULT IGetOffsetParams(double* distance, ISurface** base) override {
    HOST_REQUEST("ISurface::IGetOffsetParams");
    if (!distance || !base) return E_POINTER;
    auto o = Handle(Geom_OffsetSurface)::DownCast(surface);
    if (o.IsNull()) return E_FAIL;
    *distance = o->Offset();
    *base = NewSurface(o->BasisSurface(), range[0], range[1], range[2], range[3]);
    return S_OK;
  }
  HRESULT IParameterization(double* v) override {
    HOST_REQUEST("ISurface::IParameterization");
    if (!v) return E_POINTER;
    bool up = surface->IsUPeriodic(), vp = surface->IsVPeriodic();
    // Twelve values: the box, two closed flags, two periodic flags, two periods and two zeros. The
    // period is asked for only where the direction is periodic, since OCCT raises an exception
    // otherwise.
    double out[12] = {range[0],
                      range[1],
                      range[2],
                      range[3],
                      surface->IsUClosed() ? 1.0 : 0.0,
                      surface->IsVClosed() ? 1.0 : 0.0,
                      up ? 1.0 : 0.0,
                      vp ? 1.0 : 0.0,
                      up ? surface->UPeriod() : 0.0,
                      vp ? surface->VPeriod() : 0.0,
                      0,
                      0};
    std::copy(out, out + 12, v);
    return S_OK;
  }
  HRESULT IGetBSurfParamsSize(long, double u0, double u1, double v0, double v1,
                              long* size) override {
    HOST_REQUEST("ISurface::IGetBSurfParamsSize");
    if (!size) return E_POINTER;
    HOST_ANSWER(size, long);
    // An empty, reversed or NaN interval in either direction replaces both by the full box: u 0 to
    // 0 with v 0 to 1 does not keep the v part.
    if (!(u0 < u1) || !(v0 < v1)) {
      u0 = range[0];
      u1 = range[1];
      v0 = range[2];
      v1 = range[3];
    }
    Handle(Geom_BSplineSurface) b;
    std::size_t n = 0;
    if (!Guarded([&] {
          b = SurfaceToPack(surface, u0, u1, v0, v1);
          if (b.IsNull()) return false;
          n = PackedSurfaceSize(b);
          return true;
        }))
      return E_FAIL;
    // Stored after the conversion and the count have both succeeded, so a failed request leaves
    // the previously prepared surface in place.
    toPack = std::move(b);
    *size = static_cast<long>(n);
    return S_OK;
  }
  // Writes whatever the last successful size request prepared, including its sub-box, and keeps
  // it, so the call can be repeated. The box is chosen by the size request, not here.
  HRESULT IGetBSurfParams(long size, double* v) override {
    HOST_REQUEST("ISurface::IGetBSurfParams");
    if (!v) return E_POINTER;
    // Without an earlier size request the full box is prepared now.
    if (toPack.IsNull()) {
      long n = 0;
      HRESULT hr = IGetBSurfParamsSize(1, range[0], range[1], range[2], range[3], &n);
      if (FAILED(hr)) return hr;
    }
    if (size < 0) return E_INVALIDARG;
    // A caller that trusted a smaller size than the data gets the first `size` values.
    if (static_cast<std::size_t>(size) >= PackedSurfaceSize(toPack))
      return Guarded([&] { return WritePackedSurface(toPack, v); }) ? S_OK : E_FAIL;
    // The writer takes no length and fills the whole pack, so a short caller array cannot be
    // passed to it. The pack goes into a temporary and CopyPacked is given the caller's size.
    std::vector<double> packed(PackedSurfaceSize(toPack));
    if (!Guarded([&] { return WritePackedSurface(toPack, packed.data()); })) return E_FAIL;
    return CopyPacked(packed, size, v);
  }
  // Answers the point and its derivatives up to order nu in u and nv in v, with the u order
  // running fastest, followed by the normal. The caller's array must hold 3 * ((nu + 1) * (nv + 1)
  // + 1) values. At most nine vectors are allowed before the normal: orders 2 and 2 just fit, 3
  // and 2 would need twelve and are refused.
  HRESULT IEvaluate(double u, double v, long nu, long nv, double* out) override {
    HOST_REQUEST("ISurface::IEvaluate");
    if (!out) return E_POINTER;
    // Each order is bounded before the product, which would overflow for orders near LONG_MAX.
    if (nu < 0 || nv < 0 || nu > 8 || nv > 8 || (nu + 1) * (nv + 1) > 9) return E_INVALIDARG;
    // Written here first, so that a failed evaluation leaves the caller's array as it was.
    double r[3 * (9 + 1)];
    const std::size_t count = 3 * ((nu + 1) * (nv + 1) + 1);
    if (!Guarded([&] {
          // First derivatives come from D1: OCCT's DN for a cone drops the axial part of
          // the v derivative.
          gp_Pnt p;
          gp_Vec du, dv;
          surface->D1(u, v, p, du, dv);
          for (long j = 0; j <= nv; ++j)
            for (long i = 0; i <= nu; ++i) {
              // DN is reached only from a total order of two upwards, the mixed derivative (1, 1)
              // included. It does not accept order zero, so the point must come from D1 as well.
              gp_XYZ d = (i == 0 && j == 0)   ? p.XYZ()
                         : (i == 1 && j == 0) ? du.XYZ()
                         : (i == 0 && j == 1) ? dv.XYZ()
                                              : surface->DN(u, v, i, j).XYZ();
              // With nu = nv = 1 the v derivative (i = 0, j = 1) starts at 3 * (0 + 1 * 2) = 6 and
              // the normal at 12, for 15 values in all.
              std::size_t k = 3 * (i + j * (nu + 1));
              r[k] = d.X();
              r[k + 1] = d.Y();
              r[k + 2] = d.Z();
            }
          // Where no normal exists this is a zero vector and the call still succeeds.
          gp_Vec n = NormalFrom(u, v, du, dv);
          std::size_t k = 3 * (nu + 1) * (nv + 1);
          r[k] = n.X();
          r[k + 1] = n.Y();
          r[k + 2] = n.Z();
          return true;
        }))
      return E_FAIL;
    std::copy(r, r + count, out);
    return S_OK;
  }
  // The nearest point of the whole underlying surface, not only of the parameter box: a
  // neighbouring face's point on the same plane or cylinder lies on this surface too. Planes,
  // cylinders and cones are infinite. A periodic parameter is answered in the period nearest
  // the box, so a point of the face gets the parameters of the face.
  bool Project(const gp_Pnt& p, double& u, double& v, gp_Pnt& q) const {
    return Guarded([&] {
      if (!projector) {
        double b[4];
        surface->Bounds(b[0], b[1], b[2], b[3]);
        const GeomAdaptor_Surface adaptor(surface);
        const GeomAbs_SurfaceType type = adaptor.GetType();
        // OCCT solves these five types in closed form, so their infinite bounds can stay as they
        // are.
        const bool exact = type == GeomAbs_Plane || type == GeomAbs_Cylinder ||
                           type == GeomAbs_Cone || type == GeomAbs_Sphere || type == GeomAbs_Torus;
        for (int k = 0; k < 4 && !exact; ++k) {
          // The search of other surfaces needs a finite box: the parameter box widened far.
          if (!Precision::IsInfinite(b[k])) continue;
          const int lo = k < 2 ? 0 : 2;
          // A box from -100 to 100 has width 200 and reaches 200000 further, giving -200100 to
          // 200100. A width under 1 counts as 1, so that a very thin box still gets a search range
          // of 1000 on each side.
          const double reach = 1000.0 * std::max(range[lo + 1] - range[lo], 1.0);
          b[k] = k % 2 == 0 ? range[lo] - reach : range[lo + 1] + reach;
        }
        auto made = std::make_unique<GeomAPI_ProjectPointOnSurf>();
        made->Init(surface, b[0], b[1], b[2], b[3], Extrema_ExtAlgo_Tree);
        // Kept only once Init has finished: if it throws, the member stays null and the next
        // request starts over instead of using a half-prepared projector.
        projector = std::move(made);
      }
      GeomAPI_ProjectPointOnSurf& proj = *projector;
      proj.Perform(p);
      if (!proj.IsDone() || proj.NbPoints() < 1) return false;
      proj.LowerDistanceParameters(u, v);
      q = proj.NearestPoint();
      // Moving a parameter by whole periods names the same point, so q needs no change.
      if (surface->IsUPeriodic()) u = NearestPeriod(u, range[0], range[1], surface->UPeriod());
      if (surface->IsVPeriodic()) v = NearestPeriod(v, range[2], range[3], surface->VPeriod());
      return true;
    });
  }
  // The point is projected first and need not lie on the surface. The eleven values are the
  // normal, the directions of the larger and the smaller curvature, and those two curvatures.
  HRESULT IEvaluateAtPoint(double x, double y, double z, double* out) override {
    HOST_REQUEST("ISurface::IEvaluateAtPoint");
    if (!out) return E_POINTER;
    double u, v;
    gp_Pnt q;
    if (!Project(gp_Pnt(x, y, z), u, v, q)) return E_FAIL;
    double r[11] = {};
    if (!Guarded([&] {
          GeomLProp_SLProps props(surface, u, v, 2, 1e-9);
          if (!props.IsNormalDefined()) return false;
          gp_Dir n = props.Normal();
          gp_Vec mine = NormalAt(u, v);
          // Brings OCCT's normal into line with the one the other methods answer. NormalAt gives
          // length one or zero, so 0.5 tells the two cases apart and a missing normal causes no
          // flip.
          if (mine.Magnitude() > 0.5 && mine.Dot(gp_Vec(n)) < 0) n.Reverse();
          r[0] = n.X();
          r[1] = n.Y();
          r[2] = n.Z();
          // OCCT signs curvatures against its own normal, negative where the surface bends
          // away from it; the host answers them positive there (convex seen from the normal's
          // side), against the normal it answers.
          double kmax = 0, kmin = 0;
          bool towardsOcct = true;  // kmax is the negated OCCT minimum
          gp_Dir d1, d2;
          if (props.IsCurvatureDefined()) {
            // Negation swaps the roles of minimum and maximum. On a cylinder of radius 2 with an
            // outward normal OCCT has -0.5 and 0, which become kmax = 0.5 and kmin = 0.
            kmax = -props.MinCurvature();
            kmin = -props.MaxCurvature();
            // If the normal was reversed above, the sign changes a second time, so OCCT's values
            // are taken as they stand and their directions are not swapped.
            if (gp_Vec(props.Normal()).Dot(gp_Vec(n)) < 0) {
              kmax = props.MaxCurvature();
              kmin = props.MinCurvature();
              towardsOcct = false;
            }
          }
          if (props.IsCurvatureDefined() && !props.IsUmbilic()) {
            gp_Dir dMax, dMin;
            props.CurvatureDirections(dMax, dMin);
            // The directions must follow their values: after a negation the larger curvature
            // belongs to OCCT's minimum direction. On that cylinder d1 then runs around the
            // circumference.
            d1 = towardsOcct ? dMin : dMax;
            d2 = towardsOcct ? dMax : dMin;
          } else {
            // On a plane or a sphere all directions curve alike and none is principal. The u
            // tangent is used, or the v tangent where u degenerates, and the normal crossed with
            // it gives a perpendicular partner.
            gp_Vec du = props.D1U();
            if (du.Magnitude() < 1e-14) du = props.D1V();
            d1 = gp_Dir(du);
            d2 = gp_Dir(gp_Vec(n).Crossed(gp_Vec(d1)));
          }
          r[3] = d1.X();
          r[4] = d1.Y();
          r[5] = d1.Z();
          r[6] = d2.X();
          r[7] = d2.Y();
          r[8] = d2.Z();
          r[9] = kmax;
          r[10] = kmin;
          return true;
        }))
      return E_FAIL;
    std::copy(r, r + 11, out);
    return S_OK;
  }
  HRESULT IReverseEvaluate(double x, double y, double z, double* uv) override {
    HOST_REQUEST("ISurface::IReverseEvaluate");
    if (!uv) return E_POINTER;
    gp_Pnt p(x, y, z), q;
    double u, v;
    // Unlike IGetClosestPointOn, which accepts a point at any distance, this takes only a point on
    // the surface, within 1e-6. It may still lie outside the parameter box.
    if (!Project(p, u, v, q) || q.Distance(p) > 1e-6) return E_FAIL;
    uv[0] = u;
    uv[1] = v;
    return S_OK;
  }
  HRESULT IGetClosestPointOn(double x, double y, double z, double* out) override {
    HOST_REQUEST("ISurface::IGetClosestPointOn");
    if (!out) return E_POINTER;
    gp_Pnt q;
    double u, v;
    if (!Project(gp_Pnt(x, y, z), u, v, q)) return E_FAIL;
    double r[5] = {q.X(), q.Y(), q.Z(), u, v};
    std::copy(r, r + 5, out);
    return S_OK;
  }
  // The geometry is duplicated, not shared. The copy takes over the box but starts without a
  // prepared B-spline or projector.
  HRESULT ICopy(ISurface** copy) override {
    HOST_REQUEST("ISurface::ICopy");
    if (!copy) return E_POINTER;
    *copy = NewSurface(Handle(Geom_Surface)::DownCast(surface->Copy()), range[0], range[1],
                       range[2], range[3]);
    return S_OK;
  }
  // Direction 0 holds u at the parameter, so the curve runs in v and gets the v limits; direction
  // 1 is the reverse. The parameter itself is not checked against the box.
  HRESULT IMakeIsoCurve(long direction, double parameter, ICurve** curve) override {
    HOST_REQUEST("ISurface::IMakeIsoCurve");
    if (!curve) return E_POINTER;
    if (direction != 0 && direction != 1) return E_INVALIDARG;
    Handle(Geom_Curve) c;
    if (!Guarded([&] {
          c = direction == 0 ? surface->UIso(parameter) : surface->VIso(parameter);
          return !c.IsNull();
        }))
      return E_FAIL;
    *curve = direction == 0 ? NewCurve(c, range[2], range[3], false)
                            : NewCurve(c, range[0], range[1], false);
    return S_OK;
  }
  // Builds a face on this surface from one or more closed loops. Order matters twice: the curves
  // of a loop must follow one another end to start, and the first loop is the outer boundary while
  // later ones are holes.
  HRESULT TrimmedSheet(long count, ICurve* const* curves, TopoDS_Shape& sheet) {
    if (count < 1 || !curves) return E_INVALIDARG;
    bool ok = Guarded([&] {
      // Curves joined end to start make one boundary: a closed curve alone, or a chain of
      // curves whose last one ends where its first one starts. Ends that meet within the
      // modeller's linear tolerance share one vertex, widened to reach both.
      std::vector<TopoDS_Wire> wires;
      BRep_Builder builder;
      TopoDS_Wire wire;
      TopoDS_Vertex first, previous;
      bool open = false;
      // More than a test: when it accepts a gap beyond the vertex's tolerance it widens that
      // tolerance. A gap of 5e-5 on a vertex of 1e-7 gives 5.05e-5. Copies of a vertex share their
      // data, so edges already built on it see the change.
      auto meets = [](const TopoDS_Vertex& v, const gp_Pnt& p) {
        const double gap = BRep_Tool::Pnt(v).Distance(p);
        if (gap > kTrimClosure) return false;
        if (gap > BRep_Tool::Tolerance(v)) BRep_Builder().UpdateVertex(v, gap * 1.01);
        return true;
      };
      for (long i = 0; i < count; ++i) {
        Handle(Geom_Curve) c;
        double t0, t1;
        if (!CurveGeometry(curves[i], c, t0, t1)) return false;
        const gp_Pnt p0 = c->Value(t0), p1 = c->Value(t1);
        TopoDS_Vertex vs, ve;
        if (open) {
          // A curve that does not start where the last one ended fails the whole request; curves
          // are neither reordered nor reversed.
          if (!meets(previous, p0)) return false;
          vs = previous;
        } else {
          builder.MakeWire(wire);
          vs = BRepBuilderAPI_MakeVertex(p0);
          first = vs;
          open = true;
        }
        // Tested after each curve, so a full circle closes at once and the next curve begins a new
        // loop. For a triangle A-B, B-C, C-A only the third curve closes. Reusing the first vertex
        // then makes the wire closed by shared topology and not merely by position.
        const bool closes = meets(first, p1);
        ve = closes ? first : TopoDS_Vertex(BRepBuilderAPI_MakeVertex(p1));
        BRepBuilderAPI_MakeEdge me(c, vs, ve, t0, t1);
        if (!me.IsDone()) return false;
        builder.Add(wire, me.Edge());
        previous = ve;
        if (closes) {
          wires.push_back(wire);
          open = false;
        }
      }
      // Curves left over in an unfinished chain fail the request even when earlier loops were
      // complete.
      if (open || wires.empty()) return false;
      // The last argument asks for the finite region enclosed by the wire.
      BRepBuilderAPI_MakeFace mf(surface, wires[0], true);
      if (!mf.IsDone()) return false;
      // A hole has to run against the outer boundary, hence the reversal. ShapeFix_Face then
      // checks how the wires are oriented, so loops drawn in either sense can be handled.
      for (std::size_t i = 1; i < wires.size(); ++i) mf.Add(TopoDS::Wire(wires[i].Reversed()));
      ShapeFix_Face fix(mf.Face());
      fix.Perform();
      sheet = fix.Face();
      return !sheet.IsNull();
    });
    return ok ? S_OK : E_FAIL;
  }
  HRESULT ICreateTrimmedSheet(long count, ICurve* const* curves, IBody2** body) override {
    HOST_REQUEST("ISurface::ICreateTrimmedSheet");
    if (!body) return E_POINTER;
    TopoDS_Shape sheet;
    HRESULT hr = TrimmedSheet(count, curves, sheet);
    if (FAILED(hr)) return hr;
    *body = BodyObj::Create(sheet, true);
    return S_OK;
  }
  HRESULT ICreateTrimmedSheet2(long count, ICurve* const* curves, long,
                               IUnknown** object) override {
    HOST_REQUEST("ISurface::ICreateTrimmedSheet2");
    if (!object) return E_POINTER;
    TopoDS_Shape sheet;
    HRESULT hr = TrimmedSheet(count, curves, sheet);
    if (FAILED(hr)) return hr;
    *object = static_cast<IBody2*>(BodyObj::Create(sheet, true));
    return S_OK;
  }
  HRESULT Identity(long* code) override {
    HOST_REQUEST("ISurface::Identity");
    if (!code) return E_POINTER;
    HOST_ANSWER(code, long);
    // The adaptor names the kind of the surface, and kinds without a code of their own are
    // answered as HOST_SURFACE_OTHER, not as an error.
    switch (GeomAdaptor_Surface(surface).GetType()) {
      case GeomAbs_Plane: *code = HOST_SURFACE_PLANE; break;
      case GeomAbs_Cylinder: *code = HOST_SURFACE_CYLINDER; break;
      case GeomAbs_Cone: *code = HOST_SURFACE_CONE; break;
      case GeomAbs_Sphere: *code = HOST_SURFACE_SPHERE; break;
      case GeomAbs_Torus: *code = HOST_SURFACE_TORUS; break;
      case GeomAbs_BezierSurface:
      case GeomAbs_BSplineSurface: *code = HOST_SURFACE_BSPLINE; break;
      case GeomAbs_OffsetSurface: *code = HOST_SURFACE_OFFSET; break;
      case GeomAbs_SurfaceOfExtrusion: *code = HOST_SURFACE_EXTRUSION; break;
      case GeomAbs_SurfaceOfRevolution: *code = HOST_SURFACE_REVOLUTION; break;
      default: *code = HOST_SURFACE_OTHER; break;
    }
    return S_OK;
  }
};

}  // namespace

ISurface* NewSurface(const Handle(Geom_Surface)& surface, double u0, double u1, double v0,
                     double v1) {
  if (surface.IsNull()) return nullptr;
  double b[4];
  // Read before the constructor strips any trim, so a trimmed surface contributes its trimmed
  // limits.
  surface->Bounds(b[0], b[1], b[2], b[3]);
  double r[4] = {u0, u1, v0, v1};
  // A free surface: its own bounds, with unbounded directions answered as a finite box.
  for (int k = 0; k < 4; ++k) {
    // A NaN bound asks for the surface's own. This has to come before the infinity test, because
    // the bound filled in may be infinite: a cylinder given four NaNs ends up with u from 0 to 2
    // pi and v from -100 to 100.
    if (std::isnan(r[k])) r[k] = b[k];
    if (Precision::IsInfinite(r[k])) r[k] = (k % 2 == 0) ? -kFreeRange : kFreeRange;
  }
  return new SurfaceObj(surface, r[0], r[1], r[2], r[3]);
}

// The box is that of the face's boundary in parameter space, not of the whole surface. The surface
// comes with the face's location applied, but the face's orientation is not looked at, so the
// normal can be opposite to the face's.
ISurface* NewFaceSurface(const TopoDS_Face& face) {
  Handle(Geom_Surface) s;
  double u0, u1, v0, v1;
  if (!Guarded([&] {
        s = BRep_Tool::Surface(face);
        BRepTools::UVBounds(face, u0, u1, v0, v1);
        return !s.IsNull();
      }))
    return nullptr;
  return NewSurface(s, u0, u1, v0, v1);
}

// Works only on surfaces made here; a null pointer or another implementation of ISurface gives
// false.
bool ProjectOnSurface(ISurface* surface, const gp_Pnt& p, double& u, double& v, gp_Pnt& q) {
  auto* s = dynamic_cast<SurfaceObj*>(surface);
  return s && s->Project(p, u, v, q);
}

bool SurfaceGeometry(ISurface* surface, Handle(Geom_Surface)& geom, double range[4]) {
  auto* s = dynamic_cast<SurfaceObj*>(surface);
  if (!s) return false;
  // The handle is shared, not copied, so changing the geometry through it would also change the
  // surface object and leave its projector out of date.
  geom = s->surface;
  if (range) std::copy(s->range, s->range + 4, range);
  return true;
}

}  // namespace halvory::platform::geometry
