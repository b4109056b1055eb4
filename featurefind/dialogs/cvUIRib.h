// The rib dialog: the thickness and, with the draft box, the draft angle. In the criteria mode
// each value has its comparison; in the replacement mode the draft settings (the draft box, the
// draft angle and the outward box) are written only with the change box set.
#pragma once

#include "featurefind/dialogs/cvUIParamDialog.h"

class modFeature;

class cvUIRib : public cvUIParamDialog {
 public:
  static constexpr UINT IDD = 331;
  static constexpr int kDraftOptionCheck = 180;
  static constexpr int kDraftCheck = 181;
  static constexpr int kChangeCheck = 476;
  static constexpr int kAngleEdit = 430, kAngleSpin = 392, kAngleLabel = 395, kAngleButton = 393;
  static constexpr int kThicknessEdit = 444, kThicknessSpin = 445, kThicknessButton = 453;

  cvUIRib();
  // Replacement: the values of a rib (its reader) and whether more than one is selected; the
  // angle of a rib without draft shows as one degree.
  void LoadFeature(modFeature* feature, bool severalSelected);

  bool m_bSeveralSelected = true;
  int m_nDraft = 0;
  double m_dDraftAngle = 0.0;
  double m_dThickness = 0.0;
  int m_nDraftOption = 0;
  int m_nChange = 0;
  bool m_bHasThickness = true;
  bool m_bHasDraftAngle = true;
  int m_nThicknessState = 2;
  int m_nDraftAngleState = 2;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void TakeHasValueFlags() override;
  void OnDraftClick();
  void OnChangeClick();
  void OnAngleButton() { CycleCompareState(kAngleButton, &m_nDraftAngleState); }
  void OnThicknessButton() { CycleCompareState(kThicknessButton, &m_nThicknessState); }
  DECLARE_MESSAGE_MAP()

 private:
  // The angle row and, in the replacement mode, the outward box.
  void EnableDraftRow(bool enable);

  cvUIAngleRow m_draftAngle{kAngleEdit, kAngleSpin};
  cvUILengthRow m_thickness{kThicknessEdit, kThicknessSpin};
};
