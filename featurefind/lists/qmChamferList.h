// The list of chamfers (host type "Chamfer"): found by type, distances, angle, equal-distance
// setting and two options, each numeric value with its comparison; replaced in the found or
// the selected chamfers. A replace keeps each chamfer within its family (the edge chamfers of
// types 1, 2 and 18, the vertex chamfers of every other type): an edge chamfer is never made a
// vertex chamfer, nor the other way round, and a one-distance chamfer keeps its type.
#pragma once

#include "featurefind/dialogs/cvUIChamfer.h"
#include "featurefind/lists/qmSingleKindList.h"
#include "featuremodel/modCvChamfer.h"
#include "featuremodel/modFeatureKinds.h"

class qmChamferList : public qmSingleKindList<modChamfer, modCvChamfer, cvUIChamfer> {
 public:
  // Both models with every parameter cleared (value 0, operator 0).
  qmChamferList();

  // The replace dialog prefilled from the first selected chamfer; on OK the replace model gets
  // the chosen type and, for it, the values whose edits hold one (operator 3); an edit left
  // empty or an option left at no change keeps each chamfer's own value (operator 7).
  bool EditReplaceValues(int ignored, qmFeatureList* list) override;
  bool EditFindValues() override;
  // The picked chamfer's values into the find dialog (every comparison "equal") and the find
  // model; false for a feature that is no chamfer.
  bool TakeFindValuesFromFeature(IFeature* feature) override;
  void ResetFindValues() override;
  void ReplaceInSelected() override { RunChamferReplace(true); }
  void ReplaceInFound() override { RunChamferReplace(false); }
  CString& GetClassName(CString& out) override { return out = "qmChamferList"; }

  // 1 for the edge chamfer types 1, 2 and 18, 2 for every other type.
  static int Family(int type) { return type == 1 || type == 2 || type == 18 ? 1 : 2; }

 private:
  // The find model from the find dialog's fields as they stand.
  void TakeFindDialog();
  void RunChamferReplace(bool onSelected);
  // Whether the replace model holds every value its type needs.
  bool ReplaceValuesComplete(int type) const;
};
