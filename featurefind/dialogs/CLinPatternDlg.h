// The linear pattern dialogs: the criteria (spacings and counts of both directions, the seed
// count, the second direction's switch, the pattern's options and seed kind) and the
// replacement (spacings, counts and two options).
#pragma once

#include "featurefind/dialogs/cvUIParamDialog.h"

class modFeature;

class CFindLinPatternDlg : public cvUIParamDialog {
 public:
  static constexpr UINT IDD = 354;
  static constexpr int kTwoDirectionsCheck = 180;
  static constexpr int kOptionBox = 644, kFlagBox = 523, kKindBox = 524;
  static constexpr int kSpacing1Edit = 494, kSpacing1Spin = 496, kSpacing1Button = 1002;
  static constexpr int kSpacing2Edit = 495, kSpacing2Spin = 497, kSpacing2Button = 1012;
  static constexpr int kCount1Edit = 1001, kCount1Spin = 492, kCount1Button = 1000;
  static constexpr int kCount2Edit = 491, kCount2Spin = 493, kCount2Button = 1009;
  static constexpr int kSeedEdit = 1007, kSeedSpin = 1008, kSeedButton = 1006;

  CFindLinPatternDlg();

  int m_nTwoDirections = 0;
  // 0 any, 1 off, 2 on: the second direction's option and the pattern flag.
  int m_nOptionIndex = 0;
  int m_nFlagIndex = 0;
  // 0 any, 1 features, 2 faces, 3 features and faces, 4 bodies.
  int m_nKindIndex = 0;
  double m_dSpacing1 = 0.0;
  double m_dSpacing2 = 0.0;
  double m_dCount1 = 0.0;
  double m_dCount2 = 0.0;
  double m_dSeedValue = 0.0;
  int m_nCount1State = 2;
  int m_nSpacing1State = 2;
  int m_nCount2State = 2;
  int m_nSpacing2State = 2;
  int m_nSeedState = 2;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // The second direction's row follows the switch.
  void OnTwoDirectionsClick();
  void OnCount1Button() { CycleCompareState(kCount1Button, &m_nCount1State); }
  void OnSpacing1Button() { CycleCompareState(kSpacing1Button, &m_nSpacing1State); }
  void OnCount2Button() { CycleCompareState(kCount2Button, &m_nCount2State); }
  void OnSpacing2Button() { CycleCompareState(kSpacing2Button, &m_nSpacing2State); }
  void OnSeedButton() { CycleCompareState(kSeedButton, &m_nSeedState); }
  DECLARE_MESSAGE_MAP()

  cvUILengthRow m_spacing1{kSpacing1Edit, kSpacing1Spin};
  cvUILengthRow m_spacing2{kSpacing2Edit, kSpacing2Spin};
  cvUINumberRow m_count1{kCount1Edit, kCount1Spin};
  cvUINumberRow m_count2{kCount2Edit, kCount2Spin};
  cvUINumberRow m_seed{kSeedEdit, kSeedSpin};
};

class CRepLinPatternDlg : public cvUIParamDialog {
 public:
  static constexpr UINT IDD = 135;
  static constexpr int kOptionBox = 639, kFlagBox = 647;
  static constexpr int kSpacing1Edit = 1004, kSpacing1Spin = 1005, kSpacing2Edit = 1013, kSpacing2Spin = 1014;
  static constexpr int kCount1Edit = 1001, kCount1Spin = 1003, kCount2Edit = 1010, kCount2Spin = 1011;

  CRepLinPatternDlg();
  // The values of one selected pattern (its reader), unless several are selected.
  void LoadFeature(modFeature* feature, bool severalSelected);

  // 0 unchanged, 1 off, 2 on: the second direction's option and the pattern flag.
  int m_nOptionIndex = 0;
  int m_nFlagIndex = 0;
  bool m_bSeveralSelected = false;
  double m_dSpacing1 = 0.0;
  double m_dSpacing2 = 0.0;
  double m_dCount1 = 1.0;
  double m_dCount2 = 1.0;
  // Taken at OK: the edit holds no value, so the pattern keeps its own.
  bool m_bSpacing1Blank = false;
  bool m_bSpacing2Blank = false;
  bool m_bCount1Blank = false;
  bool m_bCount2Blank = false;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void TakeHasValueFlags() override;

  cvUILengthRow m_spacing1{kSpacing1Edit, kSpacing1Spin};
  cvUILengthRow m_spacing2{kSpacing2Edit, kSpacing2Spin};
  cvUINumberRow m_count1{kCount1Edit, kCount1Spin};
  cvUINumberRow m_count2{kCount2Edit, kCount2Spin};
};
