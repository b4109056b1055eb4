// The hole-wizard pages' tests: a plate of hole-wizard holes the host's modeller made, the holes
// read as the hole-wizard list reads them, and their hole-wizard data as the list takes it from
// a hole selected in the model.
#pragma once

#include <memory>
#include <vector>

#include "featurefind/dialogs/tests/DialogFixture.h"
#include "featuremodel/modCvWzdHole.h"
#include "platform/host/ISolidFeatureDefinitions.h"

namespace halvory::test {

class HolePagesTest : public DialogTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A hole of the part, read as a found hole (the test owns it).
  modFeature* Hole(const char* name);
  // A hole model without a host feature, as the list's find and replace models.
  modFeature* Model();
  // The hole-wizard data of a hole of the part.
  com::ComPtr<IWizardHoleFeatureData2> Data(const char* name);
  static modCvWzdHole& Reader(modFeature* hole) { return *dynamic_cast<modCvWzdHole*>(hole->reader); }
  // The reader's value of a name of its type's entry (null when the entry has none).
  static modParam<double>* Value(modFeature* hole, const char* name) { return Reader(hole).GetParamByName(name); }

  host::HostDocument* m_doc = nullptr;
  std::vector<std::unique_ptr<modFeature>> m_models;
};

}  // namespace halvory::test
