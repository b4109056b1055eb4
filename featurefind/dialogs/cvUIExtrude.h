// The extrude dialog of bosses and cuts, solid and thin: the start (with its offset), the end
// condition, depth and draft of each direction, the second direction, the thin wall and the
// boss or cut option. The window grows and shrinks with the thin-wall group and the second
// direction; the thin-wall group moves up while the second direction's rows are away.
#pragma once

#include "featurefind/dialogs/cvUIParamDialog.h"
#include "platform/mfc/CRect.h"

class modFeature;

class cvUIExtrude : public cvUIParamDialog {
 public:
  static constexpr UINT IDD = 325;
  // Rows: edit, spin, label, comparison button.
  static constexpr int kDepth1Edit = 159, kDepth1Spin = 387, kDepth1Label = 394, kDepth1Button = 390;
  static constexpr int kDraft1Edit = 430, kDraft1Spin = 392, kDraft1Label = 395, kDraft1Button = 393;
  static constexpr int kThickness1Edit = 448, kThickness1Spin = 449, kThickness1Label = 450, kThickness1Button = 391;
  static constexpr int kOffsetEdit = 675, kOffsetSpin = 676, kOffsetLabel = 673, kOffsetButton = 674;
  static constexpr int kThickness2Edit = 670, kThickness2Spin = 519, kThickness2Label = 668, kThickness2Button = 669;
  static constexpr int kDepth2Edit = 160, kDepth2Spin = 388, kDepth2Label = 396, kDepth2Button = 397;
  static constexpr int kDraft2Edit = 431, kDraft2Spin = 399, kDraft2Label = 398, kDraft2Button = 400;
  // Boxes.
  static constexpr int kStartBox = 672, kEnd1Box = 385, kSecondBox = 717, kEnd2Box = 386, kThinTypeBox = 667;
  static constexpr int kBossBox = 714, kCutBox = 716, kOffset1ABox = 693, kOffset1BBox = 694;
  static constexpr int kOffset2ABox = 711, kOffset2BBox = 712;
  // Check boxes.
  static constexpr int kThinCheck = 478, kDraft1Check = 181, kDraft1FlagCheck = 180, kDraft2Check = 184;
  static constexpr int kDraft2FlagCheck = 185, kChangeDraft1Check = 182, kChangeDraft2Check = 183;
  static constexpr int kBoss = 1;
  static constexpr int kCut = 2;

  cvUIExtrude();
  // Replacement: the values of the first selected extrusion (its reader), the depth
  // classification of the selection (0 none has an end condition with a depth, 1 all, 2 some)
  // and whether more than one is selected.
  void LoadFeature(modFeature* feature, int depthClass, bool severalSelected);

  int m_nKind = kBoss;
  bool m_bSeveralSelected = false;
  int m_nDepthClass = 1;
  // The thin-wall group stands moved up.
  bool m_bCollapsed = false;
  // The window's rectangle when OnInitDialog began.
  CRect m_rcInitial;
  bool m_bHasThickness1 = true;
  bool m_bHasDraft1 = true;
  bool m_bHasDepth1 = true;
  bool m_bHasThickness2 = true;
  bool m_bHasDraft2 = true;
  bool m_bHasDepth2 = true;

  double m_dDepth1 = 0.0, m_dDraft1 = 0.0, m_dThickness1 = 0.0, m_dOffset = 0.0;
  double m_dThickness2 = 0.0, m_dDepth2 = 0.0, m_dDraft2 = 0.0;
  int m_nDepth1State = 2, m_nDraft1State = 2, m_nThickness1State = 2, m_nOffsetState = 2;
  int m_nThickness2State = 2, m_nDepth2State = 2, m_nDraft2State = 2;

  // Criteria: 0 any, 1 start condition 0, 2 start condition 3 (offset). Replacement: 0 start
  // condition 0, 1 start condition 3.
  int m_nStartIndex = 0;
  // Criteria: 0 any, n end condition n - 1. Replacement: the end condition.
  int m_nEnd1Index = 0;
  int m_nSecondIndex = 0;
  int m_nEnd2Index = 0;
  // Criteria: 0 any, 1 thin type 0, 2 thin type 2, 3 thin type 3 (two thicknesses).
  // Replacement: 0, 1, 2 for thin types 0, 2, 3.
  int m_nThinTypeIndex = 0;
  int m_nBossIndex = 0;
  int m_nCutIndex = 0;
  int m_nOffset1AIndex = 0, m_nOffset1BIndex = 0, m_nOffset2AIndex = 0, m_nOffset2BIndex = 0;
  int m_nThin = 0;
  int m_nDraft1 = 0, m_nDraft1Flag = 0, m_nDraft2 = 0, m_nDraft2Flag = 0;
  int m_nChangeDraft1 = 0, m_nChangeDraft2 = 0;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void TakeHasValueFlags() override;
  void OnStartChange();
  void OnEnd1Change();
  void OnEnd2Change();
  void OnSecondChange();
  void OnThinClick();
  void OnThinTypeChange();
  void OnDraft1Click();
  void OnDraft2Click();
  void OnChangeDraft1Click();
  void OnChangeDraft2Click();
  void OnDepth1Button() { CycleCompareState(kDepth1Button, &m_nDepth1State); }
  void OnDraft1Button() { CycleCompareState(kDraft1Button, &m_nDraft1State); }
  void OnThickness1Button() { CycleCompareState(kThickness1Button, &m_nThickness1State); }
  void OnOffsetButton() { CycleCompareState(kOffsetButton, &m_nOffsetState); }
  void OnThickness2Button() { CycleCompareState(kThickness2Button, &m_nThickness2State); }
  void OnDepth2Button() { CycleCompareState(kDepth2Button, &m_nDepth2State); }
  void OnDraft2Button() { CycleCompareState(kDraft2Button, &m_nDraft2State); }
  DECLARE_MESSAGE_MAP()

 private:
  // An end-condition box's end condition: its index less the any entry in the criteria mode.
  int EndCondition(int box) const;
  bool TwoDirections() const { return ComboIndex(kSecondBox) == 1; }
  // The window's height for the thin wall and the second direction, and the thin-wall group
  // moved up or back down to match.
  void Resize();
  void MoveThinGroup(int dy);

  cvUILengthRow m_depth1{kDepth1Edit, kDepth1Spin};
  cvUIAngleRow m_draft1{kDraft1Edit, kDraft1Spin};
  cvUILengthRow m_thickness1{kThickness1Edit, kThickness1Spin};
  cvUILengthRow m_offset{kOffsetEdit, kOffsetSpin};
  cvUILengthRow m_thickness2{kThickness2Edit, kThickness2Spin};
  cvUILengthRow m_depth2{kDepth2Edit, kDepth2Spin};
  cvUIAngleRow m_draft2{kDraft2Edit, kDraft2Spin};
};
