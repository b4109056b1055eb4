// The sweep dialogs of boss and cut sweeps: the criteria of a search (every choice box with an
// "any" entry, the thin box choosing thin or solid sweeps, the thickness with its comparison) and
// the new values of a replace (every choice box with a "keep" entry, the new total thickness or
// an empty edit to keep each sweep's own). The kind flag chooses the title and disables the
// merge option, which cuts do not have. The lists read the members after OK.
#pragma once

#include "controls/qmCvRVNEditGroup.h"
#include "featurefind/dialogs/cvUIParamDialog.h"

class modFeature;

namespace cvUISweepIds {
inline constexpr int kTwistBox = 535, kPropagationBox = 536, kMergeBox = 537, kGuidesBox = 538;
inline constexpr int kTangencyBox = 541, kStartBox = 542, kEndBox = 543, kThinTypeBox = 544;
inline constexpr int kSmoothingBox = 546, kSideBox = 547;
inline constexpr int kThinCheck = 180;
inline constexpr int kThicknessEdit = 159, kThicknessSpin = 519, kThicknessButton = 540, kThicknessLabel = 539;
// Labels: the side box's (550), the thin type's (551), the merge option's (552); in the replace
// dialog the thin section's (548, 549) and the propagation box's (641).
inline constexpr int kSideLabel = 550, kThinTypeLabel = 551, kMergeLabel = 552;
inline constexpr int kThinLabel1 = 548, kThinLabel2 = 549, kPropagationLabel = 641;
}  // namespace cvUISweepIds

class cvUIFindSweep : public cvUIParamDialog {
 public:
  static constexpr UINT IDD = 371;

  cvUIFindSweep();

  // True for bosses, false for cuts; the list sets it.
  bool m_bBoss = true;
  // 0 any, then the values in the order the list's table gives.
  int m_nSmoothingIndex = 0;
  int m_nTangencyIndex = 0;
  int m_nSideIndex = 0;
  int m_nThinTypeIndex = 0;
  int m_nPropagationIndex = 0;
  int m_nStartIndex = 0;
  int m_nMergeIndex = 0;
  int m_nGuidesIndex = 0;
  int m_nEndIndex = 0;
  int m_nTwistIndex = 0;
  // 1 thin sweeps only, 0 solid sweeps only.
  int m_nThin = 0;
  // The first (or total) wall thickness with its comparison.
  qmCvRVNLenGroup m_thickness;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // The thickness row, the thin type and the side usable while the thin box is checked.
  void OnThin();
  // The side box usable only for one-sided walls of thin sweeps.
  void OnThinType();
  void OnThicknessButton() { m_thickness.CycleComparison(); }
  DECLARE_MESSAGE_MAP()
};

class cvUIModifySweep : public cvUIParamDialog {
 public:
  static constexpr UINT IDD = 373;

  cvUIModifySweep();
  // One sweep's values (its reader) into the boxes and the thickness row; with `several` only
  // the total thickness (when thin is enabled) and the mark that several are edited.
  void LoadFeature(modFeature* feature, bool several);

  bool m_bBoss = true;
  bool m_bSeveral = false;
  // The list sets it from the criteria's thin box before each run.
  bool m_bThinEnabled = false;
  // Whether the loaded sweep's path lets the propagation option apply.
  bool m_bFirstMode = true;
  // 0 keep, then the values in the order the list's table gives.
  int m_nThinTypeIndex = 0;
  int m_nSideIndex = 0;
  int m_nPropagationIndex = 0;
  int m_nStartIndex = 0;
  int m_nTwistIndex = 0;
  int m_nMergeIndex = 0;
  int m_nTangencyIndex = 0;
  int m_nEndIndex = 0;
  int m_nSmoothingIndex = 0;
  // The new total thickness; empty keeps each sweep's own.
  qmCvRVNLenGroup m_thickness;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnThinType();
  DECLARE_MESSAGE_MAP()
};
