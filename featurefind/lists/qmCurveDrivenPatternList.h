// The list of curve-driven patterns (host type "CurvePattern"). A pattern has one or two
// directions, and two patterns may give theirs in either order: a find scores each pattern with
// two models at once, the criteria as entered and the same criteria with the directions
// exchanged (or, for criteria of one direction, looked for as the second direction). A replace
// has a model for patterns of one direction and one for patterns of two, writes a pattern only
// when a written value would change it, and keeps each skipped instance at its place in the grid
// of the new counts.
#pragma once

#include "featurefind/dialogs/cvUICurveDrivenPattern.h"
#include "featurefind/lists/qmSingleKindList.h"
#include "featuremodel/modCvCurveDrivenPattern.h"
#include "featuremodel/modFeatureKinds.h"

class qmCurveDrivenPatternList
    : public qmSingleKindList<modCurveDrivenPattern, modCvCurveDrivenPattern, cvUIFindCurveDrivenPattern,
                              cvUIModifyCurveDrivenPattern> {
 public:
  // Both find models cleared with operator 0, both replace models with operator 7.
  qmCurveDrivenPatternList();
  ~qmCurveDrivenPatternList() override;

  // The replacement dialog prefilled from the first selected pattern; on OK both replace models.
  bool EditReplaceValues(int ignored, qmFeatureList* list) override;
  // On OK the criteria as entered into find model 0; model 1 is made by the next find.
  bool EditFindValues() override;
  // The picked pattern's values into the criteria dialog and find model 0; false (model 0
  // cleared) for a feature that is no curve-driven pattern.
  bool TakeFindValuesFromFeature(IFeature* feature) override;
  void ResetFindValues() override;
  void ReplaceInSelected() override;
  void ReplaceInFound() override;
  // State 0 adds the pattern to the found ones (once per display name in a part) and its row.
  void AddResultRow(modFeature* feature, int index, int state) override;
  void FindAll(bool includeSuppressed, bool includeUnsuppressed) override;
  // The two models with the reference pattern's own second direction; nothing without one.
  void FindBySimilarVolume(bool includeSuppressed, bool includeUnsuppressed, int volumeMode, IFeature* reference,
                           double tolerancePercent, double referenceVolume) override;
  CString& GetClassName(CString& out) override { return out = "qmCurveDrivenPatternList"; }
  // 0 when no value the replace model writes differs from the pattern's (exactly).
  int NeedsReplace(modFeature* pattern, modFeature* replaceModel) override;

  // Every value this list reads or writes set to its empty value with operator `op`.
  static void ClearModel(modCvCurveDrivenPattern* model, int op);
  // The pattern's skipped instances at their rows and columns in the grid of the counts the
  // replace model gives it, into the replace model (operator 3); those outside the new grid are
  // dropped. A pattern of one column (second count 0 or 1) keeps those within the new first count.
  static void RemapSkippedInstances(modCvCurveDrivenPattern* replace, const modCvCurveDrivenPattern* pattern);

  modFeature* FindModel(int index) const { return index == 0 ? ownFindModel : index == 1 ? m_findModel2 : nullptr; }
  modFeature* ReplaceModel(int index) const {
    return index == 0 ? ownReplaceModel : index == 1 ? m_replaceModel2 : nullptr;
  }
  // The two find models from the criteria dialog, with the second direction answered.
  void SetUpFindModels(bool secondDirection);
  void TakeFindDialogValues(modCvCurveDrivenPattern* model);
  void TakeFindValuesExchanged(modCvCurveDrivenPattern* model);
  void TakeFindValuesAsSecondDirection(modCvCurveDrivenPattern* model);
  void TakeReplaceDialogValues(int index);

 protected:
  // Either find model scores the pattern 1.
  bool Matches(modFeature* feature) override;

 private:
  // A match into the found patterns with its row; false when a part's tree already shows its name.
  bool AddFoundRow(modFeature* feature);
  void RunPatternFind(int volumeMode, bool includeSuppressed, bool includeUnsuppressed, double tolerancePercent,
                      double referenceVolume);
  void RunPatternReplace(bool onSelected);

  modCurveDrivenPattern* m_findModel2 = nullptr;
  modCurveDrivenPattern* m_replaceModel2 = nullptr;
};
