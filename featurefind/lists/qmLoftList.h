// The lists of lofts: bosses ("Blend") and cuts ("BlendCut"), thin or solid; the criteria
// dialog's thin box chooses which of the two a search finds. A replace writes the replace
// dialog's choices, with the thin wall fitted to each loft's own (qmAdaptThinWall).
#pragma once

#include "featurefind/dialogs/cvUILoft.h"
#include "featurefind/qmFeatureList.h"

class modCvLoft;

class qmLoftList : public qmFeatureList {
 public:
  ~qmLoftList() override;

  // The replace dialog, thin when the criteria are: one selected loft loads it, several start it
  // at "keep" with the first one's total thickness; the found lofts without a start (end) length
  // make the dialog ask for one. On OK the replace model takes its values (a box at "keep" and an
  // empty edit with operator 7).
  bool EditReplaceValues(int ignored, qmFeatureList* list) override;
  bool EditFindValues() override;
  // The picked loft's boxes, its total wall and its ends' lengths (equal) into the find dialog
  // and model; false for a feature that is no loft.
  bool TakeFindValuesFromFeature(IFeature* feature) override;
  // The find model reset (every solid loft of the kind), a new find dialog.
  void ResetFindValues() override;
  void ReplaceInSelected() override { RunLoftReplace(true); }
  void ReplaceInFound() override { RunLoftReplace(false); }
  void AddResultRow(modFeature* feature, int index, int state) override;

  modCvLoft* FindReader() const;
  modCvLoft* ReplaceReader() const;

  cvUIFindLoft* findDialog = nullptr;
  cvUIModifyLoft* replaceDialog = nullptr;

 protected:
  qmLoftList(bool boss, const char* hostType);

  bool IsListType(const CString& typeName) const override { return typeName == m_hostType; }
  modFeature* CreateModel(IFeature* feature, IModelDoc* document, const CString& typeName) override;

 private:
  modFeature* NewModel(IFeature* feature, IModelDoc* document) const;
  void TakeFindDialog();
  void RunLoftReplace(bool onSelected);

  const bool m_bBoss;
  const char* m_hostType;
  modFeature* m_find = nullptr;
  modFeature* m_replace = nullptr;
};

class qmBossLoftList : public qmLoftList {
 public:
  qmBossLoftList() : qmLoftList(true, "Blend") {}
  CString& GetClassName(CString& out) override { return out = "qmBossLoftList"; }
};

class qmCutLoftList : public qmLoftList {
 public:
  qmCutLoftList() : qmLoftList(false, "BlendCut") {}
  CString& GetClassName(CString& out) override { return out = "qmCutLoftList"; }
};
