// The revolve dialog of boss and cut revolutions, solid and thin: the revolve type, the angle
// (one value for both directions) and, for thin revolutions, the total wall thickness. In the
// replacement mode the type and the thinness cannot be changed.
#pragma once

#include "featurefind/dialogs/cvUIParamDialog.h"

class cvUIRevolve : public cvUIParamDialog {
 public:
  static constexpr UINT IDD = 329;
  static constexpr int kTypeBox = 442;
  static constexpr int kThinCheck = 180;
  static constexpr int kAngleEdit = 160, kAngleSpin = 392, kAngleButton = 391;
  static constexpr int kThicknessEdit = 444, kThicknessSpin = 445, kThicknessButton = 393;
  // The thickness row's label, shown and hidden with the row.
  static constexpr int kThicknessLabel = 454;
  static constexpr int kBoss = 1;
  static constexpr int kCut = 2;

  cvUIRevolve();

  // 1 boss, 2 cut: chooses the title.
  int m_nKind = kBoss;
  // Criteria: 0 any type, 1 + the revolve type otherwise.
  int m_nTypeIndex = 0;
  double m_dAngle = 0.0;
  int m_nAngleState = 2;
  // The total wall thickness.
  double m_dThickness = 0.0;
  int m_nThicknessState = 2;
  int m_nThin = 0;
  bool m_bSeveralSelected = false;
  // Replacement: whether the edits held a value at OK.
  bool m_bHasAngle = true;
  bool m_bHasThickness = true;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void TakeHasValueFlags() override;
  void OnAngleButton() { CycleCompareState(kAngleButton, &m_nAngleState); }
  void OnThicknessButton() { CycleCompareState(kThicknessButton, &m_nThicknessState); }
  // The thickness row shown while the thin box is checked, hidden while it is clear.
  void OnThin();
  DECLARE_MESSAGE_MAP()

  cvUIAngleRow m_angle{kAngleEdit, kAngleSpin};
  cvUILengthRow m_thickness{kThicknessEdit, kThicknessSpin};
};
