// The shell dialogs: the criteria of a search (the wall thickness with its comparison, whether
// the wall grows outward or any) and the new values of a replace (the thickness, which walls it
// goes to: the main one, those of the faces with their own thickness, or both; the outward
// choice written only while its box is checked). The shell list reads the members after OK.
#pragma once

#include "featurefind/dialogs/cvUIParamDialog.h"

namespace cvUIShellIds {
inline constexpr int kFindThicknessEdit = 159, kFindThicknessSpin = 514, kCompareButton = 513;
// The outward radio group of both dialogs: 515 no, 516 yes, 517 (criteria only) any.
inline constexpr int kOutwardRadio = 515, kOutwardYes = 516;
inline constexpr int kChangeOutwardCheck = 182;
// The apply-to radio group: 2919 main, 2920 own thicknesses, 2921 both.
inline constexpr int kApplyToRadio = 2919;
inline constexpr int kReplaceThicknessEdit = 444, kReplaceThicknessSpin = 445;
}  // namespace cvUIShellIds

class cvuishell : public cvUIParamDialog {
 public:
  static constexpr UINT IDD = 363;

  cvuishell();

  double m_dThickness = 0.0;
  // 1 less than, 2 greater than, 3 equal.
  int m_nCompareState = 2;
  // 0 inward, 1 outward, 2 any.
  int m_nOutwardIndex = 2;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnCompareButton() { CycleCompareState(cvUIShellIds::kCompareButton, &m_nCompareState); }
  DECLARE_MESSAGE_MAP()

  cvUILengthRow m_thickness{cvUIShellIds::kFindThicknessEdit, cvUIShellIds::kFindThicknessSpin};
};

class cvuiModifyShellParam : public cvUIParamDialog {
 public:
  static constexpr UINT IDD = 364;

  cvuiModifyShellParam();

  // Set: the outward choice is written; clear: each shell keeps its own.
  int m_nChangeOutward = 0;
  // 0 inward, 1 outward; the list loads it from the first selected shell.
  int m_nOutwardIndex = 0;
  // 0 the main thickness only, 1 the own thicknesses only, 2 both.
  int m_nApplyToIndex = 2;
  double m_dThickness = 0.0;
  bool m_bSeveralSelected = true;
  // The results of OK: both false when the thickness edit was left empty.
  bool m_bApplyToMain = false;
  bool m_bApplyToOwn = false;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // After the data exchange of OK: the walls the thickness goes to (any index but 0 and 1
  // means both).
  void TakeHasValueFlags() override;
  void OnChangeOutward();
  DECLARE_MESSAGE_MAP()

  cvUILengthRow m_thickness{cvUIShellIds::kReplaceThicknessEdit, cvUIShellIds::kReplaceThicknessSpin};
};
