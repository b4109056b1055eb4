// The lists of sweeps: bosses ("Sweep") and cuts ("SweepCut"), thin or solid; the criteria
// dialog's thin box chooses which of the two a search finds. A replace writes the replace
// dialog's choices, with the thin wall fitted to each sweep's own (qmAdaptThinWall).
#pragma once

#include "featurefind/dialogs/cvUISweep.h"
#include "featurefind/qmFeatureList.h"

class modCvSweep;

class qmSweepList : public qmFeatureList {
 public:
  ~qmSweepList() override;

  // The replace dialog, thin when the criteria are: one selected sweep loads it, several start
  // it at "keep" with the first one's total thickness; on OK the replace model takes its values
  // (a box at "keep" and an empty thickness with operator 7).
  bool EditReplaceValues(int ignored, qmFeatureList* list) override;
  bool EditFindValues() override;
  // The picked sweep's boxes and its total wall (equal) into the find dialog and model; false
  // for a feature that is no sweep.
  bool TakeFindValuesFromFeature(IFeature* feature) override;
  // The find model reset (every solid sweep of the kind), a new find dialog.
  void ResetFindValues() override;
  void ReplaceInSelected() override { RunSweepReplace(true); }
  void ReplaceInFound() override { RunSweepReplace(false); }
  void AddResultRow(modFeature* feature, int index, int state) override;

  modCvSweep* FindReader() const;
  modCvSweep* ReplaceReader() const;

  cvUIFindSweep* findDialog = nullptr;
  cvUIModifySweep* replaceDialog = nullptr;

 protected:
  qmSweepList(bool boss, const char* hostType);

  bool IsListType(const CString& typeName) const override { return typeName == m_hostType; }
  modFeature* CreateModel(IFeature* feature, IModelDoc* document, const CString& typeName) override;

 private:
  modFeature* NewModel(IFeature* feature, IModelDoc* document) const;
  // The criteria of the find dialog's boxes, thin box and thickness into the find model.
  void TakeFindDialog();
  void RunSweepReplace(bool onSelected);

  const bool m_bBoss;
  const char* m_hostType;
  modFeature* m_find = nullptr;
  modFeature* m_replace = nullptr;
};

class qmBossSweepList : public qmSweepList {
 public:
  qmBossSweepList() : qmSweepList(true, "Sweep") {}
  CString& GetClassName(CString& out) override { return out = "qmBossSweepList"; }
};

class qmCutSweepList : public qmSweepList {
 public:
  qmCutSweepList() : qmSweepList(false, "SweepCut") {}
  CString& GetClassName(CString& out) override { return out = "qmCutSweepList"; }
};
