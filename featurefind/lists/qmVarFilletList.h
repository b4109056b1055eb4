// The list of variable-radius fillets (host type "VarFillet"). Its radius criteria are two
// radii with their comparisons, applied to the larger and the smaller end radius of each radius
// entry: a fillet meets them when one of its entries does. A replace gives every entry that
// meets them the new pair, the first radius to the end that had the larger radius; the overflow
// type, propagation and transition go to every fillet written.
#pragma once

#include "featurefind/dialogs/cvUIVariableFillet.h"
#include "featurefind/lists/qmSingleKindList.h"
#include "featuremodel/modCvVariableFillet.h"
#include "featuremodel/modFeatureKinds.h"

class qmVarFilletList : public qmSingleKindList<modVariableFillet, modCvVariableFillet, cvUIVariableFillet> {
 public:
  // Both models reset (ResetModel).
  qmVarFilletList();

  bool EditReplaceValues(int ignored, qmFeatureList* list) override;
  bool EditFindValues() override;
  // The picked fillet's largest and smallest end radius (both "equal"), overflow type,
  // propagation and transition into the find dialog and the find model; false for a feature that
  // is no variable fillet.
  bool TakeFindValuesFromFeature(IFeature* feature) override;
  void ResetFindValues() override;
  void ReplaceInSelected() override { RunVarFilletReplace(true); }
  void ReplaceInFound() override { RunVarFilletReplace(false); }
  // Searches bracketed by the freeze-bar mark of the work document.
  void FindAll(bool includeSuppressed, bool includeUnsuppressed) override;
  void FindBySimilarVolume(bool includeSuppressed, bool includeUnsuppressed, int volumeMode, IFeature* reference,
                           double tolerancePercent, double referenceVolume) override;
  CString& GetClassName(CString& out) override { return out = "qmVarFilletList"; }

  // A model that asks only for an entry whose two end radii are both above 0.
  static void ResetModel(modCvVariableFillet* fillet);
  // The model's one radius entry: first (larger) and second (smaller) radius.
  static void SetEntry(modCvVariableFillet* fillet, const modParam<double>& first, const modParam<double>& second);

 private:
  void RunVarFilletReplace(bool onSelected);
};
