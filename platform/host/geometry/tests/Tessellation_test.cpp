// Tessellations: facets, fins, vertex ids, watertightness and orientation.
#include <cmath>
#include <functional>
#include <vector>

#include <BRepTools.hxx>
#include <BRep_Builder.hxx>

#include <gtest/gtest.h>

#include "platform/host/ITessellation.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/host/geometry/tests/GeometryFixtures.h"

namespace halvory::test {
namespace {

struct TessCase {
  const char* name;
  std::function<TopoDS_Shape()> make;
};

std::ostream& operator<<(std::ostream& os, const TessCase& c) { return os << c.name; }

const TessCase kSolids[] = {
    {"box", [] { return BoxShape(); }},
    {"cylinder", [] { return CylinderShape(); }},
    {"cone", [] { return ConeShape(); }},
    {"sphere", [] { return SphereShape(); }},
    {"torus", [] { return TorusShape(); }},
    {"filleted_block", [] { return FilletedBlockShape(); }},
    {"plate_with_holes", [] { return PlateWithHolesShape(); }},
};

class TessellationTest : public ::testing::TestWithParam<TessCase> {};

ComPtr<ITessellation> Tessellate(IBody2* body, double tolerance) {
  ComPtr<ITessellation> t;
  EXPECT_EQ(body->IGetTessellation(0, nullptr, t.Put()), S_OK);
  EXPECT_EQ(t->put_Tolerance(tolerance), S_OK);
  for (auto option : {&ITessellation::put_NeedFaceFacetMap, &ITessellation::put_NeedVertexNormal,
                      &ITessellation::put_NeedVertexParams, &ITessellation::put_NeedEdgeFinMap,
                      &ITessellation::put_ImprovedQuality})
    EXPECT_EQ(((*t).*option)(-1), S_OK);
  EXPECT_EQ(t->put_MatchType(1), S_OK);
  VARIANT_BOOL done = 0;
  EXPECT_EQ(t->Tessellate(&done), S_OK);
  EXPECT_EQ(done, 1);
  return t;
}

TEST_P(TessellationTest, ClosedBodiesGiveWatertightOutwardMeshes) {
  ComPtr<IBody2> body = BodyOf(GetParam().make());
  ComPtr<ITessellation> t = Tessellate(body.Get(), 1e-3);
  long facets = 0, fins = 0, vertices = 0;
  t->GetFacetCount(&facets);
  t->GetFinCount(&fins);
  t->GetVertexCount(&vertices);
  ASSERT_GT(facets, 0);
  EXPECT_EQ(fins, 3 * facets);
  // Every facet is reached from exactly one face.
  long sum = 0;
  for (auto& f : Faces(body.Get())) {
    long n = 0;
    ASSERT_EQ(t->GetFaceFacetCount(f.Get(), &n), S_OK);
    std::vector<long> ids(n);
    if (n) {
      ASSERT_EQ(t->IGetFaceFacets(f.Get(), n, ids.data()), S_OK);
    }
    for (long id : ids) {
      ComPtr<IFace2> back;
      t->IGetFacetFace(id, back.Put());
      EXPECT_EQ(back.Get(), f.Get());
    }
    sum += n;
  }
  EXPECT_EQ(sum, facets);
  // Watertight: each fin has a co-fin running the other way; outward: the signed volume of
  // the mesh is close to the body's volume.
  double volume = 0;
  for (long facet = 0; facet < facets; ++facet) {
    long f[3];
    long count = 0;
    ASSERT_EQ(t->GetFacetFinCount(facet, &count), S_OK);
    ASSERT_EQ(count, 3);
    ASSERT_EQ(t->IGetFacetFins(facet, 3, f), S_OK);
    double p[3][3];
    for (int k = 0; k < 3; ++k) {
      long v[2], w[2], co = -2;
      ASSERT_EQ(t->IGetFinVertices(f[k], v), S_OK);
      ASSERT_EQ(t->IGetFinCoFin(f[k], &co), S_OK);
      ASSERT_GE(co, 0) << "fin " << f[k] << " has no co-fin";
      t->IGetFinVertices(co, w);
      EXPECT_EQ(v[0], w[1]);
      EXPECT_EQ(v[1], w[0]);
      ASSERT_EQ(t->IGetVertexPoint(v[0], p[k]), S_OK);
    }
    volume += (p[0][0] * (p[1][1] * p[2][2] - p[1][2] * p[2][1]) -
               p[0][1] * (p[1][0] * p[2][2] - p[1][2] * p[2][0]) +
               p[0][2] * (p[1][0] * p[2][1] - p[1][1] * p[2][0])) /
              6.0;
  }
  double exact = Volume(body.Get());
  EXPECT_NEAR(volume, exact, 0.02 * exact);
}

INSTANTIATE_TEST_SUITE_P(Shapes, TessellationTest, ::testing::ValuesIn(kSolids),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Tessellation, FinsOnEdgesNameTheirEdgeAndDefaultsAreAnswered) {
  ComPtr<IBody2> body = BodyOf(BoxShape(1, 2, 3));
  ComPtr<ITessellation> t;
  ASSERT_EQ(body->IGetTessellation(0, nullptr, t.Put()), S_OK);
  double tol = 0;
  ASSERT_EQ(t->get_Tolerance(&tol), S_OK);
  EXPECT_NEAR(tol, std::sqrt(14.0) / 1000, 1e-9);
  VARIANT_BOOL done = 0;
  ASSERT_EQ(t->Tessellate(&done), S_OK);
  long facets = 0, vertices = 0;
  t->GetFacetCount(&facets);
  t->GetVertexCount(&vertices);
  EXPECT_EQ(facets, 12);
  EXPECT_EQ(vertices, 8) << "corners shared by three faces are one vertex";
  int onEdges = 0;
  for (long fin = 0; fin < 3 * facets; ++fin) {
    ComPtr<IEdge> e;
    if (t->IGetFinEdge(fin, e.Put()) == S_OK) ++onEdges;
  }
  EXPECT_EQ(onEdges, 24) << "each of the 12 edges carries one fin per side";
  long bad = 0;
  EXPECT_EQ(t->IGetFacetFins(facets, 3, &bad), E_INVALIDARG);
}

// Every facet's corners, in facet order.
std::vector<double> FacetCorners(ITessellation* t) {
  long facets = 0;
  EXPECT_EQ(t->GetFacetCount(&facets), S_OK);
  std::vector<double> out;
  for (long facet = 0; facet < facets; ++facet) {
    long fins[3];
    EXPECT_EQ(t->IGetFacetFins(facet, 3, fins), S_OK);
    for (long fin : fins) {
      long v[2];
      double p[3];
      t->IGetFinVertices(fin, v);
      t->IGetVertexPoint(v[0], p);
      out.insert(out.end(), p, p + 3);
    }
  }
  return out;
}

TEST(TessellationOwnership, MeshingACopyAtAnotherToleranceLeavesTheOriginalAlone) {
  struct Case {
    const char* what;
    std::function<ComPtr<IBody2>(IBody2*)> copy;
  };
  const Case cases[] = {
      {"copy",
       [](IBody2* body) {
         ComPtr<IBody2> c;
         EXPECT_EQ(body->ICopy(c.Put()), S_OK);
         return c;
       }},
      {"moved instance",
       [](IBody2* body) {
         const double shift[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 0, 0};
         ComPtr<IBody2> c;
         EXPECT_EQ(platform::TransformedCopy(body, shift, 12, c.Put()), S_OK);
         return c;
       }},
  };
  for (const Case& c : cases) {
    ComPtr<IBody2> body = BodyOf(CylinderShape(1, 2));
    ComPtr<IFace2> side = FirstFaceOfKind(body.Get(), &ISurface::IsCylinder);
    ASSERT_TRUE(side);
    ComPtr<ITessellation> coarse = Tessellate(body.Get(), 1e-2);
    const std::vector<double> before = FacetCorners(coarse.Get());
    long sideFacets = 0;
    coarse->GetFaceFacetCount(side.Get(), &sideFacets);

    ComPtr<IBody2> copy = c.copy(body.Get());
    ASSERT_TRUE(copy) << c.what;
    ComPtr<ITessellation> fine = Tessellate(copy.Get(), 1e-4);
    long fineFacets = 0;
    fine->GetFacetCount(&fineFacets);
    EXPECT_GT(fineFacets, static_cast<long>(before.size() / 9) * 4) << c.what;

    // The original's mesh is still its own: the same facets from a new tessellation, and its
    // faces' triangles come from it.
    ComPtr<ITessellation> again = Tessellate(body.Get(), 1e-2);
    EXPECT_EQ(FacetCorners(again.Get()), before) << c.what;
    long triangles = 0;
    ASSERT_EQ(side->GetTessTriangleCount(&triangles), S_OK);
    EXPECT_EQ(triangles, sideFacets) << c.what;
    // And the copy's is its own.
    ComPtr<ITessellation> fineAgain = Tessellate(copy.Get(), 1e-4);
    long n = 0;
    fineAgain->GetFacetCount(&n);
    EXPECT_EQ(n, fineFacets) << c.what;
  }
}

// A face's display triangles, asked before any tessellation, come from a mesh made once for
// display. terrain.brep is one B-spline face of 310 x 321 knots: meshed knot by knot (most of a
// minute) it would give two triangles or more per knot span; its display mesh has far fewer,
// all within the face's box, and asking again gives the same.
TEST(Tessellation, DisplayTrianglesOfAKnotDenseFace) {
  TopoDS_Shape shape;
  BRep_Builder builder;
  ASSERT_TRUE(BRepTools::Read(shape, DataFile("occ/terrain.brep").c_str(), builder));
  ComPtr<IBody2> body = BodyOf(shape);
  ASSERT_TRUE(body);
  ComPtr<IFace2> face = Faces(body.Get())[0];
  long n = 0;
  ASSERT_EQ(face->GetTessTriangleCount(&n), S_OK);
  EXPECT_GT(n, 1000);
  EXPECT_LT(n, 2 * 309 * 320);
  std::vector<float> corners(9 * n);
  ASSERT_EQ(face->IGetTessTriangles(1, corners.data()), S_OK);
  double box[6];
  ASSERT_EQ(face->IGetBox(box), S_OK);
  const double slack = 1e-3 * std::hypot(box[3] - box[0], box[4] - box[1], box[5] - box[2]);
  for (std::size_t i = 0; i < corners.size(); ++i)
    ASSERT_TRUE(corners[i] >= box[i % 3] - slack && corners[i] <= box[3 + i % 3] + slack) << i;
  long again = 0;
  ASSERT_EQ(face->GetTessTriangleCount(&again), S_OK);
  EXPECT_EQ(again, n);
}

// A body a fraction of a millimetre across (in metres) gets display triangles as a body of
// ordinary size does: every corner lies on its face within the display tolerance (1/1000 of
// the box diagonal), placed by the body's own location, and a face has about as many triangles
// as the same face ten thousand times larger. Bodies this small take the mesher tens of
// milliseconds a face at their own size.
TEST(Tessellation, DisplayTrianglesOfATinyBody) {
  gp_Trsf placed;
  placed.SetRotation(gp_Ax1(gp::Origin(), gp_Dir(1, 1, 0)), 0.7);
  placed.SetTranslationPart(gp_Vec(3e-4, -2e-4, 1e-4));
  struct Case {
    const char* name;
    TopoDS_Shape tiny, large;
  };
  const Case cases[] = {
      {"sphere", SphereShape(1e-4), SphereShape(1)},
      {"torus", TorusShape(2e-4, 5e-5), TorusShape(2, 0.5)},
      {"filleted block", FilletedBlockShape(2e-4, 2e-5), FilletedBlockShape(2, 0.2)},
      {"placed filleted block", FilletedBlockShape(2e-4, 2e-5).Moved(TopLoc_Location(placed)),
       FilletedBlockShape(2, 0.2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IBody2> tiny = BodyOf(c.tiny), large = BodyOf(c.large);
    ASSERT_TRUE(tiny && large);
    Bnd_Box box;
    BRepBndLib::Add(c.tiny, box);
    const double tolerance = std::sqrt(box.SquareExtent()) / 1000.0;
    const auto tinyFaces = Faces(tiny.Get()), largeFaces = Faces(large.Get());
    ASSERT_EQ(tinyFaces.size(), largeFaces.size());
    TopTools_IndexedMapOfShape occtFaces;
    TopExp::MapShapes(c.tiny, TopAbs_FACE, occtFaces);
    ASSERT_EQ(occtFaces.Extent(), static_cast<int>(tinyFaces.size()));
    for (std::size_t f = 0; f < tinyFaces.size(); ++f) {
      long n = 0, m = 0;
      ASSERT_EQ(tinyFaces[f]->GetTessTriangleCount(&n), S_OK);
      ASSERT_EQ(largeFaces[f]->GetTessTriangleCount(&m), S_OK);
      EXPECT_GT(n, 0) << "face " << f;
      EXPECT_GE(n, m * 3 / 4) << "face " << f;
      EXPECT_LE(n, m * 4 / 3 + 2) << "face " << f;
      std::vector<float> corners(9 * n);
      ASSERT_EQ(tinyFaces[f]->IGetTessTriangles(1, corners.data()), S_OK);
      // The face's surface as placed in the body.
      const TopoDS_Face& face = TopoDS::Face(occtFaces(static_cast<int>(f) + 1));
      double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
      BRepTools::UVBounds(face, u0, u1, v0, v1);
      GeomAPI_ProjectPointOnSurf onSurface;
      // Corners on the boundary, rounded to floats, may fall just outside the face's box.
      const double du = 0.01 * (u1 - u0), dv = 0.01 * (v1 - v0);
      onSurface.Init(BRep_Tool::Surface(face), u0 - du, u1 + du, v0 - dv, v1 + dv);
      for (std::size_t k = 0; k + 2 < corners.size(); k += 3) {
        onSurface.Perform(gp_Pnt(corners[k], corners[k + 1], corners[k + 2]));
        ASSERT_GT(onSurface.NbPoints(), 0) << "face " << f << " corner " << k / 3;
        ASSERT_LE(onSurface.LowerDistance(), tolerance) << "face " << f << " corner " << k / 3;
      }
    }
  }
}

// The display mesh is no tessellation: a tessellation at the default tolerance made after the
// display triangles has the facets of the same body's tessellation made without them.
TEST(Tessellation, ATessellationAfterTheDisplayIsItsOwn) {
  for (const TopoDS_Shape& shape : {PlateWithHolesShape(), FilletedBlockShape()}) {
    ComPtr<IBody2> shown = BodyOf(shape), plain = BodyOf(shape);
    for (auto& f : Faces(shown.Get())) {
      long n = 0;
      ASSERT_EQ(f->GetTessTriangleCount(&n), S_OK);
      EXPECT_GT(n, 0);
    }
    ComPtr<ITessellation> t;
    ASSERT_EQ(shown->IGetTessellation(0, nullptr, t.Put()), S_OK);
    double tolerance = 0;
    ASSERT_EQ(t->get_Tolerance(&tolerance), S_OK);
    EXPECT_EQ(FacetCorners(Tessellate(shown.Get(), tolerance).Get()),
              FacetCorners(Tessellate(plain.Get(), tolerance).Get()));
  }
}

TEST(Tessellation, FaceTrianglesAreOutwardFloats) {
  ComPtr<IBody2> body = BodyOf(BoxShape(1, 2, 3));
  for (auto& f : Faces(body.Get())) {
    long n = 0;
    ASSERT_EQ(f->GetTessTriangleCount(&n), S_OK);
    ASSERT_EQ(n, 2);
    std::vector<float> c(9 * n);
    ASSERT_EQ(f->IGetTessTriangles(1, c.data()), S_OK);
    double u[3], v[3], nrm[3], mid[3];
    for (int k = 0; k < 3; ++k) {
      u[k] = c[3 + k] - c[k];
      v[k] = c[6 + k] - c[k];
      mid[k] = (c[k] + c[3 + k] + c[6 + k]) / 3.0;
    }
    nrm[0] = u[1] * v[2] - u[2] * v[1];
    nrm[1] = u[2] * v[0] - u[0] * v[2];
    nrm[2] = u[0] * v[1] - u[1] * v[0];
    const double centre[3] = {0.5, 1, 1.5};
    double out = 0;
    for (int k = 0; k < 3; ++k) out += nrm[k] * (mid[k] - centre[k]);
    EXPECT_GT(out, 0);
  }
}

}  // namespace
}  // namespace halvory::test
