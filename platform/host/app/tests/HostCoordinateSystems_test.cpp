// Coordinate systems inserted from a marked selection of a vertex and two edges, and their
// transforms by name.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/host/IBody2.h"
#include "platform/host/IEdge.h"
#include "platform/host/IEntity.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IMathUtility.h"
#include "platform/host/ISelectionMgr.h"
#include "platform/host/IVertex.h"
#include "platform/host/app/tests/HostFixture.h"

namespace halvory::test {

using com::ComPtr;
using namespace halvory::host;

namespace {

// The point starts as zeros, so a request that writes nothing gives the origin instead of stray
// memory.
std::array<double, 3> PointOf(IVertex* v) {
  std::array<double, 3> p{};
  v->IGetPoint(p.data());
  return p;
}

}  // namespace

TEST_F(HostTest, ACoordinateSystemFromAMarkedVertexAndTwoEdges) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  ComPtr<IBody2Ex> body;
  doc->Bodies().at(0)->QueryInterface(IID_OF(IBody2Ex), reinterpret_cast<void**>(body.Put()));
  long edgeCount = 0;
  body->GetEdgeCount(&edgeCount);
  // IGetEdges fills an array of raw pointers, each with a reference for the caller. The loop at
  // the end of the test gives them back, so the edges stay valid for the selections in between.
  std::vector<IEdge*> edges(size_t(edgeCount), nullptr);
  body->IGetEdges(edgeCount, edges.data());
  // The end vertex of the first edge that has one, and another edge that meets it there.
  ComPtr<IVertex> corner;
  IEdge* first = nullptr;
  IEdge* second = nullptr;
  for (IEdge* e : edges) {
    ComPtr<IVertex> end;
    // An edge without an end vertex, such as a closed one, cannot give the corner and is passed
    // over.
    if (e->IGetEndVertex(end.Put()) != S_OK || !end) continue;
    for (IEdge* other : edges) {
      if (other == e) continue;
      ComPtr<IVertex> a, b;
      other->IGetStartVertex(a.Put());
      other->IGetEndVertex(b.Put());
      // Vertices are compared as objects, not by their coordinates. This relies on the body
      // handing out the same object for a vertex whichever edge it is asked from.
      if (a.Get() == end.Get() || b.Get() == end.Get()) {
        first = e;
        second = other;
        corner = end;
        break;
      }
    }
    if (first) break;
  }
  ComPtr<IModelDoc2> doc2;
  doc->QueryInterface(IID_OF(IModelDoc2), reinterpret_cast<void**>(doc2.Put()));
  VARIANT_BOOL done = VARIANT_TRUE;
  // Nothing selected: nothing made.
  EXPECT_EQ(doc2->InsertCoordinateSystem(0, VARIANT_TRUE, 0, &done), S_OK);
  EXPECT_EQ(done, VARIANT_FALSE);
  ASSERT_NE(first, nullptr);
  // The first selection replaces what was there and the next two add to it. The marks 2, 4 and 1
  // tell the roles apart; the order of selection is a separate matter.
  ASSERT_TRUE(Select(first, false, 2));
  ASSERT_TRUE(Select(second, true, 4));
  ASSERT_TRUE(Select(corner.Get(), true, 1));
  ComPtr<ISelectionMgr> manager;
  doc2->GetSelectionManager(manager.Put());
  long marked = 0;
  manager->GetSelectedObjectCount2(4, &marked);
  EXPECT_EQ(marked, 1);
  long type = 0;
  // Mark -1 asks without regard to marks, and positions count from 1. The vertex was selected
  // last, so it is the third object although its mark is 1.
  manager->GetSelectedObjectType3(3, -1, &type);
  EXPECT_EQ(type, kSelVertex);

  ASSERT_EQ(doc2->InsertCoordinateSystem(0, VARIANT_TRUE, 0, &done), S_OK);
  EXPECT_EQ(done, VARIANT_TRUE);
  ComPtr<IFeature> newest;
  doc->FeatureByPositionReverse(0, newest.Put());
  BSTR typeName = nullptr, name = nullptr;
  newest->GetTypeName2(&typeName);
  newest->GetName(&name);
  EXPECT_EQ(Take(typeName), "CoordSys");
  const std::string systemName = Take(name);
  EXPECT_EQ(systemName, "Coordinate System1");

  double t[16];
  std::fill(t, t + 16, -1.0);
  ASSERT_EQ(doc2->GetCoordinateSystemTransformByName(Bstr(systemName), t), S_OK);
  const auto origin = PointOf(corner.Get());
  // The transform holds three rows of three values in t[0] to t[8] and the origin in t[9] to
  // t[11], which must be the marked vertex.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(t[9 + i], origin[i], 1e-12);
  EXPECT_EQ(t[12], 1.0);
  // The rows are orthonormal and right-handed.
  auto dot = [&](int r, int s) { return t[3 * r] * t[3 * s] + t[3 * r + 1] * t[3 * s + 1] + t[3 * r + 2] * t[3 * s + 2]; };
  for (int r = 0; r < 3; ++r)
    for (int s = 0; s < 3; ++s) EXPECT_NEAR(dot(r, s), r == s ? 1.0 : 0.0, 1e-12);
  // This is the determinant of the three rows. A mirrored system would pass the checks above with
  // -1, so +1 is what shows the right hand.
  EXPECT_NEAR(t[0] * (t[4] * t[8] - t[5] * t[7]) - t[1] * (t[3] * t[8] - t[5] * t[6]) + t[2] * (t[3] * t[7] - t[4] * t[6]),
              1.0, 1e-12);
  double unchanged[16] = {7};
  EXPECT_EQ(doc2->GetCoordinateSystemTransformByName(Bstr("No such system"), unchanged), E_INVALIDARG);
  EXPECT_EQ(unchanged[0], 7);

  // A second one gets the next name and is the newest.
  ASSERT_EQ(doc2->InsertCoordinateSystem(VARIANT_TRUE, VARIANT_TRUE, 0, &done), S_OK);
  doc->FeatureByPositionReverse(0, newest.Put());
  newest->GetName(&name);
  EXPECT_EQ(Take(name), "Coordinate System2");
  double flipped[16];
  doc2->GetCoordinateSystemTransformByName(Bstr("Coordinate System2"), flipped);
  // The selection is still the same; the first argument, now VARIANT_TRUE, turns the first row
  // round. A row (1, 0, 0) would become (-1, 0, 0).
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(flipped[i], -t[i], 1e-12);

  // The maths service makes a transform of the 16 values.
  ComPtr<IMathUtility> math;
  ASSERT_EQ(m_app->GetMathUtility(math.Put()), S_OK);
  ComPtr<IMathTransform> transform;
  ASSERT_EQ(math->CreateTransform(t, transform.Put()), S_OK);
  for (IEdge* e : edges) e->Release();
}

}  // namespace halvory::test
