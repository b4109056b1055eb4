// The sweep and loft definitions of the features sample: the sketches they are made from, the
// options they answer and refuse, and the rebuild of what they take.
#include "platform/host/IFeature.h"
#include "platform/host/ISketch.h"
#include "platform/host/ISweepLoftDefinitions.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/tests/HostFixture.h"

namespace halvory::test {
namespace {

using com::ComPtr;
using host::HostDocument;

std::string FeatureName(IUnknown* object) {
  ComPtr<IFeature> f;
  if (object) object->QueryInterface(IID_OF(IFeature), reinterpret_cast<void**>(f.Put()));
  if (!f) return {};
  BSTR name = nullptr;
  f->GetName(&name);
  return Take(name);
}

template <class I>
bool ApplyTo(HostDocument* doc, const char* feature, I* kind) {
  ComPtr<IFeatureData> data;
  EXPECT_EQ(kind->QueryInterface(IID_OF(IFeatureData), reinterpret_cast<void**>(data.Put())), S_OK);
  VARIANT_BOOL ok = 5;
  FeatureNamed(doc, feature)->ModifyDefinition(data.Get(), &ok);
  return ok == VARIANT_TRUE;
}

TEST_F(HostTest, SweepsAnswerTheirSketchesAndRefuseUnknownOptions) {
  HostDocument* doc = OpenSample("features.crvprt");
  ComPtr<ISweepFeatureData> sweep = KindDefinition<ISweepFeatureData>(doc, "Rail");
  ASSERT_TRUE(sweep);
  long state = -1;
  ASSERT_EQ(sweep->GetDefinitionState(&state), S_OK);
  EXPECT_EQ(state, 1);
  ComPtr<IUnknown> profile, path;
  ASSERT_EQ(sweep->GetProfile(profile.Put()), S_OK);
  ASSERT_EQ(sweep->GetPath(path.Put()), S_OK);
  EXPECT_EQ(FeatureName(profile.Get()), "Sketch4");
  EXPECT_EQ(FeatureName(path.Get()), "Sketch5");
  short guides = -1;
  ASSERT_EQ(sweep->GetGuideCurveCount(&guides), S_OK);
  EXPECT_EQ(guides, 0);
  // Not thin: no wall to answer or take.
  short wall = -1;
  VARIANT_BOOL thin = 5;
  EXPECT_EQ(sweep->GetThinFeature(&thin), S_OK);
  EXPECT_EQ(thin, VARIANT_FALSE);
  EXPECT_EQ(sweep->GetThinWallType(&wall), E_INVALIDARG);
  EXPECT_EQ(sweep->SetWallThickness(VARIANT_TRUE, 0.001), E_INVALIDARG);
  // Twist types 0-3, 8 and 9; end tangencies 0-3.
  EXPECT_EQ(sweep->SetTwistType(5), E_INVALIDARG);
  EXPECT_EQ(sweep->SetStartTangencyType(4), E_INVALIDARG);
  EXPECT_EQ(sweep->SetTwistType(9), S_OK);
  short twist = -1;
  EXPECT_EQ(sweep->GetTwistType(&twist), S_OK);
  EXPECT_EQ(twist, 9);
  const double before = PartVolume(doc);
  EXPECT_TRUE(ApplyTo(doc, "Rail", sweep.Get()));
  EXPECT_NEAR(PartVolume(doc), before, 1e-15);
  // Selection access is counted by the document until it is ended.
  VARIANT_BOOL granted = 0;
  ASSERT_EQ(sweep->AccessSelections(nullptr, nullptr, &granted), S_OK);
  EXPECT_EQ(*doc->SelectionAccesses(), 1);
  sweep->ReleaseSelectionAccess();
  EXPECT_EQ(*doc->SelectionAccesses(), 0);
}

TEST_F(HostTest, LoftsAnswerTheirSectionsAndKeepTwoSectionsOpen) {
  HostDocument* doc = OpenSample("features.crvprt");
  ComPtr<ILoftFeatureData> loft = KindDefinition<ILoftFeatureData>(doc, "Tower");
  ASSERT_TRUE(loft);
  short sections = -1;
  ASSERT_EQ(loft->GetSectionCount(&sections), S_OK);
  ASSERT_EQ(sections, 2);
  IUnknown* both[3] = {nullptr, nullptr, reinterpret_cast<IUnknown*>(1)};
  EXPECT_EQ(loft->GetSections(3, both), S_FALSE);
  EXPECT_EQ(FeatureName(both[0]), "Sketch6");
  EXPECT_EQ(FeatureName(both[1]), "Sketch7");
  EXPECT_EQ(both[2], nullptr);
  both[0]->Release();
  both[1]->Release();
  short guides = -1;
  ASSERT_EQ(loft->GetGuideCurveCount(&guides), S_OK);
  EXPECT_EQ(guides, 0);
  EXPECT_EQ(loft->SetEndConstraint(VARIANT_TRUE, 5), E_INVALIDARG);
  ASSERT_EQ(loft->SetEndConstraint(VARIANT_TRUE, 1), S_OK);
  short end = -1;
  EXPECT_EQ(loft->GetEndConstraint(VARIANT_TRUE, &end), S_OK);
  EXPECT_EQ(end, 1);
  EXPECT_EQ(loft->GetEndConstraint(VARIANT_FALSE, &end), S_OK);
  EXPECT_EQ(end, 0);
  // Two sections cannot close: the option is kept, the loft stays as it was.
  const double before = PartVolume(doc);
  ASSERT_EQ(loft->SetClose(VARIANT_TRUE), S_OK);
  EXPECT_TRUE(ApplyTo(doc, "Tower", loft.Get()));
  EXPECT_NEAR(PartVolume(doc), before, 1e-15);
  loft = KindDefinition<ILoftFeatureData>(doc, "Tower");
  VARIANT_BOOL closed = 0;
  EXPECT_EQ(loft->GetClose(&closed), S_OK);
  EXPECT_EQ(closed, VARIANT_TRUE);
}

}  // namespace
}  // namespace halvory::test
