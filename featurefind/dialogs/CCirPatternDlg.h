// The circular pattern dialogs: the criteria (angle, instance count, seed count, two options and
// the seed kind) and the replacement (angle, instance count and two options, the first of which
// decides whether the angle's ends belong to its range).
#pragma once

#include "featurefind/dialogs/cvUIParamDialog.h"

class modFeature;

class CFindCirPatternDlg : public cvUIParamDialog {
 public:
  static constexpr UINT IDD = 131;
  static constexpr int kOption1Box = 1010, kOption2Box = 1011, kKindBox = 1012;
  static constexpr int kAngleEdit = 487, kAngleSpin = 485, kAngleButton = 480;
  static constexpr int kInstancesEdit = 1001, kInstancesSpin = 484, kInstancesButton = 479;
  static constexpr int kSeedEdit = 483, kSeedSpin = 486, kSeedButton = 481;

  CFindCirPatternDlg();

  // 0 any, 1 off, 2 on: the equal spacing over the angle and the pattern flag.
  int m_nOption1Index = 0;
  int m_nOption2Index = 0;
  // 0 any, 1 features, 2 faces, 3 features and faces, 4 bodies.
  int m_nKindIndex = 0;
  double m_dAngle = 0.0;
  double m_dInstances = 0.0;
  double m_dSeedValue = 0.0;
  int m_nInstancesState = 2;
  int m_nAngleState = 2;
  int m_nSeedState = 2;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnInstancesButton() { CycleCompareState(kInstancesButton, &m_nInstancesState); }
  void OnAngleButton() { CycleCompareState(kAngleButton, &m_nAngleState); }
  void OnSeedButton() { CycleCompareState(kSeedButton, &m_nSeedState); }
  DECLARE_MESSAGE_MAP()

  cvUIAngleRow m_angle{kAngleEdit, kAngleSpin};
  cvUINumberRow m_instances{kInstancesEdit, kInstancesSpin};
  cvUINumberRow m_seed{kSeedEdit, kSeedSpin};
};

class CRepCirPatternDlg : public cvUIParamDialog {
 public:
  static constexpr UINT IDD = 129;
  static constexpr int kOption1Check = 1011, kOption2Check = 1012;
  static constexpr int kAngleEdit = 489, kAngleSpin = 490, kInstancesEdit = 1001, kInstancesSpin = 488;

  CRepCirPatternDlg();
  // The options, instance count and angle of one selected pattern (its reader), unless several
  // are selected.
  void LoadFeature(modFeature* feature, bool severalSelected);

  // The equal spacing over the angle (with it the angle may be 0 or the full turn) and the
  // pattern flag.
  int m_nOption1 = 0;
  int m_nOption2 = 0;
  bool m_bSeveralSelected = false;
  double m_dAngle = 0.0;
  double m_dInstances = 1.0;
  // Taken at OK: the edit holds no value, so the pattern keeps its own.
  bool m_bAngleBlank = false;
  bool m_bInstancesBlank = false;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void TakeHasValueFlags() override;
  // The angle's ends follow the first option; an angle shown that the new rule refuses turns
  // the option back.
  void OnOption1Click();
  // The first option is offered only while the angle edit holds a text.
  void OnAngleChange();
  DECLARE_MESSAGE_MAP()

 private:
  // The angle's ends: belonging to the range with message 2810, or not with message 2809.
  void SetAngleRule(bool closed);

  cvUIAngleRow m_angle{kAngleEdit, kAngleSpin};
  cvUINumberRow m_instances{kInstancesEdit, kInstancesSpin};
};
