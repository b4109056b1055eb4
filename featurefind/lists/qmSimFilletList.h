// The list of simple fillets (host type "Fillet"): found by type, radius (any radius of a fillet
// with a radius per item), overflow type and the five options, each compared only for the types
// that have it; replaced in the found or the selected fillets. A replace gives a fillet with a
// radius per item the new radius only on the items whose radius meets the find criterion, and
// changes the type's own options only on fillets of the type the replace dialog was loaded with.
#pragma once

#include "featurefind/dialogs/cvUISimpleFillet.h"
#include "featurefind/lists/qmSingleKindList.h"
#include "featuremodel/modCvFillet.h"
#include "featuremodel/modFeatureKinds.h"

class qmSimFilletList : public qmSingleKindList<modFillet, modCvFillet, cvUISimpleFillet> {
 public:
  // Both models reset (ResetFindCriteria).
  qmSimFilletList();

  // The replace dialog loaded from the first selected fillet; on OK the replace model gets the
  // radius (kept when the edit was left empty), the overflow type and the options (each kept
  // when left at no change or not of the loaded type); the type itself is never written.
  bool EditReplaceValues(int ignored, qmFeatureList* list) override;
  bool EditFindValues() override;
  // The picked fillet's type, radius, overflow type and options (every comparison "equal")
  // into the find dialog and the find model; false for a feature that is no simple fillet.
  bool TakeFindValuesFromFeature(IFeature* feature) override;
  void ResetFindValues() override;
  void ReplaceInSelected() override { RunFilletReplace(true); }
  void ReplaceInFound() override { RunFilletReplace(false); }
  // Searches bracketed by the freeze-bar mark of the work document.
  void FindAll(bool includeSuppressed, bool includeUnsuppressed) override;
  void FindBySimilarVolume(bool includeSuppressed, bool includeUnsuppressed, int volumeMode, IFeature* reference,
                           double tolerancePercent, double referenceVolume) override;
  CString& GetClassName(CString& out) override { return out = "qmSimFilletList"; }

  // A fillet model reset as a find model: no type, overflow type, count or option compared, a
  // radius of 0 or more; the item radii stay.
  static void ResetFindCriteria(modCvFillet* fillet);

 private:
  // The find model from the find dialog's fields as they stand.
  void TakeFindDialog();
  void RunFilletReplace(bool onSelected);
};
