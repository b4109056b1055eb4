// The list of ribs (host type "Rib"): found by thickness and, with the draft box set, by draft
// angle; replaced by thickness and, with the change box set, by the draft settings.
#pragma once

#include "featurefind/dialogs/cvUIRib.h"
#include "featurefind/lists/qmSingleKindList.h"
#include "featuremodel/modCvRib.h"
#include "featuremodel/modFeatureKinds.h"

class qmRibList : public qmSingleKindList<modRib, modCvRib, cvUIRib> {
 public:
  // Both models cleared: only the thickness compared, at least 0 (every rib passes).
  qmRibList();

  bool EditReplaceValues(int ignored, qmFeatureList* list) override;
  bool EditFindValues() override;
  bool TakeFindValuesFromFeature(IFeature* feature) override;
  void ResetFindValues() override;
  CString& GetClassName(CString& out) override { return out = "qmRibList"; }

 protected:
  // The rib's own values with the replace model's thickness and draft settings (values and
  // operators).
  modFeature* PrepareReplaceModel(modFeature* feature) override;

 private:
  // The find model from the find dialog's fields as they stand: the draft compared only when
  // the dialog's draft box is set.
  void TakeFindDialog();
};
