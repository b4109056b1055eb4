#include "framework/TessRecords.h"

#include <gtest/gtest.h>

#include <vector>

namespace halvory::test {
namespace {

struct NormalCase {
  double a[3], b[3], c[3];
  double normal[3];
};

TEST(CTessTriangle, UnitNormalFollowsTheVertexOrder) {
  const NormalCase cases[] = {
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
      // Facets of a part measured in metres are tiny; the normal is still a unit vector.
      {{0, 0, 0}, {0, 1e-6, 0}, {0, 0, 1e-6}, {1, 0, 0}},
      {{1, 1, 1}, {1, 3, 1}, {1, 1, 5}, {1, 0, 0}},
      {{0, 0, 0}, {1, 0, 1}, {0, 1, 0}, {-0.70710678118654757, 0, 0.70710678118654757}},
      // A degenerate facet has no direction.
      {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 0}},
  };
  for (const NormalCase& c : cases) {
    CTessTriangle t(new CTessVertex(c.a[0], c.a[1], c.a[2]), new CTessVertex(c.b[0], c.b[1], c.b[2]),
                    new CTessVertex(c.c[0], c.c[1], c.c[2]));
    double n[3] = {9, 9, 9};
    t.GetNormal(n);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(n[i], c.normal[i], 1e-12) << "component " << i;
    t.GetNormal(nullptr);
    EXPECT_EQ(t.GetId(), -1);
    EXPECT_EQ(t.GetVertex(0)->m_x, c.a[0]);
    EXPECT_EQ(t.GetVertex(2)->m_z, c.c[2]);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(t.GetValues()[i], 0.0);
  }
}

TEST(CTessBodyList, OwnsFaceListsTrianglesAndVertices) {
  // Leaks or double deletes here show up under the address sanitizer.
  auto* body = new CTessBodyList;
  EXPECT_EQ(body->GetId(), -1);
  for (int f = 0; f < 12; ++f) {
    auto* face = new CTessFaceList;
    face->SetId(f + 1);
    for (int t = 0; t < 15; ++t) {
      auto* v = new CTessVertex(t, f, 0);
      v->SetId(t);
      face->Add(new CTessTriangle(v, new CTessVertex(t + 1, f, 0), new CTessVertex(t, f + 1, 0)));
    }
    face->Add(nullptr);
    EXPECT_EQ(face->GetSize(), 15);
    body->Add(face);
  }
  body->Add(nullptr);
  ASSERT_EQ(body->GetSize(), 12);
  EXPECT_EQ((*body->ElementAt(11))->GetId(), 12);
  EXPECT_EQ((*(*body->ElementAt(3))->ElementAt(4))->GetVertex(0)->GetId(), 4);

  // Removing an entry hands the face list to the caller.
  CTessFaceList* taken = *body->ElementAt(0);
  ASSERT_TRUE(body->RemoveAt(0));
  EXPECT_EQ(body->GetSize(), 11);
  EXPECT_FALSE(body->RemoveAt(11));
  delete taken;
  delete body;
}

TEST(CTessTriangle, AMissingCornerGivesAZeroNormalAndTheOthersAreStillOwned) {
  // Which corner is missing: each case leaves the other two to the triangle.
  for (int missing = 0; missing < 3; ++missing) {
    SCOPED_TRACE(missing);
    CTessVertex* corners[3] = {new CTessVertex(0, 0, 0), new CTessVertex(1, 0, 0), new CTessVertex(0, 1, 0)};
    delete corners[missing];
    corners[missing] = nullptr;
    auto* t = new CTessTriangle(corners[0], corners[1], corners[2]);
    double n[3] = {9, 9, 9};
    t->GetNormal(n);
    EXPECT_EQ(std::vector<double>(n, n + 3), std::vector<double>(3, 0.0));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(t->GetVertex(i), corners[i]);
    delete t;  // the two corners it holds go with it (checked by the address sanitizer)
  }
}

TEST(SortIntsDescending, SortsLargestFirst) {
  const std::vector<std::vector<int>> cases[] = {
      {{3, 1, 2}, {3, 2, 1}},
      {{}, {}},
      {{5}, {5}},
      {{-1, 7, 7, 0, -20, 2147483647, -2147483647 - 1}, {2147483647, 7, 7, 0, -1, -20, -2147483647 - 1}},
  };
  for (const auto& c : cases) {
    std::vector<int> v = c[0];
    SortIntsDescending(v.data(), int(v.size()));
    EXPECT_EQ(v, c[1]);
  }
}

}  // namespace
}  // namespace halvory::test
