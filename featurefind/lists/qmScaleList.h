// The list of scales (host type "Scale"): two find models side by side, one for scales by one
// factor and one for scales per axis, each switched on or off by the find dialog; a scale is
// found when a switched-on model matches it. A replace writes what the scale is about (never a
// coordinate system: its reference cannot be written), the uniform flag with the factors, and
// leaves what the dialog left empty.
#pragma once

#include "featurefind/dialogs/CScaleDlg.h"
#include "featurefind/lists/qmSingleKindList.h"
#include "featuremodel/modCvScale.h"
#include "featuremodel/modFeatureKinds.h"

class qmScaleList : public qmSingleKindList<modScale, modCvScale, CScaleDlg> {
 public:
  qmScaleList();
  ~qmScaleList() override;

  // The replace dialog loaded from the first selected scale; on OK the replace model from it
  // (ResetReplaceModel first).
  bool EditReplaceValues(int ignored, qmFeatureList* list) override;
  bool EditFindValues() override;
  // The picked scale's type and factors (every comparison "equal") into the find dialog, with
  // only its own kind's switch on, and into that kind's find model; false for a feature that is
  // no scale.
  bool TakeFindValuesFromFeature(IFeature* feature) override;
  // ResetFindModels and a new find dialog.
  void ResetFindValues() override;
  void ReplaceInSelected() override { RunScaleReplace(true); }
  void ReplaceInFound() override { RunScaleReplace(false); }
  // The row of a found scale while the application has an active document.
  void AddResultRow(modFeature* feature, int index, int state) override { InsertFeatureRow(feature, index, state); }
  CString& GetClassName(CString& out) override { return out = "qmScaleList"; }

  // The uniform model: scales by one factor, the factor greater than 1 is not compared; the
  // per-axis model: scales per axis, no factor compared; no type compared.
  void ResetFindModels();
  // Every value left as the scales have it.
  void ResetReplaceModel();

  modCvScale* UniformReader() const { return FindReader(); }
  modCvScale* PerAxisReader() const;

 protected:
  // A scale matches when the uniform switch is on and the uniform model's score is 1, or the
  // per-axis switch is on and the per-axis model's is.
  bool Matches(modFeature* feature) override;

 private:
  void RunScaleReplace(bool onSelected);

  modScale* m_pPerAxisModel = nullptr;
};
