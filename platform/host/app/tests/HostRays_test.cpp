// The document's ray requests: the hits of a request read back as records of six values and a
// count, and as faces; reads sized below the hits write no further; a failed request keeps none.
#include <gtest/gtest.h>

#include <vector>

#include "platform/host/IFace2.h"
#include "platform/host/IModeler.h"
#include "platform/host/app/tests/HostFixture.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace {

using com::ComPtr;
namespace requestlog = platform::requestlog;

// Filled into a buffer before a read, so a slot that still holds it was not written.
constexpr double kUnread = -99.0;

// A block x, y in [-1, 1], z in [-2, 0] made by the host's modeller.
ComPtr<IBody2> Block() {
  ComPtr<IModeler> modeler;
  // An empty pointer stands for failure; SetUp asserts on it before any test fires a ray.
  if (FAILED(platform::CreateModeler(modeler.Put()))) return {};
  const double values[9] = {0, 0, 0, 0, 0, 1, 2, 2, 2};
  ComPtr<IBody2> body;
  modeler->ICreateBodyFromBox(values, body.Put());
  return body;
}

class HostRaysTest : public HostTest {
 protected:
  // The base set-up runs first because the document is made from m_app.
  void SetUp() override {
    HostTest::SetUp();
    ASSERT_EQ(m_app->NewDocument(1, m_doc.Put()), S_OK);
    m_block = Block();
    ASSERT_TRUE(m_block);
  }
  // The body and the document are released before the base tears the host down, the reverse of
  // SetUp.
  void TearDown() override {
    m_block.Reset();
    m_doc.Reset();
    HostTest::TearDown();
  }
  // Two rays down the z axis and one beside the block.
  long Fire(long options, HRESULT* hr = nullptr) {
    // All three rays start at z = 5 and point along -z. The third stands at x = y = 5, outside the
    // block's [-1, 1].
    IBody2* bodies[1] = {m_block.Get()};
    const double origins[9] = {0, 0, 5, 0.5, 0.5, 5, 5, 5, 5};
    const double down[9] = {0, 0, -1, 0, 0, -1, 0, 0, -1};
    // No count can be -7, so a caller can tell an output left alone from a true zero.
    long count = -7;
    const HRESULT r = m_doc->RayIntersections(bodies, 1, origins, down, 3, options, 1e-4, 0.0, &count);
    if (hr) *hr = r;
    return count;
  }
  // The size is what the call is told, the capacity what the buffer really holds. Capacity must be
  // at least size; the slots beyond size show whether the call overran.
  std::vector<double> Points(long size, long capacity) {
    std::vector<double> values(capacity, kUnread);
    EXPECT_EQ(m_doc->GetRayIntersectionsPoints(size, values.data()), S_OK);
    return values;
  }

  ComPtr<IModelDoc2> m_doc;
  ComPtr<IBody2> m_block;
};

TEST_F(HostRaysTest, HitsReadBackAsSixValuesEachAndTheirCount) {
  ASSERT_EQ(Fire(2), 4) << "each ray through the block enters and leaves it; the third misses";
  // Four hits take 6 * 4 + 1 = 25 values, and slot 26 is the guard. In each record the second
  // value is the ray's index, the third is 1 on entering and 2 on leaving, and x, y, z follow.
  const std::vector<double> v = Points(25, 26);
  const double expected[25] = {0, 0, 1, 0,   0,   0,  0, 0, 2, 0,   0,   -2,  //
                               0, 1, 1, 0.5, 0.5, 0,  0, 1, 2, 0.5, 0.5, -2, 4};
  for (int i = 0; i < 25; ++i) EXPECT_NEAR(v[i], expected[i], 1e-9) << "value " << i;
  EXPECT_EQ(v[25], kUnread) << "nothing past 6 c + 1 values";

  ASSERT_EQ(Fire(1), 2) << "option bit 0: the nearest hit per ray";
  // Two hits take 2 * 6 + 1 = 13 values: 2 and 8 are the third values of the two records, 12 is
  // the count.
  const std::vector<double> nearest = Points(13, 13);
  EXPECT_NEAR(nearest[2], 1, 0) << "the entering hit";
  EXPECT_NEAR(nearest[8], 1, 0);
  EXPECT_NEAR(nearest[12], 2, 0);
}

TEST_F(HostRaysTest, ReadsSizedBelowTheHitsWriteNoFurther) {
  ASSERT_EQ(Fire(2), 4);
  // Five values end inside the first record, after its y, so the cut need not fall between
  // records.
  const std::vector<double> v = Points(5, 8);
  EXPECT_NEAR(v[2], 1, 0);
  EXPECT_NEAR(v[4], 0, 1e-9);
  for (int i = 5; i < 8; ++i) EXPECT_EQ(v[i], kUnread);

  // The third slot is the guard: the call is told of two and must leave it null.
  IUnknown* faces[3] = {nullptr, nullptr, nullptr};
  ASSERT_EQ(m_doc->IGetRayIntersectionsTopology(2, faces), S_OK);
  EXPECT_EQ(faces[2], nullptr);
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(faces[i], nullptr);
    ComPtr<IFace2> face;
    ASSERT_EQ(faces[i]->QueryInterface(IID_OF(IFace2), reinterpret_cast<void**>(face.Put())), S_OK);
    ComPtr<IBody2> owner;
    face->IGetBody(owner.Put());
    EXPECT_EQ(owner.Get(), m_block.Get());
    double box[6] = {};
    face->IGetBox(box);
    // Value 5 of the box is its greatest z. The faces come in the order of the first ray's hits,
    // entering at 0 and leaving at -2.
    EXPECT_NEAR(box[5], i == 0 ? 0 : -2, 1e-6) << "the top face, then the bottom face";
    // Each face returned carries a reference that the caller must release.
    faces[i]->Release();
  }
  EXPECT_EQ(m_doc->GetRayIntersectionsPoints(-1, nullptr), E_INVALIDARG);
  EXPECT_EQ(m_doc->GetRayIntersectionsPoints(3, nullptr), E_POINTER);
}

TEST_F(HostRaysTest, AFailedRequestKeepsNoHits) {
  // Hits are stored first, so the empty reads at the end show that they were dropped.
  ASSERT_EQ(Fire(2), 4);
  // The failure is spent on the next Fire: the request after that answers E_INVALIDARG, not
  // E_FAIL.
  requestlog::InjectFailure("IModelDoc2::RayIntersections", E_FAIL, 1);
  HRESULT hr = S_OK;
  EXPECT_EQ(Fire(2, &hr), -7) << "the count keeps its preset";
  EXPECT_EQ(hr, E_FAIL);

  IBody2* bodies[1] = {m_block.Get()};
  const double origin[3] = {0, 0, 5}, none[3] = {0, 0, 0};
  long count = -7;
  ASSERT_EQ(m_doc->RayIntersections(bodies, 1, origin, none, 1, 2, 1e-4, 0.0, &count), E_INVALIDARG)
      << "a ray without a direction";
  EXPECT_EQ(count, -7);
  // There is room for one record and the count, but with no hits the count moves to the front (6 *
  // 0 + 1 = 1 value) and slot 1 stays unread.
  const std::vector<double> v = Points(7, 7);
  EXPECT_EQ(v[0], 0) << "only the count of no hits";
  EXPECT_EQ(v[1], kUnread);
  IUnknown* face = nullptr;
  // Reading faces when there are none succeeds and leaves the slot null.
  ASSERT_EQ(m_doc->IGetRayIntersectionsTopology(1, &face), S_OK);
  EXPECT_EQ(face, nullptr);
}

}  // namespace
}  // namespace halvory::test
