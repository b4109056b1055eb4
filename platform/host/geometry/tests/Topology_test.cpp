// The host's topology over real modeller bodies: counts, identity, order, loops and co-edges,
// seams, poles, apexes and closed edges.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <unistd.h>

#include <BRepAlgoAPI_Common.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <TopExp.hxx>
#include <TopoDS_Iterator.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>
#include <Interface_Static.hxx>
#include <STEPControl_Writer.hxx>
#include <StepData_StepModel.hxx>
#include <gtest/gtest.h>

#include "platform/host/geometry/BodyStore.h"
#include "platform/host/geometry/HostGeometry.h"
#include "platform/host/geometry/tests/GeometryFixtures.h"

namespace halvory::test {
namespace {

// A model from a BREP file, as the modeller reads it.
TopoDS_Shape ReadBrep(const std::string& file) {
  TopoDS_Shape shape;
  BRep_Builder builder;
  BRepTools::Read(shape, file.c_str(), builder);
  return shape;
}

// Bodies whose faces come to a point, or pass through a pole.
// A cone (base radius 2, apex at (0, 0, 4)) cut down to a square column: the side's boundary
// runs round the axis in eight arcs and crosses the cone's seam.
TopoDS_Shape ConeInSquareShape() {
  TopoDS_Shape cone = ConeShape(2, 4);
  TopoDS_Shape column = BRepPrimAPI_MakeBox(gp_Pnt(-1.5, -1.5, -1), gp_Pnt(1.5, 1.5, 5)).Shape();
  return BRepAlgoAPI_Common(cone, column).Shape();
}
// ConeShape(1, 2) cut in half by the plane x = 0: the apex is where edges meet. The cut
// leaves the cone's side in two faces that meet along its seam line.
TopoDS_Shape HalfConeShape() {
  TopoDS_Shape half = BRepPrimAPI_MakeBox(gp_Pnt(0, -2, -1), gp_Pnt(2, 2, 3)).Shape();
  return BRepAlgoAPI_Common(ConeShape(1, 2), half).Shape();
}
// The unit sphere above z = 0.5: the north pole inside the face.
TopoDS_Shape SphereCapShape() {
  TopoDS_Shape above = BRepPrimAPI_MakeBox(gp_Pnt(-2, -2, 0.5), gp_Pnt(2, 2, 2)).Shape();
  return BRepAlgoAPI_Common(SphereShape(1), above).Shape();
}
// The unit sphere on the side x > 0: two faces meeting along the seam line, both poles on
// their boundaries.
TopoDS_Shape HalfSphereShape() {
  TopoDS_Shape half = BRepPrimAPI_MakeBox(gp_Pnt(0, -2, -2), gp_Pnt(2, 2, 2)).Shape();
  return BRepAlgoAPI_Common(SphereShape(1), half).Shape();
}

// Wires whose edges are stored out of their order round the wire. The edges of closed
// polygons through the corners given (z = 0), each polygon's edges in its own order, sharing
// the vertex objects given.
std::vector<TopoDS_Edge> PolygonEdges(const std::vector<TopoDS_Vertex>& corners) {
  BRepBuilderAPI_MakePolygon polygon;
  for (const TopoDS_Vertex& v : corners) polygon.Add(v);
  polygon.Close();
  std::vector<TopoDS_Edge> edges;
  for (TopoDS_Iterator it(polygon.Wire()); it.More(); it.Next()) edges.push_back(TopoDS::Edge(it.Value()));
  return edges;
}
std::vector<TopoDS_Vertex> Corners(int count, double cx, double cy, double radius, double turn = 0) {
  std::vector<TopoDS_Vertex> corners;
  for (int i = 0; i < count; ++i) {
    const double a = turn + 2 * kPi * i / count;
    corners.push_back(BRepBuilderAPI_MakeVertex(gp_Pnt(cx + radius * std::cos(a), cy + radius * std::sin(a), 0)));
  }
  return corners;
}
// A wire holding `edges` in the order `order` gives (indices into edges).
TopoDS_Wire StoredWire(const std::vector<TopoDS_Edge>& edges, const std::vector<int>& order) {
  BRep_Builder builder;
  TopoDS_Wire wire;
  builder.MakeWire(wire);
  for (int i : order) builder.Add(wire, edges[static_cast<size_t>(i)]);
  return wire;
}
std::vector<int> Permuted(int count, int step) {
  std::vector<int> order;
  for (int i = 0; i < count; ++i) order.push_back(i * step % count);
  return order;
}
// A regular polygon's edges stored in the order `step` gives (each step-th edge, round).
TopoDS_Wire ShuffledPolygonWire(int corners, int step) {
  return StoredWire(PolygonEdges(Corners(corners, 0, 0, 1)), Permuted(corners, step));
}
// Two regular polygons of `corners` corners meeting at one corner (1, 0), both in one wire:
// that corner starts two edges.
TopoDS_Wire FigureEightWire(int corners) {
  std::vector<TopoDS_Vertex> right = Corners(corners, 2, 0, 1, kPi), left = Corners(corners, 0, 0, 1);
  left[0] = right[0];
  std::vector<TopoDS_Edge> edges = PolygonEdges(right), more = PolygonEdges(left);
  edges.insert(edges.end(), more.begin(), more.end());
  return StoredWire(edges, Permuted(static_cast<int>(edges.size()), 1));
}
TopoDS_Face SheetOnWire(const TopoDS_Wire& wire) {
  BRepBuilderAPI_MakeFace make(gp_Pln(gp::XOY()), wire);
  return make.IsDone() ? make.Face() : TopoDS_Face();
}

struct TopologyCase {
  const char* name;
  std::function<TopoDS_Shape()> make;
  long faces, edges, vertices;  // -1: not checked
  bool closed;                  // every edge has two co-edges
};

std::ostream& operator<<(std::ostream& os, const TopologyCase& c) { return os << c.name; }

const TopologyCase kCases[] = {
    {"box", [] { return BoxShape(); }, 6, 12, 8, true},
    {"cylinder", [] { return CylinderShape(); }, 3, 2, 0, true},
    {"cone", [] { return ConeShape(); }, 2, 1, 1, true},
    {"sphere", [] { return SphereShape(); }, 1, 0, 0, true},
    {"torus", [] { return TorusShape(); }, 1, 0, 0, true},
    {"plate_with_holes", [] { return PlateWithHolesShape(); }, 8, 16, 8, true},
    {"filleted_block", [] { return FilletedBlockShape(); }, 26, -1, -1, true},
    {"chamfered_block", [] { return ChamferedBlockShape(); }, 7, 15, 10, true},
    {"bspline_sheet", [] { return BSplineSheetShape(); }, 1, 4, 4, false},
    {"rectangle_sheet", [] { return RectangleSheetShape(); }, 1, 4, 4, false},
    {"crank_arm_brep", [] { return DataSolid("occ/CrankArm.brep"); }, -1, -1, -1, true},
    {"screw_step", [] { return DataSolid("step/screw.step"); }, -1, -1, -1, true},
    {"bspline_cone", [] { return BSplineConeShape(); }, 2, 1, 1, true},
    {"revolved_point", [] { return RevolvedProfileShape(true); }, 1, 1, 1, false},
    {"revolved_dome", [] { return RevolvedProfileShape(false); }, 1, 1, 0, false},
    {"cone_in_square", [] { return ConeInSquareShape(); }, -1, -1, -1, true},
    {"half_cone", [] { return HalfConeShape(); }, -1, -1, -1, true},
    {"sphere_cap", [] { return SphereCapShape(); }, 2, 1, 0, true},
    {"half_sphere", [] { return HalfSphereShape(); }, 3, 3, 2, true},
    {"shuffled_square_sheet", [] { return SheetOnWire(ShuffledPolygonWire(4, 3)); }, 1, 4, 4, false},
    {"shuffled_polygon_sheet", [] { return SheetOnWire(ShuffledPolygonWire(21, 5)); }, 1, 21, 21, false},
    {"figure_eight_sheet", [] { return SheetOnWire(FigureEightWire(3)); }, 1, 6, 5, false},
};

class TopologyTest : public ::testing::TestWithParam<TopologyCase> {};

void CoEdgeEnds(ICoEdge* c, double start[3], double end[3]) {
  double v[12] = {};
  ASSERT_EQ(c->IGetCurveParams(v), S_OK);
  for (int k = 0; k < 3; ++k) {
    start[k] = v[k];
    end[k] = v[3 + k];
  }
}

// The vertex where a co-edge starts (or ends), in its own direction.
ComPtr<IVertex> CoEdgeVertex(ICoEdge* c, bool start) {
  ComPtr<IEdge> e;
  c->IGetEdge(e.Put());
  VARIANT_BOOL along = 1;
  c->GetSense(&along);
  ComPtr<IVertex> v;
  if ((along != 0) == start)
    e->IGetStartVertex(v.Put());
  else
    e->IGetEndVertex(v.Put());
  return v;
}

TEST_P(TopologyTest, CountsAndAdjacencyFollowTheHostRules) {
  const TopologyCase& c = GetParam();
  long before = platform::LiveBodyCount();
  {
    ComPtr<IBody2> body = BodyOf(c.make());
    ASSERT_TRUE(body);
    auto faces = Faces(body.Get());
    auto edges = Edges(body.Get());
    auto vertices = Vertices(body.Get());
    EXPECT_EQ(FaceCount(body.Get()), static_cast<long>(faces.size()));
    if (c.faces >= 0) {
      EXPECT_EQ(static_cast<long>(faces.size()), c.faces);
    }
    if (c.edges >= 0) {
      EXPECT_EQ(static_cast<long>(edges.size()), c.edges);
    }
    if (c.vertices >= 0) {
      EXPECT_EQ(static_cast<long>(vertices.size()), c.vertices);
    }

    std::set<IEdge*> reached;
    for (auto& f : faces) {
      ComPtr<IBody2> owner;
      ASSERT_EQ(f->IGetBody(owner.Put()), S_OK);
      EXPECT_EQ(owner.Get(), body.Get());
      auto loops = Loops(f.Get());
      long loopCount = -1;
      f->GetLoopCount(&loopCount);
      EXPECT_EQ(loopCount, static_cast<long>(loops.size()));
      for (std::size_t li = 0; li < loops.size(); ++li) {
        VARIANT_BOOL outer = -5;
        loops[li]->IsOuter(&outer);
        EXPECT_EQ(outer, li == 0 ? 1 : 0) << "the outer loop comes first";
        ComPtr<IFace2> lf;
        loops[li]->IGetFace(lf.Put());
        EXPECT_EQ(lf.Get(), f.Get());
        auto ces = CoEdges(loops[li].Get());
        long n = -1;
        loops[li]->GetEdgeCount(&n);
        EXPECT_EQ(n, static_cast<long>(ces.size()));
        for (std::size_t k = 0; k < ces.size(); ++k) {
          ComPtr<ICoEdge> ce = ces[k];
          ComPtr<ILoop2> back;
          ce->IGetLoop(back.Put());
          EXPECT_EQ(back.Get(), loops[li].Get());
          ComPtr<IEdge> e;
          ASSERT_EQ(ce->IGetEdge(e.Put()), S_OK);
          reached.insert(e.Get());
          // Consecutive co-edges meet end to start: at one vertex, or (closed edges) at one
          // point.
          ComPtr<IVertex> endV = CoEdgeVertex(ce.Get(), false);
          ComPtr<IVertex> nextV = CoEdgeVertex(ces[(k + 1) % ces.size()].Get(), true);
          if (endV || nextV) {
            EXPECT_EQ(endV.Get(), nextV.Get());
          } else {
            double s0[3], e0[3], s1[3], e1[3];
            CoEdgeEnds(ce.Get(), s0, e0);
            CoEdgeEnds(ces[(k + 1) % ces.size()].Get(), s1, e1);
            for (int a = 0; a < 3; ++a) EXPECT_NEAR(e0[a], s1[a], 1e-6);
          }
          ComPtr<ICoEdge> partner;
          ce->IGetPartner(partner.Put());
          if (c.closed) {
            ASSERT_TRUE(partner);
            ComPtr<ICoEdge> back2;
            partner->IGetPartner(back2.Put());
            EXPECT_EQ(back2.Get(), ce.Get());
            ComPtr<IEdge> pe;
            partner->IGetEdge(pe.Put());
            EXPECT_EQ(pe.Get(), e.Get());
            VARIANT_BOOL a = 0, b = 0;
            ce->GetSense(&a);
            partner->GetSense(&b);
            EXPECT_NE(a, b) << "a manifold edge is used once each way";
          }
        }
      }
    }
    EXPECT_EQ(reached.size(), edges.size()) << "every host edge is used by a loop";
    for (auto& e : edges) {
      EXPECT_TRUE(reached.count(e.Get()));
      ComPtr<IFace2> a, b;
      ASSERT_EQ(e->IGetTwoAdjacentFaces2(a.Put(), b.Put()), S_OK);
      EXPECT_TRUE(a);
      EXPECT_EQ(static_cast<bool>(b), c.closed);
      ComPtr<IVertex> v0, v1;
      e->IGetStartVertex(v0.Put());
      e->IGetEndVertex(v1.Put());
      EXPECT_EQ(static_cast<bool>(v0), static_cast<bool>(v1));
      double p[12];
      e->IGetCurveParams(p);
      if (!v0) {
        EXPECT_EQ(p[8], 1.0) << "only a closed edge has no vertices";
      }
    }
    for (auto& v : vertices) {
      long n = 0;
      v->GetEdgeCount(&n);
      ComPtr<IEnumEdges> en;
      ASSERT_EQ(v->EnumEdges(en.Put()), S_OK);
      long fetched = 0;
      std::vector<IEdge*> got(n + 1, nullptr);
      EXPECT_EQ(en->Next(n + 1, got.data(), &fetched), S_FALSE);
      EXPECT_EQ(fetched, n);
      for (long i = 0; i < fetched; ++i) {
        ComPtr<IEdge> e = ComPtr<IEdge>::Attach(got[i]);
        ComPtr<IVertex> s, t;
        e->IGetStartVertex(s.Put());
        e->IGetEndVertex(t.Put());
        EXPECT_TRUE(s.Get() == v.Get() || t.Get() == v.Get());
      }
    }
  }
  EXPECT_EQ(platform::LiveBodyCount(), before) << "every reference released frees the body";
}

INSTANTIATE_TEST_SUITE_P(Shapes, TopologyTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TopologyIdentity, AskingTwiceGivesTheSamePointerAndOrderIsStable) {
  TopoDS_Shape shape = PlateWithHolesShape();
  ComPtr<IBody2> a = BodyOf(shape);
  ComPtr<IBody2> b = BodyOf(shape);
  ComPtr<IFace2> f1, f2;
  a->IGetFirstFace(f1.Put());
  a->IGetFirstFace(f2.Put());
  EXPECT_EQ(f1.Get(), f2.Get());
  ComPtr<IFace> asFace = f1.As<IFace>();
  EXPECT_EQ(static_cast<IFace*>(f1.Get()), asFace.Get()) << "IFace and IFace2 are one pointer";
  auto e1 = Edges(a.Get());
  auto e2 = Edges(a.Get());
  ASSERT_EQ(e1.size(), e2.size());
  for (std::size_t i = 0; i < e1.size(); ++i) EXPECT_EQ(e1[i].Get(), e2[i].Get());
  // The enumerator walks the faces in the first/next order.
  ComPtr<IEnumFaces2> en;
  ASSERT_EQ(a->EnumFaces(en.Put()), S_OK);
  auto fa = Faces(a.Get());
  std::vector<IFace2*> got(fa.size());
  long fetched = 0;
  EXPECT_EQ(en->Next(static_cast<long>(got.size()), got.data(), &fetched), S_OK);
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i], fa[i].Get());
    got[i]->Release();
  }
  // Two bodies read from the same text list their faces in the same order.
  auto fb = Faces(b.Get());
  ASSERT_EQ(fa.size(), fb.size());
  for (std::size_t i = 0; i < fa.size(); ++i) {
    double x = 0, y = 0;
    fa[i]->GetArea(&x);
    fb[i]->GetArea(&y);
    EXPECT_DOUBLE_EQ(x, y);
  }
}

TEST(TopologyRules, FullCylinderFaceHasTwoCircularLoopsAndNoSeam) {
  ComPtr<IBody2> body = BodyOf(CylinderShape(1, 2));
  ComPtr<IFace2> side = FirstFaceOfKind(body.Get(), &ISurface::IsCylinder);
  ASSERT_TRUE(side);
  auto loops = Loops(side.Get());
  ASSERT_EQ(loops.size(), 2u);
  long edgeCount = 0;
  side->GetEdgeCount(&edgeCount);
  EXPECT_EQ(edgeCount, 2);
  for (auto& l : loops) {
    auto ces = CoEdges(l.Get());
    ASSERT_EQ(ces.size(), 1u);
    ComPtr<ICoEdge> next;
    ces[0]->IGetNext(next.Put());
    EXPECT_EQ(next.Get(), ces[0].Get()) << "a one-co-edge loop is its own next";
    ComPtr<IEdge> e;
    ces[0]->IGetEdge(e.Put());
    ComPtr<ICurve> curve;
    ASSERT_EQ(e->IGetCurve(curve.Put()), S_OK);
    long id = 0;
    curve->Identity(&id);
    EXPECT_EQ(id, HOST_CURVE_CIRCLE);
    ComPtr<IVertex> v;
    EXPECT_EQ(e->IGetStartVertex(v.Put()), S_OK);
    EXPECT_FALSE(v);
  }
}

TEST(TopologyRules, SphereAndTorusFacesHaveNoLoops) {
  for (const TopoDS_Shape& shape : {SphereShape(), TorusShape()}) {
    ComPtr<IBody2> body = BodyOf(shape);
    auto faces = Faces(body.Get());
    ASSERT_EQ(faces.size(), 1u);
    ComPtr<ILoop2> loop;
    EXPECT_EQ(faces[0]->IGetFirstLoop(loop.Put()), S_OK);
    EXPECT_FALSE(loop);
    long n = -1;
    faces[0]->GetEdgeCount(&n);
    EXPECT_EQ(n, 0);
    IEdge* none = nullptr;
    EXPECT_EQ(faces[0]->GetEdges(0, &none), S_OK);
  }
}

TEST(TopologyRules, ConeApexIsADegenerateLoopOfOneVertex) {
  ComPtr<IBody2> body = BodyOf(ConeShape(1, 2));
  ComPtr<IFace2> side = FirstFaceOfKind(body.Get(), &ISurface::IsCone);
  ASSERT_TRUE(side);
  auto loops = Loops(side.Get());
  ASSERT_EQ(loops.size(), 2u);
  EXPECT_EQ(CoEdges(loops[0].Get()).size(), 1u);
  long edges = -1, verts = -1;
  loops[1]->GetEdgeCount(&edges);
  loops[1]->GetVertexCount(&verts);
  EXPECT_EQ(edges, 0);
  EXPECT_EQ(verts, 1);
  ComPtr<ICoEdge> none;
  EXPECT_EQ(loops[1]->IGetFirstCoEdge(none.Put()), S_OK);
  EXPECT_FALSE(none);
  IVertex* apex = nullptr;
  ASSERT_EQ(loops[1]->IGetVertices(1, &apex), S_OK);
  ComPtr<IVertex> hold = ComPtr<IVertex>::Attach(apex);
  double p[3];
  apex->IGetPoint(p);
  EXPECT_NEAR(p[0], 0, 1e-12);
  EXPECT_NEAR(p[1], 0, 1e-12);
  EXPECT_NEAR(p[2], 2, 1e-12);
  auto all = Vertices(body.Get());
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].Get(), apex);
}

// The B-spline cone written to a STEP file and imported as the host imports model files.
ComPtr<IBody2> ImportedBSplineCone() {
  const char* tmp = std::getenv("HALVORY_TEST_TMP");
  std::filesystem::path dir = tmp ? tmp : std::filesystem::temp_directory_path();
  std::filesystem::create_directories(dir);
  const std::filesystem::path file =
      dir / ("hostgeom_bspline_cone_" + std::to_string(getpid()) + ".step");
  platform::PrepareTranslators();
  STEPControl_Writer writer;
  Interface_Static::SetIVal("write.step.verbose", 0);
  // The shape is in metres, the host's unit, and is written so: the import reads the file's unit.
  Interface_Static::SetCVal("write.step.unit", "M");
  writer.Model()->SetLocalLengthUnit(1000.0);
  writer.Model()->SetWriteLengthUnit(1000.0);
  EXPECT_EQ(writer.Transfer(BSplineConeShape(), STEPControl_AsIs), IFSelect_RetDone);
  EXPECT_EQ(writer.Write(file.string().c_str()), IFSelect_RetDone);
  std::vector<ComPtr<IBody2>> bodies;
  std::string error;
  EXPECT_EQ(platform::ImportBodies(file, &bodies, &error), S_OK) << error;
  std::filesystem::remove(file);
  return bodies.size() == 1 ? bodies[0] : nullptr;
}

// The first face that is not planar.
ComPtr<IFace2> CurvedFace(IBody2* body) {
  for (auto& f : Faces(body)) {
    VARIANT_BOOL plane = 0;
    SurfaceOf(f.Get())->IsPlane(&plane);
    if (!plane) return f;
  }
  return nullptr;
}

bool HasVertexAt(IBody2* body, const double at[3]) {
  for (auto& v : Vertices(body)) {
    double p[3];
    v->IGetPoint(p);
    if (std::hypot(p[0] - at[0], p[1] - at[1], p[2] - at[2]) < 1e-6) return true;
  }
  return false;
}

TEST(TopologyRules, EveryApexThatNoEdgeReachesIsALoopAndPolesVanish) {
  struct Case {
    const char* what;
    std::function<ComPtr<IBody2>()> make;
    std::size_t loops;          // of the curved face
    bool apexLoop;              // its last loop is the apex's
    double point[3];            // the apex or pole
    bool vertexThere;           // the body has a vertex at that point
  };
  const Case cases[] = {
      {"analytic cone", [] { return BodyOf(ConeShape(1, 2)); }, 2, true, {0, 0, 2}, true},
      {"B-spline cone imported from STEP", ImportedBSplineCone, 2, true, {0, 0, 2}, true},
      {"revolved B-spline profile leaving the axis at an angle",
       [] { return BodyOf(RevolvedProfileShape(true)); }, 2, true, {0, 0, 1}, true},
      {"revolved B-spline profile leaving the axis square: a pole",
       [] { return BodyOf(RevolvedProfileShape(false)); }, 1, false, {0, 0, 1}, false},
      {"cone whose boundary crosses its seam", [] { return BodyOf(ConeInSquareShape()); }, 2,
       true, {0, 0, 4}, true},
      {"apex on an edge chain", [] { return BodyOf(HalfConeShape()); }, 1, false, {0, 0, 2},
       true},
      {"sphere cap through a pole", [] { return BodyOf(SphereCapShape()); }, 1, false,
       {0, 0, 1}, false},
      {"half sphere with a pole on its boundary", [] { return BodyOf(HalfSphereShape()); }, 1,
       false, {0, 0, 1}, true},
  };
  for (const Case& c : cases) {
    ComPtr<IBody2> body = c.make();
    ASSERT_TRUE(body) << c.what;
    ComPtr<IFace2> face = CurvedFace(body.Get());
    ASSERT_TRUE(face) << c.what;
    auto loops = Loops(face.Get());
    ASSERT_EQ(loops.size(), c.loops) << c.what;
    int pointLoops = 0;
    for (auto& l : loops) {
      long edges = -1;
      l->GetEdgeCount(&edges);
      if (edges == 0) ++pointLoops;
    }
    EXPECT_EQ(pointLoops, c.apexLoop ? 1 : 0) << c.what;
    EXPECT_EQ(HasVertexAt(body.Get(), c.point), c.vertexThere) << c.what;
    if (!c.apexLoop) continue;
    ILoop2* apexLoop = loops.back().Get();
    VARIANT_BOOL outer = -1;
    apexLoop->IsOuter(&outer);
    EXPECT_EQ(outer, 0) << c.what;
    long count = 0;
    apexLoop->GetVertexCount(&count);
    ASSERT_EQ(count, 1) << c.what;
    IVertex* apex = nullptr;
    ASSERT_EQ(apexLoop->IGetVertices(1, &apex), S_OK) << c.what;
    ComPtr<IVertex> hold = ComPtr<IVertex>::Attach(apex);
    double p[3];
    apex->IGetPoint(p);
    EXPECT_LT(std::hypot(p[0] - c.point[0], p[1] - c.point[1], p[2] - c.point[2]), 1e-6)
        << c.what;
  }
}

TEST(TopologyRules, FaceSenseAndOuterLoopFollowTheOutwardNormal) {
  ComPtr<IBody2> body = BodyOf(BoxShape(1, 2, 3));
  const double centre[3] = {0.5, 1, 1.5};
  int reversedFaces = 0;
  for (auto& f : Faces(body.Get())) {
    ComPtr<ISurface> s = SurfaceOf(f.Get());
    double pl[6];
    ASSERT_EQ(s->get_IPlaneParams(pl), S_OK);
    VARIANT_BOOL opposite = -5;
    ASSERT_EQ(f->FaceInSurfaceSense(&opposite), S_OK);
    reversedFaces += opposite;
    double sign = opposite == 0 ? 1.0 : -1.0;
    double n[3] = {sign * pl[0], sign * pl[1], sign * pl[2]};
    double out = 0;
    for (int k = 0; k < 3; ++k) out += n[k] * (pl[3 + k] - centre[k]);
    EXPECT_GT(out, 0) << "the face normal points out of the box";
    // The outer loop runs counter-clockwise about the outward normal.
    auto loops = Loops(f.Get());
    ASSERT_EQ(loops.size(), 1u);
    double area[3] = {0, 0, 0};
    for (auto& ce : CoEdges(loops[0].Get())) {
      double a[3], b[3];
      CoEdgeEnds(ce.Get(), a, b);
      area[0] += a[1] * b[2] - a[2] * b[1];
      area[1] += a[2] * b[0] - a[0] * b[2];
      area[2] += a[0] * b[1] - a[1] * b[0];
    }
    EXPECT_GT(area[0] * n[0] + area[1] * n[1] + area[2] * n[2], 0);
  }
  EXPECT_GT(reversedFaces, 0) << "the box has faces against their surface";
}

TEST(TopologyRules, PlateHoleLoopsComeAfterTheOuterLoop) {
  ComPtr<IBody2> body = BodyOf(PlateWithHolesShape());
  int holed = 0;
  for (auto& f : Faces(body.Get())) {
    auto loops = Loops(f.Get());
    if (loops.size() != 3) continue;
    ++holed;
    EXPECT_EQ(CoEdges(loops[0].Get()).size(), 4u);
    EXPECT_EQ(CoEdges(loops[1].Get()).size(), 1u);
    EXPECT_EQ(CoEdges(loops[2].Get()).size(), 1u);
  }
  EXPECT_EQ(holed, 2) << "top and bottom faces";
}

// A slab of 6 x 8 round holes (its faces hold more loops than the modeller's checks take whole):
// each hole a loop of the top and bottom faces after the outer loop, in the face's order of
// wires; the face's edges in the order of their loops' co-edges; each hole's wall two loops
// and no seam.
TEST(TopologyRules, AFaceOfManyHolesHasALoopAndAnEdgeForEachHole) {
  constexpr int kRows = 6, kCols = 8;
  BRepBuilderAPI_MakePolygon outline(gp_Pnt(0, 0, 0), gp_Pnt(10.0 * kCols, 0, 0),
                                     gp_Pnt(10.0 * kCols, 10.0 * kRows, 0), gp_Pnt(0, 10.0 * kRows, 0), true);
  BRepBuilderAPI_MakeFace make(gp_Pln(gp::XOY()), outline.Wire());
  for (int i = 0; i < kRows * kCols; ++i) {
    const gp_Circ c(gp_Ax2(gp_Pnt(10.0 * (i % kCols) + 5, 10.0 * (i / kCols) + 5, 0), -gp::DZ()), 2.0);
    make.Add(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(c).Edge()).Wire());
  }
  const TopoDS_Shape slab = BRepPrimAPI_MakePrism(make.Face(), gp_Vec(0, 0, 3)).Shape();
  ComPtr<IBody2> body = BodyOf(slab);
  int holed = 0, walls = 0;
  for (auto& f : Faces(body.Get())) {
    auto loops = Loops(f.Get());
    long edgeCount = 0;
    ASSERT_EQ(f->GetEdgeCount(&edgeCount), S_OK);
    if (loops.size() == 1 + kRows * kCols) {
      ++holed;
      ASSERT_EQ(edgeCount, 4 + kRows * kCols);
      std::vector<IEdge*> listed(static_cast<size_t>(edgeCount), nullptr);
      ASSERT_EQ(f->GetEdges(edgeCount, listed.data()), S_OK);
      std::vector<IEdge*> byLoops;
      std::set<double> starts;  // of the holes' edges
      for (size_t k = 0; k < loops.size(); ++k) {
        VARIANT_BOOL outer = 0;
        loops[k]->IsOuter(&outer);
        EXPECT_EQ(outer != 0, k == 0);
        auto ces = CoEdges(loops[k].Get());
        ASSERT_EQ(ces.size(), k == 0 ? 4u : 1u);
        for (auto& ce : ces) {
          ComPtr<IEdge> e;
          ASSERT_EQ(ce->IGetEdge(e.Put()), S_OK);
          byLoops.push_back(e.Get());
        }
        if (k > 0) {
          ComPtr<IEdge> e;
          ces[0]->IGetEdge(e.Put());
          double p[12] = {};
          ASSERT_EQ(e->IGetCurveParams(p), S_OK);
          starts.insert(1000 * std::round(p[0]) + std::round(p[1]));
        }
      }
      EXPECT_EQ(listed, byLoops) << "the face's edges in the order of its loops";
      EXPECT_EQ(starts.size(), size_t(kRows * kCols)) << "every hole once";
      for (IEdge* e : listed) e->Release();
    } else if (loops.size() == 2) {
      ++walls;
      EXPECT_EQ(edgeCount, 2) << "a hole's wall has no seam edge";
    }
  }
  EXPECT_EQ(holed, 2) << "top and bottom faces";
  EXPECT_EQ(walls, kRows * kCols);
  long edges = 0;
  ASSERT_EQ(ComPtr<IBody2Ex>(body.As<IBody2Ex>())->GetEdgeCount(&edges), S_OK);
  EXPECT_EQ(edges, 12 + 2 * kRows * kCols);
}

// The edges of each wire of a face, as the face uses it, in the modeller's wire explorer's order.
std::vector<std::vector<TopoDS_Edge>> ExplorerOrders(const TopoDS_Face& face) {
  std::vector<std::vector<TopoDS_Edge>> orders;
  for (TopoDS_Iterator it(face); it.More(); it.Next()) {
    orders.emplace_back();
    for (BRepTools_WireExplorer wex(TopoDS::Wire(it.Value()), face); wex.More(); wex.Next())
      orders.back().push_back(wex.Current());
  }
  return orders;
}

// The host takes a wire's order round without the explorer only where the explorer has no
// choice to make, and then it is the explorer's order: on every wire of real models, and on
// wires stored out of their order round (the explorer then starts at the first stored edge).
TEST(TopologyRules, WiresAreWalkedInTheWireExplorersOrder) {
  struct WireCase {
    const char* name;
    std::function<TopoDS_Wire()> make;
    bool walked;  // without the explorer
  };
  const WireCase kWires[] = {
      {"square in order", [] { return ShuffledPolygonWire(4, 1); }, true},
      {"square stored backwards", [] { return ShuffledPolygonWire(4, 3); }, true},
      {"pentagon shuffled", [] { return ShuffledPolygonWire(5, 2); }, true},
      {"long polygon shuffled", [] { return ShuffledPolygonWire(21, 5); }, true},
      {"figure eight", [] { return FigureEightWire(3); }, false},
      {"long figure eight", [] { return FigureEightWire(9); }, false},
      {"two triangles apart",
       [] {
         std::vector<TopoDS_Edge> edges = PolygonEdges(Corners(3, 0, 0, 1)), more = PolygonEdges(Corners(3, 5, 0, 1));
         edges.insert(edges.end(), more.begin(), more.end());
         return StoredWire(edges, Permuted(6, 1));
       },
       false},
      {"open chain", [] { return StoredWire(PolygonEdges(Corners(4, 0, 0, 1)), {0, 1, 2}); }, false},
  };
  for (const WireCase& c : kWires) {
    SCOPED_TRACE(c.name);
    const TopoDS_Wire wire = c.make();
    std::vector<TopoDS_Edge> walked;
    ASSERT_EQ(platform::geometry::ExplorerOrderWithoutChoice(wire, walked), c.walked);
    if (!c.walked) continue;
    const TopoDS_Face face = SheetOnWire(wire);
    ASSERT_FALSE(face.IsNull());
    // The wire as the face uses it: the face may hold it reversed.
    const TopoDS_Wire used = TopoDS::Wire(TopoDS_Iterator(face).Value());
    ASSERT_TRUE(platform::geometry::ExplorerOrderWithoutChoice(used, walked));
    const auto orders = ExplorerOrders(face);
    ASSERT_EQ(orders.size(), 1u);
    ASSERT_EQ(walked.size(), orders[0].size());
    for (size_t k = 0; k < walked.size(); ++k) EXPECT_TRUE(walked[k].IsEqual(orders[0][k])) << "edge " << k;
  }

  for (const char* model : {"occ/CrankArm.brep", "occ/Motor-c.brep"}) {
    SCOPED_TRACE(model);
    const TopoDS_Shape shape = ReadBrep(DataFile(model));
    ASSERT_FALSE(shape.IsNull());
    int walkedWires = 0, explored = 0;
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next()) {
      const TopoDS_Face& face = TopoDS::Face(f.Current());
      const auto orders = ExplorerOrders(face);
      size_t w = 0;
      for (TopoDS_Iterator it(face); it.More(); it.Next(), ++w) {
        std::vector<TopoDS_Edge> walked;
        if (!platform::geometry::ExplorerOrderWithoutChoice(TopoDS::Wire(it.Value()), walked)) {
          ++explored;
          continue;
        }
        ++walkedWires;
        ASSERT_EQ(walked.size(), orders[w].size());
        for (size_t k = 0; k < walked.size(); ++k) ASSERT_TRUE(walked[k].IsEqual(orders[w][k]));
      }
    }
    // Most wires are walked; those where a vertex starts two edges (seams) are explored.
    EXPECT_GT(walkedWires, 2 * explored);
    EXPECT_GT(explored, 0);
  }
}

// Each loop of the host runs in the explorer's order from its first co-edge, whether the host
// walked the wire or the explorer ordered it (a corner that starts two edges).
TEST(TopologyRules, LoopsOfWiresStoredOutOfOrderRunAsTheExplorerRunsThem) {
  const std::pair<const char*, TopoDS_Wire> kSheets[] = {
      {"square stored backwards", ShuffledPolygonWire(4, 3)},
      {"long polygon shuffled", ShuffledPolygonWire(21, 5)},
      {"figure eight", FigureEightWire(3)},
      {"long figure eight", FigureEightWire(9)},
  };
  for (const auto& [name, wire] : kSheets) {
    SCOPED_TRACE(name);
    const TopoDS_Face face = SheetOnWire(wire);
    ASSERT_FALSE(face.IsNull());
    const auto orders = ExplorerOrders(face);
    ASSERT_EQ(orders.size(), 1u);
    ComPtr<IBody2> body = BodyOf(face);
    ASSERT_TRUE(body);
    auto faces = Faces(body.Get());
    ASSERT_EQ(faces.size(), 1u);
    auto loops = Loops(faces[0].Get());
    ASSERT_EQ(loops.size(), 1u);
    auto ces = CoEdges(loops[0].Get());
    ASSERT_EQ(ces.size(), orders[0].size());
    for (size_t k = 0; k < ces.size(); ++k) {
      double start[3], end[3];
      CoEdgeEnds(ces[k].Get(), start, end);
      const gp_Pnt expected = BRep_Tool::Pnt(TopExp::FirstVertex(orders[0][k], true));
      EXPECT_NEAR(start[0], expected.X(), 1e-9) << "co-edge " << k;
      EXPECT_NEAR(start[1], expected.Y(), 1e-9) << "co-edge " << k;
    }
  }
}

// Edges outside every face (a loose edge, a loose wire) are edges of the body beside those of
// its faces; a face's own edges are not counted twice, nor its seams and degenerated edges.
TEST(TopologyRules, LooseEdgesBesideFacesAreEdgesOfTheBody) {
  BRep_Builder builder;
  TopoDS_Compound mixed;
  builder.MakeCompound(mixed);
  builder.Add(mixed, BoxShape());
  builder.Add(mixed, ConeShape());
  builder.Add(mixed, BRepBuilderAPI_MakeEdge(gp_Pnt(-4, 0, 0), gp_Pnt(-3, 9, 1)).Edge());
  builder.Add(mixed, StoredWire(PolygonEdges(Corners(3, 9, 9, 1)), {0, 1, 2}));
  ComPtr<IBody2> body = BodyOf(mixed);
  ASSERT_TRUE(body);
  EXPECT_EQ(Faces(body.Get()).size(), 8u);
  EXPECT_EQ(Edges(body.Get()).size(), 12u + 1u + 1u + 3u) << "box, cone base, loose edge, loose triangle";
  EXPECT_EQ(Vertices(body.Get()).size(), 8u + 1u + 2u + 3u) << "box, cone apex, loose edge, triangle";
}

// The one walk that maps a body's faces, edges and vertices gives each map as the modeller's
// mapping of that kind: the same shapes, each as first met (its place and sense), in the same
// order; on real models and where shapes come again, at the same place or moved or reversed,
// alone before the solid that holds them or after it, and on shapes that are a face, an edge or
// a vertex.
TEST(TopologyRules, OneWalkMapsFacesEdgesAndVerticesAsTheModellerMapsThem) {
  BRep_Builder builder;
  const TopoDS_Shape box = BoxShape();
  const TopoDS_Shape face = TopExp_Explorer(box, TopAbs_FACE).Current();
  const TopoDS_Shape edge = TopExp_Explorer(box, TopAbs_EDGE).Current();
  gp_Trsf shift;
  shift.SetTranslation(gp_Vec(5, 0, 0));
  auto compound = [&](std::initializer_list<TopoDS_Shape> shapes) {
    TopoDS_Compound c;
    builder.MakeCompound(c);
    for (const TopoDS_Shape& s : shapes) builder.Add(c, s);
    return TopoDS_Shape(c);
  };
  const std::pair<const char*, TopoDS_Shape> kShapes[] = {
      {"box again, moved and reversed", compound({box, box, box.Moved(TopLoc_Location(shift)), box.Reversed()})},
      {"a face alone before its solid", compound({face.Reversed(), box, face.Moved(TopLoc_Location(shift))})},
      {"an edge alone after its solid", compound({box, edge.Reversed(), compound({edge, face})})},
      {"loose edges and wire", [&] {
         return compound({ConeShape(), BRepBuilderAPI_MakeEdge(gp_Pnt(-4, 0, 0), gp_Pnt(-3, 9, 1)).Edge(),
                          StoredWire(PolygonEdges(Corners(3, 9, 9, 1)), {0, 1, 2})});
       }()},
      {"a face", face},
      {"an edge", edge},
      {"a vertex", TopExp_Explorer(box, TopAbs_VERTEX).Current()},
      {"an empty compound", compound({})},
      {"CrankArm", ReadBrep(DataFile("occ/CrankArm.brep"))},
      {"Motor-c", ReadBrep(DataFile("occ/Motor-c.brep"))},
  };
  for (const auto& [name, shape] : kShapes) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(shape.IsNull());
    TopTools_IndexedMapOfShape maps[3];
    platform::geometry::MapFacesEdgesVertices(shape, maps[0], maps[1], maps[2]);
    const TopAbs_ShapeEnum kinds[] = {TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX};
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(k);
      TopTools_IndexedMapOfShape expected;
      TopExp::MapShapes(shape, kinds[k], expected);
      ASSERT_EQ(maps[k].Extent(), expected.Extent());
      for (int i = 1; i <= expected.Extent(); ++i) ASSERT_TRUE(maps[k](i).IsEqual(expected(i))) << "shape " << i;
    }
  }
}

TEST(TopologyRules, EnumeratorsHandOutOneReferencePerItem) {
  ComPtr<IBody2> body = BodyOf(BoxShape());
  ComPtr<IFace2> f;
  body->IGetFirstFace(f.Put());
  ComPtr<IEnumEdges> en;
  ASSERT_EQ(f->EnumEdges(en.Put()), S_OK);
  IEdge* e = nullptr;
  EXPECT_EQ(en->Next(1, &e, nullptr), S_OK) << "a null fetched count is allowed";
  ASSERT_TRUE(e);
  ULONG refs = e->AddRef();
  e->Release();
  e->Release();
  EXPECT_EQ(e->AddRef(), refs - 1);  // the body's shared count drops by the one released
  e->Release();
  ComPtr<IEnumEdges> clone;
  ASSERT_EQ(en->Clone(clone.Put()), S_OK);
  EXPECT_EQ(clone->Skip(100), S_FALSE);
  IEdge* none = nullptr;
  long fetched = 7;
  EXPECT_EQ(clone->Next(1, &none, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0);
  EXPECT_EQ(clone->Reset(), S_OK);
}

}  // namespace
}  // namespace halvory::test
