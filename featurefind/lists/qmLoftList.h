// The lists of lofts: bosses ("Blend") and cuts ("BlendCut"), thin or solid; the criteria
// dialog's thin box chooses which of the two a search finds. A replace writes the replace
// dialog's choices, with the thin wall fitted to each loft's own (qmAdaptThinWall).
#pragma once

#include "featurefind/dialogs/cvUILoft.h"
#include "featurefind/lists/qmThinBossCutList.h"

class modLoft;
class modCutLoft;
class modCvLoft;

extern template class qmThinBossCutList<modLoft, modCutLoft, modCvLoft, cvUIFindLoft, cvUIModifyLoft>;

class qmLoftList : public qmThinBossCutList<modLoft, modCutLoft, modCvLoft, cvUIFindLoft, cvUIModifyLoft> {
 public:
  // The replace dialog, thin when the criteria are: one selected loft loads it, several start it
  // at "keep" with the first one's total thickness; the found lofts without a start (end) length
  // make the dialog ask for one. On OK the replace model takes its values (a box at "keep" and an
  // empty edit with operator 7).
  bool EditReplaceValues(int ignored, qmFeatureList* list) override;
  // The picked loft's boxes, its total wall and its ends' lengths (equal) into the find dialog
  // and model; false for a feature that is no loft.
  bool TakeFindValuesFromFeature(IFeature* feature) override;

 protected:
  qmLoftList(bool boss, const char* hostType);

 private:
  // The criteria of the find dialog's boxes, thin box and thickness into the find model.
  void TakeFindDialog() override;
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
