// The lists of revolutions: bosses ("Revolution" and "RevolutionThin") and cuts ("RevCut" and
// "RevCutThin"). The criteria dialog's thin box chooses which of the two host types a search
// walks and which pair of models (solid or thin) it and the replace use. A replace writes the
// new angle and thickness only in the direction whose angle meets the criterion; an edit left
// empty keeps each feature's own value.
#pragma once

#include "featurefind/dialogs/cvUIRevolve.h"
#include "featurefind/qmFeatureList.h"

class modCvRevolve;

class qmRevolveList : public qmFeatureList {
 public:
  ~qmRevolveList() override;

  // The replace dialog: the criteria's thinness, the first selected feature's first angle and
  // wall (1 mm for solid revolutions), empty edits for several; on OK the angles and
  // thicknesses of the replace model of the dialog's pair, code 3 when the edit held a value.
  bool EditReplaceValues(int ignored, qmFeatureList* list) override;
  bool EditFindValues() override;
  // The picked revolution's type, first angle, thinness and total wall (equal comparisons) into
  // the find dialog and the find model of its pair; false for a feature that is no revolution.
  bool TakeFindValuesFromFeature(IFeature* feature) override;
  // Both find models reset (every revolution with a non-negative first angle), a new dialog.
  void ResetFindValues() override;
  void ReplaceInSelected() override { RunRevolveReplace(true); }
  void ReplaceInFound() override { RunRevolveReplace(false); }
  void AddResultRow(modFeature* feature, int index, int state) override;
  // The reference's thinness chooses the walked type; the find model stays as it is (the main
  // window took it from the reference). A reference that is no revolution finds nothing.
  void FindBySimilarVolume(bool includeSuppressed, bool includeUnsuppressed, int volumeMode, IFeature* reference,
                           double tolerancePercent, double referenceVolume) override;
  void FindAll(bool includeSuppressed, bool includeUnsuppressed) override;

  // 0 solid, 1 thin.
  modCvRevolve* FindReader(int thin) const;
  modCvRevolve* ReplaceReader(int thin) const;
  bool IsThin() const { return findDialog && findDialog->m_nThin == 1; }

  cvUIRevolve* findDialog = nullptr;
  cvUIRevolve* replaceDialog = nullptr;

 protected:
  // kind: cvUIRevolve::kBoss or kCut; the host type names of the solid and the thin kind.
  qmRevolveList(int kind, const char* solidType, const char* thinType);

  bool IsListType(const CString& typeName) const override;
  modFeature* CreateModel(IFeature* feature, IModelDoc* document, const CString& typeName) override;

 private:
  // A model of the solid (0) or thin (1) kind of the list.
  modFeature* NewModel(int thin, IFeature* feature, IModelDoc* document) const;
  void TakeFindDialog();
  void RunRevolveReplace(bool onSelected);

  const int m_nKind;
  const char* m_types[2];
  // The find and replace models, solid and thin.
  modFeature* m_find[2] = {nullptr, nullptr};
  modFeature* m_replace[2] = {nullptr, nullptr};
};

class qmBossRevolveList : public qmRevolveList {
 public:
  qmBossRevolveList();
  CString& GetClassName(CString& out) override { return out = "qmBossRevolveList"; }
};

class qmCutRevolveList : public qmRevolveList {
 public:
  qmCutRevolveList();
  CString& GetClassName(CString& out) override { return out = "qmCutRevolveList"; }
};
