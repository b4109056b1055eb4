// The list of drafts (host type "Draft"): found by draft type and angle, replaced by angle. The
// type of a draft is never replaced: its replace dialog shows it, unchangeable.
#pragma once

#include "featurefind/dialogs/cvUIDraftDome.h"
#include "featurefind/lists/qmSingleKindList.h"
#include "featuremodel/modCvDraft.h"
#include "featuremodel/modFeatureKinds.h"

class qmDraftList : public qmSingleKindList<modDraft, modCvDraft, cvUIDraft> {
 public:
  // Both models cleared: only the angle compared, at least 0 (every draft whose angle is not
  // negative passes).
  qmDraftList();

  bool EditReplaceValues(int ignored, qmFeatureList* list) override;
  bool EditFindValues() override;
  bool TakeFindValuesFromFeature(IFeature* feature) override;
  void ResetFindValues() override;
  CString& GetClassName(CString& out) override { return out = "qmDraftList"; }

  // The draft type of a type-list entry: 0 any (-1), 1 neutral plane (0), 2 parting line (1),
  // 3 step (3); and back (an unlisted type: any).
  static int TypeOfIndex(int index);
  static int IndexOfType(int type);

 protected:
  // The draft's own values with the replace model's angle (value and operator).
  modFeature* PrepareReplaceModel(modFeature* feature) override;

 private:
  // The find model's type and angle from the find dialog's fields as they stand.
  void TakeFindDialog();
};
