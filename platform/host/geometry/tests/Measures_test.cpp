// Volumes, areas, lengths, boxes and the mass-property layout on bodies with known answers.
#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2dConvert.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <IGESControl_Reader.hxx>
#include <Geom_Plane.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS_Compound.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GProp_GProps.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/geometry/BodyStore.h"
#include "platform/host/geometry/HostGeometry.h"
#include "platform/host/geometry/tests/GeometryFixtures.h"

namespace halvory::test {
namespace {


struct MeasureCase {
  const char* name;
  std::function<TopoDS_Shape()> make;
  double volume, area, edgeLength;  // edgeLength < 0: not checked
};

std::ostream& operator<<(std::ostream& os, const MeasureCase& c) { return os << c.name; }

const MeasureCase kMeasureCases[] = {
    {"box", [] { return BoxShape(1, 2, 3); }, 6.0, 22.0, 24.0},
    {"cylinder", [] { return CylinderShape(1, 2); }, 2 * kPi, 6 * kPi, 4 * kPi},
    {"cone", [] { return ConeShape(1, 2); }, 2 * kPi / 3, kPi + kPi * std::sqrt(5.0), 2 * kPi},
    {"sphere", [] { return SphereShape(1); }, 4 * kPi / 3, 4 * kPi, 0.0},
    {"torus", [] { return TorusShape(2, 0.5); }, kPi * kPi, 4 * kPi * kPi, 0.0},
    {"plate_with_holes", [] { return PlateWithHolesShape(); }, 100 - 2 * kPi, 240.0,
     84 + 8 * kPi},
    {"rectangle_sheet", [] { return RectangleSheetShape(); }, 0.0, 12.0, 14.0},
};

void ExpectRel(double actual, double expected, const char* what) {
  double tol = 1e-9 * std::max(1.0, std::abs(expected));
  EXPECT_NEAR(actual, expected, tol) << what;
}

class MeasureTest : public ::testing::TestWithParam<MeasureCase> {};

TEST_P(MeasureTest, VolumeAreaAndLengthsAreExact) {
  const MeasureCase& c = GetParam();
  ComPtr<IBody2> body = BodyOf(c.make());
  double m[12] = {};
  ASSERT_EQ(body->IGetMassProperties(1.0, m), S_OK);
  ExpectRel(m[3], c.volume, "volume");
  ExpectRel(m[4], c.area, "area");
  double faceSum = 0;
  for (auto& f : Faces(body.Get())) {
    double a = -1;
    ASSERT_EQ(f->GetArea(&a), S_OK);
    faceSum += a;
  }
  ExpectRel(faceSum, c.area, "sum of face areas");
  if (c.edgeLength >= 0) {
    double sum = 0;
    for (auto& e : Edges(body.Get())) {
      double l = -1;
      ASSERT_EQ(e->GetLength(&l), S_OK);
      double p[12];
      ASSERT_EQ(e->IGetCurveParams(p), S_OK);
      ComPtr<ICurve> curve;
      ASSERT_EQ(e->IGetCurve(curve.Put()), S_OK);
      double cl = -1;
      ASSERT_EQ(curve->GetLength(p[6], p[7], &cl), S_OK);
      ExpectRel(cl, l, "curve length between the edge's parameters");
      sum += l;
    }
    ExpectRel(sum, c.edgeLength, "total edge length");
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, MeasureTest, ::testing::ValuesIn(kMeasureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Lengths, areas and parameter boxes are measured once and kept with their objects, and measured
// again when a transform changes the body in place: the same edge and face objects, scaled by
// two, answer twice the length, four times the area, twice the span in v and end points twice as
// far from the origin; curves handed out after it answer the new length.
TEST(BodyMeasures, LengthsAndAreasFollowAScaleOfTheBody) {
  ComPtr<IBody2> body = BodyOf(CylinderShape(1, 2));
  const auto faces = Faces(body.Get());
  const auto edges = Edges(body.Get());
  auto measure = [&](std::vector<double>& areas, std::vector<double>& lengths, std::vector<double>& curves) {
    areas.clear();
    lengths.clear();
    curves.clear();
    for (auto& f : faces) {
      double a = -1;
      ASSERT_EQ(f->GetArea(&a), S_OK);
      areas.push_back(a);
    }
    for (auto& e : edges) {
      double l = -1, p[12] = {};
      ASSERT_EQ(e->GetLength(&l), S_OK);
      lengths.push_back(l);
      ASSERT_EQ(e->IGetCurveParams(p), S_OK);
      ComPtr<ICurve> curve;
      ASSERT_EQ(e->IGetCurve(curve.Put()), S_OK);
      double cl = -1;
      ASSERT_EQ(curve->GetLength(p[6], p[7], &cl), S_OK);
      curves.push_back(cl);
    }
  };
  // The faces' spans in v: a plane's and the cylinder's both follow the scale.
  auto vSpans = [&] {
    std::vector<double> spans;
    for (auto& f : faces) {
      double uv[4] = {};
      EXPECT_EQ(f->IGetUVBounds(uv), S_OK);
      spans.push_back(uv[3] - uv[2]);
    }
    return spans;
  };
  // The edges' end points, which an edge keeps from the first request.
  auto ends = [&] {
    std::vector<double> points;
    for (auto& e : edges) {
      double p[12] = {};
      EXPECT_EQ(e->IGetCurveParams(p), S_OK);
      points.insert(points.end(), p, p + 6);
    }
    return points;
  };
  const std::vector<double> spans = vSpans();
  EXPECT_EQ(vSpans(), spans);
  const std::vector<double> endPoints = ends();
  EXPECT_EQ(ends(), endPoints);
  std::vector<double> areas, lengths, curves, again[3], scaled[3];
  measure(areas, lengths, curves);
  measure(again[0], again[1], again[2]);
  EXPECT_EQ(again[0], areas);
  EXPECT_EQ(again[1], lengths);
  EXPECT_EQ(again[2], curves);
  const double twice[16] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0};
  VARIANT_BOOL done = 0;
  ASSERT_EQ(body->ISetXform(twice, &done), S_OK);
  ASSERT_EQ(done, 1);
  ASSERT_EQ(Faces(body.Get()), faces) << "the body keeps its face objects";
  measure(scaled[0], scaled[1], scaled[2]);
  for (size_t i = 0; i < areas.size(); ++i) ExpectRel(scaled[0][i], 4 * areas[i], "scaled area");
  const std::vector<double> scaledSpans = vSpans();
  for (size_t i = 0; i < spans.size(); ++i) ExpectRel(scaledSpans[i], 2 * spans[i], "scaled span in v");
  const std::vector<double> scaledEnds = ends();
  ASSERT_EQ(scaledEnds.size(), endPoints.size());
  for (size_t i = 0; i < endPoints.size(); ++i)
    EXPECT_NEAR(scaledEnds[i], 2 * endPoints[i], 1e-12) << "scaled end point coordinate " << i;
  for (size_t i = 0; i < lengths.size(); ++i) {
    ExpectRel(scaled[1][i], 2 * lengths[i], "scaled edge length");
    ExpectRel(scaled[2][i], 2 * curves[i], "scaled curve length");
  }
  double m[12] = {};
  ASSERT_EQ(body->IGetMassProperties(1.0, m), S_OK);
  ExpectRel(m[4], 4 * 6 * kPi, "scaled body area");
}

// Free-form curves of known length: each smooth piece is integrated on its own, so a curve of
// many knots, a speed that vanishes at the ends of a piece, a rational piece and a piece of no
// length at all are measured to the same relative precision as a line or a circle.
struct CurveLengthCase {
  const char* name;
  std::function<Handle(Geom_Curve)()> make;
  double first, last;  // as handed to the measure, in either order
  double length;
};

std::ostream& operator<<(std::ostream& os, const CurveLengthCase& c) { return os << c.name; }

Handle(Geom_Curve) StraightSplineOfManyKnots() {
  // Poles along one line at uneven steps: the speed changes at every knot, the length is the
  // distance between the ends.
  const int poles = 40;
  TColgp_Array1OfPnt p(1, poles);
  double x = 0.0;
  for (int i = 1; i <= poles; ++i) {
    p(i) = gp_Pnt(x, 2.0 * x, -x);
    x += 0.01 + 0.05 * ((i * 7) % 5);
  }
  TColStd_Array1OfReal knots(1, poles - 2);
  TColStd_Array1OfInteger mults(1, poles - 2);
  for (int i = 1; i <= poles - 2; ++i) {
    knots(i) = (i - 1) + 0.3 * (i % 3);
    mults(i) = 1;
  }
  mults(1) = mults(poles - 2) = 4;
  return new Geom_BSplineCurve(p, knots, mults, 3);
}

const double kStraightSplineLength = [] {
  Handle(Geom_Curve) c = StraightSplineOfManyKnots();
  return c->Value(c->FirstParameter()).Distance(c->Value(c->LastParameter()));
}();

const CurveLengthCase kCurveLengthCases[] = {
    {"straight_bezier_still_at_both_ends",
     [] {
       TColgp_Array1OfPnt p(1, 4);
       p(1) = p(2) = gp_Pnt(0, 0, 0);
       p(3) = p(4) = gp_Pnt(3, 4, 0);
       return Handle(Geom_Curve)(new Geom_BezierCurve(p));
     },
     0.0, 1.0, 5.0},
    {"straight_spline_of_many_knots", StraightSplineOfManyKnots, -1.0, -1.0, kStraightSplineLength},
    {"rational_arc",
     [] {
       Handle(Geom_Curve) arc = new Geom_TrimmedCurve(new Geom_Circle(gp_Ax2(), 2.0), 0.0, 1.5 * kPi);
       return Handle(Geom_Curve)(GeomConvert::CurveToBSplineCurve(arc));
     },
     -1.0, -1.0, 3.0 * kPi},
    {"round_ellipse_backwards", [] { return Handle(Geom_Curve)(new Geom_Ellipse(gp_Ax2(), 1.5, 1.5)); }, 2.0, 0.5,
     1.5 * 1.5},
    {"spline_of_one_point",
     [] {
       TColgp_Array1OfPnt p(1, 4);
       p(1) = p(2) = p(3) = p(4) = gp_Pnt(1, 2, 3);
       return Handle(Geom_Curve)(new Geom_BezierCurve(p));
     },
     0.0, 1.0, 0.0},
};

class CurveLengthTest : public ::testing::TestWithParam<CurveLengthCase> {};

TEST_P(CurveLengthTest, FreeFormLengthsAreExact) {
  const CurveLengthCase& c = GetParam();
  Handle(Geom_Curve) curve = c.make();
  // -1, -1: the curve's whole range.
  const double first = c.first == -1.0 && c.last == -1.0 ? curve->FirstParameter() : c.first;
  const double last = c.first == -1.0 && c.last == -1.0 ? curve->LastParameter() : c.last;
  const double length = platform::geometry::CurveLength(GeomAdaptor_Curve(curve), first, last);
  EXPECT_NEAR(length, c.length, 1e-11 * std::max(1.0, c.length));
  EXPECT_EQ(platform::geometry::CurveLength(GeomAdaptor_Curve(curve), last, first), length) << "either order";
}

INSTANTIATE_TEST_SUITE_P(Curves, CurveLengthTest, ::testing::ValuesIn(kCurveLengthCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A B-spline curve is measured span by span on each span's own polynomial: over parts of
// spans, across spans, from and to knots, over a range of one unit in the last place,
// rational or not, and as an edge placed by a rotation, a scale or a point
// reflection, its length is the one the curve's own evaluator gives (OCCT's measure of the
// same range to 1e-13) or, on the rational arc, the radius times the angle swept. (The modeller
// refuses to place a shape by a scale unless asked not to, but a file may hold such places.)
TEST(SplineLengths, EachSpanOnItsPolynomialGivesTheEvaluatorsLength) {
  // A cubic of uneven knots and a speed that changes along every span.
  auto wavy = [] {
    const int n = 30;
    TColgp_Array1OfPnt p(1, n);
    for (int i = 1; i <= n; ++i) p(i) = gp_Pnt(0.4 * i, std::sin(0.9 * i), 0.3 * std::cos(1.7 * i) * i);
    TColStd_Array1OfReal knots(1, n - 2);
    TColStd_Array1OfInteger mults(1, n - 2);
    double k = 0.0;
    for (int i = 1; i <= n - 2; ++i) {
      knots(i) = k;
      k += 0.2 + 0.7 * ((i * 5) % 3);
      mults(i) = 1;
    }
    mults(1) = mults(n - 2) = 4;
    return Handle(Geom_BSplineCurve)(new Geom_BSplineCurve(p, knots, mults, 3));
  };
  const double radius = 2.0;
  auto arc = [&] {
    Handle(Geom_Curve) a = new Geom_TrimmedCurve(new Geom_Circle(gp_Ax2(), radius), 0.0, 1.5 * kPi);
    return GeomConvert::CurveToBSplineCurve(a);
  };
  gp_Trsf turned, scaled, reflected;
  turned.SetRotation(gp_Ax1(gp_Pnt(1, 2, 3), gp_Dir(1, 1, 0)), 0.7);
  turned.SetTranslationPart(gp_Vec(5, -4, 2));
  scaled.SetScale(gp_Pnt(1, -1, 0.5), 2.5);
  reflected.SetScale(gp_Pnt(0.5, 0, 0), -1.0);
  const std::pair<const char*, gp_Trsf> placements[] = {
      {"unplaced", gp_Trsf()}, {"turned", turned}, {"scaled", scaled}, {"reflected", reflected}};
  struct Range {
    const char* name;
    double from, to;  // fractions of the curve's range, or of a span where `inSpan`
    bool inSpan;
  };
  const Range ranges[] = {
      {"whole", 0.0, 1.0, false},         {"across_spans", 0.13, 0.71, false},
      {"inside_one_span", 0.2, 0.6, true}, {"knot_to_knot", 0.0, 1.0, true},
  };
  const std::pair<const char*, Handle(Geom_BSplineCurve)> curves[] = {{"wavy", wavy()}, {"rational_arc", arc()}};
  for (const auto& [curveName, curve] : curves) {
    const double t0 = curve->FirstParameter(), t1 = curve->LastParameter();
    // The ends of a span in the middle.
    const int middle = (curve->FirstUKnotIndex() + curve->LastUKnotIndex()) / 2;
    const double k0 = curve->Knot(middle), k1 = curve->Knot(middle + 1);
    for (const Range& r : ranges) {
      const double a = r.inSpan ? k0 + r.from * (k1 - k0) : t0 + r.from * (t1 - t0);
      const double b = r.inSpan ? k0 + r.to * (k1 - k0) : t0 + r.to * (t1 - t0);
      for (const auto& [placementName, placement] : placements) {
        SCOPED_TRACE(std::string(curveName) + ", " + r.name + ", " + placementName);
        const double factor = std::abs(placement.ScaleFactor());
        double expected = GCPnts_AbscissaPoint::Length(GeomAdaptor_Curve(curve), a, b, 1e-13) * factor;
        if (std::string(curveName) == "rational_arc") {
          const gp_Pnt pa = curve->Value(a), pb = curve->Value(b);
          double sweep = std::atan2(pb.Y(), pb.X()) - std::atan2(pa.Y(), pa.X());
          if (sweep < 0) sweep += 2 * kPi;
          expected = radius * sweep * factor;
        }
        double length = 0.0;
        if (placement.Form() == gp_Identity) {
          length = platform::geometry::CurveLength(GeomAdaptor_Curve(curve), a, b);
          EXPECT_EQ(platform::geometry::CurveLength(GeomAdaptor_Curve(curve), b, a), length) << "either order";
        } else {
          const TopoDS_Edge edge = TopoDS::Edge(BRepBuilderAPI_MakeEdge(curve, a, b).Edge().Moved(TopLoc_Location(placement), false));
          BRepAdaptor_Curve placed(edge);
          length = platform::geometry::CurveLength(placed, placed.FirstParameter(), placed.LastParameter());
          EXPECT_NEAR(length, GCPnts_AbscissaPoint::Length(placed, placed.FirstParameter(), placed.LastParameter(), 1e-13),
                      2e-12 * length)
              << "the placed edge as OCCT measures it";
        }
        EXPECT_NEAR(length, expected, 2e-12 * std::max(1.0, expected));
      }
    }
    // A range of one unit in the last place starting at a knot, and one ending on it: no
    // length to speak of.
    EXPECT_LT(platform::geometry::CurveLength(GeomAdaptor_Curve(curve), k0, std::nextafter(k0, k1)), 1e-12) << curveName;
    EXPECT_LT(platform::geometry::CurveLength(GeomAdaptor_Curve(curve), std::nextafter(k0, t0), k0), 1e-12) << curveName;
  }
}

// Ranges of a few units in the last place at a kink, on either side of it, run at the speed of
// their own side: not on the next span's polynomial.
TEST(SplineLengths, ARangeOfAFewUnitsInTheLastPlaceTakesItsOwnSidesSpeed) {
  // A polyline of degree 1 kinked at 1.3: speed 2 before the kink, 5 after it.
  TColgp_Array1OfPnt p(1, 3);
  p(1) = gp_Pnt(0, 0, 0);
  p(2) = gp_Pnt(0, 2.6, 0);
  p(3) = gp_Pnt(4.2, 8.2, 0);
  TColStd_Array1OfReal knots(1, 3);
  TColStd_Array1OfInteger mults(1, 3);
  knots(1) = 0.0;
  knots(2) = 1.3;
  knots(3) = 2.7;
  mults(1) = mults(3) = 2;
  mults(2) = 1;
  Handle(Geom_BSplineCurve) kinked = new Geom_BSplineCurve(p, knots, mults, 1);
  const double k = 1.3;
  double below = k, above = k;
  for (int units = 1; units <= 200; ++units) {
    below = std::nextafter(below, 0.0);
    above = std::nextafter(above, 3.0);
    SCOPED_TRACE(units);
    const double before = platform::geometry::CurveLength(GeomAdaptor_Curve(kinked), below, k);
    const double after = platform::geometry::CurveLength(GeomAdaptor_Curve(kinked), k, above);
    EXPECT_NEAR(before, 2.0 * (k - below), 1e-3 * 2.0 * (k - below));
    EXPECT_NEAR(after, 5.0 * (above - k), 1e-3 * 5.0 * (above - k));
  }
}

TEST(MassProperties, LayoutOfTheTwelveValues) {
  ComPtr<IBody2> body = BodyOf(BoxShape(1, 2, 3));
  double m[12] = {};
  ASSERT_EQ(body->IGetMassProperties(2.0, m), S_OK);
  const double expected[12] = {0.5, 1.0, 1.5, 6.0, 22.0, 12.0,
                               12.0 * (4 + 9) / 12, 12.0 * (1 + 9) / 12, 12.0 * (1 + 4) / 12,
                               0, 0, 0};
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(m[i], expected[i], 1e-9) << "value " << i;
  EXPECT_EQ(body->IGetMassProperties(1.0, nullptr), E_POINTER);
}

TEST(MassProperties, ProductsOfInertiaAreNotNegated) {
  // An L of three unit cubes (0.5, 0.5), (1.5, 0.5), (0.5, 1.5): its centre is (5/6, 5/6) and
  // the integral of (x - cx)(y - cy) over it is -1/3.
  ComPtr<IBody2> body = BodyOf(BoxShape(2, 1, 1));
  ComPtr<IBody2> other = BodyOf(BoxShape(1, 2, 1));
  IBody2* results[4] = {};
  long count = 0, error = -1;
  ASSERT_EQ(body->IOperations(HOST_BOOLEAN_UNITE, other.Get(), 4, results, &count, &error), S_OK);
  ASSERT_EQ(count, 1);
  results[0]->Release();
  double m[12] = {};
  ASSERT_EQ(body->IGetMassProperties(1.0, m), S_OK);
  EXPECT_NEAR(m[3], 3.0, 1e-9);
  EXPECT_NEAR(m[0], 5.0 / 6, 1e-9);
  EXPECT_NEAR(m[1], 5.0 / 6, 1e-9);
  EXPECT_NEAR(m[9], -1.0 / 3, 1e-9);
  EXPECT_NEAR(m[10], 0.0, 1e-9);
  EXPECT_NEAR(m[11], 0.0, 1e-9);
}

// A body measured once answers the same again without integrating its shape a second time, and a
// body whose shape an operation replaced is measured anew; the density scales the mass and the
// inertia of the measure kept.
TEST(MassProperties, AMeasureIsKeptUntilTheBodysShapeChanges) {
  ComPtr<IBody2> body = BodyOf(BoxShape(2, 1, 1));
  double first[12] = {}, again[12] = {}, heavy[12] = {};
  ASSERT_EQ(body->IGetMassProperties(1.0, first), S_OK);
  ASSERT_EQ(body->IGetMassProperties(1.0, again), S_OK);
  ASSERT_EQ(body->IGetMassProperties(3.0, heavy), S_OK);
  EXPECT_NEAR(first[3], 2.0, 1e-9);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(again[i], first[i]) << "value " << i;
    EXPECT_EQ(heavy[i], i < 5 ? first[i] : 3.0 * first[i]) << "value " << i;
  }
  ComPtr<IBody2> other = BodyOf(BoxShape(1, 2, 1));
  IBody2* results[4] = {};
  long count = 0, error = -1;
  ASSERT_EQ(body->IOperations(HOST_BOOLEAN_UNITE, other.Get(), 4, results, &count, &error), S_OK);
  ASSERT_EQ(count, 1);
  results[0]->Release();
  double united[12] = {};
  ASSERT_EQ(body->IGetMassProperties(1.0, united), S_OK);
  EXPECT_NEAR(united[3], 3.0, 1e-9);
  EXPECT_NEAR(united[0], 5.0 / 6, 1e-9);
  EXPECT_NEAR(united[4], 14.0, 1e-9);
}

// How many faces a walk over the shape meets.
size_t FacesWalked(const TopoDS_Shape& s) {
  size_t n = 0;
  for (TopExp_Explorer ex(s, TopAbs_FACE); ex.More(); ex.Next()) ++n;
  return n;
}

// A cylinder standing on (x, y, z), of radius r and height h.
TopoDS_Shape UprightCylinder(double x, double y, double z, double r, double h) {
  return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, z), gp::DZ()), r, h).Shape();
}

// A solid's 12 measures at density 1 against Open CASCADE's integration of the shape whole. The
// sums come in another order than Open CASCADE's: the inertia about the centre, taken from
// moments about the origin, keeps some 1e-12 of the moments.
void ExpectOpenCascadeMeasures(const TopoDS_Shape& shape, const double* m, const std::string& what) {
  GProp_GProps volume, surface;
  BRepGProp::VolumeProperties(shape, volume, 1e-10);
  BRepGProp::SurfaceProperties(shape, surface, 1e-10);
  const gp_Mat inertia = volume.MatrixOfInertia();
  const double expected[12] = {volume.CentreOfMass().X(), volume.CentreOfMass().Y(), volume.CentreOfMass().Z(),
                               volume.Mass(), surface.Mass(), volume.Mass(),
                               inertia(1, 1), inertia(2, 2), inertia(3, 3),
                               -inertia(1, 2), -inertia(2, 3), -inertia(3, 1)};
  const double tolerance[12] = {2e-12, 2e-12, 2e-12, 1e-10, 1e-10, 1e-10, 3e-7, 3e-7, 3e-7, 3e-7, 3e-7, 3e-7};
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(m[i], expected[i], tolerance[i]) << what << " value " << i;
}

// MeasureMass's values as a body hands them out at density 1: the products negated.
std::array<double, 12> AsBodyGives(const double* raw) {
  std::array<double, 12> out;
  std::copy(raw, raw + 12, out.begin());
  for (int i = 9; i < 12; ++i) out[i] = -raw[i];
  return out;
}

// The bodies a part has after each of its features share most of their faces: measured through
// one store of face shares, each is what Open CASCADE gives its shape integrated whole, and each
// after the first integrates only the faces and loops its feature made or changed, however many
// loops the plate's top face carries by then.
TEST(MassProperties, BodiesSharingFacesAreMeasuredFromTheirShares) {
  struct SharingOwner : platform::BodyOwner {
    platform::MassShares shares;
    std::string OwnerText() const override { return "shares"; }
    platform::MassShares* MassShareStore() override { return &shares; }
  } owner;
  struct Step {
    const char* name;
    std::function<TopoDS_Shape(const TopoDS_Shape&)> apply;
  };
  const auto tool = [](double x, double y, double z, double r, double h) {
    return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, z), gp::DZ()), r, h).Shape();
  };
  std::vector<Step> steps = {{"plate", [](const TopoDS_Shape&) { return BoxShape(20, 20, 2); }}};
  for (int k = 0; k < 9; ++k) {
    const double x = 3 + 4 * (k % 4), y = 3 + 4 * (k / 4);
    if (k % 3 == 0)
      steps.push_back({"hole", [=](const TopoDS_Shape& s) { return BRepAlgoAPI_Cut(s, tool(x, y, -1, 0.5, 4)).Shape(); }});
    else if (k % 3 == 1)
      steps.push_back({"boss", [=](const TopoDS_Shape& s) { return BRepAlgoAPI_Fuse(s, tool(x, y, 2, 0.8, 0.5)).Shape(); }});
    else
      steps.push_back({"pocket", [=](const TopoDS_Shape& s) { return BRepAlgoAPI_Cut(s, tool(x, y, 1.7, 0.8, 1)).Shape(); }});
  }
  steps.push_back({"dome", [](const TopoDS_Shape& s) {
                     return BRepAlgoAPI_Fuse(s, BRepPrimAPI_MakeSphere(gp_Pnt(17, 17, 2), 1.5).Shape()).Shape();
                   }});
  TopoDS_Shape shape;
  std::vector<ComPtr<IBody2>> kept;  // the earlier bodies live on, as a part's roll-back states do
  for (const Step& step : steps) {
    shape = step.apply(shape);
    ComPtr<IBody2> body = ComPtr<IBody2>::Attach(static_cast<IBody2*>(platform::geometry::BodyObj::Create(shape, false)));
    ASSERT_EQ(platform::SetBodyOwner(body.Get(), &owner), S_OK);
    const long before = owner.shares.Integrated();
    double m[12] = {};
    ASSERT_EQ(body->IGetMassProperties(1.0, m), S_OK) << step.name;
    const long integrated = owner.shares.Integrated() - before;
    ExpectOpenCascadeMeasures(shape, m, step.name);
    // The first body integrates every face; a hole, a boss or a pocket adds a wall and a floor or
    // top and changes the loops of the faces it meets; the dome, two faces of its own.
    if (kept.empty())
      EXPECT_EQ(integrated, 6) << step.name;
    else
      EXPECT_LE(integrated, 6) << step.name;
    EXPECT_GT(integrated, 0) << step.name;
    kept.push_back(body);
  }
  // A copy moved away keeps no face of the others: measured whole through the store, it gives
  // the moved measures.
  const double shift[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 0, 0};
  ComPtr<IBody2> moved;
  ASSERT_EQ(platform::TransformedCopy(kept.back().Get(), shift, 12, moved.Put()), S_OK);
  ASSERT_EQ(platform::SetBodyOwner(moved.Get(), &owner), S_OK);
  double a[12] = {}, b[12] = {};
  ASSERT_EQ(kept.back()->IGetMassProperties(1.0, a), S_OK);
  ASSERT_EQ(moved->IGetMassProperties(1.0, b), S_OK);
  EXPECT_NEAR(b[0], a[0] + 5, 1e-12);
  for (int i = 1; i < 12; ++i) EXPECT_NEAR(b[i], a[i], 1e-9 * std::max(1.0, std::abs(a[i]))) << "moved value " << i;
  for (auto& body : kept) platform::SetBodyOwner(body.Get(), nullptr);
  platform::SetBodyOwner(moved.Get(), nullptr);
  EXPECT_GT(owner.shares.Size(), 0u);
  owner.shares.Clear();
  EXPECT_EQ(owner.shares.Size(), 0u);
}

// A part with a lofted cut, measured, then without the cut (the cut suppressed) once the store
// holds so many shares that it drops them, then with the cut again (the kept generation taken
// back, the same shape): the sums are the very ones of the first measure.
TEST(MassProperties, AStoreThatDropsItsSharesKeepsThePointTheyAreTakenAbout) {
  const auto circle = [](double r, double z) {
    return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(10, 10, z), gp::DZ()), r))).Wire();
  };
  const TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 20, 20, 6).Shape();
  BRepOffsetAPI_ThruSections loft(true);
  loft.AddWire(circle(4, 6.5));
  loft.AddWire(circle(1.5, 2));
  const TopoDS_Shape cut = BRepAlgoAPI_Cut(plate, loft.Shape()).Shape();
  // A store that keeps no more than four shares per face of the body measured.
  platform::MassShares shares(0);
  double first[12] = {}, again[12] = {};
  ASSERT_TRUE(platform::geometry::MeasureMass(cut, true, &shares, FacesWalked(cut), first));
  // Bodies of other faces about the same place fill the store.
  TopoDS_Compound others;
  BRep_Builder builder;
  builder.MakeCompound(others);
  for (int k = 0; k < 4; ++k) builder.Add(others, BRepPrimAPI_MakeBox(gp_Pnt(1, 1, 1), 18, 18, 4 + 0.5 * k).Shape());
  double m[12] = {};
  ASSERT_TRUE(platform::geometry::MeasureMass(others, true, &shares, FacesWalked(others), m));
  const size_t filled = shares.Size();
  ASSERT_GT(filled, 4 * FacesWalked(plate));
  ASSERT_TRUE(platform::geometry::MeasureMass(plate, true, &shares, FacesWalked(plate), m));
  ASSERT_LT(shares.Size(), filled) << "the store dropped its shares";
  EXPECT_NEAR(m[3], 20 * 20 * 6, 1e-9);
  ASSERT_TRUE(platform::geometry::MeasureMass(cut, true, &shares, FacesWalked(cut), again));
  for (int i = 0; i < 12; ++i) EXPECT_EQ(std::memcmp(&again[i], &first[i], sizeof(double)), 0) << "value " << i << ": " << again[i] << " against " << first[i];
}

// Bodies that lie apart (the separate bodies of one part) each take their shares about a point
// of their own: each is measured as Open CASCADE measures it whole, each integrates its faces
// the first time it is measured, and the same body after a feature integrates only what the
// feature made, however far it lies from the body measured first; each gives the very sums a
// store gives that met that body (and the body before the feature) alone. Measured again after
// the store dropped its shares, each gives the very sums it gave before.
TEST(MassProperties, BodiesApartTakeTheirSharesAboutPointsOfTheirOwn) {
  struct Apart {
    const char* name;
    TopoDS_Shape body, changed;
  };
  std::vector<Apart> bodies;
  {
    const TopoDS_Shape plate = BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 20, 20, 2).Shape(),
                                               UprightCylinder(5, 5, -1, 1, 4)).Shape();
    bodies.push_back({"plate", plate, BRepAlgoAPI_Cut(plate, UprightCylinder(15, 12, -1, 1.5, 4)).Shape()});
    const TopoDS_Shape tower = BRepAlgoAPI_Fuse(BRepPrimAPI_MakeBox(gp_Pnt(-40, -30, 0), 4, 4, 10).Shape(),
                                                BRepPrimAPI_MakeSphere(gp_Pnt(-38, -28, 10), 1.5).Shape()).Shape();
    bodies.push_back({"tower", tower, BRepAlgoAPI_Cut(tower, UprightCylinder(-38, -28, -1, 0.8, 5)).Shape()});
    const TopoDS_Shape block = BRepAlgoAPI_Fuse(BRepPrimAPI_MakeBox(gp_Pnt(50, 10, 0), 10, 6, 8).Shape(),
                                               UprightCylinder(55, 13, 8, 2, 3)).Shape();
    bodies.push_back({"block", block, BRepAlgoAPI_Cut(block, UprightCylinder(52, 12, -1, 1, 10)).Shape()});
    const TopoDS_Shape cone = BRepAlgoAPI_Fuse(BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(10, 60, 5), gp::DZ()), 4, 1, 6).Shape(),
                                               BRepPrimAPI_MakeBox(gp_Pnt(5, 55, 0), 10, 10, 5).Shape()).Shape();
    bodies.push_back({"cone", cone, BRepAlgoAPI_Cut(cone, UprightCylinder(7, 57, -1, 1, 3)).Shape()});
  }
  platform::MassShares shares(64);
  std::vector<std::array<double, 12>> first(bodies.size()), firstChanged(bodies.size());
  for (size_t k = 0; k < bodies.size(); ++k) {
    const long before = shares.Integrated();
    ASSERT_TRUE(platform::geometry::MeasureMass(bodies[k].body, true, &shares, FacesWalked(bodies[k].body), first[k].data()));
    ExpectOpenCascadeMeasures(bodies[k].body, AsBodyGives(first[k].data()).data(), bodies[k].name);
    EXPECT_GT(shares.Integrated(), before) << bodies[k].name << " takes shares";
  }
  for (const Apart& a : bodies) {
    const long before = shares.Integrated();
    double m[12] = {};
    ASSERT_TRUE(platform::geometry::MeasureMass(a.changed, true, &shares, FacesWalked(a.changed), m));
    ExpectOpenCascadeMeasures(a.changed, AsBodyGives(m).data(), std::string(a.name) + " changed");
    const long integrated = shares.Integrated() - before;
    EXPECT_GT(integrated, 0) << a.name << " changed";
    EXPECT_LT(size_t(integrated), FacesWalked(a.changed)) << a.name << " changed integrates its new faces only";
    std::copy(std::begin(m), std::end(m), firstChanged[&a - bodies.data()].begin());
    platform::MassShares alone(64);
    double base[12] = {}, changed[12] = {};
    ASSERT_TRUE(platform::geometry::MeasureMass(a.body, true, &alone, FacesWalked(a.body), base));
    ASSERT_TRUE(platform::geometry::MeasureMass(a.changed, true, &alone, FacesWalked(a.changed), changed));
    for (int i = 0; i < 12; ++i) {
      EXPECT_EQ(std::memcmp(&base[i], &first[&a - bodies.data()][i], sizeof(double)), 0) << a.name << " alone, value " << i;
      EXPECT_EQ(std::memcmp(&changed[i], &m[i], sizeof(double)), 0) << a.name << " changed alone, value " << i;
    }
  }
  // A body of many faces far from all of them fills the store past its bound: it drops the
  // shares, not the points they were taken about.
  TopoDS_Compound studs;
  BRep_Builder builder;
  builder.MakeCompound(studs);
  for (int k = 0; k < 200; ++k) builder.Add(studs, BRepPrimAPI_MakeBox(gp_Pnt(-200 + 0.5 * (k % 20), 200 + 0.5 * (k / 20), 0), 0.2, 0.2, 0.2).Shape());
  double m[12] = {};
  ASSERT_TRUE(platform::geometry::MeasureMass(studs, true, &shares, 6, m));
  const size_t filled = shares.Size();
  // The changed bodies first: each one's own vertex mean is not its place's point, so a store
  // that forgot its places would sum it about another point.
  for (size_t k = 0; k < bodies.size(); ++k) {
    double again[12] = {};
    ASSERT_TRUE(platform::geometry::MeasureMass(bodies[k].changed, true, &shares, FacesWalked(bodies[k].changed), again));
    if (k == 0) {
      ASSERT_LT(shares.Size(), filled) << "the store dropped its shares";
    }
    for (int i = 0; i < 12; ++i)
      EXPECT_EQ(std::memcmp(&again[i], &firstChanged[k][i], sizeof(double)), 0) << bodies[k].name << " changed, value " << i;
  }
  for (size_t k = 0; k < bodies.size(); ++k) {
    double again[12] = {};
    ASSERT_TRUE(platform::geometry::MeasureMass(bodies[k].body, true, &shares, FacesWalked(bodies[k].body), again));
    for (int i = 0; i < 12; ++i)
      EXPECT_EQ(std::memcmp(&again[i], &first[k][i], sizeof(double)), 0) << bodies[k].name << " value " << i;
  }
}

// A body of many faces away from the first place, told to be another changed by a hole, is
// carried from that one's sums about its own place's point: only the hole's faces are
// integrated, and it gives Open CASCADE's measures, the very sums of a store that met the body
// apart alone.
TEST(MassProperties, ABodyApartIsCarriedFromItsOwnPlace) {
  // A plate with fourteen studs (34 faces) about (x, y), small enough that the moments' share of
  // rounding stays within the tolerances the comparison with Open CASCADE takes.
  const auto studded = [&](double x, double y) {
    TopoDS_Shape s = BRepPrimAPI_MakeBox(gp_Pnt(x, y, 0), 4, 2, 0.2).Shape();
    for (int k = 0; k < 14; ++k)
      s = BRepAlgoAPI_Fuse(s, UprightCylinder(x + 0.3 + 0.5 * (k % 7), y + 0.5 + (k / 7), 0.2, 0.1, 0.15)).Shape();
    return s;
  };
  const TopoDS_Shape near = studded(0, 0), apart = studded(30, -20);
  ASSERT_GE(FacesWalked(apart), 32u);
  const TopoDS_Shape changed = BRepAlgoAPI_Cut(apart, UprightCylinder(32, -19, -0.1, 0.15, 0.4)).Shape();
  // The faces a walk over each meets: those of the changed body the other lacks come in, the
  // others' go.
  std::vector<std::pair<TopoDS_Shape, int>> change;
  const auto walk = [](const TopoDS_Shape& s) {
    std::vector<TopoDS_Shape> out;
    for (TopExp_Explorer ex(s, TopAbs_FACE); ex.More(); ex.Next()) out.push_back(ex.Current());
    return out;
  };
  const std::vector<TopoDS_Shape> before = walk(apart), after = walk(changed);
  const auto holds = [](const std::vector<TopoDS_Shape>& in, const TopoDS_Shape& f) {
    return std::any_of(in.begin(), in.end(), [&](const TopoDS_Shape& g) { return g.IsEqual(f); });
  };
  for (const TopoDS_Shape& f : after)
    if (!holds(before, f)) change.push_back({f, 1});
  for (const TopoDS_Shape& f : before)
    if (!holds(after, f)) change.push_back({f, -1});
  ASSERT_FALSE(change.empty());
  ASSERT_LT(change.size(), FacesWalked(changed)) << "the cut keeps most faces as they were";

  platform::MassShares shares(4096);
  double m[12] = {};
  ASSERT_TRUE(platform::geometry::MeasureMass(near, true, &shares, FacesWalked(near), m));
  ASSERT_TRUE(platform::geometry::MeasureMass(apart, true, &shares, FacesWalked(apart), m));
  ExpectOpenCascadeMeasures(apart, AsBodyGives(m).data(), "apart");
  platform::geometry::NoteShapeChange(&shares, changed, apart, change);
  const long carried = shares.Carried(), integrated = shares.Integrated();
  ASSERT_TRUE(platform::geometry::MeasureMass(changed, true, &shares, FacesWalked(changed), m));
  EXPECT_EQ(shares.Carried(), carried + 1) << "carried from the body before the hole";
  EXPECT_LT(shares.Integrated() - integrated, long(change.size()) + 1) << "only the changed faces integrated";
  ExpectOpenCascadeMeasures(changed, AsBodyGives(m).data(), "changed apart");
  // The same carried alone, in a store that met the body apart first: the very same sums.
  platform::MassShares alone(4096);
  double base[12] = {}, again[12] = {};
  ASSERT_TRUE(platform::geometry::MeasureMass(apart, true, &alone, FacesWalked(apart), base));
  platform::geometry::NoteShapeChange(&alone, changed, apart, change);
  ASSERT_TRUE(platform::geometry::MeasureMass(changed, true, &alone, FacesWalked(changed), again));
  for (int i = 0; i < 12; ++i) EXPECT_EQ(std::memcmp(&again[i], &m[i], sizeof(double)), 0) << "value " << i;
}

// A store keeps shares about 64 places at most, and no more shares than its bound: of many
// bodies, each far from the others, those met after the 64th are integrated whole. Every one
// gives Open CASCADE's measures.
TEST(MassProperties, AStoreOfBodiesApartStaysBounded) {
  platform::MassShares shares(8);
  int withShares = 0;
  for (int k = 0; k < 100; ++k) {
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(10.0 * k, 3.0 * (k % 7), 0), 1, 2, 3).Shape();
    const long before = shares.Integrated();
    double m[12] = {};
    ASSERT_TRUE(platform::geometry::MeasureMass(box, true, &shares, 6, m));
    ExpectOpenCascadeMeasures(box, AsBodyGives(m).data(), "box " + std::to_string(k));
    if (shares.Integrated() > before) ++withShares;
    EXPECT_LE(shares.Size(), 4 * 6 + 8 + 6u) << "box " << k;
  }
  EXPECT_EQ(withShares, 64);
}

TEST(MassProperties, SheetHasNoVolumeButAnAreaCentre) {
  ComPtr<IBody2> sheet = BodyOf(RectangleSheetShape());
  double m[12] = {};
  ASSERT_EQ(sheet->IGetMassProperties(1.0, m), S_OK);
  EXPECT_EQ(m[3], 0.0);
  EXPECT_NEAR(m[0], 2.0, 1e-12);
  EXPECT_NEAR(m[1], 1.5, 1e-12);
  EXPECT_NEAR(m[4], 12.0, 1e-9);
  long type = 5;
  ASSERT_EQ(sheet->GetType(&type), S_OK);
  EXPECT_EQ(type, HOST_BODY_SHEET);
}

TEST(BoundingBoxes, BodyAndFaceBoxesAreTight) {
  ComPtr<IBody2> body = BodyOf(CylinderShape(1, 2));
  double b[6];
  ASSERT_EQ(body->IGetBodyBox(b), S_OK);
  const double expected[6] = {-1, -1, 0, 1, 1, 2};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(b[i], expected[i], 1e-7);
  ComPtr<IFace2> top = FirstFaceOfKind(body.Get(), &ISurface::IsPlane);
  ASSERT_TRUE(top);
  ASSERT_EQ(top->IGetBox(b), S_OK);
  EXPECT_NEAR(b[0], -1, 1e-7);
  EXPECT_NEAR(b[3], 1, 1e-7);
  EXPECT_NEAR(b[5] - b[2], 0, 1e-7);
}

TEST(ExtremePoint, FarthestPointAlongADirection) {
  ComPtr<IBody2> body = BodyOf(SphereShape(2));
  double x = 0, y = 0, z = 0;
  long flag = -1;
  ASSERT_EQ(body->GetExtremePoint(1, 1, 0, &x, &y, &z, &flag), S_OK);
  EXPECT_NEAR(x, std::sqrt(2.0), 1e-6);
  EXPECT_NEAR(y, std::sqrt(2.0), 1e-6);
  EXPECT_NEAR(z, 0, 1e-6);
  ComPtr<IBody2> box = BodyOf(BoxShape(1, 2, 3));
  ASSERT_EQ(box->GetExtremePoint(1, 1, 1, &x, &y, &z, &flag), S_OK);
  EXPECT_NEAR(x, 1, 1e-7);
  EXPECT_NEAR(y, 2, 1e-7);
  EXPECT_NEAR(z, 3, 1e-7);
  EXPECT_EQ(flag, 1) << "the corner is a vertex";
  EXPECT_EQ(box->GetExtremePoint(0, 0, 0, &x, &y, &z, &flag), E_INVALIDARG);
}

TEST(BodyMeasures, AFlatExtremeAnswersItsLowestCornerWhateverTheTopology) {
  // A box and the same box mirrored twice (its faces and vertices in another order) answer the
  // same point along each axis, where a whole face lies farthest.
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(-1, -2, -3), 2, 4, 6).Shape();
  gp_Trsf flip;
  flip.SetMirror(gp_Ax2(gp::Origin(), gp::DX()));
  const TopoDS_Shape flipped = BRepBuilderAPI_Transform(BRepBuilderAPI_Transform(box, flip, true).Shape(),
                                                        flip, true).Shape();
  ComPtr<IBody2> a = BodyOf(box), b = BodyOf(flipped);
  const double directions[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const auto& d : directions) {
    double pa[3], pb[3];
    long flag = 0;
    ASSERT_EQ(a->GetExtremePoint(d[0], d[1], d[2], &pa[0], &pa[1], &pa[2], &flag), S_OK);
    ASSERT_EQ(b->GetExtremePoint(d[0], d[1], d[2], &pb[0], &pb[1], &pb[2], &flag), S_OK);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(pa[i], pb[i], 1e-9) << d[0] << d[1] << d[2];
    // The lowest corner of the farthest face.
    const double expected[3] = {d[0] > 0 ? 1.0 : -1.0, d[1] > 0 ? 2.0 : -2.0, d[2] > 0 ? 3.0 : -3.0};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(pa[i], expected[i], 1e-9);
  }
}


// The faces of real models whose area has a closed form, counted by surface kind (at least),
// each closed form against OCCT's integration to 1e-10 of the same face: the checks compare
// these areas with their thresholds, so the two must agree to the integration's own precision.
struct ClosedFormCase {
  const char* model;
  int planes, cylinders, cones, spheres, tori;
};

std::ostream& operator<<(std::ostream& os, const ClosedFormCase& c) { return os << c.model; }

const ClosedFormCase kClosedFormCases[] = {
    {"occ/Top.brep", 28, 99, 11, 8, 52},
    {"occ/CrankArm.brep", 16, 11, 5, 0, 0},
};

class ClosedFormAreaTest : public ::testing::TestWithParam<ClosedFormCase> {};

TEST_P(ClosedFormAreaTest, EqualsTheIntegrationOnEveryFaceItCovers) {
  const ClosedFormCase& c = GetParam();
  TopoDS_Shape shape;
  BRep_Builder builder;
  ASSERT_TRUE(BRepTools::Read(shape, DataFile(c.model).c_str(), builder));
  std::map<GeomAbs_SurfaceType, int> covered;
  double worst = 0;
  for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
    const TopoDS_Face& face = TopoDS::Face(ex.Current());
    double u0, u1, v0, v1, area = -1;
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    if (!platform::geometry::ClosedFormArea(face, u0, area)) continue;
    ++covered[BRepAdaptor_Surface(face, false).GetType()];
    GProp_GProps props;
    BRepGProp::SurfaceProperties(face, props, 1e-10);
    const double rel = std::abs(area - props.Mass()) / props.Mass();
    worst = std::max(worst, rel);
    EXPECT_LE(rel, 2e-10) << "closed form " << area << ", integration " << props.Mass();
  }
  EXPECT_GE(covered[GeomAbs_Plane], c.planes);
  EXPECT_GE(covered[GeomAbs_Cylinder], c.cylinders);
  EXPECT_GE(covered[GeomAbs_Cone], c.cones);
  EXPECT_GE(covered[GeomAbs_Sphere], c.spheres);
  EXPECT_GE(covered[GeomAbs_Torus], c.tori);
  RecordProperty("worst_relative_difference", std::to_string(worst));
}

INSTANTIATE_TEST_SUITE_P(Models, ClosedFormAreaTest, ::testing::ValuesIn(kClosedFormCases),
                         [](const auto& info) {
                           std::string name = info.param.model;
                           name = name.substr(name.find('/') + 1);
                           return name.substr(0, name.find('.'));
                         });

// Faces the closed form declines: a free-form surface, a cone face that runs past the apex
// (its area element changes sign there, so a signed boundary integral would subtract the far
// nappe), a face placed with a scale, and a square with a cut inside it (an INTERNAL edge, which
// a boundary integral would count once). The host measures them by integration: the cone's
// two nappes of slant 2 and 1 make 2 pi + pi / 2.
TEST(ClosedFormArea, DeclinesFacesItCannotMeasureExactly) {
  const Handle(Geom_ConicalSurface) cone = new Geom_ConicalSurface(gp_Ax3(), kPi / 6, 1.0);
  const TopoDS_Face pastApex = BRepBuilderAPI_MakeFace(cone, 0, 2 * kPi, -3, 0, 1e-7);
  TopExp_Explorer sheet(BSplineSheetShape(), TopAbs_FACE);
  ASSERT_TRUE(sheet.More());
  gp_Trsf scale;
  scale.SetScale(gp_Pnt(0, 0, 0), 2);
  TopExp_Explorer plane(BoxShape(1, 2, 3), TopAbs_FACE);
  ASSERT_TRUE(plane.More());
  const TopoDS_Face scaled = TopoDS::Face(plane.Current().Moved(TopLoc_Location(scale), false));
  const TopoDS_Face square = BRepBuilderAPI_MakeFace(gp_Pln(), 0, 2, 0, 1);
  TopoDS_Face cut = TopoDS::Face(square.EmptyCopied());
  BRep_Builder builder;
  for (TopExp_Explorer wire(square, TopAbs_WIRE); wire.More(); wire.Next())
    builder.Add(cut, wire.Current());
  const TopoDS_Wire inside =
      BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Pnt(0.5, 0.2, 0), gp_Pnt(0.5, 0.8, 0)));
  builder.Add(cut, inside.Oriented(TopAbs_INTERNAL));
  double area = -1;
  EXPECT_FALSE(platform::geometry::ClosedFormArea(cut, 0, area));
  EXPECT_TRUE(platform::geometry::ClosedFormArea(square, 0, area));
  ExpectRel(area, 2.0, "area of the square without the cut");
  area = -1;
  EXPECT_FALSE(platform::geometry::ClosedFormArea(pastApex, 0, area));
  EXPECT_FALSE(platform::geometry::ClosedFormArea(TopoDS::Face(sheet.Current()), 0, area));
  EXPECT_FALSE(platform::geometry::ClosedFormArea(scaled, 0, area));
  EXPECT_EQ(area, -1);
  ComPtr<IBody2> body = BodyOf(pastApex);
  const auto faces = Faces(body.Get());
  ASSERT_EQ(faces.size(), 1u);
  ASSERT_EQ(faces[0]->GetArea(&area), S_OK);
  ExpectRel(area, 2.5 * kPi, "area of the cone's two nappes");
}

// Cone faces that end exactly at the apex, where the area element is zero (and, rounded, may
// come out a few units of the last place below it): the closed form measures them, to 1e-10 of
// the integration and of the cone's slant area pi r s (times the share of the turn).
TEST(ClosedFormArea, AConeEndingAtItsApexIsMeasured) {
  struct Case {
    std::string what;
    TopoDS_Face face;
    double exact;
  };
  std::vector<Case> cases;
  auto lateral = [](const TopoDS_Shape& solid) {
    for (TopExp_Explorer ex(solid, TopAbs_FACE); ex.More(); ex.Next())
      if (BRepAdaptor_Surface(TopoDS::Face(ex.Current()), false).GetType() == GeomAbs_Cone)
        return TopoDS::Face(ex.Current());
    return TopoDS_Face();
  };
  const double sizes[][2] = {{1, 2}, {2.5, 0.7}, {0.3, 5}, {7, 3}, {1e-3, 1e-3}, {40, 90}};
  for (const auto& [r, h] : sizes) {
    const double slant = std::hypot(r, h);
    const std::string size = std::to_string(r) + " x " + std::to_string(h);
    cases.push_back({"apex on top, " + size, lateral(BRepPrimAPI_MakeCone(r, 0, h).Shape()), kPi * r * slant});
    cases.push_back({"apex below, " + size, lateral(BRepPrimAPI_MakeCone(0, r, h).Shape()), kPi * r * slant});
    cases.push_back({"apex on top, two thirds of a turn, " + size,
                     lateral(BRepPrimAPI_MakeCone(r, 0, h, 4 * kPi / 3).Shape()), 2 * kPi / 3 * r * slant});
  }
  // A conical surface's own face from its reference circle (radius 2, half-angle 25 degrees) to
  // the apex at v = -2 / sin 25 degrees, whole and a quarter of a turn.
  const double angle = 25 * kPi / 180;
  const Handle(Geom_ConicalSurface) cone = new Geom_ConicalSurface(gp_Ax3(), angle, 2.0);
  const double apex = -2.0 / std::sin(angle), slant = -apex;
  cases.push_back({"surface to the apex", BRepBuilderAPI_MakeFace(cone, 0, 2 * kPi, apex, 0, 1e-7), kPi * 2 * slant});
  cases.push_back({"surface to the apex, a quarter", BRepBuilderAPI_MakeFace(cone, 0, kPi / 2, apex, 0, 1e-7),
                   kPi / 2 * slant});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.face.IsNull());
    double u0, u1, v0, v1, area = -1;
    BRepTools::UVBounds(c.face, u0, u1, v0, v1);
    ASSERT_TRUE(platform::geometry::ClosedFormArea(c.face, u0, area));
    GProp_GProps props;
    BRepGProp::SurfaceProperties(c.face, props, 1e-10);
    EXPECT_LE(std::abs(area - props.Mass()) / props.Mass(), 1e-10) << area << " " << props.Mass();
    EXPECT_LE(std::abs(area - c.exact) / c.exact, 1e-10) << area << " " << c.exact;
  }
}

// A plane bounded by one periodic B-spline on the plane: the closed form measures the loop over
// its knots' range, and leaves a loop that runs on past the last knot to the integration (its
// spans would drop the part beyond it).
TEST(ClosedFormArea, APeriodicCurveRunningPastItsLastKnotIsLeftToTheIntegration) {
  TColgp_Array1OfPnt2d poles(1, 6);
  for (int i = 0; i < 6; ++i) poles(i + 1) = gp_Pnt2d(std::cos(i * kPi / 3), std::sin(i * kPi / 3));
  TColStd_Array1OfReal knots(1, 7);
  TColStd_Array1OfInteger multiplicities(1, 7);
  for (int i = 0; i < 7; ++i) {
    knots(i + 1) = i / 6.0;
    multiplicities(i + 1) = 1;
  }
  const Handle(Geom2d_BSplineCurve) loop = new Geom2d_BSplineCurve(poles, knots, multiplicities, 3, true);
  const Handle(Geom_Plane) plane = new Geom_Plane(gp_Pln());
  for (const double from : {0.0, 0.5}) {
    SCOPED_TRACE(from);
    TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(loop, plane, from, from + 1.0);
    ASSERT_FALSE(edge.IsNull());
    BRepLib::BuildCurves3d(edge);
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(plane, BRepBuilderAPI_MakeWire(edge).Wire());
    GProp_GProps props;
    BRepGProp::SurfaceProperties(face, props, 1e-10);
    double area = -1;
    EXPECT_EQ(platform::geometry::ClosedFormArea(face, 0, area), from == 0.0);
    if (from == 0.0) ExpectRel(area, props.Mass(), "area within the knots");
    else EXPECT_EQ(area, -1);
  }
}

// Real models' B-spline faces measured without OCCT's integration, at least as many as each
// model has: those bounded by a rectangle of their surface's iso-lines (on hammer.brep most of
// them with sides whose poles stray by rounding), and those that lie in one knot cell of their
// surface, each way on every face it covers. Each against OCCT's integration to 1e-10 of the
// same face (to 1e-13 on hammer): the checks compare these areas with their thresholds and
// record them. The rectangles agree to 1e-10; Green's theorem on a cell to 2e-10, the
// integration's own precision (on CrankArm OCCT's value at 1e-10 is 1.4e-10 from its own at
// 1e-13, which is within 5e-12 of the cell's).
struct SplineAreaCase {
  const char* model;
  // Faces each way covers, and those only the knot cell covers.
  int rectangles, cells, cellsOnly;
  // The integration's tolerance for the reference (on hammer.brep its value to 1e-10 stands up
  // to 1.8e-8 off its own to 1e-13), and how far Green's theorem on a cell may be from it (on
  // hammer 2.4e-10, the integration's own precision there).
  double reference = 1e-10;
  double cellBound = 2e-10;
};

std::ostream& operator<<(std::ostream& os, const SplineAreaCase& c) { return os << c.model; }

const SplineAreaCase kSplineAreaCases[] = {
    {"iges/bearing.iges", 157, 212, 55},
    {"occ/shell1.brep", 86, 99, 13},
    {"occ/CrankArm.brep", 2, 12, 10},
    {"occ/hammer.brep", 21, 18, 18, 1e-13, 2.5e-10},
};

class SplineAreaTest : public ::testing::TestWithParam<SplineAreaCase> {};

TEST_P(SplineAreaTest, EqualsTheIntegrationOnEveryFaceItCovers) {
  const SplineAreaCase& c = GetParam();
  const TopoDS_Shape shape = DataShape(c.model);
  ASSERT_FALSE(shape.IsNull());
  int rectangles = 0, cells = 0, cellsOnly = 0;
  double worst = 0;
  for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
    const TopoDS_Face& face = TopoDS::Face(ex.Current());
    double rectangleArea = -1, cellArea = -1, u0, u1, v0, v1;
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    // Each way on every face it covers, also where the other covers it too.
    const bool rectangle = platform::geometry::IsoRectangleArea(face, rectangleArea);
    const bool cell = platform::geometry::SplineCellArea(face, u0, u1, v0, v1, cellArea);
    if (!rectangle && !cell) continue;
    cellsOnly += !rectangle;
    GProp_GProps props;
    BRepGProp::SurfaceProperties(face, props, c.reference);
    for (const auto& [covered, area, bound, count, what] :
         {std::tuple{rectangle, rectangleArea, 1e-10, &rectangles, "knot cells "},
          std::tuple{cell, cellArea, c.cellBound, &cells, "Green on the cell "}}) {
      if (!covered) continue;
      ++*count;
      const double rel = std::abs(area - props.Mass()) / props.Mass();
      worst = std::max(worst, rel);
      EXPECT_LE(rel, bound) << what << area << ", integration " << props.Mass();
    }
  }
  EXPECT_GE(rectangles, c.rectangles);
  EXPECT_GE(cells, c.cells);
  EXPECT_GE(cellsOnly, c.cellsOnly);
  RecordProperty("worst_relative_difference", std::to_string(worst));
}

INSTANTIATE_TEST_SUITE_P(Models, SplineAreaTest, ::testing::ValuesIn(kSplineAreaCases),
                         [](const auto& info) {
                           std::string name = info.param.model;
                           name = name.substr(name.find('/') + 1);
                           return name.substr(0, name.find('.'));
                         });

// Rational surfaces of several knot spans each way, from a sphere: over the converted
// surface's whole range the face is the sphere's zone, r^2 (u1 - u0)(sin v1 - sin v0); over
// a rectangle inside it whose sides cross knot spans, OCCT's integration of the same face.
// Through the face's area request, too.
TEST(IsoRectangleArea, MeasuresRationalPatchesOverManyKnotSpans) {
  const double r = 2, u0 = 0, u1 = 1.5 * kPi, v0 = -0.45 * kPi, v1 = 0.4 * kPi;
  const Handle(Geom_RectangularTrimmedSurface) zone =
      new Geom_RectangularTrimmedSurface(new Geom_SphericalSurface(gp_Ax3(), r), u0, u1, v0, v1);
  const Handle(Geom_BSplineSurface) spline = GeomConvert::SurfaceToBSplineSurface(zone);
  ASSERT_TRUE(spline->IsURational());
  ASSERT_GT(spline->NbUKnots(), 2);
  ASSERT_GT(spline->NbVKnots(), 2);
  double a0, a1, b0, b1;
  spline->Bounds(a0, a1, b0, b1);
  const TopoDS_Face whole = BRepBuilderAPI_MakeFace(spline, a0, a1, b0, b1, 1e-7);
  double area = -1;
  ASSERT_TRUE(platform::geometry::IsoRectangleArea(whole, area));
  const double exact = r * r * (u1 - u0) * (std::sin(v1) - std::sin(v0));
  EXPECT_NEAR(area, exact, 1e-12 * exact);
  const TopoDS_Face inner = BRepBuilderAPI_MakeFace(spline, a0 + 0.31 * (a1 - a0), a0 + 0.87 * (a1 - a0),
                                                    b0 + 0.12 * (b1 - b0), b0 + 0.66 * (b1 - b0), 1e-7);
  ASSERT_TRUE(platform::geometry::IsoRectangleArea(TopoDS::Face(inner.Reversed()), area));
  GProp_GProps props;
  BRepGProp::SurfaceProperties(inner, props, 1e-12);
  EXPECT_NEAR(area, props.Mass(), 1e-10 * props.Mass());
  ComPtr<IBody2> body = BodyOf(whole);
  const auto faces = Faces(body.Get());
  ASSERT_EQ(faces.size(), 1u);
  ASSERT_EQ(faces[0]->GetArea(&area), S_OK);
  EXPECT_NEAR(area, exact, 1e-12 * exact);
}

// Faces the knot cells decline: on a B-spline surface an L of iso-lines (its box is no face of
// it), a disc, a rectangle with a cut inside it (an INTERNAL edge), the rectangle placed with
// a scale; and a band round a periodic surface. The face's area request still measures each
// (the L by Green's theorem on the sheet's one cell, the rest by the integration).
TEST(IsoRectangleArea, DeclinesFacesThatAreNoRectangleOfTheirSurface) {
  TopExp_Explorer sheet(BSplineSheetShape(), TopAbs_FACE);
  ASSERT_TRUE(sheet.More());
  const TopoDS_Face rectangle = TopoDS::Face(sheet.Current());
  const Handle(Geom_Surface) surface = BRep_Tool::Surface(rectangle);
  auto wireOf = [&](const std::vector<gp_Pnt2d>& corners) {
    BRepBuilderAPI_MakeWire wire;
    for (std::size_t i = 0; i < corners.size(); ++i) {
      const gp_Pnt2d& a = corners[i];
      const gp_Pnt2d& b = corners[(i + 1) % corners.size()];
      const Handle(Geom2d_Line) line = new Geom2d_Line(a, gp_Dir2d(gp_Vec2d(a, b)));
      TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(line, surface, 0, a.Distance(b));
      BRepLib::BuildCurves3d(edge);
      wire.Add(edge);
    }
    return wire.Wire();
  };
  const TopoDS_Face ell =
      BRepBuilderAPI_MakeFace(surface, wireOf({{0, 0}, {1, 0}, {1, 0.4}, {0.5, 0.4}, {0.5, 1}, {0, 1}}));
  TopoDS_Edge circle = BRepBuilderAPI_MakeEdge(
      new Geom2d_Circle(gp_Ax2d(gp_Pnt2d(0.5, 0.5), gp_Dir2d(1, 0)), 0.3), surface, 0, 2 * kPi);
  BRepLib::BuildCurves3d(circle);
  const TopoDS_Face disc = BRepBuilderAPI_MakeFace(surface, BRepBuilderAPI_MakeWire(circle).Wire());
  TopoDS_Face cut = TopoDS::Face(rectangle.EmptyCopied());
  BRep_Builder builder;
  for (TopExp_Explorer wire(rectangle, TopAbs_WIRE); wire.More(); wire.Next()) builder.Add(cut, wire.Current());
  TopoDS_Edge slit =
      BRepBuilderAPI_MakeEdge(new Geom2d_Line(gp_Pnt2d(0.5, 0.2), gp_Dir2d(0, 1)), surface, 0, 0.6);
  BRepLib::BuildCurves3d(slit);
  builder.Add(cut, BRepBuilderAPI_MakeWire(slit).Wire().Oriented(TopAbs_INTERNAL));
  gp_Trsf scale;
  scale.SetScale(gp_Pnt(0, 0, 0), 2);
  const TopoDS_Face scaled = TopoDS::Face(rectangle.Moved(TopLoc_Location(scale), false));
  const Handle(Geom_BSplineSurface) tube = GeomConvert::SurfaceToBSplineSurface(
      new Geom_RectangularTrimmedSurface(new Geom_CylindricalSurface(gp_Ax3(), 1), 0, 1, false));
  ASSERT_TRUE(tube->IsUPeriodic());
  double t0, t1, s0, s1;
  tube->Bounds(t0, t1, s0, s1);
  const TopoDS_Face band = BRepBuilderAPI_MakeFace(tube, t0, t1, s0, s1, 1e-7);
  double area = -1;
  EXPECT_TRUE(platform::geometry::IsoRectangleArea(rectangle, area));
  area = -1;
  for (const auto& [face, what] : std::vector<std::pair<TopoDS_Face, const char*>>{
           {ell, "L of iso-lines"}, {disc, "disc"}, {cut, "rectangle with a cut"}, {scaled, "scaled rectangle"},
           {band, "periodic band"}}) {
    EXPECT_FALSE(platform::geometry::IsoRectangleArea(face, area)) << what;
    EXPECT_EQ(area, -1) << what;
    // Green's theorem on the cell against the integration at 1e-13; the integration itself
    // (to 1e-10) the same to the last bits.
    double u0, u1, v0, v1, cell = -1;
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    const bool green = platform::geometry::SplineCellArea(face, u0, u1, v0, v1, cell);
    EXPECT_EQ(green, face.IsSame(ell)) << what;
    GProp_GProps props;
    BRepGProp::SurfaceProperties(face, props, green ? 1e-13 : 1e-10);
    ComPtr<IBody2> body = BodyOf(face);
    const auto faces = Faces(body.Get());
    ASSERT_EQ(faces.size(), 1u) << what;
    double measured = -1;
    ASSERT_EQ(faces[0]->GetArea(&measured), S_OK) << what;
    EXPECT_NEAR(measured, props.Mass(), (green ? 1e-10 : 1e-12) * props.Mass()) << what;
  }
}

// A rectangle of iso-lines on a B-spline sheet whose right side is a B-spline bowing inwards by
// `stray` at its middle pole: measured on the knot cells while the stray is a rounding's (within
// 1e-11 of the rectangle across), equal to the integration to 1e-13 of the face within the
// knot cells' own agreement (2e-11) and the share of the area the bow leaves out (two thirds of
// the stray here, a unit square in the surface's parameters); declined, and left to the other
// measures, once it bows by more.
TEST(IsoRectangleArea, TakesSidesThatStrayByRoundingOnly) {
  TopExp_Explorer sheet(BSplineSheetShape(), TopAbs_FACE);
  ASSERT_TRUE(sheet.More());
  const Handle(Geom_Surface) surface = BRep_Tool::Surface(TopoDS::Face(sheet.Current()));
  auto edgeOf = [&](const Handle(Geom2d_Curve)& curve, double f, double l) {
    TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(curve, surface, f, l);
    BRepLib::BuildCurves3d(edge);
    return edge;
  };
  auto lineOf = [&](const gp_Pnt2d& a, const gp_Pnt2d& b) {
    return edgeOf(new Geom2d_Line(a, gp_Dir2d(gp_Vec2d(a, b))), 0, a.Distance(b));
  };
  const struct {
    double stray;
    bool taken;
  } cases[] = {{1e-14, true}, {2e-12, true}, {5e-12, true}, {2e-11, false}, {1e-6, false}, {1e-3, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stray);
    TColgp_Array1OfPnt2d poles(1, 3);
    poles(1) = gp_Pnt2d(1, 0), poles(2) = gp_Pnt2d(1 - c.stray, 0.5), poles(3) = gp_Pnt2d(1, 1);
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = 0, knots(2) = 1;
    TColStd_Array1OfInteger multiplicities(1, 2);
    multiplicities(1) = multiplicities(2) = 3;
    BRepBuilderAPI_MakeWire wire;
    wire.Add(lineOf({0, 0}, {1, 0}));
    wire.Add(edgeOf(new Geom2d_BSplineCurve(poles, knots, multiplicities, 2), 0, 1));
    wire.Add(lineOf({1, 1}, {0, 1}));
    wire.Add(lineOf({0, 1}, {0, 0}));
    ASSERT_TRUE(wire.IsDone());
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(surface, wire.Wire());
    double area = -1;
    EXPECT_EQ(platform::geometry::IsoRectangleArea(face, area), c.taken);
    if (!c.taken) {
      EXPECT_EQ(area, -1);
      continue;
    }
    GProp_GProps props;
    BRepGProp::SurfaceProperties(face, props, 1e-13);
    EXPECT_NEAR(area, props.Mass(), (2e-11 + 2 * c.stray) * props.Mass());
  }
}

// On one knot cell: a disc bounded by a B-spline on the surface, against OCCT's integration,
// also through the face's area request. Declined, and left to the integration: the disc on a
// surface of two cells each way it spans, a disc bounded by the circle itself, and a band round
// a closed (not periodic) surface bounded by two circles without a seam, whose loops do not
// close on the surface.
TEST(SplineCellArea, MeasuresAnyBoundaryInsideOneKnotCell) {
  TopExp_Explorer sheet(BSplineSheetShape(), TopAbs_FACE);
  ASSERT_TRUE(sheet.More());
  const Handle(Geom_Surface) surface = BRep_Tool::Surface(TopoDS::Face(sheet.Current()));
  // Small enough that the B-spline's poles, which lie twice the radius out, stay on the cell.
  const Handle(Geom2d_Circle) round = new Geom2d_Circle(gp_Ax2d(gp_Pnt2d(0.5, 0.5), gp_Dir2d(1, 0)), 0.2);
  auto discOn = [](const Handle(Geom_Surface)& on, const Handle(Geom2d_Curve)& rim) {
    TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(rim, on, rim->FirstParameter(), rim->LastParameter());
    BRepLib::BuildCurves3d(edge);
    return BRepBuilderAPI_MakeFace(on, BRepBuilderAPI_MakeWire(edge).Wire()).Face();
  };
  auto boxOf = [](const TopoDS_Face& face) {
    std::array<double, 4> b{};
    BRepTools::UVBounds(face, b[0], b[1], b[2], b[3]);
    return b;
  };
  const TopoDS_Face disc = discOn(surface, Geom2dConvert::CurveToBSplineCurve(new Geom2d_TrimmedCurve(round, 0, 2 * kPi)));
  std::array<double, 4> b = boxOf(disc);
  double area = -1;
  ASSERT_TRUE(platform::geometry::SplineCellArea(disc, b[0], b[1], b[2], b[3], area));
  GProp_GProps props;
  BRepGProp::SurfaceProperties(disc, props, 1e-12);
  EXPECT_NEAR(area, props.Mass(), 1e-10 * props.Mass());
  ComPtr<IBody2> body = BodyOf(disc);
  const auto faces = Faces(body.Get());
  ASSERT_EQ(faces.size(), 1u);
  double measured = -1;
  ASSERT_EQ(faces[0]->GetArea(&measured), S_OK);
  EXPECT_NEAR(measured, props.Mass(), 1e-10 * props.Mass());

  Handle(Geom_BSplineSurface) split = Handle(Geom_BSplineSurface)::DownCast(surface->Copy());
  split->InsertUKnot(0.5, 1, 1e-12);
  split->InsertVKnot(0.5, 1, 1e-12);
  const TopoDS_Face across = discOn(split, Geom2dConvert::CurveToBSplineCurve(new Geom2d_TrimmedCurve(round, 0, 2 * kPi)));
  const TopoDS_Face circular = discOn(surface, round);
  // One span each way, closed in u: its first and last rows of poles are the same.
  const double loop[6][2] = {{1, 0}, {1, 1.5}, {-1.5, 1.5}, {-1.5, -1.5}, {1, -1.5}, {1, 0}};
  TColgp_Array2OfPnt rows(1, 6, 1, 2);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 2; ++j) rows(i + 1, j + 1) = gp_Pnt(loop[i][0], loop[i][1], j);
  TColStd_Array1OfReal ends(1, 2);
  ends(1) = 0, ends(2) = 1;
  TColStd_Array1OfInteger uEnds(1, 2), vEnds(1, 2);
  uEnds(1) = uEnds(2) = 6, vEnds(1) = vEnds(2) = 2;
  const Handle(Geom_BSplineSurface) tube = new Geom_BSplineSurface(rows, ends, ends, uEnds, vEnds, 5, 1);
  ASSERT_TRUE(tube->IsUClosed());
  ASSERT_FALSE(tube->IsUPeriodic());
  const double t0 = 0, t1 = 1, s0 = 0, s1 = 1;
  // Each ring runs once round in u and back to its v, rising a tenth on the way, so that it
  // sweeps v (a ring of constant v adds nothing to the boundary integral of F dv).
  auto ringAt = [&](double s) {
    TColgp_Array1OfPnt2d poles(1, 3);
    poles(1) = gp_Pnt2d(t0, s), poles(2) = gp_Pnt2d(0.5 * (t0 + t1), s + 0.2 * (s1 - s0)), poles(3) = gp_Pnt2d(t1, s);
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = 0, knots(2) = 1;
    TColStd_Array1OfInteger multiplicities(1, 2);
    multiplicities(1) = multiplicities(2) = 3;
    TopoDS_Edge edge =
        BRepBuilderAPI_MakeEdge(new Geom2d_BSplineCurve(poles, knots, multiplicities, 2), tube, 0, 1);
    BRepLib::BuildCurves3d(edge);
    return BRepBuilderAPI_MakeWire(edge).Wire();
  };
  TopoDS_Face band = BRepBuilderAPI_MakeFace(tube, ringAt(s0 + 0.2 * (s1 - s0))).Face();
  BRep_Builder builder;
  builder.Add(band, ringAt(s0 + 0.8 * (s1 - s0)).Reversed());
  area = -1;
  for (const auto& [face, what] : std::vector<std::pair<TopoDS_Face, const char*>>{
           {across, "disc across four cells"}, {circular, "disc bounded by a circle"}, {band, "band without a seam"}}) {
    b = boxOf(face);
    EXPECT_FALSE(platform::geometry::SplineCellArea(face, b[0], b[1], b[2], b[3], area)) << what;
    EXPECT_FALSE(platform::geometry::IsoRectangleArea(face, area)) << what;
    EXPECT_EQ(area, -1) << what;
  }
}

}  // namespace
}  // namespace halvory::test
