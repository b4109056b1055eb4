// The mirror transform: a coordinate system inserted on the reference face, with its origin at
// the corner the first two edges share, X along the first edge and Y along the adjacent one.
#include <BRepPrimAPI_MakeBox.hxx>

#include <array>
#include <cmath>

#include "platform/host/IBody2.h"
#include "platform/host/IEdge.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ISurface.h"
#include "platform/host/IVertex.h"
#include "tools/symmetry/MirelleExport.h"
#include "tools/symmetry/qmmrlApp.h"
#include "tools/symmetry/qmmrlDoc.h"
#include "tools/symmetry/tests/SymmetryFixture.h"

namespace halvory::test {

using com::ComPtr;
using Point = std::array<double, 3>;

namespace {

Point PointOf(IVertex* v) {
  Point p{};
  v->IGetPoint(p.data());
  return p;
}

// The point in the frame of a transform (rotation rows are the axes, then the origin).
Point Local(const double t[16], const Point& p) {
  Point d{p[0] - t[9], p[1] - t[10], p[2] - t[11]};
  Point out{};
  for (int r = 0; r < 3; ++r) out[r] = d[0] * t[3 * r] + d[1] * t[3 * r + 1] + d[2] * t[3 * r + 2];
  return out;
}

std::vector<ComPtr<IFace2>> PlanarFaces(IBody2* body) {
  std::vector<ComPtr<IFace2>> out;
  ComPtr<IFace2> face;
  body->IGetFirstFace(face.Put());
  while (face) {
    ComPtr<ISurface> surface;
    face->IGetSurface(surface.Put());
    VARIANT_BOOL plane = 0;
    if (surface) surface->IsPlane(&plane);
    if (plane) out.push_back(face);
    ComPtr<IFace2> next;
    face->IGetNextFace(next.Put());
    face = next;
  }
  return out;
}

// What the frame of the face must be: origin at the end of edge 0, X towards that edge's
// start, Y towards the far end of the first of edges 1 to 3 that meets it there.
struct FaceFrame {
  Point corner, alongFirst, alongAdjacent;
  double firstLength = 0, adjacentLength = 0;
  std::vector<Point> vertices;
};

double Distance(const Point& a, const Point& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

FaceFrame ExpectedFrame(IFace2* face) {
  FaceFrame f;
  long count = 0;
  face->GetEdgeCount(&count);
  std::vector<IEdge*> edges(size_t(count), nullptr);
  face->GetEdges(count, edges.data());
  ComPtr<IVertex> corner, start;
  edges[0]->IGetEndVertex(corner.Put());
  edges[0]->IGetStartVertex(start.Put());
  f.corner = PointOf(corner.Get());
  f.alongFirst = PointOf(start.Get());
  f.firstLength = Distance(f.corner, f.alongFirst);
  for (size_t i = 1; i < edges.size() && i < 4; ++i) {
    ComPtr<IVertex> a, b;
    edges[i]->IGetStartVertex(a.Put());
    edges[i]->IGetEndVertex(b.Put());
    if (a.Get() == corner.Get() || b.Get() == corner.Get()) {
      f.alongAdjacent = PointOf(a.Get() == corner.Get() ? b.Get() : a.Get());
      f.adjacentLength = Distance(f.corner, f.alongAdjacent);
      break;
    }
  }
  for (IEdge* e : edges) {
    ComPtr<IVertex> a;
    e->IGetStartVertex(a.Put());
    f.vertices.push_back(PointOf(a.Get()));
    e->Release();
  }
  return f;
}

void ExpectFrame(const double t[16], const FaceFrame& f) {
  const double tolerance = 1e-9;
  const Point origin = Local(t, f.corner);
  for (double c : origin) EXPECT_NEAR(c, 0.0, tolerance);
  const Point x = Local(t, f.alongFirst);
  EXPECT_NEAR(x[0], f.firstLength, tolerance);
  EXPECT_NEAR(x[1], 0.0, tolerance);
  EXPECT_NEAR(x[2], 0.0, tolerance);
  const Point y = Local(t, f.alongAdjacent);
  EXPECT_NEAR(y[0], 0.0, tolerance);
  EXPECT_NEAR(y[1], f.adjacentLength, tolerance);
  EXPECT_NEAR(y[2], 0.0, tolerance);
  // The whole face lies in the mirror plane z = 0 of the frame.
  for (const Point& v : f.vertices) EXPECT_NEAR(Local(t, v)[2], 0.0, tolerance);
}

}  // namespace

TEST_F(SymmetryTest, TheMirrorTransformSitsOnTheReferenceFaceAndTheNewestSystemIsUsed) {
  host::HostDocument* doc = Open(WritePart("box.crvprt", 1, 0));
  ASSERT_EQ(StartTool(), 0);
  MirelleCommand();
  qmmrlDoc* tool = ActiveToolDoc();
  ASSERT_NE(tool, nullptr);
  double t[16];
  EXPECT_FALSE(tool->GetMirrorTransform(t));
  tool->BuildMirrorTransform();  // no reference face: nothing
  EXPECT_FALSE(tool->GetMirrorTransform(t));

  std::vector<ComPtr<IFace2>> faces = PlanarFaces(doc->Bodies()[0].Get());
  ASSERT_EQ(faces.size(), 6u);
  // Faces of different orientation, one after the other: each build inserts a system of its
  // own and the transform follows the newest, though older "CoordSys" features stand in the model.
  for (size_t i : {0u, 3u, 4u}) {
    SCOPED_TRACE(i);
    IFace2* face = faces[i].Get();
    face->AddRef();
    tool->SetReferenceFace(face);
    tool->BuildMirrorTransform();
    ASSERT_TRUE(tool->GetMirrorTransform(t));
    ExpectFrame(t, ExpectedFrame(face));
  }
  int systems = 0;
  ComPtr<IFeature> f;
  doc->FirstFeature(f.Put());
  while (f) {
    BSTR type = nullptr;
    f->GetTypeName2(&type);
    if (TakeText(type) == "CoordSys") ++systems;
    ComPtr<IFeature> next;
    f->GetNextFeature(next.Put());
    f = next;
  }
  EXPECT_EQ(systems, 3);
}

}  // namespace halvory::test
