// The list of circular patterns (host type "CirPattern"): found by what they repeat (features,
// faces, both or bodies) and how many seeds, their instance count and angle and two of their
// flags; replaced in angle, instance count, the equal spacing that goes with the angle and the
// geometry-only flag, nothing else. The instances a pattern skips stay skipped.
#pragma once

#include "featurefind/dialogs/CCirPatternDlg.h"
#include "featurefind/lists/qmSingleKindList.h"
#include "featuremodel/modCvCircularPattern.h"
#include "featuremodel/modFeatureKinds.h"

class qmCircularPatternList
    : public qmSingleKindList<modCircularPattern, modCvCircularPattern, CFindCirPatternDlg, CRepCirPatternDlg> {
 public:
  // The find model reset; every replace parameter left unwritten (operator 7).
  qmCircularPatternList();

  // The replace dialog prefilled from the first selected pattern (its edits shown empty when
  // several are selected); on OK the instance count (truncated) and the angle with the equal
  // spacing are written unless their edit was left empty, the geometry-only flag always.
  bool EditReplaceValues(int ignored, qmFeatureList* list) override;
  bool EditFindValues() override;
  // The picked pattern's seeds (bodies first; features and faces summed), angle, instance count
  // and flags into the find dialog and model; a pattern without seeds leaves the seed criteria
  // as they were. False for a feature that is no circular pattern.
  bool TakeFindValuesFromFeature(IFeature* feature) override;
  void ResetFindValues() override;
  CString& GetClassName(CString& out) override { return out = "qmCircularPatternList"; }

  // Nothing compared but an angle above 0 and at least one instance.
  static void ResetFindModel(modCvCircularPattern* model);
  // The seed kind of a find-dialog entry (0 any, 1 features, 2 faces, 3 both, 4 bodies).
  static long SeedKindOfIndex(int index);

 private:
  // The find model from the find dialog's fields as they stand.
  void TakeFindDialog();
};
