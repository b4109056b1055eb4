// References of sketch and table patterns (an edge or a vertex of the body before them) and the
// bodies a feature owns, on the pattern sample and on imported bodies.
#include "platform/host/IBody2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IFeatureBodies.h"
#include "platform/host/IPatternDefinitions.h"
#include "platform/host/IVertex.h"
#include "platform/host/app/tests/HostFixture.h"
#include "platform/host/geometry/PartRebuild.h"

namespace halvory::test {
// Named, not anonymous: the file shares a unity batch with other tests.
namespace sketch_table_test {

using com::ComPtr;
using host::HostDocument;

// The plate's top front edge (y 0) or its front left top corner, as a reference.
platform::EntityReference PlateReference(HostDocument* doc, bool vertex) {
  const long plate = doc->FindFeatureByName("Plate")->id;
  const std::uint64_t top = platform::FeatureFaceTag(plate, platform::kTagEndCap);
  const std::uint64_t front = platform::FeatureFaceTag(plate, platform::kTagSegment + 1);
  const std::uint64_t left = platform::FeatureFaceTag(plate, platform::kTagSegment + 4);
  return vertex ? platform::EntityReference{3, {top, front, left}, 0} : platform::EntityReference{1, {top, front}, 0};
}

TEST_F(HostTest, SketchAndTablePatternsAnswerEdgeAndVertexReferences) {
  HostDocument* doc = OpenSample("patterns.crvprt");
  const double volume = PartVolume(doc);
  doc->FindFeatureByName("SketchPattern1")->references = {PlateReference(doc, false)};
  doc->FindFeatureByName("TablePattern1")->references = {PlateReference(doc, true)};
  // The sketch pattern placed by the edge's middle (80, 0, 10) mm puts its copy off the plate:
  // it fails and the part is made without it; the table keeps its reference point.
  EXPECT_FALSE(doc->Regenerate());
  long code = -1;
  FeatureNamed(doc, "SketchPattern1")->GetErrorCode(&code);
  EXPECT_EQ(code, 4);
  FeatureNamed(doc, "TablePattern1")->GetErrorCode(&code);
  EXPECT_EQ(code, 0);
  const double boss = 3.14159265358979323846 * 0.004 * 0.004 * 0.006;
  EXPECT_NEAR(PartVolume(doc), volume - boss, 1e-12);

  auto sketch = KindDefinition<ISketchPatternFeatureData>(doc, "SketchPattern1");
  auto table = KindDefinition<ITablePatternFeatureData>(doc, "TablePattern1");
  ASSERT_TRUE(sketch && table);
  long type = -1;
  EXPECT_EQ(sketch->GetReferenceType(&type), S_OK);
  EXPECT_EQ(type, 0);
  double p[3] = {};
  EXPECT_EQ(sketch->GetReferencePoint(p), S_OK);
  EXPECT_NEAR(p[0], 0.08, 1e-12);
  EXPECT_NEAR(p[1], 0.0, 1e-12);
  EXPECT_NEAR(p[2], 0.01, 1e-12);
  EXPECT_EQ(table->GetReferenceType(&type), S_OK);
  EXPECT_EQ(type, 2);
  ComPtr<IUnknown> corner;
  EXPECT_EQ(table->GetReference(corner.Put()), S_OK);
  ComPtr<IVertex> v = corner.As<IVertex>();
  ASSERT_TRUE(v);
  v->IGetPoint(p);
  EXPECT_NEAR(p[0] + p[1], 0.0, 1e-12);
  EXPECT_EQ(table->GetReferencePoint(p), S_OK);
  EXPECT_NEAR(p[1], 0.085, 1e-12);

  // A reference that names nothing on the body: no reference at all.
  doc->FindFeatureByName("TablePattern1")->references = {{3, {1, 2, 3}, 0}};
  doc->Regenerate();
  auto none = KindDefinition<ITablePatternFeatureData>(doc, "TablePattern1");
  type = 7;
  EXPECT_EQ(none->GetReferenceType(&type), S_FALSE);
  EXPECT_EQ(type, 7);
}

TEST_F(HostTest, ImportedFeaturesOwnTheirBodies) {
  HostDocument* doc = Open("/usr/share/opencascade/data/occ/Top.brep");
  ASSERT_TRUE(doc);
  ComPtr<IFeature> imported = FeatureNamed(doc, "Imported1");
  ASSERT_TRUE(imported);
  ComPtr<IFeatureBodies> bodies = imported.As<IFeatureBodies>();
  ASSERT_TRUE(bodies);
  long n = -1;
  EXPECT_EQ(bodies->GetBodyCount(&n), S_OK);
  EXPECT_EQ(n, 1);
  IBody2* got[2] = {nullptr, nullptr};
  EXPECT_EQ(bodies->GetBodies(2, got), S_FALSE);
  EXPECT_EQ(got[0], doc->Bodies()[0].Get());
  EXPECT_EQ(got[1], nullptr);
  if (got[0]) got[0]->Release();
  EXPECT_EQ(bodies->GetBodies(1, nullptr), E_POINTER);
  // A feature that made no face owns no body.
  long none = -1;
  FeatureNamed(doc, "Origin").As<IFeatureBodies>()->GetBodyCount(&none);
  EXPECT_EQ(none, 0);
}

}  // namespace sketch_table_test
}  // namespace halvory::test
