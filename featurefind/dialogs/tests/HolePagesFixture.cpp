/*
 * Supplies wizard-hole features from two sources: Hole and Data look up a named hole in the part
 * SetUp opens, while Model makes one with neither host feature nor document behind it.
 */
#include "featurefind/dialogs/tests/HolePagesFixture.h"

#include "featuremodel/modFeatureKinds.h"
#include "platform/host/IFeature.h"

namespace halvory::test {

void HolePagesTest::SetUp() {
  DialogTest::SetUp();
  m_doc = OpenPart(dialog_parts::WizardHolePart, "wizard.crvprt");
  ASSERT_TRUE(m_doc);
}

void HolePagesTest::TearDown() {
  m_models.clear();
  DialogTest::TearDown();
}

modFeature* HolePagesTest::Hole(const char* name) { return Feature<modWzdHole, modCvWzdHole>(m_doc, name); }

modFeature* HolePagesTest::Model() {
  auto model = std::make_unique<modWzdHole>(nullptr, nullptr);
  model->reader = new modCvWzdHole(model.get());
  m_models.push_back(std::move(model));
  // m_models keeps ownership; the pointer is good until TearDown clears the list.
  return m_models.back().get();
}

// Returns an empty pointer, with the test marked failed, when the feature is absent or its
// definition lacks this interface.
com::ComPtr<IWizardHoleFeatureData2> HolePagesTest::Data(const char* name) {
  com::ComPtr<IWizardHoleFeatureData2> data;
  com::ComPtr<IFeature> feature = HostFeature(m_doc, name);
  EXPECT_TRUE(feature) << name;
  if (!feature) return data;
  com::ComPtr<IFeatureData> definition;
  feature->GetDefinition(definition.Put());
  if (definition) definition->QueryInterface(IID_OF(IWizardHoleFeatureData2), reinterpret_cast<void**>(data.Put()));
  EXPECT_TRUE(data) << name;
  return data;
}

}  // namespace halvory::test
