// The lists of sweeps: bosses ("Sweep") and cuts ("SweepCut"), thin or solid; the criteria
// dialog's thin box chooses which of the two a search finds. A replace writes the replace
// dialog's choices, with the thin wall fitted to each sweep's own (qmAdaptThinWall).
#pragma once

#include "featurefind/dialogs/cvUISweep.h"
#include "featurefind/lists/qmThinBossCutList.h"

class modSweep;
class modCutSweep;
class modCvSweep;

extern template class qmThinBossCutList<modSweep, modCutSweep, modCvSweep, cvUIFindSweep, cvUIModifySweep>;

class qmSweepList : public qmThinBossCutList<modSweep, modCutSweep, modCvSweep, cvUIFindSweep, cvUIModifySweep> {
 public:
  // The replace dialog, thin when the criteria are: one selected sweep loads it, several start
  // it at "keep" with the first one's total thickness; on OK the replace model takes its values
  // (a box at "keep" and an empty thickness with operator 7).
  bool EditReplaceValues(int ignored, qmFeatureList* list) override;
  // The picked sweep's boxes and its total wall (equal) into the find dialog and model; false
  // for a feature that is no sweep.
  bool TakeFindValuesFromFeature(IFeature* feature) override;

 protected:
  qmSweepList(bool boss, const char* hostType);

 private:
  // The criteria of the find dialog's boxes, thin box and thickness into the find model.
  void TakeFindDialog() override;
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
