// The list of simple holes (host type "SketchHole"): found by diameter, end condition, depth and
// draft; replaced in diameter, draft and, for blind holes, depth. A replace never changes a
// hole's end condition: the end-condition choice of its dialog shows the first selected hole's,
// unchangeable, and the depth it offers is that of the blind holes.
#pragma once

#include "featurefind/dialogs/cvUISimpleHole.h"
#include "featurefind/lists/qmSingleKindList.h"
#include "featuremodel/modCvHole.h"
#include "featuremodel/modFeatureKinds.h"

class qmHoleList : public qmSingleKindList<modHole, modCvHole, cvUISimpleHole> {
 public:
  // Both models cleared: diameter and depth at least 0, nothing else compared.
  qmHoleList();

  bool EditReplaceValues(int ignored, qmFeatureList* list) override;
  bool EditFindValues() override;
  bool TakeFindValuesFromFeature(IFeature* feature) override;
  void ResetFindValues() override;
  CString& GetClassName(CString& out) override { return out = "qmHoleList"; }

 protected:
  // The hole's own values with the replace model's diameter and draft; its depth only when it
  // ends blind, its end-condition-5 options only when it ends offset from a surface.
  modFeature* PrepareReplaceModel(modFeature* feature) override;

 private:
  void TakeFindDialog();
};
