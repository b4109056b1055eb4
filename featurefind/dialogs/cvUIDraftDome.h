// The two smallest parameter dialogs: drafts (the draft angle and, for a search, the draft
// type) and domes (the height). In the replacement mode the draft type cannot be changed.
#pragma once

#include "featurefind/dialogs/cvUIParamDialog.h"

class modFeature;

class cvUIDraft : public cvUIParamDialog {
 public:
  static constexpr UINT IDD = 327;
  static constexpr int kTypeBox = 442;
  static constexpr int kAngleEdit = 160;
  static constexpr int kAngleSpin = 392;
  static constexpr int kAngleButton = 393;

  cvUIDraft();
  // Replacement: the angle and type of the first selected draft (its reader), and whether more
  // than one is selected.
  void LoadFeature(modFeature* feature, bool severalSelected);

  bool m_bHasAngle = true;
  bool m_bSeveralSelected = false;
  int m_nAngleState = 2;
  // Criteria: 0 any type, 1 neutral plane (host type 0), 2 parting line (1), 3 step (3).
  int m_nTypeIndex = 0;
  double m_dAngle = 0.0;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void TakeHasValueFlags() override { m_bHasAngle = HasValue(m_angle); }
  void OnAngleButton() { CycleCompareState(kAngleButton, &m_nAngleState); }
  DECLARE_MESSAGE_MAP()

  cvUIAngleRow m_angle{kAngleEdit, kAngleSpin};
};

class cvUIDome : public cvUIParamDialog {
 public:
  static constexpr UINT IDD = 332;
  static constexpr int kHeightEdit = 452;
  static constexpr int kHeightSpin = 446;
  static constexpr int kHeightButton = 447;

  cvUIDome();
  // Replacement: the height of the first selected dome, and whether more than one is selected.
  void LoadFeature(modFeature* feature, bool severalSelected);

  bool m_bHasHeight = true;
  bool m_bSeveralSelected = false;
  int m_nHeightState = 2;
  double m_dHeight = 0.0;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void TakeHasValueFlags() override { m_bHasHeight = HasValue(m_height); }
  void OnHeightButton() { CycleCompareState(kHeightButton, &m_nHeightState); }
  DECLARE_MESSAGE_MAP()

  cvUILengthRow m_height{kHeightEdit, kHeightSpin};
};
