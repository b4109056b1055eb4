// The lists of extruded bosses ("Boss" and "BossThin") and extruded cuts ("Cut" and "CutThin").
// Each list serves the plain and the thin kind of its side with a find and a replace model per
// kind; the find dialog's thin box decides which kind a find searches and which model its
// criteria fill, and the replace dialog's (set from the find dialog's) which replace model a
// replace writes from. A replace changes depths, drafts, the side's option, the offset options
// of an offset end and, for thin features, the wall; never where a feature starts or ends, its
// second direction or whether it is thin.
#pragma once

#include "featurefind/dialogs/cvUIExtrude.h"
#include "featurefind/qmFeatureList.h"
#include "featuremodel/modFeatureKinds.h"

class modCvExtrude;

class qmExtrudeList : public qmFeatureList {
 public:
  ~qmExtrudeList() override;

  // The replace dialog prefilled from the first selected feature with the selection's depth
  // mode (0 none has a depth, 1 all, 2 some) and the find dialog's thin box; on OK the replace
  // model of the kind that box names gets the dialog's values. An edit left empty keeps each
  // feature's own value, as do the draft rows while their change box is clear and the options
  // left at no change.
  bool EditReplaceValues(int ignored, qmFeatureList* list) override;
  // The find dialog; on OK the find model of the kind its thin box names gets its criteria.
  bool EditFindValues() override;
  // A picked extrusion's values into the find dialog and the find model of its kind (plain or
  // thin); false, changing nothing, for a feature that is no extrusion.
  bool TakeFindValuesFromFeature(IFeature* feature) override;
  // Every find model reset (ResetFindModel), the find dialog made anew.
  void ResetFindValues() override;
  void AddResultRow(modFeature* feature, int index, int state) override;
  // The walk over the kind the find dialog's thin box names, with that kind's find model.
  void FindAll(bool includeSuppressed, bool includeUnsuppressed) override;
  // The walk over the kind of the reference (thin or plain), whatever the find dialog's thin box
  // says, keeping the matches whose volume is near the reference's; nothing is searched for a
  // reference that is no extrusion.
  void FindBySimilarVolume(bool includeSuppressed, bool includeUnsuppressed, int volumeMode, IFeature* reference,
                           double tolerancePercent, double referenceVolume) override;
  CString& GetClassName(CString& out) override { return out = "qmExtrudeList"; }

  // Flags and codes not compared, the six lengths and angles at least 0.
  static void ResetFindModel(modFeature* model);
  // Whether a feature has a depth: its first end condition is blind or mid-plane, or it runs in
  // two directions and the second one is.
  static bool HasDepth(modFeature* feature);

  modBossExtrude* bossFindModel = nullptr;
  modBossExtrude* bossReplaceModel = nullptr;
  modBossThin* bossThinFindModel = nullptr;
  modBossThin* bossThinReplaceModel = nullptr;
  modCutExtrude* cutFindModel = nullptr;
  modCutExtrude* cutReplaceModel = nullptr;
  modCutThin* cutThinFindModel = nullptr;
  modCutThin* cutThinReplaceModel = nullptr;
  cvUIExtrude* findDialog = nullptr;
  cvUIExtrude* replaceDialog = nullptr;

 protected:
  // kind: cvUIExtrude::kBoss or kCut, which also names the side's host types.
  explicit qmExtrudeList(int kind);

  bool IsListType(const CString& typeName) const override;
  modFeature* CreateModel(IFeature* feature, IModelDoc* document, const CString& typeName) override;
  // A work model of the replace dialog's kind with the feature's values and, over them, the
  // replace model's depths (unless no selected feature had one), drafts, side option, offset
  // options and, for thin features, wall.
  modFeature* PrepareReplaceModel(modFeature* feature) override;

 private:
  bool IsBossList() const { return m_nKind == cvUIExtrude::kBoss; }
  const char* PlainType() const { return IsBossList() ? "Boss" : "Cut"; }
  const char* ThinType() const { return IsBossList() ? "BossThin" : "CutThin"; }
  modFeature* FindModelOf(bool thin) const;
  modFeature* ReplaceModelOf(bool thin) const;
  // The find walk over one kind with its find model; findModel stays the one last filled.
  void RunKindFind(bool thin, bool includeSuppressed, bool includeUnsuppressed, int volumeMode,
                   double tolerancePercent, double referenceVolume);
  static bool RunModal(CDialog& dialog);

  int m_nKind;
  // The kind the running walk visits.
  bool m_bWalkThin = false;
};

class qmBossExtrudeList : public qmExtrudeList {
 public:
  qmBossExtrudeList();
  CString& GetClassName(CString& out) override { return out = "qmBossExtrudeList"; }
};

class qmCutExtrudeList : public qmExtrudeList {
 public:
  qmCutExtrudeList();
  CString& GetClassName(CString& out) override { return out = "qmCutExtrudeList"; }
};
