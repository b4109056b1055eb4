// The list of domes (host type "Dome"): found and replaced by their height alone; the two dome
// flags are left out of the criteria and never written.
#pragma once

#include "featurefind/dialogs/cvUIDraftDome.h"
#include "featurefind/lists/qmSingleKindList.h"
#include "featuremodel/modCvDome.h"
#include "featuremodel/modFeatureKinds.h"

class qmDomeList : public qmSingleKindList<modDome, modCvDome, cvUIDome> {
 public:
  // The find model's height and flags cleared; the replace model as its reader made it.
  qmDomeList();

  bool EditReplaceValues(int ignored, qmFeatureList* list) override;
  bool EditFindValues() override;
  bool TakeFindValuesFromFeature(IFeature* feature) override;
  void ResetFindValues() override;
  CString& GetClassName(CString& out) override { return out = "qmDomeList"; }

 protected:
  // The dome's own values with the replace model's height (value and operator).
  modFeature* PrepareReplaceModel(modFeature* feature) override;
};

