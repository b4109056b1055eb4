// Surface and curve kinds, parameters, packed B-spline forms, evaluation, curvatures, reverse
// evaluation, closest points and the "is the point on it" requests.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <gp_Elips.hxx>
#include <gp_Pnt.hxx>
#include <gtest/gtest.h>

#include "platform/host/geometry/tests/GeometryFixtures.h"

namespace halvory::test {
namespace {


void Unpack(double d, int& low, int& high) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, 8);
  low = static_cast<int>(bits & 0xffffffffu);
  high = static_cast<int>(bits >> 32);
}

TEST(SurfaceParams, AnalyticKindsAndTheirParameters) {
  {
    ComPtr<IBody2> body = BodyOf(CylinderShape(1, 2));
    ComPtr<IFace2> f = FirstFaceOfKind(body.Get(), &ISurface::IsCylinder);
    ASSERT_TRUE(f);
    ComPtr<ISurface> s = SurfaceOf(f.Get());
    double c[7];
    ASSERT_EQ(s->get_ICylinderParams(c), S_OK);
    const double want[7] = {0, 0, 0, 0, 0, 1, 1};
    for (int i = 0; i < 7; ++i) EXPECT_NEAR(c[i], want[i], 1e-12);
    double p[6];
    EXPECT_EQ(s->get_IPlaneParams(p), E_FAIL) << "a cylinder has no plane parameters";
    VARIANT_BOOL yes = -5;
    s->IsPlane(&yes);
    EXPECT_EQ(yes, 0);
    // Bounded to the face: one turn, the height of the cylinder.
    double r[12];
    ASSERT_EQ(s->IParameterization(r), S_OK);
    EXPECT_NEAR(r[0], 0, 1e-12);
    EXPECT_NEAR(r[1], 2 * kPi, 1e-12);
    EXPECT_NEAR(r[2], 0, 1e-9);
    EXPECT_NEAR(r[3], 2, 1e-9);
    EXPECT_EQ(r[6], 1.0) << "u periodic";
  }
  {
    ComPtr<IBody2> body = BodyOf(ConeShape(1, 2));
    ComPtr<ISurface> s = SurfaceOf(FirstFaceOfKind(body.Get(), &ISurface::IsCone).Get());
    double c[8];
    ASSERT_EQ(s->get_IConeParams(c), S_OK);
    EXPECT_NEAR(c[7], std::atan(0.5), 1e-12);
    // The axis points the way the radius grows: the apex lies behind the origin.
    double back = c[6] / std::tan(c[7]);
    EXPECT_NEAR(c[0] - back * c[3], 0, 1e-9);
    EXPECT_NEAR(c[1] - back * c[4], 0, 1e-9);
    EXPECT_NEAR(c[2] - back * c[5], 2, 1e-9);
  }
  {
    ComPtr<IBody2> body = BodyOf(SphereShape(1.5));
    ComPtr<ISurface> s = SurfaceOf(Faces(body.Get())[0].Get());
    double c[4];
    ASSERT_EQ(s->get_ISphereParams(c), S_OK);
    EXPECT_NEAR(c[3], 1.5, 1e-12);
  }
  {
    ComPtr<IBody2> body = BodyOf(TorusShape(2, 0.5));
    ComPtr<ISurface> s = SurfaceOf(Faces(body.Get())[0].Get());
    double c[8];
    ASSERT_EQ(s->get_ITorusParams(c), S_OK);
    EXPECT_NEAR(c[5], 1, 1e-12);
    EXPECT_NEAR(c[6], 2, 1e-12);
    EXPECT_NEAR(c[7], 0.5, 1e-12);
  }
}

// The identity code of each face's surface follows the surface's kind; a body of one kind of
// face answers one code for all of them but its caps.
TEST(SurfaceParams, IdentityByKind) {
  const TopoDS_Shape ellipse =
      BRepBuilderAPI_MakeEdge(gp_Elips(gp_Ax2(gp_Pnt(0, 0, 0), gp::DZ(), gp::DX()), 2, 1)).Edge();
  const TopoDS_Shape offset =
      BRepBuilderAPI_MakeFace(new Geom_OffsetSurface(new Geom_SphericalSurface(gp_Ax3(), 1), 0.5), 0, 1, 0, 1, 1e-7)
          .Face();
  struct Case {
    const char* what;
    TopoDS_Shape shape;
    long code;
  } const cases[] = {
      {"box", BoxShape(), HOST_SURFACE_PLANE},
      {"cylinder", CylinderShape(), HOST_SURFACE_CYLINDER},
      {"cone", ConeShape(), HOST_SURFACE_CONE},
      {"sphere", SphereShape(), HOST_SURFACE_SPHERE},
      {"torus", TorusShape(), HOST_SURFACE_TORUS},
      {"B-spline sheet", BSplineSheetShape(), HOST_SURFACE_BSPLINE},
      {"offset sheet", offset, HOST_SURFACE_OFFSET},
      {"extruded ellipse", BRepPrimAPI_MakePrism(ellipse, gp_Vec(0, 0, 1)).Shape(), HOST_SURFACE_EXTRUSION},
      {"revolved profile", RevolvedProfileShape(true), HOST_SURFACE_REVOLUTION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IBody2> body = BodyOf(c.shape);
    ASSERT_TRUE(body);
    std::vector<long> codes;
    for (const ComPtr<IFace2>& f : Faces(body.Get())) {
      long code = -1;
      ASSERT_EQ(SurfaceOf(f.Get())->Identity(&code), S_OK);
      codes.push_back(code);
    }
    ASSERT_FALSE(codes.empty());
    // Cylinders and cones keep plane caps: the side is the one face of the kind's code.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), c.code), c.code == HOST_SURFACE_PLANE ? 6 : 1) << c.code;
    for (long code : codes) EXPECT_TRUE(code == c.code || code == HOST_SURFACE_PLANE) << code;
  }
}

TEST(SurfaceParams, PlaneOfAFaceIsBounded) {
  ComPtr<IBody2> body = BodyOf(RectangleSheetShape());
  ComPtr<ISurface> s = SurfaceOf(Faces(body.Get())[0].Get());
  double r[12];
  ASSERT_EQ(s->IParameterization(r), S_OK);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(r[i]));
  EXPECT_NEAR(r[1] - r[0], 4, 1e-9);
  EXPECT_NEAR(r[3] - r[2], 3, 1e-9);
}

TEST(SurfaceParams, PackedBSplineSurface) {
  ComPtr<IBody2> body = BodyOf(BSplineSheetShape());
  ComPtr<ISurface> s = SurfaceOf(Faces(body.Get())[0].Get());
  VARIANT_BOOL yes = 0;
  s->IsBspline(&yes);
  EXPECT_EQ(yes, 1);
  double r[12];
  ASSERT_EQ(s->IParameterization(r), S_OK);
  long size = 0;
  ASSERT_EQ(s->IGetBSurfParamsSize(1, r[0], r[1], r[2], r[3], &size), S_OK);
  std::vector<double> d(size);
  ASSERT_EQ(s->IGetBSurfParams(size, d.data()), S_OK);
  int uo, vo, nu, nv, up, vp, dim, zero;
  Unpack(d[0], uo, vo);
  Unpack(d[1], nu, nv);
  Unpack(d[2], up, vp);
  Unpack(d[3], dim, zero);
  EXPECT_EQ(uo, 4);
  EXPECT_EQ(vo, 3);
  EXPECT_EQ(nu, 4);
  EXPECT_EQ(nv, 3);
  EXPECT_EQ(up + vp, 0);
  EXPECT_EQ(dim, 3);
  ASSERT_EQ(size, 4 + (nu + uo) + (nv + vo) + nu * nv * dim);
  const double* poles = d.data() + 4 + (nu + uo) + (nv + vo);
  // Pole (2, 2) (1-based) is the bump: u major order.
  const double* bump = poles + ((2 - 1) * nv + (2 - 1)) * dim;
  EXPECT_NEAR(bump[0], 1, 1e-12);
  EXPECT_NEAR(bump[1], 1, 1e-12);
  EXPECT_NEAR(bump[2], 1, 1e-12);
  // A caller that gives fewer places than the data gets the first values and nothing past them.
  for (long shorter : {0L, 5L, size - 1}) {
    std::vector<double> part(static_cast<size_t>(shorter) + 1, -7.5);
    ASSERT_EQ(s->IGetBSurfParams(shorter, part.data()), S_OK) << shorter;
    EXPECT_TRUE(std::equal(part.begin(), part.begin() + shorter, d.begin())) << shorter;
    EXPECT_EQ(part[static_cast<size_t>(shorter)], -7.5) << shorter;
  }
  EXPECT_EQ(s->IGetBSurfParams(-1, d.data()), E_INVALIDARG);
  // A cylinder converted over its face box has a rational form.
  ComPtr<IBody2> cyl = BodyOf(CylinderShape(1, 2));
  ComPtr<ISurface> cs = SurfaceOf(FirstFaceOfKind(cyl.Get(), &ISurface::IsCylinder).Get());
  ASSERT_EQ(cs->IParameterization(r), S_OK);
  ASSERT_EQ(cs->IGetBSurfParamsSize(1, r[0], r[1], r[2], r[3], &size), S_OK);
  d.assign(size, 0);
  ASSERT_EQ(cs->IGetBSurfParams(size, d.data()), S_OK);
  Unpack(d[3], dim, zero);
  EXPECT_EQ(dim, 4);
}

// A sheet on a B-spline surface whose rows bend at a C0 knot line v = 3.6, the face over
// v 0.69 to 3.01 (or the whole surface): u degree 1 over [0, 1], v degree 2 over [0, 5].
// The largest tolerance of the shape's edges.
double EdgeTolerance(const TopoDS_Shape& shape) {
  double widest = 0;
  for (TopExp_Explorer ex(shape, TopAbs_EDGE); ex.More(); ex.Next())
    widest = std::max(widest, BRep_Tool::Tolerance(TopoDS::Edge(ex.Current())));
  return widest;
}

TopoDS_Face KinkedSheet(double v0, double v1) {
  TColgp_Array2OfPnt poles(1, 2, 1, 6);
  const double z[6] = {0, 0.5, 0.2, 1, 0.3, 0.8};
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 6; ++j) poles(i, j) = gp_Pnt(i - 1, j - 1, z[j - 1]);
  TColStd_Array1OfReal uk(1, 2), vk(1, 4);
  TColStd_Array1OfInteger um(1, 2), vm(1, 4);
  uk(1) = 0, uk(2) = 1, um(1) = um(2) = 2;
  vk(1) = 0, vk(2) = 1.5, vk(3) = 3.6, vk(4) = 5;
  vm(1) = 3, vm(2) = 1, vm(3) = 2, vm(4) = 3;
  Handle(Geom_BSplineSurface) s = new Geom_BSplineSurface(poles, uk, vk, um, vm, 1, 2);
  return BRepBuilderAPI_MakeFace(s, 0, 1, v0, v1, 1e-7).Face();
}

struct PackedSurface {
  int uo = 0, vo = 0, nu = 0, nv = 0, dim = 0;
  std::vector<double> uKnots, vKnots, poles;
};

PackedSurface ReadPacked(ISurface* s, const double box[4]) {
  PackedSurface r;
  long size = 0;
  EXPECT_EQ(s->IGetBSurfParamsSize(1, box[0], box[1], box[2], box[3], &size), S_OK);
  std::vector<double> d(size);
  EXPECT_EQ(s->IGetBSurfParams(size, d.data()), S_OK);
  int up = 0, vp = 0, zero = 0;
  Unpack(d[0], r.uo, r.vo);
  Unpack(d[1], r.nu, r.nv);
  Unpack(d[2], up, vp);
  Unpack(d[3], r.dim, zero);
  auto at = d.begin() + 4;
  r.uKnots.assign(at, at + r.nu + r.uo);
  at += r.nu + r.uo;
  r.vKnots.assign(at, at + r.nv + r.vo);
  at += r.nv + r.vo;
  r.poles.assign(at, d.end());
  return r;
}

// A native B-spline surface is handed out over the face's box, as the other kinds are: knots
// (and kinks) outside the face are none of its geometry, and the cut form is the same surface.
TEST(SurfaceParams, PackedBSplineSurfaceIsCutToTheFace) {
  struct Case {
    const char* what;
    double v0, v1;
    bool kinkInside;
  } cases[] = {{"the face below the knot line", 0.69, 3.01, false},
               {"the whole surface", 0, 5, true},
               {"a face across the knot line", 3.0, 4.5, true},
               {"a face that ends at the knot line, its box past it by rounding", 0.69, 3.6 + 1e-10, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TopoDS_Face face = KinkedSheet(c.v0, c.v1);
    ComPtr<IBody2> body = BodyOf(face);
    ComPtr<IFace2> f = Faces(body.Get())[0];
    double box[4];
    ASSERT_EQ(f->IGetUVBounds(box), S_OK);
    const PackedSurface p = ReadPacked(SurfaceOf(f.Get()).Get(), box);
    ASSERT_EQ(p.vo, 3);
    EXPECT_NEAR(p.vKnots.front(), c.v0, 1e-9);
    EXPECT_NEAR(p.vKnots.back(), c.v1, 1e-9);
    // The interior knots: past the first and before the last run of order knots.
    const long atKink = std::count_if(p.vKnots.begin() + p.vo, p.vKnots.end() - p.vo,
                                      [](double k) { return std::abs(k - 3.6) < 1e-9; });
    EXPECT_EQ(atKink, c.kinkInside ? 2 : 0);
    // Clamped ends: the first and last control points are the surface's corners of the box.
    Handle(Geom_Surface) s = BRep_Tool::Surface(face);
    const gp_Pnt low = s->Value(box[0], box[2]), high = s->Value(box[1], box[3]);
    ASSERT_EQ(static_cast<int>(p.poles.size()), p.nu * p.nv * p.dim);
    const double* last = p.poles.data() + (p.nu * p.nv - 1) * p.dim;
    EXPECT_LT(low.Distance(gp_Pnt(p.poles[0], p.poles[1], p.poles[2])), 1e-9);
    EXPECT_LT(high.Distance(gp_Pnt(last[0], last[1], last[2])), 1e-9);
  }
  // A box that sticks out of the surface by rounding is the whole surface, not a failure.
  ComPtr<IBody2> whole = BodyOf(KinkedSheet(0, 5));
  const double beyond[4] = {-1e-12, 1 + 1e-12, -1e-10, 5 + 1e-10};
  const PackedSurface p = ReadPacked(SurfaceOf(Faces(whole.Get())[0].Get()).Get(), beyond);
  EXPECT_EQ(p.nv, 6);
  EXPECT_DOUBLE_EQ(p.vKnots.back(), 5.0);
}

// A face on a native B-spline surface periodic in u (a ring of four poles, quadratic round,
// linear along z), taken whole.
TopoDS_Face PeriodicRing() {
  TColgp_Array2OfPnt poles(1, 4, 1, 2);
  const double xy[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 2; ++j) poles(i, j) = gp_Pnt(xy[i - 1][0], xy[i - 1][1], j - 1.0);
  TColStd_Array1OfReal uk(1, 5), vk(1, 2);
  TColStd_Array1OfInteger um(1, 5), vm(1, 2);
  for (int i = 1; i <= 5; ++i) uk(i) = i - 1, um(i) = 1;
  vk(1) = 0, vk(2) = 1, vm(1) = vm(2) = 2;
  Handle(Geom_BSplineSurface) s = new Geom_BSplineSurface(poles, uk, vk, um, vm, 2, 1, true, false);
  return BRepBuilderAPI_MakeFace(s, 1e-7).Face();
}

TEST(SurfaceParams, PackingAPeriodicFaceLeavesItsSurfacePeriodic) {
  // The packed form opens the periodic direction; the face's own surface must stay as it is,
  // for the face and for every later request, over the whole face and over a part of it.
  const TopoDS_Face ring = PeriodicRing();
  ComPtr<IBody2> body = BodyOf(ring);
  ComPtr<IFace2> face = Faces(body.Get())[0];
  ComPtr<ISurface> s = SurfaceOf(face.Get());
  double box[4];
  ASSERT_EQ(face->IGetUVBounds(box), S_OK);
  const double part[4] = {box[0], 0.5 * (box[0] + box[1]), box[2], box[3]};
  const double* const boxes[] = {box, part, box};
  for (const double* b : boxes) {
    const PackedSurface first = ReadPacked(s.Get(), b);
    const PackedSurface again = ReadPacked(s.Get(), b);
    EXPECT_EQ(first.poles, again.poles);
    EXPECT_EQ(first.uKnots, again.uKnots);
    EXPECT_EQ(static_cast<int>(first.poles.size()), first.nu * first.nv * first.dim);
    double r[12];
    ASSERT_EQ(s->IParameterization(r), S_OK);
    EXPECT_EQ(r[6], 1.0) << "u periodic";
    EXPECT_TRUE(BRep_Tool::Surface(ring)->IsUPeriodic());
  }
}

TEST(SurfaceEvaluation, DerivativesNormalsAndCurvatures) {
  ComPtr<IBody2> body = BodyOf(SphereShape(2));
  ComPtr<ISurface> s = SurfaceOf(Faces(body.Get())[0].Get());
  const double u = 0.7, v = 0.3, h = 1e-6;
  double e[15];
  ASSERT_EQ(s->IEvaluate(u, v, 1, 1, e), S_OK);
  double p0[15], pu[15], pv[15];
  s->IEvaluate(u, v, 0, 0, p0);
  s->IEvaluate(u + h, v, 0, 0, pu);
  s->IEvaluate(u, v + h, 0, 0, pv);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(e[k], p0[k], 1e-12);
    EXPECT_NEAR(e[3 + k], (pu[k] - p0[k]) / h, 1e-5) << "d/du at triple 1";
    EXPECT_NEAR(e[6 + k], (pv[k] - p0[k]) / h, 1e-5) << "d/dv at triple nu + 1";
  }
  double radial = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
  EXPECT_NEAR(radial, 2, 1e-12);
  const double* n = e + 12;  // after (1+1)(1+1) triples
  EXPECT_NEAR(std::abs(n[0] * e[0] + n[1] * e[1] + n[2] * e[2]) / radial, 1, 1e-12);
  // Orders beyond the answer's room are refused and leave the array alone, those whose product
  // overflows too.
  const double kept = e[0];
  for (const auto& [nu, nv] : {std::pair<long, long>{3, 3}, {9, 0}, {0, 9}, {-1, 0}, {0x100000000L - 1, 0x100000000L - 1},
                               {LONG_MAX, LONG_MAX}, {LONG_MAX, 0}}) {
    EXPECT_EQ(s->IEvaluate(u, v, nu, nv, e), E_INVALIDARG) << nu << " " << nv;
    EXPECT_EQ(e[0], kept);
  }

  double c[11];
  ASSERT_EQ(s->IEvaluateAtPoint(e[0] * 1.5, e[1] * 1.5, e[2] * 1.5, c), S_OK);
  // Curvatures are signed against the answered normal, positive where the surface bends away
  // from it: a sphere bends away from its outward normal.
  ASSERT_GT(n[0] * e[0] + n[1] * e[1] + n[2] * e[2], 0);
  EXPECT_NEAR(c[9], 0.5, 1e-9);
  EXPECT_NEAR(c[10], 0.5, 1e-9);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(c[k], n[k], 1e-9) << "the same unit normal";

  ComPtr<IBody2> cylBody = BodyOf(CylinderShape(4, 1));
  ComPtr<ISurface> cyl = SurfaceOf(FirstFaceOfKind(cylBody.Get(), &ISurface::IsCylinder).Get());
  ASSERT_EQ(cyl->IEvaluateAtPoint(4, 0, 0.5, c), S_OK);
  // The cylinder's normal points out: round the axis it bends away (larger, first), along the
  // axis not at all.
  ASSERT_GT(c[0], 0.99);
  EXPECT_NEAR(c[9], 0.25, 1e-9);
  EXPECT_NEAR(c[10], 0.0, 1e-9);
  EXPECT_NEAR(std::abs(c[4]), 1.0, 1e-9) << "the first direction runs round the axis";
  EXPECT_NEAR(std::abs(c[8]), 1.0, 1e-9) << "the second along it";
}

TEST(SurfaceEvaluation, ReverseEvaluationFailsOffTheSurface) {
  ComPtr<IBody2> body = BodyOf(CylinderShape(1, 2));
  ComPtr<ISurface> s = SurfaceOf(FirstFaceOfKind(body.Get(), &ISurface::IsCylinder).Get());
  double uv[2] = {-7, -7};
  ASSERT_EQ(s->IReverseEvaluate(0, 1, 0.5, uv), S_OK);
  EXPECT_NEAR(uv[0], kPi / 2, 1e-9);
  EXPECT_NEAR(uv[1], 0.5, 1e-9);
  uv[0] = uv[1] = -7;
  EXPECT_EQ(s->IReverseEvaluate(0, 1.01, 0.5, uv), E_FAIL);
  EXPECT_EQ(uv[0], -7) << "outputs untouched on failure";
  double cp[5];
  ASSERT_EQ(s->IGetClosestPointOn(0, 3, 0.5, cp), S_OK);
  EXPECT_NEAR(cp[1], 1, 1e-9);
  EXPECT_NEAR(cp[2], 0.5, 1e-9);
  // A face's closest point respects the face's boundary.
  ComPtr<IFace2> f = FirstFaceOfKind(body.Get(), &ISurface::IsCylinder);
  ASSERT_EQ(f->IGetClosestPointOn(0, 3, 5, cp), S_OK);
  EXPECT_NEAR(cp[2], 2, 1e-9);
}

// A point at (u, v) of a surface and a point 1e-3 off it along its normal.
struct SurfacePoint {
  double on[3], off[3];
};
SurfacePoint PointOf(const Handle(Geom_Surface)& surface, double u, double v) {
  gp_Pnt p;
  gp_Vec du, dv;
  surface->D1(u, v, p, du, dv);
  gp_Vec n = du.Crossed(dv).Normalized() * 1e-3;
  return {{p.X(), p.Y(), p.Z()}, {p.X() + n.X(), p.Y() + n.Y(), p.Z() + n.Z()}};
}

TEST(SurfaceEvaluation, PointRequestsWorkOnTheWholeUnderlyingSurface) {
  Handle(Geom_Surface) cylinder = new Geom_CylindricalSurface(gp::XOY(), 1);
  Handle(Geom_Surface) cone = new Geom_ConicalSurface(gp::XOY(), kPi / 6, 1);
  Handle(Geom_Surface) sphere = new Geom_SphericalSurface(gp::XOY(), 1);
  auto sheet = [](const Handle(Geom_Surface)& s, double u0, double u1, double v0, double v1) {
    return BodyOf(BRepBuilderAPI_MakeFace(s, u0, u1, v0, v1, 1e-7).Face());
  };
  // A block with a slot across its top: two faces on the plane z = 2, x in [0, 4] and [6, 10].
  TopoDS_Shape block = BRepPrimAPI_MakeBox(10, 2, 2).Shape();
  TopoDS_Shape slot = BRepPrimAPI_MakeBox(gp_Pnt(4, -1, 1), gp_Pnt(6, 3, 3)).Shape();
  ComPtr<IBody2> slotted = BodyOf(BRepAlgoAPI_Cut(block, slot).Shape());
  ComPtr<IFace2> leftTop;
  for (auto& f : Faces(slotted.Get())) {
    double b[6];
    f->IGetBox(b);
    if (std::abs(b[2] - 2) < 1e-9 && std::abs(b[5] - 2) < 1e-9 && std::abs(b[0]) < 1e-9)
      leftTop = f;
  }
  ASSERT_TRUE(leftTop);

  struct Case {
    const char* what;
    ComPtr<IFace2> face;
    SurfacePoint point;
    double u, v;  // the parameters answered for the point (NAN: not checked)
  };
  const Case cases[] = {
      {"the other top face of a slotted block", leftTop, {{8, 1, 2}, {8, 1, 2.001}}, NAN, NAN},
      {"quarter cylinder, far along the axis and round the back",
       Faces(sheet(cylinder, 0, kPi / 2, 0, 1).Get())[0], PointOf(cylinder, kPi, 3), kPi, 3},
      {"quarter cone, beyond its rim", Faces(sheet(cone, 0, kPi / 2, 0, 1).Get())[0],
       PointOf(cone, 1.25 * kPi, 4), 1.25 * kPi, 4},
      {"eighth of a sphere, in the other hemisphere",
       Faces(sheet(sphere, 0, kPi / 2, 0, kPi / 4).Get())[0], PointOf(sphere, kPi, -kPi / 4), kPi,
       -kPi / 4},
      // The patch's box is [7/4 pi, 9/4 pi]: its points past the seam get u above 2 pi.
      {"cylinder patch across the seam, a point of the patch past the seam",
       Faces(sheet(cylinder, -kPi / 4, kPi / 4, 0, 1).Get())[0], PointOf(cylinder, kPi / 8, 0.5),
       2.125 * kPi, 0.5},
      {"cylinder patch across the seam, a point beside it",
       Faces(sheet(cylinder, -kPi / 4, kPi / 4, 0, 1).Get())[0],
       PointOf(cylinder, 0.75 * kPi, -2), 2.75 * kPi, -2},
  };
  for (const Case& c : cases) {
    ComPtr<ISurface> s = SurfaceOf(c.face.Get());
    // The parameter range stays the face's box.
    double box[4], range[12];
    ASSERT_EQ(c.face->IGetUVBounds(box), S_OK);
    ASSERT_EQ(s->IParameterization(range), S_OK);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(range[k], box[k], 1e-9) << c.what;

    const double* p = c.point.on;
    double uv[2] = {-7, -7};
    ASSERT_EQ(s->IReverseEvaluate(p[0], p[1], p[2], uv), S_OK) << c.what;
    if (!std::isnan(c.u)) {
      EXPECT_NEAR(uv[0], c.u, 1e-7) << c.what;
      EXPECT_NEAR(uv[1], c.v, 1e-7) << c.what;
    }
    double at[6];
    ASSERT_EQ(s->IEvaluate(uv[0], uv[1], 0, 0, at), S_OK);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(at[k], p[k], 1e-7) << c.what;
    double cp[5];
    ASSERT_EQ(s->IGetClosestPointOn(p[0], p[1], p[2], cp), S_OK) << c.what;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(cp[k], p[k], 1e-7) << c.what;
    double e[11];
    EXPECT_EQ(s->IEvaluateAtPoint(p[0], p[1], p[2], e), S_OK) << c.what;

    // A point just off the surface is still refused, and its closest point is the one on it.
    const double* q = c.point.off;
    EXPECT_EQ(s->IReverseEvaluate(q[0], q[1], q[2], uv), E_FAIL) << c.what;
    ASSERT_EQ(s->IGetClosestPointOn(q[0], q[1], q[2], cp), S_OK) << c.what;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(cp[k], p[k], 1e-7) << c.what;
  }
}

TEST(CurveParams, LineCircleEllipseAndBSpline) {
  ComPtr<IBody2> box = BodyOf(BoxShape(1, 2, 3));
  for (auto& e : Edges(box.Get())) {
    ComPtr<ICurve> c;
    ASSERT_EQ(e->IGetCurve(c.Put()), S_OK);
    long id = 0;
    c->Identity(&id);
    EXPECT_EQ(id, HOST_CURVE_LINE);
    double l[6], p[12];
    ASSERT_EQ(c->get_ILineParams(l), S_OK);
    e->IGetCurveParams(p);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(l[k], p[k], 1e-12) << "root at the edge's start";
    EXPECT_NEAR(l[3] * l[3] + l[4] * l[4] + l[5] * l[5], 1, 1e-12);
  }
  ComPtr<IBody2> cyl = BodyOf(CylinderShape(1.5, 2));
  auto edges = Edges(cyl.Get());
  ASSERT_EQ(edges.size(), 2u);
  ComPtr<ICurve> circle;
  edges[0]->IGetCurve(circle.Put());
  double c[7];
  ASSERT_EQ(circle->get_ICircleParams(c), S_OK);
  EXPECT_NEAR(c[6], 1.5, 1e-12);
  EXPECT_NEAR(std::abs(c[5]), 1, 1e-12);
  double s, t;
  VARIANT_BOOL closed = 0, periodic = 0;
  ASSERT_EQ(circle->GetEndParams(&s, &t, &closed, &periodic), S_OK);
  EXPECT_EQ(closed, 1);
  double len = 0;
  circle->GetLength(s, t, &len);
  EXPECT_NEAR(len, 3 * kPi, 1e-9);

  gp_Elips el(gp_Ax2(gp_Pnt(1, 2, 3), gp::DZ(), gp::DX()), 3, 1);
  ComPtr<IBody2> wire = BodyOf(BRepBuilderAPI_MakeEdge(el).Edge());
  long type = -1;
  wire->GetType(&type);
  EXPECT_EQ(type, HOST_BODY_WIRE);
  auto we = Edges(wire.Get());
  ASSERT_EQ(we.size(), 1u);
  ComPtr<ICurve> ec;
  we[0]->IGetCurve(ec.Put());
  double ep[11];
  ASSERT_EQ(ec->IGetEllipseParams(ep), S_OK);
  const double want[11] = {1, 2, 3, 3, 1, 0, 0, 1, 0, 1, 0};
  for (int i = 0; i < 11; ++i) EXPECT_NEAR(ep[i], want[i], 1e-12) << i;

  // A B-spline edge of the B-spline sheet, packed.
  ComPtr<IBody2> sheet = BodyOf(BSplineSheetShape());
  bool found = false;
  for (auto& e : Edges(sheet.Get())) {
    ComPtr<ICurve> bc;
    e->IGetCurve(bc.Put());
    VARIANT_BOOL isB = 0;
    bc->IsBcurve(&isB);
    if (!isB) continue;
    found = true;
    long size = 0;
    ASSERT_EQ(bc->IGetBCurveParamsSize(1, &size), S_OK);
    std::vector<double> d(size);
    ASSERT_EQ(bc->IGetBCurveParams(size, d.data()), S_OK);
    int dim, order, n, per;
    Unpack(d[0], dim, order);
    Unpack(d[1], n, per);
    EXPECT_EQ(per, 0);
    EXPECT_EQ(size, 2 + order + n + dim * n);
  }
  EXPECT_TRUE(found);
}

TEST(CurveEvaluation, TrimReverseAndClosestPoints) {
  ComPtr<IBody2> cyl = BodyOf(CylinderShape(1, 2));
  ComPtr<ICurve> circle;
  Edges(cyl.Get())[0]->IGetCurve(circle.Put());
  const double a[3] = {1, 0, 0}, b[3] = {0, 1, 0};
  double centre[7];
  circle->get_ICircleParams(centre);
  ComPtr<ICurve> arc;
  ASSERT_EQ(circle->ICreateTrimmedCurve(a, b, arc.Put()), S_OK);
  long id = 0;
  arc->Identity(&id);
  EXPECT_EQ(id, HOST_CURVE_TRIMMED);
  VARIANT_BOOL yes = 0;
  arc->IsCircle(&yes);
  EXPECT_EQ(yes, 1);
  double s, t;
  arc->GetEndParams(&s, &t, nullptr, nullptr);
  double len = 0;
  arc->GetLength(s, t, &len);
  // The circle's own sense decides which quarter (or three quarters) runs from a to b.
  EXPECT_TRUE(std::abs(len - kPi / 2) < 1e-9 || std::abs(len - 3 * kPi / 2) < 1e-9) << len;
  ComPtr<ICurve> rev;
  ASSERT_EQ(arc->IReverseCurve(rev.Put()), S_OK);
  double rs, rt, p[7], q[7];
  rev->GetEndParams(&rs, &rt, nullptr, nullptr);
  arc->IEvaluate(t, p);
  rev->IEvaluate(rs, q);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], q[k], 1e-12);
  for (int k = 3; k < 6; ++k) EXPECT_NEAR(p[k], -q[k], 1e-12);
  EXPECT_NEAR(p[6], 1.0, 1e-12) << "curvature of a unit circle";
  double cp[4];
  ASSERT_EQ(circle->IGetClosestPointOn(3, 0, 0, cp), S_OK);
  EXPECT_NEAR(cp[0], 1, 1e-9);
  EXPECT_NEAR(cp[1], 0, 1e-9);
}

TEST(EdgeQueries, PointOnEdgeFailsOffIt) {
  ComPtr<IBody2> box = BodyOf(BoxShape(1, 2, 3));
  for (auto& e : Edges(box.Get())) {
    double p[12];
    e->IGetCurveParams(p);
    double mid[3] = {(p[0] + p[3]) / 2, (p[1] + p[4]) / 2, (p[2] + p[5]) / 2};
    double t = -99, d = -99;
    ASSERT_EQ(e->IGetParameterAtPoint(mid[0], mid[1], mid[2], &t, &d), S_OK);
    EXPECT_NEAR(t, (p[6] + p[7]) / 2, 1e-9);
    EXPECT_NEAR(d, 0, 1e-9);
    t = -99;
    EXPECT_EQ(e->IGetParameterAtPoint(mid[0] + 0.01, mid[1] + 0.01, mid[2] + 0.01, &t, &d),
              E_FAIL);
    EXPECT_EQ(t, -99);
    double ev[7];
    ASSERT_EQ(e->IEvaluate(p[6], ev), S_OK);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(ev[k], p[k], 1e-12);
    double cp[4];
    ASSERT_EQ(e->IGetClosestPointOn(mid[0] + 5 * (p[3] - p[0]), mid[1] + 5 * (p[4] - p[1]),
                                    mid[2] + 5 * (p[5] - p[2]), cp),
              S_OK);
    EXPECT_NEAR(cp[3], p[7], 1e-9) << "clamped to the edge's end";
  }
}

TEST(EdgeQueries, CoEdgeSenseAndEdgeInFaceSenseAgree) {
  ComPtr<IBody2> box = BodyOf(BoxShape(1, 2, 3));
  for (auto& f : Faces(box.Get())) {
    for (auto& l : Loops(f.Get())) {
      for (auto& ce : CoEdges(l.Get())) {
        ComPtr<IEdge> e;
        ce->IGetEdge(e.Put());
        VARIANT_BOOL sense = -5, inFace = -5;
        ce->GetSense(&sense);
        ASSERT_EQ(e->IEdgeInFaceSense(f.Get(), &inFace), S_OK);
        EXPECT_EQ(sense, inFace);
        double ep[12], cp[12];
        e->IGetCurveParams(ep);
        ce->IGetCurveParams(cp);
        int from = sense ? 0 : 3;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(cp[k], ep[from + k], 1e-12);
      }
    }
  }
}

// Every co-edge's point at an edge parameter has the face's surface parameters from the edge's
// curve on the face: they evaluate back to the point within the edge's tolerance. A face whose
// curve does not share the edge's parameters answers E_FAIL and writes nothing.
TEST(EdgeQueries, CoEdgeSurfaceParametersComeFromTheEdgesCurveOnTheFace) {
  for (const char* model : {"occ/hammer.brep", "occ/CrankArm.brep"}) {
    SCOPED_TRACE(model);
    const TopoDS_Shape shape = DataShape(model);
    ComPtr<IBody2> body = BodyOf(shape);
    ASSERT_TRUE(body);
    const double tolerance = EdgeTolerance(shape);
    double worst = 0;
    int checked = 0;
    for (auto& f : Faces(body.Get())) {
      ComPtr<ISurface> surface = SurfaceOf(f.Get());
      for (auto& l : Loops(f.Get()))
        for (auto& ce : CoEdges(l.Get())) {
          double params[12], at[7], uv[2] = {-7, -7}, onSurface[6];
          ASSERT_EQ(ce->IGetCurveParams(params), S_OK);
          const double t = 0.25 * params[6] + 0.75 * params[7];
          ASSERT_EQ(ce->IEvaluate(t, at), S_OK);
          ASSERT_EQ(ce->IGetSurfaceParams(t, uv), S_OK);
          ASSERT_EQ(surface->IEvaluate(uv[0], uv[1], 0, 0, onSurface), S_OK);
          const double gap = gp_Pnt(at[0], at[1], at[2]).Distance(gp_Pnt(onSurface[0], onSurface[1], onSurface[2]));
          EXPECT_LE(gap, tolerance + 1e-12);
          worst = std::max(worst, gap);
          ++checked;
        }
    }
    EXPECT_GT(checked, 100);
    RecordProperty(std::string(model) + " widest gap", std::to_string(worst));
  }
  // An edge whose curves on its faces do not share its parameters.
  TopoDS_Shape box = BRepBuilderAPI_Copy(BoxShape(1, 2, 3)).Shape();
  for (TopExp_Explorer ex(box, TopAbs_EDGE); ex.More(); ex.Next())
    BRep_Builder().SameParameter(TopoDS::Edge(ex.Current()), false);
  ComPtr<IBody2> loose = BodyOf(box);
  ComPtr<ICoEdge> ce = CoEdges(Loops(Faces(loose.Get())[0].Get())[0].Get())[0];
  double uv[2] = {-7, -7};
  EXPECT_EQ(ce->IGetSurfaceParams(0.5, uv), E_FAIL);
  EXPECT_EQ(uv[0], -7);
  EXPECT_EQ(ce->IGetSurfaceParams(0.5, nullptr), E_POINTER);
}

// A face's nearest point lies on its surface, with the surface parameters of that point: for a
// point of an edge (whose curve may stand off the surface by the edge's tolerance) it is the
// point of the edge's curve on the face, which the surface places exactly.
TEST(SurfaceEvaluation, FaceNearestPointOfAnEdgePointIsOnTheSurface) {
  const TopoDS_Shape shape = DataShape("occ/hammer.brep");
  ComPtr<IBody2> body = BodyOf(shape);
  ASSERT_TRUE(body);
  const double tolerance = EdgeTolerance(shape);
  int offSurface = 0, checked = 0;
  for (auto& f : Faces(body.Get())) {
    ComPtr<ISurface> surface = SurfaceOf(f.Get());
    for (auto& l : Loops(f.Get()))
      for (auto& ce : CoEdges(l.Get())) {
        double params[12], at[7];
        ASSERT_EQ(ce->IGetCurveParams(params), S_OK);
        ASSERT_EQ(ce->IEvaluate(0.5 * (params[6] + params[7]), at), S_OK);
        double uv[2];
        if (surface->IReverseEvaluate(at[0], at[1], at[2], uv) != S_OK) ++offSurface;
        double cp[5], back[2], onSurface[6];
        ASSERT_EQ(f->IGetClosestPointOn(at[0], at[1], at[2], cp), S_OK);
        // The answer is on the surface, at its own parameters, near the edge's point.
        ASSERT_EQ(surface->IReverseEvaluate(cp[0], cp[1], cp[2], back), S_OK);
        ASSERT_EQ(surface->IEvaluate(cp[3], cp[4], 0, 0, onSurface), S_OK);
        EXPECT_LT(gp_Pnt(cp[0], cp[1], cp[2]).Distance(gp_Pnt(onSurface[0], onSurface[1], onSurface[2])), 1e-7);
        EXPECT_LE(gp_Pnt(cp[0], cp[1], cp[2]).Distance(gp_Pnt(at[0], at[1], at[2])), tolerance + 1e-9);
        ++checked;
      }
  }
  // The model's edges stand off their faces: the surface alone refuses many of their points.
  EXPECT_GT(offSurface, 10);
  EXPECT_GT(checked, 100);
}

// One projector serves every point request of a surface: its answers are those of a fresh
// projection, in any order, inside and outside the surface's box.
TEST(SurfaceEvaluation, OneProjectorAnswersEveryPoint) {
  ComPtr<IBody2> body = BodyOf(KinkedSheet(0.69, 3.01));
  ComPtr<ISurface> s = SurfaceOf(Faces(body.Get())[0].Get());
  Handle(Geom_Surface) geometry = BRep_Tool::Surface(TopoDS::Face(KinkedSheet(0, 5)));
  for (double v : {4.5, 0.2, 2.5, 3.3, 1.0, 4.9}) {
    for (double u : {0.1, 0.9}) {
      SCOPED_TRACE(v);
      const SurfacePoint p = PointOf(geometry, u, v);
      double cp[5];
      ASSERT_EQ(s->IGetClosestPointOn(p.off[0], p.off[1], p.off[2], cp), S_OK);
      GeomAPI_ProjectPointOnSurf fresh(gp_Pnt(p.off[0], p.off[1], p.off[2]), geometry);
      ASSERT_GT(fresh.NbPoints(), 0);
      EXPECT_LT(fresh.NearestPoint().Distance(gp_Pnt(cp[0], cp[1], cp[2])), 1e-7);
      double uv[2];
      ASSERT_EQ(s->IReverseEvaluate(p.on[0], p.on[1], p.on[2], uv), S_OK);
      EXPECT_NEAR(uv[0], u, 1e-7);
      EXPECT_NEAR(uv[1], v, 1e-7);
    }
  }
}

}  // namespace
}  // namespace halvory::test

namespace halvory::test {
namespace {

// The trim array read back: per loop its flag and curves (order, dimension, first and last
// control point in parameter space), the tail value and, in the second form, the surface
// record and the last value.
struct TrimRead {
  std::vector<int> outerFlags;
  std::vector<std::vector<std::array<double, 4>>> loops;  // start u, v, end u, v
  int tail = -1;
  std::vector<double> surface;
  int last = -1;
  std::size_t size = 0;
};

bool ReadTrim(IFace2* face, bool withSurface, TrimRead& r) {
  VARIANT value;
  VariantInit(&value);
  if (face->IGetTrimCurves(withSurface ? 1 : 0, &value) != S_OK) return false;
  if (value.vt != (VT_ARRAY | VT_R8)) return false;
  const auto* d = static_cast<const double*>(value.parray->pvData);
  const std::size_t n = value.parray->rgsabound[0].cElements;
  r.size = n;
  int loops, curves, high;
  Unpack(d[0], loops, curves);
  std::size_t at = 1 + loops + 2 * curves;
  std::vector<int> perLoop;
  for (int i = 0; i < loops; ++i) {
    int count, flag;
    Unpack(d[1 + i], count, flag);
    perLoop.push_back(count);
    r.outerFlags.push_back(flag);
  }
  int k = 0;
  for (int count : perLoop) {
    r.loops.emplace_back();
    for (int c = 0; c < count; ++c, ++k) {
      int order, dim, periodic, poles;
      Unpack(d[1 + loops + 2 * k], order, dim);
      Unpack(d[2 + loops + 2 * k], periodic, poles);
      EXPECT_EQ(periodic, 0);
      at += static_cast<std::size_t>(order + poles);
      const double* p = d + at;
      const double* q = p + (poles - 1) * dim;
      r.loops.back().push_back({p[0], p[1], q[0], q[1]});
      at += static_cast<std::size_t>(poles * dim);
    }
  }
  Unpack(d[at], r.tail, high);
  if (withSurface) {
    r.surface.assign(d + at + 1, d + n - 1);
    Unpack(d[n - 1], r.last, high);
  } else {
    EXPECT_EQ(at + 1, n);
  }
  VariantClear(&value);
  return true;
}

// Every loop closes in parameter space: each curve starts where the one before it ends.
void ExpectClosedLoops(const TrimRead& r) {
  for (const auto& loop : r.loops)
    for (std::size_t i = 0; i < loop.size(); ++i) {
      const auto& a = loop[i];
      const auto& b = loop[(i + 1) % loop.size()];
      EXPECT_NEAR(a[2], b[0], 1e-7) << "curve " << i;
      EXPECT_NEAR(a[3], b[1], 1e-7) << "curve " << i;
    }
}

TEST(TrimCurves, LoopsCloseInParameterSpaceAndTheSurfaceRecordFollows) {
  ComPtr<IBody2> plate = BodyOf(PlateWithHolesShape());
  int checked = 0;
  for (const ComPtr<IFace2>& f : Faces(plate.Get())) {
    VARIANT_BOOL planar = 0;
    SurfaceOf(f.Get())->IsPlane(&planar);
    long loopCount = 0;
    f->GetLoopCount(&loopCount);
    if (!planar || loopCount != 3) continue;
    ++checked;
    TrimRead r;
    ASSERT_TRUE(ReadTrim(f.Get(), false, r));
    ASSERT_EQ(r.loops.size(), 3u);
    EXPECT_EQ(r.outerFlags, (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(r.loops[0].size(), 4u);
    ExpectClosedLoops(r);
    // The outer loop's corners span the face's parameter box.
    double uv[4];
    ASSERT_EQ(f->IGetUVBounds(uv), S_OK);
    double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
    for (const auto& c : r.loops[0])
      for (int j = 0; j < 2; ++j) {
        lo[j] = std::min(lo[j], c[j]);
        hi[j] = std::max(hi[j], c[j]);
      }
    EXPECT_NEAR(lo[0], uv[0], 1e-7);
    EXPECT_NEAR(hi[0], uv[1], 1e-7);
    EXPECT_NEAR(lo[1], uv[2], 1e-7);
    EXPECT_NEAR(hi[1], uv[3], 1e-7);
    VARIANT_BOOL opposite = 0;
    f->FaceInSurfaceSense(&opposite);
    EXPECT_EQ(r.tail, opposite ? 1 : 0);
    // The second form: the same curves, the surface's packed form over the face box, and the
    // array's length last.
    TrimRead s;
    ASSERT_TRUE(ReadTrim(f.Get(), true, s));
    EXPECT_EQ(s.loops, r.loops);
    EXPECT_EQ(s.last, static_cast<int>(s.size));
    ComPtr<ISurface> surface = SurfaceOf(f.Get());
    long size = 0;
    ASSERT_EQ(surface->IGetBSurfParamsSize(1, uv[0], uv[1], uv[2], uv[3], &size), S_OK);
    std::vector<double> packed(size);
    ASSERT_EQ(surface->IGetBSurfParams(size, packed.data()), S_OK);
    EXPECT_EQ(s.surface, packed);
  }
  EXPECT_EQ(checked, 2) << "top and bottom of the plate";
}

TEST(TrimCurves, ClosedSurfacesKeepTheirSeamsAndConvert) {
  struct Case {
    const char* name;
    TopoDS_Shape shape;
  } cases[] = {{"torus", TorusShape(2, 0.5)}, {"sphere", SphereShape(1.5)}, {"cylinder", CylinderShape(1, 2)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IBody2> body = BodyOf(c.shape);
    for (const ComPtr<IFace2>& f : Faces(body.Get())) {
      TrimRead r;
      ASSERT_TRUE(ReadTrim(f.Get(), true, r));
      ASSERT_FALSE(r.loops.empty());
      ExpectClosedLoops(r);
      EXPECT_EQ(r.last, static_cast<int>(r.size));
      // The whole face converts to its B-spline form.
      double uv[4];
      ASSERT_EQ(f->IGetUVBounds(uv), S_OK);
      long size = 0;
      ASSERT_EQ(SurfaceOf(f.Get())->IGetBSurfParamsSize(1, uv[0], uv[1], uv[2], uv[3], &size), S_OK);
      EXPECT_GT(size, 4);
    }
  }
}

TEST(TrimCurves, ReversedEdgesRunWithTheLoop) {
  // A box face whose wire uses edges against their curves still closes.
  ComPtr<IBody2> box = BodyOf(BoxShape(1, 2, 3));
  for (const ComPtr<IFace2>& f : Faces(box.Get())) {
    TrimRead r;
    ASSERT_TRUE(ReadTrim(f.Get(), false, r));
    ASSERT_EQ(r.loops.size(), 1u);
    EXPECT_EQ(r.loops[0].size(), 4u);
    ExpectClosedLoops(r);
  }
}

}  // namespace
}  // namespace halvory::test
