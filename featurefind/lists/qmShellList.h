// The list of shells ("Shell"): one kind, no boss or cut split. A shell may give faces walls of
// their own thickness besides its main one; a search lists a shell when its main thickness or
// any own thickness meets the criterion, and a replace writes the new thickness into the main
// wall, into the own walls that meet the search's criterion, or both. The list writes its rows
// into the result tree itself.
#pragma once

#include "featurefind/dialogs/cvUIShell.h"
#include "featurefind/lists/qmSingleKindList.h"
#include "featuremodel/modCvShell.h"
#include "featuremodel/modFeatureKinds.h"

class qmShellList : public qmSingleKindList<modShell, modCvShell, cvuishell, cvuiModifyShellParam> {
 public:
  qmShellList();

  // The replace dialog loaded from the first selected shell (its thickness and direction, and
  // whether several are selected); on OK the replace model takes the thickness (operator 7
  // unless the main wall is chosen) and the direction (operator 7 unless its box is checked).
  bool EditReplaceValues(int ignored, qmFeatureList* list) override;
  bool EditFindValues() override;
  // The picked shell's thickness and direction as equal criteria; false for a feature that
  // is no shell.
  bool TakeFindValuesFromFeature(IFeature* feature) override;
  void ResetFindValues() override;
  void ReplaceInSelected() override { RunShellReplace(true); }
  void ReplaceInFound() override { RunShellReplace(false); }
  // Empties the result tree, its root included.
  void LoadColumnTitles() override;
  // State 0 inserts the shell's row as the root's last child (no look for a row of the same
  // text), with the shell image (suppressed or not), its check mark and the line as item data;
  // another state names row `index` again (state 2 also refreshes its check mark).
  void AddResultRow(modFeature* feature, int index, int state) override;
  CString& GetClassName(CString& out) override { return out = "qmShellList"; }

 private:
  void RunShellReplace(bool onSelected);
};
